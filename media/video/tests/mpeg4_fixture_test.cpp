// Decodes of pictures made by independent encoders, compared with the
// reference decoder's planes (the inverse transforms may differ by one
// step); H.263 streams decode as short-header pictures.
#include <gtest/gtest.h>
#include <string.h>

#include "coef_dump.h"
#include "h263_test_util.h"
#include "mpeg4_test_util.h"
#include "smp4vt_tables.h"

namespace {

struct Fixture {
  const char *name;
  int width, height;
};

const Fixture kMpeg4[] = {
    {"mpeg4_qcif", 176, 144},       {"mpeg4_cif", 352, 288},       {"mpeg4_acpred", 176, 144},
    {"mpeg4_acpred_cif", 352, 288}, {"mpeg4_mpegquant", 176, 144}, {"mpeg4_matrix", 176, 144},
    {"mpeg4_dp", 352, 288},         {"mpeg4_dp_acpred", 176, 144}, {"mpeg4_packets", 352, 288},
    {"mpeg4_bframes", 176, 144},    {"mpeg4_odd", 98, 58},         {"mpeg4_q1", 128, 96},
    {"mpeg4_q31", 176, 144},        {"mpeg4_aq", 352, 288},        {"xvid_qcif", 176, 144},
    {"xvid_cif", 352, 288},         {"writer_rvlc", 176, 144},     {"writer_coded", 128, 96},
};

class Mpeg4Fixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(Mpeg4Fixture, DecodesLikeTheReference) {
  const Fixture &f = GetParam();
  std::vector<uint8_t> es = mpeg4_fixture(std::string(f.name) + ".m4v");
  std::vector<uint8_t> ref = mpeg4_fixture(std::string(f.name) + ".yuv");
  ASSERT_FALSE(es.empty());
  void *h = smp4vtd_create(0, nullptr);
  ASSERT_NE(h, nullptr);
  sthmbcd_out out{};
  ASSERT_EQ(mpeg4_decode(h, es, &out), 0);
  EXPECT_EQ(out.frame_width, f.width);
  EXPECT_EQ(out.frame_height, f.height);
  EXPECT_EQ(out.word, 1);
  std::vector<uint8_t> got = mpeg4_planes(h);
  ASSERT_EQ(got.size(), ref.size());
  PlaneDiff d = plane_diff(got, ref);
  // The reference decoder's transform rounds a DC-only block whose value
  // is a half step below (dc mod 8 = 4, dc > 0) the exact result; this one
  // rounds as the exact transform does, so such pictures differ by one at
  // many samples.
  EXPECT_LE(d.max_diff, 1);
  EXPECT_GE(d.psnr, 50.0);
  smp4vtd_delete(h);
}

// The coefficients each macroblock hands to the transform equal the
// reference decoder's levels (after prediction) dequantised by the
// standard's formulas: DC x the DC scaler; AC by the H.263 method or, with
// quant_type 1, (|L| x W x QP) >> 3, both saturated.
TEST(Mpeg4Coefficients, EqualTheReferenceDump) {
  const char *const names[] = {
      "mpeg4_qcif",    "mpeg4_acpred", "mpeg4_mpegquant", "mpeg4_matrix", "mpeg4_dp_acpred",
      "mpeg4_bframes", "mpeg4_odd",    "mpeg4_q1",        "mpeg4_q31",    "xvid_qcif"};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    std::vector<DumpMb> ref = read_coef_dump(std::string(MPEG4_FIXTURES) + "/" + name + ".coef");
    ASSERT_FALSE(ref.empty());
    std::vector<HookMb> got;
    void *hv = smp4vtd_create(0, nullptr);
    smp4vtd *h = static_cast<smp4vtd *>(hv);
    h->hook_ctx = &got;
    h->hook = hook_collect<smp4vtd, smp4vtd_mb>;
    ASSERT_EQ(mpeg4_decode(hv, mpeg4_fixture(std::string(name) + ".m4v")), 0);
    ASSERT_EQ(got.size(), ref.size());
    bool mpeg = h->vol.quant_type != 0;
    int bad = 0;
    for (size_t k = 0; k < got.size() && bad < 5; ++k) {
      ASSERT_EQ(got[k].x, ref[k].x);
      ASSERT_EQ(got[k].y, ref[k].y);
      int qp = got[k].quant;
      for (int b = 0; b < 6; ++b) {
        for (int pos = 0; pos < 64; ++pos) {
          int v = ref[k].blk[b][pos], a = abs(v), want;
          if (pos == 0)
            want = coef_sat(smp4vt_tbl_dc_scaler[2 * qp + (b >= 4)] * v);
          else if (v == 0)
            want = 0;
          else if (mpeg)
            want = coef_sat((v < 0 ? -1 : 1) * ((a * h->vol.intra_matrix[pos] * qp) >> 3));
          else
            want = coef_sat((v < 0 ? -1 : 1) * (2 * qp * a + (qp % 2 ? qp : qp - 1)));
          int have = got[k].coef[coef_block_offset(b) + 16 * (pos / 8) + pos % 8];
          if (have != want && bad++ < 5)
            ADD_FAILURE() << "MB " << got[k].x << "," << got[k].y << " block " << b << " pos "
                          << pos << ": " << have << " != " << want;
        }
      }
    }
    smp4vtd_delete(hv);
  }
}

INSTANTIATE_TEST_SUITE_P(Intra, Mpeg4Fixture, ::testing::ValuesIn(kMpeg4),
                         [](const ::testing::TestParamInfo<Fixture> &i) {
                           return std::string(i.param.name);
                         });

// A VOP that is not coded is passed over; the coded one behind it decodes
// as it does alone.
TEST(Mpeg4Writer, UncodedVopBeforeTheCodedOne) {
  std::vector<uint8_t> es = mpeg4_fixture("writer_uncoded.m4v");
  ASSERT_FALSE(es.empty());
  void *a = smp4vtd_create(0, nullptr), *b = smp4vtd_create(0, nullptr);
  ASSERT_EQ(mpeg4_decode(a, es), 0);
  ASSERT_EQ(mpeg4_decode(b, mpeg4_fixture("writer_coded.m4v")), 0);
  EXPECT_EQ(mpeg4_planes(a), mpeg4_planes(b));
  smp4vtd_delete(a);
  smp4vtd_delete(b);
}

// Baseline H.263 pictures through the MPEG-4 decoder (short video header).
TEST(Mpeg4ShortHeader, DecodesH263Pictures) {
  const Fixture cases[] = {{"h263_sqcif", 128, 96},    {"h263_qcif", 176, 144},
                           {"h263_cif", 352, 288},     {"h263_qcif_gob", 176, 144},
                           {"h263_cif_gob", 352, 288}, {"h263_q1", 128, 96},
                           {"h263_q31", 176, 144},     {"h263_aq", 352, 288}};
  for (const Fixture &f : cases) {
    SCOPED_TRACE(f.name);
    std::vector<uint8_t> es = h263_fixture(std::string(f.name) + ".263");
    std::vector<uint8_t> ref = h263_fixture(std::string(f.name) + ".yuv");
    void *h = smp4vtd_create(0, nullptr);
    sthmbcd_out out{};
    ASSERT_EQ(mpeg4_decode(h, es, &out), 0);
    EXPECT_EQ(out.frame_width, f.width);
    std::vector<uint8_t> got = mpeg4_planes(h);
    ASSERT_EQ(got.size(), ref.size());
    PlaneDiff d = plane_diff(got, ref);
    EXPECT_LE(d.max_diff, 1);
    EXPECT_GE(d.psnr, 60.0);
    smp4vtd_delete(h);
  }
}

}  // namespace
