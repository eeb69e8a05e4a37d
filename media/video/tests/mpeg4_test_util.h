// Helpers of the MPEG-4 Part 2 decoder tests: fixture files, decodes and
// the decoded planes at the picture size.
#ifndef STHMB_VIDEO_TESTS_MPEG4_TEST_UTIL_H
#define STHMB_VIDEO_TESTS_MPEG4_TEST_UTIL_H

#include <stdint.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "smp4vtd_int.h"
#include "sthmb/sthmb_video.h"

// Loads a stream from the MPEG4_FIXTURES directory, passes it to smp4vtd_decode in one call and
// copies the resulting picture out without row padding. mpeg4_planes reads the frame the handle
// points to, so it needs a handle whose last mpeg4_decode succeeded. A file that cannot be opened
// gives an empty vector, which callers check for.
inline std::vector<uint8_t> mpeg4_fixture(const std::string &name) {
  std::ifstream f(std::string(MPEG4_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline int mpeg4_decode(void *handle, const std::vector<uint8_t> &data,
                        sthmbcd_out *out = nullptr) {
  bitb au{};
  // The cast is there because bitb holds a pointer to writable bytes.
  au.data = const_cast<uint8_t *>(data.data());
  au.length = static_cast<int64_t>(data.size());
  au.type = 102;
  sthmbcd_info info{};
  return smp4vtd_decode(handle, &au, &info, nullptr, out);
}

inline std::vector<uint8_t> mpeg4_planes(const void *handle) {
  const smp4vtd *d = static_cast<const smp4vtd *>(handle);
  int w = d->width, h = d->height;
  const sthmbc_frmbuf *f = d->framep;
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y)
    out.insert(out.end(), f->y + y * f->luma_pitch, f->y + y * f->luma_pitch + w);
  // Chroma sizes round up, so a 99x57 picture has chroma planes of 50x29.
  for (const uint8_t *p : {f->u, f->v})
    for (int y = 0; y < (h + 1) / 2; ++y)
      out.insert(out.end(), p + y * f->chroma_pitch, p + y * f->chroma_pitch + (w + 1) / 2);
  return out;
}

#endif
