/*
 * Wraps the plain and 32-byte-aligned allocators with a size limit and a countdown that can make a
 * chosen allocation fail; both kinds share one countdown and one count.
 */
#include "mem.h"

#include <stdlib.h>

#include "qorvcmn/scmn_mem.h"

namespace {
int fail_at = 0;
int made = 0;

// After sthmb_mem_fail_at(2) the next call passes and the one after it fails; the countdown is
// then 0 and the hook is off.
bool fails() {
  ++made;
  if (fail_at > 0 && --fail_at == 0) return true;
  return false;
}
}  // namespace

extern "C" {

int sthmb_mem_fail_at(int n) {
  int before = made;
  made = 0;
  fail_at = n > 0 ? n : 0;
  return before;
}

// Each part is checked before the sum, so the addition cannot overflow. *size is left alone on
// false.
bool sthmb_block_size(int64_t a, int64_t b, int64_t c, size_t *size) {
  if (a < 0 || b < 0 || c < 0 || a > STHMB_SIZE_LIMIT || b > STHMB_SIZE_LIMIT ||
      c > STHMB_SIZE_LIMIT || a + b + c > STHMB_SIZE_LIMIT) {
    return false;
  }
  *size = static_cast<size_t>(a + b + c);
  return true;
}

// fails() is tested first, so requests refused for their size are counted too.
void *sthmb_malloc(size_t size) {
  if (fails() || size == 0 || (int64_t)size > STHMB_SIZE_LIMIT) return nullptr;
  return malloc(size);
}

void *sthmb_calloc(size_t size) {
  if (fails() || size == 0 || (int64_t)size > STHMB_SIZE_LIMIT) return nullptr;
  return calloc(1, size);
}

void sthmb_free(void *block) {
  free(block);
}

void *sthmb_malloc_align32(int64_t size) {
  if (fails() || size <= 0 || size > STHMB_SIZE_LIMIT) return nullptr;
  // The limit of 67108864 bytes makes the cast to int lossless.
  return scmn_malloc_align32((int)size);
}

void sthmb_mfree_align32(void *block) {
  if (block != nullptr) scmn_mfree_align32(block);
}
}
