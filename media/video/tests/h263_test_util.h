// Helpers of the H.263 and Sorenson decoder tests: fixture files, decodes
// in either framing, the decoded planes at the picture size and their
// distance from a reference decode.
#ifndef STHMB_VIDEO_TESTS_H263_TEST_UTIL_H
#define STHMB_VIDEO_TESTS_H263_TEST_UTIL_H

#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "s263td_int.h"
#include "sthmb/sthmb_video.h"

inline std::vector<uint8_t> h263_fixture(const std::string &name) {
  std::ifstream f(std::string(H263_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline int h263_decode(void *handle, const std::vector<uint8_t> &data, sthmbcd_out *out = nullptr) {
  bitb au{};
  au.data = const_cast<uint8_t *>(data.data());
  au.length = static_cast<int64_t>(data.size());
  au.type = 103;
  sthmbcd_info info{};
  return s263td_decode(handle, &au, &info, nullptr, out);
}

// The picture of w x h samples (chroma rounded up) as planar 4:2:0 bytes.
inline std::vector<uint8_t> h263_planes(const void *handle, int w, int h) {
  const s263td *d = static_cast<const s263td *>(handle);
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y)
    out.insert(out.end(), d->frame.y + y * d->frame.luma_pitch,
               d->frame.y + y * d->frame.luma_pitch + w);
  for (const uint8_t *p : {d->frame.u, d->frame.v})
    for (int y = 0; y < (h + 1) / 2; ++y)
      out.insert(out.end(), p + y * d->frame.chroma_pitch,
                 p + y * d->frame.chroma_pitch + (w + 1) / 2);
  return out;
}

// Each start code in its own length record.
inline std::vector<uint8_t> h263_records(const std::vector<uint8_t> &es) {
  std::vector<size_t> cuts{0};
  for (size_t i = 3; i + 2 < es.size(); ++i)
    if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] >= 0x80) cuts.push_back(i);
  cuts.push_back(es.size());
  std::vector<uint8_t> out;
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    uint32_t n = static_cast<uint32_t>(cuts[k + 1] - cuts[k]);
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(n >> s));
    out.insert(out.end(), es.begin() + cuts[k], es.begin() + cuts[k + 1]);
  }
  return out;
}

struct PlaneDiff {
  int max_diff;
  double psnr;
};

inline PlaneDiff plane_diff(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
  int m = 0;
  double se = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    int d = abs(static_cast<int>(a[i]) - b[i]);
    if (d > m) m = d;
    se += static_cast<double>(d) * d;
  }
  double mse = a.empty() ? 0 : se / static_cast<double>(a.size());
  return {m, mse == 0 ? 99.0 : 10 * log10(255.0 * 255.0 / mse)};
}

#endif
