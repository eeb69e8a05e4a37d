// The Matroska, ASF and Ogg readers' main road on one-hour clips as the
// front end drives them: create, open the first stream of video (Ogg: the
// Vorbis stream), seek to the middle, read one frame. Clips come from
// MKV_BENCH_FILE, ASF_BENCH_FILE, ASF_NOINDEX_BENCH_FILE and OGG_BENCH_FILE
// when set (bench_vs_ffprobe.sh makes them with ffmpeg), else they are built
// here: a Matroska file with Cues and no SeekHead (10 frames a second, a
// Cluster and a cue point a second), an ASF file of one frame a packet with
// and without its Simple Index, and an Ogg Vorbis file of 43 packets a page.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "asf_build.h"
#include "mem_table.h"
#include "mkv_build.h"
#include "ogg_build.h"
#include "sreaders/smkvd.h"
#include "sreaders/soggd.h"
#include "sreaders/swmfd.h"

namespace {
// Times opening, seeking and reading one frame with three container readers, over clips held in
// memory so that file access stays outside the loops. A clip function prefers the file named by
// its environment variable and builds a clip if that yields no bytes. The benchmarks keep their
// clip in a static, so it is made once, on first use. Each iteration creates a new reader over the
// shared bytes, seeks to half the duration, asks for the frame's size, fetches the frame and
// deletes the reader.
std::vector<uint8_t> from_env(const char *name) {
  std::vector<uint8_t> out;
  const char *path = getenv(name);
  if (path == nullptr) return out;
  FILE *f = fopen(path, "rb");
  if (f == nullptr) return out;
  // The loop below ends when fread returns 0, on a read error as well as at the end of the file,
  // so an error leaves the bytes read so far.
  uint8_t buf[1 << 16];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  fclose(f);
  return out;
}

std::vector<uint8_t> mkv_clip() {
  std::vector<uint8_t> env = from_env("MKV_BENCH_FILE");
  if (!env.empty()) return env;
  mkv_file f;
  f.seekhead = false;
  f.tracks = {mkv_track{}};
  f.tracks[0].codec = "V_MPEG4/ISO/ASP";
  // In milliseconds, and it has to match the 3600 clusters of 1000 ms built below.
  f.duration = 3600000;
  for (int s = 0; s < 3600; ++s) {
    bytes blocks;
    for (int k = 0; k < 10; ++k) {
      // Block times are relative to their cluster and stored in 16 signed bits; here they run from
      // 0 to 900 ms. The first block of a cluster is flagged as a key frame and is larger, 600
      // bytes against 120.
      append(blocks, simple_block(1, static_cast<int16_t>(k * 100), k == 0 ? 0x80 : 0,
                                  bytes(k == 0 ? 600 : 120, 0x42)));
    }
    f.clusters.push_back({static_cast<uint64_t>(s) * 1000, blocks});
    // s is also the cluster's index in f.clusters, since one cluster is pushed per pass.
    f.cue_points.push_back({static_cast<uint64_t>(s) * 1000, s});
  }
  return build_mkv(f);
}

std::vector<uint8_t> asf_clip(bool index) {
  std::vector<uint8_t> env = from_env(index ? "ASF_BENCH_FILE" : "ASF_NOINDEX_BENCH_FILE");
  if (!env.empty()) return env;
  asf_file_spec f;
  f.packet_size = 800;
  f.streams = {asf_video(1, "WMV2", {1, 2, 3, 4})};
  const int frames = 10 * 3600;
  // In units of 100 ns: 36,000 frames of 1,000,000 units make 36,000,000,000, or 3600 s. That
  // exceeds 32 bits, so the widening comes before the multiplication.
  f.play_100ns = uint64_t{frames} * 1000000;
  f.packets.reserve(frames);
  for (int k = 0; k < frames; ++k) {
    asf_payload_spec p;
    // One key frame every 20 frames, which is every 2 s at 100 ms a frame.
    p.key = k % 20 == 0;
    p.object = static_cast<uint32_t>(k);
    abytes data(p.key ? 600 : 120, 0x42);
    p.replicated = rep8(static_cast<uint32_t>(data.size()), static_cast<uint32_t>(k * 100));
    p.data = data;
    f.packets.push_back(asf_packet_spec{static_cast<uint32_t>(k * 100), {p}});
  }
  if (index) {
    // Integer division rounds down to the key frame at or before each second: s = 3 gives 30 / 20
    // * 20 = 20, and s = 4 gives 40. With one frame a packet, the frame number is also the packet
    // number.
    for (int s = 0; s <= 3600; ++s) f.index.push_back(static_cast<uint32_t>(s * 10 / 20 * 20));
  }
  return build_asf(f);
}

void BM_Matroska(benchmark::State &state) {
  static const std::vector<uint8_t> bytes = mkv_clip();
  sthmb_memsrc mem{const_cast<uint8_t *>(bytes.data()), static_cast<int64_t>(bytes.size())};
  mfal_ops ops = sreader_mem_table(&mem);
  for (auto _ : state) {
    smkvd_info info;
    smkvd *d = smkvd_create(&ops, nullptr, &info, nullptr);
    smkvds *s = d != nullptr ? smkvds_open(d, 0, nullptr) : nullptr;
    int64_t t = info.duration / 2, at = 0;
    int size = 0;
    // The stream is tested first, so a failed open makes no further calls on it. The read passes
    // no buffer and only collects the size; the frame itself is fetched below.
    if (s == nullptr || smkvds_seek(s, &t, &at, 0) != 0 ||
        smkvds_get_frm(s, nullptr, 0, &size, nullptr, nullptr) != 0) {
      state.SkipWithError("open or seek failed");
      smkvd_delete(d);
      return;
    }
    // The extra byte keeps data() non-null for a frame of size 0, so the second call can't look
    // like another size query.
    std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
    smkvds_get_frm(s, buf.data(), size, &size, nullptr, nullptr);
    benchmark::DoNotOptimize(buf.data());
    // Dividing by 1e7 turns 100 ns units into seconds. In the built clip the middle is 1800 s,
    // where a cluster starts with a key frame.
    state.counters["key_frame_s"] = static_cast<double>(at) / 1e7;
    smkvd_delete(d);
  }
}
BENCHMARK(BM_Matroska)->Unit(benchmark::kMicrosecond);

void asf_road(benchmark::State &state, const std::vector<uint8_t> &bytes) {
  sthmb_memsrc mem{const_cast<uint8_t *>(bytes.data()), static_cast<int64_t>(bytes.size())};
  mfal_ops ops = sreader_mem_table(&mem);
  for (auto _ : state) {
    swmfd_info info;
    swmfd *d = swmfd_create(&ops, nullptr, &info, nullptr);
    // A file from the environment may list audio first, so the stream kinds are searched. If no
    // video is found, video ends up equal to stream_count, and that index is what swmfds_open
    // receives.
    int video = 0;
    while (d != nullptr && video < info.stream_count && info.kind[video] != SWMFD_KIND_VIDEO) {
      ++video;
    }
    swmfds *s = d != nullptr ? swmfds_open(d, video, nullptr) : nullptr;
    int64_t t = info.duration / 2, at = 0;
    int size = 0;
    if (s == nullptr || swmfds_seek(s, &t, &at, 0) != 0 ||
        swmfds_get_frm(s, nullptr, 0, &size, nullptr, nullptr, nullptr) != 0) {
      state.SkipWithError("open or seek failed");
      swmfd_delete(d);
      return;
    }
    std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
    swmfds_get_frm(s, buf.data(), size, &size, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(buf.data());
    state.counters["key_frame_s"] = static_cast<double>(at) / 1e7;
    swmfd_delete(d);
  }
}

void BM_AsfIndexed(benchmark::State &state) {
  static const std::vector<uint8_t> bytes = asf_clip(true);
  asf_road(state, bytes);
}
BENCHMARK(BM_AsfIndexed)->Unit(benchmark::kMicrosecond);

// Differs from BM_AsfIndexed only in the clip, so the gap between them shows what the index is
// worth, provided that files set through the environment have the same content.
void BM_AsfCrawl(benchmark::State &state) {
  static const std::vector<uint8_t> bytes = asf_clip(false);
  asf_road(state, bytes);
}
BENCHMARK(BM_AsfCrawl)->Unit(benchmark::kMicrosecond);

// A page holds 43 * 1024 = 44,032 samples, slightly under a second, so 3605 pages come to about
// 3599.4 s.
std::vector<uint8_t> ogg_clip() {
  std::vector<uint8_t> env = from_env("OGG_BENCH_FILE");
  if (!env.empty()) return env;
  // 3600 s at 44,100 Hz in packets of 1024 samples, 43 a page.
  return vorbis_file(1, 3605, 43);
}

void BM_OggVorbis(benchmark::State &state) {
  static const std::vector<uint8_t> bytes = ogg_clip();
  sthmb_memsrc mem{const_cast<uint8_t *>(bytes.data()), static_cast<int64_t>(bytes.size())};
  mfal_ops ops = sreader_mem_table(&mem);
  const int64_t unknown = 0;
  for (auto _ : state) {
    soggd_info info;
    soggd *d = soggd_create(&ops, &unknown, &info, nullptr);
    soggds *s = d != nullptr ? soggds_open(d, 0, nullptr) : nullptr;
    int64_t t = info.duration / 2, at = 0;
    int size = 0;
    if (s == nullptr || soggds_seek(s, &t, &at, 0) != 0 ||
        soggds_get_frm(s, nullptr, 0, &size, nullptr, nullptr) != 0) {
      state.SkipWithError("open or seek failed");
      soggds_close(s);
      soggd_delete(d);
      return;
    }
    std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
    soggds_get_frm(s, buf.data(), size, &size, nullptr, nullptr);
    benchmark::DoNotOptimize(buf.data());
    state.counters["page_s"] = static_cast<double>(at) / 1e7;
    // The stream is closed before the reader it was opened from, in the same order as on the
    // failure path.
    soggds_close(s);
    soggd_delete(d);
  }
}
BENCHMARK(BM_OggVorbis)->Unit(benchmark::kMicrosecond);
}  // namespace
