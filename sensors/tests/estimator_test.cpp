// The calibration estimator's rules: which samples it takes, when the coarse
// calibration holds, which fits it accepts and how solutions are averaged.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib_fixture.h"

namespace {

using libfix::MemStore;

// Feeds chosen samples or finished solutions to the estimator and checks the global g_rsk that it
// works on. The setup starts each test from a fresh process and a stored calibration with a count
// of 0 and a radius of 2048 per axis. Tests of sampling go through step, which delivers one
// reading and processes it, and through walk, which splits a long move into short steps. Tests of
// fitting and averaging write g_rsk directly and call the inner functions, so they must set up the
// fields they depend on.
class Estimator : public ::testing::Test {
 protected:
  void SetUp() override {
    libfix::store_calibration(store_, libfix::cal_of({0, 0, 0}, {2048, 2048, 2048}), 0);
    libfix::fresh_process();
    ASSERT_EQ(libfix::init_over(store_), RSK_H6_OK);
  }
  // One sample and one process call, 50 ms apart.
  void step(int x, int y, int z) {
    // Samples travel as unsigned words offset by 32768, so 0 is sent as 0x8000 and -32768 as 0.
    rsk_h6_put_mag(0, 0, -32768, static_cast<uint16_t>(x + 32768), static_cast<uint16_t>(y + 32768),
                   static_cast<uint16_t>(z + 32768));
    // The time is 16 bits wide and wraps after 65536 ms, about 1310 steps.
    now_ = static_cast<uint16_t>(now_ + 50);
    rsk_h6_process(now_);
    at_[0] = x;
    at_[1] = y;
    at_[2] = z;
  }
  // Walks to a point in steps of at most 500 counts.
  void walk(int x, int y, int z) {
    // Each axis moves by up to 500 at once. Two moving axes give a squared step of 500000, below
    // the limit of 0x90000 = 589824, but three would give 750000, so the walks in these tests
    // change at most two axes. A walk to the current point still delivers one sample.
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
  // Slots 8 to 13 hold the extremes, each as a whole sample. A single sample is both minimum and
  // maximum on every axis, so it fills all six and leaves a range of zero.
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
  // The step is measured from the previous sample even if that one was refused, so repeating the
  // position makes the step 0 and the sample is taken.
  step(769, 0, 0);
  EXPECT_EQ(g_rsk.slot[9].v[0], 769);
  step(1537, 0, 0);  // exactly 768 is still taken
  EXPECT_EQ(g_rsk.slot[9].v[0], 1537);
}

TEST_F(Estimator, CoarseCalibrationNeedsHalfRange768OnEveryAxis) {
  // The first sample only gives the next one something to be measured from.
  step(0, 0, 0);
  half_ranges(767);
  EXPECT_FALSE(g_rsk.coarse_valid);
  EXPECT_EQ(rsk_h6_get_quality(), 24);
  walk(768, 0, 0);
  walk(0, 768, 0);
  walk(0, 0, 768);
  EXPECT_FALSE(g_rsk.coarse_valid);  // 767.5 rounds down on every axis
  // The extremes become -769 and 768, a half range of 768.5 that rounds down to 768 and just meets
  // the limit.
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
    // Turning by the golden angle while z falls in equal bands spreads the points evenly over the
    // sphere. With 10 slots z runs from 0.9 down to -0.9, so the poles themselves are not used.
    double a = i * 2.39996, z = 1 - 2.0 * (i + 0.5) / slots, r = sqrt(1 - z * z);
    RskSlot &s = g_rsk.slot[i];
    s.v[0] = static_cast<int16_t>(100 + lround(2000 * r * cos(a)));
    s.v[1] = static_cast<int16_t>(-200 + lround(2000 * r * sin(a)));
    s.v[2] = static_cast<int16_t>(300 + lround(2000 * z));
    s.valid = true;
  }
  // The statistics are gathered in steps, and the fit may be judged only after the last one. The
  // current sample counts too, so the work count is slots + 1.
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
  // Only the trial has changed, so the same samples must be measured against it again before the
  // fit is judged.
  rsk_stats_start();
  while (rsk_stats_step()) {
  }
  EXPECT_FALSE(rsk_fit_acceptable());
}

// Only x varies; y and z stay at offset 0 and radius 2000, so agreement depends on x alone.
RskCal cal(int off_x, int scale_x) {
  return libfix::cal_of({static_cast<double>(off_x), 0, 0},
                        {static_cast<double>(scale_x), 2000, 2000});
}

// Solutions in turn over a calibration of `count` solutions at (100, 2000)
// on x. With a radius of 2000 a solution agrees within 62 counts of offset
// and 203 of radius.
struct Averaging {
  const char *what;
  uint8_t count;
  std::vector<RskCal> solutions;
  uint8_t want_count;
  int16_t want_offset_x;
  uint16_t want_scale_x;
  uint8_t want_held;
  uint32_t want_disagreeing;
  bool written_back;
};

TEST_F(Estimator, SolutionsAreAveragedOnlyWhenTheyAgree) {
  // An agreeing solution joins a running mean: with a count of 3, offset 140 gives (3 * 100 + 140)
  // / 4 = 110. The count stops at 16, so later solutions keep a weight of 1/16: 100 + 50 / 16
  // gives 103. Solutions that disagree are held, and three held ones that agree replace the old
  // mean: 900, 930 and 960 give 930 with a count of 3.
  const Averaging cases[] = {
      {"agreeing", 3, {cal(140, 2100)}, 4, 110, 2025, 0, 0, true},
      {"17th at weight 1/16", 16, {cal(150, 2100)}, 16, 103, 2006, 0, 0, true},
      {"offset just inside", 3, {cal(162, 2000)}, 4, 115, 2000, 0, 0, true},
      {"offset outside", 3, {cal(163, 2000)}, 3, 100, 2000, 1, 1, false},
      {"radius outside", 3, {cal(100, 2204)}, 3, 100, 2000, 1, 1, false},
      {"two disagreeing, then one agreeing",
       3,
       {cal(900, 2000), cal(910, 2000), cal(120, 2000)},
       4,
       105,
       2000,
       0,
       2,
       true},
      {"three disagreeing that agree: start over",
       5,
       {cal(900, 2000), cal(930, 2000), cal(960, 2100)},
       3,
       930,
       2033,
       0,
       3,
       true},
      {"three disagreeing that do not agree",
       5,
       {cal(900, 2000), cal(-900, 2000), cal(0, 2500)},
       5,
       100,
       2000,
       3,
       3,
       false},
      {"first solution is held", 0, {cal(500, 2100)}, 0, 100, 2000, 1, 0, false},
      {"three first that agree start the average",
       0,
       {cal(500, 2100), cal(530, 2080), cal(470, 2120)},
       3,
       500,
       2100,
       0,
       0,
       true},
      {"an outlier among the first is left out",
       0,
       {cal(500, 2100), cal(-300, 1500), cal(530, 2080), cal(470, 2120)},
       3,
       500,
       2100,
       0,
       1,
       true},
  };
  for (const Averaging &c : cases) {
    // The cases share one setup, so the state is put back by hand before each. A write position of
    // 26 is the end of the block, meaning that no write-back is running.
    g_rsk.block.count = c.count;
    g_rsk.block.current = cal(100, 2000);
    g_rsk.block.last = cal(100, 2000);
    rsk_held_reset();
    g_rsk.disagreeing = 0;
    g_rsk.wb_pos = 26;
    for (const RskCal &s : c.solutions) rsk_accept_solution(s);
    EXPECT_EQ(g_rsk.block.count, c.want_count) << c.what;
    EXPECT_EQ(g_rsk.block.current.axis[0].offset, c.want_offset_x) << c.what;
    EXPECT_EQ(g_rsk.block.current.axis[0].scale, c.want_scale_x) << c.what;
    EXPECT_EQ(g_rsk.held.n, c.want_held) << c.what;
    EXPECT_EQ(g_rsk.disagreeing, c.want_disagreeing) << c.what;
    // Accepting sets the write position to 0. No process call follows in this loop, so it cannot
    // have moved on before the check.
    EXPECT_EQ(g_rsk.wb_pos == 0, c.written_back) << c.what;
    if (c.written_back)
      EXPECT_EQ(g_rsk.block.last.axis[0].offset, c.solutions.back().axis[0].offset) << c.what;
    else
      EXPECT_EQ(g_rsk.block.last.axis[0].offset, 100) << c.what;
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
