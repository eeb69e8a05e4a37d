// The decoder's own tables against the telling rows of the standard's, and
// the values the decoder derives from them.
#include <gtest/gtest.h>
#include <string.h>

#include "h264_bits.h"
#include "s264t_tables.h"
#include "s264td_int.h"

namespace {

int vlc_code(const char *bits, int nc) {
  Bits b;
  for (const char *p = bits; *p; ++p) b.u(*p == '1', 1);
  b.u(0xFF, 8);  // whatever follows
  std::vector<uint8_t> d = b.bytes();
  s264td_bs bs;
  s264td_bs_init(&bs, d.data(), static_cast<int>(d.size()));
  int32_t coef[16] = {};
  static const uint8_t scan[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  return s264td_cavlc_block(&bs, 16, nc, coef, scan, 0);
}

TEST(H264Tables, CoeffTokenRows) {
  // TotalCoeff 0 in each nC class; the longest codes of class 0; FLC.
  EXPECT_EQ(vlc_code("1", 0), 0);
  EXPECT_EQ(vlc_code("11", 2), 0);
  EXPECT_EQ(vlc_code("1111", 4), 0);
  EXPECT_EQ(vlc_code("000011", 8), 0);
  EXPECT_EQ(vlc_code("01", -1), 0);
  EXPECT_EQ(vlc_code("0000000000000001", 0), -1);  // no code in class 0
}

TEST(H264Tables, CabacRows) {
  const uint8_t lps0[4] = {128, 176, 208, 240}, lps63[4] = {2, 2, 2, 2};
  EXPECT_EQ(memcmp(s264t_tbl_range_lps, lps0, 4), 0);
  EXPECT_EQ(memcmp(s264t_tbl_range_lps + 4 * 63, lps63, 4), 0);
  EXPECT_EQ(s264t_tbl_range_lps[4 * 12 + 3], 128);
  EXPECT_EQ(s264t_tbl_trans_lps[0], 0);
  EXPECT_EQ(s264t_tbl_trans_lps[63], 63);
  EXPECT_EQ(s264t_tbl_trans_mps[62], 62);
  EXPECT_EQ(s264t_tbl_trans_mps[0], 1);
  EXPECT_EQ(s264t_tbl_cabac_init_mn[0], 20);
  EXPECT_EQ(s264t_tbl_cabac_init_mn[1], -15);
  EXPECT_EQ(s264t_tbl_cabac_init_mn[2 * 276], 0);  // end_of_slice_flag: not initialised
  EXPECT_EQ(s264t_tbl_sig8x8[60], 14);
  EXPECT_EQ(s264t_tbl_sig8x8[62], 12);
  EXPECT_EQ(s264t_tbl_last8x8[62], 8);
  // ctxIdx 0 at SliceQPY 26: preCtxState 17, so pStateIdx 46 and valMPS 0.
  s264td_cabac c;
  s264td_cabac_state_init(&c, 26);
  EXPECT_EQ(c.ctx[0].state, 46 << 1);
}

TEST(H264Tables, QuantisationRows) {
  EXPECT_EQ(s264td_qpc(51, 12), 39);
  EXPECT_EQ(s264td_qpc(0, -12), 0);
  EXPECT_EQ(s264td_qpc(30, 0), 29);
  EXPECT_EQ(s264td_qpc(39, 0), 35);
  const uint8_t na0[16] = {10, 13, 10, 13, 13, 16, 13, 16, 10, 13, 10, 13, 13, 16, 13, 16};
  EXPECT_EQ(memcmp(s264t_tbl_dq_matrix, na0, 16), 0);
  EXPECT_EQ(s264t_tbl_dq_matrix8x8[0], 20);
  EXPECT_EQ(s264t_tbl_dq_matrix8x8[64 * 5 + 18], 58);
  EXPECT_EQ(s264t_tbl_dq_intra_default[15], 42);
  EXPECT_EQ(s264t_tbl_dq8x8_inter_default[63], 35);
  const uint8_t zz[8] = {0, 1, 4, 8, 5, 2, 3, 6};
  EXPECT_EQ(memcmp(s264t_tbl_zigzag4x4, zz, 8), 0);
  EXPECT_EQ(s264t_tbl_cbp_intra[0], 47);
  EXPECT_EQ(s264t_tbl_cbp_intra[3], 0);
}

TEST(H264Tables, DeblockingRows) {
  // Index 51 + 14 and beyond: alpha 255, beta 18; below index 16: no filtering.
  EXPECT_EQ(s264t_tbl_df_alpha_w_clip51[51 + 14], 255);
  EXPECT_EQ(s264t_tbl_df_alpha_w_clip51[51 + 12 + 14], 255);
  EXPECT_EQ(s264t_tbl_df_beta_w_clip51[51 + 14], 18);
  EXPECT_EQ(s264t_tbl_df_alpha_w_clip51[15 + 14], 0);
  EXPECT_EQ(s264t_tbl_df_alpha_w_clip51[16 + 14], 4);
  const uint8_t tc51[5] = {0, 13, 17, 25, 25};
  EXPECT_EQ(memcmp(s264t_tbl_df_tc0_w_clip51 + 5 * (51 + 14), tc51, 5), 0);
}

TEST(H264Tables, FlatScalingEqualsWeightsOf16) {
  // A picture set with every list present as 16s scales like no matrix.
  s264td_sps sps;
  s264td_pps pps;
  memset(&sps, 0, sizeof sps);
  memset(&pps, 0, sizeof pps);
  alignas(32) static s264td flat, matrix;
  s264td_level_scale_init(&flat, &sps, &pps);
  pps.pic_scaling_matrix_present_flag = 1;
  pps.transform_8x8_mode_flag = 1;
  for (int i = 0; i < 8; ++i) pps.pic_scaling_list_present_flag[i] = 1;
  memset(pps.scaling4x4, 16, sizeof pps.scaling4x4);
  memset(pps.scaling8x8, 16, sizeof pps.scaling8x8);
  s264td_level_scale_init(&matrix, &sps, &pps);
  EXPECT_EQ(memcmp(flat.level_scale4x4, matrix.level_scale4x4, sizeof flat.level_scale4x4), 0);
  EXPECT_EQ(memcmp(flat.level_scale8x8, matrix.level_scale8x8, sizeof flat.level_scale8x8), 0);
  EXPECT_EQ(flat.level_scale4x4[0][0][0], 160);
  EXPECT_EQ(flat.level_scale4x4[0][0][1], 208);
  EXPECT_EQ(flat.level_scale4x4[0][0][5], 256);
  // A picture list 0 left out under a sequence list 0: the sequence's.
  sps.seq_scaling_matrix_present_flag = 1;
  sps.seq_scaling_list_present_flag[0] = 1;
  memset(sps.scaling4x4[0], 20, 16);
  pps.pic_scaling_list_present_flag[0] = 0;
  s264td_level_scale_init(&matrix, &sps, &pps);
  EXPECT_EQ(matrix.level_scale4x4[0][0][0], 20 * 10);
  EXPECT_EQ(matrix.level_scale4x4[1][0][0], 16 * 10);  // Cb list given as 16s
}

}  // namespace
