// One PNG file per benchmark (PNG_BENCH_DIR/<name>.png, made by
// compare_png.py) decoded per iteration in this process, from the same bytes
// in memory: by ours to a 320x240 thumbnail in the picture's own pixel
// format, and by libpng to the whole picture at full size (palette expanded,
// 16-bit samples cut to 8, interlaced passes combined: the work a thumbnail
// needs before its resize), one row buffer per row of the picture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qorvcmn/simgp_csc.h"
#include "spng/spngd.h"
#include "still_dbuf.h"

#ifdef PNG_BENCH_HAVE_LIBPNG
#include <png.h>
#endif

namespace {

std::vector<uint8_t> load(const char *name) {
  const char *dir = std::getenv("PNG_BENCH_DIR");
  std::ifstream in(std::string(dir ? dir : ".") + "/" + name + ".png", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int bytes_per_pixel(int format) {
  switch (format) {
    case SIMGP_CS_RGBA8888:
      return 4;
    case SIMGP_CS_RGB888:
      return 3;
    case SIMGP_CS_YA88:
      return 2;
    default:
      return 1;
  }
}

void ours(benchmark::State &state, const char *name) {
  const std::vector<uint8_t> file = load(name);
  if (file.empty()) return state.SkipWithError("no picture: run compare_png.py");
  std::vector<uint8_t> copy, px;
  for (auto _ : state) {
    // The decoder works in its source: a fresh copy each time, outside the
    // timing, as libpng's side reads the same bytes without one.
    state.PauseTiming();
    copy = file;
    state.ResumeTiming();
    spng_init();
    sthmb_still_src src{};
    src.picture.data = copy.data();
    src.picture.length = static_cast<int64_t>(copy.size());
    spngd_info info{};
    int err = 0;
    void *dec = spngd_create(&src, &info, &err);
    if (dec == nullptr) return state.SkipWithError("create failed");
    sthmbc_dbuf dst = still_test::dbuf(px, 320, 240, info.format, bytes_per_pixel(info.format));
    sthmb_still_result res{};
    const int rc = spngd_decode(dec, 0, &dst, &res);
    spngd_delete(dec);
    spng_deinit();
    if (rc != 0) return state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(px.data());
  }
}

#ifdef PNG_BENCH_HAVE_LIBPNG
struct Reader {
  const uint8_t *at, *end;
};

void read_bytes(png_structp p, png_bytep out, png_size_t n) {
  Reader *r = static_cast<Reader *>(png_get_io_ptr(p));
  if (static_cast<size_t>(r->end - r->at) < n) png_error(p, "short file");
  std::memcpy(out, r->at, n);
  r->at += n;
}

bool libpng_decode(const std::vector<uint8_t> &file, std::vector<uint8_t> *px) {
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_read_struct(&p, &info, nullptr);
    return false;
  }
  Reader r{file.data(), file.data() + file.size()};
  png_set_read_fn(p, &r, read_bytes);
  png_read_info(p, info);
  png_set_expand(p);
  png_set_strip_16(p);
  png_set_interlace_handling(p);
  png_read_update_info(p, info);
  const png_uint_32 h = png_get_image_height(p, info);
  const size_t pitch = png_get_rowbytes(p, info);
  px->resize(pitch * h);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = px->data() + pitch * y;
  png_read_image(p, rows.data());
  png_read_end(p, nullptr);
  png_destroy_read_struct(&p, &info, nullptr);
  return true;
}

void libpng(benchmark::State &state, const char *name) {
  const std::vector<uint8_t> file = load(name);
  if (file.empty()) return state.SkipWithError("no picture: run compare_png.py");
  std::vector<uint8_t> px;
  for (auto _ : state) {
    if (!libpng_decode(file, &px)) return state.SkipWithError("libpng failed");
    benchmark::DoNotOptimize(px.data());
  }
}
#endif

#define PNG_CASE(name)                                                 \
  BENCHMARK_CAPTURE(ours, name, #name)->Unit(benchmark::kMillisecond); \
  PNG_PEER(name)
#ifdef PNG_BENCH_HAVE_LIBPNG
#define PNG_PEER(name) BENCHMARK_CAPTURE(libpng, name, #name)->Unit(benchmark::kMillisecond);
#else
#define PNG_PEER(name)
#endif

PNG_CASE(rgb)
PNG_CASE(rgba)
PNG_CASE(palette)
PNG_CASE(rgb16)
PNG_CASE(rgb_interlaced)

}  // namespace
