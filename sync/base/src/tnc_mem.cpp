// Allocator wrappers of the agent's records.
#include "tnc_mem.h"

#include <malloc.h>
#include <stdlib.h>
#include <string.h>

// Wraps the C heap so that a request for zero bytes asks for one byte instead; tncMemAlloc()
// zero-fills its blocks, the raw variants do not.
void *tncMemAlloc(uint32_t n) {
  return calloc(1, n ? n : 1);
}

void *tncMemAllocRaw2(uint32_t n) {
  return malloc(n ? n : 1);
}

void *tncMemAllocRaw(uint32_t n) {
  // Doubled in 64 bits, so 0x80000000 becomes 0x100000000 and not 0; a 32-bit size_t then refuses
  // it.
  uint64_t bytes = static_cast<uint64_t>(n) * 2;
  if (bytes > SIZE_MAX) return nullptr;
  return malloc(bytes ? static_cast<size_t>(bytes) : 1);
}

void tncMemFree(void *p) {
  free(p);
}

void *tncMemRealloc(void *block, uint32_t n) {
  // The old block is freed only on success; after any null result the caller still owns it.
  if (n == 0 || block == nullptr) return nullptr;
  void *fresh = tncMemAlloc(n);
  if (!fresh) return nullptr;
  size_t old = malloc_usable_size(block);
  // Bounded by both blocks; a grown block is zero past the bytes copied.
  memcpy(fresh, block, old < n ? old : n);
  free(block);
  return fresh;
}

void *tncMemDup(const void *p, uint32_t n) {
  if (!p) return nullptr;
  void *copy = tncMemAlloc(n);
  if (copy && n) memcpy(copy, p, n);
  return copy;
}

void *tncMemCpy(void *dst, const void *src, uint32_t n) {
  return memcpy(dst, src, n);
}
void *tncMemSet(void *p, int value, uint32_t n) {
  return memset(p, value, n);
}
void *tncMemClear(void *p, uint32_t n) {
  return memset(p, 0, n);
}
void *tncMemMove(void *dst, const void *src, uint32_t n) {
  return memmove(dst, src, n);
}
int tncMemCmp(const void *a, const void *b, uint32_t n) {
  return memcmp(a, b, n);
}
