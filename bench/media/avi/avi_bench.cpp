// The AVI reader's main road on a one-hour clip as the front end drives it:
// create with the legacy index for seeking only, open the video stream, seek
// to the key frame at or before the middle, read one frame. The clip is
// AVI_BENCH_FILE when set (bench_vs_ffprobe.sh makes one with ffmpeg), else
// one built here: 10 frames a second with an audio chunk beside each, a key
// frame every 2 s, and its idx1.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "avi_build.h"
#include "mem_table.h"
#include "sreaders/savid.h"

namespace {
std::vector<uint8_t> clip() {
  std::vector<uint8_t> out;
  if (const char *path = getenv("AVI_BENCH_FILE")) {
    FILE *f = fopen(path, "rb");
    if (f != nullptr) {
      uint8_t buf[1 << 16];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
      fclose(f);
      return out;
    }
  }
  const int frames = 10 * 3600;
  avi_stream_spec v;
  v.length = frames;
  v.format = avi_bih(176, 144, "XVID");
  avi_stream_spec a;
  a.type = "auds";
  a.handler = "\x01\0\0\0";
  a.scale = 2;
  a.rate = 16000;
  a.sample_size = 2;
  a.format = avi_wfx(1, 1, 8000, 16000, 2, 16);
  std::vector<avi_chunk_spec> chunks;
  chunks.reserve(2 * frames);
  for (int k = 0; k < frames; ++k) {
    bool key = k % 20 == 0;
    chunks.push_back({"00dc", avi_vop(key, key ? 64 : 24), key});
    chunks.push_back({"01wb", bytes(32, 0), true});
  }
  return avi_file(avi_avih(100000, frames, 2, 176, 144), {v, a}, chunks);
}

void BM_OpenSeekFrame(benchmark::State &state) {
  static const std::vector<uint8_t> bytes = clip();
  sthmb_memsrc mem{const_cast<uint8_t *>(bytes.data()), static_cast<int64_t>(bytes.size())};
  mfal_ops ops = sreader_mem_table(&mem);
  for (auto _ : state) {
    savid_info info;
    int mode = SAVID_MODE_SEEKONLY;
    savid *d = savid_create(&ops, &mode, &info, nullptr);
    if (d == nullptr) {
      state.SkipWithError("create failed");
      return;
    }
    savids *s = savids_open(d, 0, nullptr);
    int64_t t = info.duration / 2, at = 0;
    int size = 0;
    if (s == nullptr || savids_seek(s, &t, &at, 0) != 0 ||
        savids_get_frm(s, nullptr, 0, &size, nullptr, nullptr) != 0) {
      state.SkipWithError("seek failed");
      return;
    }
    std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
    savids_get_frm(s, buf.data(), size, &size, nullptr, nullptr);
    benchmark::DoNotOptimize(buf.data());
    state.counters["key_frame_s"] = static_cast<double>(at) / 1e7;
    savids_close(s);
    savid_delete(d);
  }
}
BENCHMARK(BM_OpenSeekFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
