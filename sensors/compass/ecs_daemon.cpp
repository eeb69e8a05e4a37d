// vantord: detaches, then every 50 ms polls the control device's enable
// flags and, while one is set, samples both sensors, runs the compass library
// and writes one report back to the control device.
#include "ecs_daemon.h"

#include <fcntl.h>
#include <handset/devices.h>
#include <handset/settings.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "ecs_compass.h"
#include "ecs_drivers.h"

namespace {

// Runs the daemon's sampling loop: ecs_main detaches, installs the signal handlers, opens the
// devices and then repeats ecs_daemon_cycle until a SIGTERM is served. A cycle compares the enable
// flags with those of the cycle before to start, continue or stop the compass library. While
// active, it scales the raw counts once and maps them to two sets of axes, one for the library and
// one for the report. The descriptors and tables here are filled by ecs_daemon_start, which must
// succeed before the first cycle.
int ctrl_fd = -1;
int accel_fd = -1;
int mag_fd = -1;
const EcsAccelOps *accel = nullptr;
const EcsMagOps *mag = nullptr;
const EcsCompassOps *compass = nullptr;

// Running extremes of the report-oriented field, never reset.
float mag_max[3] = {-8.0f, -8.0f, -8.0f};
// Minimum and maximum start at opposite ends, so a first reading within this range becomes both.
// The centre then equals it and the first reported field is 0.
float mag_min[3] = {8.0f, 8.0f, 8.0f};
float mag_centre[3];
int cycles;
int prev_flags;

// At 50 ms a cycle this is a sync about every 30 seconds of activity; idle cycles are not counted.
constexpr int kSyncCycles = 600;
constexpr unsigned kCycleUs = 50000;
constexpr unsigned kMinSleepUs = 1000;

// The handler only records; the loop syncs the store and stops.
volatile sig_atomic_t sync_pending;
volatile sig_atomic_t term_pending;

void service_signals() {
  if (sync_pending) {
    // Cleared before the sync, so that a signal arriving during it is kept for another one.
    sync_pending = 0;
    if (compass) compass->sync();
  }
  if (term_pending) {
    // compass is null until ecs_daemon_start has finished, so there may be no store to save yet.
    if (compass) {
      ecs_compass_finish();
      compass->sync();
    }
    ecs_log("vantord abort\n");
    ecs_log("vantord stopped\n");
    fflush(stdout);
    exit(0);
  }
}

// A SIGTERM that arrives during the nap ends the process from in here, so callers must not rely on
// getting control back.
void nap_ms(unsigned ms) {
  handset_sleep_ms(ms);
  service_signals();
}

// Takes real microseconds, because the caller has already applied the time scale. An interrupted
// nanosleep leaves the remaining time in ts, and the loop sleeps on for that.
void sleep_us_unscaled(unsigned us) {
  struct timespec ts = {static_cast<time_t>(us / 1000000u),
                        static_cast<long>(us % 1000000u) * 1000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

// With a raw count of 272, a base of 16 and 256 counts per unit, the result is 1.0.
void scale(const int raw[3], const int base[3], const int per_unit[3], float out[3]) {
  for (int c = 0; c < 3; ++c) {
    // An unknown chip leaves its sensitivity at 0: no reading, not a division.
    out[c] = per_unit[c] == 0 ? 0.0f
                              : (static_cast<float>(raw[c]) - static_cast<float>(base[c])) /
                                    static_cast<float>(per_unit[c]);
  }
}

void active_cycle() {
  ecs_sample_and_report();
  if (++cycles > kSyncCycles - 1) {
    compass->sync();
    cycles = 0;
  }
}

}  // namespace

extern "C" int ecs_daemonize(void) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid > 0) exit(0);
  // setsid fails for a process group leader, which a freshly forked child is not.
  setsid();
  // Files created later get exactly the mode they ask for, such as 0666 for the accelerometer's
  // offsets file.
  umask(0);
  return 0;
}

// Any installed signal asks for a sync, but only SIGTERM also ends the daemon.
extern "C" void ecs_signal_handler(int signo) {
  sync_pending = 1;
  if (signo == SIGTERM) term_pending = 1;
}

extern "C" void ecs_install_signal(int signo) {
  struct sigaction sa = {};
  sa.sa_handler = ecs_signal_handler;
  sigemptyset(&sa.sa_mask);
  // Restartable calls resume after the handler. nanosleep is not among them, hence its own loop.
  sa.sa_flags = SA_RESTART;
  sigaction(signo, &sa, nullptr);
}

extern "C" int ecs_get_active_flags(int fd) {
  if (fd < 0) return 0;
  int flags = 0;
  for (int k = 0; k < ECS_CTRL_FLAGS; ++k) {
    uint16_t v = 0;
    // A flag whose ioctl fails counts as off.
    if (handset_dev_ioctl(fd, ECS_CTRL_FLAG(k), &v) >= 0 && v != 0) flags |= 1 << k;
  }
  return flags;
}

extern "C" int ecs_sample_and_report(void) {
  // These zeros stand where a driver leaves its output alone, as accel_get_sensitivity does for an
  // unknown chip; scale then yields 0.
  int acc_raw[3] = {}, acc_off[3] = {}, acc_sens[3] = {};
  int mag_raw[3] = {}, mag_ctr[3] = {}, mag_sens[3] = {};
  accel->read(accel_fd, acc_raw);
  accel->get_offset(accel_fd, acc_off);
  accel->get_sensitivity(accel_fd, acc_sens);
  int acc_layout = accel->get_layout();
  mag->read(mag_fd, mag_raw);
  mag->get_offset(mag_fd, mag_ctr);
  mag->get_sensitivity(mag_fd, mag_sens);
  int mag_layout = mag->get_layout();

  float g[3], gauss[3];
  scale(acc_raw, acc_off, acc_sens, g);
  scale(mag_raw, mag_ctr, mag_sens, gauss);

  float lib_g[3], lib_gauss[3];
  ecs_remap_axes(lib_g, g, acc_layout);
  ecs_remap_axes(lib_gauss, gauss, mag_layout);
  EcsLibSample s;
  ecs_make_lib_sample(&s, lib_g[0], lib_g[1], lib_g[2], lib_gauss[0], lib_gauss[1], lib_gauss[2]);
  // The order matters: the sample is put in first, calibrate then lets the library work through
  // it, and the orientation is asked for last. calibrate may sleep, which counts towards the
  // cycle's time.
  compass->feed(&s);
  compass->calibrate();
  EcsOrientation o = {};
  compass->get_orientation(&o, &s);

  float rep_g[3], rep_gauss[3];
  ecs_remap_report_axes(rep_g, g, acc_layout);
  ecs_remap_report_axes(rep_gauss, gauss, mag_layout);
  for (int c = 0; c < 3; ++c)
    if (rep_gauss[c] > mag_max[c]) mag_max[c] = rep_gauss[c];
  for (int c = 0; c < 3; ++c)
    if (rep_gauss[c] < mag_min[c]) mag_min[c] = rep_gauss[c];
  // Extremes of -0.2 and 0.6 give a centre of 0.2, so a reading of 0.5 is reported as 0.3 * 32768,
  // about 9830.
  for (int c = 0; c < 3; ++c) mag_centre[c] = (mag_min[c] + mag_max[c]) * 0.5f;

  EcsReport r = {};
  for (int c = 0; c < 3; ++c) {
    r.word[ECS_REPORT_ACC_X + c] = ecs_report_word(rep_g[c] * 32768.0f);
    r.word[ECS_REPORT_MAG_X + c] = ecs_report_word((rep_gauss[c] - mag_centre[c]) * 32768.0f);
  }
  r.word[ECS_REPORT_ACC_STATUS] = 3;
  r.word[ECS_REPORT_MAG_STATUS] = 3;
  // Yaw is reported unsigned, so -16384 becomes 49152, or 270 degrees. Pitch and roll keep their
  // sign.
  r.word[ECS_REPORT_YAW] = static_cast<uint16_t>(o.yaw);
  r.word[ECS_REPORT_PITCH] = static_cast<int16_t>(o.pitch);
  r.word[ECS_REPORT_ROLL] = static_cast<int16_t>(o.roll);
  r.word[ECS_REPORT_ACCURACY] = ecs_accuracy(o.quality);
  r.word[ECS_REPORT_RESERVED] = 0;
  handset_dev_ioctl(ctrl_fd, ECS_CTRL_REPORT, &r);
  return 0;
}

extern "C" int ecs_daemon_start(void) {
  std::string ctrl = handset::path("/dev/ecompass_ctrl");
  ctrl_fd = handset_dev_open(ctrl.c_str(), O_RDWR);
  if (ctrl_fd < 0) return -1;
  accel = ecs_accel_ops();
  mag = ecs_mag_ops();
  accel_fd = accel->open();
  if (accel_fd < 0) return -1;
  mag_fd = mag->open();
  if (mag_fd < 0) return -1;
  accel->init(accel_fd);
  mag->init();
  compass = ecs_compass_ops();
  prev_flags = 0;
  cycles = 0;
  return 0;
}

extern "C" void ecs_daemon_cycle(void) {
  service_signals();
  struct timeval t0, t1;
  gettimeofday(&t0, nullptr);
  int flags = ecs_get_active_flags(ctrl_fd);
  bool active = flags != 0;
  if (active && prev_flags == 0) {
    compass->init();
    compass->open();
    nap_ms(1);
    // Sampling at once gives the consumer a report in the same cycle that enabled it.
    active_cycle();
  } else if (!active && prev_flags != 0) {
    ecs_compass_finish();
    compass->close();
    nap_ms(1);
  } else if (active) {
    active_cycle();
  }
  if (compass->get_reload_flag()) {
    // The flag is cleared even when idle, since the next activation runs init, which loads the
    // store anyway.
    compass->clear_reload_flag();
    if (active) {
      compass->close();
      nap_ms(1);
      compass->init();
      compass->open();
      nap_ms(1);
    }
  }
  gettimeofday(&t1, nullptr);
  // The unsigned sum comes out right across a second's boundary: from 10.9 s to 11.02 s, -880000
  // wraps and adding 1000000 gives 120000. A clock set back wraps to a huge value and leads to the
  // minimum sleep.
  uint32_t elapsed = static_cast<uint32_t>(t1.tv_usec - t0.tv_usec) +
                     static_cast<uint32_t>(t1.tv_sec - t0.tv_sec) * 1000000u;
  unsigned budget = handset_scale_us(kCycleUs);
  // A cycle that took 20 ms sleeps for the other 30. One over its budget still sleeps briefly, so
  // the loop never spins.
  sleep_us_unscaled(elapsed < budget ? budget - elapsed : handset_scale_us(kMinSleepUs));
  service_signals();
  prev_flags = flags;
}

extern "C" int ecs_main(void) {
  if (ecs_daemonize() < 0) {
    ecs_log("can't fork self\n");
    exit(0);
  }
  ecs_log("vantord started\n");
  static const int kSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGTRAP, SIGABRT,
                                 SIGKILL, SIGPIPE, SIGSTOP, SIGTSTP, SIGURG};
  // Installed before the devices are opened, so a SIGTERM during startup is recorded and served at
  // the start of the first cycle.
  for (int s : kSignals) ecs_install_signal(s);
  if (ecs_daemon_start() < 0) return -1;
  for (;;) ecs_daemon_cycle();
}
