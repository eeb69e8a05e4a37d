// CABAC arithmetic decoding engine and the context initialisation of I
// slices. The offset is kept with up to 16 look-ahead bits below it so that
// renormalisation loads two bytes at a time; the decoded bins are those of
// the one-bit-at-a-time engine.
#include <string.h>

#include "s264t_tables.h"
#include "s264td_int.h"

namespace {

inline void refill(s264td_bs *bs, s264td_cabac *c) {
  c->value = (c->value << 16) | s264td_bs_read(bs, 16);
  c->k += 16;
}

inline void renorm(s264td_bs *bs, s264td_cabac *c) {
  int n = scmn_bsr_clz_in_code(c->range) - 23;  // shifts that bring range to 9 bits
  if (n <= 0) return;
  c->range <<= n;
  c->k -= n;
  if (c->k < 0) refill(bs, c);
}

}  // namespace

void s264td_cabac_set(s264td_bs *bs, s264td_cabac *c) {
  int n = s264td_bs_align_bits(bs);
  if (n > 0) s264td_bs_skip(bs, n);
  c->range = 510;
  c->value = s264td_bs_read(bs, 9);
  c->k = 0;
}

void s264td_cabac_state_init(s264td_cabac *c, int slice_qp) {
  int qp = slice_qp < 0 ? 0 : slice_qp > 51 ? 51 : slice_qp;
  for (int i = 0; i < 460; ++i) {
    int m = s264t_tbl_cabac_init_mn[2 * i], n = s264t_tbl_cabac_init_mn[2 * i + 1];
    int pre = ((m * qp) >> 4) + n;
    pre = pre < 1 ? 1 : pre > 126 ? 126 : pre;
    c->ctx[i].state = pre <= 63 ? static_cast<uint8_t>((63 - pre) << 1)
                                : static_cast<uint8_t>(((pre - 64) << 1) | 1);
  }
  c->last_dqp = 0;
}

int s264td_cabac_decode_decision(s264td_bs *bs, s264td_cabac *c, int ctx) {
  uint8_t st = c->ctx[ctx].state;
  int s = st >> 1, mps = st & 1;
  uint32_t lps = s264t_tbl_range_lps[4 * s + ((c->range >> 6) & 3)];
  c->range -= lps;
  if (c->value < (c->range << c->k)) {
    c->ctx[ctx].state = static_cast<uint8_t>((s264t_tbl_trans_mps[s] << 1) | mps);
    if (c->range < 256) renorm(bs, c);
    return mps;
  }
  c->value -= c->range << c->k;
  c->range = lps;
  int bin = 1 - mps;
  if (s == 0) mps = 1 - mps;
  c->ctx[ctx].state = static_cast<uint8_t>((s264t_tbl_trans_lps[s] << 1) | mps);
  renorm(bs, c);
  return bin;
}

int s264td_cabac_decode_bypass(s264td_bs *bs, s264td_cabac *c) {
  if (--c->k < 0) refill(bs, c);
  uint32_t r = c->range << c->k;
  if (c->value >= r) {
    c->value -= r;
    return 1;
  }
  return 0;
}

int s264td_cabac_decode_terminate(s264td_bs *bs, s264td_cabac *c) {
  c->range -= 2;
  if (c->value >= (c->range << c->k)) return 1;
  if (c->range < 256) renorm(bs, c);
  return 0;
}
