// Helpers of the H.264 decoder tests: fixture files and the decoded planes.
#ifndef STHMB_VIDEO_TESTS_H264_TEST_UTIL_H
#define STHMB_VIDEO_TESTS_H264_TEST_UTIL_H

#include <stdint.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "s264td_int.h"
#include "sthmb/sthmb_video.h"

// Loads a stream from the H264_FIXTURES directory, hands it to s264td_decode as one unit and
// copies the decoded picture out row by row without the pitch padding. planes_of reads what the
// handle holds, so it belongs after a decode_bytes that returned 0. A file that cannot be opened
// gives an empty vector.
inline std::vector<uint8_t> read_fixture(const std::string &name) {
  std::ifstream f(std::string(H264_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The decoded picture as planar 4:2:0 bytes (Y, then U, then V).
inline std::vector<uint8_t> planes_of(void *handle) {
  const s264td *h = static_cast<const s264td *>(handle);
  // The size is in whole macroblocks: 68 macroblock rows give 1088 lines, even where the picture
  // shown is smaller.
  int w = 16 * h->width_mbs, ht = 16 * h->height_mbs;
  std::vector<uint8_t> out;
  for (int y = 0; y < ht; ++y)
    out.insert(out.end(), h->pic.y + y * h->pic.pitch_y, h->pic.y + y * h->pic.pitch_y + w);
  for (const uint8_t *p : {h->pic.u, h->pic.v})
    for (int y = 0; y < ht / 2; ++y)
      out.insert(out.end(), p + y * h->pic.pitch_c, p + y * h->pic.pitch_c + w / 2);
  return out;
}

inline int decode_bytes(void *handle, std::vector<uint8_t> &data, sthmbcd_out *out = nullptr) {
  bitb au{};
  au.data = data.data();
  au.length = static_cast<int64_t>(data.size());
  au.type = 104;
  sthmbcd_info info{};
  return s264td_decode(handle, &au, &info, nullptr, out);
}

#endif
