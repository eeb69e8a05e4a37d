// Counting wrappers of the C allocator: the executable's malloc, calloc and
// realloc come before the C library's, count each block and hand the call on.
#include "alloc_count.h"

#include <stddef.h>

#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define ALLOC_COUNT_OFF 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ALLOC_COUNT_OFF 1
#endif

namespace {
std::atomic<uint64_t> g_blocks{0};
}  // namespace

uint64_t allocCount() {
  return g_blocks.load(std::memory_order_relaxed);
}

#ifdef ALLOC_COUNT_OFF
bool allocCountWorks() {
  return false;
}
#else
bool allocCountWorks() {
  return true;
}

extern "C" {
void *__libc_malloc(size_t n);
void *__libc_calloc(size_t count, size_t n);
void *__libc_realloc(void *p, size_t n);

void *malloc(size_t n) {
  g_blocks.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}

void *calloc(size_t count, size_t n) {
  g_blocks.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, n);
}

void *realloc(void *p, size_t n) {
  g_blocks.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
}
#endif
