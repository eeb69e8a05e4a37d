// The AVI reader over built files and the ffmpeg fixtures: the header walk's
// cases, the frame clock, chunk delivery, each index strategy's seeks, the
// bounds on what the file says, and the dump layouts.
#include <gtest/gtest.h>
#include <string.h>

#include "avi_build.h"
#include "mem_ops.h"
#include "sreaders/savid.h"

namespace {
struct frame {
  int64_t start, end;
  int size;
  bytes data;
};

struct opened {
  mem_source src;
  savid_info info{};
  savid *d = nullptr;
  int err = 0;
  opened(bytes b, int mode) : src(std::move(b)) { d = savid_create(&src.ops, &mode, &info, &err); }
  ~opened() { savid_delete(d); }
};

std::vector<frame> read_all(savids *s, size_t max = 1000) {
  std::vector<frame> out;
  while (out.size() < max) {
    int size = 0;
    if (savids_get_frm(s, nullptr, 0, &size, nullptr, nullptr) != 0) break;
    frame f{0, 0, 0, bytes(static_cast<size_t>(size) + 1)};
    if (savids_get_frm(s, f.data.data(), size, &f.size, &f.start, &f.end) != 0) break;
    f.data.resize(static_cast<size_t>(f.size));
    out.push_back(f);
  }
  return out;
}

avi_stream_spec video(uint32_t length = 0) {
  avi_stream_spec v;
  v.length = length;
  v.format = avi_bih(32, 16, "XVID");
  return v;
}

avi_stream_spec pcm(uint32_t rate = 8000) {
  avi_stream_spec a;
  a.type = "auds";
  a.handler = "\x01\0\0\0";
  a.scale = 2;
  a.rate = rate * 2;
  a.sample_size = 2;
  a.format = avi_wfx(1, 1, rate, rate * 2, 2, 16);
  return a;
}

// Key frames at 0 and 3 of six frames, one audio chunk beside each.
bytes av_file() {
  std::vector<avi_chunk_spec> c;
  for (int i = 0; i < 6; ++i) {
    c.push_back({"00dc", avi_vop(i % 3 == 0, 20 + i), i % 3 == 0});
    c.push_back({"01wb", bytes(160, static_cast<uint8_t>(i)), true});
  }
  return avi_file(avi_avih(100000, 6, 2), {video(6), pcm()}, c);
}

TEST(AviReader, SeekWordAndRegionsByMode) {
  struct {
    int mode;
    int seek;
    int regions;  // movi, then idx1 where known
  } cases[] = {{SAVID_MODE_IDX1, 3, 2}, {SAVID_MODE_NOIDX, 1, 1}, {SAVID_MODE_SEEKONLY, 3, 2}};
  for (auto &c : cases) {
    opened o(av_file(), c.mode);
    ASSERT_NE(o.d, nullptr) << c.mode;
    EXPECT_EQ(o.err, 0);
    EXPECT_EQ(o.info.seek, c.seek) << c.mode;
    EXPECT_EQ(o.info.region_count, c.regions) << c.mode;
    EXPECT_EQ(o.info.stream_count, 2);
    EXPECT_EQ(o.info.kind[0], SAVID_KIND_VIDEO);
    EXPECT_EQ(o.info.kind[1], SAVID_KIND_AUDIO);
    EXPECT_EQ(o.info.codec[1], 1u);
    EXPECT_EQ(o.info.duration, 6000000);
    savid_info_vid v;
    ASSERT_EQ(savid_get_info_vid(o.d, 0, &v), 0);
    EXPECT_EQ(v.width, 32);
    EXPECT_EQ(v.height, 16);
    EXPECT_EQ(v.fps, 10);
    EXPECT_EQ(v.media_type, 102);
    EXPECT_EQ(v.seek, c.seek);
    EXPECT_EQ(savid_get_info_vid(o.d, 1, &v), SAVID_ERR_HANDLE);  // the audio stream
    savid_info_aud a;
    ASSERT_EQ(savid_get_info_aud(o.d, 1, &a), 0);
    EXPECT_EQ(a.sample_rate, 8000);
    EXPECT_EQ(a.bits, 16);
    EXPECT_EQ(a.max_frame, 4096);
  }
}

TEST(AviReader, HeaderWalkCases) {
  // A second "vids" is refused with its whole list; the audio stream after it
  // keeps its file number, so its chunks are "02wb".
  {
    avi_stream_spec second = video();
    second.format = avi_bih(640, 480, "DIV3");
    bytes f = avi_file(avi_avih(100000, 2, 3), {video(2), second, pcm()},
                       {{"00dc", avi_vop(true, 10)},
                        {"01dc", avi_vop(true, 11)},
                        {"02wb", bytes(32, 7)},
                        {"00dc", avi_vop(false, 12)}});
    opened o(f, SAVID_MODE_IDX1);
    ASSERT_NE(o.d, nullptr);
    EXPECT_EQ(o.info.stream_count, 2);
    EXPECT_EQ(o.info.video_count, 1);
    savids *s = savids_open(o.d, 1, nullptr);
    ASSERT_NE(s, nullptr);
    std::vector<frame> got = read_all(s);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data, bytes(32, 7));
    savids_close(s);
  }
  // Without dimensions in the format: rcFrame, then the main header.
  {
    avi_stream_spec v = video();
    v.format = avi_bih(0, 0, "XVID");
    v.rect[2] = 48;
    v.rect[3] = 24;
    opened a(avi_file(avi_avih(40000, 1, 1, 320, 240), {v}, {{"00dc", avi_vop(true, 8)}}), 0);
    savid_info_vid i;
    ASSERT_EQ(savid_get_info_vid(a.d, 0, &i), 0);
    EXPECT_EQ(i.width, 48);
    EXPECT_EQ(i.height, 24);
    v.rect[2] = 0;
    opened b(avi_file(avi_avih(40000, 1, 1, 320, 240), {v}, {{"00dc", avi_vop(true, 8)}}), 0);
    ASSERT_EQ(savid_get_info_vid(b.d, 0, &i), 0);
    EXPECT_EQ(i.width, 320);
    EXPECT_EQ(i.height, 240);
  }
  // A refused header whose list ended before it: the walk does not go back.
  {
    bytes hdrl = avi_avih(1, 1, 2) + avi_strl(video(1)) + avi_list("strl", {}) +
                 avi_strh(video(1)) + avi_strh(video(1));
    bytes f = avi_riff(
        "AVI ", avi_list("hdrl", hdrl) + avi_list("movi", avi_chunk("00dc", avi_vop(true, 8))));
    opened o(f, SAVID_MODE_IDX1);
    EXPECT_EQ(o.d, nullptr);
    EXPECT_EQ(o.err, SAVID_ERR_FILE);
  }
  // Eleven zero identifiers in a row end the walk normally.
  {
    bytes f = av_file();
    bytes zeros(11 * 8, 0);
    bytes head(f.begin(), f.end());
    head.insert(head.end(), zeros.begin(), zeros.end());
    head.insert(head.end(), 64, 0xAA);  // garbage behind them is never read
    opened o(head, SAVID_MODE_IDX1);
    EXPECT_NE(o.d, nullptr);
  }
  // No movi list: -6; no stream: -2; not a file at all: -6.
  {
    bytes nomovi = avi_riff("AVI ", avi_list("hdrl", avi_avih(1, 1, 1) + avi_strl(video())));
    opened a(nomovi, 0);
    EXPECT_EQ(a.d, nullptr);
    EXPECT_EQ(a.err, SAVID_ERR_FILE);
    opened b(avi_file(avi_avih(1, 1, 0), {}, {{"00dc", bytes(4)}}), 0);
    EXPECT_EQ(b.err, SAVID_ERR_STREAM);
    opened c(bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, 0);
    EXPECT_EQ(c.err, SAVID_ERR_FILE);
  }
}

TEST(AviReader, FrameClock) {
  struct {
    const char *what;
    avi_stream_spec stream;
    uint32_t us_per_frame;
    std::vector<size_t> sizes;
    std::vector<std::pair<int64_t, int64_t>> times;
  } cases[] = {
      // dwRate 0: the main header's frame duration.
      {"rate 0",
       [] {
         auto v = video();
         v.rate = 0;
         return v;
       }(),
       40000,
       {5, 5},
       {{0, 400000}, {400000, 800000}}},
      // 29.97 frames a second, single precision, truncated.
      {"ntsc",
       [] {
         auto v = video();
         v.scale = 1001;
         v.rate = 30000;
         return v;
       }(),
       0,
       {5, 5, 5},
       {{0, 333666}, {333666, 667332}, {667332, 1000998}}},
      // PCM by its byte rate; an empty chunk starts and ends at the same time.
      {"bytes", pcm(), 0, {1600, 0, 800}, {{0, 1000000}, {1000000, 1000000}, {1000000, 1500000}}},
      // MP3 with nBlockAlign 1152 and dwRate 1: 1152 samples a chunk.
      {"mp3 1152",
       [] {
         avi_stream_spec a;
         a.type = "auds";
         a.handler = "U\0\0\0";
         a.scale = 1;
         a.rate = 1;
         a.format = avi_wfx(0x55, 2, 44100, 16000, 1152, 0);
         return a;
       }(),
       0,
       {417, 418},
       {{0, 261224}, {261224, 522448}}},
      // A byte clock without a byte rate adds nothing.
      {"byte rate 0",
       [] {
         auto a = pcm();
         a.format = avi_wfx(1, 1, 8000, 0, 2, 16);
         return a;
       }(),
       0,
       {1600, 1600},
       {{0, 0}, {0, 0}}},
  };
  for (auto &c : cases) {
    std::vector<avi_chunk_spec> chunks;
    const char *id = c.stream.type == "vids" ? "00dc" : "00wb";
    for (size_t n : c.sizes) chunks.push_back({id, bytes(n, 1)});
    opened o(avi_file(avi_avih(c.us_per_frame, 0, 1), {c.stream}, chunks), SAVID_MODE_IDX1);
    ASSERT_NE(o.d, nullptr) << c.what;
    savids *s = savids_open(o.d, 0, nullptr);
    ASSERT_NE(s, nullptr) << c.what;
    std::vector<frame> got = read_all(s);
    ASSERT_EQ(got.size(), c.times.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].start, c.times[i].first) << c.what << " " << i;
      EXPECT_EQ(got[i].end, c.times[i].second) << c.what << " " << i;
    }
    savids_close(s);
  }
}

TEST(AviReader, ChunkDelivery) {
  // Odd chunks lose their pad byte, empty ones take a frame of time, a
  // buffer one byte short drops the chunk, size queries repeat.
  bytes f =
      avi_file(avi_avih(100000, 4, 1), {video(4)},
               {{"00dc", bytes{1, 2, 3}}, {"00dc", {}}, {"00dc", bytes(5, 9)}, {"00dc", bytes{4}}});
  for (int mode : {0, 1, 2}) {
    opened o(f, mode);
    savids *s = savids_open(o.d, 0, nullptr);
    ASSERT_NE(s, nullptr) << mode;
    int a = 0, b = 0;
    int64_t t0 = -1, t1 = -1;
    ASSERT_EQ(savids_get_frm(s, nullptr, 0, &a, &t0, &t1), 0);
    ASSERT_EQ(savids_get_frm(s, nullptr, 0, &b, nullptr, nullptr), 0);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(t0, 0);
    EXPECT_EQ(t1, 0);
    bytes buf(8, 0xEE);
    ASSERT_EQ(savids_get_frm(s, buf.data(), 3, &a, &t0, &t1), 0);
    EXPECT_EQ(bytes(buf.begin(), buf.begin() + 4), (bytes{1, 2, 3, 0xEE}));
    ASSERT_EQ(savids_get_frm(s, buf.data(), 8, &a, &t0, &t1), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(t0, 1000000);
    EXPECT_EQ(t1, 2000000);
    EXPECT_EQ(savids_get_frm(s, buf.data(), 4, &a, &t0, &t1), SAVID_ERR_BUFFER);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(t0, 2000000);
    ASSERT_EQ(savids_get_frm(s, buf.data(), 8, &a, &t0, &t1), 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(buf[0], 4);
    EXPECT_EQ(savids_get_frm(s, buf.data(), 8, &a, &t0, &t1), SAVID_END);
    // A rewind starts again at the first chunk, also without an index.
    int64_t zero = 0, at = -1;
    ASSERT_EQ(savids_seek(s, &zero, &at, 0), 0);
    EXPECT_EQ(at, 0);
    std::vector<frame> again = read_all(s);
    ASSERT_EQ(again.size(), 4u) << mode;
    EXPECT_EQ(again[3].start, 3000000);
    // Opening an open stream fails and leaves it readable.
    int err = 0;
    EXPECT_EQ(savids_open(o.d, 0, &err), nullptr);
    EXPECT_EQ(err, SAVID_ERR_STREAM);
    ASSERT_EQ(savids_seek(s, &zero, &at, 0), 0);
    EXPECT_EQ(read_all(s).size(), 4u);
    savids_close(s);
  }
}

// Every strategy delivers the same chunks of the same fixture.
TEST(AviReader, EveryStrategyDeliversTheSameChunks) {
  for (const char *name :
       {"mpeg4_mp3.avi", "mpeg4_absolute.avi", "two_audio.avi", "h264_pcm.avi"}) {
    std::vector<std::vector<frame>> per_mode;
    for (int mode : {0, 1, 2}) {
      opened o(read_fixture(name), mode);
      ASSERT_NE(o.d, nullptr) << name;
      savids *s = savids_open(o.d, 0, nullptr);
      per_mode.push_back(read_all(s));
      savids_close(s);
    }
    for (size_t m = 1; m < per_mode.size(); ++m) {
      ASSERT_EQ(per_mode[m].size(), per_mode[0].size()) << name << " mode " << m;
      for (size_t i = 0; i < per_mode[0].size(); ++i) {
        EXPECT_EQ(per_mode[m][i].data, per_mode[0][i].data) << name << " " << m << " " << i;
        EXPECT_EQ(per_mode[m][i].start, per_mode[0][i].start);
      }
    }
  }
  // OpenDML: the same chunks through the super and standard indexes.
  opened a(read_fixture("mpeg4_mp3.avi"), 0);
  opened b(read_fixture("mpeg4_odml.avi"), 0);
  EXPECT_EQ(b.info.seek, 3);
  EXPECT_EQ(b.info.region_count, 4);  // two movi lists, two super indexes
  for (int i = 0; i < 2; ++i) {
    savids *x = savids_open(a.d, i, nullptr);
    savids *y = savids_open(b.d, i, nullptr);
    std::vector<frame> fx = read_all(x), fy = read_all(y);
    ASSERT_EQ(fx.size(), fy.size()) << i;
    for (size_t k = 0; k < fx.size(); ++k) EXPECT_EQ(fx[k].data, fy[k].data) << i << " " << k;
    savids_close(x);
    savids_close(y);
  }
}

TEST(AviReader, KeyFrameSeeks) {
  // Video key frames of the fixture: 0 and 1.1 s (frame 11).
  struct {
    const char *file;
    int mode;
  } cases[] = {{"mpeg4_mp3.avi", 0},
               {"mpeg4_mp3.avi", 2},
               {"mpeg4_absolute.avi", 0},
               {"mpeg4_absolute.avi", 2},
               {"mpeg4_odml.avi", 0}};
  for (auto &c : cases) {
    opened o(read_fixture(c.file), c.mode);
    savids *s = savids_open(o.d, 0, nullptr);
    ASSERT_NE(s, nullptr) << c.file << c.mode;
    int64_t at = -7, t = -1;
    // Right after open, mode 1 from -1 lands on the first key packet.
    ASSERT_EQ(savids_seek(s, &t, &at, 1), 0) << c.file << c.mode;
    EXPECT_EQ(at, 0);
    std::vector<frame> one = read_all(s, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size, 2461);
    // Then the next key frame after it.
    ASSERT_EQ(savids_seek(s, &t, &at, 1), 0);
    EXPECT_EQ(at, 11000000);
    // Mode 0: the last key frame at or before the time.
    for (auto [target, want] : {std::pair<int64_t, int64_t>{15000000, 11000000},
                                {5000000, 0},
                                {11000000, 11000000},
                                {19000000, 11000000}}) {
      ASSERT_EQ(savids_seek(s, &target, &at, 0), 0) << c.file << c.mode << " " << target;
      EXPECT_EQ(at, want) << c.file << c.mode << " " << target;
      std::vector<frame> f = read_all(s, 1);
      ASSERT_EQ(f.size(), 1u);
      EXPECT_EQ(f[0].start, want);
      EXPECT_EQ(f[0].size, want == 0 ? 2461 : 2927);
    }
    if (c.mode != 0 || strstr(c.file, "odml") == nullptr) {
      // Mode 2 from 1.5 s: the key frame at 1.1 s.
      int64_t target = 15000000;
      ASSERT_EQ(savids_seek(s, &target, &at, 2), 0) << c.file << c.mode;
      EXPECT_EQ(at, 11000000);
    } else {
      EXPECT_EQ(savids_seek(s, &t, &at, 2), SAVID_ERR_MODE);  // OpenDML has no mode 2
    }
    savids_close(s);
  }
}

TEST(AviReader, NoIndexSeeksOnlyWhatItHasPassed) {
  opened o(read_fixture("mpeg4_noidx.avi"), SAVID_MODE_SEEKONLY);
  ASSERT_NE(o.d, nullptr);
  EXPECT_EQ(o.info.seek, 1);
  savids *s = savids_open(o.d, 0, nullptr);
  int64_t t = 0, at = 0;
  EXPECT_EQ(savids_seek(s, &t, &at, 1), SAVID_ERR_MODE);
  EXPECT_EQ(savids_seek(s, &t, &at, 2), SAVID_ERR_MODE);
  t = 15000000;
  EXPECT_EQ(savids_seek(s, &t, &at, 0), SAVID_ERR_STREAM);  // nothing passed yet
  read_all(s, 13);                                          // past the key frame at 1.1 s
  ASSERT_EQ(savids_seek(s, &t, &at, 0), SAVID_ERR_STREAM);  // 1.5 s lies beyond the table
  t = 11000000;
  ASSERT_EQ(savids_seek(s, &t, &at, 0), 0);
  EXPECT_EQ(at, 11000000);
  EXPECT_EQ(read_all(s, 1)[0].size, 2927);
  t = 5000000;
  ASSERT_EQ(savids_seek(s, &t, &at, 0), 0);
  EXPECT_EQ(at, 0);
  savids_close(s);
}

TEST(AviReader, WhatCreateAndSeeksRead) {
  // Mode 2 stops the walk at the first movi; a seek-only mode-1 seek reads
  // one legacy-index batch.
  bytes f = read_fixture("mpeg4_mp3.avi");
  opened full(f, SAVID_MODE_IDX1);
  opened o(f, SAVID_MODE_SEEKONLY);
  int64_t movi = o.info.regions[0].offset;
  EXPECT_LE(o.src.furthest, movi + 4);
  EXPECT_GT(full.src.furthest, movi + 4);
  savids *s = savids_open(o.d, 0, nullptr);
  int64_t before = o.src.bytes_read;
  int64_t t = -1, at = 0;
  ASSERT_EQ(savids_seek(s, &t, &at, 1), 0);
  int64_t idx1_bytes = o.info.regions[1].size;
  EXPECT_LE(o.src.bytes_read - before, idx1_bytes + 16);
  EXPECT_GE(o.src.bytes_read - before, idx1_bytes);
  savids_close(s);
}

// What the file says is bounded by the bytes that hold it.
TEST(AviReader, FileValuesAreBounded) {
  // A format and a name claiming far more than the file holds.
  {
    bytes strl = avi_list("strl", avi_strh(video()) + bytes{'s', 't', 'r', 'f'} +
                                      avi_le(0x7FFFFF00u) + avi_bih(16, 16, "XVID"));
    bytes f = avi_riff("AVI ", avi_list("hdrl", avi_avih(1, 1, 1) + strl));
    opened o(f, 0);
    EXPECT_EQ(o.d, nullptr);
  }
  // Durations whose products pass 64 bits saturate instead of wrapping.
  {
    avi_stream_spec v = video(0xFFFFFFFFu);
    v.scale = 0xFFFFFFFFu;
    v.rate = 1;
    opened o(avi_file(avi_avih(0xFFFFFFFFu, 0xFFFFFFFFu, 1), {v}, {{"00dc", avi_vop(true, 8)}}), 2);
    ASSERT_NE(o.d, nullptr);
    EXPECT_EQ(o.info.duration, INT64_MAX);
    savid_info_vid i;
    ASSERT_EQ(savid_get_info_vid(o.d, 0, &i), 0);
    EXPECT_EQ(i.frame_count, INT32_MAX);
  }
  // A suggested buffer size near 4 GiB saturates the largest frame.
  {
    avi_stream_spec v = video(1);
    v.suggested = 0xFFFFFFF0u;
    opened o(avi_file(avi_avih(1, 1, 1), {v}, {{"00dc", avi_vop(true, 8)}}), 0);
    savid_info_vid i;
    ASSERT_EQ(savid_get_info_vid(o.d, 0, &i), 0);
    EXPECT_EQ(i.max_frame, INT32_MAX);
  }
  // A short main header: the missing fields are 0.
  {
    bytes f =
        avi_riff("AVI ", avi_list("hdrl", avi_chunk("avih", avi_le(100000)) + avi_strl(video(2))) +
                             avi_list("movi", avi_chunk("00dc", avi_vop(true, 8))));
    opened o(f, 0);
    ASSERT_NE(o.d, nullptr);
    EXPECT_EQ(o.info.duration, 2000000);  // from dwLength at 10 frames a second
  }
  // File stream number 100 (refused headers count): no chunk identifiers,
  // so that stream delivers nothing while the others read on.
  {
    bytes strls = avi_strl(video(1));
    for (int i = 0; i < 99; ++i) strls = strls + avi_strl(video(1));  // refused
    strls = strls + avi_strl(pcm());
    bytes movi = avi_chunk("00dc", avi_vop(true, 8)) + avi_chunk("00wb", bytes(16, 1));
    bytes f =
        avi_riff("AVI ", avi_list("hdrl", avi_avih(1, 1, 101) + strls) + avi_list("movi", movi));
    opened o(f, SAVID_MODE_NOIDX);
    ASSERT_NE(o.d, nullptr);
    EXPECT_EQ(o.info.stream_count, 2);
    savids *s = savids_open(o.d, 1, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(read_all(s).size(), 0u);
    savids_close(s);
    s = savids_open(o.d, 0, nullptr);
    EXPECT_EQ(read_all(s).size(), 1u);
    savids_close(s);
  }
}

// OpenDML entry counts beyond what their chunks hold are cut to the chunk.
TEST(AviReader, OpenDmlCountsAreBoundedByTheirChunks) {
  bytes f = read_fixture("mpeg4_odml.avi");
  auto patch = [&f](const char *id, uint32_t count) {
    for (size_t at = 0; at + 16 <= f.size(); ++at) {
      if (memcmp(f.data() + at, id, 4) != 0) continue;
      for (int i = 0; i < 4; ++i) f[at + 12 + i] = static_cast<uint8_t>(count >> (8 * i));
    }
  };
  opened plain(read_fixture("mpeg4_odml.avi"), SAVID_MODE_IDX1);
  savids *p = savids_open(plain.d, 0, nullptr);
  std::vector<frame> want = read_all(p);
  savids_close(p);
  patch("indx", 0x7FFFFFFFu);
  patch("ix00", 0xFFFFFFF0u);
  opened o(f, SAVID_MODE_IDX1);
  ASSERT_NE(o.d, nullptr);
  savids *s = savids_open(o.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  std::vector<frame> got = read_all(s);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].data, want[i].data) << i;
  int64_t t = 15000000, at = 0;
  ASSERT_EQ(savids_seek(s, &t, &at, 0), 0);
  EXPECT_EQ(at, 11000000);
  savids_close(s);
}

// Inputs the fuzzer found, driven through every entry in each mode: a clean
// code, never an overflow or a read out of bounds (the sanitizer stages).
TEST(AviReader, FuzzRegressions) {
  for (const char *name : {"fuzz_odml_base.avi"}) {
    for (int mode : {0, 1, 2}) {
      opened o(read_fixture(name), mode);
      if (o.d == nullptr) continue;
      for (int i = 0; i < o.info.stream_count; ++i) {
        savids *s = savids_open(o.d, i, nullptr);
        if (s == nullptr) continue;
        read_all(s, 50);
        int64_t t = o.info.duration / 2, at = 0;
        savids_seek(s, &t, &at, 0);
        savids_seek(s, nullptr, &at, 1);
        savids_seek(s, &t, &at, 2);
        read_all(s, 5);
        savids_close(s);
      }
    }
  }
}

TEST(AviReader, RewindResetsTheStrategyClock) {
  // After a rewind, key frames recorded by the scan carry their own times.
  opened o(read_fixture("mpeg4_noidx.avi"), SAVID_MODE_NOIDX);
  savids *s = savids_open(o.d, 0, nullptr);
  read_all(s, 5);
  int64_t zero = 0, at = 0;
  ASSERT_EQ(savids_seek(s, &zero, &at, 0), 0);
  read_all(s, 13);
  int64_t t = 11000000;
  ASSERT_EQ(savids_seek(s, &t, &at, 0), 0);
  EXPECT_EQ(at, 11000000);
  EXPECT_EQ(read_all(s, 1)[0].size, 2927);
  savids_close(s);
}

TEST(AviReader, DumpLayouts) {
  opened o(read_fixture("mpeg4_mp3.avi"), SAVID_MODE_SEEKONLY);
  int len = 0;
  ASSERT_EQ(savid_dump(o.d, nullptr, &len, 0), 0);
  EXPECT_EQ(len, 784 + 16);
  bytes buf(static_cast<size_t>(len));
  EXPECT_EQ(savid_dump(o.d, buf.data(), &len, len - 1), SAVID_ERR_BUFFER);
  ASSERT_EQ(savid_dump(o.d, buf.data(), &len, len), 0);
  auto le32 = [&](size_t at) {
    return static_cast<uint32_t>(buf[at] | buf[at + 1] << 8 | buf[at + 2] << 16 |
                                 buf[at + 3] << 24);
  };
  EXPECT_EQ(le32(0), SAVID_TAG);
  EXPECT_EQ(le32(4), 2u);         // stream count
  EXPECT_EQ(le32(4 + 280), 3u);   // seek word
  EXPECT_EQ(le32(676), 100000u);  // dwMicroSecPerFrame
  EXPECT_EQ(le32(732), 2u);       // streams kept
  EXPECT_EQ(le32(768), 1u);       // one movi list
  EXPECT_EQ(le32(772), static_cast<uint32_t>(o.info.regions[0].offset));
  EXPECT_EQ(le32(756), static_cast<uint32_t>(o.info.regions[1].size));
  savids *s = savids_open(o.d, 0, nullptr);
  read_all(s, 12);
  ASSERT_EQ(savids_dump(s, nullptr, &len, 0), 0);
  int f = 40;                  // the format: a plain BITMAPINFOHEADER
  int table = 4 + 4 + 2 * 24;  // one block of two key frames
  EXPECT_EQ(len, 228 + f + 20 + table);
  buf.assign(static_cast<size_t>(len), 0);
  ASSERT_EQ(savids_dump(s, buf.data(), &len, len), 0);
  EXPECT_EQ(le32(0), SAVIDS_TAG);
  EXPECT_EQ(le32(104), static_cast<uint32_t>(f));
  EXPECT_EQ(le32(124 + f + 16), 2u);          // chunk identifier count
  EXPECT_EQ(le32(148 + f + 4), 0x44495658u);  // codec "XVID"
  EXPECT_EQ(le32(224 + f), 3u);               // seek-only
  EXPECT_EQ(le32(228 + f + 20), 1u);          // table: one block
  EXPECT_EQ(le32(228 + f + 24), 2u);          // of two elements
  savids_close(s);
  // The no-index strategy has no dump.
  opened n(read_fixture("mpeg4_noidx.avi"), SAVID_MODE_NOIDX);
  s = savids_open(n.d, 0, nullptr);
  EXPECT_EQ(savids_dump(s, nullptr, &len, 0), -1);
  EXPECT_EQ(len, 0);
  savids_close(s);
}

}  // namespace
