// The compass's three devices, simulated: the control device (enable flags
// set by the test, reports collected), and the two sensors playing the
// world's motion in their chips' raw count formats. The world's clock
// advances by one cycle at every magnetometer read, so the motion runs in
// simulated time whatever the wall clock does.
#pragma once

#include <stdint.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "handset/sim_device.h"
#include "world.h"

namespace sim {

using Report = std::array<int32_t, 13>;

class ControlDevice : public handset::SimDevice {
 public:
  int ioctl(unsigned long request, void *arg) override;

  void set_flag(int k, uint16_t v) { flags_[k] = v; }
  int flag_polls() const { return polls_; }
  std::vector<Report> reports() const;
  std::vector<std::chrono::steady_clock::time_point> report_times() const;
  size_t report_count() const;
  void clear_reports();

 private:
  std::atomic<uint16_t> flags_[4] = {};
  std::atomic<int> polls_{0};
  mutable std::mutex m_;
  std::vector<Report> reports_;
  std::vector<std::chrono::steady_clock::time_point> times_;
};

// The shared clock and motion of both sensors.
class Handset {
 public:
  explicit Handset(World w) : world_(std::move(w)), rng_(world_.seed) {}
  double now_s() const;
  uint32_t now_ms() const;
  Pose pose() const;
  Vec gravity() const;
  Vec measured_counts();
  void advance();  // one 50 ms cycle
  const World &world() const { return world_; }
  // Changes while the daemon runs: how the user moves the handset from now
  // on (the motion's time starts at 0), and its hard iron (a magnet nearby).
  void set_motion(Motion m);
  void set_hard_iron(const Vec &v);

 private:
  mutable std::mutex m_;
  World world_;
  std::mt19937 rng_;
  uint64_t ticks_ = 0;
  double motion_start_s_ = 0;
};

class AccelDevice : public handset::SimDevice {
 public:
  // chip_type 0: 8-bit counts, 16 per g; 1: 16-bit, 256 per g; others: the
  // type query answers it but no sample format is known.
  AccelDevice(Handset &h, uint8_t chip_type) : h_(h), type_(chip_type) {}
  int ioctl(unsigned long request, void *arg) override;
  size_t ioctl_size(unsigned long request) override;

 private:
  Handset &h_;
  uint8_t type_;
};

class MagDevice : public handset::SimDevice {
 public:
  // layout: how the chip is mounted (1 on most boards, 4 on the rotated one).
  MagDevice(Handset &h, int layout) : h_(h), layout_(layout) {}
  int ioctl(unsigned long request, void *arg) override;

 private:
  Handset &h_;
  int layout_;
};

// The three devices of one handset, at their paths under a root.
struct CompassRig {
  CompassRig(const std::string &root, World w, uint8_t chip_type = 1, int mag_layout = 1);
  ~CompassRig();
  // In this process, through the device table's registry.
  void register_here();
  // On sockets, for a daemon in another process.
  void serve();

  std::string root;
  Handset handset;
  ControlDevice ctrl;
  AccelDevice accel;
  MagDevice mag;
  std::vector<std::unique_ptr<handset::DeviceServer>> servers;
  bool registered = false;
};

std::string ctrl_path(const std::string &root);
std::string accel_path(const std::string &root);
std::string mag_path(const std::string &root);
// The accelerometer layout a chip type gives.
int accel_layout(uint8_t chip_type);

}  // namespace sim
