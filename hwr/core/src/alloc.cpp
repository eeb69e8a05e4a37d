/*
 * Wraps malloc and free with counters of calls and live blocks, and can make one chosen allocation
 * fail: after vrkAllocFailAt(3) the third vrkAlloc from then on returns null and later ones work
 * again.
 */
#include "hwr/alloc.h"

#include <stdlib.h>

namespace hwr {

namespace {
uint32_t g_failAt;
uint32_t g_count;
int32_t g_live;
}  // namespace

void *vrkAlloc(size_t size) {
  g_count++;
  if (g_failAt != 0 && --g_failAt == 0) return nullptr;
  void *p = malloc(size == 0 ? 1 : size);
  if (p != nullptr) g_live++;
  return p;
}

void vrkFree(void *p) {
  if (p == nullptr) return;
  g_live--;
  free(p);
}

void vrkAllocFailAt(uint32_t k) {
  g_failAt = k;
}
uint32_t vrkAllocCount() {
  return g_count;
}
int32_t vrkAllocLive() {
  return g_live;
}

void *vrkExtMalloc(uint32_t size) {
  return vrkAlloc(size);
}
void vrkExtFree(void *p) {
  vrkFree(p);
}

}  // namespace hwr
