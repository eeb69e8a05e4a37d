/* Bit reader, most significant bit first, over one unit of a video
 * decoder's input: reads past the end give zero bits and are noted, so a
 * parser checks once where it suits it. The next bits wait in a 64-bit
 * cache, refilled four bytes at a time (byte by byte near the end of the
 * data), so a peek of up to 32 bits costs one test and a shift. */
#ifndef SVDT_SVDT_BITS_H
#define SVDT_SVDT_BITS_H

#include <stdint.h>

typedef struct svdt_bits {
  const uint8_t *data;
  uint32_t size;  /* bytes */
  uint32_t next;  /* bytes taken into the cache; past size they are zeros */
  uint64_t cache; /* the next bit in bit 63, zeros below the valid ones */
  int32_t bits;   /* valid bits in the cache */
} svdt_bits;

static inline void svdt_bits_init(svdt_bits *b, const uint8_t *data, int32_t size) {
  b->data = data;
  /* Bit positions stay within 32 bits: a unit is read up to 512 MiB. */
  b->size = size <= 0 ? 0u : (uint32_t)size > 0x1FFFFF00u ? 0x1FFFFF00u : (uint32_t)size;
  b->next = 0;
  b->cache = 0;
  b->bits = 0;
}

/* Bits consumed. */
static inline uint32_t svdt_bits_pos(const svdt_bits *b) {
  return b->next * 8u - (uint32_t)b->bits;
}

/* Bits left before the end; negative once a read went past it. */
static inline int64_t svdt_bits_left(const svdt_bits *b) {
  return (int64_t)b->size * 8 - (int64_t)svdt_bits_pos(b);
}

static inline int svdt_bits_over(const svdt_bits *b) {
  return svdt_bits_left(b) < 0;
}

/* The cache state a refill changes, passed by value so that a reader kept
 * in locals stays in registers. */
typedef struct svdt_bits_fill {
  uint64_t cache;
  uint32_t next;
  int32_t bits;
} svdt_bits_fill;

/* Near or past the end: bytes one at a time, zeros past the end. The byte
 * count stops 16 bytes past the end (the cache then stays full of zeros),
 * so a long run of reads cannot wrap it. */
#if defined(__GNUC__)
__attribute__((noinline))
#endif
static svdt_bits_fill
svdt_bits_refill_tail(const uint8_t *data, uint32_t size, svdt_bits_fill f) {
  while (f.bits <= 56) {
    uint32_t byte = f.next < size ? data[f.next] : 0u;
    f.cache |= (uint64_t)byte << (56 - f.bits);
    f.bits += 8;
    if (f.next < size + 16u) {
      ++f.next;
    } else {
      f.bits = 64;
      break;
    }
  }
  return f;
}

/* At least 32 valid bits afterwards. */
static inline void svdt_bits_refill(svdt_bits *b) {
  uint32_t n = b->next;
  if (n + 4u <= b->size) {
    const uint8_t *p = b->data + n;
    uint32_t w = ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
    b->cache |= (uint64_t)w << (32 - b->bits);
    b->bits += 32;
    b->next = n + 4u;
  } else {
    svdt_bits_fill f = {b->cache, b->next, b->bits};
    f = svdt_bits_refill_tail(b->data, b->size, f);
    b->cache = f.cache;
    b->next = f.next;
    b->bits = f.bits;
  }
}

/* The next 32 bits from the current position (zeros past the end). */
static inline uint32_t svdt_bits_word(svdt_bits *b) {
  if (b->bits < 32) svdt_bits_refill(b);
  return (uint32_t)(b->cache >> 32);
}

/* n from 1 to 32. */
static inline uint32_t svdt_bits_peek(svdt_bits *b, int n) {
  if (b->bits < n) svdt_bits_refill(b);
  return (uint32_t)(b->cache >> 32) >> (32 - n);
}

/* n from 0 up. */
static inline void svdt_bits_skip(svdt_bits *b, int n) {
  while (n > 32) {
    if (b->bits < 32) svdt_bits_refill(b);
    b->cache <<= 32;
    b->bits -= 32;
    n -= 32;
  }
  if (b->bits < n) svdt_bits_refill(b);
  b->cache <<= n;
  b->bits -= n;
}

/* n bits that a peek or word has just shown (n up to the 32 it
 * guarantees). */
static inline void svdt_bits_drop(svdt_bits *b, int n) {
  b->cache <<= n;
  b->bits -= n;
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
  return (int)((uint32_t)b->bits & 7u);
}

static inline void svdt_bits_align(svdt_bits *b) {
  svdt_bits_skip(b, svdt_bits_to_align(b));
}

/* Whole bytes not yet touched by the reader. */
static inline uint32_t svdt_bits_bytes_left(const svdt_bits *b) {
  uint32_t used = (svdt_bits_pos(b) + 7u) >> 3;
  return used < b->size ? b->size - used : 0u;
}

#endif
