// Colour conversion and resize of a 1920x1080 picture, in megapixels of the
// source per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "qorvcmn/scmn_irsz.h"
#include "qorvcmn/simgp_csc.h"

namespace {

// Times colour conversion and resizing of one fixed-size picture, reusing the same source and
// output buffers in each iteration. convert and resize hold the timed loops, while small wrappers
// choose the format and its bytes per pixel; the two must agree, because the buffers are sized
// from them. The source bytes are pseudo-random but identical from run to run. set_rate is called
// after the loop, when the iteration count is final.
constexpr int kW = 1920, kH = 1080;

// d points into y, u and v, so a copied Yuv420 would still refer to the original's planes.
struct Yuv420 {
  std::vector<uint8_t> y, u, v;
  sthmbc_dbuf d{};
  Yuv420() : y(kW * kH), u(kW * kH / 4), v(kW * kH / 4) {
    // A fixed seed keeps runs comparable. The top byte is used because the low bits of such a
    // generator repeat quickly; the lowest one merely alternates.
    uint32_t s = 1;
    for (auto *p : {&y, &u, &v})
      for (uint8_t &b : *p) b = static_cast<uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
    d.format = SIMGP_CS_YUV420;
    d.width[0] = kW;
    d.height[0] = kH;
    d.pitch[0] = kW;
    d.width[1] = d.width[2] = kW / 2;
    d.height[1] = d.height[2] = kH / 2;
    d.pitch[1] = d.pitch[2] = kW / 2;
    d.plane[0] = y.data();
    d.plane[1] = u.data();
    d.plane[2] = v.data();
  }
};

// One picture is 2.0736 megapixels, so 100 iterations in 0.5 s are reported as 414.72 MP/s.
void set_rate(benchmark::State &state) {
  state.counters["MP/s"] = benchmark::Counter(
      static_cast<double>(kW) * kH / 1e6 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

// The ordinary (video, limited-range) conversion, or the full-range one that
// JPEG pictures take.
void convert(benchmark::State &state, int format, int bytes, bool jfif = false) {
  Yuv420 src;
  std::vector<uint8_t> out(static_cast<size_t>(kW) * kH * bytes);
  sthmbc_dbuf dst{};
  dst.format = format;
  dst.width[0] = kW;
  dst.height[0] = kH;
  // Pitch is in bytes with no padding: an RGB888 row takes 1920 * 3 = 5760.
  dst.pitch[0] = kW * bytes;
  dst.plane[0] = out.data();
  for (auto _ : state) {
    if (jfif)
      simgp_csc_jfif(&src.d, &dst);
    else
      simgp_csc(&src.d, &dst);
    benchmark::DoNotOptimize(out.data());
  }
  set_rate(state);
}

void BM_Yuv420ToRgb565(benchmark::State &state) {
  convert(state, SIMGP_CS_RGB565, 2);
}
void BM_Yuv420ToRgba8888(benchmark::State &state) {
  convert(state, SIMGP_CS_RGBA8888, 4);
}

void BM_Yuv420ToRgb565Jfif(benchmark::State &state) {
  convert(state, SIMGP_CS_RGB565, 2, true);
}
void BM_Yuv420ToRgb888Jfif(benchmark::State &state) {
  convert(state, SIMGP_CS_RGB888, 3, true);
}
void BM_Yuv420ToRgba8888Jfif(benchmark::State &state) {
  convert(state, SIMGP_CS_RGBA8888, 4, true);
}

void resize(benchmark::State &state, int format, int in_bytes, int out_bytes) {
  // Both directions shrink by exactly 6: 1920 / 320 and 1080 / 180.
  const int dw = 320, dh = 180;
  std::vector<uint8_t> src(static_cast<size_t>(kW) * kH * in_bytes), out(dw * dh * out_bytes);
  uint32_t s = 7;
  for (uint8_t &b : src) b = static_cast<uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
  // The values go by position, so their order must follow the struct. The output address is given
  // here and not in the loop, so out must keep its storage until the resizer is deleted.
  ScmnIrszParam p{format, SCMN_IRSZ_FULL, kW, kH, kW, 0, dw, dh, dw, out.data()};
  ScmnIrsz *h = scmn_irsz_create(&p, nullptr);
  for (auto _ : state) {
    scmn_irsz(h, src.data(), 0, 0);
    benchmark::DoNotOptimize(out.data());
  }
  scmn_irsz_delete(h);
  set_rate(state);
}

void BM_Resize8bTo320x180(benchmark::State &state) {
  resize(state, SCMN_IRSZ_8B, 1, 1);
}
void BM_ResizeRgb888ToRgb565At320x180(benchmark::State &state) {
  resize(state, SCMN_IRSZ_8B8B8B_5B6B5B, 3, 2);
}

}  // namespace

BENCHMARK(BM_Yuv420ToRgb565)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yuv420ToRgba8888)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yuv420ToRgb565Jfif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yuv420ToRgb888Jfif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yuv420ToRgba8888Jfif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize8bTo320x180)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeRgb888ToRgb565At320x180)->Unit(benchmark::kMillisecond);
