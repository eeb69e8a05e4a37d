// Block layout of the chunked element lists: three header words, then the
// elements. On the phone's 32-bit ARM a block is exactly 4096 bytes; on a
// 64-bit host the header is wider and the element area keeps its 4084 bytes.
#ifndef SREADERS_MBLK_BLOCK_H
#define SREADERS_MBLK_BLOCK_H

#include <stddef.h>
#include <stdint.h>

#include "sreaders/mblk.h"

struct mblk_block {
  mblk_block *next;
  mblk_block *prev;
  int32_t count;
};

constexpr size_t kMblkHead = (sizeof(mblk_block) + 7) / 8 * 8;
constexpr size_t kMblkAlloc = kMblkHead + MBLK_BLOCK_DATA;

inline uint8_t *mblk_elems(const mblk_block *b) {
  return reinterpret_cast<uint8_t *>(const_cast<mblk_block *>(b)) + kMblkHead;
}

#endif
