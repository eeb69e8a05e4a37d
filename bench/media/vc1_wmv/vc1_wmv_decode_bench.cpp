// Decode time of one intra picture of VC-1, DivX 3, WMV7, WMV8 and WMV8 X8
// at 640x480 and 1280x720 (no destination: decode only); vs_ffmpeg.py runs it
// beside ffmpeg on the same pictures.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sthmb/sthmb_video.h"

namespace {

// Times one-picture decodes through a table of decoder entry points. The access unit is built once
// from files in a folder fixed at compile time; each iteration then creates a decoder, decodes
// that unit and deletes the decoder, so creation and deletion are part of the time.
std::vector<uint8_t> read_file(const std::string &name) {
  std::ifstream f(std::string(VC1_WMV_BENCH_STREAMS) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The decoders share these signatures, which lets one loop drive them all; mode is handed to
// create unchanged.
struct Codec {
  void *(*create)(int, int *);
  int (*decode)(void *, const bitb *, sthmbcd_info *, sthmbc_dbuf *, sthmbcd_out *);
  void (*del)(void *);
  int mode;
};

// The access unit as the front end builds it.
std::vector<uint8_t> unit(const std::string &codec, const std::string &size) {
  if (codec == "vc1") {
    std::vector<uint8_t> rcv = read_file("vc1_" + size + ".rcv");
    // The first frame's size is 24-bit little-endian at offset 36 and its data starts at 44. Bytes
    // 10 27 00 give 10,000, so the unit is cut to 10,044 bytes and later frames are dropped.
    uint32_t n = rcv[36] | (rcv[37] << 8) | (rcv[38] << 16);
    rcv.resize(44 + n);
    return rcv;
  }
  // stoi stops at the 'x', so "640x480" gives 640, then 480 from the rest. Both go out big-endian:
  // 02 80 01 E0.
  int w = std::stoi(size), h = std::stoi(size.substr(size.find('x') + 1));
  std::vector<uint8_t> d = {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w),
                            static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h)};
  if (codec == "wmv2" || codec == "x8") {
    std::vector<uint8_t> hex = read_file(codec + "_" + size + ".slh");
    // Two hex digits make one byte; reading ends at the first newline or when no full pair is
    // left.
    for (size_t i = 0; i + 1 < hex.size() && hex[i] != '\n'; i += 2)
      d.push_back(static_cast<uint8_t>(
          std::stoi(std::string(hex.begin() + i, hex.begin() + i + 2), nullptr, 16)));
  }
  std::vector<uint8_t> f = read_file(codec + "_" + size + ".bin");
  uint32_t n = static_cast<uint32_t>(f.size());
  // The length is big-endian and counts the picture alone, not the bytes before it: 10,000 becomes
  // 00 00 27 10.
  for (int i = 3; i >= 0; --i) d.push_back(static_cast<uint8_t>(n >> (8 * i)));
  d.insert(d.end(), f.begin(), f.end());
  return d;
}

void decode(benchmark::State &state, const Codec &c, const std::string &codec,
            const std::string &size) {
  std::vector<uint8_t> data = unit(codec, size);
  bitb au{};
  au.data = data.data();
  au.length = static_cast<int64_t>(data.size());
  sthmbcd_info info{};
  for (auto _ : state) {
    // A fresh decoder per picture, as the front end does.
    void *h = c.create(c.mode, nullptr);
    // A failure does not leave the loop body here, so the decoder is still deleted below.
    if (c.decode(h, &au, &info, nullptr, nullptr) != 0) state.SkipWithError("decode failed");
    c.del(h);
  }
}

const Codec VC1{svc1td_create, svc1td_decode, svc1td_delete, 0};
const Codec DIV3{sdiv3td_create, sdiv3td_decode, sdiv3td_delete, 3};
const Codec WMV7{swmv7td_create, swmv7td_decode, swmv7td_delete, 3};
const Codec WMV8{swmv8td_create, swmv8td_decode, swmv8td_delete, 4};

// codec picks the decoder, while tag picks the files and the unit's layout; that is how x8 runs on
// the WMV8 decoder with its own streams.
#define PICTURE(codec, tag, size) \
  BENCHMARK_CAPTURE(decode, tag##_##size, codec, #tag, #size)->Unit(benchmark::kMillisecond)

PICTURE(VC1, vc1, 640x480);
PICTURE(VC1, vc1, 1280x720);
PICTURE(DIV3, div3, 640x480);
PICTURE(DIV3, div3, 1280x720);
PICTURE(WMV7, wmv1, 640x480);
PICTURE(WMV7, wmv1, 1280x720);
PICTURE(WMV8, wmv2, 640x480);
PICTURE(WMV8, wmv2, 1280x720);
PICTURE(WMV8, x8, 640x480);
PICTURE(WMV8, x8, 1280x720);

}  // namespace

BENCHMARK_MAIN();
