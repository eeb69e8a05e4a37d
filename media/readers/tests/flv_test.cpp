// The FLV reader over built files: tag headers, resynchronisation windows,
// tag walks, AMF0 script data into the metadata record, the stream headers
// of each codec, the demuxer's streams and duration, frames (AVC start codes
// included) and seeks by table, by estimate and to the next key frame, and
// the hardened cases (bounded counts, NaN metadata, buffers one byte short).
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <limits>

#include "flv_build.h"
#include "flv_internal.h"
#include "mem_ops.h"
#include "reader_fixture.h"
#include "sreaders/sflvd.h"

namespace {
using flv = reader_over<sflvd, sflvd_info, sflvd_create, sflvd_delete>;

// Times are in units of 100 ns, so one millisecond of a tag's timestamp is 10000.
constexpr int64_t kSec = 10000000;

// One frame as sflvds_get_frm returns it: t0 is its start and t1 its end, in 100 ns units.
struct frame {
  int rc;
  int size;
  int64_t t0, t1;
  bytes data;
};

// Inverse of amf_num without the marker byte. It gives the expected value when eight arbitrary
// bytes are read as a double.
double as_double(const bytes &b) {
  uint64_t u = 0;
  for (uint8_t x : b) u = u << 8 | x;
  double d;
  memcpy(&d, &u, sizeof d);
  return d;
}

// Reads up to n frames (size query, then the frame).
std::vector<frame> read_frames(sflvds *s, int n = 1000) {
  std::vector<frame> out;
  // The size query must leave the stream on the same frame, since the second call reads what the
  // first one measured. The loop ends at the first non-zero code and drops it, so a caller sees
  // the end of the stream and an error alike, as fewer frames.
  for (int k = 0; k < n; ++k) {
    frame f{};
    int want = 0;
    f.rc = sflvds_get_frm(s, nullptr, 0, &want, nullptr, nullptr);
    if (f.rc != 0) break;
    // The extra byte keeps the pointer non-null for a frame of size 0, because a null pointer is
    // how a size query is made.
    f.data.assign(static_cast<size_t>(want) + 1, 0xEE);
    f.rc = sflvds_get_frm(s, f.data.data(), want, &f.size, &f.t0, &f.t1);
    if (f.rc != 0) break;
    f.data.resize(static_cast<size_t>(f.size));
    out.push_back(f);
  }
  return out;
}

// Audio tags of 20 bytes every 100 ms; video key frames every 2 s among
// frames every 500 ms (Sorenson), for `secs` seconds, with metadata or not.
std::vector<flv_tag_spec> av_tags(int secs, bool video = true) {
  std::vector<flv_tag_spec> tags;
  // The last tag is audio, 100 ms before secs is up: 30 seconds end at 29900 ms. At a shared time
  // the audio tag comes before the video tag, so tag 0 is audio and tag 1 the first key frame.
  for (uint32_t ms = 0; ms < static_cast<uint32_t>(secs) * 1000; ms += 100) {
    tags.push_back({SFLVD_TAG_AUDIO, ms, cat({{0x3E}, bytes(20, static_cast<uint8_t>(ms / 100))})});
    if (video && ms % 500 == 0) {
      tags.push_back({SFLVD_TAG_VIDEO, ms, flv_sorenson(ms % 2000 == 0, 64, 48)});
    }
  }
  return tags;
}

TEST(FlvTag, HeaderTimesAndShortReads) {
  struct {
    uint32_t ms;
    int64_t time;
  } cases[] = {
      {0x01000000, 167772160000},                 // TimestampExtended 0x01
      {0xFFFFFFFF, int64_t{0xFFFFFFFF} * 10000},  // unsigned, not negative
      {1234, 12340000},
  };
  for (const auto &c : cases) {
    // The source holds a bare tag without a file header, so the tag starts at offset 0.
    mem_source src(flv_tag(SFLVD_TAG_VIDEO, c.ms, bytes(3, 0)));
    void *h = src.ops.open(&src.ops, 0);
    sflvd_tag t;
    ASSERT_EQ(sflvd_tag_read(&src.ops, h, &t), 0);
    EXPECT_EQ(t.time, c.time);
    EXPECT_EQ(t.size, 3);
    EXPECT_EQ(t.type, SFLVD_TAG_VIDEO);
    src.ops.close(h);
  }
  // Ten bytes are one short of the 11-byte tag header, which gives the code 1 and not a negative
  // one.
  mem_source cut(bytes(10, 9));
  void *h = cut.ops.open(&cut.ops, 0);
  sflvd_tag t;
  EXPECT_EQ(sflvd_tag_read(&cut.ops, h, &t), 1);
  cut.ops.close(h);
}

TEST(FlvTag, NextOfATypeWithCountAndEnd) {
  std::vector<flv_tag_spec> tags = {
      {8, 0, bytes(4, 1)}, {8, 10, bytes(5, 2)}, {9, 20, bytes(6, 3)}};
  mem_source src(flv_file(5, tags));
  void *h = src.ops.open(&src.ops, 0);
  // The data starts at 13 and the three tags take 19, 20 and 21 bytes, so the video tag lies at 52
  // and end is 73.
  int64_t start = 13, end = static_cast<int64_t>(src.bytes.size()), zero = 0;
  sflvd_tag t;
  // The argument after the type limits how many tags are looked at, and 0 sets no limit. The call
  // below with 2 stops after the two audio tags and so misses the video tag.
  ASSERT_EQ(sflvd_tag_next(&src.ops, h, &start, 9, 0, &end, &t), 0);
  EXPECT_EQ(t.pos, flv_tag_pos(tags, 2));
  EXPECT_EQ(t.found, 1);
  int64_t at = 0;
  src.ops.tell(h, &at);
  EXPECT_EQ(at, t.pos + 11);                                           // on the body
  EXPECT_EQ(sflvd_tag_next(&src.ops, h, &start, 9, 2, &end, &t), -1);  // two tags looked at
  EXPECT_EQ(sflvd_tag_next(&src.ops, h, &start, 9, 0, &zero, &t), -1);
  // A header cut short: the reader's code, the handle left at the end.
  int64_t past = end + 100;
  // The last tag ends at 52 + 21 = 73, the file's size, so this start of 77 is beyond the data but
  // before past, which is 173. The walk therefore tries to read a header there and fails on the
  // read, not on the window check.
  int64_t last = flv_tag_pos(tags, 2) + 21 + 4;
  EXPECT_EQ(sflvd_tag_next(&src.ops, h, &last, 18, 0, &past, &t), 1);
  src.ops.tell(h, &at);
  EXPECT_EQ(at, past);
  src.ops.close(h);
}

// Windows of a byte scan: (bytes, window) -> (result, tag found).
TEST(FlvTag, ResynchronisationWindows) {
  bytes tag_a = flv_tag(9, 500, bytes(30, 0x11));
  bytes tag_b = flv_tag(8, 700, bytes(12, 0x22));
  bytes bad_id = flv_tag(9, 1, bytes(5, 0));
  // Bytes 8 to 10 of a tag header are the StreamID. Both damaged tags are 20 bytes long, which is
  // why tag_a is expected at 20 in their cases.
  bad_id[8] = 1;  // StreamID not zero
  bytes bad_prev = flv_tag(9, 1, bytes(5, 0), 99);
  // With 2041 bytes ahead of it, tag_a has 7 header bytes in the first fill and 4 in the next, so
  // the scan must carry a partial header over.
  bytes junk(2041, 0x33);  // tag_a straddles the first 2048-byte fill
  // tag_a is 45 bytes long and tag_b 27. A scan from offset 3 starts inside the first tag_a and so
  // finds the second one at 45. An end of 44 cuts one byte off tag_a's trailing size, so that tag
  // cannot be confirmed. A lone tag that reaches the end of the window is not reported either,
  // hence the result 1 with tag_b alone.
  struct Case {
    const char *name;
    bytes data;
    int64_t start, end;  // end -1: the data's size
    int rc;
    int64_t pos, time;
  } cases[] = {
      {"tag after junk", cat({bytes(7, 0x44), tag_a, tag_b}), 0, -1, 0, 7, 5000000},
      {"only the last tag", tag_b, 0, -1, 1, 0, 0},
      {"non-zero stream id skipped", cat({bad_id, tag_a, tag_b}), 0, -1, 0, 20, 5000000},
      {"wrong PreviousTagSize skipped", cat({bad_prev, tag_a, tag_b}), 0, -1, 0, 20, 5000000},
      {"header across two fills", cat({junk, tag_a, tag_b}), 0, -1, 0, 2041, 5000000},
      {"window from an offset", cat({tag_a, tag_a, tag_b}), 3, -1, 0, 45, 5000000},
      {"window ends before the tag's size word", cat({tag_a, tag_b}), 0, 44, 1, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    mem_source src(c.data);
    void *h = src.ops.open(&src.ops, 0);
    int64_t end = c.end < 0 ? static_cast<int64_t>(c.data.size()) : c.end;
    // The handle is put at the window's start before the scan, and the same offset is passed as an
    // argument.
    src.ops.seek(h, &c.start);
    uint8_t buf[kFlvScanBytes];
    sflvd_tag t{};
    // Position and time are compared for a result of 0 alone; the zeros in the other cases are
    // placeholders.
    ASSERT_EQ(sflvd_tag_resync(&src.ops, h, buf, c.start, end, &t), c.rc);
    if (c.rc == 0) {
      EXPECT_EQ(t.pos, c.pos);
      EXPECT_EQ(t.time, c.time);
    }
    src.ops.close(h);
  }
}

// Walk configurations over one stream of tags: (tags, start, target) ->
// (result, end tag).
TEST(FlvCrawl, Configurations) {
  // Video: key frames at 0, 2 and 4 s among frames every second.
  std::vector<flv_tag_spec> tags;
  // Second s puts its video tag at index 2s and its audio tag, half a second later, at 2s + 1.
  // Start index 3 in the cases is thus the audio tag at 1.5 s and index 9 the one at 4.5 s.
  for (uint32_t s = 0; s <= 5; ++s) {
    tags.push_back({9, s * 1000, flv_sorenson(s % 2 == 0, 64, 48)});
    tags.push_back({8, s * 1000 + 500, bytes(8, 0x3E)});
  }
  flv f(flv_file(5, tags));
  ASSERT_NE(f.d, nullptr);
  // Stream 1 is the video stream, whose key frames the walks look for.
  sflvds *s = sflvds_open(f.d, 1, nullptr);
  ASSERT_NE(s, nullptr);
  // Builds the start tag a walk needs, setting found and key by hand. It relies on the handle
  // resting on the body after the header is read: the first body byte holds the frame type in its
  // high 4 bits, and 1 there is a key frame. The stream's own handle is moved by this.
  auto tag_at = [&](size_t k) {
    sflvd_tag t;
    int64_t p = flv_tag_pos(tags, k);
    s->ops.seek(s->h, &p);
    sflvd_tag_read(&s->ops, s->h, &t);
    t.found = 1;
    uint8_t b = 0;
    s->ops.read(s->h, &b, 1);
    t.key = t.type == 9 && (b >> 4) == 1;
    return t;
  };
  // The walk's direction follows from where the start tag lies relative to the target. From index
  // 9 at 4.5 s a target of 3 s needs a walk back, which passes the key frame at 4 s and the plain
  // frame at 3 s and ends at 2 s. From index 3 at 1.5 s a target of 5 s is reached forward, and
  // the last key frame passed is the one at 4 s.
  struct Case {
    const char *name;
    size_t start;
    int64_t target;
    int rc;
    int64_t result;
  } cases[] = {
      // The first video tag at or after 3 s is the key frame at 4 s: the
      // walk ends on the key frame before it.
      {"forward, qualifying tag is a key frame", 2, 3 * kSec, 0, 2 * kSec},
      {"forward from a non-key frame", 3, 5 * kSec, 0, 4 * kSec},
      {"backward to the key frame at or before", 9, 3 * kSec, 0, 2 * kSec},
      {"backward to the lower bound", 3, 0, 0, 0},
      // The found tag itself is never the answer of a backward walk.
      {"target at the found key frame", 4, 2 * kSec, 0, 0},
      {"forward from a key frame before the target", 4, 3 * kSec, 0, 2 * kSec},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    sflvd_tag start = tag_at(c.start);
    sflvd_crawl cr;
    ASSERT_EQ(sflvd_crawl_init_seek(&cr, &start, &c.target, s), 0);
    EXPECT_EQ(sflvd_crawl_run(&cr, 0), c.rc);
    EXPECT_EQ(cr.result, c.result);
  }
  // Key-frame walk forward from the key frame at 0 s: the one at 2 s.
  sflvd_tag first = tag_at(0);
  sflvd_crawl cr;
  // The start tag is a key frame itself but does not count as the result, or the walk would end at
  // 0 s.
  sflvd_crawl_init_keyfrm(&cr, &first, s, 1);
  EXPECT_EQ(sflvd_crawl_run(&cr, 1), 0);
  EXPECT_EQ(cr.result, 2 * kSec);
  // Backward from the second tag of the data: the first, then the bound.
  sflvd_tag second = tag_at(1);
  // The second tag is audio at 0.5 s. One step back reaches the tag at offset 13, and the next has
  // nowhere to go, so it returns 1 and sets end.
  sflvd_crawl_init_reverse(&cr, &second, &second.time, s);
  EXPECT_EQ(sflvd_crawl_step(&cr), 0);
  EXPECT_EQ(cr.cur.pos, flv_tag_pos(tags, 0));
  EXPECT_EQ(sflvd_crawl_step(&cr), 1);
  EXPECT_EQ(cr.end, 1);
  sflvds_close(s);
}

// AMF0 byte strings -> metadata fields.
TEST(FlvMetadata, ScriptDataShapes) {
  double nan = std::numeric_limits<double>::quiet_NaN();
  // A known number key takes the 8 bytes after the marker as a double, whatever the marker says.
  // In the string case the value 2, 0, 6 and six more bytes is 9 bytes long read either way, so
  // the parser stays in step and hasVideo after it is still found. Keys match on a leading part,
  // so "dur" sets the duration. The 5 positions and 4 times show that the two arrays are counted
  // separately and not trimmed to each other.
  struct Case {
    const char *name;
    bytes body;
    int rc;
    double duration, width, frame_rate;
    int positions, times;
    uint8_t has_video;
  } cases[] = {
      {"count 0 reads nothing", flv_meta(amf_ecma(0, amf_prop("duration", amf_num(3)))), 0, 0, 0, 0,
       0, 0, 0},
      {"duration 0.0", flv_meta(amf_ecma(1, amf_prop("duration", amf_num(0)))), 0, 0, 0, 0, 0, 0,
       0},
      {"keyframes object, 5 and 4 numbers",
       flv_meta(amf_ecma(
           2,
           cat({amf_prop("duration", amf_num(12.5)),
                amf_prop("keyframes",
                         amf_object(cat({amf_prop("filepositions", amf_num_array({1, 2, 3, 4, 5})),
                                         amf_prop("times", amf_num_array({0, 1, 2, 3}))})))}))),
       0, 12.5, 0, 0, 5, 4, 0},
      {"unknown Boolean skipped",
       flv_meta(
           amf_ecma(2, cat({amf_prop("stereo", amf_bool(true)), amf_prop("width", amf_num(320))}))),
       0, 0, 320, 0, 0, 0, 0},
      {"width carrying a string read as a number",
       flv_meta(amf_ecma(2, cat({amf_prop("width", {2, 0, 6, 0x40, 0x74, 0, 0, 0, 0}),
                                 amf_prop("hasVideo", amf_bool(true))}))),
       0, 0, as_double({0, 6, 0x40, 0x74, 0, 0, 0, 0}), 0, 0, 0, 1},
      {"Null and Undefined consume nothing",
       flv_meta(amf_ecma(
           3, cat({amf_prop("x", {5}), amf_prop("y", {6}), amf_prop("framerate", amf_num(25))}))),
       0, 0, 0, 25, 0, 0, 0},
      {"a leading part of a key names it", flv_meta(amf_ecma(1, amf_prop("dur", amf_num(7)))), 0, 7,
       0, 0, 0, 0, 0},
      {"NaN stored as 0", flv_meta(amf_ecma(1, amf_prop("duration", amf_num(nan)))), 0, 0, 0, 0, 0,
       0, 0},
      {"Boolean key", flv_meta(amf_ecma(1, amf_prop("hasVideo", amf_bool(true)))), 0, 0, 0, 0, 0, 0,
       1},
      {"strings, dates and nested arrays passed over",
       flv_meta(amf_ecma(4, cat({amf_prop("encoder", amf_str("x")),
                                 amf_prop("creation", cat({{11}, bytes(10, 0)})),
                                 amf_prop("cues", cat({{10}, flv_be(2, 4), amf_num(1), {5}})),
                                 amf_prop("height", amf_num(240))}))),
       0, 0, 0, 0, 0, 0, 0},
      {"another name than onMetaData", cat({amf_str("onCuePoint"), amf_ecma(0, {})}), -3, 0, 0, 0,
       0, 0, 0},
      {"first value not a string", cat({{0}, bytes(8, 0)}), 0, 0, 0, 0, 0, 0, 0},
      {"count unreadable", cat({amf_str("onMetaData"), {8, 0, 0}}), -3, 0, 0, 0, 0, 0, 0},
      {"truncated value keeps what came before",
       flv_meta(cat(
           {{8}, flv_be(2, 4), amf_prop("duration", amf_num(2)), amf_name("width"), {0, 0x40}})),
       0, 2, 0, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    mem_source src(cat({flv_header(1), flv_tag(18, 0, c.body)}));
    void *h = src.ops.open(&src.ops, 0);
    // The record starts zeroed, so a field that no property sets compares equal to 0 in the cases
    // below.
    sflvd_metadata md{};
    int64_t first = 13, start = 0;
    EXPECT_EQ(sflvd_metadata_init(&src.ops, h, &first, &md, &start), c.rc);
    // The data start is the end of the script tag in all the cases, the ones returning -3
    // included, so a caller can go on past metadata it could not use.
    EXPECT_EQ(start, 13 + static_cast<int64_t>(c.body.size()) + 15);
    EXPECT_EQ(md.duration, c.duration);
    EXPECT_EQ(md.width, c.width);
    EXPECT_EQ(md.frame_rate, c.frame_rate);
    EXPECT_EQ(md.file_positions.count, c.positions);
    EXPECT_EQ(md.times.count, c.times);
    EXPECT_EQ(md.has_video[0], c.has_video);
    // This runs after a failed init as well, so the record must be fit for release whatever the
    // result.
    sflvd_metadata_deinit(&md);
    src.ops.close(h);
  }
}

TEST(FlvMetadata, CountsAndDepthAreBoundedByTheBody) {
  // A number array announcing 2^31 - 1 values holds what the body holds; a
  // negative count is empty; objects nested a thousand deep end the parse.
  bytes huge = cat({{10}, flv_be(0x7FFFFFFF, 4), amf_num(1), amf_num(2)});
  // 0xFFFFFFFF is -1 as a signed 32-bit count.
  bytes negative = cat({{10}, flv_be(0xFFFFFFFF, 4), amf_num(1)});
  bytes deep;
  // Each round adds 4 bytes, the name "o" and an object marker, and no object is closed. The parse
  // has to give up on depth or on running out of data, and the result is still 0.
  for (int k = 0; k < 1000; ++k) deep = cat({deep, amf_name("o"), {3}});
  struct Case {
    bytes props;
    int positions;
  } cases[] = {{amf_prop("filepositions", huge), 2},
               {amf_prop("filepositions", negative), 0},
               {amf_prop("deep", cat({{3}, deep})), 0}};
  for (const Case &c : cases) {
    bytes body = flv_meta(amf_ecma(2, cat({amf_prop("width", amf_num(1)), c.props})));
    mem_source src(cat({flv_header(1), flv_tag(18, 0, body)}));
    void *h = src.ops.open(&src.ops, 0);
    sflvd_metadata md{};
    int64_t first = 13, start = 0;
    EXPECT_EQ(sflvd_metadata_init(&src.ops, h, &first, &md, &start), 0);
    EXPECT_EQ(md.file_positions.count, c.positions);
    sflvd_metadata_deinit(&md);
    src.ops.close(h);
  }
}

// Stream headers of each codec: (first tags) -> (codec, sizes or rates).
TEST(FlvStreamHeader, Codecs) {
  bytes sps = flv_sps(66, 20, 15);
  bytes avc_cfg = flv_avc(true, 0, flv_avc_config(sps, {0x68, 0xCE, 0x38, 0x80}));
  // 0xE2 is SoundFormat 14 with rate index 0, yet 8000 Hz is expected: in the MPEG header 0x68 has
  // sampling index 2, which is 8000 Hz for MPEG-2.5, and 0xC4 marks mono.
  bytes mp3_14 = cat({{0xE2}, {0xFF, 0xE3, 0x68, 0xC4}, bytes(20, 0)});  // MPEG-2.5 layer III
  // 0xF0 holds bit-rate index 15, which has no rate, and sampling index 0, which is 44100 Hz. The
  // stream is still accepted.
  bytes mp3_bad_rate = cat({{0x2E}, {0xFF, 0xFB, 0xF0, 0xC4}, bytes(20, 0)});
  // The bits are 00010 for the object type, 1111 for an explicit rate, 24 bits holding 48000, then
  // 0010 for two channels.
  bytes aac48 = cat({{0xAF, 0x00}, {0x17, 0x80, 0x5D, 0xC0, 0x10}});  // index 15, 48000, 2 ch
  // In the video cases a and b are pixels: 20 by 15 macroblocks less the VP6 adjustments 4 and 2
  // give 316 x 238. The AVC config is two 4-byte start codes, the SPS and a 4-byte PPS, hence the
  // SPS size plus 12. For the audio cases other than AAC, config equals the body less its first
  // byte, such as 4 + 20 = 24 for MP3. Byte 0x5E carries rate index 3, but its format fixes the
  // rate at 8000.
  struct Case {
    const char *name;
    uint8_t flags;
    std::vector<flv_tag_spec> tags;
    const char *codec;
    uint32_t tag_codec;
    int32_t a, b, c;  // width, height, - or rate, bits, channels
    int config;
  } cases[] = {
      {"screen video 1", 1, {{9, 0, flv_screen(1, 320, 240)}}, "scrn", 0, 320, 240, 0, 0},
      {"screen video 2", 1, {{9, 0, flv_screen(2, 320, 240)}}, "scr2", 0, 320, 240, 0, 0},
      {"VP6 from the next intra frame",
       1,
       {{9, 0, flv_vp6(false, false, 0, 0, 0, 0)}, {9, 40, flv_vp6(false, true, 15, 20, 4, 2)}},
       "vp6 ",
       0,
       316,
       238,
       0,
       0},
      {"VP6A", 1, {{9, 0, flv_vp6(true, true, 9, 11, 0, 0)}}, "vp6a", 0, 176, 144, 0, 0},
      {"Sorenson 16-bit size",
       1,
       {{9, 0, flv_sorenson(true, 400, 300)}},
       "h263",
       0,
       400,
       300,
       0,
       0},
      {"AVC after NAL-unit tags",
       1,
       {{9, 0, flv_avc(false, 1, flv_nals({bytes(4, 1)}))}, {9, 0, avc_cfg}},
       "h264",
       0,
       320,
       240,
       0,
       static_cast<int>(sps.size()) + 12},
      {"SoundFormat 14: the MPEG header's rates",
       4,
       {{8, 0, mp3_14}},
       nullptr,
       0x55,
       8000,
       16,
       1,
       24},
      {"bit-rate index 15 gives 0", 4, {{8, 0, mp3_bad_rate}}, nullptr, 0x55, 44100, 16, 1, 24},
      {"SoundFormat 15 keeps the body",
       4,
       {{8, 0, cat({{0xF2}, bytes(7, 9)})}},
       "dvsp",
       0,
       5000,
       16,
       1,
       7},
      {"SoundRate 3", 4, {{8, 0, cat({{0x3F}, bytes(4, 0)})}}, "llpc", 0, 44000, 16, 2, 4},
      {"AAC with frequency index 15", 4, {{8, 0, aac48}}, nullptr, 0xFF, 48000, 16, 2, 0},
      {"Nellymoser 8 kHz", 4, {{8, 0, cat({{0x5E}, bytes(64, 0)})}}, "nm8,", 0, 8000, 16, 1, 64},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    flv f(flv_file(c.flags, c.tags));
    ASSERT_NE(f.d, nullptr) << f.err;
    // Codecs with a four-character code are compared through FLV_FCC; the others have a null codec
    // and a plain number in tag_codec.
    uint32_t code =
        c.codec != nullptr ? FLV_FCC(c.codec[0], c.codec[1], c.codec[2], c.codec[3]) : c.tag_codec;
    EXPECT_EQ(f.info.codec[0], code);
    int len = -1;
    EXPECT_EQ(sflvd_get_format(f.d, 0, nullptr, &len), 0);
    EXPECT_EQ(len, c.config);
    // Header flag 1 announces video alone and 4 audio alone, so the flags decide which record to
    // read and stream 0 is the one under test in both.
    if (c.flags == 1) {
      sflvd_info_vid v;
      ASSERT_EQ(sflvd_get_info_vid(f.d, 0, &v), 0);
      EXPECT_EQ(v.width, c.a);
      EXPECT_EQ(v.height, c.b);
      // Three halves of the pixel count is the size of one 4:2:0 picture with 8-bit samples.
      EXPECT_EQ(v.max_frame, c.a * c.b * 3 / 2);
    } else {
      sflvd_info_aud a;
      ASSERT_EQ(sflvd_get_info_aud(f.d, 0, &a), 0);
      EXPECT_EQ(a.sample_rate, c.a);
      EXPECT_EQ(a.bits, c.b);
      EXPECT_EQ(a.channels, c.c);
    }
  }
  // The stream's first frame lies after the AVC sequence header.
  flv f(flv_file(1, {{9, 0, flv_avc(false, 1, flv_nals({bytes(4, 1)}))},
                     {9, 0, avc_cfg},
                     {9, 40, flv_avc(true, 1, flv_nals({bytes(6, 2)}))}}));
  sflvds *s = sflvds_open(f.d, 0, nullptr);
  std::vector<frame> fr = read_frames(s);
  ASSERT_EQ(fr.size(), 1u);
  // The four bytes of 1 come before the sequence header and are not delivered. In the frame that
  // is, the 4-byte length has become a start code.
  EXPECT_EQ(fr[0].data, cat({{0, 0, 0, 1}, bytes(6, 2)}));
  sflvds_close(s);
}

TEST(FlvStreamHeader, ParameterSetSizes) {
  // Sizes are in macroblocks of 16 pixels, so 120 x 68 stands for 1920 x 1088. Profile 100 also
  // sends the parser through the scaling lists, which profile 66 does not carry.
  struct {
    int profile, w, h;
  } cases[] = {{66, 20, 15}, {100, 120, 68}, {66, 1, 1}};
  for (const auto &c : cases) {
    bytes sps = flv_sps(c.profile, c.w, c.h);
    int32_t w = 0, h = 0;
    ASSERT_EQ(sflvd_sps_size(sps.data(), static_cast<int>(sps.size()), &w, &h), 0);
    EXPECT_EQ(w, c.w * 16);
    EXPECT_EQ(h, c.h * 16);
    // Every truncation ends inside the buffer (the sanitizer build checks).
    for (size_t n = 1; n < sps.size(); ++n) {
      // A copy of exactly n bytes puts the next byte outside the vector, so a read past the cut
      // can be caught. The return value is not compared, as a late cut may leave the size
      // readable.
      bytes cut(sps.begin(), sps.begin() + static_cast<long>(n));
      sflvd_sps_size(cut.data(), static_cast<int>(n), &w, &h);
    }
  }
  // A scaling-list delta of -2^31 (a fuzzer's input): the list arithmetic
  // stays in range.
  bytes huge_delta = cat({{0x67, 0x64, 0x00, 0x0A, 0x8C, 0xD9}, bytes(17, 0)});
  int32_t hw = 0, hh = 0;
  sflvd_sps_size(huge_delta.data(), static_cast<int>(huge_delta.size()), &hw, &hh);
  // 0x68 is a NAL header of type 8, a PPS, so the parser must refuse it on the first byte.
  bytes not_sps = {0x68, 0x42};
  int32_t w, h;
  EXPECT_EQ(sflvd_sps_size(not_sps.data(), 2, &w, &h), -1);
}

TEST(FlvDemuxer, StreamsAndCreateCodes) {
  bytes audio = cat({{0x3E}, bytes(10, 0)});
  // The codes tell how far opening got: -1 when the 3-byte signature cannot be read, -6 when the
  // rest of the 9-byte header is cut, and -3 when the content is not usable. A header flag is a
  // promise: with flags 5 and no video tag, creation fails instead of giving one stream.
  struct Case {
    const char *name;
    bytes file;
    int err;
    int streams, audio, video;
  } cases[] = {
      {"audio and video", flv_file(5, {{8, 0, audio}, {9, 0, flv_sorenson(true, 64, 48)}}), 0, 2, 1,
       1},
      {"MP3 without a frame sync", flv_file(4, {{8, 0, cat({{0x2E}, bytes(10, 0)})}}), -3, 0, 0, 0},
      {"neither stream announced", flv_file(0, {{8, 0, audio}}), -3, 0, 0, 0},
      {"version 2", cat({flv_header(4, 2), flv_tag(8, 0, audio)}), -3, 0, 0, 0},
      {"not FLV", bytes(64, 'x'), -3, 0, 0, 0},
      {"signature cut", {'F', 'L'}, -1, 0, 0, 0},
      {"header cut", {'F', 'L', 'V', 1, 5}, -6, 0, 0, 0},
      {"announced stream missing", flv_file(5, {{8, 0, audio}}), -3, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    flv f(c.file);
    EXPECT_EQ(f.err, c.err);
    EXPECT_EQ(f.d != nullptr, c.err == 0);
    EXPECT_EQ(f.info.stream_count, c.streams);
    EXPECT_EQ(f.info.audio_count, c.audio);
    EXPECT_EQ(f.info.video_count, c.video);
    // After a failure the counts are 0 and there is no demuxer to ask, so the checks below apply
    // to the first case alone.
    if (f.d == nullptr) continue;
    EXPECT_EQ(f.info.kind[0], SFLVD_TAG_AUDIO);
    EXPECT_EQ(f.info.kind[1], SFLVD_TAG_VIDEO);
    // Each getter copies the record of the stream asked for, whatever its kind.
    sflvd_info_vid v;
    ASSERT_EQ(sflvd_get_info_vid(f.d, 0, &v), 0);
    // Stream 0 is audio, and the video getter still succeeds and returns the audio codec.
    EXPECT_EQ(v.codec, FLV_FCC('l', 'l', 'p', 'c'));
    EXPECT_EQ(sflvd_get_info_vid(f.d, 2, &v), -1);
    EXPECT_EQ(sflvds_open(f.d, 2, nullptr), nullptr);
    int len = -1;
    EXPECT_EQ(sflvd_get_format(f.d, 1, nullptr, &len), 0);
    // Sorenson video has no codec configuration, so the call succeeds with length 0.
    EXPECT_EQ(len, 0);
    EXPECT_EQ(f.info.regions[0].offset, 13);
  }
}

TEST(FlvDemuxer, Duration) {
  std::vector<flv_tag_spec> tags = av_tags(30);
  bytes meta = flv_meta(amf_ecma(1, amf_prop("duration", amf_num(12.5))));
  // 1e300 is finite, but in 100 ns units it is far beyond 64 bits, so it has to be rejected before
  // the conversion.
  bytes nan_meta = flv_meta(amf_ecma(1, amf_prop("duration", amf_num(1e300))));
  bytes with_meta = cat({flv_header(5), flv_tag(18, 0, meta)});
  bytes with_nan = cat({flv_header(5), flv_tag(18, 0, nan_meta)});
  // Both files carry the same tags after the script tag, so falling back to the last one gives
  // 29.9 s in either.
  for (const auto &t : tags) {
    with_meta = cat({with_meta, flv_tag(t.type, t.ms, t.body)});
    with_nan = cat({with_nan, flv_tag(t.type, t.ms, t.body)});
  }
  // One second makes a file of 437 bytes: the 13-byte start, ten audio tags of 36 and two video
  // tags of 32. Its last tag is at 900 ms, hence 9000000.
  std::vector<flv_tag_spec> few = av_tags(1);
  // The order of preference is the caller's duration, then the metadata's, then the time of the
  // last tag.
  struct Case {
    const char *name;
    bytes file;
    int64_t given, duration;
  } cases[] = {
      {"given by the caller", with_meta, 5 * kSec, 5 * kSec},
      {"from the metadata", with_meta, 0, 125000000},
      {"out of range in the metadata: the last tag", with_nan, 0, 299000000},
      {"no metadata: the last tag", flv_file(5, tags), 0, 299000000},
      {"a file of one window: from the data start", flv_file(5, few), 0, 9000000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    flv f(c.file, c.given);
    ASSERT_NE(f.d, nullptr);
    EXPECT_EQ(f.info.duration, c.duration);
  }
}

TEST(FlvStream, FramesAndTheirCodecBytes) {
  bytes sps = flv_sps(66, 4, 3);
  bytes cfg = flv_avc_config(sps, {0x68, 0xCE});
  bytes aac_cfg = {0xAF, 0x00, 0x12, 0x10};
  // The audio and video tags are interleaved, so each stream must pass over the other's. The first
  // tag of each is a sequence header, used to set up the stream and not returned as a frame.
  std::vector<flv_tag_spec> tags = {
      {8, 0, aac_cfg},
      {9, 0, flv_avc(true, 0, cfg)},
      {8, 10, {0xAF, 0x01, 1, 2, 3}},
      {9, 10, flv_avc(true, 1, flv_nals({bytes(10, 0xA), bytes(20, 0xB)}))},
      // A length past the tag is cut to the tag.
      {9, 20, flv_avc(false, 1, cat({flv_be(1000, 4), bytes(6, 0xC)}))},
      // A sequence header inside the stream.
      {9, 30, flv_avc(true, 0, cfg)},
      {9, 40, {0x27}},  // a body of one byte ends the stream
      {9, 50, flv_avc(false, 1, flv_nals({bytes(3, 0xD)}))},
  };
  flv f(flv_file(5, tags));
  ASSERT_NE(f.d, nullptr);
  sflvds *a = sflvds_open(f.d, 0, nullptr);
  std::vector<frame> fa = read_frames(a);
  // The packet of type 0 is left out, and the one frame is the body of the second audio tag at 10
  // ms.
  ASSERT_EQ(fa.size(), 1u);
  EXPECT_EQ(fa[0].data, bytes({1, 2, 3}));  // AAC: two header bytes
  EXPECT_EQ(fa[0].t0, 100000);
  sflvds_close(a);
  sflvds *v = sflvds_open(f.d, 1, nullptr);
  std::vector<frame> fv = read_frames(v);
  // The unit of 0xD at 50 ms is missing, since the one-byte body before it has ended the stream.
  ASSERT_EQ(fv.size(), 3u);
  EXPECT_EQ(fv[0].data, cat({{0, 0, 0, 1}, bytes(10, 0xA), {0, 0, 0, 1}, bytes(20, 0xB)}));
  // Two start codes of 4 bytes and units of 10 and 20 make 38. The size matches the source because
  // a 4-byte length is replaced by a 4-byte start code.
  EXPECT_EQ(fv[0].size, 38);
  EXPECT_EQ(fv[0].t1, 200000);  // the next tag's time
  EXPECT_EQ(fv[1].data, cat({{0, 0, 0, 1}, bytes(6, 0xC)}));
  // The sequence header comes out as a frame of its own, its SPS and PPS each behind a start code.
  EXPECT_EQ(fv[2].data, cat({{0, 0, 0, 1}, sps, {0, 0, 0, 1, 0x68, 0xCE}}));
  int size = 0;
  // The end is lasting: asking again returns 1 and does not move on to the tag at 50 ms.
  EXPECT_EQ(sflvds_get_frm(v, nullptr, 0, &size, nullptr, nullptr), 1);
  sflvds_close(v);
  int len = 0;
  // The call is given no capacity, so the buffer must be large enough beforehand. The
  // configuration here is 17 bytes.
  bytes got(64);
  ASSERT_EQ(sflvd_get_format(f.d, 1, got.data(), &len), 0);
  got.resize(static_cast<size_t>(len));
  EXPECT_EQ(got, fv[2].data);
}

// Buffers one byte short: a non-AVC frame is skipped with -4; AVC ends the
// stream without writing past the buffer, start codes included.
TEST(FlvStream, BuffersOneByteShort) {
  bytes cfg = flv_avc_config(flv_sps(66, 4, 3), {0x68, 0xCE});
  // rc is the result with the short buffer and next_rc that of the size query after it. Sorenson
  // recovers, so the query reaches the frame at 100 ms and returns 0. AVC stays at its end even
  // though a whole frame follows in two of the cases.
  struct Case {
    const char *name;
    std::vector<flv_tag_spec> tags;
    int rc;
    int next_rc;
    int short_by = 1;
  } cases[] = {
      {"Sorenson",
       {{9, 0, flv_sorenson(true, 64, 48)}, {9, 100, flv_sorenson(false, 64, 48)}},
       -4,
       0},
      {"AVC units",
       {{9, 0, flv_avc(true, 0, cfg)},
        {9, 0, flv_avc(true, 1, flv_nals({bytes(10, 1), bytes(20, 2)}))},
        {9, 100, flv_avc(true, 1, flv_nals({bytes(5, 3)}))}},
       1,
       1},
      // 14 bytes written, then room for 2: the next start code is not written.
      {"AVC unit whose start code would not fit",
       {{9, 0, flv_avc(true, 0, cfg)},
        {9, 0, flv_avc(true, 1, flv_nals({bytes(10, 1), bytes(5, 2)}))},
        {9, 100, flv_avc(true, 1, flv_nals({bytes(5, 3)}))}},
       1,
       1,
       7},
      {"AVC sequence header in the stream",
       {{9, 0, flv_avc(true, 0, cfg)}, {9, 0, flv_avc(true, 0, cfg)}},
       1,
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    flv f(flv_file(1, c.tags));
    ASSERT_NE(f.d, nullptr);
    sflvds *s = sflvds_open(f.d, 0, nullptr);
    int want = 0, got = 0;
    ASSERT_EQ(sflvds_get_frm(s, nullptr, 0, &want, nullptr, nullptr), 0);
    // Eight bytes beyond the wanted size are filled with 0xEE as a guard, so an overrun of a start
    // code or more still lands inside the vector and shows up.
    bytes buf(static_cast<size_t>(want) + 8, 0xEE);
    int room = want - c.short_by;
    EXPECT_EQ(sflvds_get_frm(s, buf.data(), room, &got, nullptr, nullptr), c.rc);
    // The check begins at room, not at the frame's size, so it covers the byte held back as well
    // as the guard. Bytes before room may have been written even when the call fails.
    for (size_t k = static_cast<size_t>(room); k < buf.size(); ++k) EXPECT_EQ(buf[k], 0xEE);
    EXPECT_EQ(sflvds_get_frm(s, nullptr, 0, &want, nullptr, nullptr), c.next_rc);
    sflvds_close(s);
  }
}

// Seeks to 3 s and 5 s with key frames every 2 s, through the metadata's
// table and through the estimate; a table without usable pairs is empty.
TEST(FlvStream, SeeksByTableAndByEstimate) {
  std::vector<flv_tag_spec> tags = av_tags(8);
  std::vector<double> times, positions;
  for (size_t k = 0; k < tags.size(); ++k) {
    // 0x12 is the first body byte of a Sorenson key frame. Eight seconds give key frames at 0, 2,
    // 4 and 6 s.
    if (tags[k].type == 9 && tags[k].body[0] == 0x12) {
      times.push_back(tags[k].ms / 1000.0);
      positions.push_back(0);  // filled once the metadata tag's size is known
    }
  }
  // Builds the metadata twice, because file positions depend on the size of the tag that holds
  // them. An AMF number takes 9 bytes whatever its value, so the size measured with placeholders
  // stays right once the positions are filled in.
  auto with_table = [&](std::vector<double> t, std::vector<double> p) {
    bytes meta = flv_meta(amf_ecma(
        2, cat({amf_prop("duration", amf_num(8)),
                amf_prop("keyframes",
                         amf_object(cat({amf_prop("times", amf_num_array(t)),
                                         amf_prop("filepositions", amf_num_array(p))})))})));
    int64_t base = 13 + static_cast<int64_t>(meta.size()) + 15;
    // A position of 0 is a placeholder and gets the offset of the next key frame in order. Filling
    // stops at the first non-zero entry, so the list -5, 1e18, 3 is stored as given.
    size_t key = 0;
    for (size_t k = 0; k < tags.size() && key < p.size(); ++k) {
      if (tags[k].type == 9 && tags[k].body[0] == 0x12 && p[key] == 0) {
        // flv_tag_pos already counts the 13 bytes before the first tag, and base does too, so one
        // of them is taken off.
        p[key++] = static_cast<double>(base + flv_tag_pos(tags, k) - 13);
      }
    }
    meta = flv_meta(amf_ecma(
        2, cat({amf_prop("duration", amf_num(8)),
                amf_prop("keyframes",
                         amf_object(cat({amf_prop("times", amf_num_array(t)),
                                         amf_prop("filepositions", amf_num_array(p))})))})));
    bytes f = cat({flv_header(5), flv_tag(18, 0, meta)});
    for (const auto &tg : tags) f = cat({f, flv_tag(tg.type, tg.ms, tg.body)});
    return f;
  };
  double nan = std::numeric_limits<double>::quiet_NaN();
  // Times 0, NaN, 4 and 2 are paired with the key frames at 0, 2, 4 and 6 s. Dropping the NaN and
  // the time that falls back leaves 0 and 4, so 5 s leads to the frame at 4 s. Audio has a tag
  // every 100 ms, so 3.25 s lands on 3.2 s. A target before the table's first entry is refused
  // with -3, and so is one past the duration.
  struct Case {
    const char *name;
    bytes file;
    int stream;
    int64_t target;
    int rc;
    int64_t reached, first_frame;
  } cases[] = {
      {"table, 3 s", with_table(times, positions), 1, 3 * kSec, 0, 2 * kSec, 2 * kSec},
      {"table, 5 s", with_table(times, positions), 1, 5 * kSec, 0, 4 * kSec, 4 * kSec},
      {"table, before its first entry", with_table({1, 2}, {0, 0}), 1, 5000000, -3, -1, -1},
      {"estimate, 3 s", flv_file(5, tags), 1, 3 * kSec, 0, 2 * kSec, 2 * kSec},
      {"estimate, 5 s", flv_file(5, tags), 1, 5 * kSec, 0, 4 * kSec, 4 * kSec},
      {"estimate, audio 3.25 s", flv_file(5, tags), 0, 32500000, 0, 32000000, 32000000},
      {"estimate past the duration", flv_file(5, tags), 1, 90 * kSec, -3, -1, -1},
      {"NaN and falling times dropped", with_table({0, nan, 4, 2}, {0, 0, 0, 0}), 1, 5 * kSec, 0,
       4 * kSec, 4 * kSec},
      {"positions outside the data dropped: the estimate", with_table({0, 2, 4}, {-5, 1e18, 3}), 1,
       3 * kSec, 0, 2 * kSec, 2 * kSec},
      {"rewind", flv_file(5, tags), 1, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    flv f(c.file);
    ASSERT_NE(f.d, nullptr);
    sflvds *s = sflvds_open(f.d, c.stream, nullptr);
    ASSERT_NE(s, nullptr);
    int64_t at = -1;
    EXPECT_EQ(sflvds_seek(s, &c.target, &at, 0), c.rc);
    if (c.rc == 0) {
      EXPECT_EQ(at, c.reached);
      // Reading one frame shows that the stream itself has moved to the reported time, not just
      // that the time was reported.
      std::vector<frame> fr = read_frames(s, 1);
      ASSERT_EQ(fr.size(), 1u);
      EXPECT_EQ(fr[0].t0, c.first_frame);
    }
    // The last argument selects the kind of seek: 0 goes to a time and 1 to the next key frame.
    // Another value such as 2 is refused with -1.
    EXPECT_EQ(sflvds_seek(s, &c.target, &at, 2), -1);
    sflvds_close(s);
  }
  // A duration of 10^8 s: data size x target passes 64 bits, the estimate
  // does not (the walk then finds no tag that late).
  bytes long_meta = flv_meta(amf_ecma(1, amf_prop("duration", amf_num(1e8))));
  bytes long_file = cat({flv_header(5), flv_tag(18, 0, long_meta)});
  for (const auto &tg : tags) long_file = cat({long_file, flv_tag(tg.type, tg.ms, tg.body)});
  flv lf(long_file);
  ASSERT_NE(lf.d, nullptr);
  sflvds *ls = sflvds_open(lf.d, 1, nullptr);
  // This is 9 * 10^13 units, or nine million seconds. It lies within the stated duration of 10^15
  // units, unlike the 90 s case above.
  int64_t late = 9 * 10000000 * kSec / 10, late_at = -1;
  EXPECT_EQ(sflvds_seek(ls, &late, &late_at, 0), -3);
  sflvds_close(ls);
  // Without a table and without a duration, no time can be reached.
  std::vector<flv_tag_spec> one = {{9, 0, flv_sorenson(true, 64, 48)}};
  // The single tag is at time 0, so the last tag gives no duration either.
  flv f(flv_file(1, one));
  sflvds *s = sflvds_open(f.d, 0, nullptr);
  int64_t t = kSec, at;
  EXPECT_EQ(sflvds_seek(s, &t, &at, 0), -3);
  sflvds_close(s);
}

TEST(FlvStream, NextKeyFrame) {
  std::vector<flv_tag_spec> tags = av_tags(5);
  flv f(flv_file(5, tags));
  sflvds *s = sflvds_open(f.d, 1, nullptr);
  // A seek to the next key frame starts from the stream's position. The target passed stays 0
  // throughout while the results advance.
  int64_t at = -1, zero = 0;
  // Right after open the first frame is itself eligible.
  ASSERT_EQ(sflvds_seek(s, &zero, &at, 1), 0);
  // The frame is read before seeking again because an unread key frame is still eligible. Without
  // the read the next seek would report 0 again and not 2 s.
  EXPECT_EQ(at, 0);
  ASSERT_EQ(read_frames(s, 1).size(), 1u);
  ASSERT_EQ(sflvds_seek(s, &zero, &at, 1), 0);
  EXPECT_EQ(at, 2 * kSec);
  ASSERT_EQ(read_frames(s, 1).size(), 1u);
  ASSERT_EQ(sflvds_seek(s, &zero, &at, 1), 0);
  EXPECT_EQ(at, 4 * kSec);
  ASSERT_EQ(read_frames(s, 1).size(), 1u);
  // Five seconds of tags have key frames at 0, 2 and 4 s. The last has just been read, so the
  // search meets the end of the data and returns 1.
  EXPECT_EQ(sflvds_seek(s, &zero, &at, 1), 1);  // none after
  sflvds_close(s);
}
}  // namespace
