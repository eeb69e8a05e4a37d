// Builds small AVI files in memory for the cases no tool writes: chunks and
// lists, the main and stream headers, formats, media data and idx1.
#ifndef SREADERS_TESTS_AVI_BUILD_H
#define SREADERS_TESTS_AVI_BUILD_H

#include <stdint.h>

#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

bytes avi_le(uint32_t v, int n = 4);
bytes operator+(bytes a, const bytes &b);
// A chunk (odd bodies padded), a list, a RIFF form.
bytes avi_chunk(const char *id, const bytes &body);
bytes avi_list(const char *type, const bytes &body);
bytes avi_riff(const char *form, const bytes &body);

struct avi_stream_spec {
  std::string type = "vids";
  std::string handler = "XVID";
  uint32_t scale = 1, rate = 10, length = 0, sample_size = 0, suggested = 0;
  int16_t rect[4] = {0, 0, 0, 0};
  bytes format;  // the strf body; empty: none
};

bytes avi_avih(uint32_t us_per_frame, uint32_t total_frames, uint32_t streams, uint32_t width = 0,
               uint32_t height = 0);
bytes avi_strh(const avi_stream_spec &s);
bytes avi_strl(const avi_stream_spec &s);
bytes avi_bih(int32_t width, int32_t height, const char *compression, const bytes &extra = {});
bytes avi_wfx(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avg, uint16_t align,
              uint16_t bits, const bytes &extra = {});

struct avi_chunk_spec {
  std::string id;  // "00dc"
  bytes body;
  bool key = true;
};

// RIFF AVI with hdrl (avih + the streams), one movi of the chunks and, when
// idx1 is set, a legacy index with offsets relative to the list.
bytes avi_file(const bytes &avih, const std::vector<avi_stream_spec> &streams,
               const std::vector<avi_chunk_spec> &chunks, bool idx1 = true);
// A video frame the key-frame test reads as an MPEG-4 I (or P) picture.
bytes avi_vop(bool key, size_t size);

#endif
