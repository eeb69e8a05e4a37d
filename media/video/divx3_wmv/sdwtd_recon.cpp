// The DivX 3 and WMV7 names of the shared 8x8 inverse transform and
// clamping copies, the transform and copy of one macroblock, and WMV8's X8
// residual add.
#include "sdwtd_int.h"
#include "svdt/svdt_idct.h"

void sdiv3t_idct_blk(int16_t *block) {
  s263t_idct_blk_in_mb(block);
}

void swmv7t_idct_blk(int16_t *block) {
  s263t_idct_blk_in_mb(block);
}

void sdiv3t_recon_mb_cpy16x16_coef(const int16_t *coef, int pitch, uint8_t *dst) {
  s263t_recon_mb_cpy16x16_coef(coef, pitch, dst);
}

void sdiv3t_recon_mb_cpy8x8_coef(const int16_t *coef, int pitch, uint8_t *dst) {
  s263t_recon_mb_cpy8x8_coef(coef, pitch, dst);
}

void swmv7t_recon_mb_cpy16x16_coef(const int16_t *coef, uint8_t *dst, int pitch) {
  s263t_recon_mb_cpy16x16_coef(coef, pitch, dst);
}

void swmv7t_recon_mb_cpy8x8_coef(const int16_t *coef, uint8_t *dst, int pitch) {
  s263t_recon_mb_cpy8x8_coef(coef, pitch, dst);
}

// All six blocks are transformed (intra), then copied at the macroblock's
// place.
void sdwtd_idct_recon_mb(sdwtd *h, svdt_mb *mb) {
  for (int k = 0; k < 6; ++k) {
    int16_t *b = mb->coef + s263t_tbl_blk_off_pel[k];
    if (mb->dc_only[k]) {
      s263t_idct_mset_blk_in_mb(b, static_cast<int16_t>((b[0] * 8 + 32) >> 6));
    } else {
      s263t_idct_blk_in_mb(b);
    }
  }
  svdt_recon_mb(&h->frame, mb);
}

namespace {
// The 4-point transform of four values `step` apart, in place.
inline void four(int16_t *x, int step, int rnd, int shift) {
  int a = x[0], b = x[step], c = x[2 * step], d = x[3 * step];
  x[0] = static_cast<int16_t>((1448 * (a + c) + 1892 * b + 784 * d + rnd) >> shift);
  x[step] = static_cast<int16_t>((1448 * (a - c) + 784 * b - 1892 * d + rnd) >> shift);
  x[2 * step] = static_cast<int16_t>((1448 * (a - c) - 784 * b + 1892 * d + rnd) >> shift);
  x[3 * step] = static_cast<int16_t>((1448 * (a + c) - 1892 * b - 784 * d + rnd) >> shift);
}
}  // namespace

// An 8 x 4 sub-block (row pitch 16): its four rows by the 8x8 transform's
// row pass, then the eight columns by the 4-point transform.
void swmv8t_idct8x4(int16_t *block) {
  for (int r = 0; r < 4; ++r) svdt_idct_row(block + 16 * r);
  for (int c = 0; c < 8; ++c) four(block + c, 16, 0x8000, 16);
}

// A 4 x 8 sub-block: the eight rows by the 4-point transform, then the four
// columns by the 8x8 transform's column pass.
void swmv8t_idct4x8(int16_t *block) {
  for (int r = 0; r < 8; ++r) four(block + 16 * r, 1, 64, 7);
  for (int c = 0; c < 4; ++c) svdt_idct_col(block + c);
}

// X8 residual blocks (row pitch 16) through the same transform, added to
// the prediction.
void swmv8t_x8_idct(int16_t *residual) {
  s263t_idct_blk_in_mb(residual);
}

void swmv8t_x8_recon_blk(uint8_t *dst, const int16_t *residual, int pitch) {
  for (int r = 0; r < 8; ++r, dst += pitch) {
    for (int c = 0; c < 8; ++c) {
      int v = dst[c] + residual[16 * r + c];
      dst[c] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  }
}
