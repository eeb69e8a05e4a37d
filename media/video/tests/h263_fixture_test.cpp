// Decodes of pictures made by independent encoders, compared with the
// reference decoder's planes; both framings give the same picture.
#include <gtest/gtest.h>
#include <string.h>

#include "annex_j.h"
#include "coef_dump.h"
#include "h263_test_util.h"
#include "s263t_tables.h"

namespace {

// Each table row names a .263 stream and a .yuv of reference planes, with the picture size and the
// largest sample difference allowed. The parameterised tests decode the stream and compare the
// handle's planes with the .yuv; the Sorenson one first runs annex_j over the reference, since its
// decoder's output is already deblocked. Another test works below the planes and collects
// coefficients through the handle's hook. Results are read from the handle, so each test takes
// them before deleting it.
struct Fixture {
  const char *name;
  int width, height;
  // The transforms may differ by one step; the deblocking filter, which is
  // not linear, turns that into up to three at a few samples.
  int max_diff;
};

// Only h263p_custom has a size that is not a multiple of 16, so it alone exercises the rounding of
// the reported frame size.
const Fixture kH263[] = {
    {"h263_sqcif", 128, 96, 1},      {"h263_qcif", 176, 144, 1},
    {"h263_cif", 352, 288, 1},       {"h263_qcif_gob", 176, 144, 1},
    {"h263_cif_gob", 352, 288, 1},   {"h263_q1", 128, 96, 1},
    {"h263_q31", 176, 144, 1},       {"h263_aq", 352, 288, 1},
    {"h263p_custom", 100, 60, 1},    {"h263p_aic", 176, 144, 1},
    {"h263p_aic_gob", 352, 288, 1},  {"h263p_loop", 176, 144, 3},
    {"h263p_loop_gob", 352, 288, 3}, {"h263p_umv", 176, 144, 1},
    {"h263p_slices", 352, 288, 1},   {"h263p_slices_aic", 176, 144, 3},
    {"h263p_aq", 352, 288, 1},
};

class H263Fixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(H263Fixture, DecodesLikeTheReferenceInBothFramings) {
  const Fixture &f = GetParam();
  std::vector<uint8_t> es = h263_fixture(std::string(f.name) + ".263");
  std::vector<uint8_t> ref = h263_fixture(std::string(f.name) + ".yuv");
  ASSERT_FALSE(es.empty());
  std::vector<uint8_t> got[2];
  for (int mode = 0; mode < 2; ++mode) {
    // Mode 0 takes the start-code stream as it is, mode 1 the length records made from it. A new
    // handle for each keeps the two decodes independent.
    void *h = s263td_create(mode, nullptr);
    ASSERT_NE(h, nullptr);
    sthmbcd_out out{};
    ASSERT_EQ(h263_decode(h, mode ? h263_records(es) : es, &out), 0) << "mode " << mode;
    // The reported size is rounded up to whole macroblocks, so 100x60 gives 112x64, while the
    // planes below are taken at the picture size.
    EXPECT_EQ(out.frame_width, (f.width + 15) / 16 * 16);
    EXPECT_EQ(out.frame_height, (f.height + 15) / 16 * 16);
    EXPECT_EQ(out.word, 1);
    got[mode] = h263_planes(h, f.width, f.height);
    s263td_delete(h);
  }
  EXPECT_EQ(got[0], got[1]);
  // plane_diff stops at the end of the shorter vector, so without this check missing samples would
  // go unnoticed.
  ASSERT_EQ(got[0].size(), ref.size());
  PlaneDiff d = plane_diff(got[0], ref);
  EXPECT_LE(d.max_diff, f.max_diff);
  // This bounds small errors spread over the picture, which the peak bound lets through: 60 dB
  // allows about one sample in fifteen to be off by one, and a difference of 1 everywhere gives
  // only about 48 dB.
  EXPECT_GE(d.psnr, 60.0);
}

// The coefficients each macroblock hands to the transform equal the
// reference decoder's: its levels dequantised by the standard's formula
// (INTRADC x 8; QUANT x (2|LEVEL| + 1), minus 1 for even QUANT), or, with
// advanced intra coding, its predicted values (AC still levels there).
TEST(H263Coefficients, EqualTheReferenceDump) {
  const char *const names[] = {"h263_sqcif", "h263_qcif",       "h263_qcif_gob", "h263_q1",
                               "h263_q31",   "h263p_custom",    "h263p_aic",     "h263p_loop",
                               "h263p_umv",  "h263p_slices_aic"};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    std::vector<DumpMb> ref = read_coef_dump(std::string(H263_FIXTURES) + "/" + name + ".coef");
    ASSERT_FALSE(ref.empty());
    std::vector<HookMb> got;
    void *hv = s263td_create(0, nullptr);
    s263td *h = static_cast<s263td *>(hv);
    // The hook has to be in place before the decode, as that is when it fills the vector.
    h->hook_ctx = &got;
    h->hook = hook_collect<s263td, s263td_mb>;
    ASSERT_EQ(h263_decode(hv, h263_fixture(std::string(name) + ".263")), 0);
    // The options depend on the stream, so they are read after the decode.
    bool aic = (h->opt & S263_OPT_AIC) != 0, mq = (h->opt & S263_OPT_MQ) != 0;
    ASSERT_EQ(got.size(), ref.size());
    // Counts the mismatches of one fixture; after five no more are reported, and the loop ends
    // with the current macroblock.
    int bad = 0;
    for (size_t k = 0; k < got.size() && bad < 5; ++k) {
      ASSERT_EQ(got[k].x, ref[k].x);
      ASSERT_EQ(got[k].y, ref[k].y);
      for (int b = 0; b < 6; ++b) {
        int q = got[k].quant;
        // Blocks 4 and 5 are chroma; with the MQ option their quantiser is looked up from the
        // macroblock's.
        if (b >= 4 && mq) q = s263t_tbl_mq_qp_chroma[q];
        for (int pos = 0; pos < 64; ++pos) {
          // Without advanced intra coding, level -3 gives -(6 x 7 - 1) = -41 at quantiser 6 and
          // -(5 x 7) = -35 at quantiser 5. With it, -3 at quantiser 6 gives 2 x 6 x -3 = -36.
          // Level 0 needs its own case, because the formula would make it nonzero.
          int v = ref[k].blk[b][pos], want;
          if (pos == 0)
            want = aic ? v : 8 * v;
          else if (aic)
            want = coef_sat(2 * q * v);
          else
            want = v == 0 ? 0 : coef_sat((v < 0 ? -1 : 1) * (q * (2 * abs(v) + 1) - (q % 2 == 0)));
          // Rows are 16 apart in the hook's array but 8 apart in the dump: position 10 is row 1,
          // column 2, at offset 18 from the block's start.
          int have = got[k].coef[coef_block_offset(b) + 16 * (pos / 8) + pos % 8];
          if (have != want && bad++ < 5)
            ADD_FAILURE() << "MB " << got[k].x << "," << got[k].y << " block " << b << " pos "
                          << pos << ": " << have << " != " << want;
        }
      }
    }
    s263td_delete(hv);
  }
}

INSTANTIATE_TEST_SUITE_P(Intra, H263Fixture, ::testing::ValuesIn(kH263),
                         [](const ::testing::TestParamInfo<Fixture> &i) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // table and hold only letters, digits and underscores.
                           return std::string(i.param.name);
                         });

const Fixture kSorenson[] = {
    {"flv_small", 64, 48, 3}, {"flv_odd", 98, 58, 3},    {"flv_wide", 400, 224, 3},
    {"flv_cif", 352, 288, 3}, {"flv_qvga", 320, 240, 3}, {"flv_qq", 160, 120, 3},
};

class SorensonFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(SorensonFixture, DecodesLikeTheReferenceDeblocked) {
  const Fixture &f = GetParam();
  std::vector<uint8_t> es = h263_fixture(std::string(f.name) + ".263");
  std::vector<uint8_t> ref = h263_fixture(std::string(f.name) + ".yuv");
  ASSERT_FALSE(es.empty());
  void *hv = s263td_create(0, nullptr);
  sthmbcd_out out{};
  ASSERT_EQ(h263_decode(hv, es, &out), 0);
  const s263td *h = static_cast<const s263td *>(hv);
  EXPECT_EQ(h->pic.width, f.width);
  EXPECT_EQ(h->pic.height, f.height);
  EXPECT_TRUE(h->pic_sorenson);
  std::vector<int> q;
  // annex_j takes a quantiser for each macroblock, unpacked here from bits 24 to 28 of its word.
  for (int i = 0; i < h->mb_count; ++i) q.push_back((h->mbw[i] >> 24) & 31);
  // The reference planes, filtered over the macroblock-aligned frame.
  int fw = 16 * h->alloc_w, fh = 16 * h->alloc_h;
  // Chroma sizes round up, so 98x58 has 49x29 chroma samples. The .yuv packs its rows tightly
  // while the filter's planes are wider, hence the copies row by row.
  int cw = (f.width + 1) / 2, ch = (f.height + 1) / 2;
  std::vector<uint8_t> y(fw * fh), u(fw * fh / 4), v(fw * fh / 4);
  for (int r = 0; r < f.height; ++r)
    std::copy(ref.begin() + r * f.width, ref.begin() + (r + 1) * f.width, y.begin() + r * fw);
  // U starts here and V follows cw * ch samples later: at 5684 and 7105 for 98x58.
  size_t co = static_cast<size_t>(f.width) * f.height;
  for (int r = 0; r < ch; ++r) {
    // r * fw / 2 is exact for odd rows too, since fw is a multiple of 16.
    std::copy(ref.begin() + co + r * cw, ref.begin() + co + (r + 1) * cw, u.begin() + r * fw / 2);
    std::copy(ref.begin() + co + cw * ch + r * cw, ref.begin() + co + cw * ch + (r + 1) * cw,
              v.begin() + r * fw / 2);
  }
  // The 16 and 8 are a macroblock's size in the plane, so all three calls share the same
  // quantisers and row length.
  annex_j(y.data(), fw, fh, 16, q, h->alloc_w);
  annex_j(u.data(), fw / 2, fh / 2, 8, q, h->alloc_w);
  annex_j(v.data(), fw / 2, fh / 2, 8, q, h->alloc_w);
  // Cropped back to the picture and packed as h263_planes does, Y, U, then V, so that both vectors
  // compare index by index.
  std::vector<uint8_t> filtered;
  for (int r = 0; r < f.height; ++r)
    filtered.insert(filtered.end(), y.begin() + r * fw, y.begin() + r * fw + f.width);
  for (const auto *pl : {&u, &v})
    for (int r = 0; r < ch; ++r)
      filtered.insert(filtered.end(), pl->begin() + r * fw / 2, pl->begin() + r * fw / 2 + cw);
  std::vector<uint8_t> got = h263_planes(hv, f.width, f.height);
  ASSERT_EQ(got.size(), filtered.size());
  PlaneDiff d = plane_diff(got, filtered);
  EXPECT_LE(d.max_diff, f.max_diff);
  EXPECT_GE(d.psnr, 60.0);
  s263td_delete(hv);
}

INSTANTIATE_TEST_SUITE_P(Intra, SorensonFixture, ::testing::ValuesIn(kSorenson),
                         [](const ::testing::TestParamInfo<Fixture> &i) {
                           return std::string(i.param.name);
                         });

}  // namespace
