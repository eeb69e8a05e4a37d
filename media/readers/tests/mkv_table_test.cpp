// The Matroska reader on built files: EBML coding, the codec table and
// configuration bytes, element parsers and tags, block reading with every
// lacing kind, the frame clocks and cue seeks, and the malformed inputs it
// must refuse or pass over.
#include <gtest/gtest.h>

#include <string>

#include "mem_ops.h"
#include "mkv_build.h"
#include "sreaders/smkvd.h"

namespace {
// A reader opened on built bytes and deleted with the object. src is built before create takes the
// address of its ops and is destroyed after the delete, so the table outlives the reader. err
// starts at 1, so a 0 found later was written by create. After a refused open d is null. Do not
// copy an object of this type: both copies would delete the same reader.
struct opened {
  mem_source src;
  smkvd_info info{};
  int err = 1;
  smkvd *d = nullptr;
  explicit opened(bytes b) : src(std::move(b)) { d = smkvd_create(&src.ops, nullptr, &info, &err); }
  ~opened() { smkvd_delete(d); }
  std::string text(const stags_text &t) const {
    return t.data ? std::string(reinterpret_cast<const char *>(t.data), static_cast<size_t>(t.len))
                  : "";
  }
};

struct frame {
  int rc;
  bytes data;
  int64_t start, end;
};

// Takes one frame in two calls: a null buffer asks for the size and leaves the frame pending, then
// the second call copies it out. If the size query fails, its code is returned with no data and
// zero times.
frame next(smkvds *s) {
  int size = 0;
  int rc = smkvds_get_frm(s, nullptr, 0, &size, nullptr, nullptr);
  if (rc != 0) return {rc, {}, 0, 0};
  frame f{0, bytes(static_cast<size_t>(size)), 0, 0};
  f.rc = smkvds_get_frm(s, f.data.data(), size, &size, &f.start, &f.end);
  return f;
}

// dd is in nanoseconds, so 40000000 is 25 frames a second; 0 leaves DefaultDuration out of the
// file.
mkv_track video(uint32_t dd = 0) {
  mkv_track t;
  t.default_duration = dd;
  return t;
}

// The cluster starts at tick 0, so a block's relative time is also its absolute time. With the
// default scale a tick is 1 ms, which the reader reports as 10000 units of 100 ns.
mkv_file one_cluster(const bytes &blocks, mkv_track t = video()) {
  mkv_file f;
  f.tracks = {t};
  f.clusters = {{0, blocks}};
  f.cue_points = {{0, 0}};
  return f;
}

TEST(MkvEbml, HeadersAndNumbers) {
  // The position of the first set bit in a size gives its length, and that bit is removed from the
  // value: 0x40 0x02 is 2, and 0x01 followed by seven bytes ending in 1, 2 is 0x102. IDs keep
  // their marker.
  struct row {
    bytes in;
    bool size64;
    int rc;
    uint32_t id;
    uint64_t size;
  } rows[] = {
      {{0x1A, 0x45, 0xDF, 0xA3, 0x81}, true, 0, 0x1A45DFA3, 1},
      {{0xA3, 0x40, 0x02}, false, 0, 0xA3, 2},
      {{0x00, 0x81}, true, -1, 0, 0},                          // ID byte 0
      {{0x08, 0x01, 0x02, 0x03, 0x04, 0x81}, true, -1, 0, 0},  // five-byte ID
      {{0xA3, 0x00}, true, -1, 0, 0},                          // size byte 0
      {{0xA3, 0x01, 0, 0, 0, 0, 0, 1, 2}, true, 0, 0xA3, 0x102},
      {{0xA3, 0x08, 0, 0, 0, 5}, false, -1, 0, 0},  // 32-bit reader: 5 bytes
      {{0xA3, 0x10, 0, 0, 7}, false, 0, 0xA3, 7},
      {{0xA3}, true, -1, 0, 0},  // short
  };
  for (const row &r : rows) {
    mem_source src(r.in);
    void *h = src.ops.open(&src.ops, 0);
    uint32_t id = 0;
    uint64_t size = 0;
    int rc;
    if (r.size64) {
      rc = smkvd_ebml_get_id_len64(&src.ops, h, &id, &size);
    } else {
      uint32_t s32 = 0;
      rc = smkvd_ebml_get_id_len32(&src.ops, h, &id, &s32);
      size = s32;
    }
    EXPECT_EQ(rc, r.rc) << int(r.in[0]);
    // The outputs are compared only after success; a refused header promises nothing about them.
    if (rc == 0) {
      EXPECT_EQ(id, r.id);
      EXPECT_EQ(size, r.size);
    }
    src.ops.close(h);
  }
  // The builtin counts in 32 bits, hence the 24: for 0x1F it gives 27, and the byte has 3 leading
  // zeros. It is undefined for 0, so that value is checked apart from the loop.
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(smkvd_get_clz(static_cast<uint8_t>(b)), __builtin_clz(static_cast<unsigned>(b)) - 24);
  }
  EXPECT_EQ(smkvd_get_clz(0), 8);
  // Two bare lengths read one after the other through the same handle: 0x40 0x7F, then four bytes
  // with marker 0x10. The second read depends on the first consuming exactly two bytes.
  mem_source bare({0x40, 0x7F, 0x1F, 0xFF, 0xFF, 0xFF});
  void *h = bare.ops.open(&bare.ops, 0);
  uint64_t v64;
  uint32_t v32;
  ASSERT_EQ(smkvd_ebml_get_len64(&bare.ops, h, &v64), 0);
  EXPECT_EQ(v64, 0x7Fu);
  ASSERT_EQ(smkvd_ebml_get_len32(&bare.ops, h, &v32), 0);
  EXPECT_EQ(v32, 0x0FFFFFFFu);  // the reserved all-ones value is a number
  bare.ops.close(h);
}

TEST(MkvCodec, CodecIdTable) {
  // Packs the first character into the lowest byte, so "AVC1" is 0x31435641.
  auto fcc = [](const char *s) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
  };
  // Bytes 16 to 19 of a BITMAPINFOHEADER hold biCompression, so the 19-byte row below ends one
  // byte before the field is complete.
  bytes bih(40, 0);
  bih[16] = 'W', bih[17] = 'M', bih[18] = 'V', bih[19] = '3';
  // An unknown codec ID does not fail the open: the track reports code 0 with type 299 for video
  // or 499 for audio, types that some known codecs such as RV40 report too. Matching accepts an ID
  // shorter than a table name, as A_AC, but not A_AAC with a suffix. For A_MS/ACM the code is the
  // first two bytes, little-endian: 0x61, 0x01 is 0x161.
  struct row {
    int type;
    const char *codec;
    bytes cp;
    uint32_t code;
    int media_type;
  } rows[] = {
      {1, "V_MPEG4/ISO/AVC", {}, fcc("AVC1"), 104},
      {1, "V_MPEG4/ISO/ASP", {}, fcc("MP4V"), 102},
      {1, "V_MS/VFW/FOURCC", bih, fcc("WMV3"), 107},
      {1, "V_MS/VFW/FOURCC", bytes(19, 0), 0, 299},  // no biCompression
      {1, "V_REAL/RV40", {}, fcc("RV40"), 299},
      {1, "V_THEORA", {}, fcc("THEO"), 299},
      {1, "V_MPEG2", {}, 0, 299},
      {1, "V_VP8", {}, 0, 299},
      {2, "A_MPEG/L3", {}, 0x55, 305},
      {2, "A_MPEG/L2", {}, 0x50, 304},
      {2, "A_MPEG/L1", {}, 0x50, 304},
      {2, "A_AC", {}, 0x2000, 307},  // a leading part of A_AC3
      {2, "A_AAC", {}, 0xFF, 306},
      {2, "A_AAC/MPEG4/LC", {}, 0, 499},
      {2, "A_REAL/COOK", {}, fcc("COOK"), 499},
      {2, "A_MS/ACM", {0x61, 0x01, 1, 0}, 0x161, 312},
      {2, "A_MS/ACM", {0x61}, 0, 499},
      {2, "A_VORBIS", {}, 0x2674F, 499},
      {2, "A_PCM/INT/LIT", {}, 1, 300},
      {2, "X_NONE", {}, 0, 499},
  };
  for (const row &r : rows) {
    mkv_track t;
    t.type = r.type;
    t.codec = r.codec;
    t.codec_private = r.cp;
    opened o(build_mkv(one_cluster(simple_block(1, 0, 0x80, {1}), t)));
    ASSERT_NE(o.d, nullptr) << r.codec;
    if (r.type == 1) {
      smkvd_info_vid v;
      ASSERT_EQ(smkvd_get_info_vid(o.d, 0, &v), 0);
      EXPECT_EQ(v.codec, r.code) << r.codec;
      EXPECT_EQ(v.media_type, r.media_type) << r.codec;
    } else {
      smkvd_info_aud a;
      ASSERT_EQ(smkvd_get_info_aud(o.d, 0, &a), 0);
      EXPECT_EQ(a.codec, r.code) << r.codec;
      EXPECT_EQ(a.media_type, r.media_type) << r.codec;
    }
  }
}

TEST(MkvCodec, ConfigurationBytes) {
  // An avcC record with one SPS of 25 bytes and one PPS of 4. The reader gives each a four-byte
  // start code in place of its two-byte length, so the result is 4 + 25 + 4 + 4 = 37 bytes. The
  // copy cut to 20 bytes ends inside the SPS and gives nothing.
  bytes avcc = {1, 0x64, 0, 0x0A, 0xFF, 0xE1, 0, 25};
  for (int i = 0; i < 25; ++i) avcc.push_back(static_cast<uint8_t>(0x60 + i));
  append(avcc, {1, 0, 4, 0xA1, 0xA2, 0xA3, 0xA4});
  // A WAVEFORMATEX takes 18 bytes and only what follows is configuration, here the last 4. Exactly
  // 18 bytes leave 0, but 17 are too few for the structure and come back whole.
  bytes acm22(22, 0);
  for (int i = 18; i < 22; ++i) acm22[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  // Xiph-laced headers: 2 is the packet count less one, then come the sizes of the first two
  // packets, 30 and 75. The third takes the remaining 5, and the reader strips just the three
  // prefix bytes.
  bytes vorbis = {2, 0x1E, 0x4B};
  append(vorbis, bytes(0x1E + 0x4B + 5, 0x33));
  struct row {
    int type;
    const char *codec;
    bytes cp;
    int len;
    bytes head;  // first bytes of the configuration
  } rows[] = {
      {1, "V_MPEG4/ISO/AVC", avcc, 37, {0, 0, 0, 1, 0x60}},
      {1, "V_MPEG4/ISO/AVC", bytes(avcc.begin(), avcc.begin() + 20), 0, {}},  // cut short
      {1, "V_MS/VFW/FOURCC", bytes(40, 1), 0, {}},
      {1, "V_MPEG4/ISO/ASP", {0, 0, 1, 0xB0}, 4, {0, 0, 1, 0xB0}},
      {2, "A_MS/ACM", bytes(18, 7), 0, {}},
      {2, "A_MS/ACM", acm22, 4, {18, 19, 20, 21}},
      {2, "A_MS/ACM", bytes(17, 7), 17, {7}},
      {2, "A_VORBIS", vorbis, static_cast<int>(vorbis.size()) - 3, {0x33}},
      {2, "A_VORBIS", {2, 255, 255}, 0, {}},  // prefix past the data
      {2, "A_AAC", {0x14, 0x08}, 2, {0x14, 0x08}},
      {17, "S_TEXT/UTF8", {1, 2, 3}, 0, {}},
  };
  for (const row &r : rows) {
    mkv_track t;
    t.type = r.type;
    t.codec = r.codec;
    t.codec_private = r.cp;
    opened o(build_mkv(one_cluster(simple_block(1, 0, 0x80, {1}), t)));
    ASSERT_NE(o.d, nullptr) << r.codec;
    // A null buffer asks for the length alone. Starting from -1 shows that a 0 was really written.
    int len = -1;
    ASSERT_EQ(smkvd_get_format(o.d, 0, nullptr, &len), 0);
    EXPECT_EQ(len, r.len) << r.codec << " " << r.cp.size();
    if (len <= 0) continue;
    bytes out(static_cast<size_t>(len));
    ASSERT_EQ(smkvd_get_format(o.d, 0, out.data(), &len), 0);
    EXPECT_TRUE(std::equal(r.head.begin(), r.head.end(), out.begin())) << r.codec;
  }
  int len;
  EXPECT_EQ(smkvd_get_format(nullptr, 0, nullptr, &len), SMKVD_ERR_HANDLE);
}

// The MPEG Layer-3 record from the track's first frame header.
TEST(MkvCodec, Layer3RecordFromTheFirstBlock) {
  // A Layer-3 frame takes 144 * bit rate / sample rate bytes, rounded down, plus one if padded:
  // 144 * 128000 / 44100 gives 417, and at 48000 Hz it gives 384.
  struct row {
    bytes header;
    int block;
  } rows[] = {{{0xFF, 0xFB, 0x90, 0x64}, 417},  // 128 kbit/s, 44.1 kHz
              {{0xFF, 0xFB, 0x92, 0x64}, 418},  // with padding
              {{0xFF, 0xFB, 0x94, 0x64}, 384},  // 48 kHz
              {{0xFF, 0xFB, 0x9C, 0x64}, 0}};   // reserved rate: left 0
  for (const row &r : rows) {
    mkv_track a;
    a.type = 2;
    a.number = 2;
    a.codec = "A_MPEG/L3";
    mkv_file f;
    f.tracks = {video(), a};
    // A video block first; the audio block laced (Xiph, two frames).
    bytes laced = {0x01, 4};
    // The 1 announces two frames and the 4 is the size of the first, so the header must be found
    // after two lacing bytes, not at the start of the block's data.
    append(laced, r.header);
    append(laced, {0, 0, 0, 0});
    f.clusters = {{0, cat({simple_block(1, 0, 0x80, {9}), simple_block(2, 0, 0x82, laced)})}};
    f.cue_points = {{0, 0}};
    opened o(build_mkv(f));
    ASSERT_NE(o.d, nullptr);
    int len = 0;
    // Functions of the reader take the track's index in file order, from 0, not its TrackNumber:
    // the audio track is number 2 but index 1.
    ASSERT_EQ(smkvd_get_format(o.d, 1, nullptr, &len), 0);
    ASSERT_EQ(len, 12);
    // The filler makes a field that the reader left unwritten differ from a real 0, which matters
    // for the reserved rate.
    bytes out(12, 0xEE);
    ASSERT_EQ(smkvd_get_format(o.d, 1, out.data(), &len), 0);
    EXPECT_EQ(out[0] | out[1] << 8, 1);
    EXPECT_EQ(out[6] | out[7] << 8, r.block);
    EXPECT_EQ(o.src.open_handles, 0);
  }
}

TEST(MkvElements, InfoAndTracks) {
  // Durations are cut to whole ticks, with a minimum of one, then given in 100 ns units: 1234.9
  // becomes 1234 ms, or 12340000, and both 0.4 and -5 become 10000. For the third row the builder
  // writes a scale of 0, which is read as the default 1000000.
  struct row {
    const char *what;
    double duration;
    uint32_t scale;
    int64_t want;
  } rows[] = {{"double 1234.9", 1234.9, 1000000, 12340000},
              {"0.4 kept as 1", 0.4, 1000000, 10000},
              {"no TimecodeScale", 2000, 0, 20000000},
              {"negative", -5, 1000000, 10000}};
  for (const row &r : rows) {
    mkv_file f = one_cluster(simple_block(1, 0, 0x80, {1}));
    f.duration = r.duration;
    f.timecode_scale = r.scale;
    opened o(build_mkv(f));
    ASSERT_NE(o.d, nullptr) << r.what;
    EXPECT_EQ(o.info.duration, r.want) << r.what;
  }
  // TrackType before FlagEnabled, the flags kept as written; any DocType.
  mkv_track t = video(40000000);
  // extra is appended last in the entry, so the flag comes after TrackType and must not disturb
  // the kind already read.
  t.extra = uint_el(0xB9, 1);
  mkv_file f = one_cluster(simple_block(1, 0, 0x80, {1}), t);
  f.doctype = "something-else-entirely";
  opened o(build_mkv(f));
  ASSERT_NE(o.d, nullptr);
  EXPECT_EQ(o.info.track_count, 1);
  EXPECT_EQ(o.info.kind[0], 1);
  EXPECT_EQ(o.info.seek, 1);
  smkvd_info_vid v;
  ASSERT_EQ(smkvd_get_info_vid(o.d, 0, &v), 0);
  EXPECT_EQ(v.fps, 25);
  EXPECT_EQ(v.frame_count, 25);  // 1 s over 40 ms
  EXPECT_EQ(v.max_frame, 64 * 48 * 3 / 2);
  // The two errors differ in cause: index 1 is past the only track, while index 0 exists but is
  // not a subtitle track.
  EXPECT_EQ(smkvd_get_info_vid(o.d, 1, &v), SMKVD_ERR_HANDLE);
  EXPECT_EQ(smkvd_get_info_sub(o.d, 0, nullptr), SMKVD_ERR_UNSUPPORTED);
}

TEST(MkvElements, TrackLimitsAndTextLengths) {
  // Both sides of each limit: 31 tracks open and 32 are refused; a title of 256 bytes is kept and
  // one of 300 is cut to 256. A title_len of 0 skips the tag check, since without a title there
  // may be no tags at all.
  struct row {
    int tracks;
    std::string title;
    int err;
    size_t title_len;
  } rows[] = {{31, "", 0, 0},
              {32, "", SMKVD_ERR_HEADER, 0},
              {1, std::string(300, 'T'), 0, 256},  // cut to its field
              {1, std::string(256, 'T'), 0, 256}};
  for (const row &r : rows) {
    mkv_file f = one_cluster(simple_block(1, 0, 0x80, {1}));
    f.seekhead = false;  // Tracks met in the first scan
    f.tracks.clear();
    for (int i = 0; i < r.tracks; ++i) {
      mkv_track t;
      t.number = i + 1;
      f.tracks.push_back(t);
    }
    f.title = r.title;
    opened o(build_mkv(f));
    EXPECT_EQ(o.err, r.err) << r.tracks;
    if (o.d == nullptr) continue;
    EXPECT_EQ(o.info.track_count, r.tracks);
    if (r.title_len > 0) {
      ASSERT_NE(o.info.tags, nullptr);
      EXPECT_EQ(static_cast<size_t>(o.info.tags->title.len), r.title_len);
    }
  }
  // A CodecPrivate of 0 bytes is none; one that claims more than its entry
  // and the file hold is cut to what is there.
  mkv_track t;
  // It has to go through extra, because track_entry leaves out an empty codec_private.
  t.extra = el(0x63A2, {});
  opened none(build_mkv(one_cluster(simple_block(1, 0, 0x80, {1}), t)));
  ASSERT_NE(none.d, nullptr);
  int len = -1;
  smkvd_get_format(none.d, 0, nullptr, &len);
  EXPECT_EQ(len, 0);
  // EBML size byte 0 in the header: -6.
  bytes bad = build_mkv(one_cluster(simple_block(1, 0, 0x80, {1})));
  // Byte 4 follows the four-byte EBML ID and is the header's size; 0 has no marker bit, so no
  // length can be derived from it.
  bad[4] = 0;
  opened broken(bad);
  EXPECT_EQ(broken.err, SMKVD_ERR_HEADER);
  // Sound EBML with no tracks and no clusters gets a different error from a broken header.
  opened empty(build_mkv(mkv_file{}));
  EXPECT_EQ(empty.err, SMKVD_ERR_NOTOPEN);
}

TEST(MkvElements, TagsFill) {
  // The first value that is not empty wins a field, and some names share one: COMMENT and GENRE
  // both go to genre, BAND and ARTIST both to artist. Info precedes Tags in the file, so its title
  // wins over a TITLE tag.
  struct row {
    const char *what;
    std::string info_title;
    std::vector<std::pair<std::string, std::string>> simple;
    std::string title, artist, genre;
  } rows[] = {
      {"lower-case name fills nothing", "", {{"title", "x"}}, "", "", ""},
      {"Info title first", "A", {{"TITLE", "B"}}, "A", "", ""},
      {"COMMENT before GENRE", "", {{"COMMENT", "c"}, {"GENRE", "g"}}, "", "", "c"},
      {"BAND is the artist", "", {{"BAND", "b"}, {"ARTIST", "a"}}, "", "b", ""},
      {"empty value passed over", "", {{"TITLE", ""}, {"TITLE", "t"}}, "t", "", ""},
  };
  for (const row &r : rows) {
    mkv_file f = one_cluster(simple_block(1, 0, 0x80, {1}));
    f.title = r.info_title;
    bytes tag;
    for (auto &s : r.simple) append(tag, simple_tag(s.first, s.second));
    // The Targets element comes before the SimpleTags, so the reader has to pass over it to reach
    // them.
    f.tags = el(0x7373, cat({el(0x63C0, uint_el(0x68CA, 50)), tag}));
    opened o(build_mkv(f));
    ASSERT_NE(o.d, nullptr) << r.what;
    ASSERT_NE(o.info.tags, nullptr) << r.what;
    EXPECT_EQ(o.text(o.info.tags->title), r.title) << r.what;
    EXPECT_EQ(o.text(o.info.tags->artist), r.artist) << r.what;
    EXPECT_EQ(o.text(o.info.tags->genre), r.genre) << r.what;
    // A field that nothing filled keeps text code 0, even though the tags structure itself exists.
    EXPECT_EQ(o.info.tags->title.code, r.title.empty() ? 0 : STAGS_UTF8);
  }
  // Seventeen SimpleTags, statistics first as mkvmerge writes them: the file
  // opens and the named ones that follow fill their fields; 15 kept at most.
  mkv_file f = one_cluster(simple_block(1, 0, 0x80, {1}));
  bytes tag;
  // Seven BPS and nine COMMENT tags come first, which makes ALBUM the 17th and the first ARTIST
  // the 18th. Both must still fill their fields, and the repeats must not replace "c0" or "a0".
  for (int i = 0; i < 7; ++i) append(tag, simple_tag("BPS", "1000"));
  for (int i = 0; i < 9; ++i) append(tag, simple_tag("COMMENT", "c" + std::to_string(i)));
  append(tag, simple_tag("ALBUM", "late"));
  for (int i = 0; i < 7; ++i) append(tag, simple_tag("ARTIST", "a" + std::to_string(i)));
  f.tags = el(0x7373, tag);
  opened o(build_mkv(f));
  ASSERT_NE(o.d, nullptr);
  EXPECT_EQ(o.text(o.info.tags->genre), "c0");
  EXPECT_EQ(o.text(o.info.tags->album), "late");
  EXPECT_EQ(o.text(o.info.tags->artist), "a0");
  // DateUTC: years of 365 days from 2001.
  mkv_file dated = one_cluster(simple_block(1, 0, 0x80, {1}));
  // The value is in nanoseconds: eight such years and 5 ns over give 2001 + 8 = 2009. A date alone
  // is enough for the tags to exist, whereas the plain file below has none.
  dated.info_extra = uint_el(0x4461, uint64_t{31536000000000000} * 8 + 5);
  opened y(build_mkv(dated));
  ASSERT_NE(y.info.tags, nullptr);
  EXPECT_EQ(y.info.tags->year, 2009);
  opened plain(build_mkv(one_cluster(simple_block(1, 0, 0x80, {1}))));
  EXPECT_EQ(plain.info.tags, nullptr);
}

TEST(MkvStream, LacingKindsAndBlockGroups) {
  bytes xiph = {2, 3, 1};  // three frames of 3, 1 and 2 bytes
  append(xiph, {0xA, 0xA, 0xA, 0xB, 0xC, 0xC});
  // Later EBML sizes are differences stored with a bias: 0xBF without its marker is 63, less 63 is
  // 0, so the second frame is 3 bytes as well. The last takes the 1 byte left over.
  bytes ebml = {2, 0x83, 0xBF};  // sizes 3, then 3 + 0 (signed difference)
  append(ebml, {1, 1, 1, 2, 2, 2, 3});
  bytes fixed = {1, 5, 5, 6, 6};
  bytes many = {200};
  append(many, bytes(201, 0x77));
  // A size is a run of 255s ended by a smaller byte. Both runs and the count, seven bytes, must be
  // skipped before the 600 bytes of data.
  bytes big = {2};
  for (int i = 0; i < 2; ++i) append(big, {255, 255, 4});
  append(big, bytes(600, 0x11));
  // The reader does not split a laced block: it removes the lacing header and returns the rest as
  // one frame, so the next read is already the end. In the flags, 0x02 is Xiph lacing, 0x04 fixed,
  // 0x06 EBML, and 0x80 marks a keyframe.
  struct row {
    const char *what;
    bytes block;
    bytes want;
  } rows[] = {
      {"Xiph", simple_block(1, 0, 0x82, xiph), {0xA, 0xA, 0xA, 0xB, 0xC, 0xC}},
      {"EBML", simple_block(1, 0, 0x86, ebml), {1, 1, 1, 2, 2, 2, 3}},
      {"fixed", simple_block(1, 0, 0x84, fixed), {5, 5, 6, 6}},
      {"count 200 is 201 frames", simple_block(1, 0, 0x84, many), bytes(201, 0x77)},
      {"Xiph runs of 255", simple_block(1, 0, 0x82, big), bytes(600, 0x11)},
      {"BlockGroup with BlockAdditions",
       block_group({0x81, 0, 0, 0, 9, 8}, el(0x75A1, el(0xA6, uint_el(0xEE, 1)))),
       {9, 8}},
  };
  for (const row &r : rows) {
    mkv_track t;
    // With AVC the reader would rewrite length prefixes in the payload; this codec lets the bytes
    // through unchanged.
    t.codec = "V_MPEG4/ISO/ASP";
    opened o(build_mkv(one_cluster(r.block, t)));
    ASSERT_NE(o.d, nullptr) << r.what;
    smkvds *s = smkvds_open(o.d, 0, nullptr);
    ASSERT_NE(s, nullptr);
    frame f = next(s);
    EXPECT_EQ(f.rc, 0) << r.what;
    EXPECT_EQ(f.data, r.want) << r.what;
    EXPECT_EQ(next(s).rc, SMKVD_END) << r.what;
    smkvds_close(s);
  }
}

TEST(MkvStream, MalformedBlocksAreDropped) {
  // A lacing header that runs past its block: -1, and the next block follows.
  bytes past = {3, 255, 255};
  mkv_track t;
  t.codec = "V_MPEG4/ISO/ASP";
  opened o(build_mkv(
      one_cluster(cat({simple_block(1, 0, 0x82, past), simple_block(1, 10, 0x80, {4, 2})}), t)));
  ASSERT_NE(o.d, nullptr);
  smkvds *s = smkvds_open(o.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  int size = 0;
  // The size query alone already drops the bad block, so the next call moves on to the good one.
  EXPECT_EQ(smkvds_get_frm(s, nullptr, 0, &size, nullptr, nullptr), SMKVD_ERR_READ);
  frame f = next(s);
  EXPECT_EQ(f.rc, 0);
  EXPECT_EQ(f.data, (bytes{4, 2}));
  // A buffer too small drops the frame.
  int64_t zero = 0;
  // Seeking to 0 rewinds, so the same two blocks are met again, this time with a buffer.
  ASSERT_EQ(smkvds_seek(s, &zero, nullptr, 0), 0);
  uint8_t buf[4] = {};
  EXPECT_EQ(smkvds_get_frm(s, buf, 0, &size, nullptr, nullptr), SMKVD_ERR_READ);
  // The frame has 2 bytes and the buffer is said to hold 1. buf[1] shows that nothing was written
  // past that size, and the end that follows shows that the frame did not stay pending.
  EXPECT_EQ(smkvds_get_frm(s, buf, 1, &size, nullptr, nullptr), SMKVD_ERR_MEMORY);
  EXPECT_EQ(buf[1], 0);
  EXPECT_EQ(next(s).rc, SMKVD_END);
  smkvds_close(s);
}

TEST(MkvStream, AvcPrefixesAndSizeQuery) {
  // Two NAL units with four-byte lengths 5 and 7, in all 4 + 5 + 4 + 7 = 20 bytes. A start code is
  // as long as the length it replaces, so the size query already gives the final size.
  bytes frame_bytes = {0, 0, 0, 5, 0x65, 1, 2, 3, 4, 0, 0, 0, 7, 0x41, 1, 2, 3, 4, 5, 6};
  opened o(build_mkv(one_cluster(simple_block(1, 0, 0x80, frame_bytes))));
  ASSERT_NE(o.d, nullptr);
  smkvds *s = smkvds_open(o.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  int a = 0, b = 0;
  // Asking twice must give the same frame; a query that consumed it would reach the end on the
  // second call.
  ASSERT_EQ(smkvds_get_frm(s, nullptr, 0, &a, nullptr, nullptr), 0);
  ASSERT_EQ(smkvds_get_frm(s, nullptr, 0, &b, nullptr, nullptr), 0);
  EXPECT_EQ(a, 20);
  EXPECT_EQ(b, 20);
  bytes out(20);
  int64_t t0 = -1, t1 = -1;
  ASSERT_EQ(smkvds_get_frm(s, out.data(), 20, &a, &t0, &t1), 0);
  bytes want = {0, 0, 0, 1, 0x65, 1, 2, 3, 4, 0, 0, 0, 1, 0x41, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(out, want);
  EXPECT_EQ(t0, 0);
  // The same track opened twice: -4, the first keeps working.
  int err = 0;
  EXPECT_EQ(smkvds_open(o.d, 0, &err), nullptr);
  EXPECT_EQ(err, SMKVD_ERR_OPEN);
  EXPECT_EQ(next(s).rc, SMKVD_END);
  smkvds_close(s);
  // The stream handle may still be passed after its close while the reader lives, and calls then
  // answer that it is not open.
  EXPECT_EQ(smkvds_get_frm(s, nullptr, 0, &a, nullptr, nullptr), SMKVD_ERR_NOTOPEN);
  EXPECT_EQ(smkvds_get_info_sub(s), SMKVD_ERR_NOTOPEN);
  EXPECT_EQ(o.src.open_handles, 0);
}

TEST(MkvStream, FrameClocks) {
  bytes blocks = cat({simple_block(1, 0, 0x80, {1}), simple_block(1, 40, 0, {2}),
                      simple_block(1, 80, 0, {3}), simple_block(1, 120, 0, {4})});
  // Times are in 100 ns units, so 40 ms is 400000. Without a DefaultDuration the first two frames
  // end where they start, because a duration is known only once two block times have been
  // compared; from the third on, the end is start + 400000.
  struct row {
    const char *what;
    mkv_track t;
    std::vector<std::pair<int64_t, int64_t>> want;
  } rows[] = {
      // DefaultDuration counting, whatever the block times.
      {"DefaultDuration 10 ms",
       video(10000000),
       {{0, 100000}, {100000, 200000}, {200000, 300000}, {300000, 400000}}},
      // Block times; the duration learned from the first two that differ.
      {"block times", video(0), {{0, 0}, {400000, 400000}, {800000, 1200000}, {1200000, 1600000}}},
  };
  mkv_track zero = video(0);
  zero.has_default_duration = true;  // present with 0: as absent
  for (const row &r : {rows[0], rows[1], row{"DefaultDuration 0", zero, rows[1].want}}) {
    opened o(build_mkv(one_cluster(blocks, r.t)));
    ASSERT_NE(o.d, nullptr) << r.what;
    smkvd_info_vid v;
    smkvd_get_info_vid(o.d, 0, &v);
    // The rate and count come from DefaultDuration alone and stay 0 without it, even when block
    // times would give 25.
    if (r.t.default_duration == 0) {
      EXPECT_EQ(v.fps, 0);
      EXPECT_EQ(v.frame_count, 0);
    }
    smkvds *s = smkvds_open(o.d, 0, nullptr);
    ASSERT_NE(s, nullptr);
    for (auto &w : r.want) {
      frame f = next(s);
      ASSERT_EQ(f.rc, 0) << r.what;
      EXPECT_EQ(f.start, w.first) << r.what;
      EXPECT_EQ(f.end, w.second) << r.what;
    }
    smkvds_close(s);
  }
}

// Cluster Timecodes no real file holds: times stay within 64 bits.
TEST(MkvStream, TimesOfHugeTimecodes) {
  mkv_file f = one_cluster(cat({simple_block(1, 0, 0x80, {1}), simple_block(1, -5, 0, {2})}));
  // 2^62 ticks of 1 ms times 10000 do not fit in 64 bits. The test fixes no exact time, just a
  // positive start and an end not before its start.
  f.clusters[0].timecode = uint64_t{1} << 62;
  opened o(build_mkv(f));
  ASSERT_NE(o.d, nullptr);
  smkvds *s = smkvds_open(o.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  frame a = next(s), b = next(s);
  EXPECT_EQ(a.rc, 0);
  EXPECT_EQ(b.rc, 0);
  EXPECT_GT(a.start, 0);
  EXPECT_GE(b.end, b.start);
  smkvds_close(s);
}

TEST(MkvSeek, CuePointsAndModes) {
  mkv_file f;
  f.tracks = {video()};
  // Clusters lie one second apart, each with a second block 500 ms in. The payload byte names the
  // block: i for the first in cluster i, 0x10 + i for the second.
  for (int i = 0; i < 4; ++i) {
    f.clusters.push_back({static_cast<uint64_t>(i * 1000),
                          cat({simple_block(1, 0, 0x80, {static_cast<uint8_t>(i)}),
                               simple_block(1, 500, 0, {static_cast<uint8_t>(0x10 + i)})})});
    f.cue_points.push_back({static_cast<uint64_t>(i * 1000), i});
  }
  f.duration = 4000;
  opened o(build_mkv(f));
  ASSERT_NE(o.d, nullptr);
  smkvds *s = smkvds_open(o.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  // The order of the rows matters, since modes 1 and 2 move from the cue point the previous row
  // left, whatever in holds: 1.5 s lands on cue point 1, then 2, 3, 3 again, and back to 2.
  // Reading a frame after each seek does not shift that place.
  struct step {
    int64_t in;
    int mode;
    int rc;
    int64_t out;
    uint8_t first;
  } steps[] = {
      {15000000, 0, 0, 10000000, 1},  // between cue points: the earlier
      {0, 1, 0, 20000000, 2},         // next
      {0, 1, 0, 30000000, 3},
      {0, 1, 0, 30000000, 3},  // at the last: stays
      {0, 2, 0, 20000000, 2},
      {-5, 0, 0, 0, 0},  // before the first: the first
      {0, 7, SMKVD_ERR_UNSUPPORTED, 0, 0},
  };
  for (const step &st : steps) {
    int64_t out = -1;
    EXPECT_EQ(smkvds_seek(s, &st.in, &out, st.mode), st.rc) << st.in << " " << st.mode;
    if (st.rc != 0) continue;
    EXPECT_EQ(out, st.out);
    frame fr = next(s);
    ASSERT_EQ(fr.rc, 0);
    EXPECT_EQ(fr.data[0], st.first);
    EXPECT_EQ(fr.start, st.out);
  }
  int64_t t = 0;
  // Mode 0 accepts a null output, as a plain rewind uses it, but mode 1 needs one, and a null
  // input is refused.
  EXPECT_EQ(smkvds_seek(s, &t, nullptr, 1), SMKVD_ERR_HANDLE);
  EXPECT_EQ(smkvds_seek(s, nullptr, &t, 0), SMKVD_ERR_HANDLE);
  smkvds_close(s);

  // Without Cues: seek word 0, only the data region, -3 for a seek, and a
  // rewind still works. An empty Cues element: -3 in every mode.
  for (bool with_cues : {false, true}) {
    mkv_file g = f;
    g.cues = with_cues;
    g.cue_points.clear();
    opened p(build_mkv(g));
    ASSERT_NE(p.d, nullptr);
    // The seek word tells that a Cues element exists, not that a seek will succeed: with an empty
    // one it is 1 and the seeks below still fail.
    EXPECT_EQ(p.info.seek, with_cues ? 1 : 0);
    EXPECT_EQ(p.info.region_count, with_cues ? 2 : 1);
    smkvds *q = smkvds_open(p.d, 0, nullptr);
    ASSERT_NE(q, nullptr);
    int64_t in = 20000000, out = 0, zero = 0;
    for (int mode = 0; mode < 3; ++mode) {
      EXPECT_EQ(smkvds_seek(q, &in, &out, mode), SMKVD_ERR_UNSUPPORTED);
    }
    // Moves past the first frame so that the rewind has something to undo. A target of 0 needs no
    // cue point, unlike the 2 s asked for above.
    next(q);
    EXPECT_EQ(smkvds_seek(q, &zero, &out, 0), 0);
    EXPECT_EQ(next(q).data[0], 0);
    smkvds_close(q);
  }
}

TEST(MkvSegment, SeekHeadAndScans) {
  mkv_file f;
  f.tracks = {video()};
  for (int i = 0; i < 20; ++i) {
    // The payloads come to 20 * 5000 = 100000 bytes, so the read limits below tell a jump to the
    // first cue point from a walk through the Segment.
    f.clusters.push_back(
        {static_cast<uint64_t>(i * 100), simple_block(1, 0, 0x80, bytes(5000, 1))});
  }
  // Cluster 0 has no cue point, which makes the two ways of finding the first Cluster visible:
  // through the cues playback starts at tick 100, by scanning at 0.
  f.cue_points = {{100, 1}, {500, 5}};
  // With a SeekHead: the first Cluster is the first cue point's, and create
  // never reads the Clusters in between.
  opened with(build_mkv(f));
  ASSERT_NE(with.d, nullptr);
  EXPECT_LT(with.src.bytes_read, 16000);
  smkvds *s = smkvds_open(with.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(next(s).start, 1000000);  // its data starts at cue point 0's Cluster
  smkvds_close(s);
  // Without one: the whole Segment is walked, the first Cluster met is taken.
  f.seekhead = false;
  opened without(build_mkv(f));
  ASSERT_NE(without.d, nullptr);
  EXPECT_GT(without.src.bytes_read, 30000);
  s = smkvds_open(without.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(next(s).start, 0);
  // 600 ms lies after the last cue point, at 500 ms, so Cluster 5 is chosen. Its position is
  // smaller than in the first file by the size of the missing SeekHead.
  int64_t t = 6000000, out = 0;
  ASSERT_EQ(smkvds_seek(s, &t, &out, 0), 0);  // cue positions from the Segment's data
  EXPECT_EQ(out, 5000000);
  EXPECT_EQ(next(s).start, 5000000);
  smkvds_close(s);
}
}  // namespace
