// The ASF reader on built files: header objects and their limits, WM/
// descriptors, the Simple Index, payload assembly (split, multiple,
// compressed), malformed packets, and the three ways of seeking.
#include <gtest/gtest.h>

#include <tuple>

#include "asf_build.h"
#include "mem_ops.h"
#include "sreaders/swmfd.h"

namespace {
struct opened {
  mem_source src;
  swmfd_info info{};
  int err = 1;
  swmfd *d = nullptr;
  explicit opened(abytes b) : src(std::move(b)) {
    d = swmfd_create(&src.ops, nullptr, &info, &err);
  }
  ~opened() { swmfd_delete(d); }
};

struct frame {
  int rc;
  abytes data;
  int64_t start, end;
};

frame next(swmfds *s) {
  int size = 0;
  int rc = swmfds_get_frm(s, nullptr, 0, &size, nullptr, nullptr, nullptr);
  if (rc != 0) return {rc, {}, 0, 0};
  frame f{0, abytes(static_cast<size_t>(size)), 0, 0};
  f.rc = swmfds_get_frm(s, f.data.data(), size, &size, &f.start, &f.end, nullptr);
  f.data.resize(static_cast<size_t>(size < 0 ? 0 : size));
  return f;
}

asf_payload_spec whole(int stream, uint32_t object, uint32_t ms, abytes data, bool key = true) {
  asf_payload_spec p;
  p.stream = stream;
  p.key = key;
  p.object = object;
  p.replicated = rep8(static_cast<uint32_t>(data.size()), ms);
  p.data = std::move(data);
  return p;
}

// One video stream, a key frame every `gop` frames, one frame a packet.
asf_file_spec video_file(int frames, int gop, bool index) {
  asf_file_spec f;
  f.streams = {asf_video(1, "WMV2", {1, 2, 3, 4})};
  f.play_100ns = uint64_t(frames) * 1000000;
  for (int k = 0; k < frames; ++k) {
    asf_packet_spec p;
    p.send_ms = static_cast<uint32_t>(k * 100);
    p.payloads = {whole(1, static_cast<uint32_t>(k), static_cast<uint32_t>(k * 100),
                        abytes(10, static_cast<uint8_t>(k)), k % gop == 0)};
    f.packets.push_back(p);
  }
  if (index) {
    // One entry a second: the packet of the key frame at or before it.
    for (int s = 0; s < frames / 10 + 1; ++s)
      f.index.push_back(static_cast<uint32_t>(s * 10 / gop * gop));
  }
  return f;
}

TEST(AsfHeader, ObjectsAndLimits) {
  struct row {
    const char *what;
    uint32_t flags;
    uint64_t preroll_ms;
    int err;
    int64_t duration;
  } rows[] = {{"flags 3", 3, 0, 0, 3000000},
              {"flags 4 refused", 4, 0, SWMFD_ERR_FORMAT, 0},
              {"preroll 3000 ms of 10 s", 2, 3000, 0, 70000000}};
  for (const row &r : rows) {
    asf_file_spec f = video_file(3, 1, false);
    f.flags = r.flags;
    f.preroll_ms = r.preroll_ms;
    if (r.preroll_ms) f.play_100ns = 100000000;
    opened o(build_asf(f));
    EXPECT_EQ(o.err, r.err) << r.what;
    if (o.d != nullptr) {
      EXPECT_EQ(o.info.duration, r.duration) << r.what;
    }
  }
  // Nine streams: the ninth is passed over; an Extended Stream Properties
  // Object for a stream number no slot holds, with eight slots filled, is
  // ignored.
  asf_file_spec nine = video_file(2, 1, false);
  for (int i = 2; i <= 9; ++i) nine.streams.push_back(asf_audio(i, 0x161, 16000, 4000, 742));
  nine.extra = {asf_ext_stream(12, 64000, 900, 400000)};
  opened o9(build_asf(nine));
  ASSERT_NE(o9.d, nullptr);
  EXPECT_EQ(o9.info.stream_count, 8);
  EXPECT_EQ(o9.info.audio_count, 7);
  // Type-specific data too short for its fields: they read 0.
  asf_file_spec shorty = video_file(2, 1, false);
  shorty.streams.push_back(asf_stream_props(2, kAsfAudio, {0x61, 0x01, 2, 0}));
  opened os(build_asf(shorty));
  ASSERT_NE(os.d, nullptr);
  swmfd_info_aud a;
  ASSERT_EQ(swmfd_get_info_aud(os.d, 1, &a), 0);
  EXPECT_EQ(a.format_tag, 0x161);
  EXPECT_EQ(a.channels, 2);
  EXPECT_EQ(a.sample_rate, 0);
  EXPECT_EQ(a.max_frame, (0 + 4103) & ~7);
  EXPECT_EQ(swmfd_get_info_vid(os.d, 1, nullptr), SWMFD_ERR_HANDLE);  // the other kind
  int len = -1;
  ASSERT_EQ(swmfd_get_format(os.d, 0, nullptr, &len), 0);
  EXPECT_EQ(len, 4);
  // Extended Stream Properties: frame time, byte rate and largest object.
  asf_file_spec esp = video_file(2, 1, false);
  esp.extra = {asf_ext_stream(1, 80000, 5000, 400000)};
  opened oe(build_asf(esp));
  ASSERT_NE(oe.d, nullptr);
  swmfd_info_vid v;
  ASSERT_EQ(swmfd_get_info_vid(oe.d, 0, &v), 0);
  EXPECT_EQ(v.fps, 25);
  EXPECT_EQ(v.byte_rate, 10000);
  EXPECT_EQ(v.max_frame, 5000);
  EXPECT_EQ(v.seek, 0);  // no index
  EXPECT_EQ(oe.info.region_count, 2);
  swmfds *s = swmfds_open(oe.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  frame fr = next(s);
  EXPECT_EQ(fr.end - fr.start, 400000);
  swmfds_close(s);
  // A frame time no real file holds: the end stays within 64 bits.
  asf_file_spec huge = video_file(2, 1, false);
  huge.extra = {asf_ext_stream(1, 80000, 5000, UINT64_MAX)};
  opened oh(build_asf(huge));
  s = swmfds_open(oh.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  fr = next(s);
  EXPECT_EQ(fr.end, INT64_MAX);
  swmfds_close(s);
}

TEST(AsfHeader, ContentDescriptors) {
  abytes picture = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
  auto pic_value = [&](const abytes &data) {
    abytes v = {3};
    uint32_t n = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(n >> (8 * i)));
    abytes mime = utf16("image/jpeg"), desc = utf16("");
    v.insert(v.end(), mime.begin(), mime.end());
    v.insert(v.end(), desc.begin(), desc.end());
    v.insert(v.end(), data.begin(), data.end());
    return v;
  };
  std::vector<std::tuple<std::string, uint16_t, abytes>> d = {
      {"WM/AlbumTitle", 0, utf16("First")},
      {"WM/AlbumTitle", 0, utf16("Second")},
      {"WM/Empty", 0, {}},  // an empty value is passed over without a skip
      {"WM/Year", 0, utf16("20x9")},
      {"WM/TrackNumber", 3, {5, 0, 0, 0}},
  };
  for (int i = 0; i < 17; ++i) d.push_back({"WM/Picture", 1, pic_value(picture)});
  d.push_back({"WM/Genre", 0, utf16("Late")});
  asf_file_spec f = video_file(2, 1, false);
  // An object of only its GUID and size is passed over.
  static const uint8_t kOther[16] = {0x11, 0x22, 0x33, 0x44};
  f.extra = {asf_object(kOther, {}), asf_ext_content(d)};
  opened o(build_asf(f));
  ASSERT_NE(o.d, nullptr) << o.err;
  ASSERT_NE(o.info.tags, nullptr);
  const stags &g = *o.info.tags;
  EXPECT_EQ(abytes(g.album.data, g.album.data + g.album.len), utf16("First"));
  EXPECT_EQ(g.album.code, STAGS_UTF16);
  EXPECT_EQ(g.year, 20);
  EXPECT_EQ(g.track, 5);
  EXPECT_EQ(g.picture_count, 16);
  EXPECT_EQ(g.pictures[15].type, 501);
  EXPECT_EQ(abytes(g.pictures[0].data, g.pictures[0].data + g.pictures[0].length), picture);
  EXPECT_EQ(abytes(g.genre.data, g.genre.data + g.genre.len), utf16("Late"));
  // A year of digits beyond 32 bits saturates.
  asf_file_spec big = video_file(2, 1, false);
  big.extra = {asf_ext_content({{"WM/Year", 0, utf16("99999999999")}})};
  opened ob(build_asf(big));
  ASSERT_NE(ob.info.tags, nullptr);
  EXPECT_EQ(ob.info.tags->year, INT32_MAX);
}

TEST(AsfHeader, SimpleIndexEntries) {
  for (int entries : {4, 5}) {
    asf_file_spec f = video_file(10, 2, false);
    for (int i = 0; i < entries; ++i) f.index.push_back(static_cast<uint32_t>(2 * i));
    opened o(build_asf(f));
    ASSERT_NE(o.d, nullptr);
    swmfd_info_vid v;
    swmfd_get_info_vid(o.d, 0, &v);
    EXPECT_EQ(v.seek, entries > 4 ? 1 : 0) << entries;
    EXPECT_EQ(o.info.region_count, entries > 4 ? 3 : 2);
  }
  // A single audio stream without index seeks by its packet count.
  asf_file_spec a;
  a.streams = {asf_audio(1, 0x161, 16000, 4000, 742)};
  a.packets = {asf_packet_spec{0, {whole(1, 0, 0, {1, 2})}}};
  opened oa(build_asf(a));
  ASSERT_NE(oa.d, nullptr);
  swmfd_info_aud au;
  ASSERT_EQ(swmfd_get_info_aud(oa.d, 0, &au), 0);
  EXPECT_EQ(au.seek, 1);
  EXPECT_EQ(oa.info.region_count, 2);
}

TEST(AsfPackets, ObjectsAcrossPacketsAndCompressedPayloads) {
  asf_file_spec f;
  f.preroll_ms = 100;
  f.streams = {asf_video(1, "WMV1"), asf_audio(2, 0x161, 16000, 4000, 742)};
  // Object 0 of stream 1: 300 bytes in three packets, stream 2 between.
  abytes obj(300);
  for (size_t i = 0; i < obj.size(); ++i) obj[i] = static_cast<uint8_t>(i);
  for (int k = 0; k < 3; ++k) {
    asf_payload_spec p;
    p.stream = 1;
    p.object = 0;
    p.offset = static_cast<uint32_t>(k * 100);
    p.replicated = rep8(300, 500);
    p.data = abytes(obj.begin() + k * 100, obj.begin() + (k + 1) * 100);
    asf_packet_spec pk;
    pk.send_ms = 400;
    pk.payloads = {whole(2, static_cast<uint32_t>(k), 50, {9, 9}), p};
    f.packets.push_back(pk);
  }
  // A compressed payload: three sub-payloads 40 ms apart from 700 ms.
  asf_payload_spec c;
  c.stream = 1;
  c.object = 1;
  c.offset = 700;
  c.replicated = {40};
  c.data = {2, 0xA, 0xA, 1, 0xB, 3, 0xC, 0xC, 0xC};
  f.packets.push_back(asf_packet_spec{700, {c}});
  // Single-payload packets with and without error correction bytes.
  f.packets.push_back(asf_packet_spec{900, {whole(1, 2, 900, {7, 7, 7})}, false, 0x82});
  f.packets.push_back(asf_packet_spec{950, {whole(1, 3, 950, {8})}, false, 0});
  opened o(build_asf(f));
  ASSERT_NE(o.d, nullptr) << o.err;
  swmfds *s = swmfds_open(o.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  int err = 0;
  EXPECT_EQ(swmfds_open(o.d, 0, &err), nullptr);  // already open
  EXPECT_EQ(err, SWMFD_ERR_HANDLE);
  frame f0 = next(s);
  ASSERT_EQ(f0.rc, 0);
  EXPECT_EQ(f0.data, obj);
  EXPECT_EQ(f0.start, 4000000);  // 500 ms less the preroll
  struct want {
    abytes data;
    int64_t start;
  } subs[] = {{{0xA, 0xA}, 6000000},
              {{0xB}, 6400000},
              {{0xC, 0xC, 0xC}, 6800000},
              {{7, 7, 7}, 8000000},
              {{8}, 8500000}};
  for (const want &w : subs) {
    frame fr = next(s);
    ASSERT_EQ(fr.rc, 0);
    EXPECT_EQ(fr.data, w.data);
    EXPECT_EQ(fr.start, w.start);
  }
  EXPECT_EQ(next(s).rc, SWMFD_END);
  // The audio stream: a time below the preroll is 0.
  swmfds *a = swmfds_open(o.d, 1, nullptr);
  ASSERT_NE(a, nullptr);
  frame fa = next(a);
  EXPECT_EQ(fa.start, 0);
  EXPECT_EQ(fa.data, (abytes{9, 9}));
  swmfds_close(a);
  // A buffer too small: -6, nothing written past it.
  int64_t zero = 0, at = 0;
  ASSERT_EQ(swmfds_seek(s, &zero, &at, 0), 0);
  uint8_t buf[8] = {};
  int size = 0;
  EXPECT_EQ(swmfds_get_frm(s, buf, 4, &size, nullptr, nullptr, nullptr), SWMFD_ERR_BUFFER);
  EXPECT_EQ(buf[4], 0);
  swmfds_close(s);
}

TEST(AsfPackets, MalformedPackets) {
  struct row {
    const char *what;
    asf_packet_spec p;
  } rows[] = {
      {"opaque error correction", asf_packet_spec{0, {whole(1, 0, 0, {1})}, true, 0x92}},
      {"packet length past the packet", asf_packet_spec{0, {whole(1, 0, 0, {1})}, true, 0x82, 300}},
      {"padding past the packet", asf_packet_spec{0, {whole(1, 0, 0, {1})}, true, 0x82, -1, 400}},
      {"single payload of negative length",
       asf_packet_spec{0, {whole(1, 0, 0, {1})}, false, 0x82, -1, 250}},
  };
  for (const row &r : rows) {
    asf_file_spec f;
    f.streams = {asf_video(1, "WMV1")};
    f.packets = {r.p};
    opened o(build_asf(f));
    ASSERT_NE(o.d, nullptr) << r.what;
    swmfds *s = swmfds_open(o.d, 0, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(next(s).rc, SWMFD_ERR_FORMAT) << r.what;
    swmfds_close(s);
  }
  // A packet size beyond the file's: the stream does not open.
  {
    abytes b = build_asf(video_file(2, 1, false));
    for (int i = 0; i < 4; ++i) b[126 + i] = 0xFF;  // maximum data packet size
    opened big(b);
    ASSERT_NE(big.d, nullptr);
    int err = 0;
    EXPECT_EQ(swmfds_open(big.d, 0, &err), nullptr);
    EXPECT_EQ(err, SWMFD_ERR_FORMAT);
  }
  // A sub-payload that runs past its payload.
  asf_payload_spec c;
  c.stream = 1;
  c.replicated = {40};
  c.data = {5, 1, 2};
  asf_file_spec f;
  f.streams = {asf_video(1, "WMV1")};
  f.packets = {asf_packet_spec{0, {c}}};
  opened o(build_asf(f));
  swmfds *s = swmfds_open(o.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  int size = 0;
  EXPECT_EQ(swmfds_get_frm(s, nullptr, 0, &size, nullptr, nullptr, nullptr), SWMFD_ERR_FORMAT);
  swmfds_close(s);
}

TEST(AsfSeek, IndexPacketCountAndCrawl) {
  for (bool index : {true, false}) {
    opened o(build_asf(video_file(60, 5, index)));
    ASSERT_NE(o.d, nullptr);
    swmfds *s = swmfds_open(o.d, 0, nullptr);
    ASSERT_NE(s, nullptr);
    int64_t in = 17000000, out = -1;
    // Mode 0 to 1.7 s (frames every 100 ms, key frames every 500 ms): by the
    // index, its entry at 1 s; by the crawl, the key frame at or before the
    // time's packet.
    ASSERT_EQ(swmfds_seek(s, &in, &out, 0), 0) << index;
    EXPECT_EQ(out, index ? 10000000 : 15000000) << index;
    frame fr = next(s);
    ASSERT_EQ(fr.rc, 0);
    EXPECT_EQ(fr.data[0], index ? 10 : 15);
    int64_t zero = 0;
    if (index) {
      // Entries one a second; mode 1 from entry 1 goes to entry 2.
      ASSERT_EQ(swmfds_seek(s, &zero, &out, 1), 0);
      EXPECT_EQ(out, 20000000);
      ASSERT_EQ(swmfds_seek(s, &zero, &out, 2), 0);
      EXPECT_EQ(out, 10000000);
    } else {
      EXPECT_EQ(swmfds_seek(s, &zero, &out, 1), SWMFD_ERR_NOINDEX);
    }
    // A time after the duration, and 0, rewind.
    in = 999000000;
    ASSERT_EQ(swmfds_seek(s, &in, &out, 0), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(next(s).data[0], 0);
    EXPECT_EQ(swmfds_seek(s, &in, nullptr, 0), SWMFD_ERR_HANDLE);
    EXPECT_EQ(swmfds_seek(s, &in, &out, 5), SWMFD_ERR_NOTOPEN);
    swmfds_close(s);
  }
  // A stream whose payloads never carry the key-frame bit: the crawl gives
  // up after 512 of them; the indexed scan reads to the end of the data.
  for (bool index : {false, true}) {
    asf_file_spec f = video_file(600, 1000000, index);
    f.packets[0].payloads[0].key = false;
    opened o(build_asf(f));
    swmfds *s = swmfds_open(o.d, 0, nullptr);
    ASSERT_NE(s, nullptr);
    int64_t in = 590000000, out = 0;
    EXPECT_EQ(swmfds_seek(s, &in, &out, 0), index ? SWMFD_END : SWMFD_ERR_NOINDEX);
    swmfds_close(s);
  }
}
}  // namespace
