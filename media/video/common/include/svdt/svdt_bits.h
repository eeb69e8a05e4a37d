/* Bit reader, most significant bit first, over one unit of a video
 * decoder's input: reads past the end give zero bits and are noted, so a
 * parser checks once where it suits it. Peeks of up to 25 bits load the
 * bytes big-endian, one at a time near the end of the data. */
#ifndef SVDT_SVDT_BITS_H
#define SVDT_SVDT_BITS_H

#include <stdint.h>

typedef struct svdt_bits {
  const uint8_t *data;
  uint32_t size; /* bytes */
  uint32_t pos;  /* bits consumed */
} svdt_bits;

static inline void svdt_bits_init(svdt_bits *b, const uint8_t *data, int32_t size) {
  b->data = data;
  /* Bit positions stay within 32 bits: a unit is read up to 512 MiB. */
  b->size = size <= 0 ? 0u : (uint32_t)size > 0x1FFFFFF0u ? 0x1FFFFFF0u : (uint32_t)size;
  b->pos = 0;
}

/* Bits left before the end; negative once a read went past it. */
static inline int64_t svdt_bits_left(const svdt_bits *b) {
  return (int64_t)b->size * 8 - (int64_t)b->pos;
}

static inline int svdt_bits_over(const svdt_bits *b) {
  return svdt_bits_left(b) < 0;
}

/* The next 32 bits from the current position (zeros past the end). */
static inline uint32_t svdt_bits_word(const svdt_bits *b) {
  uint32_t byte = b->pos >> 3;
  uint32_t w;
  if (byte + 4 <= b->size) {
    const uint8_t *p = b->data + byte;
    w = ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
  } else {
    w = 0;
    for (uint32_t i = 0; i < 4; ++i)
      if (byte + i < b->size) w |= (uint32_t)b->data[byte + i] << (24 - 8 * i);
  }
  uint32_t sh = b->pos & 7;
  if (sh != 0) {
    uint32_t extra = byte + 4 < b->size ? b->data[byte + 4] : 0u;
    w = (w << sh) | (extra >> (8 - sh));
  }
  return w;
}

/* n from 1 to 32. */
static inline uint32_t svdt_bits_peek(const svdt_bits *b, int n) {
  return svdt_bits_word(b) >> (32 - n);
}

static inline void svdt_bits_skip(svdt_bits *b, int n) {
  /* Clamped one word past the end, so a long run of reads cannot wrap. */
  if (b->pos <= b->size * 8u + 32u) b->pos += (uint32_t)n;
}

static inline uint32_t svdt_bits_read(svdt_bits *b, int n) {
  uint32_t v = svdt_bits_peek(b, n);
  svdt_bits_skip(b, n);
  return v;
}

static inline uint32_t svdt_bits_read1(svdt_bits *b) {
  return svdt_bits_read(b, 1);
}

/* n from 1 to 32, two's complement. */
static inline int32_t svdt_bits_read_signed(svdt_bits *b, int n) {
  uint32_t v = svdt_bits_read(b, n);
  uint32_t sign = 1u << (n - 1);
  return (int32_t)((v ^ sign) - sign);
}

/* Bits up to the next byte boundary (0 when aligned). */
static inline int svdt_bits_to_align(const svdt_bits *b) {
  return (int)((8u - (b->pos & 7u)) & 7u);
}

static inline void svdt_bits_align(svdt_bits *b) {
  svdt_bits_skip(b, svdt_bits_to_align(b));
}

/* Whole bytes not yet touched by the reader. */
static inline uint32_t svdt_bits_bytes_left(const svdt_bits *b) {
  uint32_t used = (b->pos + 7u) >> 3;
  return used < b->size ? b->size - used : 0u;
}

#endif
