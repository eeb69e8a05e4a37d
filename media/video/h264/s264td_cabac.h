// The CABAC decoding engine's bins, inline for the macroblock parser. The
// offset is kept with up to 16 look-ahead bits below it (k of them) so that
// renormalisation loads two bytes at a time; the bins are those of the
// one-bit-at-a-time engine.
#ifndef STHMB_VIDEO_H264_S264TD_CABAC_H
#define STHMB_VIDEO_H264_S264TD_CABAC_H

#include "s264t_tables.h"
#include "s264td_int.h"

// The engine functions work on any record with the registers range, value
// and k: the decoder's s264td_cabac, or a local copy of its registers that
// a run of bins keeps in machine registers (s264td_cabac_regs).
struct s264td_cabac_regs {
  uint32_t range;
  uint32_t value;
  int32_t k;
};

#define S264TD_ALWAYS_INLINE inline __attribute__((always_inline))

// The next 16 bits of the slice data, from the reader's cache while it
// holds them (refilled first when it does not).
__attribute__((noinline)) uint32_t s264td_cabac_read16(s264td_bs *bs);

template <class E>
S264TD_ALWAYS_INLINE void s264td_cabac_refill(s264td_bs *bs, E *c) {
  ScmnBsr *r = &bs->r;
  uint32_t v;
  if (r->bits < 16) s264td_bs_refill(bs);
  if (r->bits >= 16) {
    v = r->cache >> 16;
    r->cache <<= 16;
    r->bits -= 16;
  } else {
    v = s264td_cabac_read16(bs);  // the end of the NAL unit
  }
  c->value = (c->value << 16) | v;
  c->k += 16;
}

// Brings range back to 9 bits (range is never 0).
template <class E>
S264TD_ALWAYS_INLINE void s264td_cabac_renorm(s264td_bs *bs, E *c) {
  int n = __builtin_clz(c->range) - 23;
  if (n <= 0) return;
  c->range <<= n;
  c->k -= n;
  if (c->k < 0) s264td_cabac_refill(bs, c);
}

// All ones when v >= limit, else zero (both below 2^31).
S264TD_ALWAYS_INLINE uint32_t s264td_cabac_ge(uint32_t v, uint32_t limit) {
  return static_cast<uint32_t>(static_cast<int32_t>(limit - 1 - v) >> 31);
}

// One decision without jumps: MPS and LPS are a coin toss on noisy
// pictures. The packed state indexes both tables directly.
template <class E>
S264TD_ALWAYS_INLINE int s264td_cabac_bin(s264td_bs *bs, E *c, s264td_cabac_ctx *cx) {
  uint32_t st = cx->state;
  uint32_t range = c->range;
  uint32_t lps = s264t_tbl_cabac_lps[((range & 0xC0) << 1) | st];
  range -= lps;
  uint32_t scaled = range << c->k;
  uint32_t m = s264td_cabac_ge(c->value, scaled);  // the LPS
  c->value -= scaled & m;
  range ^= (range ^ lps) & m;
  cx->state = s264t_tbl_cabac_next[st | (m & 128)];
  int n = __builtin_clz(range) - 23;
  c->range = range << n;
  c->k -= n;
  if (c->k < 0) s264td_cabac_refill(bs, c);
  return static_cast<int>((st ^ m) & 1);
}

S264TD_ALWAYS_INLINE int s264td_cabac_bin(s264td_bs *bs, s264td_cabac *c, int ctx) {
  return s264td_cabac_bin(bs, c, &c->ctx[ctx]);
}

template <class E>
S264TD_ALWAYS_INLINE int s264td_cabac_bypass(s264td_bs *bs, E *c) {
  if (--c->k < 0) s264td_cabac_refill(bs, c);
  uint32_t r = c->range << c->k;
  uint32_t m = s264td_cabac_ge(c->value, r);
  c->value -= r & m;
  return static_cast<int>(m & 1);
}

template <class E>
S264TD_ALWAYS_INLINE int s264td_cabac_term(s264td_bs *bs, E *c) {
  c->range -= 2;
  if (c->value >= (c->range << c->k)) return 1;
  if (c->range < 256) s264td_cabac_renorm(bs, c);
  return 0;
}

#endif
