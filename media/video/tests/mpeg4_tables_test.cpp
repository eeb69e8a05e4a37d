// The MPEG-4 decoder's generated tables against telling rows of the
// standard: DC scalers by their formulas, DC VLC thresholds, short-header
// formats, matrices, scans and the code lookups.
#include <gtest/gtest.h>

#include "smp4vt_tables.h"

namespace {

TEST(Mpeg4Tables, DcScalersFollowTheirFormulas) {
  for (int qp = 1; qp <= 31; ++qp) {
    int luma = qp <= 4 ? 8 : qp <= 8 ? 2 * qp : qp <= 24 ? qp + 8 : 2 * qp - 16;
    int chroma = qp <= 4 ? 8 : qp <= 24 ? (qp + 13) / 2 : qp - 6;
    EXPECT_EQ(smp4vt_tbl_dc_scaler[2 * qp], luma) << qp;
    EXPECT_EQ(smp4vt_tbl_dc_scaler[2 * qp + 1], chroma) << qp;
  }
}

TEST(Mpeg4Tables, TellingRows) {
  const uint8_t thr[8] = {32, 13, 15, 17, 19, 21, 23, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(smp4vt_tbl_dc_vlc_thr[i], thr[i]);
  const int16_t fmt[5][4] = {{128, 96, 8, 6},
                             {176, 144, 11, 9},
                             {352, 288, 22, 18},
                             {704, 576, 88, 18},
                             {1408, 1152, 352, 18}};
  for (int f = 0; f < 5; ++f)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(smp4vt_tbl_svh_format[4 * (f + 1) + k], fmt[f][k]);
  EXPECT_EQ(smp4vt_tbl_default_w_matrix_for_intra[0], 8);
  EXPECT_EQ(smp4vt_tbl_default_w_matrix_for_intra[1], 17);
  EXPECT_EQ(smp4vt_tbl_default_w_matrix_for_intra[63], 45);
  EXPECT_EQ(smp4vt_tbl_default_w_matrix_for_nonintra[0], 16);
  EXPECT_EQ(smp4vt_tbl_zigzag[2], 8);
  EXPECT_EQ(smp4vt_tbl_iscan_zig[2], 16);
  EXPECT_EQ(smp4vt_tbl_iscan_ver[1], 16);
  EXPECT_EQ(smp4vt_tbl_iscan_hor[1], 1);
  // dct_dc_size: luma "011" and chroma "11" are size 0, luma "11" size 1.
  EXPECT_EQ(smp4vtd_tbl_dct_dc_luma[0x600], (3 << 4) | 0);
  EXPECT_EQ(smp4vtd_tbl_dct_dc_luma[0xC00], (2 << 4) | 1);
  EXPECT_EQ(smp4vtd_tbl_dct_dc_chroma[0xC00], (2 << 4) | 0);
  EXPECT_EQ(smp4vtd_tbl_dct_dc_chroma[0x001], (12 << 4) | 12);
  EXPECT_EQ(smp4vtd_tbl_dct_dc_luma[0], 0);
  // Intra TCOEF "10" is LAST 0, RUN 0, LEVEL 1; "0000011" the escape.
  EXPECT_EQ(smp4vt_tbl_tcoef_intra[0x800], (2 << 12) | 1);
  EXPECT_EQ(smp4vt_tbl_tcoef_intra[0x060], 7 << 12);
  // LMAX(0, 0) = 27, LMAX(1, 0) = 8; RMAX(0, 1) = 14, RMAX(1, 1) = 20.
  EXPECT_EQ(smp4vt_tbl_lmax_intra[0], 27);
  EXPECT_EQ(smp4vt_tbl_lmax_intra[64], 8);
  EXPECT_EQ(smp4vt_tbl_rmax_intra[1], 14);
  EXPECT_EQ(smp4vt_tbl_rmax_intra[65], 20);
  // Reversible "110" is LAST 0, RUN 0, LEVEL 1; "0000" the escape.
  EXPECT_EQ(smp4vt_tbl_rvlc_top[0x180], (3u << 16) | 1);
  EXPECT_EQ(smp4vt_tbl_rvlc_top[0x000], 4u << 16);
}

}  // namespace
