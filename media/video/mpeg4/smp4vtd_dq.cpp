// Dequantisation of an intra macroblock's levels: the H.263 method and the
// MPEG method with the intra matrix (no mismatch control). DCs are left as
// the prediction step made them.
#include "smp4vtd_int.h"
#include "svdt/svdt_idct.h"

namespace {

inline int16_t sat(int v) {
  return static_cast<int16_t>(v < -2048 ? -2048 : v > 2047 ? 2047 : v);
}

}  // namespace

void smp4vt_dq_mb_h263(smp4vtd_mb *mb, int qp, int intra) {
  int add = (qp & 1) ? qp : qp - 1;
  for (int i = 0; i < 6; ++i) {
    int16_t *blk = mb->m.coef + smp4vt_tbl_blk_off_pel[i];
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        if (intra && r == 0 && c == 0) continue;
        int l = blk[16 * r + c];
        if (l == 0) continue;
        int v = 2 * qp * (l < 0 ? -l : l) + add;
        blk[16 * r + c] = sat(l < 0 ? -v : v);
      }
  }
}

void smp4vt_dq_mb_mpeg(smp4vtd_mb *mb, int qp, const smp4vtd *h) {
  const uint16_t *w = h->vol.intra_matrix;
  for (int i = 0; i < 6; ++i) {
    int16_t *blk = mb->m.coef + smp4vt_tbl_blk_off_pel[i];
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        if (r == 0 && c == 0) continue;
        int l = blk[16 * r + c];
        if (l == 0) continue;
        int v = ((l < 0 ? -l : l) * w[8 * r + c] * qp) >> 3;
        blk[16 * r + c] = sat(l < 0 ? -v : v);
      }
  }
}
