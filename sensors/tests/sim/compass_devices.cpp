/*
 * Simulates the compass's control, accelerometer and magnetometer devices around one shared
 * handset, whose clock counts 50 ms ticks. Both sensors derive their readings from the handset's
 * pose at the current tick, and a magnetometer read then moves the clock on, so simulated time
 * advances with the reader and not with real time. The control device hands out flags and records
 * the reports written to it. A rig ties the devices to paths under a test's root, either
 * registered in this process or through device servers. Mutexes guard the handset's state and the
 * recorded reports.
 */
#include "compass_devices.h"

#include <errno.h>
#include <string.h>

#include <cmath>

#include "ecs_types.h"

namespace sim {

namespace {

constexpr uint64_t kCycleMs = 50;

int32_t round_count(double v) {
  return static_cast<int32_t>(std::lround(v));
}

}  // namespace

// Answers flag reads and records reports; other requests get -ENOTTY. Reads of flag 0 are also
// counted in polls_.
int ControlDevice::ioctl(unsigned long request, void *arg) {
  for (int k = 0; k < ECS_CTRL_FLAGS; ++k) {
    if (request == ECS_CTRL_FLAG(k)) {
      if (k == 0) ++polls_;
      uint16_t v = flags_[k];
      memcpy(arg, &v, sizeof v);
      return 0;
    }
  }
  if (request == ECS_CTRL_REPORT) {
    Report r;
    memcpy(r.data(), arg, sizeof(EcsReport));
    // One lock covers both appends, so a report and its arrival time share an index.
    std::lock_guard<std::mutex> l(m_);
    reports_.push_back(r);
    times_.push_back(std::chrono::steady_clock::now());
    return 0;
  }
  return -ENOTTY;
}

// Returns a copy, which the caller can walk while further reports arrive.
std::vector<Report> ControlDevice::reports() const {
  std::lock_guard<std::mutex> l(m_);
  return reports_;
}

std::vector<std::chrono::steady_clock::time_point> ControlDevice::report_times() const {
  std::lock_guard<std::mutex> l(m_);
  return times_;
}

size_t ControlDevice::report_count() const {
  std::lock_guard<std::mutex> l(m_);
  return reports_.size();
}

void ControlDevice::clear_reports() {
  std::lock_guard<std::mutex> l(m_);
  reports_.clear();
  times_.clear();
}

double Handset::now_s() const {
  std::lock_guard<std::mutex> l(m_);
  return static_cast<double>(ticks_ * kCycleMs) / 1000.0;
}

uint32_t Handset::now_ms() const {
  std::lock_guard<std::mutex> l(m_);
  return static_cast<uint32_t>(ticks_ * kCycleMs);
}

// A motion runs on its own time, starting at 0 when it was set: set at 10 s, it is evaluated at 2
// s when the clock reads 12 s.
Pose Handset::pose() const {
  std::lock_guard<std::mutex> l(m_);
  return world_.motion(static_cast<double>(ticks_ * kCycleMs) / 1000.0 - motion_start_s_);
}

void Handset::set_motion(Motion m) {
  // The motion and its start time change under one lock, so pose() cannot pair a new motion with
  // the old start.
  std::lock_guard<std::mutex> l(m_);
  world_.motion = std::move(m);
  motion_start_s_ = static_cast<double>(ticks_ * kCycleMs) / 1000.0;
}

void Handset::set_hard_iron(const Vec &v) {
  std::lock_guard<std::mutex> l(m_);
  world_.hard_iron = v;
}

Vec Handset::gravity() const {
  return world_.gravity(pose());
}

Vec Handset::measured_counts() {
  // Taken before the lock, because pose() locks the same mutex and a std::mutex must not be locked
  // twice by one thread. The lock below also covers the random generator, which each measurement
  // advances.
  Pose p = pose();
  std::lock_guard<std::mutex> l(m_);
  return world_.measured_counts(p, rng_);
}

void Handset::advance() {
  std::lock_guard<std::mutex> l(m_);
  ++ticks_;
}

int accel_layout(uint8_t chip_type) {
  return chip_type == 0 ? 4 : 6;
}

size_t AccelDevice::ioctl_size(unsigned long request) {
  return request == ECS_ACCEL_READ ? ECS_ACCEL_SAMPLE_BYTES
                                   : handset::SimDevice::ioctl_size(request);
}

// Chip type 0 gives one signed byte per axis at 16 per g and leaves the remaining bytes 0. Other
// types give 16 bits per axis at 256 per g, low byte first: -1 g is the single byte 0xF0 for the
// former and the bytes 0x00, 0xFF for the latter.
int AccelDevice::ioctl(unsigned long request, void *arg) {
  if (request == ECS_ACCEL_GET_TYPE) {
    memcpy(arg, &type_, 1);
    return 0;
  }
  if (request != ECS_ACCEL_READ) return -ENOTTY;
  Vec g = chip_from_handset(h_.gravity(), accel_layout(type_));
  uint8_t out[ECS_ACCEL_SAMPLE_BYTES] = {};
  double v[3] = {g.x, g.y, g.z};
  for (int c = 0; c < 3; ++c) {
    if (type_ == 0) {
      out[c] = static_cast<uint8_t>(static_cast<int8_t>(round_count(v[c] * 16)));
    } else {
      uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(round_count(v[c] * 256)));
      out[2 * c] = static_cast<uint8_t>(u);
      out[2 * c + 1] = static_cast<uint8_t>(u >> 8);
    }
  }
  memcpy(arg, out, sizeof out);
  return 0;
}

int MagDevice::ioctl(unsigned long request, void *arg) {
  if (request != ECS_MAG_READ) return -ENOTTY;
  // Library counts are 8 chip counts above the chip's zero-field count 4096.
  Vec m = chip_from_handset(h_.measured_counts(), layout_);
  // A hard iron of 1200 library counts alone reads 4096 + 150 = 4246.
  int32_t counts[3] = {round_count(4096 + m.x / 8), round_count(4096 + m.y / 8),
                       round_count(4096 + m.z / 8)};
  memcpy(arg, counts, sizeof counts);
  // Time moves after the sample is taken, so an accelerometer read made just before this one
  // shares its pose, while one made after it sees the next tick.
  h_.advance();
  return 0;
}

std::string ctrl_path(const std::string &root) {
  return root + "/dev/ecompass_ctrl";
}
std::string accel_path(const std::string &root) {
  return root + "/dev/bma_accel";
}
std::string mag_path(const std::string &root) {
  return root + "/dev/vtc47kq";
}

CompassRig::CompassRig(const std::string &r, World w, uint8_t chip_type, int mag_layout)
    : root(r), handset(std::move(w)), accel(handset, chip_type), mag(handset, mag_layout) {}

// The servers go first, while the devices they were given still exist. Registered paths are
// withdrawn too, since the registry was handed pointers to this rig's members.
CompassRig::~CompassRig() {
  servers.clear();
  if (registered) {
    handset::unregister_device(ctrl_path(root));
    handset::unregister_device(accel_path(root));
    handset::unregister_device(mag_path(root));
  }
}

void CompassRig::register_here() {
  handset::register_device(ctrl_path(root), &ctrl);
  handset::register_device(accel_path(root), &accel);
  handset::register_device(mag_path(root), &mag);
  registered = true;
}

// Offers the devices at the same paths as register_here(), but through servers the rig owns; it
// leaves `registered` alone, so the destructor has nothing to unregister for them.
void CompassRig::serve() {
  servers.push_back(std::make_unique<handset::DeviceServer>(ctrl_path(root), ctrl));
  servers.push_back(std::make_unique<handset::DeviceServer>(accel_path(root), accel));
  servers.push_back(std::make_unique<handset::DeviceServer>(mag_path(root), mag));
}

}  // namespace sim
