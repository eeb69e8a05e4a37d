// Saturating arithmetic and the calibration maps of the compass library.
#include <gtest/gtest.h>

#include <cmath>

#include "rsk_internal.h"

namespace {

// Checks the fixed-point helpers at ordinary values and at the ends of their ranges. Normalising
// maps offset plus radius to 16384, and denormalising undoes it; results beyond the type are held
// at its limit instead of wrapping.
TEST(CompassFixed, NormaliseMapsTheSphereToUnitAndSaturates) {
  RskAxisCal cal{2000, -300};
  EXPECT_EQ(rsk_normalise(1700, cal), 16384);
  EXPECT_EQ(rsk_normalise(-2300, cal), -16384);
  EXPECT_EQ(rsk_normalise(-300, cal), 0);
  EXPECT_EQ(rsk_normalise(32767, RskAxisCal{100, -32768}), 32767);
  EXPECT_EQ(rsk_normalise(-32768, RskAxisCal{100, 32767}), -32768);
  EXPECT_EQ(rsk_normalise(1234, RskAxisCal{0, 0}), 0);  // no scale, no division
  EXPECT_EQ(rsk_denormalise(16384, cal), 1700);
  EXPECT_EQ(rsk_denormalise(32767, RskAxisCal{0xffff, 32767}), 32767);
  // Twice the radius would normalise to 32768, which saturates and cannot be undone. The loop
  // stays within 3900 of the centre at -300, where 2000 is the radius.
  for (int v = -4200; v <= 3600; v += 75)  // within twice the radius
    EXPECT_NEAR(rsk_denormalise(rsk_normalise(static_cast<int16_t>(v), cal), cal), v, 1) << v;
}

TEST(CompassFixed, ExtremesGiveHalfRangeAndMidpoint) {
  RskAxisCal a = rsk_cal_from_extremes(-1000, 3001);
  EXPECT_EQ(a.scale, 2000);
  EXPECT_EQ(a.offset, (3001 >> 1) + (-1000 >> 1));
  // A minimum above the maximum (no sample yet) gives a scale of 0.
  EXPECT_EQ(rsk_cal_from_extremes(32767, -32768).scale, 0);
}

TEST(CompassFixed, MagnitudeIsTheFlooredRootWithoutOverflow) {
  struct Case {
    int16_t v[3];
    uint16_t m;
  } cases[] = {
      {{3, 4, 0}, 5},
      {{16384, 0, 0}, 16384},
      {{-32768, -32768, -32768}, 56755},  // floor(32768 * sqrt 3)
      {{1, 1, 1}, 1},
      {{0, 0, 0}, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(rsk_magnitude(c.v), c.m);
  int16_t a[3] = {-32768, -32768, -32768}, b[3] = {32767, 32767, 32767};
  // Three squared differences of 65535 add up to about 12.9 thousand million, so the 32-bit result
  // saturates.
  EXPECT_EQ(rsk_dist3_sq(a, b), 0xffffffffu);
  int16_t out[3];
  rsk_vec_add(out, b, b);
  EXPECT_EQ(out[0], 32767);
  rsk_vec_sub(out, a, b);
  EXPECT_EQ(out[2], -32768);
}

TEST(CompassFixed, OctantScoreIsHighestOnTheDiagonal) {
  int16_t diag[3] = {9459, -9459, 9459}, axis[3] = {16384, 0, 0};
  EXPECT_EQ(rsk_octant(diag), 2);
  EXPECT_EQ(rsk_octant(axis), 0);
  EXPECT_EQ(rsk_octant_score(axis), 0u);
  EXPECT_GT(rsk_octant_score(diag), 100000000u);
  // This vector is nearly as long as the diagonal one, 16155 against 16383, but leans towards x.
  int16_t off[3] = {12000, -6000, 9000};
  EXPECT_LT(rsk_octant_score(off), rsk_octant_score(diag));
}

}  // namespace
