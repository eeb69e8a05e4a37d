// One JPEG file (JPEG_BENCH_FILE) decoded per iteration by ours to a 320x240
// YUV420 thumbnail, through the decoder's entry points, and, in the same
// process, by libjpeg-turbo at scale 1/8 from the same memory: raw component
// planes (no upsampling, no colour conversion: the work ours does before its
// resize), and YCbCr scanlines as its ordinary output. Its SIMD code is on
// unless JSIMD_FORCENONE=1 is set for the process. Each benchmark reports
// page faults per picture.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "sjpg/sjpgd.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

// Times two JPEG decoders on the same bytes, which are read once on first use and kept for the
// life of the process. An unset variable or unreadable file gives an empty vector, and the
// benchmarks then skip. turbo_bench runs turbo_decode in raw or scanline mode, and libjpeg's fatal
// errors come back from it as false by way of longjmp. Both sides take the fault count just before
// their loop and pass it to report_faults afterwards.
const std::vector<uint8_t> &file() {
  static const std::vector<uint8_t> data = [] {
    const char *path = std::getenv("JPEG_BENCH_FILE");
    if (path == nullptr) return std::vector<uint8_t>();
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
  }();
  return data;
}

// Counts minor and major faults of the whole process since it started, so only the difference
// between two calls is of use.
long faults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt + u.ru_majflt;
}

// kAvgIterations divides by the iteration count: 500 new faults over 100 iterations are reported
// as 5.
void report_faults(benchmark::State &state, long before) {
  state.counters["faults"] = benchmark::Counter(static_cast<double>(faults() - before),
                                                benchmark::Counter::kAvgIterations);
}

void BM_Ours320x240(benchmark::State &state) {
  const std::vector<uint8_t> &data = file();
  if (data.empty()) {
    state.SkipWithError("set JPEG_BENCH_FILE to a JPEG file");
    return;
  }
  // The vectors are zero-filled here, which touches their pages before the fault count is taken,
  // so first use of the output isn't charged to the decoder.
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
  src.picture.data = const_cast<uint8_t *>(data.data());
  src.picture.length = static_cast<int64_t>(data.size());
  const long before = faults();
  for (auto _ : state) {
    int err = 0;
    void *h = sjpgd_create(&src, nullptr, &err);
    sthmb_still_result res{};
    if (h == nullptr || sjpgd_decode(h, &dst, &res) != 0 || !res.done) {
      sjpgd_delete(h);
      state.SkipWithError("decode failed");
      // Leaves the loop rather than the function, so that sjpg_deinit still pairs with sjpg_init.
      break;
    }
    sjpgd_delete(h);
    benchmark::DoNotOptimize(y.data());
  }
  report_faults(state, before);
  sjpg_deinit();
}
BENCHMARK(BM_Ours320x240)->Unit(benchmark::kMillisecond);

// mgr has to stay the first member: libjpeg keeps only a pointer to it, and turbo_fail casts that
// pointer back to TurboError to reach jump.
struct TurboError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg does not allow error_exit to return, and its default handler ends the process. The jump
// lands at the setjmp in turbo_decode, which must still be on the stack.
void turbo_fail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<TurboError *>(cinfo->err)->jump, 1);
}

// One decode at scale 1/8; raw: component planes, else YCbCr scanlines.
bool turbo_decode(const std::vector<uint8_t> &data, bool raw, std::vector<uint8_t> *out) {
  jpeg_decompress_struct cinfo;
  TurboError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  // Set after jpeg_std_error, which fills in the default handlers and would overwrite this one.
  err.mgr.error_exit = turbo_fail;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char *>(data.data()),
               static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  // These settings belong between jpeg_read_header, which resets them to defaults, and
  // jpeg_start_decompress, which acts on them. At 1/8, a 1920x1080 picture comes out as 240x135.
  cinfo.scale_num = 1;
  cinfo.scale_denom = 8;
  cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_YCbCr;
  cinfo.raw_data_out = raw ? TRUE : FALSE;
  jpeg_start_decompress(&cinfo);
  if (raw) {
    // Rows per call: each component's sampling times its reduced block size.
    const int nc = cinfo.num_components;
    // For 4:2:0 at 1/8 this is 2 * 1 = 2 rows. Luma supplies 2 * 1; chroma also supplies 1 * 2,
    // because libjpeg enlarges subsampled chroma in the inverse DCT where it can. Sizes below
    // therefore use each component's own DCT_scaled_size.
    const int lines = cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size;
    std::vector<std::vector<JSAMPROW>> rows(static_cast<size_t>(nc));
    std::vector<JSAMPARRAY> arrays(static_cast<size_t>(nc));
    size_t need = 0;
    for (int c = 0; c < nc; ++c) {
      const jpeg_component_info &ci = cinfo.comp_info[c];
      need += static_cast<size_t>(ci.width_in_blocks) * ci.DCT_scaled_size * ci.v_samp_factor *
              ci.DCT_scaled_size;
    }
    // Must come before the row pointers are taken, since growing the vector can move it. The size
    // is kept between calls, so later iterations reuse the storage.
    if (out->size() < need) out->resize(need);
    size_t at = 0;
    for (int c = 0; c < nc; ++c) {
      const jpeg_component_info &ci = cinfo.comp_info[c];
      // Raw rows hold whole blocks, so the pitch follows the block count: 1922 luma samples need
      // 241 blocks, not 240.25.
      const size_t pitch = static_cast<size_t>(ci.width_in_blocks) * ci.DCT_scaled_size;
      rows[c].resize(static_cast<size_t>(ci.v_samp_factor * ci.DCT_scaled_size));
      for (JSAMPROW &r : rows[c]) {
        r = out->data() + at;
        at += pitch;
      }
      arrays[c] = rows[c].data();
    }
    // Each call advances output_scanline and overwrites the same rows, so the buffer holds one row
    // group, not the picture.
    while (cinfo.output_scanline < cinfo.output_height)
      jpeg_read_raw_data(&cinfo, arrays.data(), static_cast<JDIMENSION>(lines));
  } else {
    const size_t pitch = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
    if (out->size() < pitch) out->resize(pitch);
    JSAMPROW row = out->data();
    while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

void turbo_bench(benchmark::State &state, bool raw) {
  const std::vector<uint8_t> &data = file();
  if (data.empty()) {
    state.SkipWithError("set JPEG_BENCH_FILE to a JPEG file");
    return;
  }
  std::vector<uint8_t> out;
  const long before = faults();
  for (auto _ : state) {
    if (!turbo_decode(data, raw, &out)) {
      state.SkipWithError("libjpeg-turbo decode failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  report_faults(state, before);
}

void BM_TurboRawScale8(benchmark::State &state) {
  turbo_bench(state, true);
}
BENCHMARK(BM_TurboRawScale8)->Unit(benchmark::kMillisecond);

void BM_TurboYccScale8(benchmark::State &state) {
  turbo_bench(state, false);
}
BENCHMARK(BM_TurboYccScale8)->Unit(benchmark::kMillisecond);

}  // namespace
