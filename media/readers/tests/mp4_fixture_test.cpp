// The MP4 reader on files made by ffmpeg, against ffprobe's packets: sizes,
// times (the reader converts each sample's duration to 100 ns and adds them
// up, so times are those sums, not ffprobe's rounded seconds), key frames
// and bytes; the faststart walk; tags and cover pictures.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include "mem_ops.h"
#include "sreaders/smp4fd.h"

namespace {
struct pkt {
  int64_t dts, dur, size, pos;
  int key;
  int64_t den;
};

std::vector<pkt> packets(const std::string &name) {
  std::vector<pkt> out;
  std::string path = std::string(READERS_FIXTURES) + "/" + name + ".pkt";
  FILE *f = fopen(path.c_str(), "r");
  if (f == nullptr) return out;
  pkt p;
  long long a, b, c, d, e;
  int k;
  while (fscanf(f, "%lld %lld %lld %lld %d %lld", &a, &b, &c, &d, &k, &e) == 6) {
    p = pkt{a, b, c, d, k, e};
    out.push_back(p);
  }
  fclose(f);
  return out;
}

struct reader {
  mem_source src;
  smp4fd *d = nullptr;
  smp4fd_info info{};
  explicit reader(const std::string &file) : src(read_fixture(file)) {
    d = smp4fd_create(&src.ops, nullptr, &info, nullptr);
  }
  ~reader() {
    smp4fd_delete(d);
    EXPECT_EQ(src.open_handles, 0);
  }
};

// The stored form of an access unit: start codes back to 4-byte lengths.
std::vector<uint8_t> to_lengths(const std::vector<uint8_t> &au) {
  std::vector<size_t> starts;
  for (size_t i = 0; i + 4 <= au.size(); ++i) {
    if (au[i] == 0 && au[i + 1] == 0 && au[i + 2] == 0 && au[i + 3] == 1) starts.push_back(i);
  }
  std::vector<uint8_t> out;
  for (size_t j = 0; j < starts.size(); ++j) {
    size_t from = starts[j] + 4;
    size_t to = j + 1 < starts.size() ? starts[j + 1] : au.size();
    uint32_t n = static_cast<uint32_t>(to - from);
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(n >> s));
    out.insert(out.end(), au.begin() + static_cast<long>(from), au.begin() + static_cast<long>(to));
  }
  return out;
}

struct fixture {
  const char *file;
  const char *probe;
  int tracks;
  int video;
  int audio;
  bool h264;
  bool has_sync;
};

class Mp4Fixture : public ::testing::TestWithParam<fixture> {};

TEST_P(Mp4Fixture, PacketsAgreeWithFfprobe) {
  const fixture &fx = GetParam();
  reader r(fx.file);
  ASSERT_NE(r.d, nullptr);
  EXPECT_EQ(r.info.track_count, fx.tracks);
  EXPECT_EQ(r.info.video_count, fx.video);
  EXPECT_EQ(r.info.audio_count, fx.audio);
  std::vector<pkt> want = packets(fx.probe);
  ASSERT_FALSE(want.empty());
  int err = 1;
  smp4fds *s = smp4fds_open(r.d, 0, &err);
  ASSERT_NE(s, nullptr);
  int64_t t = 0;
  for (size_t k = 0; k < want.size(); ++k) {
    int size = -1;
    ASSERT_EQ(smp4fds_get_frm(s, nullptr, 0, &size, nullptr, nullptr), 0) << k;
    std::vector<uint8_t> buf(static_cast<size_t>(size));
    int64_t ts = -1, te = -1;
    ASSERT_EQ(smp4fds_get_frm(s, buf.data(), size, &size, &ts, &te), 0) << k;
    EXPECT_EQ(ts, t) << k;
    t += want[k].dur * 10000000 / want[k].den;
    EXPECT_EQ(te, t) << k;
    std::vector<uint8_t> stored = fx.h264 ? to_lengths(buf) : buf;
    ASSERT_EQ(static_cast<int64_t>(stored.size()), want[k].size) << k;
    std::vector<uint8_t> file(r.src.bytes.begin() + want[k].pos,
                              r.src.bytes.begin() + want[k].pos + want[k].size);
    EXPECT_EQ(stored, file) << k;
  }
  int size;
  EXPECT_EQ(smp4fds_get_frm(s, nullptr, 0, &size, nullptr, nullptr), 1);
  // Key frames: every mode-1 seek lands on the next packet ffprobe flags.
  int64_t zero = 0;
  ASSERT_EQ(smp4fds_seek(s, &zero, nullptr, 0), 0);
  std::vector<int64_t> keys, got;
  int64_t acc = 0;
  for (size_t k = 0; k < want.size(); ++k) {
    if (want[k].key && k > 0) keys.push_back(acc);
    acc += want[k].dur * 10000000 / want[k].den;
  }
  int64_t at;
  int rc;
  while ((rc = smp4fds_seek(s, &zero, &at, 1)) == 0) got.push_back(at);
  // Without a sync table every sample is a sync sample, as ffprobe flags them.
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(got, keys);
  smp4fd_info_vid v{};
  if (fx.video > 0 && smp4fd_get_info_vid(r.d, 0, &v) == 0) {
    EXPECT_EQ(v.has_sync, fx.has_sync);
  }
  smp4fds_close(s);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Mp4Fixture,
    ::testing::Values(fixture{"h264_bframes.mp4", "h264_bframes", 1, 1, 0, true, true},
                      fixture{"h264_moovlast.mp4", "h264_moovlast", 1, 1, 0, true, true},
                      fixture{"h264_intra.mp4", "h264_intra", 1, 1, 0, true, false},
                      fixture{"mpeg4.mp4", "mpeg4", 1, 1, 0, false, true},
                      fixture{"h263_aac.3gp", "h263_aac", 2, 1, 1, false, true},
                      fixture{"mov_aac.mov", "mov_aac", 2, 1, 1, true, true},
                      fixture{"tags_cover.mp4", "tags_cover", 1, 1, 0, true, true},
                      fixture{"audio_cover.m4a", "audio_cover", 1, 0, 1, false, false}),
    [](const auto &info) {
      std::string n = info.param.probe;
      return n;
    });

TEST(Mp4Fixture, StreamDetails) {
  struct {
    const char *file;
    uint32_t codec;
    int media;
    int w, h;
    int64_t duration;  // ffprobe's, in 100 ns: the longest track
  } cases[] = {
      {"h264_bframes.mp4", 0x31637661u /* avc1 */, 104, 96, 64, 20000000},
      {"mpeg4.mp4", 0x3273346Du /* m4s2 */, 102, 96, 64, 20000000},
      {"h263_aac.3gp", 0x33363273u /* s263 */, 103, 176, 144, 20640000},
  };
  for (auto &c : cases) {
    reader r(c.file);
    ASSERT_NE(r.d, nullptr);
    smp4fd_info_vid v{};
    ASSERT_EQ(smp4fd_get_info_vid(r.d, 0, &v), 0);
    EXPECT_EQ(v.codec, c.codec) << c.file;
    EXPECT_EQ(v.media_type, c.media) << c.file;
    EXPECT_EQ(v.width, c.w);
    EXPECT_EQ(v.height, c.h);
    EXPECT_EQ(v.sample_count, 20);
    EXPECT_EQ(r.info.kind[0], 2);
    EXPECT_EQ(r.info.duration, c.duration) << c.file;
    int len = -1;
    ASSERT_EQ(smp4fd_get_format(r.d, 0, nullptr, &len), 0);
    if (c.media == 104) {
      ASSERT_GT(len, 8);
      std::vector<uint8_t> cfg(static_cast<size_t>(len));
      smp4fd_get_format(r.d, 0, cfg.data(), &len);
      EXPECT_EQ(cfg[3], 1);
      EXPECT_EQ(cfg[4] & 0x1F, 7);  // the sequence parameter set first
    }
  }
  reader a("h263_aac.3gp");
  smp4fd_info_aud au{};
  ASSERT_EQ(smp4fd_get_info_aud(a.d, 1, &au), 0);
  EXPECT_EQ(au.codec, 0xFFu);
  EXPECT_EQ(au.media_type, 306);
  EXPECT_EQ(au.sample_rate, 16000);
  EXPECT_EQ(au.channels, 1);
  EXPECT_EQ(au.object_type, 2);
  EXPECT_EQ(a.info.kind[1], 1);
}

TEST(Mp4Fixture, FaststartIsNotReadPastTheMovieBox) {
  reader r("h264_bframes.mp4");
  ASSERT_NE(r.d, nullptr);
  // ftyp, free, moov: the media data region starts where the movie box ends.
  const sfile_region *data = nullptr;
  for (int i = 0; i < r.info.region_count; ++i) {
    if (r.info.regions[i].kind == 0) data = &r.info.regions[i];
  }
  ASSERT_NE(data, nullptr);
  EXPECT_LE(r.src.furthest, data->offset);
  EXPECT_EQ(data->offset + data->size, static_cast<int64_t>(r.src.bytes.size()));
  EXPECT_LT(r.src.bytes_read, static_cast<int64_t>(r.src.bytes.size()) / 2);

  reader last("h264_moovlast.mp4");
  ASSERT_NE(last.d, nullptr);
  EXPECT_EQ(last.info.regions[last.info.region_count - 1].kind, 0);
  EXPECT_EQ(last.info.regions[last.info.region_count - 1].offset, 40);  // after ftyp and free
}

std::string text(const stags_text &t) {
  return t.data != nullptr
             ? std::string(reinterpret_cast<char *>(t.data), static_cast<size_t>(t.len))
             : "";
}

TEST(Mp4Fixture, TagsAndCoverPicture) {
  reader r("tags_cover.mp4");
  ASSERT_NE(r.d, nullptr);
  ASSERT_NE(r.info.tags, nullptr);
  const stags &g = *r.info.tags;
  EXPECT_EQ(text(g.title), "Fixture");
  EXPECT_EQ(g.title.code, STAGS_UTF8);
  EXPECT_EQ(text(g.artist), "Handset");
  EXPECT_EQ(text(g.album), "Readers");
  EXPECT_EQ(g.year, 2009);
  EXPECT_EQ(g.track, 3);
  EXPECT_EQ(g.track_total, 9);
  ASSERT_EQ(g.picture_count, 1);
  EXPECT_EQ(g.pictures[0].type, 503);
  EXPECT_EQ(g.pictures[0].data[1], 'P');
  reader plain("mpeg4.mp4");
  int len = -1;
  ASSERT_EQ(smp4fd_get_udta(plain.d, nullptr, &len), 0);
}
}  // namespace

namespace {
// The fixture with the four bytes at `at` bytes after the n-th `type` box
// type replaced.
std::vector<uint8_t> patched(const char *file, const char *type, int n, size_t at, uint32_t v) {
  std::vector<uint8_t> b = read_fixture(file);
  for (size_t i = 0; i + 4 <= b.size(); ++i) {
    if (memcmp(&b[i], type, 4) == 0 && n-- == 0) {
      for (int k = 0; k < 4; ++k)
        b[i + at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (24 - 8 * k));
      break;
    }
  }
  return b;
}

TEST(Mp4Walk, TracksDroppedAtCommitOrAtTheirHandler) {
  struct {
    const char *why;
    std::vector<uint8_t> file;
    int tracks, video, audio;
  } cases[] = {
      // mdhd: type, version and flags, two times, then the timescale.
      {"media timescale 0", patched("h264_bframes.mp4", "mdhd", 0, 4 + 4 + 8, 0), 0, 0, 0},
      // hdlr: type, version and flags, pre-defined, then the handler type.
      {"second video track", patched("mov_aac.mov", "hdlr", 2, 4 + 4 + 4, 0x76696465), 1, 1, 0},
      {"no sample sizes", patched("h263_aac.3gp", "stsz", 0, 0, 0x78787878), 1, 0, 1},
  };
  for (auto &c : cases) {
    mem_source src(c.file);
    smp4fd_info info{};
    smp4fd *d = smp4fd_create(&src.ops, nullptr, &info, nullptr);
    ASSERT_NE(d, nullptr) << c.why;
    EXPECT_EQ(info.track_count, c.tracks) << c.why;
    EXPECT_EQ(info.video_count, c.video) << c.why;
    EXPECT_EQ(info.audio_count, c.audio) << c.why;
    smp4fd_delete(d);
    EXPECT_EQ(src.open_handles, 0);
  }
}
}  // namespace

namespace {
// A track whose chunk runs claim over 2^31 samples per chunk (a corrupt
// table found by fuzzing): seeking into it is refused, without arithmetic
// past the 32-bit counts.
TEST(Mp4Seek, ACorruptChunkRunIsRefused) {
  mem_source src(read_fixture("seek_corrupt_chunk_run.mp4"));
  ASSERT_FALSE(src.bytes.empty());
  smp4fd_info info{};
  smp4fd *d = smp4fd_create(&src.ops, nullptr, &info, nullptr);
  ASSERT_NE(d, nullptr);
  ASSERT_GE(info.track_count, 1);
  int err = 0;
  smp4fds *s = smp4fds_open(d, 0, &err);
  ASSERT_NE(s, nullptr);
  int64_t t = info.duration / 2, out = -1;
  EXPECT_NE(smp4fds_seek(s, &t, &out, 0), 0);
  smp4fds_close(s);
  smp4fd_delete(d);
  EXPECT_EQ(src.open_handles, 0);
}
}  // namespace
