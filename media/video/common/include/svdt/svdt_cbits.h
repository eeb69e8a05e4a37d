/* Bit reader of the VC-1, DivX 3 and WMV decoders over one unit of memory,
 * most significant bit first. At least 32 bits stand in the cache after a
 * refill while the unit has them; bits past its end read as 0, and
 * consuming one of them marks the reader as overrun. */
#ifndef SVDT_SVDT_CBITS_H
#define SVDT_SVDT_CBITS_H

#include <stdint.h>

/* The reads sit in every decoder's innermost loops: always inlined. */
#if defined(__GNUC__)
#define SVDT_CBITS_INLINE inline __attribute__((always_inline))
#else
#define SVDT_CBITS_INLINE inline
#endif

struct svdt_cbits {
  const uint8_t *next; /* next byte not yet in the cache */
  const uint8_t *end;  /* one past the unit's last byte */
  const uint8_t *start;
  uint64_t cache; /* next bit in bit 63 */
  int32_t bits;   /* valid bits in the cache */
  int32_t over;   /* set once a bit past the end was consumed */
};

inline void svdt_cbits_init(svdt_cbits *b, const uint8_t *data, int32_t len) {
  b->next = data;
  b->start = data;
  b->end = data + (len > 0 ? len : 0);
  b->cache = 0;
  b->bits = 0;
  b->over = 0;
}

inline void svdt_cbits_refill(svdt_cbits *b) {
  if (b->end - b->next >= 8 && b->bits <= 32) {
    /* Four bytes at once. */
    const uint8_t *p = b->next;
    uint64_t w = (static_cast<uint64_t>(p[0]) << 24) | (static_cast<uint64_t>(p[1]) << 16) |
                 (static_cast<uint64_t>(p[2]) << 8) | p[3];
    b->cache |= w << (32 - b->bits);
    b->bits += 32;
    b->next += 4;
    return;
  }
  while (b->bits <= 56 && b->next < b->end) {
    b->cache |= static_cast<uint64_t>(*b->next++) << (56 - b->bits);
    b->bits += 8;
  }
}

/* The next 32 bits, top-aligned, without consuming them. */
SVDT_CBITS_INLINE uint32_t svdt_cbits_peek32(svdt_cbits *b) {
  if (b->bits < 32) svdt_cbits_refill(b);
  return static_cast<uint32_t>(b->cache >> 32);
}

/* n from 0 to 32. */
SVDT_CBITS_INLINE void svdt_cbits_skip(svdt_cbits *b, int n) {
  if (b->bits < n) {
    svdt_cbits_refill(b);
    if (b->bits < n) {
      b->over = 1;
      b->cache = 0;
      b->bits = 0;
      return;
    }
  }
  b->cache = n < 64 ? b->cache << n : 0;
  b->bits -= n;
}

/* n from 1 to 32. */
SVDT_CBITS_INLINE uint32_t svdt_cbits_read(svdt_cbits *b, int n) {
  uint32_t v = svdt_cbits_peek32(b) >> (32 - n);
  svdt_cbits_skip(b, n);
  return v;
}

SVDT_CBITS_INLINE uint32_t svdt_cbits_read1(svdt_cbits *b) {
  return svdt_cbits_read(b, 1);
}

/* Bits consumed since the start of the unit. */
inline int32_t svdt_cbits_pos(const svdt_cbits *b) {
  return static_cast<int32_t>(b->next - b->start) * 8 - b->bits;
}

/* Bits not yet consumed. */
inline int32_t svdt_cbits_left(const svdt_cbits *b) {
  return static_cast<int32_t>(b->end - b->next) * 8 + b->bits;
}

/* A multi-level code table (written by tools/vlc_table.py): the first
 * level is indexed by the next `bits` bits; an entry is symbol << 8 | code
 * length, or, with bit 7 set, subtable offset << 8 | 0x80 | index width; 0
 * is no code. */
struct svdt_vlc {
  const uint32_t *e;
  uint8_t bits;
  uint8_t maxlen;
};

/* The symbol of the next code, consumed; -1 when the bits are no code. */
SVDT_CBITS_INLINE int32_t svdt_cbits_vlc(svdt_cbits *b, const svdt_vlc &t) {
  uint32_t peek = svdt_cbits_peek32(b);
  uint32_t e = t.e[peek >> (32 - t.bits)];
  int used = t.bits;
  while (e & 0x80) {
    int w = static_cast<int>(e & 0x7F);
    e = t.e[(e >> 8) + ((peek << used) >> (32 - w))];
    used += w;
  }
  if (e == 0) return -1;
  svdt_cbits_skip(b, static_cast<int>(e & 0xFF));
  return static_cast<int32_t>(e >> 8);
}

#endif
