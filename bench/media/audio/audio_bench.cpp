// The audio readers' costs: sthmb_open with its details on one-hour files
// (AUDIO_BENCH_DIR, made by bench_vs_ffprobe.sh: VBR MP3 without an Xing
// header, which scans every frame; constant-rate MP3; ADTS, which scans
// every frame; FLAC; AMR), and the frame-sync scan over 100 MB of random
// bytes, through the buffered file access alone and through the MPEG audio
// reader's frame search.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "mem_table.h"
#include "sreaders/fal.h"
#include "sreaders/smp123fd.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_ctx.h"

namespace {
// The audio glue registers itself when its object is linked: link it in.
int (*const volatile kAudioGlue[])(sthmb_ctx *, sthmb_details *) = {
    sthmb_mp123_open, sthmb_flac_open, sthmb_aac_open, sthmb_amr_open, sthmb_wav_open};

constexpr size_t kScanBytes = 100u << 20;

// Random bytes without the markers that end or divert a search ("TAG",
// "APE", "ID3"), so that the whole buffer is scanned.
const std::vector<uint8_t> &random_bytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(kScanBytes);
    std::mt19937 rng(12345);
    for (auto &x : b) {
      uint8_t v = static_cast<uint8_t>(rng());
      x = v == 'T' || v == 'A' || v == 'I' ? 0x55 : v;
    }
    return b;
  }();
  return bytes;
}

void BM_FalSyncScan(benchmark::State &state) {
  const std::vector<uint8_t> &bytes = random_bytes();
  sthmb_memsrc mem{const_cast<uint8_t *>(bytes.data()), static_cast<int64_t>(bytes.size())};
  mfal_ops ops = sreader_mem_table(&mem);
  for (auto _ : state) {
    fal f;
    if (smp123f_fal_create(&f, &ops, 4096) != 0) {
      state.SkipWithError("create failed");
      return;
    }
    uint32_t syncs = 0;
    while (fal_fill(&f) >= 4) {
      if ((smp123f_fal_peek4(&f, 0) >> 21) == 0x7FF) ++syncs;
      smp123f_fal_skip(&f, 1);
    }
    benchmark::DoNotOptimize(syncs);
    smp123f_fal_delete(&f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_FalSyncScan)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Mp3FrameSearch(benchmark::State &state) {
  const std::vector<uint8_t> &bytes = random_bytes();
  sthmb_memsrc mem{const_cast<uint8_t *>(bytes.data()), static_cast<int64_t>(bytes.size())};
  mfal_ops ops = sreader_mem_table(&mem);
  const int64_t hint = 0;
  for (auto _ : state) {
    smp123fd_info info;
    int err = 0;
    smp123fd *d = smp123fd_create(&ops, &hint, &info, &err);
    smp123fd_delete(d);  // random bytes hold no frame run: the whole file is searched
    benchmark::DoNotOptimize(err);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_Mp3FrameSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenHourFile(benchmark::State &state, const char *name) {
  const char *dir = getenv("AUDIO_BENCH_DIR");
  if (dir == nullptr || kAudioGlue[0] == nullptr) {
    state.SkipWithError("AUDIO_BENCH_DIR not set (bench_vs_ffprobe.sh sets it)");
    return;
  }
  std::string path = std::string(dir) + "/" + name;
  for (auto _ : state) {
    sthmb_details d;
    int err = 0;
    sthmb_ctx *ctx = sthmb_open(path.c_str(), &d, &err);
    if (ctx == nullptr) {
      state.SkipWithError("open failed");
      return;
    }
    benchmark::DoNotOptimize(d.duration);
    sthmb_close(ctx);
  }
}
BENCHMARK_CAPTURE(BM_OpenHourFile, vbr_mp3, "hour_vbr.mp3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenHourFile, cbr_mp3, "hour_cbr.mp3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenHourFile, adts, "hour.aac")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenHourFile, flac, "hour.flac")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenHourFile, amr, "hour.amr")->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
