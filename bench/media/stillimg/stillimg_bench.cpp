// Decoding whole GIF and BMP files into a thumbnail (or at their own size).
// The files come from the folder in STILLIMG_BENCH_DIR, made by compare.py.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sbmp/sbmpd.h"
#include "sgif/sgifd.h"
#include "still_dbuf.h"

namespace {

// Times whole-file decodes of GIF and BMP pictures from memory. Each benchmark reads its file
// once, before the timed loop, and an iteration then runs init, create, decode, delete and deinit
// on those same bytes, so library setup counts in the result and disk reads do not. A file that
// cannot be opened loads as an empty vector, which skips the benchmark.
std::vector<uint8_t> load(const char *name) {
  const char *dir = std::getenv("STILLIMG_BENCH_DIR");
  std::ifstream in(std::string(dir ? dir : ".") + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void gif(benchmark::State &state, const char *name, int w, int h) {
  std::vector<uint8_t> file = load(name), px;
  if (file.empty()) return state.SkipWithError("no picture: run compare.py");
  for (auto _ : state) {
    // Init and deinit pair up inside the iteration, so no decoder state is carried into the next
    // one.
    sgif_init(nullptr, nullptr, nullptr, nullptr);
    bitb src{};
    src.data = file.data();
    src.length = static_cast<int64_t>(file.size());
    sgifd_info info{};
    int err = 0, done = 0;
    void *dec = sgifd_create(&src, &info, &err);
    if (dec == nullptr) return state.SkipWithError("create failed");
    // The 3 is the bytes per pixel of RGB888: 320x240 needs 230,400 bytes of pixels, 1920x1080
    // needs 6,220,800. px outlives the loop, so its storage can serve later iterations.
    sthmbc_dbuf dst = still_test::dbuf(px, w, h, SIMGP_CS_RGB888, 3);
    sgifd_decode(dec, 0, &dst, &done);
    sgifd_delete(dec);
    sgif_deinit(nullptr);
    benchmark::DoNotOptimize(px.data());
  }
}

void bmp(benchmark::State &state, const char *name, int w, int h) {
  std::vector<uint8_t> file = load(name), px;
  if (file.empty()) return state.SkipWithError("no picture: run compare.py");
  for (auto _ : state) {
    sbmp_init(nullptr, nullptr, nullptr, nullptr);
    // Value-initialised, so the fields of the source not set below are zero.
    sthmb_still_src src{};
    src.picture.data = file.data();
    src.picture.length = static_cast<int64_t>(file.size());
    sbmpd_info info{};
    int err = 0;
    void *dec = sbmpd_create(&src, &info, &err);
    if (dec == nullptr) return state.SkipWithError("create failed");
    sthmbc_dbuf dst = still_test::dbuf(px, w, h, SIMGP_CS_RGB888, 3);
    sthmb_still_result res{};
    sbmpd_decode(dec, &dst, &res);
    sbmpd_delete(dec);
    sbmp_deinit();
    benchmark::DoNotOptimize(px.data());
  }
}

}  // namespace

// The same file runs at two output sizes, so the gap between the pair shows what scaling down
// costs or saves.
BENCHMARK_CAPTURE(gif, gif1080p, "hd.gif", 1920, 1080)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(gif, gif1080p_to_320x240, "hd.gif", 320, 240)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bmp, bmp1080p, "hd.bmp", 1920, 1080)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bmp, bmp1080p_to_320x240, "hd.bmp", 320, 240)->Unit(benchmark::kMillisecond);
