// Dequantisation of an intra macroblock's levels: the H.263 method and the
// MPEG method with the intra matrix (no mismatch control). DCs are left as
// the prediction step made them.
#include "smp4vtd_int.h"
#include "svdt/svdt_idct.h"

namespace {

// Visits the natural positions set in the block's mask (the DC left out
// for intra blocks).
template <typename F>
void each_level(smp4vtd_mb *mb, int intra, F f) {
  for (int i = 0; i < 6; ++i) {
    int16_t *blk = mb->m.coef + smp4vt_tbl_blk_off_pel[i];
    uint64_t nz = intra ? mb->nz[i] & ~uint64_t{1} : mb->nz[i];
    // In 32-bit halves: a 64-bit bit search is a library call on 32-bit ARM.
    for (int half = 0; half < 2; ++half) {
      uint32_t m = static_cast<uint32_t>(nz >> (32 * half));
      while (m != 0) {
        int n = __builtin_ctz(m) + 32 * half;
        m &= m - 1;
        int16_t *v = blk + 16 * (n >> 3) + (n & 7);
        if (*v != 0) *v = f(*v, n);
      }
    }
  }
}

}  // namespace

void smp4vt_dq_mb_h263(smp4vtd_mb *mb, int qp, int intra) {
  each_level(mb, intra, [&](int l, int) { return smp4vt_dq_level_h263(l, qp); });
}

void smp4vt_dq_mb_mpeg(smp4vtd_mb *mb, int qp, const smp4vtd *h) {
  const uint16_t *w = h->vol.intra_matrix;
  each_level(mb, 1, [&](int l, int n) { return smp4vt_dq_level_mpeg(l, w[n], qp); });
}
