// Damaged input: every fixture cut short and with bits flipped (fixed
// seeds) decodes to a defined result; refused encoder options.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "h263_test_util.h"

namespace {

// The first two tests damage copies of intact fixtures and accept any result listed in kResults,
// without looking at the picture. One handle takes all the damaged copies of a fixture in one
// framing, so whatever a failed decode leaves behind is carried into the next. The last test feeds
// an undamaged stream that must be refused with one particular code.
const char *const kNames[] = {"h263_sqcif",       "h263_qcif_gob",  "h263_aq",   "h263p_custom",
                              "h263p_aic_gob",    "h263p_loop_gob", "h263p_umv", "h263p_slices",
                              "h263p_slices_aic", "h263p_aq",       "flv_small", "flv_odd",
                              "flv_wide"};

const std::set<int> kResults = {0, -3, -6, -7, -100};

TEST(H263Robust, TruncationsAndBitFlips) {
  // One generator runs through all the names and modes, so adding or moving a name changes the
  // flips of those after it.
  std::mt19937 rng(263);
  for (const char *name : kNames) {
    std::vector<uint8_t> es = h263_fixture(std::string(name) + ".263");
    ASSERT_FALSE(es.empty()) << name;
    for (int mode = 0; mode < 2; ++mode) {
      void *h = s263td_create(mode, nullptr);
      std::vector<uint8_t> base = mode ? h263_records(es) : es;
      // The step grows with the stream, which keeps the cuts to 97 at most; the added 1 keeps the
      // loop moving below 97 bytes.
      for (size_t n = 1; n < base.size(); n += 1 + base.size() / 97) {
        std::vector<uint8_t> cut(base.begin(), base.begin() + n);
        int r = h263_decode(h, cut);
        EXPECT_TRUE(kResults.count(r)) << name << " cut at " << n << ": " << r;
      }
      for (int k = 0; k < 60; ++k) {
        std::vector<uint8_t> d = base;
        int flips = 1 + k % 4;
        for (int f = 0; f < flips; ++f) {
          // Bit 0 is the top bit of the first byte, so bit 13 is mask 0x04 in byte 1. A bit drawn
          // twice is flipped back.
          size_t bit = rng() % (8 * d.size());
          d[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
        }
        int r = h263_decode(h, d);
        EXPECT_TRUE(kResults.count(r)) << name << " flips " << k << ": " << r;
      }
      s263td_delete(h);
    }
  }
}

// Every single bit of the picture header flipped.
TEST(H263Robust, HeaderMutations) {
  for (const char *name : {"h263_qcif", "h263p_custom", "h263p_slices_aic", "flv_odd"}) {
    std::vector<uint8_t> es = h263_fixture(std::string(name) + ".263");
    void *h = s263td_create(0, nullptr);
    for (size_t bit = 0; bit < 8 * 16 && bit < 8 * es.size(); ++bit) {
      std::vector<uint8_t> d = es;
      d[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
      int r = h263_decode(h, d);
      EXPECT_TRUE(kResults.count(r)) << name << " bit " << bit << ": " << r;
    }
    s263td_delete(h);
  }
}

TEST(H263Robust, AlternativeInterVlcRefused) {
  std::vector<uint8_t> es = h263_fixture("h263p_aiv.263");
  ASSERT_FALSE(es.empty());
  void *h = s263td_create(0, nullptr);
  EXPECT_EQ(h263_decode(h, es), -6);
  s263td_delete(h);
}

}  // namespace
