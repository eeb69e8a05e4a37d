// One intra picture decoded per iteration on a fresh handle, as the
// thumbnail extraction does it: H.263+ and MPEG-4 Part 2, CIF and 720p,
// with and without AC prediction.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sthmb/sthmb_video.h"

namespace {

// A file that cannot be opened yields an empty vector, since the iterator over a failed stream
// ends at once; decode() tests for that.
std::vector<uint8_t> stream(const char *name) {
  std::ifstream f(std::string(H263_MPEG4_BENCH_STREAMS) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// One row per codec, so a single benchmark body serves both. The handle is untyped: pass it only
// to functions of the row that created it.
struct Decoder {
  void *(*create)(int, int *);
  int (*decode)(void *, const bitb *, sthmbcd_info *, sthmbc_dbuf *, sthmbcd_out *);
  void (*destroy)(void *);
};

const Decoder kH263 = {s263td_create, s263td_decode, s263td_delete};
const Decoder kMpeg4 = {smp4vtd_create, smp4vtd_decode, smp4vtd_delete};

void decode(benchmark::State &state, const Decoder *d, const char *name) {
  std::vector<uint8_t> es = stream(name);
  if (es.empty()) {
    state.SkipWithError("stream missing");
    return;
  }
  // au only points into es, which therefore has to stay alive and unresized throughout the loop.
  bitb au{};
  au.data = es.data();
  au.length = static_cast<int64_t>(es.size());
  sthmbcd_info info{};
  for (auto _ : state) {
    void *h = d->create(0, nullptr);
    int r = d->decode(h, &au, &info, nullptr, nullptr);
    // Deleted before r is tested, so the error return below leaks no handle.
    d->destroy(h);
    if (r != 0) {
      state.SkipWithError("decode failed");
      return;
    }
  }
}

// The name token becomes the suffix of the reported benchmark, for example decode/h263p_352x288,
// so it must be unique among these lines.
#define STREAM(dec, name, file) \
  BENCHMARK_CAPTURE(decode, name, &dec, file)->Unit(benchmark::kMillisecond)

STREAM(kH263, h263p_352x288, "h263p_352x288.263");
STREAM(kH263, h263p_aic_352x288, "h263p_aic_352x288.263");
STREAM(kH263, h263p_1280x720, "h263p_1280x720.263");
STREAM(kH263, h263p_aic_1280x720, "h263p_aic_1280x720.263");
STREAM(kMpeg4, mpeg4_352x288, "mpeg4_352x288.m4v");
STREAM(kMpeg4, mpeg4_acpred_352x288, "mpeg4_acpred_352x288.m4v");
STREAM(kMpeg4, mpeg4_1280x720, "mpeg4_1280x720.m4v");
STREAM(kMpeg4, mpeg4_acpred_1280x720, "mpeg4_acpred_1280x720.m4v");

}  // namespace
