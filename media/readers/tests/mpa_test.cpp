// MPEG audio reader over built files: header tables, the frame search,
// Xing/Info and VBRI headers, durations, frame reads and seeks, and the
// ID3v2/ID3v1 tag parsers with their edge cases.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "../src/audio_internal.h"
#include "audio_build.h"
#include "mem_ops.h"
#include "reader_fixture.h"

namespace {
struct opened : reader_over<smp123fd, smp123fd_info, smp123fd_create, smp123fd_delete> {
  using reader_over::reader_over;
  // Counts the frames from the current position up to the first nonzero result, so it leaves the
  // reader at the end. A second call without a seek would not count them again.
  int frames() {
    int n = 0, size;
    std::vector<uint8_t> buf(4096);
    while (smp123fd_get_frm(d, buf.data(), 4096, &size, nullptr, nullptr) == 0) ++n;
    return n;
  }
};

std::string str(const stags_text &t) {
  return t.data == nullptr ? "<none>" : std::string(reinterpret_cast<char *>(t.data), t.len);
}

// The leading 0 is the ID3v2 encoding byte for Latin-1.
bytes latin(const std::string &s) {
  bytes b = {0};
  put_str(b, s);
  return b;
}

const uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 5, 6};

// Sizes are rounded down. Layer III at 128 kbit/s and 44100 Hz gives 144 x 128000 / 44100 = 417.9,
// so 417, and padding adds one byte. Layer II at 192 kbit/s gives 626 in the same way. The refused
// headers differ in one field each, so that every check is met by itself.
TEST(MpegAudioHeader, FrameSizesRatesAndRefusals) {
  const struct {
    uint32_t h;
    bool ok;
    int size, rate, samples, layer, channels;
  } cases[] = {
      {0xFFFB9064, true, 417, 44100, 1152, 3, 2},  // MPEG-1 III 128k
      {0xFFFB9264, true, 418, 44100, 1152, 3, 2},  // padded
      {0xFFFB90C4, true, 417, 44100, 1152, 3, 1},  // single channel
      {0xFFFDA040, true, 626, 44100, 1152, 2, 2},  // MPEG-1 II 192k
      {0xFFFF4040, true, 136, 44100, 384, 1, 2},   // MPEG-1 I 128k: 4 x 34
      {0xFFF38064, true, 208, 22050, 576, 3, 2},   // MPEG-2 III 64k: 72 x 64000 / 22050
      {0xFFE31864, true, 72, 8000, 576, 3, 2},     // MPEG-2.5 III 8k at 8000
      {0xFFE51864, false, 0, 0, 0, 0, 0},          // MPEG-2.5 layer II
      {0xFFEB9064, false, 0, 0, 0, 0, 0},          // version bits 01
      {0xFFF99064, false, 0, 0, 0, 0, 0},          // layer bits 00
      {0xFFFBF064, false, 0, 0, 0, 0, 0},          // bit-rate index 15
      {0xFFFB9C64, false, 0, 0, 0, 0, 0},          // sample-rate index 3
      {0xFFFB0064, false, 0, 0, 0, 0, 0},          // free format
  };
  for (const auto &c : cases) {
    smp123fd_hdr h{};
    ASSERT_EQ(smp123fd_decode(c.h, &h), c.ok) << std::hex << c.h;
    if (!c.ok) continue;
    EXPECT_EQ(h.size, c.size) << std::hex << c.h;
    EXPECT_EQ(h.sample_rate, c.rate);
    EXPECT_EQ(h.samples, c.samples);
    EXPECT_EQ(h.layer, c.layer);
    EXPECT_EQ(h.channels, c.channels);
  }
  smp123fd_hdr h{};
  ASSERT_TRUE(smp123fd_decode(0xFFFB9064, &h));
  // 1152 samples at 44100 Hz in units of 100 ns, rounded down. The durations expected in the tests
  // below are multiples of this rounded value.
  EXPECT_EQ(h.duration, 261224);
  EXPECT_EQ(h.byte_rate, 16000);
}

TEST(MpegAudio, ConstantRateWithoutHeader) {
  opened o(mp3_frames(kMp3Hdr128, 417, 50));
  ASSERT_NE(o.d, nullptr) << o.err;
  EXPECT_EQ(o.err, 0);
  EXPECT_EQ(o.info.format, 0x55);
  EXPECT_EQ(o.info.max_frame, 2048);
  EXPECT_EQ(o.info.byte_rate, 16000);
  EXPECT_EQ(o.info.vbr, 0);
  EXPECT_EQ(o.info.layer, 3);
  // With no header to give a frame count, the duration follows from the audio bytes, the frame
  // size and the duration of one frame.
  EXPECT_EQ(o.info.duration, 50LL * 417 * 261224 / 417);
  EXPECT_EQ(o.info.tags, nullptr);
  EXPECT_EQ(o.frames(), 50);
}

TEST(MpegAudio, XingHeaderFramesBytesAndTable) {
  uint8_t toc[100];
  for (int i = 0; i < 100; ++i) toc[i] = static_cast<uint8_t>(i * 255 / 100);
  bytes audio = mp3_frames(kMp3Hdr128, 417, 30);
  // The flags announce a frame count, a byte count and a seek table. The header claims 1001 frames
  // although only 30 follow, so the duration checked below can come only from the header.
  opened o(cat({mp3_xing("Xing", 1 | 2 | 4, 1001, 417 + 30 * 417, toc), audio}));
  ASSERT_NE(o.d, nullptr);
  EXPECT_EQ(o.info.vbr, 1);
  // One frame less than the count, since the header frame itself carries no audio.
  EXPECT_EQ(o.info.duration, 1000LL * 261224);
  EXPECT_EQ(sidx_count(&o.d->b.index), 100);
  // One entry for each percent of the table; they lie 261224000 / 100 = 2612240 units apart.
  EXPECT_EQ(o.d->first_pos, 417);
  int size = 0;
  int64_t t0 = -1;
  std::vector<uint8_t> buf(418);
  ASSERT_EQ(smp123fd_get_frm(o.d, buf.data(), 418, &size, &t0, nullptr), 0);
  EXPECT_EQ(t0, 0);
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 417, audio.begin()));  // not the Xing frame
  // Inside the index: the entry's time; beyond it: the time asked for.
  int64_t in = 2612240 * 9 + 5, out = 0;
  ASSERT_EQ(smp123fd_seek(o.d, &in, &out), 0);
  // The time asked for lies 5 units past the ninth step, and the seek gives back the time of that
  // step. Because the position comes from the index, the estimate flag stays 0.
  EXPECT_EQ(out, 2612240 * 9);
  EXPECT_EQ(o.d->b.estimate, 0);
}

TEST(MpegAudio, InfoHeaderIsConstantRate) {
  // The same header layout under the name "Info" leaves vbr at 0, and its count of 31 is again
  // reduced by the header frame.
  opened o(cat({mp3_xing("Info", 1, 31, 0, nullptr), mp3_frames(kMp3Hdr128, 417, 30)}));
  ASSERT_NE(o.d, nullptr);
  EXPECT_EQ(o.info.vbr, 0);
  EXPECT_EQ(o.info.duration, 30LL * 261224);
  EXPECT_EQ(o.frames(), 30);
}

TEST(MpegAudio, XingEdgeValues) {
  // A frame count of 0 is no duration, and a seek beyond the index then
  // goes to the first frame; a byte count below the header frame is ignored.
  opened o(cat({mp3_xing("Xing", 1 | 2, 0, 10, nullptr), mp3_frames(kMp3Hdr128, 417, 30)}));
  ASSERT_NE(o.d, nullptr);
  EXPECT_EQ(o.info.duration, 0);
  // The byte count of 10 is smaller than the 417-byte header frame, so the size is taken from the
  // file: the 30 frames after the header.
  EXPECT_EQ(o.d->audio_size, 30 * 417);
  int64_t in = 900000000, out = -1;
  ASSERT_EQ(smp123fd_seek(o.d, &in, &out), 0);
  EXPECT_EQ(out, 0);
  int64_t pos;
  fal_getpos(&o.d->b.io, &pos);
  // The first audio frame starts right after the header frame, not at the start of the file.
  EXPECT_EQ(pos, 417);
}

TEST(MpegAudio, VbriTable) {
  // The VBRI mark stands at byte 36: 4 bytes of frame header, then 32 more. The order of the puts
  // below is the layout of the header, so none of them may be moved.
  bytes vbri = mp3_frame(kMp3Hdr128, 36, 0);
  put_str(vbri, "VBRI");
  put_be(vbri, 1, 2);
  put_be(vbri, 0, 2);
  put_be(vbri, 75, 2);
  put_be(vbri, 417 + 40 * 417, 4);
  put_be(vbri, 41, 4);
  put_be(vbri, 4, 2);  // entries
  put_be(vbri, 2, 2);  // scale
  put_be(vbri, 2, 2);  // entry size
  put_be(vbri, 10, 2);
  // Each entry covers 10 frames, 4170 bytes, and is stored divided by the scale of 2 as 2085.
  for (int i = 0; i < 4; ++i) put_be(vbri, 10 * 417 / 2, 2);
  // Fills the frame up to the 417 bytes its header promises, so that the next frame header lies
  // where the reader looks for it.
  vbri.resize(417, 0);
  opened o(cat({vbri, mp3_frames(kMp3Hdr128, 417, 40)}));
  ASSERT_NE(o.d, nullptr);
  EXPECT_EQ(o.info.vbr, 1);
  EXPECT_EQ(o.info.duration, 40LL * 261224);
  // The four table entries and the starting point.
  ASSERT_EQ(sidx_count(&o.d->b.index), 5);
  int64_t t, p;
  sidx_last(&o.d->b.index, &t, &p);
  EXPECT_EQ(t, o.info.duration);
  EXPECT_EQ(p, 40 * 417);  // from the VBRI frame's start
  // The table already covers the whole duration, so the next entry would be due only one step
  // after its end.
  EXPECT_EQ(o.d->b.index.next_time, o.info.duration + SIDX_STEP);
  EXPECT_EQ(o.frames(), 40);
}

TEST(MpegAudio, VariableRateScanAndTruncatedLastFrame) {
  bytes b;
  for (int i = 0; i < 60; ++i) {
    // Every third frame, beginning with the first, is a 160 kbit/s frame of 522 bytes; the others
    // have 417.
    bytes f = i % 3 ? mp3_frame(kMp3Hdr128, 417) : mp3_frame(kMp3Hdr160, 522);
    b.insert(b.end(), f.begin(), f.end());
  }
  bytes cut = mp3_frame(kMp3Hdr160, 522);
  b.insert(b.end(), cut.begin(), cut.begin() + 300);  // the last frame cut short
  opened o(b);
  ASSERT_NE(o.d, nullptr);
  EXPECT_EQ(o.info.vbr, 1);
  // 160000 / 8, the rate of the larger frames and not the mean over the file.
  EXPECT_EQ(o.info.byte_rate, 20000);
  // The cut frame, 300 of 522 bytes, counts neither in the duration nor among the frames read.
  EXPECT_EQ(o.info.duration, 60LL * 261224);
  EXPECT_EQ(o.frames(), 60);
}

TEST(MpegAudio, FrameFollowedByGarbageOnlyAtTheExactEnd) {
  bytes one = mp3_frame(kMp3Hdr128, 417);
  // A lone frame has no second header to confirm it; ending exactly at the end of the file is
  // enough. With 50 other bytes after it the same frame is refused, and create gives no reader.
  opened exact(one);
  ASSERT_NE(exact.d, nullptr);
  EXPECT_EQ(exact.frames(), 1);
  opened garbage(cat({one, bytes(50, 0x42)}));
  EXPECT_EQ(garbage.d, nullptr);
  EXPECT_EQ(garbage.err, SMP123FD_ERR_NOFRAME);
}

TEST(MpegAudio, HundredByteFileHasNoId3v1) {
  // 28 bytes to skip and a 72-byte frame make 100, fewer than the 128 bytes of an ID3v1 tag, so
  // there is no room to look for one. The duration is 576 / 8000 s.
  bytes f = cat({bytes(28, 0), mp3_frame(0xFFE31864, 72)});
  ASSERT_EQ(f.size(), 100u);
  opened o(f);
  ASSERT_NE(o.d, nullptr);
  EXPECT_EQ(o.info.sample_rate, 8000);
  EXPECT_EQ(o.info.duration, 720000);
  EXPECT_EQ(o.info.tags, nullptr);
  EXPECT_EQ(o.frames(), 1);
}

TEST(MpegAudio, BufferOneByteShortThenTheFrame) {
  opened o(cat({mp3_frames(kMp3Hdr128, 417, 5), id3v1("T", "2000", 0, 1)}));
  ASSERT_NE(o.d, nullptr);
  std::vector<uint8_t> buf(417);
  int size = 0;
  // Unlike the MP4 stream, a short buffer does not use up the frame: the retry delivers it, and
  // four of the five are left.
  EXPECT_EQ(smp123fd_get_frm(o.d, buf.data(), 416, &size, nullptr, nullptr), SMP123FD_ERR_BUFFER);
  EXPECT_EQ(smp123fd_get_frm(o.d, buf.data(), 417, &size, nullptr, nullptr), 0);
  EXPECT_EQ(size, 417);
  EXPECT_EQ(o.frames(), 4);
  EXPECT_EQ(smp123fd_get_frm(o.d, buf.data(), 417, &size, nullptr, nullptr), SMP123FD_END);
  // The 128-byte tag at the end is not audio, which is also why reading stops before it.
  EXPECT_EQ(o.d->audio_size, 5 * 417);
}

TEST(MpegAudio, SeekBeyondTheIndexEstimatesAndHoldsIndexGrowth) {
  opened o(mp3_frames(kMp3Hdr128, 417, 2000));  // 52 s
  ASSERT_NE(o.d, nullptr);
  // Only the starting entry exists at first; the index grows as frames are read.
  ASSERT_EQ(sidx_count(&o.d->b.index), 1);
  int64_t in = 30 * 10000000LL, out = 0;
  ASSERT_EQ(smp123fd_seek(o.d, &in, &out), 0);
  EXPECT_EQ(out, in);
  // The target lies beyond the index, so the position is an estimate and the time given back is
  // just the time asked for.
  EXPECT_EQ(o.d->b.estimate, 1);
  int64_t t0 = 0;
  int size;
  std::vector<uint8_t> buf(417);
  ASSERT_EQ(smp123fd_get_frm(o.d, buf.data(), 417, &size, &t0, nullptr), 0);
  EXPECT_EQ(t0, in);
  // Reading after an estimated seek adds no entry, as the time of such a frame is not exact.
  EXPECT_EQ(sidx_count(&o.d->b.index), 1);
  in = 0;
  ASSERT_EQ(smp123fd_seek(o.d, &in, &out), 0);
  // A seek to 0 is inside the index, so exact positions apply again and the full read below can
  // fill it: entries at 0, 5 and so on up to 50 s.
  EXPECT_EQ(o.d->b.estimate, 0);
  EXPECT_EQ(o.frames(), 2000);
  EXPECT_EQ(sidx_count(&o.d->b.index), 11);  // one per 5 s of 52 s
  in = INT64_MAX;                            // far past the end: no frame follows the estimate
  EXPECT_EQ(smp123fd_seek(o.d, &in, &out), SMP123FD_END);
  in = 12 * 10000000LL;
  ASSERT_EQ(smp123fd_seek(o.d, &in, &out), 0);
  int64_t t, p;
  sidx_lookup(&o.d->b.index, in, 0, &t, &p);
  // Now the time is within the index, so the seek gives the entry at or before it, less than one
  // step back. The failed seek just before does no harm to this one.
  EXPECT_EQ(out, t);
  EXPECT_LE(out, in);
  EXPECT_GT(out, in - SIDX_STEP);
}

// ID3v2: one tag of each version in front of a few frames.
bytes with_tag(const bytes &tag) {
  return cat({tag, mp3_frames(kMp3Hdr128, 417, 4)});
}

TEST(Id3v2, TextsNumbersGenresInEachVersion) {
  for (int v = 2; v <= 4; ++v) {
    // Version 2.2 has three-letter frame names, the later versions four.
    bool two = v == 2;
    bytes frames = cat({id3_frame(v, two ? "TT2" : "TIT2", latin("Title")),
                        id3_frame(v, two ? "TP1" : "TPE1", latin("Artist")),
                        id3_frame(v, two ? "TAL" : "TALB", latin("Album")),
                        id3_frame(v, two ? "TCO" : "TCON", latin("(17)")),
                        id3_frame(v, two ? "TYE" : "TYER", latin("1984")),
                        id3_frame(v, two ? "TRK" : "TRCK", latin("3/12")),
                        id3_frame(v, two ? "TT2" : "TIT2", latin("Second title"))});
    opened o(with_tag(id3v2(v, frames, 40)));
    ASSERT_NE(o.d, nullptr) << v;
    ASSERT_NE(o.info.tags, nullptr);
    const stags &g = *o.info.tags;
    // The last frame in the tag is a second title, so this shows that the first one is kept.
    EXPECT_EQ(str(g.title), "Title") << v;
    EXPECT_EQ(g.title.code, STAGS_LATIN1);
    EXPECT_EQ(str(g.artist), "Artist");
    EXPECT_EQ(str(g.album), "Album");
    EXPECT_EQ(str(g.genre), "Rock");
    EXPECT_EQ(g.year, 1984);
    EXPECT_EQ(g.track, 3);
    EXPECT_EQ(g.track_total, 12);
    // The 10-byte tag header, the frames and 40 bytes after them: audio starts after the whole
    // tag, not after its last frame.
    EXPECT_EQ(o.d->first_pos, static_cast<int64_t>(10 + frames.size() + 40)) << v;
    EXPECT_EQ(o.frames(), 4);
  }
}

TEST(Id3v2, EncodingsAndGenreForms) {
  const struct {
    bytes genre;
    std::string want;
    int32_t code;
  } cases[] = {{latin("(17)"), "Rock", STAGS_LATIN1},
               {latin("(200)"), "<none>", 0},
               {latin("Krautrock"), "Krautrock", STAGS_LATIN1},
               {bytes{3, 0xEF, 0xBB, 0xBF, 'K', 'o'}, "Ko", STAGS_UTF8},
               {bytes{1, 0xFF, 0xFE, 'A', 0}, std::string("A\0", 2), STAGS_UTF16},
               {bytes{1, 0xFF, 0xFE}, "", STAGS_UTF16},  // nothing after the mark
               {bytes{9, 'x'}, "x", STAGS_LATIN1}};
  for (const auto &c : cases) {
    opened o(with_tag(id3v2(3, id3_frame(3, "TCON", c.genre))));
    ASSERT_NE(o.d, nullptr);
    const stags &g = o.d->b.tags;
    EXPECT_EQ(str(g.genre).substr(0, c.want.size()), c.want);
    EXPECT_EQ(g.genre.code, c.code);
  }
  // UTF-16 text as stored: FF FE 41 00 gives 41 00, code 701, length 2.
  opened o(with_tag(id3v2(3, id3_frame(3, "TIT2", bytes{1, 0xFF, 0xFE, 0x41, 0x00}))));
  ASSERT_NE(o.d, nullptr);
  EXPECT_EQ(o.d->b.tags.title.len, 2);
  EXPECT_EQ(o.d->b.tags.title.code, STAGS_UTF16);
  EXPECT_EQ(o.d->b.tags.title.data[0], 0x41);
  EXPECT_EQ(o.d->b.tags.title.data[2], 0);  // two zero bytes after the text
  EXPECT_EQ(o.d->b.tags.title.data[3], 0);
}

TEST(Id3v2, WideNumbers) {
  const struct {
    bytes body;
    int32_t year;
  } cases[] = {{bytes{1, 0xFF, 0xFE, '2', 0, '0', 0, '0', 0, '7', 0}, 2007},
               {bytes{1, 0xFE, 0xFF, 0, '1', 0, '9', 0, '9', 0, '9'}, 1999},
               {bytes{2, 0, '1', 0, '9'}, 19},
               {bytes{0, '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9'}, INT32_MAX},
               {bytes{0, 'x'}, 0}};
  for (const auto &c : cases) {
    opened o(with_tag(id3v2(3, id3_frame(3, "TYER", c.body))));
    ASSERT_NE(o.d, nullptr);
    EXPECT_EQ(o.d->b.tags.year, c.year);
  }
  // "7/9" in little-endian UTF-16: the slash has to be found as a wide character too.
  bytes track = {1, 0xFF, 0xFE, '7', 0, '/', 0, '9', 0};
  opened o(with_tag(id3v2(4, id3_frame(4, "TRCK", track))));
  ASSERT_NE(o.d, nullptr);
  EXPECT_EQ(o.d->b.tags.track, 7);
  EXPECT_EQ(o.d->b.tags.track_total, 9);
}

TEST(Id3v2, PicturesAndTheSixteenLimit) {
  bytes jpeg(kJpeg, kJpeg + sizeof kJpeg);
  bytes apic_utf16 = {1};
  put_str(apic_utf16, "image/jpeg");
  apic_utf16.push_back(0);
  apic_utf16.push_back(3);
  // The description ends with two zero bytes on an even offset. After the mark come 'd', 0, 0, 0:
  // a search at every byte would stop one byte early and leave a zero in front of the picture.
  apic_utf16.insert(apic_utf16.end(), {0xFF, 0xFE, 'd', 0, 0, 0});
  apic_utf16.insert(apic_utf16.end(), jpeg.begin(), jpeg.end());
  bytes tiff = {0};
  put_str(tiff, "image/tiff");
  tiff.insert(tiff.end(), {0, 3, 'x', 0, 'I', 'I', 42, 0, 8, 0, 0, 0});
  // The older picture frame has a three-letter format with no terminator, then the picture type
  // and the description.
  bytes pic22 = {0};
  put_str(pic22, "JPG");
  pic22.insert(pic22.end(), {3, 'o', 0});
  pic22.insert(pic22.end(), jpeg.begin(), jpeg.end());
  opened o(with_tag(id3v2(3, cat({id3_frame(3, "APIC", tiff), id3_frame(3, "APIC", apic_utf16),
                                  id3_frame(3, "TIT2", latin("After"))}))));
  ASSERT_NE(o.d, nullptr);
  // The TIFF picture comes first and is not stored, so the JPEG takes slot 0 and the title after
  // both is still reached.
  ASSERT_EQ(o.d->b.tags.picture_count, 1);
  EXPECT_EQ(o.d->b.tags.pictures[0].type, 501);
  EXPECT_EQ(o.d->b.tags.pictures[0].length, 10);
  EXPECT_EQ(memcmp(o.d->b.tags.pictures[0].data, kJpeg, 10), 0);
  EXPECT_EQ(str(o.d->b.tags.title), "After");
  opened v22(with_tag(id3v2(2, id3_frame(2, "PIC", pic22))));
  ASSERT_NE(v22.d, nullptr);
  ASSERT_EQ(v22.d->b.tags.picture_count, 1);
  EXPECT_EQ(memcmp(v22.d->b.tags.pictures[0].data, kJpeg, 10), 0);
  bytes many;
  // One picture more than the limit; the extra one is dropped and the file still opens.
  for (int i = 0; i < 17; ++i) {
    bytes f = id3_frame(3, "APIC", apic_utf16);
    many.insert(many.end(), f.begin(), f.end());
  }
  opened lots(with_tag(id3v2(3, many)));
  ASSERT_NE(lots.d, nullptr);
  EXPECT_EQ(lots.d->b.tags.picture_count, 16);
}

TEST(Id3v2, MalformedTagsStayInsideTheTag) {
  // Version 5: the search passes over it.
  bytes v5 = id3v2(5, id3_frame(3, "TIT2", latin("no")));
  opened o5(with_tag(v5));
  ASSERT_NE(o5.d, nullptr);
  EXPECT_EQ(o5.info.tags, nullptr);
  // An extended header longer than the tag ends the tag.
  bytes ext;
  // Flag 0x40 announces an extended header, and its size of 5000 is far more than the tag holds.
  put_be(ext, 5000, 4);
  bytes frames = cat({ext, id3_frame(3, "TIT2", latin("hidden"))});
  opened oe(with_tag(id3v2(3, frames, 0, 0x40)));
  ASSERT_NE(oe.d, nullptr);
  EXPECT_EQ(oe.d->b.tags.title.data, nullptr);
  // The audio start depends on the size in the tag header, so the bad extended header does not
  // move it.
  EXPECT_EQ(oe.d->first_pos, static_cast<int64_t>(10 + frames.size()));
  // A frame larger than the rest of the tag ends the walk.
  bytes big = id3_frame(3, "TIT2", latin("big"));
  // The lowest byte of the frame size: it now claims 127 bytes where 4 are left. The album before
  // it stays, and the four audio frames are found as usual.
  big[7] = 0x7F;
  opened ob(with_tag(id3v2(3, cat({id3_frame(3, "TALB", latin("kept")), big}))));
  ASSERT_NE(ob.d, nullptr);
  EXPECT_EQ(str(ob.d->b.tags.album), "kept");
  EXPECT_EQ(ob.d->b.tags.title.data, nullptr);
  EXPECT_EQ(ob.frames(), 4);
  // A picture whose description runs to the frame's end stores nothing.
  bytes nodesc = {1};
  put_str(nodesc, "image/jpeg");
  // The encoding is UTF-16, but no pair of zero bytes follows the picture type, so no picture data
  // can be located. The walk still goes on to the album frame.
  nodesc.insert(nodesc.end(), {0, 3, 0xFF, 0xD8, 0xFF});
  opened on(
      with_tag(id3v2(3, cat({id3_frame(3, "APIC", nodesc), id3_frame(3, "TALB", latin("z"))}))));
  ASSERT_NE(on.d, nullptr);
  EXPECT_EQ(on.d->b.tags.picture_count, 0);
  EXPECT_EQ(str(on.d->b.tags.album), "z");
}

TEST(Id3v1, SlotsYearTrackGenreAndPrecedence) {
  // The title fills all 30 bytes of its slot, and its trailing spaces are kept. Genre 255 is
  // outside the list and stores nothing.
  opened o(
      cat({mp3_frames(kMp3Hdr128, 417, 3), id3v1("Four" + std::string(26, ' '), "1987", 0, 255)}));
  ASSERT_NE(o.d, nullptr);
  ASSERT_NE(o.info.tags, nullptr);
  EXPECT_EQ(str(o.d->b.tags.title), "Four" + std::string(26, ' '));
  EXPECT_EQ(o.d->b.tags.title.code, STAGS_LATIN1);
  EXPECT_EQ(str(o.d->b.tags.artist), "Artist");
  EXPECT_EQ(o.d->b.tags.year, 1987);
  EXPECT_EQ(o.d->b.tags.track, 0);
  EXPECT_EQ(o.d->b.tags.genre.data, nullptr);
  opened v11(cat({mp3_frames(kMp3Hdr128, 417, 3), id3v1("T", "19x7", 9, 8)}));
  ASSERT_NE(v11.d, nullptr);
  EXPECT_EQ(v11.d->b.tags.track, 9);
  // "19x7" is not a plain number, so the year stays 0 instead of becoming 19.
  EXPECT_EQ(v11.d->b.tags.year, 0);
  EXPECT_EQ(str(v11.d->b.tags.genre), "Jazz");
  opened both(cat({id3v2(3, id3_frame(3, "TIT2", latin("Two"))), mp3_frames(kMp3Hdr128, 417, 3),
                   id3v1("One", "1999", 2, 0)}));
  ASSERT_NE(both.d, nullptr);
  // The ID3v2 title wins, while the ID3v1 tag at the end fills only what is still missing: the
  // year, and genre 0.
  EXPECT_EQ(str(both.d->b.tags.title), "Two");
  EXPECT_EQ(both.d->b.tags.year, 1999);
  EXPECT_EQ(str(both.d->b.tags.genre), "Blues");
}

TEST(Id3, GenreList) {
  EXPECT_STREQ(smp123fd_genre(0), "Blues");
  EXPECT_STREQ(smp123fd_genre(17), "Rock");
  // The list is matched letter for letter, so this spelling is part of what callers get.
  EXPECT_STREQ(smp123fd_genre(67), "Psychadelic");
  EXPECT_STREQ(smp123fd_genre(147), "Synthpop");
  // The list has 148 names, 0 to 147; the first number past it gives null.
  EXPECT_EQ(smp123fd_genre(148), nullptr);
}
}  // namespace
