// AAC and FLAC readers over built files: ADTS header checks, durations and
// the index, ADIF, and FLAC metadata blocks, frame search, durations and
// seeks, with the malformed cases each must survive.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "../src/audio_internal.h"
#include "audio_build.h"
#include "mem_ops.h"
#include "reader_fixture.h"

namespace {
using aac = reader_over<saacfd, saacfd_info, saacfd_create, saacfd_delete>;
using flac = reader_over<sflacfd, sflacfd_info, sflacfd_create, sflacfd_delete>;

// With the default fullness, the frame lengths cycle through length to length + 4, so a run of 300
// gives 300, 301, 302, 303, 304, 300 and so on. With another fullness they are all equal, as the
// constant-rate formula below expects.
bytes adts_run(int count, int length, int fullness = 0x7FF) {
  bytes b;
  for (int i = 0; i < count; ++i) {
    bytes f = adts_frame(length + (fullness == 0x7FF ? i % 5 : 0), 4, 2, fullness);
    b.insert(b.end(), f.begin(), f.end());
  }
  return b;
}

TEST(Aac, FrameDurationAndVariableRateScan) {
  aac a(adts_run(700, 300));  // 700 frames: 16.25 s
  ASSERT_NE(a.d, nullptr) << a.err;
  EXPECT_EQ(a.info.format, 0xFF);
  EXPECT_EQ(a.info.transport, 1);
  EXPECT_EQ(a.info.max_frame, 1536);
  EXPECT_EQ(a.info.sample_rate, 44100);
  EXPECT_EQ(a.info.channels, 2);
  EXPECT_EQ(a.info.vbr, 1);
  EXPECT_EQ(a.info.seek, 1);
  // One frame is 1024 * 10000000 / 44100 = 232199.5 units, cut to 232199. The duration is the sum
  // of these cut values, 162539300, and not the 162539682 that dividing once at the end would
  // give.
  EXPECT_EQ(a.info.duration, 700LL * 232199);
  EXPECT_EQ(sidx_count(&a.d->b.index), 4);  // 0, 5, 10 and 15 s
  int size = 0;
  int64_t t0, t1;
  ASSERT_EQ(saacfd_get_frm(a.d, nullptr, 0, &size, &t0, &t1), 0);
  // The first frame is 300 bytes, since i % 5 is 0 there, and its header takes 7. The null buffer
  // makes this a size query.
  EXPECT_EQ(size, 300 - 7);
  EXPECT_EQ(t1 - t0, 232199);
  std::vector<uint8_t> buf(400);
  EXPECT_EQ(saacfd_get_frm(a.d, buf.data(), 292, &size, nullptr, nullptr), SAACFD_ERR_BUFFER);
  // Success with 293 bytes shows that neither the query nor the failed read moved on: the second
  // frame's payload has 294 bytes and would not fit.
  ASSERT_EQ(saacfd_get_frm(a.d, buf.data(), 293, &size, nullptr, nullptr), 0);
  EXPECT_EQ(buf[0], 0x21);  // the payload, header dropped
  int64_t in = 7 * 10000000LL, out = 0;
  ASSERT_EQ(saacfd_seek(a.d, &in, &out), 0);
  // 5 s divided by 232199 units is 215.3 frames, so frame 216 is the first to start at or after 5
  // s. The next entry, at 10 s, is past the 7 s asked for.
  EXPECT_EQ(out, 216 * 232199LL);  // the entry at or after 5 s
  in = INT64_MAX;
  EXPECT_EQ(saacfd_seek(a.d, &in, &out), SAACFD_END);
  EXPECT_EQ(saacfd_get_fmt(a.d, nullptr, nullptr), 0);
}

TEST(Aac, ConstantRateFormulaAndTags) {
  bytes b = cat({id3v2(3, id3_frame(3, "TIT2", bytes(2000, 'a'))), adts_run(100, 372, 0x100)});
  aac a(b);
  ASSERT_NE(a.d, nullptr);
  EXPECT_EQ(a.info.vbr, 0);
  int64_t size = static_cast<int64_t>(b.size());
  // The size is that of the whole file, so the tag's 2000 bytes lengthen the result beyond the 100
  // real frames. The constant is 1024 samples times 10000000 units, divided once at the end.
  EXPECT_EQ(a.info.duration, size * 10240000000LL / (372LL * 44100));
  EXPECT_EQ(a.info.byte_rate, size * 10000000 / a.info.duration);
  // The title frame at the front is stepped over and not reported.
  EXPECT_EQ(a.info.tags, nullptr);
}

TEST(Aac, RefusedHeaders) {
  bytes mpeg2_profile3 = adts_frame(100);
  mpeg2_profile3[1] = 0xF9;   // MPEG-2
  mpeg2_profile3[2] |= 0xC0;  // profile 3
  for (bytes &f : std::vector<bytes>{mpeg2_profile3, adts_frame(100, 12)}) {
    // Three copies put a matching header where the first frame's length points, so the refusal
    // comes from the header's values and not from a missing successor.
    aac a(cat({f, f, f}));
    EXPECT_EQ(a.d, nullptr);
    EXPECT_EQ(a.err, SAACFD_ERR_FORMAT);
  }
  // Frames of length 6 are shorter than their header: never frames.
  bytes short_frames;
  for (int i = 0; i < 20; ++i) {
    // The 13-bit frame length ends in byte 4 and the top three bits of byte 5. The helper's 7 is
    // rewritten there to 6, and the frame is cut to 6 bytes so that the next sync word still sits
    // where the length says.
    bytes f = adts_frame(7);
    f[4] = 0;
    f[5] = static_cast<uint8_t>((6 << 5) | (f[5] & 0x1F));
    f.resize(6);
    short_frames.insert(short_frames.end(), f.begin(), f.end());
  }
  aac s(short_frames);
  EXPECT_EQ(s.d, nullptr);
  EXPECT_EQ(s.err, SAACFD_ERR_FORMAT);
}

// The header is 17 bytes: the magic, 75 bits padded to 10 bytes, and 3 bytes of comment. Cutting 4
// removes the comment and the tenth byte, which holds the end of the second front element.
bytes adif(bool cut) {
  bytes b;
  put_str(b, "ADIF");
  // no id, orig 0, home 0, bitstream_type 1, bitrate 128000 (23 bits), 0 PCEs;
  // PCE: tag 0, object 1, sf 3 (48000), front 2, side 0, back 0, lfe 0,
  // assoc 0, cc 0, no mixdowns, two front elements, align, comment 2 bytes.
  std::vector<int> bits;
  // Fields go in with their highest bit first and may straddle bytes, so they are collected as
  // single bits and packed afterwards.
  auto put = [&](uint32_t v, int n) {
    for (int k = n - 1; k >= 0; --k) bits.push_back((v >> k) & 1);
  };
  // With bitstream_type 1 no buffer fullness field follows the element count, and that count is
  // stored less one, so 0 announces the one element below.
  put(0, 1), put(0, 2), put(1, 1), put(128000, 23), put(0, 4);
  put(0, 4), put(1, 2), put(3, 4), put(2, 4), put(0, 4), put(0, 4), put(0, 2), put(0, 3), put(0, 4);
  // Both front elements are single channels (a 0 flag and a 4-bit tag of 0), which makes the two
  // channels the test expects.
  put(0, 3), put(0, 10);
  while (bits.size() % 8) bits.push_back(0);
  put(2, 8), put('h', 8), put('i', 8);
  for (size_t i = 0; i < bits.size(); i += 8) {
    uint8_t v = 0;
    for (size_t k = 0; k < 8; ++k) v = static_cast<uint8_t>(v << 1 | bits[i + k]);
    b.push_back(v);
  }
  if (cut) b.erase(b.end() - 4, b.end());
  return b;
}

TEST(Aac, AdifHeaderRawChunksAndExhaustion) {
  bytes raw(10000, 0x5A);
  aac a(cat({adif(false), raw}));
  ASSERT_NE(a.d, nullptr) << a.err;
  EXPECT_EQ(a.info.transport, 0);
  EXPECT_EQ(a.info.seek, 0);
  EXPECT_EQ(a.info.duration, 0);
  EXPECT_EQ(a.info.sample_rate, 48000);
  EXPECT_EQ(a.info.channels, 2);
  EXPECT_EQ(a.info.byte_rate, 16000);
  EXPECT_EQ(a.info.vbr, 1);
  int64_t t = 0, out;
  EXPECT_EQ(saacfd_seek(a.d, &t, &out), SAACFD_ERR_ADIF);
  int size = 0;
  // Raw ADIF data has no frame lengths to report, so a size query is an error here, unlike with
  // ADTS.
  EXPECT_EQ(saacfd_get_frm(a.d, nullptr, 0, &size, nullptr, nullptr), SAACFD_ERR_ADIF);
  std::vector<uint8_t> buf(4096);
  int total = 0, rc;
  while ((rc = saacfd_get_frm(a.d, buf.data(), 4096, &size, nullptr, nullptr)) == 0) {
    total += size;
    EXPECT_EQ(buf[0], 0x5A);
  }
  EXPECT_EQ(rc, SAACFD_END);
  // The total matches the raw bytes exactly, so no header byte leaks into the first chunk and the
  // short last chunk is delivered before the end is reported.
  EXPECT_EQ(total, 10000);
  aac cut(adif(true));
  EXPECT_EQ(cut.d, nullptr);
  EXPECT_EQ(cut.err, SAACFD_ERR_FORMAT);
}

// FLAC: STREAMINFO for 44100 Hz stereo 16-bit, fixed blocks of 4096.
bytes flac_frames(int count, int length, uint64_t from = 0) {
  bytes b;
  for (int i = 0; i < count; ++i) {
    // The coded number grows by one a frame, and the lengths cycle over three values, so a reader
    // cannot step by a fixed stride.
    bytes f = flac_frame(from + i, 4096, length + (i % 3));
    b.insert(b.end(), f.begin(), f.end());
  }
  return b;
}

// Lengths are little-endian here, unlike the rest of FLAC. The first comment's length starts at
// byte 4 + 3 + 4 = 11, which the broken-comment test overwrites.
bytes vorbis(std::initializer_list<std::string> comments) {
  bytes b;
  put_le(b, 3, 4);
  put_str(b, "abc");
  put_le(b, comments.size(), 4);
  for (const std::string &c : comments) {
    put_le(b, c.size(), 4);
    put_str(b, c);
  }
  return b;
}

// A nonzero claimed value replaces the true data length, for a picture that runs past its block.
// The MIME type is image/jpeg whatever the data is.
bytes picture_block(const bytes &data, uint32_t claimed = 0) {
  bytes b;
  put_be(b, 3, 4);
  put_be(b, 10, 4);
  put_str(b, "image/jpeg");
  put_be(b, 0, 4);
  b.resize(b.size() + 16, 0);
  put_be(b, claimed ? claimed : data.size(), 4);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(Flac, DurationFormatValuesAndConfiguration) {
  bytes head = flac_streaminfo(4096, 900, 44100, 2, 16, 441000, true);
  flac f(cat({head, flac_frames(20, 800)}));
  ASSERT_NE(f.d, nullptr) << f.err;
  EXPECT_EQ(f.info.format, 0xF1AC);
  // 441000 samples at 44100 Hz are 10 s. The 20 frames hold 81920 samples, so the duration follows
  // STREAMINFO and not the frames.
  EXPECT_EQ(f.info.duration, 100000000);
  EXPECT_EQ(f.info.bits, 16);
  EXPECT_EQ(f.info.channels, 2);
  EXPECT_EQ(f.info.total_samples, 441000);
  EXPECT_EQ(f.info.max_frame, 900);
  EXPECT_EQ(f.info.tags, nullptr);
  int len = 0;
  ASSERT_EQ(sflacfd_get_fmt(f.d, nullptr, &len), 0);
  // The marker's 4 bytes, a 4-byte block header and the 34 bytes of STREAMINFO, whose length is
  // the 0x22 compared below.
  EXPECT_EQ(len, 42);
  std::vector<uint8_t> cfg(42);
  sflacfd_get_fmt(f.d, cfg.data(), &len);
  EXPECT_EQ(memcmp(cfg.data(), "fLaC\0\0\0\x22", 8), 0);
  EXPECT_TRUE(std::equal(cfg.begin() + 8, cfg.end(), head.begin() + 8));
  sflacfd_info again{};
  ASSERT_EQ(sflacfd_get_info(f.d, &again), 0);
  EXPECT_EQ(memcmp(&again, &f.info, sizeof again), 0);
  // Frames: lengths to the next header, times from the coded number.
  std::vector<uint8_t> buf(2000);
  int size = 0;
  int64_t t0, t1;
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(sflacfd_get_frm(f.d, buf.data(), 2000, &size, &t0, &t1), 0) << i;
    EXPECT_EQ(size, 800 + i % 3);
    EXPECT_EQ(t0, i * 4096LL * 10000000 / 44100);
    // Both times are scaled from the sample count, so a frame ends exactly where the next one
    // starts and rounding does not add up.
    EXPECT_EQ(t1, (i + 1) * 4096LL * 10000000 / 44100);
  }
  EXPECT_EQ(sflacfd_get_frm(f.d, buf.data(), 2000, &size, &t0, &t1), SFLACFD_END);
}

TEST(Flac, StreaminfoFailuresAndTheMarker) {
  // In order: a wrong marker, minimum and maximum block sizes that differ (1152 and 4608), a
  // sample rate of 0, and a good header with no frame after it.
  const struct {
    bytes file;
    int err;
  } cases[] = {
      {cat({bytes{'f', 'L', 'a', 'X'}, flac_frames(3, 100)}), SFLACFD_ERR_NOTFLAC},
      {cat({flac_streaminfo(1152, 900, 44100, 2, 16, 0, true, 4608), flac_frames(3, 100)}),
       SFLACFD_ERR_VARBLOCK},
      {cat({flac_streaminfo(4096, 900, 0, 2, 16, 1000, true), flac_frames(3, 100)}),
       SFLACFD_ERR_FORMAT},
      {cat({flac_streaminfo(4096, 900, 44100, 2, 16, 1000, true), bytes(300, 0x33)}),
       SFLACFD_ERR_FORMAT},
  };
  for (const auto &c : cases) {
    flac f(c.file);
    EXPECT_EQ(f.d, nullptr);
    EXPECT_EQ(f.err, c.err);
    EXPECT_EQ(f.src.open_handles, 0);
  }
  // An ID3v2 tag may stand before the marker. The 24 bits expected come from STREAMINFO after it.
  bytes tagged = cat({id3v2(3, id3_frame(3, "TIT2", bytes{0, 'x'}), 100),
                      flac_streaminfo(4096, 900, 44100, 2, 24, 8192, true), flac_frames(2, 100)});
  flac t(tagged);
  ASSERT_NE(t.d, nullptr) << t.err;
  EXPECT_EQ(t.info.bits, 24);
}

TEST(Flac, DurationFromTheLastFrameCountsItOnce) {
  flac f(cat({flac_streaminfo(4096, 900, 44100, 2, 16, 0, true), flac_frames(30, 700)}));
  ASSERT_NE(f.d, nullptr) << f.err;
  // A total of 0 means unknown, so the last frame's coded number, 29, has to give the length: (29
  // + 1) * 4096 samples.
  EXPECT_EQ(f.info.duration, 30LL * 4096 * 10000000 / 44100);
}

TEST(Flac, WrongCrcInsideFrameDataDoesNotSplitIt) {
  bytes frames = flac_frames(3, 600);
  // The fake header carries number 1, the one that would rightly come next, so its checksum is
  // what gives it away. Accepting it would end the first frame at 300 bytes instead of 600.
  bytes fake = flac_frame(1, 4096, 20);
  fake[7] ^= 0x5A;  // CRC-8 no longer matches
  std::copy(fake.begin(), fake.end(), frames.begin() + 300);
  flac f(cat({flac_streaminfo(4096, 900, 44100, 2, 16, 3 * 4096, true), frames}));
  ASSERT_NE(f.d, nullptr);
  std::vector<uint8_t> buf(2000);
  int size = 0;
  ASSERT_EQ(sflacfd_get_frm(f.d, buf.data(), 2000, &size, nullptr, nullptr), 0);
  EXPECT_EQ(size, 600);
}

TEST(Flac, CommentsPicturesAndTheirLimits) {
  bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 9, 9, 9, 9};
  bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  bytes blocks = flac_block(4, vorbis({"title=first", "TITLE=second", "Artist=Me", "DATE=2003-04",
                                       "TRACKNUMBER=7/11", "GENRE=Ambient", "OTHER=x"}));
  blocks = cat({blocks, flac_block(6, picture_block(tiff))});
  // With the TIFF before them these make 18 good pictures for 16 slots, so the TIFF takes slot 0
  // and 15 of the JPEGs the rest.
  for (int i = 0; i < 17; ++i) blocks = cat({blocks, flac_block(6, picture_block(jpeg))});
  blocks = cat({blocks, flac_block(6, picture_block(jpeg, 5000)), flac_block(1, bytes(30, 0)),
                flac_block(4, vorbis({"ALBUM=after"}), true)});
  flac f(cat({flac_streaminfo(4096, 900, 44100, 2, 16, 4096), blocks, flac_frames(2, 300)}));
  ASSERT_NE(f.d, nullptr) << f.err;
  ASSERT_NE(f.info.tags, nullptr);
  const stags &g = *f.info.tags;
  auto str = [](const stags_text &t) {
    return std::string(reinterpret_cast<const char *>(t.data), t.len);
  };
  EXPECT_EQ(str(g.title), "first");
  EXPECT_EQ(g.title.code, STAGS_UTF8);
  EXPECT_EQ(str(g.artist), "Me");
  EXPECT_EQ(str(g.genre), "Ambient");
  EXPECT_EQ(str(g.album), "after");  // the walk went past the seventeenth picture
  EXPECT_EQ(g.year, 2003);
  EXPECT_EQ(g.track, 7);
  EXPECT_EQ(g.track_total, 11);
  ASSERT_EQ(g.picture_count, 16);
  // Both kinds are labelled image/jpeg in their blocks, so the differing types come from the
  // data's first bytes.
  EXPECT_EQ(g.pictures[0].type, 699);
  EXPECT_EQ(g.pictures[1].type, 501);
  EXPECT_EQ(g.pictures[1].length, 8);
}

TEST(Flac, BrokenCommentEndsTheWalkButNotCreate) {
  bytes bad = vorbis({"TITLE=x"});
  // The length's low byte goes from 7 to 127, while the whole block has 22 bytes.
  bad[11] = 0x7F;  // the comment's length runs past the block
  flac f(cat({flac_streaminfo(4096, 900, 44100, 2, 16, 4096), flac_block(4, bad),
              flac_block(4, vorbis({"ALBUM=never"}), true), flac_frames(2, 300)}));
  ASSERT_NE(f.d, nullptr) << f.err;
  EXPECT_EQ(f.info.tags, nullptr);
  // The internal tags are checked too, because a null info.tags alone would not show that the
  // second comment block was left unread.
  EXPECT_EQ(f.d->b.tags.album.data, nullptr);
}

TEST(Flac, SeekTableAndProbes) {
  bytes table;
  // A point is a sample number, a byte offset from the first frame and a sample count, 18 bytes in
  // all. The four points name frames 10, 20, 30 and 40, and frames of a constant 501 bytes make
  // the offsets exact.
  for (int i = 0; i < 4; ++i) {
    put_be(table, (i + 1) * 10 * 4096, 8);
    put_be(table, (i + 1) * 10 * 501, 8);
    put_be(table, 4096, 2);
  }
  put_be(table, ~0ULL, 8);  // placeholder
  put_be(table, 0, 8);
  put_be(table, 0, 2);
  bytes frames;
  for (int i = 0; i < 60; ++i) frames = cat({frames, flac_frame(i, 4096, 501)});
  flac f(cat(
      {flac_streaminfo(4096, 900, 44100, 2, 16, 60 * 4096), flac_block(3, table, true), frames}));
  ASSERT_NE(f.d, nullptr) << f.err;
  // The four real points and one for the start of the stream, where the seek to 0.5 s lands. The
  // placeholder adds none.
  EXPECT_EQ(sidx_count(&f.d->b.index), 5);
  EXPECT_EQ(f.d->b.index.next_time, f.info.duration + SIDX_STEP);
  int64_t in = 5000000, out = -1;  // before the first point
  ASSERT_EQ(sflacfd_seek(f.d, &in, &out), 0);
  EXPECT_EQ(out, 0);
  int64_t t0 = -1;
  int size;
  std::vector<uint8_t> buf(1000);
  ASSERT_EQ(sflacfd_get_frm(f.d, buf.data(), 1000, &size, &t0, nullptr), 0);
  EXPECT_EQ(t0, 0);
  in = 25 * 4096LL * 10000000 / 44100;
  ASSERT_EQ(sflacfd_seek(f.d, &in, &out), 0);
  EXPECT_EQ(out, 20 * 4096 / 44100 * 10000000LL);  // whole seconds of the point
  ASSERT_EQ(sflacfd_get_frm(f.d, buf.data(), 1000, &size, &t0, nullptr), 0);
  // The frame really starts at 1.857 s, while the seek reported 1 s. After a seek by table, the
  // exact time comes from the frame.
  EXPECT_EQ(t0, 20 * 4096LL * 10000000 / 44100);
  // Without a table: probes forward from the first frame.
  flac p(cat({flac_streaminfo(4096, 900, 44100, 2, 16, 60 * 4096, true), frames}));
  ASSERT_NE(p.d, nullptr);
  in = 40 * 4096LL * 10000000 / 44100;
  ASSERT_EQ(sflacfd_seek(p.d, &in, &out), 0);
  EXPECT_LE(out, in);
  ASSERT_EQ(sflacfd_get_frm(p.d, buf.data(), 1000, &size, &t0, nullptr), 0);
  // A probe reads the frame header itself, so the reported time is exact here.
  EXPECT_EQ(t0, out);
  in = 100 * 10000000LL;
  EXPECT_EQ(sflacfd_seek(p.d, &in, &out), SFLACFD_END);
}

TEST(Flac, RingGrowsForTheLargestFrame) {
  flac f(cat({flac_streaminfo(4096, 8192, 44100, 2, 16, 3 * 4096, true), flac_frames(3, 8000)}));
  ASSERT_NE(f.d, nullptr);
  // The ring is sized from STREAMINFO's largest frame, here to twice its 8192 bytes.
  EXPECT_EQ(f.d->b.io.size, 16384);
  std::vector<uint8_t> buf(9000);
  int size;
  ASSERT_EQ(sflacfd_get_frm(f.d, buf.data(), 9000, &size, nullptr, nullptr), 0);
  EXPECT_EQ(size, 8000);
  // STREAMINFO claims at most 500 bytes but the frames have 800. Create still succeeds, and the
  // read fails the same way twice, so the error does not skip the frame.
  flac tight(cat({flac_streaminfo(4096, 500, 44100, 2, 16, 3 * 4096, true), flac_frames(3, 800)}));
  ASSERT_NE(tight.d, nullptr);
  EXPECT_EQ(sflacfd_get_frm(tight.d, buf.data(), 9000, &size, nullptr, nullptr), SFLACFD_ERR_LONG);
  EXPECT_EQ(sflacfd_get_frm(tight.d, buf.data(), 9000, &size, nullptr, nullptr), SFLACFD_ERR_LONG);
}
}  // namespace
