// Helpers of the DivX 3 and WMV7 decoder tests: fixtures, access units with
// the size header, coefficient dumps and planes.
#ifndef STHMB_VIDEO_TESTS_DIVX3_WMV7_TEST_UTIL_H
#define STHMB_VIDEO_TESTS_DIVX3_WMV7_TEST_UTIL_H

#include <stdint.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sdwtd_int.h"
#include "sthmb/sthmb_video.h"

namespace dwtest {

inline std::vector<uint8_t> read_file(const std::string &name) {
  std::ifstream f(std::string(DIVX3_WMV_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct Fixture {
  std::string codec, name;
  int width, height, quant;
  bool wmv7() const { return codec == "wmv1"; }
  bool wmv8() const { return codec == "wmv2"; }
  int kind() const { return wmv8() ? 2 : wmv7() ? 1 : 0; }
};

inline std::vector<Fixture> fixtures() {
  std::ifstream f(std::string(DIVX3_WMV_FIXTURES) + "/fixtures.txt");
  std::vector<Fixture> out;
  Fixture x;
  while (f >> x.codec >> x.name >> x.width >> x.height >> x.quant) out.push_back(x);
  return out;
}

// The X8 writer's WMV8 pictures: name, size, quantiser, quant-matrix flag
// and the sequence header's loop-filter flag.
struct X8Fixture {
  std::string name;
  int width, height, quant, qmat, loop;
};

inline std::vector<X8Fixture> x8_fixtures() {
  std::ifstream f(std::string(DIVX3_WMV_FIXTURES) + "/x8_fixtures.txt");
  std::vector<X8Fixture> out;
  X8Fixture x;
  while (f >> x.name >> x.width >> x.height >> x.quant >> x.qmat >> x.loop) out.push_back(x);
  return out;
}

// The size header (width, height), WMV8's sequence header when slh is
// given, and one length record per frame.
inline std::vector<uint8_t> access_unit(int width, int height,
                                        const std::vector<std::vector<uint8_t>> &frames,
                                        const std::vector<uint8_t> &slh = {}) {
  std::vector<uint8_t> d = {static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width),
                            static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height)};
  d.insert(d.end(), slh.begin(), slh.end());
  for (const auto &f : frames) {
    uint32_t n = static_cast<uint32_t>(f.size());
    for (int i = 3; i >= 0; --i) d.push_back(static_cast<uint8_t>(n >> (8 * i)));
    d.insert(d.end(), f.begin(), f.end());
  }
  return d;
}

// The codec private data of a WMV8 fixture (hex in its .slh file).
inline std::vector<uint8_t> slh_of(const std::string &name) {
  std::vector<uint8_t> hex = read_file(name + ".slh"), out;
  for (size_t i = 0; i + 1 < hex.size() && hex[i] != '\n'; i += 2)
    out.push_back(static_cast<uint8_t>(
        std::stoi(std::string(hex.begin() + i, hex.begin() + i + 2), nullptr, 16)));
  return out;
}

// DivX 3 (kind 0), WMV7 (1) or WMV8 (2).
struct Decoder {
  int kind;
  void *h;
  explicit Decoder(int k)
      : kind(k),
        h(k == 2   ? swmv8td_create(4, nullptr)
          : k == 1 ? swmv7td_create(3, nullptr)
                   : sdiv3td_create(3, nullptr)) {}
  ~Decoder() { kind == 2 ? swmv8td_delete(h) : kind == 1 ? swmv7td_delete(h) : sdiv3td_delete(h); }
  sdwtd *operator->() const { return static_cast<sdwtd *>(h); }
  int decode(const std::vector<uint8_t> &data, sthmbcd_out *out = nullptr,
             sthmbc_dbuf *dst = nullptr) {
    bitb au{};
    au.data = const_cast<uint8_t *>(data.data());
    au.length = static_cast<int64_t>(data.size());
    sthmbcd_info info{};
    auto fn = kind == 2 ? swmv8td_decode : kind == 1 ? swmv7td_decode : sdiv3td_decode;
    return fn(h, &au, &info, dst, out);
  }
};

// Planes cropped to width x height (chroma rounded up): Y, U, V.
inline std::vector<uint8_t> planes(const sdwtd *h, int width, int height) {
  std::vector<uint8_t> out;
  const sthmbc_frmbuf &f = h->frame;
  for (int y = 0; y < height; ++y)
    out.insert(out.end(), f.y + y * f.luma_pitch, f.y + y * f.luma_pitch + width);
  int cw = (width + 1) / 2, ch = (height + 1) / 2;
  for (const uint8_t *p : {f.u, f.v})
    for (int y = 0; y < ch; ++y)
      out.insert(out.end(), p + y * f.chroma_pitch, p + y * f.chroma_pitch + cw);
  return out;
}

}  // namespace dwtest

#endif
