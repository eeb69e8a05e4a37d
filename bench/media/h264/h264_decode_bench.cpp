// One I picture decoded per iteration on a fresh handle, as the thumbnail
// extraction does it.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sthmb/sthmb_video.h"

namespace {

// Reads a stream file whole into memory, then times creating a decoder, decoding and deleting it
// as one unit, so set-up cost is part of the measured time. A file that can't be opened gives an
// empty vector, which decode reports as a skipped benchmark. The loaded bytes and the access unit
// that points at them are shared by the iterations.
std::vector<uint8_t> stream(const char *name) {
  std::ifstream f(std::string(H264_BENCH_STREAMS) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void decode(benchmark::State &state, const char *name) {
  std::vector<uint8_t> es = stream(name);
  if (es.empty()) {
    state.SkipWithError("stream missing");
    return;
  }
  bitb au{};
  au.data = es.data();
  au.length = static_cast<int64_t>(es.size());
  sthmbcd_info info{};
  for (auto _ : state) {
    void *h = s264td_create(0, nullptr);
    int r = s264td_decode(h, &au, &info, nullptr, nullptr);
    // Deleted before r is tested, so the early return after a failed decode leaves no handle
    // behind.
    s264td_delete(h);
    if (r != 0) {
      state.SkipWithError("decode failed");
      return;
    }
  }
}

BENCHMARK_CAPTURE(decode, cavlc_1920x1080, "cavlc_1920x1080.264")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, cabac_1920x1080, "cabac_1920x1080.264")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, cavlc_cam_1920x1080, "cavlc_cam_1920x1080.264")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, cabac_cam_1920x1080, "cabac_cam_1920x1080.264")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, cavlc_640x360, "cavlc_640x360.264")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, cabac_640x360, "cabac_640x360.264")->Unit(benchmark::kMillisecond);

}  // namespace
