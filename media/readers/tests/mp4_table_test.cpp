// MP4 sample tables and track streams on small built files: chunk runs,
// start codes, buffer sizes, and the key-frame searches with and without a
// sync table.
#include <gtest/gtest.h>

#include "mem_ops.h"
#include "mp4_build.h"
#include "sreaders/smp4fd.h"

namespace {
// One NAL unit behind an L-byte big-endian length. n counts the type byte and the n - 1 filler
// bytes 1, 2, 3 and so on, but not the prefix, so nal(0x65, 10, 2) is 12 bytes long.
std::vector<uint8_t> nal(uint8_t type, int n, int L = 4) {
  std::vector<uint8_t> v;
  for (int i = L - 1; i >= 0; --i) v.push_back(static_cast<uint8_t>(n >> (8 * i)));
  v.push_back(type);
  for (int i = 1; i < n; ++i) v.push_back(static_cast<uint8_t>(i));
  return v;
}

// Builds the file, opens the reader on it and then a stream on track 0. The destructor goes the
// other way, stream before reader, and only then checks that no source handle is left open.
struct opened {
  mem_source src;
  smp4fd *d = nullptr;
  smp4fds *s = nullptr;
  smp4fd_info info{};
  explicit opened(const mp4_track_spec &t) : src(build_mp4(t)) {
    int err = 99;
    d = smp4fd_create(&src.ops, nullptr, &info, &err);
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(err, 0);
    if (d != nullptr) s = smp4fds_open(d, 0, &err);
    EXPECT_NE(s, nullptr);
  }
  ~opened() {
    smp4fds_close(s);
    smp4fd_delete(d);
    EXPECT_EQ(src.open_handles, 0);
  }
  // Asks for the size with a null buffer, then reads the sample. Gives the byte count, -1 if the
  // size query fails or the stream has ended, and -2 if the read itself fails.
  int next(std::vector<uint8_t> *out = nullptr, int64_t *t = nullptr) {
    int size = -1;
    if (smp4fds_get_frm(s, nullptr, 0, &size, nullptr, nullptr) != 0) return -1;
    // The spare byte keeps data() non-null for an empty sample; a null buffer would turn the read
    // into another size query.
    std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
    int got = -1;
    int rc = smp4fds_get_frm(s, buf.data(), size, &got, t, nullptr);
    if (rc != 0) return -2;
    buf.resize(static_cast<size_t>(got));
    if (out != nullptr) *out = buf;
    return got;
  }
  int seek(int64_t t, int mode, int64_t *out = nullptr) {
    int64_t o = -1;
    int rc = smp4fds_seek(s, &t, &o, mode);
    if (out != nullptr) *out = o;
    return rc;
  }
};

// Sample k of a track with key frames at `keys`: its first payload byte is k.
mp4_track_spec frames(int n, std::vector<uint32_t> keys, bool stss) {
  // Each sample is 10 bytes: a 4-byte length, the type (0x65 for a key frame, 0x41 otherwise) and
  // five payload bytes. Index 5 is thus the first payload byte, and it wraps for k above 255. With
  // the default timescale and delta a sample lasts 1000000 units of 100 ns.
  mp4_track_spec t;
  for (int k = 0; k < n; ++k) {
    bool key = false;
    for (uint32_t x : keys) key = key || x == static_cast<uint32_t>(k);
    auto s = nal(key ? 0x65 : 0x41, 6);
    s[5] = static_cast<uint8_t>(k);
    t.samples.push_back(s);
  }
  // Seven per chunk makes seeks cross chunk borders: 90 samples fill 12 chunks and leave 6 for a
  // thirteenth.
  t.runs = {{1, 7}};
  t.sync = keys;
  t.stss = stss;
  return t;
}

// A 4-byte start code replaces the 4-byte length, so the payload still begins at index 5, where
// frames() put the sample number. Gives -1 for a unit too short to have one.
int first_byte_after_header(const std::vector<uint8_t> &au) {
  return au.size() > 5 ? au[5] : -1;
}

TEST(Mp4Tables, ChunkRunsDeliverSamplesInOrder) {
  mp4_track_spec t;
  for (int k = 0; k < 5; ++k) t.samples.push_back({static_cast<uint8_t>(10 + k), 0, 0});
  t.codec = "mp4v";
  t.nal_len = 0;
  // Chunks 1 and 2 hold two samples each and chunk 3 holds the fifth, so the reader has to change
  // runs in mid-stream.
  t.runs = {{1, 2}, {3, 1}};
  opened o(t);
  std::vector<uint8_t> f;
  for (int k = 0; k < 5; ++k) {
    int64_t at = -1;
    ASSERT_EQ(o.next(&f, &at), 3) << k;
    EXPECT_EQ(f[0], 10 + k);
    EXPECT_EQ(at, k * 1000000);
  }
  int size;
  EXPECT_EQ(smp4fds_get_frm(o.s, nullptr, 0, &size, nullptr, nullptr), 1);
}

TEST(Mp4Tables, SizeQueriesAndAShortBuffer) {
  mp4_track_spec t;
  t.codec = "mp4v";
  t.nal_len = 0;
  t.samples = {{1, 2, 3, 4}, {5, 6}};
  t.runs = {{1, 2}};
  opened o(t);
  int a = 0, b = 0;
  ASSERT_EQ(smp4fds_get_frm(o.s, nullptr, 0, &a, nullptr, nullptr), 0);
  ASSERT_EQ(smp4fds_get_frm(o.s, nullptr, 0, &b, nullptr, nullptr), 0);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 4);
  uint8_t buf[8] = {0};
  int got = 0;
  // A short buffer gets -4 and the needed size, yet the sample is used up: the next read delivers
  // the second one, {5, 6}. The size queries before it moved nothing.
  EXPECT_EQ(smp4fds_get_frm(o.s, buf, 3, &got, nullptr, nullptr), -4);
  EXPECT_EQ(got, 4);
  EXPECT_EQ(buf[0], 0);  // nothing written
  EXPECT_EQ(smp4fds_get_frm(o.s, buf, 8, &got, nullptr, nullptr), 0);
  EXPECT_EQ(got, 2);
  EXPECT_EQ(buf[0], 5);
}

TEST(Mp4Tables, H264LengthsBecomeStartCodes) {
  struct {
    int L;
    int stored;
  } cases[] = {{4, 23}, {2, 19}};
  for (auto &c : cases) {
    mp4_track_spec t;
    t.nal_len = c.L;
    auto s = nal(0x65, 10, c.L);
    auto s2 = nal(0x41, 5, c.L);
    s.insert(s.end(), s2.begin(), s2.end());
    ASSERT_EQ(static_cast<int>(s.size()), c.stored);
    t.samples = {s};
    t.runs = {{1, 1}};
    t.sync = {0};
    opened o(t);
    int size = 0;
    ASSERT_EQ(smp4fds_get_frm(o.s, nullptr, 0, &size, nullptr, nullptr), 0);
    EXPECT_EQ(size, 23) << c.L;
    std::vector<uint8_t> buf(23);
    int got = 0;
    // One byte short: refused without writing past the buffer.
    EXPECT_EQ(smp4fds_get_frm(o.s, buf.data(), 22, &got, nullptr, nullptr), -4);
    // The refused read used up the only sample, so the stream must be rewound before reading
    // again. A null time pointer is an error and does not count as zero.
    ASSERT_EQ(smp4fds_seek(o.s, nullptr, nullptr, 0), -1);
    int64_t zero = 0;
    ASSERT_EQ(smp4fds_seek(o.s, &zero, nullptr, 0), 0);
    ASSERT_EQ(smp4fds_get_frm(o.s, buf.data(), 23, &got, nullptr, nullptr), 0);
    std::vector<uint8_t> want{0, 0, 0, 1, 0x65, 1, 2,    3, 4, 5, 6, 7,
                              8, 9, 0, 0, 0,    1, 0x41, 1, 2, 3, 4};
    EXPECT_EQ(buf, want);
  }
}

TEST(Mp4Tables, ParameterSetsBehindStartCodes) {
  opened o(frames(2, {0}, true));
  int len = -1;
  ASSERT_EQ(smp4fd_get_format(o.d, 0, nullptr, &len), 0);  // size only
  // A start code and the 4-byte sequence parameter set, then a start code and the 2-byte picture
  // parameter set, as build_mp4 stores them in avcC.
  ASSERT_EQ(len, 4 + 4 + 4 + 2);
  std::vector<uint8_t> cfg(static_cast<size_t>(len));
  ASSERT_EQ(smp4fds_get_format(o.s, cfg.data(), &len), 0);
  std::vector<uint8_t> want{0, 0, 0, 1, 0x67, 0x42, 0x00, 0x1E, 0, 0, 0, 1, 0x68, 0xCE};
  EXPECT_EQ(cfg, want);
  // The file has one track, so index 1 is refused.
  EXPECT_EQ(smp4fd_get_format(o.d, 1, nullptr, &len), -1);
}

TEST(Mp4Tables, LengthsPastTheSampleGiveAnEmptySample) {
  mp4_track_spec t;
  t.samples = {{0, 0, 0, 9, 0x65}, {0, 0, 0, 1, 0x41}};
  t.samples[0] = {0, 0, 0};  // shorter than one length prefix
  t.runs = {{1, 2}};
  t.sync = {0};
  opened o(t);
  std::vector<uint8_t> f;
  // Three bytes cannot hold a 4-byte length, so the sample is delivered empty rather than as an
  // error, and the stream goes on to the next: start code plus one byte, 5 in all.
  EXPECT_EQ(o.next(&f), 0);
  EXPECT_EQ(o.next(&f), 5);
}

TEST(Mp4Seek, KeyFramesBySyncTable) {
  opened o(frames(90, {0, 30, 60}, true));
  int64_t at = -1;
  // Mode 1 looks for the next key frame after the current position, here sample 0.
  EXPECT_EQ(o.seek(0, 1, &at), 0);
  EXPECT_EQ(at, 30 * 1000000);
  std::vector<uint8_t> f;
  o.next(&f);
  EXPECT_EQ(first_byte_after_header(f), 30);
  // Mode 0 to a time inside sample 45 lands on 30.
  EXPECT_EQ(o.seek(45 * 1000000 + 5, 0, &at), 0);
  EXPECT_EQ(at, 30 * 1000000);
  o.next(&f);
  EXPECT_EQ(first_byte_after_header(f), 30);
  EXPECT_EQ(o.seek(61 * 1000000, 0), 0);
  // The passed time 0 plays no part: measured from it the answer would be 30, but the stream
  // stands at 60.
  EXPECT_EQ(o.seek(0, 1), 1);  // at 60 there is none after
  EXPECT_EQ(o.seek(0, 0, &at), 0);
  EXPECT_EQ(at, 0);
  EXPECT_EQ(o.seek(90 * 1000000 + 1, 0), -1);  // beyond the duration
  EXPECT_EQ(o.seek(0, 5), -1);
}

TEST(Mp4Seek, OneSyncSampleHasNoNextKeyFrame) {
  opened o(frames(8, {0}, true));
  EXPECT_EQ(o.seek(0, 1), 1);
}

TEST(Mp4Seek, FirstSyncEntryAfterTheTimeEndsTheStream) {
  opened o(frames(10, {5}, true));
  // Mode 0 needs a sync sample at or before the time. Sample 5 is the only one, so a seek into
  // sample 2 gives -3 and leaves the stream at its end.
  EXPECT_EQ(o.seek(2 * 1000000, 0), -3);
  int size;
  EXPECT_EQ(smp4fds_get_frm(o.s, nullptr, 0, &size, nullptr, nullptr), 1);
}

TEST(Mp4Seek, WithoutSyncTableWalksBackToAKeyFrame) {
  struct {
    int target;
    int rc;
    int lands;
  } cases[] = {{100, 0, 40}, {300, -3, -1}, {5, 0, 1}};
  for (auto &c : cases) {
    opened o(frames(400, {10, 40}, false));
    smp4fd_info_vid v{};
    ASSERT_EQ(smp4fd_get_info_vid(o.d, 0, &v), 0);
    EXPECT_EQ(v.has_sync, 0);
    EXPECT_EQ(o.info.seek, 1);
    int64_t one = -1;
    EXPECT_EQ(o.seek(0, 1, &one), 0);  // every sample counts as a sync sample
    EXPECT_EQ(one, 1000000);
    ASSERT_EQ(o.seek(0, 0), 0);  // fresh again: the walk starts from sample 0
    int64_t at = -1;
    // The extra 7 puts the time inside the sample, while the time given back is the start of the
    // sample landed on.
    EXPECT_EQ(o.seek(int64_t{c.target} * 1000000 + 7, 0, &at), c.rc) << c.target;
    if (c.rc != 0) continue;
    EXPECT_EQ(at, int64_t{c.lands} * 1000000);
    std::vector<uint8_t> f;
    o.next(&f);
    EXPECT_EQ(first_byte_after_header(f), c.lands);
  }
}

TEST(Mp4Seek, UnknownCodecWithoutSyncTableCannotSeek) {
  mp4_track_spec t = frames(4, {0}, false);
  t.codec = "j420";
  t.nal_len = 0;
  opened o(t);
  // H.264 without a sync table is still reported as seekable in the test above; this codec is not.
  EXPECT_EQ(o.info.seek, 0);
}

TEST(Mp4Seek, SampleDurationRoundingToZeroIsOne) {
  mp4_track_spec t = frames(20, {0, 10}, true);
  t.timescale = 90000000;  // a delta of 1 is 0.11 of 100 ns
  t.delta = 1;
  opened o(t);
  int64_t at = -1;
  ASSERT_EQ(o.seek(0, 1, &at), 0);
  EXPECT_EQ(at, 10);  // ten samples of one unit each
  // Time 1 is the start of the second sample, and the sync sample at or before it is sample 0.
  EXPECT_EQ(o.seek(1, 0, &at), 0);
  EXPECT_EQ(at, 0);
}

TEST(Mp4Walk, UnknownBoxLimit) {
  // 8194 unknown top-level boxes before the movie box: the walk ends, create
  // succeeds without tracks.
  std::vector<uint8_t> f;
  for (int i = 0; i < 8194; ++i) {
    auto b = box("free", {});
    f.insert(f.end(), b.begin(), b.end());
  }
  // This movie has a valid track, so a track count of 0 shows that the walk stopped before
  // reaching it.
  auto movie = build_mp4(frames(3, {0}, true));
  f.insert(f.end(), movie.begin(), movie.end());
  mem_source src(f);
  smp4fd_info info{};
  int err = 1;
  smp4fd *d = smp4fd_create(&src.ops, nullptr, &info, &err);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(info.track_count, 0);
  smp4fd_delete(d);
}

TEST(Mp4Walk, BoxSmallerThanItsHeaderEndsTheWalk) {
  std::vector<uint8_t> f = box("ftyp", {'i', 's', 'o', 'm'});
  // Stepping on by 3 would land inside this same header, so no next box can be found from such a
  // size.
  put32(f, 3);  // a size below the header
  f.insert(f.end(), {'f', 'r', 'e', 'e', 0, 0, 0, 0, 0, 0, 0, 0});
  mem_source src(f);
  smp4fd_info info{};
  smp4fd *d = smp4fd_create(&src.ops, nullptr, &info, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(info.track_count, 0);
  smp4fd_delete(d);
  EXPECT_EQ(src.open_handles, 0);
}
}  // namespace
