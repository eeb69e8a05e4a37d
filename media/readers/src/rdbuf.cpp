// Read buffer: whole-byte reads and bit fields over caller memory.
#include "sreaders/rdbuf.h"

#include <string.h>

extern "C" {

// Fills caller memory from a handle in one read, then hands it out as big-endian integers, strings
// and bit fields through one shared cursor. The memory stays the caller's and must outlive the
// buffer. Byte reads start at the cursor's whole byte and ignore bit_offset, so bit fields need to
// end on a byte boundary before bytes are read.
int sflvd_rdbuf_init(sflvd_rdbuf *rb, void *buf, int size, const mfal_ops *ops, void *handle,
                     int clear) {
  if (clear) *rb = sflvd_rdbuf{};
  // A short read counts as failure and leaves an empty buffer, on which later reads of one byte or
  // more fail.
  if (buf == nullptr || size < 1 || ops->read(handle, buf, size) != size) {
    *rb = sflvd_rdbuf{};
    return 1;
  }
  rb->start = rb->cursor = static_cast<uint8_t *>(buf);
  rb->end = rb->start + size;
  rb->size = size;
  rb->bit_offset = 0;
  return 0;
}

void sflvd_rdbuf_deinit(sflvd_rdbuf *) {}

int sflvd_rdbuf_remained(const sflvd_rdbuf *rb) {
  if (rb->cursor == nullptr || rb->cursor >= rb->end) return 0;
  return static_cast<int>(rb->end - rb->cursor);
}

int sflvd_rdbuf_eob(const sflvd_rdbuf *rb) {
  return sflvd_rdbuf_remained(rb) == 0;
}

uint8_t *sflvd_rdbuf_cur(const sflvd_rdbuf *rb) {
  return sflvd_rdbuf_remained(rb) > 0 ? rb->cursor : nullptr;
}

// Fails without moving the cursor; a null dst skips len bytes.
int sflvd_rdbuf_read(sflvd_rdbuf *rb, void *dst, int len) {
  if (len < 0 || sflvd_rdbuf_remained(rb) < len) return -1;
  if (dst != nullptr && len > 0) memcpy(dst, rb->cursor, static_cast<size_t>(len));
  rb->cursor += len;
  return 0;
}

int sflvd_rdbuf_byte(sflvd_rdbuf *rb, uint8_t *out) {
  return sflvd_rdbuf_read(rb, out, 1);
}

int sflvd_rdbuf_int16(sflvd_rdbuf *rb, uint16_t *out) {
  uint8_t b[2];
  if (sflvd_rdbuf_read(rb, b, 2) != 0) return -1;
  *out = static_cast<uint16_t>(sreader_be16(b));
  return 0;
}

int sflvd_rdbuf_int24(sflvd_rdbuf *rb, uint32_t *out) {
  uint8_t b[3];
  if (sflvd_rdbuf_read(rb, b, 3) != 0) return -1;
  *out = (static_cast<uint32_t>(b[0]) << 16) | (static_cast<uint32_t>(b[1]) << 8) | b[2];
  return 0;
}

int sflvd_rdbuf_int32(sflvd_rdbuf *rb, uint32_t *out) {
  uint8_t b[4];
  if (sflvd_rdbuf_read(rb, b, 4) != 0) return -1;
  *out = sreader_be32(b);
  return 0;
}

int sflvd_rdbuf_bits(sflvd_rdbuf *rb, int n, uint32_t *out) {
  if (n < 1 || n > 32 || sflvd_rdbuf_remained(rb) == 0) return -1;
  // With bit_offset 3 and n 7, total is 10 and last is 1: two bytes are loaded, shifted right by 6
  // and masked to 7 bits. The cursor then moves one byte and bit_offset becomes 2.
  int total = n + rb->bit_offset;
  int last = (total - 1) / 8;
  if (last >= sflvd_rdbuf_remained(rb)) return -1;
  // 32 bits at offset 7 span five bytes, more than 32 bits can hold.
  uint64_t v = 0;
  for (int i = 0; i <= last; ++i) v = (v << 8) | rb->cursor[i];
  v >>= (last + 1) * 8 - total;
  if (out != nullptr) *out = static_cast<uint32_t>(v & ((n == 32) ? 0xFFFFFFFFu : ((1u << n) - 1)));
  rb->cursor += total / 8;
  rb->bit_offset = total % 8;
  return 0;
}

int sflvd_rdbuf_ecma_str(sflvd_rdbuf *rb, char *dst, int16_t *len, int max) {
  uint8_t *keep = rb->cursor;
  uint16_t raw;
  if (sflvd_rdbuf_int16(rb, &raw) != 0) return -1;
  auto n = static_cast<int16_t>(raw);
  // A length of 0x8000 or more turns negative and is refused. The cursor returns to before the
  // length field, and dst gets no terminator.
  if (n < 0 || n > max || sflvd_rdbuf_read(rb, dst, n) != 0) {
    rb->cursor = keep;
    return -1;
  }
  *len = n;
  return 0;
}

int sflvd_rdbuf_rewind(sflvd_rdbuf *rb, int n) {
  if (n < 1 || rb->cursor < rb->start || rb->cursor - rb->start < n) {
    rb->cursor = rb->start;
  } else {
    rb->cursor -= n;
  }
  return 0;
}
}
