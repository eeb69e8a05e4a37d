// Constant tables of the H.264 decoder (values of the standard's tables).
#ifndef STHMB_VIDEO_H264_S264T_TABLES_H
#define STHMB_VIDEO_H264_S264T_TABLES_H

#include <stdint.h>

// A variable-length code table indexed by the count of leading zero bits
// (capped at maxlz; maxlz + 1 collects longer zero runs, which are no code)
// and the sufbits[lz] bits after the first 1. Entries: length << 8 | value,
// length 0 for a pattern that is no code.
struct s264t_vlc {
  uint8_t maxlz;
  uint16_t base[18];
  uint8_t sufbits[18];
  const uint16_t *entries;
};

// coeff_token, value = TotalCoeff << 2 | TrailingOnes.
extern const s264t_vlc s264t_vlc_coeff_token0, s264t_vlc_coeff_token1, s264t_vlc_coeff_token2;
extern const s264t_vlc s264t_vlc_coeff_token_dc;
extern const uint16_t s264t_tbl_coeff_token_flc[64];
// Indexed by TotalCoeff (entry 0 unused); run_before by Min(zerosLeft, 7) - 1.
extern const s264t_vlc *const s264t_vlc_total_zeros[16];
extern const s264t_vlc *const s264t_vlc_total_zeros_dc[4];
extern const s264t_vlc *const s264t_vlc_run_before[7];

extern const uint8_t s264t_tbl_cbp_intra[48];
extern const uint8_t s264t_tbl_zigzag4x4[16];
extern const uint8_t s264t_tbl_zigzag8x8[64];
extern const uint8_t s264t_tbl_cavlc8x8[64];

extern const uint8_t s264t_tbl_range_lps[64 * 4];
extern const uint8_t s264t_tbl_trans_lps[64];
extern const uint8_t s264t_tbl_trans_mps[64];
// By the packed state pStateIdx << 1 | valMPS: rLPS at 128 * ((range >> 6) &
// 3) + state; the next state after an MPS at state, after an LPS at 128 +
// state.
extern const uint8_t s264t_tbl_cabac_lps[128 * 4];
extern const uint8_t s264t_tbl_cabac_next[256];
extern const int8_t s264t_tbl_cabac_init_mn[460 * 2];
extern const uint8_t s264t_tbl_sig8x8[63];
extern const uint8_t s264t_tbl_last8x8[63];

// Indexed by value + 14 for -14..65, clipped to 0..51 inside.
extern const uint8_t s264t_tbl_qp_scale_c_w_clip51[80];
extern const uint8_t s264t_tbl_df_alpha_w_clip51[80];
extern const uint8_t s264t_tbl_df_beta_w_clip51[80];
extern const uint8_t s264t_tbl_df_tc0_w_clip51[80 * 5];

extern const uint8_t s264t_tbl_dq_matrix[6 * 16];
extern const uint8_t s264t_tbl_dq_matrix8x8[6 * 64];
extern const uint8_t s264t_tbl_dq_intra_default[16];
extern const uint8_t s264t_tbl_dq_inter_default[16];
extern const uint8_t s264t_tbl_dq8x8_intra_default[64];
extern const uint8_t s264t_tbl_dq8x8_inter_default[64];

#endif
