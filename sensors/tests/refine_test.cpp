// The least-squares refinement of a fitted calibration: what it recovers from
// samples on an ellipsoid, and when it leaves the trial as it was.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "rsk_internal.h"

namespace {

// Centre and radius per axis, in the library's counts; a sphere has three equal scales.
struct Ellipsoid {
  int offset[3];
  int scale[3];
};

// Samples on the ellipsoid at the octant diagonals, the six poles and a
// few points between, as the estimator's working set holds them.
std::vector<std::array<int16_t, 3>> samples_on(const Ellipsoid &e, int n) {
  // The order matters, because a caller asking for n samples gets the first n: 11 gives the eight
  // diagonals, both x poles and one y pole. There are 15 directions, so n must not exceed that.
  static const double kDirs[][3] = {{1, 1, 1},  {-1, 1, 1},  {1, -1, 1},      {-1, -1, 1},
                                    {1, 1, -1}, {-1, 1, -1}, {1, -1, -1},     {-1, -1, -1},
                                    {1, 0, 0},  {-1, 0, 0},  {0, 1, 0},       {0, -1, 0},
                                    {0, 0, 1},  {0, 0, -1},  {0.3, -0.8, 0.5}};
  std::vector<std::array<int16_t, 3>> out;
  for (int i = 0; i < n; ++i) {
    const double *d = kDirs[i];
    // The directions are not unit vectors, so each is divided by its length to land on the
    // surface. For (1, 1, 1) with radius 1843 and offset 1200, x is 1200 + 1843 / 1.732, stored as
    // 2264.
    double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    std::array<int16_t, 3> s;
    for (int c = 0; c < 3; ++c)
      s[c] = static_cast<int16_t>(std::lround(e.offset[c] + e.scale[c] * d[c] / len));
    out.push_back(s);
  }
  return out;
}

// The values are narrowed to the calibration's 16-bit fields, so offsets must fit a signed and
// scales an unsigned one.
RskCal cal(const int offset[3], const int scale[3]) {
  RskCal c;
  for (int k = 0; k < 3; ++k) {
    c.axis[k].offset = static_cast<int16_t>(offset[k]);
    c.axis[k].scale = static_cast<uint16_t>(scale[k]);
  }
  return c;
}

// Copies the samples into the plain array rsk_refine takes. There is room for kRskWorkMax of them,
// and a longer vector would run past the buffer.
bool refine(RskCal *trial, const std::vector<std::array<int16_t, 3>> &s) {
  int16_t buf[kRskWorkMax][3];
  for (size_t i = 0; i < s.size(); ++i)
    for (int c = 0; c < 3; ++c) buf[i][c] = s[i][c];
  return rsk_refine(trial, buf, static_cast<int>(s.size()));
}

// The trials are off by up to about 8 % in scale and 100 counts in offset. Samples are rounded to
// whole counts, so the result is held to within 2 counts and not to equality.
TEST(Refine, RecoversTheEllipsoidFromAnOffTrial) {
  struct Case {
    const char *what;
    Ellipsoid truth;
    int trial_offset[3];
    int trial_scale[3];
  } cases[] = {
      {"sphere, trial 5 % small",
       {{1200, -800, 400}, {1843, 1843, 1843}},
       {1200, -800, 400},
       {1750, 1750, 1750}},
      {"one axis 8 % low in the trial",
       {{1200, -800, 400}, {1843, 1843, 1843}},
       {1230, -780, 420},
       {1900, 1890, 1700}},
      {"unequal gains",
       {{-300, 2500, 0}, {2000, 1800, 1900}},
       {-250, 2450, 60},
       {1900, 1900, 1900}},
      {"hard iron beyond the radius",
       {{3000, -2600, 2100}, {1843, 1843, 1843}},
       {2900, -2500, 2000},
       {1843, 1843, 1843}},
  };
  for (const Case &k : cases) {
    RskCal t = cal(k.trial_offset, k.trial_scale);
    // A refused fit ends the test here, since comparing an unrefined trial with the truth would
    // say nothing about the result.
    ASSERT_TRUE(refine(&t, samples_on(k.truth, 15))) << k.what;
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(t.axis[c].offset, k.truth.offset[c], 2) << k.what << " axis " << c;
      EXPECT_NEAR(t.axis[c].scale, k.truth.scale[c], 2) << k.what << " axis " << c;
    }
  }
}

TEST(Refine, LeavesTheTrialWhereTheFitIsNotPosedOrStraysFar) {
  const Ellipsoid sphere{{1200, -800, 400}, {1843, 1843, 1843}};
  const int offset[3] = {1200, -800, 400}, scale[3] = {1843, 1843, 1843};
  // A circle through the centre's own plane: z never varies, so these samples cannot determine the
  // z radius.
  std::vector<std::array<int16_t, 3>> flat;  // all in the plane z = 400
  for (int i = 0; i < 15; ++i) {
    double a = i * 2 * M_PI / 15;
    flat.push_back({static_cast<int16_t>(1200 + 1843 * std::cos(a)),
                    static_cast<int16_t>(-800 + 1843 * std::sin(a)), 400});
  }
  const int far_scale[3] = {1300, 1843, 1843};  // the truth 42 % beyond the trial
  // Each case breaks one condition and keeps the others. Three offsets and three scales make six
  // unknowns, so 11 samples fall just short of 12; the other two cases have 15. The first two
  // start from the true calibration, so their refusal cannot come from a poor trial.
  struct Case {
    const char *what;
    std::vector<std::array<int16_t, 3>> samples;
    RskCal trial;
  } cases[] = {
      {"fewer samples than twice the unknowns", samples_on(sphere, 11), cal(offset, scale)},
      {"samples in one plane", flat, cal(offset, scale)},
      {"a result far from the trial", samples_on(sphere, 15), cal(offset, far_scale)},
  };
  for (Case &k : cases) {
    // Kept for a bytewise comparison: a refusal has to leave the whole trial untouched, including
    // when the fit was computed and then turned down.
    RskCal before = k.trial;
    EXPECT_FALSE(refine(&k.trial, k.samples)) << k.what;
    EXPECT_EQ(memcmp(&before, &k.trial, sizeof before), 0) << k.what;
  }
}

}  // namespace
