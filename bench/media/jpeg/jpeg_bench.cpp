// One JPEG file (JPEG_BENCH_FILE) decoded to a 320x240 YUV420 thumbnail per
// iteration, through the decoder's entry points.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "sjpg/sjpgd.h"

namespace {

std::vector<uint8_t> load() {
  const char *path = std::getenv("JPEG_BENCH_FILE");
  if (path == nullptr) return {};
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_JpegThumb320x240(benchmark::State &state) {
  static const std::vector<uint8_t> file = load();
  if (file.empty()) {
    state.SkipWithError("set JPEG_BENCH_FILE to a JPEG file");
    return;
  }
  std::vector<uint8_t> y(320 * 240), u(160 * 120), v(160 * 120);
  sthmbc_dbuf dst{};
  uint8_t *planes[3] = {y.data(), u.data(), v.data()};
  for (int i = 0; i < 3; ++i) {
    dst.width[i] = i ? 160 : 320;
    dst.height[i] = i ? 120 : 240;
    dst.pitch[i] = dst.width[i];
    dst.plane[i] = planes[i];
  }
  sjpg_init();
  sthmb_still_src src{};
  src.picture.data = const_cast<uint8_t *>(file.data());
  src.picture.length = static_cast<int64_t>(file.size());
  for (auto _ : state) {
    int err = 0;
    void *h = sjpgd_create(&src, nullptr, &err);
    sthmb_still_result res{};
    if (h == nullptr || sjpgd_decode(h, &dst, &res) != 0 || !res.done) {
      sjpgd_delete(h);
      state.SkipWithError("decode failed");
      break;
    }
    sjpgd_delete(h);
    benchmark::DoNotOptimize(y.data());
  }
  sjpg_deinit();
}
BENCHMARK(BM_JpegThumb320x240)->Unit(benchmark::kMillisecond);

}  // namespace
