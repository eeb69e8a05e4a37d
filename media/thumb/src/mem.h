// The library's allocator wrappers. Every block the front end allocates goes
// through them, so a test can make the n-th allocation fail.
#ifndef STHMB_SRC_MEM_H
#define STHMB_SRC_MEM_H

#include <stddef.h>
#include <stdint.h>

extern "C" {
// Largest block the front end allocates for one file, frame or picture.
#define STHMB_SIZE_LIMIT ((int64_t)64 << 20)

void *sthmb_malloc(size_t size);
void *sthmb_calloc(size_t size);
void sthmb_free(void *block);
void *sthmb_malloc_align32(int64_t size);  // scmn_malloc_align32; refused over the limit
void sthmb_mfree_align32(void *block);

// Bytes of a block made of the given parts (header, frame, padding), summed
// in 64 bits; false when a part is negative or the sum passes the limit.
bool sthmb_block_size(int64_t a, int64_t b, int64_t c, size_t *size);

// Test hook: the n-th allocation from now (1 = the next) fails; 0 turns it off.
// Returns how many allocations were made since the last call.
int sthmb_mem_fail_at(int n);
}

#endif
