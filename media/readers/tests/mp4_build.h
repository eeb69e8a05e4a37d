// Builds small MP4 files in memory for the sample-table cases: one video
// track with the tables given, samples in an "mdat" after the movie box.
#ifndef SREADERS_TESTS_MP4_BUILD_H
#define SREADERS_TESTS_MP4_BUILD_H

#include <stdint.h>

#include <string>
#include <vector>

struct mp4_track_spec {
  std::string codec = "avc1";
  int nal_len = 4;                                  // 0: no avcC
  std::vector<std::vector<uint8_t>> samples;        // stored bytes
  std::vector<std::pair<uint32_t, uint32_t>> runs;  // stsc {first chunk (from 1), per chunk}
  std::vector<uint32_t> sync;                       // from 0; empty: no stss
  bool stss = true;
  uint32_t timescale = 1000;
  uint32_t delta = 100;
  uint32_t const_size = 0;
};

// The whole file; chunks follow the runs, in order.
std::vector<uint8_t> build_mp4(const mp4_track_spec &t);
std::vector<uint8_t> box(const char *type, const std::vector<uint8_t> &payload);
void put32(std::vector<uint8_t> &v, uint32_t x);

#endif
