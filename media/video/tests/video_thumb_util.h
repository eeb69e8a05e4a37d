// Helpers of the thumbnail tests through the shipped libsthmb.so: a file's
// first video key frame extracted as 4:2:0 planes of a given size, and the
// largest difference and PSNR of two such images.
#ifndef STHMB_VIDEO_TESTS_VIDEO_THUMB_UTIL_H
#define STHMB_VIDEO_TESTS_VIDEO_THUMB_UTIL_H

#include <stdint.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sthmb/sthmb.h"

namespace thumbtest {

inline std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The picture (Y, then U, then V, packed) and, when time is given, the time
// of the frame it came from.
inline int extract(const std::string &file, int w, int h, std::vector<uint8_t> *yuv,
                   int64_t *time = nullptr) {
  sthmb_details details{};
  int err = 0;
  sthmb_ctx *ctx = sthmb_open(file.c_str(), &details, &err);
  if (ctx == nullptr) return err;
  std::vector<uint8_t> planes[3];
  sthmbc_dbuf dst{};
  dst.format = SIMGP_CS_YUV420;
  for (int i = 0; i < 3; ++i) {
    int pw = i == 0 ? w : (w + 1) / 2, ph = i == 0 ? h : (h + 1) / 2;
    dst.width[i] = pw;
    dst.height[i] = ph;
    dst.pitch[i] = pw;
    dst.rows[i] = ph;
    planes[i].assign(static_cast<size_t>(pw) * ph, 0);
    dst.plane[i] = planes[i].data();
  }
  sthmb_req req{0, -1, 0};
  int64_t at = -1;
  int rc = sthmb_extract(ctx, &req, &dst, &at);
  if (time != nullptr) *time = at;
  sthmb_close(ctx);
  for (auto &plane : planes) yuv->insert(yuv->end(), plane.begin(), plane.end());
  return rc;
}

inline void compare(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int *max_diff,
                    double *psnr) {
  double se = 0;
  *max_diff = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int d = std::abs(static_cast<int>(a[i]) - b[i]);
    *max_diff = std::max(*max_diff, d);
    se += static_cast<double>(d) * d;
  }
  *psnr = se == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / se);
}

}  // namespace thumbtest

#endif
