// The daemon's loop in this process over simulated devices, with the
// library's clock on the simulated handset's time: what each cycle writes to
// the control device, and what the calibration store keeps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "compass_devices.h"
#include "ecs_compass.h"
#include "ecs_daemon.h"
#include "lib_fixture.h"
#include "root_fixture.h"

namespace {

constexpr double kUnit = 360.0 / 65536;

sim::CompassRig *g_rig = nullptr;
uint32_t rig_clock() {
  return g_rig->handset.now_ms();
}

double wrap180(double d) {
  return remainder(d, 360.0);
}

class Cycle : public RootedTest {
 protected:
  void TearDown() override {
    ecs_set_clock(nullptr);
    rig_.reset();
    g_rig = nullptr;
    RootedTest::TearDown();
  }
  void start(sim::World w, uint8_t chip_type = 1, const char *board = "") {
    sim::write_file(props(), std::string("ro.hardware=") + board + "\n");
    int mag_layout = std::string(board).rfind("KM-V2741", 0) == 0 ? 4 : 1;
    rig_ = std::make_unique<sim::CompassRig>(root_.path(), std::move(w), chip_type, mag_layout);
    rig_->register_here();
    g_rig = rig_.get();
    ecs_set_clock(rig_clock);
    libfix::fresh_process();
    ASSERT_EQ(ecs_daemon_start(), 0);
  }
  void cycles(int n) {
    for (int i = 0; i < n; ++i) ecs_daemon_cycle();
  }
  // A store that already holds the handset's true calibration.
  void calibrated_store(const sim::World &w) {
    libfix::MemStore m;
    double r = w.field_gauss * 4096;
    libfix::store_calibration(
        m,
        libfix::cal_of(w.hard_iron,
                       {r * w.radius_factor.x, r * w.radius_factor.y, r * w.radius_factor.z}),
        1);
    sim::write_file(store_path(), std::string(reinterpret_cast<char *>(m.bytes), sizeof m.bytes) +
                                      std::string(2, '\0'));
  }
  sim::Report last() { return rig_->ctrl.reports().back(); }
  std::unique_ptr<sim::CompassRig> rig_;
};

TEST_F(Cycle, NothingHappensWhileNoOutputIsEnabled) {
  start(sim::World{});
  cycles(20);
  EXPECT_EQ(rig_->ctrl.flag_polls(), 20);
  EXPECT_EQ(rig_->ctrl.report_count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(store_path()));  // library never initialised
  EXPECT_EQ(rig_->handset.now_ms(), 0u);                // no sample taken
}

TEST_F(Cycle, EnablingReportsEveryCycleAndDisablingStops) {
  start(sim::World{});
  for (int k = 0; k < 4; ++k) {
    rig_->ctrl.set_flag(k, 1);
    cycles(3);
    rig_->ctrl.set_flag(k, 0);
    cycles(2);
  }
  EXPECT_EQ(rig_->ctrl.report_count(), 12u);
  EXPECT_TRUE(std::filesystem::exists(store_path()));  // opened on the first rising edge
}

TEST_F(Cycle, ReportWordsForAStillHandset) {
  sim::World w;
  w.hard_iron = {800, -1200, 300};
  w.motion = sim::still({120, 0, 0});
  calibrated_store(w);
  start(w);
  rig_->ctrl.set_flag(2, 1);
  cycles(150);
  sim::Report r = last();
  EXPECT_EQ(r[ECS_REPORT_ACC_STATUS], 3);
  EXPECT_EQ(r[ECS_REPORT_MAG_STATUS], 3);
  EXPECT_EQ(r[ECS_REPORT_RESERVED], 0);
  // Report axes: right, forward, up; flat and face up is +1 g on z.
  EXPECT_NEAR(r[0], 0, 64);
  EXPECT_NEAR(r[1], 0, 64);
  EXPECT_NEAR(r[2], 32768, 64);
  // The report's low-pass filter settles up to 15 units short of the field.
  EXPECT_NEAR(r[ECS_REPORT_YAW] * kUnit, 120, 1.0);
  EXPECT_GE(r[ECS_REPORT_YAW], 0);
  EXPECT_LT(r[ECS_REPORT_YAW], 65536);
  EXPECT_NEAR(r[ECS_REPORT_PITCH] * kUnit, 0, 0.5);
  EXPECT_NEAR(r[ECS_REPORT_ROLL] * kUnit, 0, 0.5);
  EXPECT_EQ(r[ECS_REPORT_ACCURACY], 2);  // quality 75 until errors are filtered in
}

TEST_F(Cycle, FieldWordsAreMeasuredFromTheRunningCentre) {
  sim::World w;
  w.field_gauss = 1.5;  // beyond any field an earlier cycle of this process saw
  w.inclination_deg = 0;
  w.motion = [](double t) { return sim::Pose{t < 4 ? 90.0 * std::floor(t) : 180.0, 0, 0}; };
  start(w);
  rig_->ctrl.set_flag(0, 1);
  cycles(100);
  // Turned through the four quarters, the centre is 0 on the horizontal
  // axes; facing south the field points backwards: -1.5 gauss forward.
  sim::Report r = last();
  EXPECT_NEAR(r[4], 0, 64);
  EXPECT_NEAR(r[5], -1.5 * 32768, 64);
}

// The report's low-pass filter starts from the first sample after every
// start of the library, so the first report already has the heading.
TEST_F(Cycle, FirstReportAfterEveryStartHasTheHeading) {
  sim::World w;
  w.hard_iron = {1200, -800, 400};
  w.motion = sim::still({120, 0, 0});
  calibrated_store(w);
  start(w);
  for (double heading : {120.0, 250.0, 30.0}) {
    rig_->handset.set_motion(sim::still({heading, 0, 0}));
    rig_->ctrl.clear_reports();
    rig_->ctrl.set_flag(0, 1);
    cycles(1);
    sim::Report r = last();
    EXPECT_EQ(r[ECS_REPORT_ACCURACY], 2) << heading;
    EXPECT_NEAR(wrap180(r[ECS_REPORT_YAW] * kUnit - heading), 0, 3.0) << heading;
    rig_->ctrl.set_flag(0, 0);
    cycles(1);
  }
  // A reload starts the library again too.
  rig_->ctrl.set_flag(0, 1);
  cycles(2);
  rig_->handset.set_motion(sim::still({300, 0, 0}));
  cycles(1);
  int fd = open(store_path().c_str(), O_WRONLY);
  ASSERT_EQ(pwrite(fd, "\x01", 1, 26), 1);
  close(fd);
  cycles(2);
  EXPECT_NEAR(wrap180(last()[ECS_REPORT_YAW] * kUnit - 300), 0, 3.0);
}

TEST_F(Cycle, SignedAnglesAreSignExtended) {
  sim::World w;
  w.motion = sim::still({300, -20, 0});
  calibrated_store(w);
  start(w);
  rig_->ctrl.set_flag(0, 1);
  cycles(150);
  sim::Report r = last();
  EXPECT_NEAR(r[ECS_REPORT_YAW] * kUnit, 300, 1.0);
  EXPECT_GT(r[ECS_REPORT_PITCH], -32768);
  EXPECT_LT(r[ECS_REPORT_PITCH], 32768);
  EXPECT_NE(r[ECS_REPORT_PITCH], 0);
}

struct Mounting {
  uint8_t chip_type;
  const char *board;
};

TEST_F(Cycle, EveryMountingGivesTheSameHeading) {
  const Mounting mountings[] = {{1, ""}, {0, ""}, {1, "KM-V2741"}, {0, "KM-V2741"}};
  std::vector<double> yaw;
  for (const Mounting &m : mountings) {
    sim::World w;
    w.motion = sim::still({75, 10, 0});
    calibrated_store(w);
    start(w, m.chip_type, m.board);
    rig_->ctrl.set_flag(1, 1);
    cycles(150);
    yaw.push_back(last()[ECS_REPORT_YAW] * kUnit);
    rig_->ctrl.set_flag(1, 0);
    cycles(1);
  }
  for (double y : yaw) EXPECT_NEAR(wrap180(y - 75), 0, 1.5);
}

TEST_F(Cycle, UnknownAccelerometerReportsNoAcceleration) {
  sim::World w;
  w.motion = sim::still({45, 20, 10});
  calibrated_store(w);
  start(w, 9);
  rig_->ctrl.set_flag(0, 1);
  cycles(100);
  for (const sim::Report &r : rig_->ctrl.reports()) {
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], 0);
    EXPECT_GE(r[ECS_REPORT_YAW], 0);
    EXPECT_LT(r[ECS_REPORT_YAW], 65536);
  }
}

TEST_F(Cycle, CalibratesFromMotionAndKeepsItInTheStore) {
  sim::World w;
  w.hard_iron = {-2200, 3100, 1700};
  w.noise_counts = 24;
  w.radius_factor = {1.05, 0.95, 1.0};
  w.motion = sim::tumble(5, 3);  // waving briskly
  start(w);
  rig_->ctrl.set_flag(0, 1);
  cycles(3000);  // 150 s of simulated time
  std::vector<int> acc;
  for (const sim::Report &r : rig_->ctrl.reports()) acc.push_back(r[ECS_REPORT_ACCURACY]);
  EXPECT_EQ(acc.front(), 0);
  EXPECT_EQ(acc.back(), 3);
  // Accuracy rises in steps: no report jumps from none to full.
  bool seen_two = false;
  for (size_t i = 1; i < acc.size(); ++i) {
    if (acc[i] == 2) seen_two = true;
    if (acc[i] == 3) {
      EXPECT_TRUE(seen_two) << i;
      break;
    }
  }
  // Disabling closes and syncs the store; it holds the averaged solution.
  rig_->ctrl.set_flag(0, 0);
  cycles(1);
  std::string f = sim::read_file(store_path());
  ASSERT_EQ(f.size(), 28u);
  RskBlock b;
  rsk_block_decode(reinterpret_cast<const uint8_t *>(f.data()), &b);
  uint8_t sum = 0;
  for (int i = 0; i < 26; ++i) sum = static_cast<uint8_t>(sum + f[i]);
  EXPECT_EQ(sum, 73);  // the whole block, even if a write-back was running
  EXPECT_GT(b.count, 0);
  EXPECT_NEAR(b.current.axis[0].offset, -2200, 100);
  EXPECT_NEAR(b.current.axis[1].offset, 3100, 100);
  EXPECT_NEAR(b.current.axis[2].offset, 1700, 100);

  // Enabled again, the library starts from the stored calibration.
  rig_->ctrl.set_flag(0, 1);
  cycles(1);
  EXPECT_EQ(g_rsk.block.count, b.count);
  EXPECT_GE(last()[ECS_REPORT_ACCURACY], 2);
}

TEST_F(Cycle, ReloadFlagReinitialisesWithinOneCycle) {
  sim::World w;
  w.motion = sim::still({10, 0, 0});
  calibrated_store(w);
  start(w);
  rig_->ctrl.set_flag(0, 1);
  cycles(5);
  int fd = open(store_path().c_str(), O_WRONLY);
  ASSERT_EQ(pwrite(fd, "\x01", 1, 26), 1);
  close(fd);
  g_rsk.block.count = 0;  // only a reload brings the stored count back
  cycles(1);
  EXPECT_EQ(sim::read_file(store_path())[26], 0);
  EXPECT_EQ(g_rsk.block.count, 1);
}

}  // namespace
