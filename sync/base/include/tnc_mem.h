// Allocator wrappers: every record of the agent is allocated here and freed
// only with tncMemFree.
#pragma once

#include <stdint.h>

void *tncMemAlloc(uint32_t n);      // zero-filled, NULL when exhausted
void *tncMemAllocRaw2(uint32_t n);  // not zero-filled
void *tncMemAllocRaw(uint32_t n);   // 2n bytes, not zero-filled
void tncMemFree(void *p);           // NULL is ignored
// New zero-filled block of n bytes holding the old content up to the smaller
// size; the old block is freed. n = 0 or a NULL block gives NULL and keeps it.
void *tncMemRealloc(void *block, uint32_t n);
void *tncMemDup(const void *p, uint32_t n);
void *tncMemCpy(void *dst, const void *src, uint32_t n);
void *tncMemSet(void *p, int value, uint32_t n);
void *tncMemClear(void *p, uint32_t n);
void *tncMemMove(void *dst, const void *src, uint32_t n);
int tncMemCmp(const void *a, const void *b, uint32_t n);
