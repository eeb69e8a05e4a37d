// The MP4 reader's read buffer: inline storage for small windows, a reused
// heap block for larger ones.
#include <stdlib.h>
#include <string.h>

#include "sreaders/rdbuf.h"

namespace {
// Picks the memory behind a read buffer, then fills it from a handle or by copying a block. The
// heap block is kept between fills and replaced only when too small, while any failure releases it
// and empties the buffer. Since the cursor may point into the struct's own inline area, the struct
// must not be moved while in use.
uint8_t *storage(smp4fd_rdbuf *b, int size) {
  if (size <= SMP4FD_RDBUF_INLINE) return b->inline_area;
  if (b->heap != nullptr && b->heap_size >= size) return b->heap;
  // Old contents are not carried over, so b->rb may dangle until the caller refills or drops it.
  free(b->heap);
  b->heap = static_cast<uint8_t *>(malloc(static_cast<size_t>(size)));
  b->heap_size = b->heap != nullptr ? size : 0;
  return b->heap;
}

void drop(smp4fd_rdbuf *b) {
  free(b->heap);
  b->heap = nullptr;
  b->heap_size = 0;
  b->rb = sflvd_rdbuf{};
}
}  // namespace

extern "C" {

int smp4fd_rdbuf_init(smp4fd_rdbuf *b, int size, const mfal_ops *ops, void *handle, int clear) {
  if (clear) b->rb = sflvd_rdbuf{};
  if (size < 1) {
    drop(b);
    return 1;
  }
  uint8_t *area = storage(b, size);
  if (area == nullptr) {
    drop(b);
    return -5;
  }
  if (sflvd_rdbuf_init(&b->rb, area, size, ops, handle, 0) != 0) {
    drop(b);
    return 1;
  }
  return 0;
}

int smp4fd_rdbuf_meminit(smp4fd_rdbuf *b, int size, const void *src) {
  if (size < 1 || src == nullptr) {
    drop(b);
    return 1;
  }
  uint8_t *area = storage(b, size);
  if (area == nullptr) {
    drop(b);
    return -1;
  }
  memcpy(area, src, static_cast<size_t>(size));
  b->rb.start = b->rb.cursor = area;
  b->rb.end = area + size;
  b->rb.size = size;
  b->rb.bit_offset = 0;
  return 0;
}

void smp4fd_rdbuf_deinit(smp4fd_rdbuf *b) {
  drop(b);
}
}
