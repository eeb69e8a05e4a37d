// A simulated handset (45 uT at 60 degrees inclination, a hard iron of
// +1200/-800/+400 counts, Gaussian sensor noise) waved by a user until the
// compass reports full accuracy, then held at the four headings flat, nose
// down and right side down by 30 degrees: the daemon's loop in this process,
// the library's clock on the handset's time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "compass_devices.h"
#include "ecs_compass.h"
#include "ecs_daemon.h"
#include "lib_fixture.h"
#include "root_fixture.h"

namespace {

constexpr double kUnit = 360.0 / 65536;
constexpr double kChipCount = 8;  // library counts per magnetometer count
constexpr int kCyclesPerSecond = 20;
const sim::Vec kHardIron{1200, -800, 400};

sim::CompassRig *g_rig = nullptr;
uint32_t rig_clock() {
  return g_rig->handset.now_ms();
}

// The daemon's console is not what these tests look at.
class QuietStdout {
 public:
  QuietStdout() {
    fflush(stdout);
    saved_ = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout() {
    fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

std::vector<sim::Pose> headings_to_check() {
  std::vector<sim::Pose> out;
  for (double pitch_roll : {0.0, 1.0, 2.0})
    for (double h : {0.0, 90.0, 180.0, 270.0})
      out.push_back({h, pitch_roll == 1 ? -30.0 : 0.0, pitch_roll == 2 ? 30.0 : 0.0});
  return out;
}

class SimulatedHandset : public RootedTest {
 protected:
  void TearDown() override {
    ecs_set_clock(nullptr);
    rig_.reset();
    g_rig = nullptr;
    RootedTest::TearDown();
  }
  sim::World world(double noise_counts, unsigned seed) {
    sim::World w;
    w.field_gauss = 0.45;
    w.inclination_deg = 60;
    w.hard_iron = kHardIron;
    w.noise_sd = noise_counts * kChipCount;
    w.motion = sim::tumble(seed, 3);
    w.seed = seed;
    return w;
  }
  void start(sim::World w) {
    sim::write_file(props(), "ro.hardware=\n");
    rig_ = std::make_unique<sim::CompassRig>(root_.path(), std::move(w));
    rig_->register_here();
    g_rig = rig_.get();
    ecs_set_clock(rig_clock);
    libfix::fresh_process();
    ASSERT_EQ(ecs_daemon_start(), 0);
    rig_->ctrl.set_flag(0, 1);
  }
  sim::Report last() { return rig_->ctrl.reports().back(); }
  // Cycles until a report says accuracy 3; the simulated seconds it took,
  // or -1 when it did not come within `limit_s`.
  double wave_until_accurate(double limit_s) {
    double t0 = rig_->handset.now_s();
    for (int i = 0; i < limit_s * kCyclesPerSecond; ++i) {
      ecs_daemon_cycle();
      if (last()[ECS_REPORT_ACCURACY] == 3) return rig_->handset.now_s() - t0;
    }
    return -1;
  }
  double offset_error() const {
    double want[3] = {kHardIron.x, kHardIron.y, kHardIron.z}, worst = 0;
    for (int c = 0; c < 3; ++c)
      worst = std::max(worst, std::fabs(g_rsk.block.current.axis[c].offset - want[c]));
    return worst;
  }
  struct Held {
    sim::Pose pose;
    double error;  // degrees
    int accuracy;
  };
  // Holds each pose after a one-second turn; the last report at each.
  std::vector<Held> hold_headings() {
    const double move_s = 1, hold_s = 6;
    std::vector<sim::Pose> poses = headings_to_check();
    rig_->handset.set_motion(sim::tour(rig_->handset.pose(), poses, move_s, hold_s));
    std::vector<Held> out;
    for (const sim::Pose &p : poses) {
      for (int i = 0; i < (move_s + hold_s) * kCyclesPerSecond; ++i) ecs_daemon_cycle();
      sim::Report r = last();
      out.push_back(
          {p, remainder(r[ECS_REPORT_YAW] * kUnit - p.heading, 360.0), r[ECS_REPORT_ACCURACY]});
    }
    return out;
  }
  void expect_headings(const std::vector<Held> &held, double limit, const std::string &what) {
    for (const Held &h : held) {
      EXPECT_NEAR(h.error, 0, limit) << what << ": heading " << h.pose.heading << " pitch "
                                     << h.pose.pitch << " roll " << h.pose.roll;
      EXPECT_EQ(h.accuracy, 3) << what << ": heading " << h.pose.heading;
    }
  }
  std::unique_ptr<sim::CompassRig> rig_;
};

// Every run at full accuracy: the headings within 3 degrees and the
// averaged offset within 40 counts of the truth on each axis.
constexpr double kWorstHeading = 3.0, kWorstOffset = 40;
constexpr int kSeeds = 8;

class Waved : public SimulatedHandset, public ::testing::WithParamInterface<double> {};

TEST_P(Waved, HeadingsAreRightOnceAccuracyIsFull) {
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    start(world(GetParam(), seed));
    double t, offset;
    std::vector<Held> held;
    {
      QuietStdout quiet;
      t = wave_until_accurate(400);
      offset = offset_error();
      if (t > 0) held = hold_headings();
    }
    std::string what =
        "seed " + std::to_string(seed) + ", accuracy 3 after " + std::to_string(t) + " s";
    ASSERT_GT(t, 0) << what;
    EXPECT_LE(offset, kWorstOffset) << what;
    expect_headings(held, kWorstHeading, what);
    // The next handset starts with no calibration stored.
    TearDown();
    std::filesystem::remove(store_path());
    SetUp();
  }
}

INSTANTIATE_TEST_SUITE_P(Noise, Waved, ::testing::Values(0.5, 1.0, 1.5),
                         [](const ::testing::TestParamInfo<double> &i) {
                           return "counts" + std::to_string(static_cast<int>(i.param * 10)) +
                                  "_10ths";
                         });

// A magnet comes near mid-run (a new case): the calibration starts over
// from the new field's solutions as soon as it first calibrated from the
// old one's, measured in seconds of waving.
TEST_F(SimulatedHandset, ANewHardIronIsFollowedAsFastAsTheFirst) {
  const sim::Vec moved{700, -100, 1000};
  double first = 0, follow = 0;
  for (unsigned seed = 11; seed <= 14; ++seed) {
    start(world(1.0, seed));
    double t1, t2 = -1, offset = 0;
    uint32_t restarts;
    {
      QuietStdout quiet;
      t1 = wave_until_accurate(400);
      restarts = rsk_h6_get_restarts();
      rig_->handset.set_hard_iron(moved);
      double t0 = rig_->handset.now_s();
      for (int i = 0; i < 400 * kCyclesPerSecond && t2 < 0; ++i) {
        ecs_daemon_cycle();
        if (rsk_h6_get_restarts() != restarts) t2 = rig_->handset.now_s() - t0;
      }
      double want[3] = {moved.x, moved.y, moved.z};
      for (int c = 0; c < 3; ++c)
        offset = std::max(offset, std::fabs(g_rsk.block.current.axis[c].offset - want[c]));
    }
    std::string what = "seed " + std::to_string(seed);
    ASSERT_GT(t1, 0) << what;
    ASSERT_GT(t2, 0) << what << ": the calibration never started over";
    EXPECT_LE(offset, kWorstOffset) << what;
    std::string log = sim::read_file(root_ / "/var/log/vantord.log");
    std::string line = "calibration started over from agreeing solutions (" +
                       std::to_string(rsk_h6_get_restarts()) + " so far)\n";
    EXPECT_NE(log.find(line), std::string::npos) << what << "\n" << log;
    printf("%s: calibrated after %.1f s, followed the new hard iron after %.1f s\n", what.c_str(),
           t1, t2);
    first += t1;
    follow += t2;
    TearDown();
    std::filesystem::remove(store_path());
    SetUp();
  }
  EXPECT_LE(follow, first * 1.5);
}

}  // namespace
