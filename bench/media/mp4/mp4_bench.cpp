// The MP4 reader's main road on a one-hour clip: create, open the video
// track, seek to the key frame at or before the middle, read one frame.
// The clip is MP4_BENCH_FILE when set (bench_vs_ffprobe.sh makes one with
// ffmpeg), else one built here: 15 frames a second, a key frame every 2 s,
// chunks of 1 to 7 frames in a repeating irregular pattern.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "mem_table.h"
#include "mp4_build.h"
#include "sreaders/smp4fd.h"

namespace {
std::vector<uint8_t> clip() {
  std::vector<uint8_t> out;
  if (const char *path = getenv("MP4_BENCH_FILE")) {
    FILE *f = fopen(path, "rb");
    if (f != nullptr) {
      uint8_t buf[1 << 16];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
      fclose(f);
      return out;
    }
  }
  mp4_track_spec t;
  t.codec = "s263";
  t.nal_len = 0;
  t.timescale = 15;
  t.delta = 1;
  const int frames = 15 * 3600;
  for (int k = 0; k < frames; ++k) {
    bool key = k % 30 == 0;
    t.samples.push_back({0, 0, static_cast<uint8_t>(key ? 0x80 : 0x81), 0x02, 0x1C, 0, 0, 0});
    if (key) t.sync.push_back(static_cast<uint32_t>(k));
  }
  static const uint32_t kPattern[] = {3, 1, 4, 1, 5, 7, 2, 6};
  uint32_t chunk = 1;
  for (int k = 0, r = 0; k < frames; ++r) {
    uint32_t n = kPattern[r % 8];
    t.runs.push_back({chunk, n});  // one chunk per run: an irregular table
    chunk += 1;
    k += static_cast<int>(n);
  }
  return build_mp4(t);
}

void BM_OpenSeekFrame(benchmark::State &state) {
  static const std::vector<uint8_t> bytes = clip();
  sthmb_memsrc mem{const_cast<uint8_t *>(bytes.data()), static_cast<int64_t>(bytes.size())};
  mfal_ops ops = sreader_mem_table(&mem);
  for (auto _ : state) {
    smp4fd_info info;
    smp4fd *d = smp4fd_create(&ops, nullptr, &info, nullptr);
    if (d == nullptr) {
      state.SkipWithError("create failed");
      return;
    }
    smp4fds *s = smp4fds_open(d, 0, nullptr);
    int64_t t = info.duration / 2, at = 0;
    int size = 0;
    if (s == nullptr || smp4fds_seek(s, &t, &at, 0) != 0 ||
        smp4fds_get_frm(s, nullptr, 0, &size, nullptr, nullptr) != 0) {
      state.SkipWithError("seek failed");
      return;
    }
    std::vector<uint8_t> buf(static_cast<size_t>(size));
    smp4fds_get_frm(s, buf.data(), size, &size, nullptr, nullptr);
    benchmark::DoNotOptimize(buf.data());
    state.counters["key_frame_s"] = static_cast<double>(at) / 1e7;
    smp4fds_close(s);
    smp4fd_delete(d);
  }
}
BENCHMARK(BM_OpenSeekFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
