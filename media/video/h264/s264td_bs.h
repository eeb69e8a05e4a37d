// Bit reader of one NAL unit: the media common reader's record with a refill
// that drops emulation-prevention bytes, so the decoder reads RBSP bits
// straight from the access unit without copying it.
#ifndef STHMB_VIDEO_H264_S264TD_BS_H
#define STHMB_VIDEO_H264_S264TD_BS_H

#include <stdint.h>

#include "qorvcmn/scmn_bs.h"

struct s264td_bs {
  ScmnBsr r;            // r.last is the last byte of the NAL unit
  int32_t zeros;        // consecutive 0x00 bytes last passed to the cache
  const uint8_t *stop;  // last non-zero byte of the NAL unit (holds the stop bit)
  int32_t over;         // set once a read ran past the end of the NAL unit
};

extern "C" int s264td_bs_flush(ScmnBsr *reader, int n);

// Reader over exactly the NAL unit data[0..len).
void s264td_bs_init(s264td_bs *bs, const uint8_t *data, int len);
// Length of the NAL unit that starts at data (up to the next 00 00 00 or
// 00 00 01, or len).
int s264td_bs_nal_len(const uint8_t *data, int len);
// Offset just past the first 00 00 01 in data[0..len), or -1.
int s264td_bs_annexb_to_ebsp(const uint8_t *data, int len);

int32_t s264td_bs_read_ue(s264td_bs *bs);  // -1: longer than 31 bits or past the end
int32_t s264td_bs_read_se(s264td_bs *bs);  // INT32_MIN on the same failures
int s264td_bs_read_rbsp_trailing_bits(s264td_bs *bs);
int s264td_bs_is_more_rbsp_data(s264td_bs *bs);
uint32_t s264td_bs_read_long(s264td_bs *bs, int n);  // 1..32 bits

// Keeps at least 25 bits in the cache while the NAL unit has them.
void s264td_bs_refill(s264td_bs *bs);

inline void s264td_bs_fill(s264td_bs *bs) {
  if (bs->r.bits < 25) s264td_bs_refill(bs);
}

// n from 1 to 25; bits past the end read as 0.
inline uint32_t s264td_bs_peek(s264td_bs *bs, int n) {
  if (bs->r.bits < n) s264td_bs_fill(bs);
  return bs->r.cache >> (32 - n);
}

inline void s264td_bs_skip(s264td_bs *bs, int n) {
  ScmnBsr *r = &bs->r;
  if (r->bits < n) {
    s264td_bs_fill(bs);
    if (r->bits < n) {
      bs->over = 1;
      r->cache = 0;
      r->bits = 0;
      return;
    }
  }
  r->cache = n < 32 ? r->cache << n : 0;
  r->bits -= n;
}

inline uint32_t s264td_bs_read(s264td_bs *bs, int n) {
  uint32_t v = s264td_bs_peek(bs, n);
  s264td_bs_skip(bs, n);
  return v;
}

inline uint32_t s264td_bs_read1(s264td_bs *bs) {
  return s264td_bs_read(bs, 1);
}

// Bits still to be read in the byte the reader stands in.
inline int s264td_bs_align_bits(const s264td_bs *bs) {
  return bs->r.bits & 7;
}

#endif
