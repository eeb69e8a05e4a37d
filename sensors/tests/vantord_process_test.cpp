// vantord as its own process over simulated devices served on sockets under
// its HANDSET_ROOT: it detaches, polls the enable flags, reports every cycle
// once an output is enabled, takes its signals and keeps its calibration.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "compass_devices.h"
#include "ecs_types.h"
#include "rsk_internal.h"
#include "temp_root.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kUnit = 360.0 / 65536;

// Waits for a condition the daemon brings about, up to a generous limit.
bool wait_for(const std::function<bool()> &done, int limit_ms = 10000) {
  auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The detached daemon: our child once its parent exits, as we reap orphans.
pid_t find_daemon() {
  pid_t found = -1;
  DIR *d = opendir("/proc");
  while (struct dirent *e = readdir(d)) {
    pid_t pid = atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream f(std::string("/proc/") + e->d_name + "/stat");
    std::string stat;
    std::getline(f, stat);
    size_t close = stat.rfind(')');
    if (close == std::string::npos || stat.find("(vantord)") == std::string::npos) continue;
    int ppid = 0;
    char state;
    if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid())
      found = pid;
  }
  closedir(d);
  return found;
}

class Vantord : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
  void TearDown() override {
    if (daemon_ > 0) {
      kill(daemon_, SIGKILL);
      waitpid(daemon_, nullptr, 0);
    }
  }

  void make_rig(sim::World w) {
    rig_ = std::make_unique<sim::CompassRig>(root_.path(), std::move(w));
    rig_->serve();
  }

  // Starts vantord; returns the exit status of the process that detaches.
  int spawn(int time_scale) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
      if (strncmp(*e, "HANDSET_", 8) != 0) env.push_back(*e);
    env.push_back("HANDSET_ROOT=" + root_.path());
    env.push_back("HANDSET_DEVICES=sim");
    env.push_back("HANDSET_PROPS=" + (root_ / "/props"));
    env.push_back("HANDSET_TIME_SCALE=" + std::to_string(time_scale));
    std::vector<char *> envp;
    for (std::string &s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    std::string out = root_ / "/console.txt";
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    char *argv[] = {const_cast<char *>(VANTORD_PATH), nullptr};
    pid_t parent;
    int r = posix_spawn(&parent, VANTORD_PATH, &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (r != 0) return -1;
    int status = 0;
    waitpid(parent, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void start(int time_scale) {
    ASSERT_EQ(spawn(time_scale), 0);
    ASSERT_TRUE(wait_for([&] { return (daemon_ = find_daemon()) > 0; }));
  }

  // Exit status of the daemon once it has ended.
  int reap() {
    int status = 0;
    pid_t pid = daemon_;
    daemon_ = -1;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  bool alive() const { return daemon_ > 0 && kill(daemon_, 0) == 0; }
  int polls() const { return rig_->ctrl.flag_polls(); }
  bool polls_pass(int n) {
    int target = polls() + n;
    return wait_for([&] { return polls() >= target; });
  }
  std::string store_path() const { return root_ / "/data/misc/sensors/ecs_nvm"; }

  sim::TempRoot root_;
  std::unique_ptr<sim::CompassRig> rig_;
  pid_t daemon_ = -1;
};

TEST_F(Vantord, ReportsEveryCycleOnlyWhileAnOutputIsEnabled) {
  make_rig(sim::World{});
  // The daemon's own 50 ms cycles: a busy machine wakes a sleeper a few
  // milliseconds late, which the bounds below allow at this length only.
  const int scale = 1;
  start(scale);
  ASSERT_TRUE(polls_pass(40));
  EXPECT_EQ(rig_->ctrl.report_count(), 0u);

  rig_->ctrl.set_flag(3, 1);
  const size_t want = 60;
  ASSERT_TRUE(wait_for([&] { return rig_->ctrl.report_count() >= want; }));
  std::vector<sim::Report> reports = rig_->ctrl.reports();
  auto times = rig_->ctrl.report_times();
  // The first report's centre is its own sample: the field words are 0.
  EXPECT_EQ(reports[0][4], 0);
  EXPECT_EQ(reports[0][5], 0);
  EXPECT_EQ(reports[0][6], 0);
  for (const sim::Report &r : reports) {
    EXPECT_EQ(r[ECS_REPORT_ACC_STATUS], 3);
    EXPECT_EQ(r[ECS_REPORT_MAG_STATUS], 3);
    EXPECT_EQ(r[ECS_REPORT_RESERVED], 0);
    EXPECT_NEAR(r[2], 32768, 256);  // flat, face up
  }
  // Paced to 50 ms (scaled): the median gap and the whole span.
  std::vector<double> gaps;
  for (size_t i = 1; i < want; ++i)
    gaps.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  const double cycle_ms = 50.0 / scale;
  EXPECT_NEAR(gaps[gaps.size() / 2], cycle_ms, cycle_ms * 0.3);
  double span = std::chrono::duration<double, std::milli>(times[want - 1] - times[0]).count();
  EXPECT_GT(span, (want - 1) * cycle_ms * 0.8);
  EXPECT_LT(span, (want - 1) * cycle_ms * 1.6);

  rig_->ctrl.set_flag(3, 0);
  ASSERT_TRUE(polls_pass(3));
  size_t after = rig_->ctrl.report_count();
  ASSERT_TRUE(polls_pass(30));
  EXPECT_EQ(rig_->ctrl.report_count(), after);
}

TEST_F(Vantord, HangUpIsAbsorbedAndTerminateStopsCleanly) {
  make_rig(sim::World{});
  start(10);
  rig_->ctrl.set_flag(0, 1);
  ASSERT_TRUE(wait_for([&] { return rig_->ctrl.report_count() >= 5; }));
  for (int sig : {SIGHUP, SIGINT, SIGPIPE, SIGURG}) {
    ASSERT_EQ(kill(daemon_, sig), 0);
    size_t n = rig_->ctrl.report_count();
    ASSERT_TRUE(wait_for([&] { return rig_->ctrl.report_count() >= n + 5; })) << sig;
  }
  ASSERT_EQ(kill(daemon_, SIGTERM), 0);
  EXPECT_EQ(reap(), 0);
  std::string log = sim::read_file(root_ / "/var/log/vantord.log");
  size_t started = log.find("vantord started\n"), abort = log.find("vantord abort\n"),
         stopped = log.find("vantord stopped\n");
  ASSERT_NE(started, std::string::npos) << log;
  ASSERT_NE(abort, std::string::npos) << log;
  ASSERT_NE(stopped, std::string::npos) << log;
  EXPECT_LT(started, abort);
  EXPECT_LT(abort, stopped);
  // Each line starts with the local time "MM/DD hh:mm:ss ".
  EXPECT_EQ(log[2], '/');
  EXPECT_EQ(log[14], ' ');
}

TEST_F(Vantord, StoreCutShortByAnotherProcessDoesNotStopIt) {
  make_rig(sim::World{});
  start(10);
  rig_->ctrl.set_flag(1, 1);
  ASSERT_TRUE(wait_for([&] { return rig_->ctrl.report_count() >= 3; }));
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(truncate(store_path().c_str(), i % 3 == 0 ? 0 : i % 28), 0);
    ASSERT_TRUE(polls_pass(1));
  }
  size_t n = rig_->ctrl.report_count();
  ASSERT_TRUE(wait_for([&] { return rig_->ctrl.report_count() >= n + 10; }));
  EXPECT_TRUE(alive());
  EXPECT_EQ(sim::read_file(store_path()).size(), 28u);
}

TEST_F(Vantord, ReloadFlagIsTakenWithinACycle) {
  make_rig(sim::World{});
  start(10);
  rig_->ctrl.set_flag(0, 1);
  ASSERT_TRUE(wait_for([&] { return rig_->ctrl.report_count() >= 3; }));
  int fd = open(store_path().c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "\x01", 1, 26), 1);
  close(fd);
  EXPECT_TRUE(wait_for([&] { return sim::read_file(store_path())[26] == 0; }));
  EXPECT_TRUE(alive());
}

TEST_F(Vantord, CalibrationSurvivesARestart) {
  sim::World w;
  w.hard_iron = {2500, -1500, -3500};
  w.noise_counts = 24;
  w.radius_factor = {1.0, 1.1, 0.95};
  w.motion = sim::tumble(2, 3);  // waving briskly
  make_rig(w);
  start(20);
  rig_->ctrl.set_flag(0, 1);
  ASSERT_TRUE(wait_for([&] { return rig_->ctrl.report_count() >= 2400; }, 60000));
  ASSERT_EQ(kill(daemon_, SIGTERM), 0);
  ASSERT_EQ(reap(), 0);
  std::vector<sim::Report> reports = rig_->ctrl.reports();
  EXPECT_EQ(reports.front()[ECS_REPORT_ACCURACY], 0);
  EXPECT_GE(reports.back()[ECS_REPORT_ACCURACY], 2);

  std::string f = sim::read_file(store_path());
  ASSERT_EQ(f.size(), 28u);
  RskBlock b;
  rsk_block_decode(reinterpret_cast<const uint8_t *>(f.data()), &b);
  ASSERT_GT(b.count, 0);
  EXPECT_NEAR(b.current.axis[0].offset, 2500, 150);
  EXPECT_NEAR(b.current.axis[1].offset, -1500, 150);
  EXPECT_NEAR(b.current.axis[2].offset, -3500, 150);

  rig_->ctrl.clear_reports();
  start(20);
  ASSERT_TRUE(wait_for([&] { return rig_->ctrl.report_count() >= 1; }));
  EXPECT_EQ(rig_->ctrl.reports().front()[ECS_REPORT_ACCURACY], 2);  // quality 75 from the store
}

// The simulated handset of the in-process tests, waved until the daemon
// reports full accuracy, then held at known headings; then a restart, whose
// first report already has the heading.
TEST_F(Vantord, HeadingsOnceAccurateAndRightFromTheFirstReportAfterARestart) {
  sim::World w;
  w.field_gauss = 0.45;
  w.inclination_deg = 60;
  w.hard_iron = {1200, -800, 400};
  w.noise_sd = 1.5 * 8;  // magnetometer counts
  w.motion = sim::tumble(3, 3);
  w.seed = 3;
  make_rig(w);
  start(20);
  rig_->ctrl.set_flag(0, 1);
  auto accurate = [&] {
    std::vector<sim::Report> r = rig_->ctrl.reports();
    return !r.empty() && r.back()[ECS_REPORT_ACCURACY] == 3;
  };
  ASSERT_TRUE(wait_for(accurate, 240000));
  // One report per 50 ms cycle: hold each pose 6 s after a 1 s turn.
  const int move = 20, hold = 120;
  std::vector<sim::Pose> poses;
  for (double h : {0.0, 90.0, 180.0, 270.0}) poses.push_back({h, 0, 0});
  for (double h : {0.0, 90.0, 180.0, 270.0}) poses.push_back({h, -30, 0});
  for (double h : {0.0, 90.0, 180.0, 270.0}) poses.push_back({h, 0, 30});
  rig_->handset.set_motion(sim::tour(rig_->handset.pose(), poses, move / 20.0, hold / 20.0));
  size_t first = rig_->ctrl.report_count();
  size_t end = first + poses.size() * (move + hold) + 10;
  ASSERT_TRUE(wait_for([&] { return rig_->ctrl.report_count() >= end; }, 240000));
  std::vector<sim::Report> reports = rig_->ctrl.reports();
  for (size_t i = 0; i < poses.size(); ++i) {
    // Near the end of the hold, whatever cycle the turn began in.
    const sim::Report &r = reports[first + (i + 1) * (move + hold) - 5];
    double err = remainder(r[ECS_REPORT_YAW] * kUnit - poses[i].heading, 360.0);
    EXPECT_NEAR(err, 0, 6.0) << "heading " << poses[i].heading << " pitch " << poses[i].pitch
                             << " roll " << poses[i].roll;
    EXPECT_EQ(r[ECS_REPORT_ACCURACY], 3) << i;
  }
  sim::Report settled = rig_->ctrl.reports().back();
  ASSERT_EQ(kill(daemon_, SIGTERM), 0);
  ASSERT_EQ(reap(), 0);
  std::string f = sim::read_file(store_path());
  ASSERT_EQ(f.size(), 28u);
  RskBlock b;
  rsk_block_decode(reinterpret_cast<const uint8_t *>(f.data()), &b);
  ASSERT_GE(b.count, 3);
  EXPECT_NEAR(b.current.axis[0].offset, 1200, 100);
  EXPECT_NEAR(b.current.axis[1].offset, -800, 100);
  EXPECT_NEAR(b.current.axis[2].offset, 400, 100);

  // Held at the last pose (heading 270, right side down) across the restart.
  rig_->ctrl.clear_reports();
  start(20);
  ASSERT_TRUE(wait_for([&] { return rig_->ctrl.report_count() >= 1; }));
  sim::Report r = rig_->ctrl.reports().front();
  EXPECT_EQ(r[ECS_REPORT_ACCURACY], 2);
  // The heading it had settled on before, give or take the filter's last
  // step, not one drawn from 0.
  double before = remainder(settled[ECS_REPORT_YAW] * kUnit - 270, 360.0);
  EXPECT_NEAR(remainder(r[ECS_REPORT_YAW] * kUnit - 270, 360.0), before, 1.5);
  EXPECT_NEAR(before, 0, 6.0);
}

TEST_F(Vantord, MissingDeviceEndsItWithStatus255) {
  start(10);  // no devices: the detached child gives up at once
  EXPECT_EQ(reap(), 255);
}

}  // namespace
