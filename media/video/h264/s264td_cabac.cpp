// CABAC engine start and the context initialisation of I slices.
#include "s264td_cabac.h"

#include <string.h>

#include "s264t_tables.h"

// Starts the arithmetic decoder on a byte boundary with a 9-bit offset and offers out-of-line
// entries to the inline bin functions. Registers and contexts are set separately, so a restart in
// mid-slice keeps the adapted contexts.
uint32_t s264td_cabac_read16(s264td_bs *bs) {
  return s264td_bs_read(bs, 16);
}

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
    // Bit 0 is the more probable symbol, the bits above it the probability index: pre 63 gives 0,
    // 64 gives 1, 126 gives 125.
    c->ctx[i].state = pre <= 63 ? static_cast<uint8_t>((63 - pre) << 1)
                                : static_cast<uint8_t>(((pre - 64) << 1) | 1);
  }
  c->last_dqp = 0;
}

int s264td_cabac_decode_decision(s264td_bs *bs, s264td_cabac *c, int ctx) {
  return s264td_cabac_bin(bs, c, ctx);
}

int s264td_cabac_decode_bypass(s264td_bs *bs, s264td_cabac *c) {
  return s264td_cabac_bypass(bs, c);
}

int s264td_cabac_decode_terminate(s264td_bs *bs, s264td_cabac *c) {
  return s264td_cabac_term(bs, c);
}
