// The estimator finds the hard-iron offset while a simulated user waves the
// handset for 300 s (simulated time; the slow waving gives a solution every
// 15-20 s, and three must agree before there is a calibration), and agrees
// with a least-squares fit of
// the same samples computed here in floating point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib_fixture.h"

namespace {

// Least-squares fit of a x^2 + b y^2 + c z^2 + d x + e y + f z = 1: a sphere
// with one radius per axis. Returns the centre.
sim::Vec lsq_centre(const std::vector<sim::Vec> &pts) {
  double A[6][7] = {};
  for (const sim::Vec &p : pts) {
    double row[6] = {p.x * p.x, p.y * p.y, p.z * p.z, p.x, p.y, p.z};
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 6; ++j) A[i][j] += row[i] * row[j];
      A[i][6] += row[i];
    }
  }
  for (int i = 0; i < 6; ++i) {
    int piv = i;
    for (int r = i + 1; r < 6; ++r)
      if (fabs(A[r][i]) > fabs(A[piv][i])) piv = r;
    for (int k = 0; k < 7; ++k) std::swap(A[i][k], A[piv][k]);
    for (int r = 0; r < 6; ++r) {
      if (r == i) continue;
      double f = A[r][i] / A[i][i];
      for (int k = i; k < 7; ++k) A[r][k] -= f * A[i][k];
    }
  }
  double s[6];
  for (int i = 0; i < 6; ++i) s[i] = A[i][6] / A[i][i];
  return {-s[3] / (2 * s[0]), -s[4] / (2 * s[1]), -s[5] / (2 * s[2])};
}

struct Truth {
  sim::Vec offset;
  double noise;
};

class Convergence : public ::testing::TestWithParam<Truth> {};

TEST_P(Convergence, AveragedSolutionFindsTheOffset) {
  const Truth &truth = GetParam();
  sim::World w;
  w.hard_iron = truth.offset;
  w.noise_counts = truth.noise;
  w.radius_factor = {1.0, 1.1, 0.95};
  w.motion = sim::figure_of_eight();
  libfix::MemStore store;
  libfix::fresh_process();
  libfix::init_over(store);  // an empty store: rejected, defaults in use
  std::mt19937 rng(7);
  std::vector<sim::Vec> seen;
  std::vector<int> quality;
  double t = 0;
  for (int i = 0; i < 6000; ++i) {
    sim::Pose p = w.motion(t);
    sim::Vec m = w.measured_counts(p, rng);
    rsk_h6_put_mag(0, 0, -32768, libfix::wire(m.x), libfix::wire(m.y), libfix::wire(m.z));
    seen.push_back({g_rsk.cur[0] * 1.0, g_rsk.cur[1] * 1.0, g_rsk.cur[2] * 1.0});
    while (rsk_h6_process(static_cast<uint16_t>(i * 50)) == RSK_H6_STATUS_WORKED) {
    }
    quality.push_back(rsk_h6_get_quality());
    t += 0.05;
  }
  ASSERT_GT(g_rsk.block.count, 1) << "no solutions averaged";
  sim::Vec fit = lsq_centre(seen);
  double want[3] = {truth.offset.x, truth.offset.y, truth.offset.z};
  double lsq[3] = {fit.x, fit.y, fit.z};
  for (int c = 0; c < 3; ++c) {
    double got = g_rsk.block.current.axis[c].offset;
    EXPECT_NEAR(got, want[c], 100) << "axis " << c;
    EXPECT_NEAR(got, lsq[c], 100) << "axis " << c;
    EXPECT_NEAR(lsq[c], want[c], 30) << "the reference fit itself, axis " << c;
  }
  // Quality: none before the field has spread, 75 once a solution stands,
  // then rising as the tracking finds the calibrated field the right size.
  EXPECT_EQ(quality.front(), 0);
  int first_solution = -1;
  for (size_t i = 0; i < quality.size() && first_solution < 0; ++i)
    if (quality[i] >= 75) first_solution = static_cast<int>(i);
  ASSERT_GE(first_solution, 0);
  for (int i = 0; i < first_solution; ++i) EXPECT_LE(quality[i], 75) << i;
  EXPECT_GT(quality.back(), 85);

  // Through the store: a new init finds the same calibration.
  RskBlock before = g_rsk.block;
  for (int i = 0; i < 200 && g_rsk.wb_pos < 26; ++i) rsk_h6_process(static_cast<uint16_t>(i));
  ASSERT_EQ(libfix::init_over(store), RSK_H6_OK);
  EXPECT_EQ(g_rsk.block.count, before.count);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(g_rsk.block.current.axis[c].offset, before.current.axis[c].offset);
    EXPECT_EQ(g_rsk.block.current.axis[c].scale, before.current.axis[c].scale);
  }
}

INSTANTIATE_TEST_SUITE_P(Offsets, Convergence,
                         ::testing::Values(Truth{{1500, -2500, 4000}, 24},
                                           Truth{{-4000, 4000, -4000}, 24},
                                           Truth{{4000, 3000, 4000}, 12}, Truth{{0, 0, 0}, 0},
                                           Truth{{-3000, -4000, 2500}, 24}));

}  // namespace
