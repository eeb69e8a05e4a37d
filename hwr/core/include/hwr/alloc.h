// Every allocation of the engine goes through here, so that a test can make
// the k-th one fail.
#ifndef HWR_ALLOC_H
#define HWR_ALLOC_H

#include <stddef.h>
#include <stdint.h>

namespace hwr {

void *vrkAlloc(size_t size);
void vrkFree(void *p);

// Test seam: the k-th allocation from now on fails (1 = the next one); 0
// turns failures off.
void vrkAllocFailAt(uint32_t k);
// Allocations made and blocks still held, for leak checks in tests.
uint32_t vrkAllocCount();
int32_t vrkAllocLive();

void *vrkExtMalloc(uint32_t size);
void vrkExtFree(void *p);

}  // namespace hwr

#endif
