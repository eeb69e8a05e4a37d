// Helpers of the VC-1 decoder tests: fixtures, access units and planes.
#ifndef STHMB_VIDEO_TESTS_VC1_TEST_UTIL_H
#define STHMB_VIDEO_TESTS_VC1_TEST_UTIL_H

#include <stdint.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sthmb/sthmb_video.h"
#include "svc1td_int.h"

namespace vc1test {

inline std::vector<uint8_t> read_file(const std::string &name) {
  std::ifstream f(std::string(VC1_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct Fixture {
  std::string name;
  int width, height;
};

inline std::vector<Fixture> fixtures() {
  std::ifstream f(std::string(VC1_FIXTURES) + "/fixtures.txt");
  std::vector<Fixture> out;
  Fixture x;
  while (f >> x.name >> x.width >> x.height) out.push_back(x);
  return out;
}

inline int decode(void *h, const std::vector<uint8_t> &data, sthmbcd_out *out = nullptr,
                  sthmbc_dbuf *dst = nullptr) {
  bitb au{};
  au.data = const_cast<uint8_t *>(data.data());
  au.length = static_cast<int64_t>(data.size());
  au.type = 107;
  sthmbcd_info info{};
  return svc1td_decode(h, &au, &info, dst, out);
}

// The decoded picture cropped to width x height (chroma rounded up), as
// ffmpeg writes planar 4:2:0: Y, then U, then V.
inline std::vector<uint8_t> planes(const void *handle, int width, int height) {
  const svc1td *h = static_cast<const svc1td *>(handle);
  std::vector<uint8_t> out;
  for (int y = 0; y < height; ++y)
    out.insert(out.end(), h->frame.y + y * h->pitch_y, h->frame.y + y * h->pitch_y + width);
  int cw = (width + 1) / 2, ch = (height + 1) / 2;
  for (const uint8_t *p : {h->frame.u, h->frame.v})
    for (int y = 0; y < ch; ++y) out.insert(out.end(), p + y * h->pitch_c, p + y * h->pitch_c + cw);
  return out;
}

// The 36-byte sequence record with the given STRUCT_C and size, and one
// frame record holding frame.
inline std::vector<uint8_t> access_unit(uint32_t struct_c, uint32_t width, uint32_t height,
                                        const std::vector<uint8_t> &frame) {
  std::vector<uint8_t> d;
  auto le = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  le(0xC5000001u);
  le(4);
  for (int i = 3; i >= 0; --i) d.push_back(static_cast<uint8_t>(struct_c >> (8 * i)));
  le(height);
  le(width);
  le(12);
  le(0);
  le(0);
  le(25);
  le(0x80000000u | static_cast<uint32_t>(frame.size()));
  le(0);
  d.insert(d.end(), frame.begin(), frame.end());
  return d;
}

// Only the sequence record and the first frame record of an RCV file.
inline std::vector<uint8_t> first_record(const std::vector<uint8_t> &rcv) {
  uint32_t n = rcv[36] | (rcv[37] << 8) | (rcv[38] << 16);
  return std::vector<uint8_t>(rcv.begin(), rcv.begin() + 44 + n);
}

}  // namespace vc1test

#endif
