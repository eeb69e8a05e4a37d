// The stand-in library's scenario file, its log and its frame patterns.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>

#include "handset/settings.h"
#include "stand_in.h"

namespace kamtrax {

// Holds the process-wide scenario, camera state and state mutex, and supplies the log, hex,
// checksum and test-frame helpers. load_scenario feeds the settings file line by line through
// apply into a local Scenario, then swaps it in under the mutex, so a thread holding the mutex
// sees either the old scenario or the new one. The accessors do not lock, so callers hold the
// mutex while they use the references. pattern_frame locks only to look up a file name and reads
// the file unlocked.
Scenario &scenario() {
  static Scenario s;
  return s;
}

// Recursive so that a thread already holding it can call pattern_frame, which locks it again.
std::recursive_mutex &state_mutex() {
  static std::recursive_mutex m;
  return m;
}

Camera &camera() {
  static Camera c;
  return c;
}

namespace {

// Base 0 takes the base from the prefix: "0x10" gives 16 and "010" gives 8. Empty text, trailing
// characters and out-of-range values fail and leave *out untouched.
bool to_int(const std::string &text, long *out) {
  char *end = nullptr;
  errno = 0;
  long v = strtol(text.c_str(), &end, 0);
  if (end == text.c_str() || *end != '\0' || errno == ERANGE) return false;
  *out = v;
  return true;
}

bool to_size(const std::string &text, uint16_t *w, uint16_t *h) {
  unsigned a = 0, b = 0;
  char tail = 0;
  // The extra %c catches trailing text: "640x480" converts two fields and passes, "640x480p"
  // converts three and is refused. On refusal the earlier size stays.
  if (sscanf(text.c_str(), "%ux%u%c", &a, &b, &tail) != 2 || a == 0 || b == 0 || a > 8192 ||
      b > 8192) {
    return false;
  }
  *w = static_cast<uint16_t>(a);
  *h = static_cast<uint16_t>(b);
  return true;
}

// A numeric key whose value does not parse changes nothing, and neither does an unknown key.
void apply(Scenario &s, const std::string &key, const std::string &value) {
  long v = 0;
  bool num = to_int(value, &v);
  if (key == "raw") {
    to_size(value, &s.raw_width, &s.raw_height);
  } else if (key == "maxzoom" && num) {
    s.max_zoom = static_cast<int>(v);
  } else if (key == "zoomratios") {
    s.zoom_ratios.clear();
    size_t at = 0;
    while (at <= value.size()) {
      size_t comma = value.find(',', at);
      if (comma == std::string::npos) comma = value.size();
      long r = 0;
      if (to_int(value.substr(at, comma - at), &r))
        s.zoom_ratios.push_back(static_cast<uint16_t>(r));
      // After the last piece this passes the end of the text and stops the loop: for "100,150" it
      // gives 4, then 8.
      at = comma + 1;
    }
  } else if (key.rfind("cmd.", 0) == 0) {
    long type = 0;
    if (!to_int(key.substr(4), &type)) return;
    // The two halves are parsed separately, so "-1" sets only the result and ",4" only the status.
    size_t comma = value.find(',');
    long r = 0, st = 0;
    if (to_int(value.substr(0, comma), &r))
      s.cmd_result[static_cast<int>(type)] = static_cast<int>(r);
    if (comma != std::string::npos && to_int(value.substr(comma + 1), &st)) {
      s.cmd_status[static_cast<int>(type)] = static_cast<int>(st);
    }
  } else if (key.rfind("v4l2.", 0) == 0 && num) {
    s.v4l2_errno[key.substr(5)] = static_cast<int>(v);
  } else if (key.rfind("pattern.", 0) == 0) {
    s.patterns[key.substr(8)] = value;
  } else if (key == "jpeg") {
    s.jpeg_refuse = value == "refuse";
    s.jpeg_no_final = value == "nofinal";
  } else if (num) {
    static const std::map<std::string, long Scenario::*> longs = {
        {"video_frames", &Scenario::video_frames}, {"timeout_after", &Scenario::timeout_after}};
    static const std::map<std::string, int Scenario::*> ints = {
        {"af", &Scenario::af_status},
        {"af_launch", &Scenario::af_launch},
        {"fps", &Scenario::fps},
        {"conf", &Scenario::conf_launch},
        {"conf_ready", &Scenario::conf_ready},
        {"jpeg_init", &Scenario::jpeg_init},
        {"iso_max", &Scenario::iso_max}};
    if (auto it = longs.find(key); it != longs.end()) s.*(it->second) = v;
    if (auto it = ints.find(key); it != ints.end()) s.*(it->second) = static_cast<int>(v);
  }
}

}  // namespace

void load_scenario() {
  // Starting from a fresh Scenario means that a key removed from the file falls back to its
  // default at the next load.
  Scenario s;
  const char *path = handset_setting("CAMERA_SCENARIO", nullptr);
  if (path && *path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      // A '\r' left by CRLF line endings would make to_int reject the number.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t eq = line.find('=');
      if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
      apply(s, line.substr(0, eq), line.substr(eq + 1));
    }
  }
  if (s.fps <= 0) s.fps = 30;
  std::lock_guard<std::recursive_mutex> lock(state_mutex());
  scenario() = std::move(s);
  max_camera_iso_type = scenario().iso_max;
}

void log_line(const std::string &fields) {
  const char *path = handset_setting("CAMERA_LOG", nullptr);
  if (!path || !*path) return;
  // Built whole so that it normally goes out in one write. With O_APPEND that keeps lines from
  // several threads apart.
  std::string line = "{" + fields + "}\n";
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const char *p = line.data();
  size_t left = line.size();
  while (left) {
    ssize_t w = write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    p += w;
    left -= static_cast<size_t>(w);
  }
  close(fd);
}

std::string hex(const void *data, size_t len) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  const uint8_t *b = static_cast<const uint8_t *>(data);
  // Null data gives an empty string whatever the length says.
  for (size_t i = 0; b && i < len; ++i) {
    out += digits[b[i] >> 4];
    out += digits[b[i] & 15];
  }
  return out;
}

// The reflected CRC-32 that zlib also computes; "123456789" gives 0xcbf43926. The once flag lets
// several threads make the first call together.
uint32_t crc32(const uint8_t *data, size_t len) {
  static uint32_t table[256];
  static std::once_flag once;
  std::call_once(once, [] {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
  });
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < len; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

std::vector<uint8_t> pattern_frame(unsigned width, unsigned height, long n) {
  size_t size = static_cast<size_t>(width) * height * 3 / 2;
  std::vector<uint8_t> frame(size);
  std::string file;
  {
    std::lock_guard<std::recursive_mutex> lock(state_mutex());
    auto it = scenario().patterns.find(std::to_string(width) + "x" + std::to_string(height));
    if (it != scenario().patterns.end()) file = it->second;
  }
  if (!file.empty()) {
    FILE *f = fopen(file.c_str(), "rb");
    if (f) {
      fseek(f, 0, SEEK_END);
      long total = ftell(f);
      // The file may hold several frames back to back, played in a loop: with 3 whole frames, n =
      // 7 reads frame 1. A file shorter than one frame gives 0 and leads to the built-in pattern.
      long count = size ? total / static_cast<long>(size) : 0;
      bool ok = count > 0 && fseek(f, (n % count) * static_cast<long>(size), SEEK_SET) == 0 &&
                fread(frame.data(), 1, size, f) == size;
      fclose(f);
      if (ok) return frame;
    }
  }
  // Rewrites every byte, including those a short read left behind. The value is column + row + 7 *
  // n cut to 8 bits: at width 640, byte 641 of frame 2 is 1 + 1 + 14 = 16.
  for (size_t i = 0; i < size; ++i) {
    frame[i] = static_cast<uint8_t>((i % (width ? width : 1)) + (i / (width ? width : 1)) + 7 * n);
  }
  return frame;
}

}  // namespace kamtrax
