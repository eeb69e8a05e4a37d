// The calibration estimator's rules: which samples it takes, when the coarse
// calibration holds, which fits it accepts and how solutions are averaged.
#include <gtest/gtest.h>

#include <cmath>

#include "lib_fixture.h"

namespace {

using libfix::MemStore;

class Estimator : public ::testing::Test {
 protected:
  void SetUp() override {
    libfix::store_calibration(store_, libfix::cal_of({0, 0, 0}, {2048, 2048, 2048}), 0);
    libfix::fresh_process();
    ASSERT_EQ(libfix::init_over(store_), RSK_H6_OK);
  }
  // One sample and one process call, 50 ms apart.
  void step(int x, int y, int z) {
    rsk_h6_put_mag(0, 0, -32768, static_cast<uint16_t>(x + 32768), static_cast<uint16_t>(y + 32768),
                   static_cast<uint16_t>(z + 32768));
    now_ = static_cast<uint16_t>(now_ + 50);
    rsk_h6_process(now_);
    at_[0] = x;
    at_[1] = y;
    at_[2] = z;
  }
  // Walks to a point in steps of at most 500 counts.
  void walk(int x, int y, int z) {
    int to[3] = {x, y, z};
    for (;;) {
      int next[3];
      bool there = true;
      for (int c = 0; c < 3; ++c) {
        int d = to[c] - at_[c];
        next[c] = at_[c] + (d > 500 ? 500 : (d < -500 ? -500 : d));
        there = there && next[c] == to[c];
      }
      step(next[0], next[1], next[2]);
      if (there) return;
    }
  }
  void half_ranges(int r) {
    walk(r, 0, 0);
    walk(-r, 0, 0);
    walk(0, r, 0);
    walk(0, -r, 0);
    walk(0, 0, r);
    walk(0, 0, -r);
  }
  MemStore store_;
  uint16_t now_ = 0;
  int at_[3] = {0, 0, 0};
};

TEST_F(Estimator, FirstSampleFillsTheExtremesButNoCoarseCalibration) {
  step(100, 200, 300);  // the first step after a reset is unknown: not taken
  EXPECT_FALSE(g_rsk.slot[8].valid);
  step(100, 200, 300);
  for (int i = 8; i < 14; ++i) {
    ASSERT_TRUE(g_rsk.slot[i].valid);
    EXPECT_EQ(g_rsk.slot[i].v[2], 300);
  }
  EXPECT_FALSE(g_rsk.coarse_valid);
  EXPECT_EQ(g_rsk.rescore, 0);
}

TEST_F(Estimator, LargeStepsChangeNothing) {
  step(0, 0, 0);
  step(0, 0, 0);
  step(769, 0, 0);  // 769^2 > 0x90000
  EXPECT_EQ(g_rsk.slot[9].v[0], 0);
  step(769, 0, 0);
  EXPECT_EQ(g_rsk.slot[9].v[0], 769);
  step(1537, 0, 0);  // exactly 768 is still taken
  EXPECT_EQ(g_rsk.slot[9].v[0], 1537);
}

TEST_F(Estimator, CoarseCalibrationNeedsHalfRange768OnEveryAxis) {
  step(0, 0, 0);
  half_ranges(767);
  EXPECT_FALSE(g_rsk.coarse_valid);
  EXPECT_EQ(rsk_h6_get_quality(), 24);
  walk(768, 0, 0);
  walk(0, 768, 0);
  walk(0, 0, 768);
  EXPECT_FALSE(g_rsk.coarse_valid);  // 767.5 rounds down on every axis
  walk(-769, 0, 0);
  walk(0, -769, 0);
  walk(0, 0, -769);
  EXPECT_TRUE(g_rsk.coarse_valid);
  EXPECT_GE(rsk_h6_get_quality(), 25);
}

// The working set: the current sample and the valid slots, all on the
// trial's sphere.
void sphere_set(int slots) {
  rsk_samples_reset();
  g_rsk.trial = libfix::cal_of({100, -200, 300}, {2000, 2000, 2000});
  g_rsk.cur[0] = 2100;
  g_rsk.cur[1] = -200;
  g_rsk.cur[2] = 300;
  for (int i = 0; i < slots; ++i) {
    double a = i * 2.39996, z = 1 - 2.0 * (i + 0.5) / slots, r = sqrt(1 - z * z);
    RskSlot &s = g_rsk.slot[i];
    s.v[0] = static_cast<int16_t>(100 + lround(2000 * r * cos(a)));
    s.v[1] = static_cast<int16_t>(-200 + lround(2000 * r * sin(a)));
    s.v[2] = static_cast<int16_t>(300 + lround(2000 * z));
    s.valid = true;
  }
  rsk_stats_start();
  while (rsk_stats_step()) {
  }
}

TEST_F(Estimator, AFitNeedsMoreThanTenSamples) {
  sphere_set(9);
  EXPECT_EQ(g_rsk.work_count, 10);
  EXPECT_FALSE(rsk_fit_acceptable());
  sphere_set(10);
  EXPECT_EQ(g_rsk.work_count, 11);
  EXPECT_TRUE(rsk_fit_acceptable());
  // A sphere 5 % too large fails the strict limits of a poorly covered set.
  g_rsk.trial = libfix::cal_of({100, -200, 300}, {1900, 1900, 1900});
  rsk_stats_start();
  while (rsk_stats_step()) {
  }
  EXPECT_FALSE(rsk_fit_acceptable());
}

struct Averaging {
  const char *what;
  uint8_t count;
  RskCal cur, prev, s;
  uint8_t want_count;
  int16_t want_offset_x;
  uint16_t want_scale_x;
};

RskCal cal(int off_x, int scale_x) {
  return libfix::cal_of({static_cast<double>(off_x), 0, 0},
                        {static_cast<double>(scale_x), 2000, 2000});
}

TEST_F(Estimator, SolutionsAreAveragedByTheirAgreement) {
  const Averaging cases[] = {
      {"first solution", 0, cal(0, 2000), cal(0, 2000), cal(500, 2100), 1, 500, 2100},
      {"close to both", 3, cal(100, 2000), cal(100, 2000), cal(300, 2100), 4, 150, 2025},
      {"17th at weight 1/16", 16, cal(100, 2000), cal(100, 2000), cal(260, 2160), 16, 110, 2010},
      {"far, current agrees with last", 2, cal(0, 2000), cal(100, 2000), cal(1000, 2000), 3, 333,
       2000},
      {"far from both that disagree", 4, cal(0, 2000), cal(1000, 2000), cal(-1000, 2000), 1, -1000,
       2000},
      {"close to current, current off last", 3, cal(0, 2000), cal(900, 2000), cal(100, 2000), 4,
       -313, 2000},  // (0 x 3 - 900) / 2 = -450, then -450 + 100 / 4 + 450 / 4
  };
  for (const Averaging &c : cases) {
    g_rsk.block.count = c.count;
    g_rsk.block.current = c.cur;
    g_rsk.block.last = c.prev;
    g_rsk.wb_pos = 26;
    rsk_accept_solution(c.s);
    EXPECT_EQ(g_rsk.block.count, c.want_count) << c.what;
    EXPECT_EQ(g_rsk.block.current.axis[0].offset, c.want_offset_x) << c.what;
    EXPECT_EQ(g_rsk.block.current.axis[0].scale, c.want_scale_x) << c.what;
    EXPECT_EQ(g_rsk.block.last.axis[0].offset, c.s.axis[0].offset) << c.what;
    EXPECT_EQ(g_rsk.wb_pos, 0) << c.what;
  }
}

TEST_F(Estimator, StaleExtremesDiscardTheSampleSets) {
  step(0, 0, 0);
  half_ranges(1000);
  ASSERT_TRUE(g_rsk.coarse_valid);
  // Holding still for eight seconds: the extremes stop growing.
  for (int i = 0; i < 170 && g_rsk.coarse_valid; ++i) step(at_[0], at_[1], at_[2]);
  EXPECT_FALSE(g_rsk.coarse_valid);
  EXPECT_FALSE(g_rsk.slot[8].valid);
  EXPECT_EQ(g_rsk.block.count, 0);  // discarded, not accepted
}

}  // namespace
