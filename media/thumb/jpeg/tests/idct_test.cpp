// The inverse transforms: level shift and clamping, the DC-only forms, and
// the reduced transforms against the samples of the full one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "jpeg_test_util.h"

namespace {

TEST(JpegIdct, DcOnlyBlocksClampAtBothEnds) {
  struct Dc {
    int16_t dc;
    uint8_t value;
  };
  for (Dc c : {Dc{-1024, 0}, Dc{1016, 255}, Dc{0, 128}, Dc{-8, 127}, Dc{8, 129}, Dc{2047, 255}}) {
    SCOPED_TRACE(c.dc);
    int16_t blk[64] = {c.dc};
    uint8_t full[64], dcf[64], one;
    int16_t copy[64];
    std::memcpy(copy, blk, sizeof(blk));
    sjpgd_idct8(copy, 8, full);
    sjpgd_idct8_dc(blk, 8, dcf);
    sjpgd_idct1(blk, 1, &one);
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(full[i], c.value);
      EXPECT_EQ(dcf[i], c.value);
    }
    EXPECT_EQ(one, c.value);
    uint8_t four[16], two[4];
    sjpgd_idct4_dc(blk, 4, four);
    sjpgd_idct2_dc(blk, 2, two);
    for (uint8_t v : four) EXPECT_EQ(v, c.value);
    for (uint8_t v : two) EXPECT_EQ(v, c.value);
    // The general reduced transforms agree with the DC-only shortcuts.
    std::memcpy(copy, blk, sizeof(blk));
    sjpgd_idct4(copy, 4, four);
    for (uint8_t v : four) EXPECT_EQ(v, c.value);
    std::memcpy(copy, blk, sizeof(blk));
    sjpgd_idct2(copy, 2, two);
    for (uint8_t v : two) EXPECT_EQ(v, c.value);
  }
}

// The picture a block holds, at (x, y) in units of full-size samples.
double picture_at(const int16_t *blk, double x, double y, bool clamp = true) {
  const double pi = 3.14159265358979323846;
  double sum = 0;
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u) {
      const double cu = u ? 1.0 : std::sqrt(0.5), cv = v ? 1.0 : std::sqrt(0.5);
      sum += cu * cv * blk[v * 8 + u] * std::cos((2 * x + 1) * u * pi / 16) *
             std::cos((2 * y + 1) * v * pi / 16);
    }
  return clamp ? std::clamp(sum / 4 + 128, 0.0, 255.0) : sum / 4 + 128;
}

// The mean of the picture over the s x s full-size samples from (x, y).
double mean_at(const int16_t *blk, int x, int y, int s) {
  double sum = 0;
  for (int j = 0; j < s; ++j)
    for (int i = 0; i < s; ++i) sum += picture_at(blk, x + i, y + j, false);
  return std::clamp(sum / (s * s), 0.0, 255.0);
}

TEST(JpegIdct, ReducedTransformsGiveTheMeanOfTheSamplesTheyStandFor) {
  std::mt19937 rng(12);
  std::uniform_int_distribution<int> coef(-300, 300);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // Only the coefficients each reduced decode keeps: the lowest 4 x 4 or
    // 2 x 2 frequencies.
    int16_t b4[64] = {}, b2[64] = {};
    for (int v = 0; v < 4; ++v)
      for (int u = 0; u < 4; ++u) b4[v * 8 + u] = static_cast<int16_t>(coef(rng));
    for (int v = 0; v < 2; ++v)
      for (int u = 0; u < 2; ++u) b2[v * 8 + u] = b4[v * 8 + u];
    uint8_t r4[16], r2[4];
    int16_t t4[64], t2[64];
    std::memcpy(t4, b4, sizeof(t4));
    std::memcpy(t2, b2, sizeof(t2));
    sjpgd_idct4(t4, 4, r4);
    sjpgd_idct2(t2, 2, r2);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_NEAR(r4[y * 4 + x], mean_at(b4, 2 * x, 2 * y, 2), 1.0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) EXPECT_NEAR(r2[y * 2 + x], mean_at(b2, 4 * x, 4 * y, 4), 1.0);
    // The full transform against the same picture at its own samples.
    uint8_t r8[64];
    std::memcpy(t4, b4, sizeof(t4));
    sjpgd_idct8(t4, 8, r8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_NEAR(r8[y * 8 + x], picture_at(b4, x, y), 1.0);
  }
}

TEST(JpegIdct, CoefficientsAtTheEndsOfTheirRangeDoNotOverflow) {
  // Every sign pattern of a row or column repeated over the block, at the
  // largest magnitudes a dequantised coefficient can have; the sanitizer
  // builds catch an overflow.
  for (int pattern = 0; pattern < 256; ++pattern) {
    int16_t blk[64];
    for (int i = 0; i < 64; ++i) {
      const int bit = (pattern >> ((i + i / 8) & 7)) & 1;
      blk[i] = static_cast<int16_t>(bit ? 2047 : -2048);
    }
    uint8_t out[64];
    int16_t t[64];
    std::memcpy(t, blk, sizeof(t));
    sjpgd_idct8(t, 8, out);
    std::memcpy(t, blk, sizeof(t));
    sjpgd_idct4(t, 4, out);
    std::memcpy(t, blk, sizeof(t));
    sjpgd_idct2(t, 2, out);
  }
}

}  // namespace
