// The DivX 3 and WMV7 names of the shared 8x8 inverse transform and
// clamping copies, and the transform and copy of one macroblock.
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
  for (int k = 0; k < 6; ++k) s263t_idct_blk_in_mb(mb->coef + s263t_tbl_blk_off_pel[k]);
  svdt_recon_mb(&h->frame, mb);
}
