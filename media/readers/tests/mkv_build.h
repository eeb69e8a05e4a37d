// Builds small Matroska files in memory: EBML elements with minimal or fixed
// size fields, and a file of Info, Tracks, Tags, Cues and Clusters from a
// short description, for the cases no tool writes.
#ifndef SREADERS_TESTS_MKV_BUILD_H
#define SREADERS_TESTS_MKV_BUILD_H

#include <stdint.h>

#include <string>
#include <vector>

#include "byte_build.h"

// One element; size_len 0 codes the size in as few bytes as it needs.
bytes el(uint32_t id, const bytes &data, int size_len = 0);
bytes uint_el(uint32_t id, uint64_t v);
bytes str_el(uint32_t id, const std::string &s);
bytes f64_el(uint32_t id, double v);
void append(bytes &to, const bytes &b);

// A SimpleBlock (or a Block's bytes with block_group) of one track.
bytes simple_block(int track, int16_t rel, uint8_t flags, const bytes &payload);
bytes block_group(const bytes &block_data, const bytes &more = {});

struct mkv_track {
  int number = 1;
  int type = 1;  // 1 video, 2 audio, 17 subtitle
  std::string codec = "V_MPEG4/ISO/AVC";
  bytes codec_private;
  uint32_t default_duration = 0;  // 0: none
  bool has_default_duration = false;
  uint32_t width = 64, height = 48;
  double sampling = 8000;
  bytes extra;  // further children of the TrackEntry
};

struct mkv_cluster {
  uint64_t timecode = 0;
  bytes blocks;  // SimpleBlock or BlockGroup elements
};

struct mkv_file {
  std::string doctype = "matroska";
  bool seekhead = true;  // lists Info, Tracks, Tags and Cues
  uint32_t timecode_scale = 1000000;
  double duration = 1000;
  std::string title;
  bytes info_extra;
  std::vector<mkv_track> tracks;
  bytes tags;  // the Tags element's children
  bool cues = true;
  // Cue points: {time in ticks, cluster index}; empty with cues = an empty Cues.
  std::vector<std::pair<uint64_t, int>> cue_points;
  std::vector<mkv_cluster> clusters;
};

bytes build_mkv(const mkv_file &f);
bytes track_entry(const mkv_track &t);
bytes simple_tag(const std::string &name, const std::string &value);

#endif
