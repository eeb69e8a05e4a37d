// Heap blocks taken in this process (malloc, calloc, realloc), counted by
// wrappers of the C allocator in the benchmark executable, so a benchmark
// reports its allocations per run beside its time. Under a sanitizer, which
// brings its own allocator, nothing is counted and allocCountWorks() is false.
#pragma once

#include <stdint.h>

uint64_t allocCount();
bool allocCountWorks();
