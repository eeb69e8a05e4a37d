// The FLV reader's main road on a one-hour clip as the front end drives it:
// create (duration worked out), open the video stream, seek to the key frame
// at or before the middle, read one frame; once with the metadata's
// key-frame index (a table look-up) and once without (the byte estimate,
// resynchronisation and a tag walk). The clips are FLV_BENCH_INDEXED and
// FLV_BENCH_PLAIN when set (bench_vs_ffprobe.sh makes them with ffmpeg),
// else built here: Sorenson frames at 10 a second with a key frame every
// 2 s and an audio tag beside each.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "flv_build.h"
#include "mem_table.h"
#include "sreaders/sflvd.h"

namespace {
bytes from_file(const char *env) {
  bytes out;
  const char *path = getenv(env);
  FILE *f = path != nullptr ? fopen(path, "rb") : nullptr;
  if (f == nullptr) return out;
  uint8_t buf[1 << 16];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  fclose(f);
  return out;
}

bytes built(bool indexed) {
  const uint32_t frames = 10 * 3600;
  std::vector<bytes> tags;
  std::vector<double> times, positions;
  int64_t at = 0;  // from the first media tag
  for (uint32_t k = 0; k < frames; ++k) {
    bool key = k % 20 == 0;
    bytes v = flv_tag(9, k * 100, flv_sorenson(key, 176, 144, bytes(key ? 600 : 120, 0x5A)));
    if (key) {
      times.push_back(k / 10.0);
      positions.push_back(static_cast<double>(at));
    }
    bytes a = flv_tag(8, k * 100, cat({{0x3E}, bytes(64, 0)}));
    at += static_cast<int64_t>(v.size() + a.size());
    tags.push_back(cat({v, a}));
  }
  bytes props = amf_prop("duration", amf_num(frames / 10.0));
  bytes meta;
  for (int pass = 0; pass < 2; ++pass) {
    bytes index;
    if (indexed) {
      index = amf_prop("keyframes",
                       amf_object(cat({amf_prop("times", amf_num_array(times)),
                                       amf_prop("filepositions", amf_num_array(positions))})));
    }
    meta = flv_tag(18, 0, flv_meta(amf_ecma(2, cat({props, index}))));
    // Positions count from the file's start: shift them once the script
    // tag's size is known (it does not change with the values).
    if (pass == 0) {
      for (double &p : positions) p += 13 + static_cast<double>(meta.size());
    }
  }
  bytes f = cat({flv_header(5), meta});
  for (const bytes &t : tags) f.insert(f.end(), t.begin(), t.end());
  return f;
}

void run(benchmark::State &state, const bytes &clip) {
  sthmb_memsrc mem{const_cast<uint8_t *>(clip.data()), static_cast<int64_t>(clip.size())};
  mfal_ops ops = sreader_mem_table(&mem);
  for (auto _ : state) {
    sflvd_info info;
    int64_t unknown = 0;
    sflvd *d = sflvd_create(&ops, &unknown, &info, nullptr);
    if (d == nullptr) {
      state.SkipWithError("create failed");
      return;
    }
    int video = info.kind[0] == SFLVD_TAG_VIDEO ? 0 : 1;
    sflvds *s = sflvds_open(d, video, nullptr);
    int64_t t = info.duration / 2, reached = 0;
    int size = 0;
    if (s == nullptr || sflvds_seek(s, &t, &reached, 0) != 0 ||
        sflvds_get_frm(s, nullptr, 0, &size, nullptr, nullptr) != 0) {
      state.SkipWithError("seek failed");
      return;
    }
    std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
    sflvds_get_frm(s, buf.data(), size, &size, nullptr, nullptr);
    benchmark::DoNotOptimize(buf.data());
    state.counters["key_frame_s"] = static_cast<double>(reached) / 1e7;
    sflvds_close(s);
    sflvd_delete(d);
  }
}

void BM_WithKeyFrameIndex(benchmark::State &state) {
  static const bytes clip = [] {
    bytes f = from_file("FLV_BENCH_INDEXED");
    return f.empty() ? built(true) : f;
  }();
  run(state, clip);
}
BENCHMARK(BM_WithKeyFrameIndex)->Unit(benchmark::kMicrosecond);

void BM_WithoutKeyFrameIndex(benchmark::State &state) {
  static const bytes clip = [] {
    bytes f = from_file("FLV_BENCH_PLAIN");
    return f.empty() ? built(false) : f;
  }();
  run(state, clip);
}
BENCHMARK(BM_WithoutKeyFrameIndex)->Unit(benchmark::kMicrosecond);
}  // namespace
