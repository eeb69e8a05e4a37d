// Decodes of intra pictures made by an independent encoder, compared with
// the reference decoder's planes byte for byte.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <set>

#include "h264_test_util.h"

namespace {

// Decodes one list of streams twice over, calling the decoder directly. The parameterised test
// takes one name per instance and compares the planes with the stored reference; the other test
// decodes the streams again and gathers macroblock kinds and prediction modes from the decoder's
// state. Those sets are united over the whole list, so removing a name can break the coverage test
// even though the remaining streams still decode correctly.
const char *const kFixtures[] = {
    "cavlc_4x4",        "cavlc_8x8",     "cabac_4x4",        "cabac_8x8",       "cavlc_mandel",
    "cabac_mandel",     "cavlc_slices",  "cabac_slices",     "cabac_nodeblock", "cavlc_deblock_hi",
    "cabac_deblock_lo", "cabac_cqm_jvt", "cavlc_cqm_custom", "cavlc_odd",       "cabac_odd",
    "cavlc_qp1",        "cabac_qp51",    "cavlc_qp51",       "cabac_crf",       "cavlc_crf",
    "cabac_aud",        "pcm_cavlc",     "cavlc_noisy",      "cabac_noisy"};

class H264Fixture : public ::testing::TestWithParam<const char *> {};

TEST_P(H264Fixture, DecodesLikeTheReference) {
  std::string name = GetParam();
  std::vector<uint8_t> es = read_fixture(name + ".264");
  std::vector<uint8_t> ref = read_fixture(name + ".yuv");
  ASSERT_FALSE(es.empty());
  ASSERT_FALSE(ref.empty());
  int err = 1;
  void *h = s264td_create(0, &err);
  ASSERT_NE(h, nullptr);
  sthmbcd_out out{};
  ASSERT_EQ(decode_bytes(h, es, &out), 0);
  EXPECT_EQ(out.word, 1);
  std::vector<uint8_t> got = planes_of(h);
  // Must stop the test on a mismatch, since the scan below indexes ref up to the size of got.
  ASSERT_EQ(got.size(), ref.size());
  size_t first = 0;
  while (first < got.size() && got[first] == ref[first]) ++first;
  if (first != got.size() && getenv("H264_DUMP") != nullptr) {
    FILE *f = fopen(("/tmp/" + name + ".got").c_str(), "wb");
    fwrite(got.data(), 1, got.size(), f);
    fclose(f);
  }
  EXPECT_EQ(first, got.size()) << "first difference at byte " << first << " of " << got.size();
  s264td_delete(h);
}

INSTANTIATE_TEST_SUITE_P(Intra, H264Fixture, ::testing::ValuesIn(kFixtures));

}  // namespace

namespace {

// The fixtures together reach every prediction mode of every macroblock kind.
TEST(H264Fixtures, ReachEveryPredictionMode) {
  std::set<int> m4, m8, m16, mc, kinds;
  for (const char *name : kFixtures) {
    std::vector<uint8_t> es = read_fixture(std::string(name) + ".264");
    void *hv = s264td_create(0, nullptr);
    ASSERT_EQ(decode_bytes(hv, es), 0) << name;
    // The handle points to the decoder state itself, so its macroblock records have to be read
    // before s264td_delete.
    const s264td *h = static_cast<const s264td *>(hv);
    for (int a = 0; a < h->mb_count; ++a) {
      const s264td_mbinfo &mi = h->mbinfo[a];
      kinds.insert(mi.kind);
      // I_PCM macroblocks carry raw samples and use no prediction, so their chroma mode would not
      // count as coverage.
      if (mi.kind != S264_IPCM) mc.insert(mi.chroma_pred);
      if (mi.kind == S264_I16x16) m16.insert(mi.i16_mode);
      for (int b = 0; b < 16; ++b) {
        // Each macroblock owns 16 consecutive entries: block 5 of macroblock 2 is at index 37.
        if (mi.kind == S264_I4x4) m4.insert(h->ipred_modes[16 * a + b]);
        if (mi.kind == S264_I8x8) m8.insert(h->ipred_modes[16 * a + b]);
      }
    }
    s264td_delete(hv);
  }
  // Equality works both ways: a mode that no stream reaches fails, and so does a stored value
  // outside the expected range.
  EXPECT_EQ(kinds, (std::set<int>{S264_I4x4, S264_I16x16, S264_IPCM, S264_I8x8}));
  EXPECT_EQ(m4, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(m8, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(m16, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(mc, (std::set<int>{0, 1, 2, 3}));
}

}  // namespace
