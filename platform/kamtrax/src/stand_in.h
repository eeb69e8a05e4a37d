// Inner state of the stand-in camera vendor library: the scenario that
// scripts it, its JSON-lines log, the camera state its simulated devices
// share, and the frame patterns.
#pragma once

#include <stdint.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "handset/devices.h"
#include "kamtrax.h"

#define KAMTRAX_API extern "C" __attribute__((visibility("default")))
// Objects declared in kamtrax.h (C linkage from there).
#define KAMTRAX_OBJECT __attribute__((visibility("default")))

namespace kamtrax {

// The scenario file named by HANDSET_CAMERA_SCENARIO: "key=value" lines, the
// last line of a key holds. Read again at every open of the control node.
struct Scenario {
  uint16_t raw_width = 2592, raw_height = 1944;
  int max_zoom = 60;
  std::vector<uint16_t> zoom_ratios;      // empty: 100, 110, ... per zoom step
  std::map<int, int> cmd_result;          // ioctl result per command type
  std::map<int, int> cmd_status;          // status byte per command type
  std::map<std::string, int> v4l2_errno;  // per request name
  int af_status = 0;
  int af_launch = 0;
  int fps = 30;
  long video_frames = -1;  // -1: for as long as video runs
  long timeout_after = -1;
  int conf_launch = 0, conf_ready = 0;
  int jpeg_init = 1;
  bool jpeg_refuse = false, jpeg_no_final = false;
  int iso_max = 5;
  std::map<std::string, std::string> patterns;  // "WxH" -> raw YUV 4:2:0 file
};

Scenario &scenario();
std::recursive_mutex &state_mutex();
void load_scenario();

// One JSON object per line in HANDSET_CAMERA_LOG; `fields` is the text
// between the braces.
void log_line(const std::string &fields);
std::string hex(const void *data, size_t len);

// Frame `n` of a width x height YUV 4:2:0 pattern (the scenario's file, or a
// built-in pattern when it has none for that size).
std::vector<uint8_t> pattern_frame(unsigned width, unsigned height, long n);
uint32_t crc32(const uint8_t *data, size_t len);

// Whether [addr, addr + len) lies inside one region that do_mmap made.
bool inside_mapping(const void *addr, size_t len);

// Camera state the control node and the V4L2 device share with the threads.
struct Camera {
  CamDimension dim{};
  bool video_on = false;
  bool preview_on = false;
  std::vector<CamPmemInfo> registered;
  long snapshot_count = 0;
};
Camera &camera();

// Fills registered snapshot buffers with their pattern frames (caller holds
// the state mutex).
void fill_snapshot(const CamPmemInfo &buf, unsigned width, unsigned height);

// The simulated devices' callbacks; registered in the program's device table.
handset_dev_ops control_node_ops();
handset_dev_ops v4l2_device_ops();
void register_devices();
void release_threads();

}  // namespace kamtrax
