// The Ogg reader on built pages and on its fixtures: page and packet
// reading across pages, resynchronisation, the codec headers and comments,
// granule clocks, the demuxer's streams and durations, seeks, and the
// malformed inputs it must refuse or pass over.
#include <gtest/gtest.h>

#include <string>

#include "mem_ops.h"
#include "ogg_build.h"
#include "ogg_internal.h"
#include "sreaders/soggd.h"

namespace {
// Opens a demuxer over bytes in memory and deletes it at the end of the scope. The destructor body
// runs before the members go, so src outlives d.
struct opened {
  mem_source src;
  soggd_info info{};
  // Starts at 1, so a test that expects 0 also shows that create wrote the code.
  int err = 1;
  soggd *d = nullptr;
  // A given duration of 0 leaves the demuxer to find the duration from the pages.
  explicit opened(bytes b, int64_t given = 0) : src(std::move(b)) {
    d = soggd_create(&src.ops, &given, &info, &err);
  }
  ~opened() { soggd_delete(d); }
};

// An absent text and an empty one both come back as "", so table rows can use "" for a tag that
// was not set.
std::string text(const stags_text &t) {
  return t.data ? std::string(reinterpret_cast<const char *>(t.data), static_cast<size_t>(t.len))
                : "";
}

// Result of one read. From next() start and end are times, from pages::pkt they are the raw
// granules the packet reader hands out.
struct packet {
  int rc;
  bytes data;
  int64_t start, end;
};

// Reads in two calls: the first, without a buffer, asks for the size, the second fetches the
// packet. A failure of the first is returned with no data.
packet next(soggds *s) {
  int size = 0;
  int rc = soggds_get_frm(s, nullptr, 0, &size, nullptr, nullptr);
  if (rc != 0) return {rc, {}, 0, 0};
  // The spare byte keeps the buffer pointer non-null for a packet of size 0, so the second call
  // does not look like another size query. The resize below takes the byte off again.
  packet p{0, bytes(static_cast<size_t>(size) + 1), 0, 0};
  p.rc = soggds_get_frm(s, p.data.data(), size, &size, &p.start, &p.end);
  p.data.resize(static_cast<size_t>(size));
  return p;
}

// The packet reader straight on built pages of serial 7.
struct pages {
  mem_source src;
  void *h;
  // Kept from one pkt() call to the next, so each read goes on in the page where the last one
  // stopped. It must start zeroed.
  soggd_page page{};
  int64_t end;
  explicit pages(bytes b) : src(std::move(b)) {
    h = src.ops.open(&src.ops, 2);
    end = static_cast<int64_t>(src.bytes.size());
  }
  ~pages() { src.ops.close(h); }
  // Reads the next packet of serial 7 and passes over pages of other serials. bufsize is the limit
  // told to the reader, the buffer itself being one byte longer. On failure the data comes back
  // empty.
  packet pkt(int bufsize = 1 << 16) {
    bytes buf(static_cast<size_t>(bufsize) + 1);
    int size = -1;
    int64_t g0 = 0, g1 = 0;
    int rc = soggds_get_pkt(&src.ops, h, &end, 7, &page, buf.data(), &size, bufsize, &g0, &g1);
    buf.resize(rc == 0 ? static_cast<size_t>(size) : 0);
    return {rc, buf, g0, g1};
  }
};

TEST(OggPackets, LacingAndPagesAsTheyJoin) {
  // The sizes are the three lacing cases: 600 ends on a value of 90, 510 is an exact multiple of
  // 255 and needs a closing 0, and 550 is split over two pages as 510 + 40.
  bytes p600 = ogg_packet(600, 1), p510 = ogg_packet(510, 2), p550 = ogg_packet(550, 3);
  bytes head(p550.begin(), p550.begin() + 510), tail(p550.begin() + 510, p550.end());
  // The second page has two values of 255 and so ends no packet. The tail's page carries flag 1
  // for a continued packet, and its lacing 40, 0 adds an empty packet behind the tail. The page
  // behind the one with flag 4 is there to show that reading stops before it.
  bytes file = cat({ogg_page(7, 2, 100, {255, 255, 90, 255, 255, 0}, cat({p600, p510})),
                    ogg_page(7, 0, -1, {255, 255}, head),
                    // another stream between the two parts of a packet
                    ogg_page(9, 2, 5, {3}, bytes{1, 2, 3}), ogg_page(7, 1, 300, {40, 0}, tail),
                    // a page without segments, then the last page
                    ogg_page(7, 0, 300, {}, {}), ogg_page(7, 4, 400, {4}, bytes{9, 9, 9, 9}),
                    ogg_page(7, 0, 500, {4}, bytes{8, 8, 8, 8})});
  pages r(file);
  packet a = r.pkt();
  ASSERT_EQ(a.rc, 0);
  EXPECT_EQ(a.data, p600);
  EXPECT_EQ(a.start, 100);
  EXPECT_EQ(r.pkt().data, p510);
  packet c = r.pkt();
  ASSERT_EQ(c.rc, 0);
  EXPECT_EQ(c.data, p550);
  EXPECT_EQ(c.start, 300);  // the first page ends no packet: -1 gives way
  EXPECT_EQ(c.end, 300);
  packet zero = r.pkt();  // the lacing value 0
  EXPECT_EQ(zero.rc, 0);
  EXPECT_TRUE(zero.data.empty());
  packet empty = r.pkt();  // the page without segments
  EXPECT_EQ(empty.rc, 0);
  EXPECT_TRUE(empty.data.empty());
  EXPECT_EQ(r.pkt().data, (bytes{9, 9, 9, 9}));
  EXPECT_EQ(r.pkt().rc, SOGGD_END);  // the last-page flag ends the stream
}

TEST(OggPackets, BufferTooSmallAndShortPages) {
  bytes p600 = ogg_packet(600, 1);
  pages r(ogg_page(7, 0, 10, ogg_lace(600), p600));
  // One byte less than the packet needs.
  packet small = r.pkt(599);
  EXPECT_EQ(small.rc, SOGGD_ERR_BUFFER);

  // A page reader refuses a flags byte of 8 and a short header.
  bytes bad = ogg_page(7, 0, 10, {1}, bytes{1});
  // Byte 5 holds the flags. Ogg defines the bits 1, 2 and 4, so 8 is the lowest undefined one.
  bad[5] = 8;
  mem_source src(bad);
  void *h = src.ops.open(&src.ops, 2);
  soggd_page page;
  EXPECT_EQ(soggd_pageh_read(&src.ops, h, &page), -1);
  int64_t zero = 0;
  bytes good = ogg_page(7, 0, 10, {1}, bytes{1});
  // 20 bytes end inside the fixed header, which is 27 bytes long.
  mem_source cut(bytes(good.begin(), good.begin() + 20));
  void *h2 = cut.ops.open(&cut.ops, 2);
  EXPECT_EQ(soggd_pageh_read(&cut.ops, h2, &page), -1);
  cut.ops.seek(h2, &zero);
  cut.ops.close(h2);
  src.ops.close(h);
}

TEST(OggResync, FindsAPageAcrossFillsAndWindows) {
  // 33 bytes long: a header of 27, one lacing value and 5 of data.
  bytes page = ogg_page(7, 0, 77, {5}, bytes{1, 2, 3, 4, 5});
  // Places of the page against the size of the search buffer. At 38 with a buffer of 64 the header
  // would end at 65, one byte past the first fill; at 50 just 14 of its bytes are in that fill. A
  // buffer of 28 is one byte more than a header.
  struct row {
    size_t at;
    int buffer;
  } rows[] = {{50, 64}, {38, 64}, {0, 64}, {3000, 4096}, {10, 28}};
  for (const row &w : rows) {
    // Neither filler contains "OggS", so the built page is the one match in the file.
    bytes file(w.at, 'x');
    file.insert(file.end(), page.begin(), page.end());
    file.resize(file.size() + 100, 'y');
    mem_source src(file);
    void *h = src.ops.open(&src.ops, 2);
    bytes buf(static_cast<size_t>(w.buffer));
    soggd_page out;
    int64_t end = static_cast<int64_t>(file.size());
    ASSERT_EQ(soggd_page_resync(&src.ops, h, 0, end, 4096, &out, buf.data(), w.buffer), 0)
        << w.at << " " << w.buffer;
    EXPECT_EQ(out.position, static_cast<int64_t>(w.at));
    EXPECT_EQ(out.granule, 77);
    // From behind the page the search goes back window by window, the last
    // one from the start of the file.
    int64_t from = static_cast<int64_t>(w.at) + 1;
    // Chosen so that two steps reach the start: from 51 the step is 26, and 2 x 26 = 52 passes the
    // beginning, so the last window has to be cut to the file. The page at 0 is searched for from
    // 1, with a step of 1.
    int64_t step = from > 2 ? from / 2 + 1 : 1;
    int rc = soggd_page_resync(&src.ops, h, from, end, step, &out, buf.data(), w.buffer);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out.position, static_cast<int64_t>(w.at));
    // A negative start is refused.
    EXPECT_EQ(soggd_page_resync(&src.ops, h, -1, end, 10, &out, buf.data(), w.buffer), -1);
    src.ops.close(h);
  }
}

TEST(OggComments, KeysValuesAndNumbers) {
  // Keys match in either case and the later of two equal keys wins. A date gives its leading
  // number, a track may carry its total behind a slash, a number too large stops at INT32_MAX, and
  // an entry without '=' is passed over.
  struct row {
    std::vector<std::string> comments;
    std::string title, artist;
    int year, track, total;
  } rows[] = {
      {{"title=Lower"}, "Lower", "", 0, 0, 0},
      {{"TITLE=One", "Title=Two"}, "Two", "", 0, 0, 0},
      {{"DATE=2009-05-01", "TRACKNUMBER=3/12"}, "", "", 2009, 3, 12},
      {{"date=", "tracknumber=7"}, "", "", 0, 7, 0},
      {{"DATE=99999999999", "ARTIST=A", "COMMENT=x"}, "", "A", INT32_MAX, 0, 0},
      {{"TRACKNUMBE", "TITLE"}, "", "", 0, 0, 0},
  };
  for (const row &r : rows) {
    stags t{};
    bytes body = comment_body(r.comments);
    ASSERT_EQ(soggd_comment(body.data(), static_cast<int>(body.size()), &t), 0);
    EXPECT_EQ(text(t.title), r.title);
    if (!r.title.empty()) {
      EXPECT_EQ(t.title.code, STAGS_UTF8);
      // The text is followed by a zero byte that len does not count.
      EXPECT_EQ(t.title.data[t.title.len], 0);
    }
    EXPECT_EQ(text(t.artist), r.artist);
    EXPECT_EQ(t.year, r.year);
    EXPECT_EQ(t.track, r.track);
    EXPECT_EQ(t.track_total, r.total);
    soggd_tag_free(&t);
  }
  // A count or a comment past the body.
  bytes body = comment_body({"TITLE=abc"});
  stags t{};
  // One byte short, so the last comment's length reaches past the body.
  EXPECT_EQ(soggd_comment(body.data(), static_cast<int>(body.size()) - 1, &t), -1);
  soggd_tag_free(&t);
  // The vendor text takes 4 + 12 = 16 bytes, so a body of 10 ends inside it.
  EXPECT_EQ(soggd_comment(body.data(), 10, &t), -1);
  // A count of 0 is valid and leaves the tags empty.
  bytes none = comment_body({});
  EXPECT_EQ(soggd_comment(none.data(), static_cast<int>(none.size()), &t), 0);
}

TEST(OggComments, MergeKeepsTheFirstAndSixteenPictures) {
  // a is the destination and b the source. A field already set in a stays, and b fills the ones
  // still empty.
  stags a{}, b{};
  bytes body = comment_body({"TITLE=Mine", "DATE=2001"});
  soggd_comment(body.data(), static_cast<int>(body.size()), &a);
  body = comment_body({"TITLE=Theirs", "ARTIST=Them", "DATE=1999", "TRACKNUMBER=2/5"});
  soggd_comment(body.data(), static_cast<int>(body.size()), &b);
  ASSERT_EQ(soggd_tag_merge(&a, &b), 0);
  EXPECT_EQ(text(a.title), "Mine");
  EXPECT_EQ(text(a.artist), "Them");
  EXPECT_EQ(a.year, 2001);
  EXPECT_EQ(a.track, 2);
  EXPECT_EQ(a.track_total, 0);  // not merged
  soggd_tag_free(&b);
  // A seventeenth picture empties the destination.
  stags p{};
  // Sixteen pictures fill the array, one byte each. The destination holds one of its own by the
  // time they are merged, which makes seventeen.
  for (int i = 0; i < 16; ++i) {
    auto *d = static_cast<uint8_t *>(malloc(1));
    d[0] = static_cast<uint8_t>(i);
    p.pictures[i] = bitb{d, 1, 699, {}};
  }
  p.picture_count = 16;
  stags one{};
  auto *d = static_cast<uint8_t *>(malloc(1));
  one.pictures[0] = bitb{d, 1, 503, {}};
  one.picture_count = 1;
  ASSERT_EQ(soggd_tag_merge(&a, &one), 0);
  EXPECT_EQ(a.picture_count, 1);
  EXPECT_EQ(soggd_tag_merge(&a, &p), -1);
  // The failed merge clears the texts as well, not just the pictures.
  EXPECT_EQ(a.title.data, nullptr);
  EXPECT_EQ(a.picture_count, 0);
  // The sources still own their pictures after a merge. They are freed here although the
  // destination has been emptied, which works because the merge took copies; handing over the
  // pointers would free d twice.
  for (int i = 0; i < 16; ++i) free(p.pictures[i].data);
  free(d);
}

TEST(OggClocks, GranuleTimes) {
  soggd_sh theora{};
  // The codec is picked by its place in the table, 3 for Theora and 2 for Vorbis below, so these
  // indices must follow the table's order.
  theora.codec = &soggd_codec_table()[3];
  theora.granule_shift = 6;
  theora.frn = 25;
  theora.frd = 1;
  // Key frame 10 and five frames after it make 15 frames. At 25 a second that is 0.6 s, or 6000000
  // units of 100 ns.
  int64_t g = (int64_t{10} << 6) + 5;
  EXPECT_EQ(soggd_theora_time(&theora, &g), 6000000);
  soggd_sh vorbis{};
  vorbis.codec = &soggd_codec_table()[2];
  vorbis.rate = 44100;
  int64_t samples = 44100;
  EXPECT_EQ(soggd_vorb_time(&vorbis, &samples), 10000000);
  vorbis.rate = 0;  // counts as 44100
  EXPECT_EQ(soggd_flac_time(&vorbis, &samples), 10000000);
  // Times 10000000 this no longer fits 64 bits, so the clock must go through a wider product, as
  // soggd_muldiv does.
  int64_t huge = INT64_MAX / 2;
  vorbis.rate = 48000;
  EXPECT_EQ(soggd_vorb_time(&vorbis, &huge), soggd_muldiv(INT64_MAX / 2, 10000000, 48000));
  EXPECT_EQ(soggd_muldiv(uint64_t{1} << 62, 1000, 2000), int64_t{1} << 61);
  // The true quotient is 2^62 x 100, beyond int64_t, and the result stops at INT64_MAX.
  EXPECT_EQ(soggd_muldiv(uint64_t{1} << 62, 1000, 10), INT64_MAX);
  // The product is about 1.2e22 and passes 64 bits, yet the quotient comes back exact.
  EXPECT_EQ(soggd_muldiv(12345678901234ull, 987654321ull, 987654321ull), 12345678901234);
  // Granule -1 marks a page on which no packet ends, and it has no time.
  EXPECT_EQ(soggd_time_of(&vorbis, -1), -1);
}

// A Vorbis stream and a Theora stream whose headers follow both first pages.
bytes theora_vorbis(uint32_t frn = 25,
                    const std::vector<uint8_t> &frames = {0x00, 0x40, 0x40, 0x00, 0x40}) {
  // Both first pages, with flag 2, come before the other headers, as Ogg asks of streams that run
  // side by side.
  bytes f =
      cat({ogg_packets_page(1, 2, 0, {vorbis_id(2, 48000)}),
           ogg_packets_page(2, 2, 0, {theora_id(64, 48, frn, 1, 6)}),
           ogg_packets_page(1, 0, 0, {vorbis_comment_packet({"TITLE=Audio"}), vorbis_setup()}),
           ogg_packets_page(2, 0, 0,
                            {theora_comment_packet({"TITLE=Video", "ARTIST=V"}), theora_setup()})});
  int64_t key = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    // A first byte of 0x00 marks a key frame here, 0x40 a frame that depends on earlier ones.
    if (frames[i] == 0x00) key = static_cast<int64_t>(i);
    // The key frame's index goes above the shift of 6, the distance from it below. With the
    // default frames, number 4 has key 3 and gets 3 x 64 + 1 = 193.
    int64_t g = (key << 6) + (static_cast<int64_t>(i) - key);
    // One video page, then one audio page of 4800 samples, which is 0.1 s at 48000 Hz. The last
    // audio page ends its stream with flag 4.
    f = cat({f, ogg_packets_page(2, 0, g, {ogg_packet(100, frames[i])}),
             ogg_packets_page(1, i + 1 == frames.size() ? 4 : 0, 4800 * static_cast<int64_t>(i + 1),
                              {ogg_packet(50, 0)})});
  }
  // Theora's own end flag comes on a page without packets.
  return cat({f, ogg_packets_page(2, 4, (key << 6) + 1, {})});
}

TEST(OggDemuxer, StreamsOfAFile) {
  opened o(theora_vorbis());
  ASSERT_NE(o.d, nullptr) << o.err;
  EXPECT_EQ(o.info.stream_count, 2);
  EXPECT_EQ(o.info.audio_count, 1);
  EXPECT_EQ(o.info.video_count, 1);
  EXPECT_EQ(o.info.media_type[0], 323);
  EXPECT_EQ(o.info.media_type[1], 112);
  EXPECT_EQ(o.info.seek, 1);
  EXPECT_EQ(o.info.duration, 5000000);  // 48000 samples a second, 5 x 4800
  ASSERT_NE(o.info.tags, nullptr);
  // Both streams have a title and the first stream's stays. The artist comes from the second, so
  // the file's tags are merged in stream order.
  EXPECT_EQ(text(o.info.tags->title), "Audio");
  EXPECT_EQ(text(o.info.tags->artist), "V");
  soggd_info_vid v;
  ASSERT_EQ(soggd_get_info_vid(o.d, 1, &v), 0);
  EXPECT_EQ(v.width, 64);
  EXPECT_EQ(v.height, 48);
  EXPECT_EQ(v.frame_rate, 25);
  soggd_info_aud a;
  ASSERT_EQ(soggd_get_info_aud(o.d, 0, &a), 0);
  EXPECT_EQ(a.sample_rate, 48000);
  EXPECT_EQ(a.channels, 2);
  EXPECT_EQ(a.bits, 16);
  // The nominal rate of 64000 bits a second, divided by 8.
  EXPECT_EQ(a.byte_rate, 8000);
  // The file has streams 0 and 1, so 2 is the first index out of range.
  EXPECT_EQ(soggd_get_info_aud(o.d, 2, &a), SOGGD_ERR_HANDLE);
  EXPECT_EQ(soggd_get_info_aud(o.d, 0, nullptr), SOGGD_ERR_HANDLE);
  // Theora configuration: the three headers without their magic.
  int len = 0;
  // Without a buffer the call just reports the length. The 21 taken off below is three prefixes of
  // 7 bytes.
  ASSERT_EQ(soggd_get_format(o.d, 1, nullptr, &len), 0);
  EXPECT_EQ(len, static_cast<int>(theora_id(64, 48, 25, 1, 6).size() +
                                  theora_comment_packet({"TITLE=Video", "ARTIST=V"}).size() +
                                  theora_setup().size() - 21));
  // The first packet after open is the identification header.
  soggds *s = soggds_open(o.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(next(s).data, vorbis_id(2, 48000));
  soggds_close(s);
}

// n must not exceed the size of b, or the unsigned difference wraps to a huge length.
bytes cut_end(bytes b, size_t n) {
  b.resize(b.size() - n);
  return b;
}

TEST(OggDemuxer, RefusedAndDroppedStreams) {
  bytes v = vorbis_file(1, 2, 3);
  // A file opens as long as one usable stream is left. An unknown codec, a second Vorbis stream or
  // a Theora rate of 0 drops that stream alone; when nothing remains, create gives the format
  // error. The last row's lacing announces 30 bytes of which 25 are there.
  struct row {
    const char *what;
    bytes file;
    int err;      // create's code, 0 when it opens
    int streams;  // then
  } rows[] = {
      {"no known codec", cat({ogg_packets_page(3, 2, 0, {bytes{'O', 'p', 'u', 's'}}), v}), 0, 1},
      {"only an unknown codec", ogg_packets_page(1, 2, 0, {bytes{'O', 'p', 'u', 's', 'H'}}),
       SOGGD_ERR_FORMAT, 0},
      {"vorbis version 1",
       cat({ogg_packets_page(1, 2, 0, {vorbis_id(1, 44100, 1)}),
            ogg_packets_page(1, 0, 0, {vorbis_comment_packet({}), vorbis_setup()})}),
       SOGGD_ERR_FORMAT, 0},
      {"second vorbis stream", cat({v, vorbis_file(2, 2, 3)}), 0, 1},
      {"theora frame rate 0", theora_vorbis(0), 0, 1},
      {"short first segment", cut_end(ogg_page(1, 2, 0, {30}, bytes(30)), 5), SOGGD_ERR_FORMAT, 0},
  };
  for (const row &r : rows) {
    opened o(r.file);
    EXPECT_EQ(o.err, r.err) << r.what;
    // Refused files have no stream count to compare.
    if (r.err == 0) {
      ASSERT_NE(o.d, nullptr) << r.what;
      EXPECT_EQ(o.info.stream_count, r.streams) << r.what;
    }
  }
}

TEST(OggDemuxer, Durations) {
  // 441,000 samples at 44,100 Hz; a garbage tail read once.
  bytes exact = cat({ogg_packets_page(1, 2, 0, {vorbis_id(1, 44100)}),
                     ogg_packets_page(1, 0, 0, {vorbis_comment_packet({}), vorbis_setup()}),
                     ogg_packets_page(1, 4, 441000, {ogg_packet(40, 0)})});
  opened o(exact);
  ASSERT_NE(o.d, nullptr);
  // 441000 / 44100 is 10 s, in units of 100 ns.
  EXPECT_EQ(o.info.duration, 100000000);
  bytes tail = exact;
  // The last page now lies 300000 bytes before the end, so the search for the final granule has to
  // go back over the tail.
  tail.resize(tail.size() + 300000, 'g');
  opened t(tail);
  ASSERT_NE(t.d, nullptr);
  EXPECT_EQ(t.info.duration, 100000000);
  // Bounds the total read by three times the file size. A search that reads the tail again for
  // each window would go past it.
  EXPECT_LT(t.src.bytes_read, 3 * static_cast<int64_t>(tail.size()));
  // A file below one window, and a duration the caller gives.
  bytes tiny = vorbis_file(1, 1, 2);
  ASSERT_LT(tiny.size(), 4096u);
  opened small(tiny);
  // One page of two packets ends at granule 2048, which gives 464399 after the division.
  EXPECT_EQ(small.info.duration, 2048 * 10000000ll / 44100);
  opened given(tiny, 55555);
  // The caller's value is reported as it is, in place of the one the pages give.
  EXPECT_EQ(given.info.duration, 55555);
}

TEST(OggFlac, MappingCountsPicturesAndStreaminfo) {
  // 11 bytes, the length that the picture blocks below declare or overstate.
  bytes png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 1, 2, 3};
  bytes file =
      cat({ogg_packets_page(5, 2, 0, {flac_mapping(1, flac_streaminfo(96000, 6, 24, 0, 4096))}),
           ogg_packets_page(5, 0, 0, {flac_block(4, false, comment_body({"TITLE=Flac"}))}),
           // beyond the announced count: not read
           ogg_packets_page(5, 0, 0, {flac_block(6, true, flac_picture(png, 11))}),
           ogg_packets_page(5, 4, 9600, {bytes{0xFF, 0xF8, 1, 2}})});
  opened o(file);
  ASSERT_NE(o.d, nullptr) << o.err;
  soggd_info_aud a;
  ASSERT_EQ(soggd_get_info_aud(o.d, 0, &a), 0);
  EXPECT_EQ(a.media_type, 322);
  EXPECT_EQ(a.sample_rate, 96000);
  EXPECT_EQ(a.channels, 6);
  EXPECT_EQ(a.bits, 24);
  // STREAMINFO was built with a maximum frame size of 0, so the limit is worked out as block size
  // x channels x bits, here 589824.
  EXPECT_EQ(a.max_frame, 4096 * 6 * 24);
  EXPECT_EQ(text(o.info.tags->title), "Flac");
  EXPECT_EQ(o.info.tags->picture_count, 0);
  // 9600 samples at 96000 Hz are 0.1 s.
  EXPECT_EQ(o.info.duration, 1000000);

  struct row {
    // 11 matches the data and 12 is one byte too many. The largest value would wrap if it were
    // added to a 32-bit offset. A picture that overstates its length is dropped and the file still
    // opens.
    uint32_t declared;
    int pictures;
  } rows[] = {{11, 1}, {12, 0}, {0xFFFFFFFF, 0}};
  for (const row &r : rows) {
    // A mapping count of 0 means that the number of header packets is unknown, so the last-block
    // flag on the picture ends the headers.
    bytes f = cat({ogg_packets_page(5, 2, 0, {flac_mapping(0, flac_streaminfo(44100, 2, 16))}),
                   ogg_packets_page(5, 0, 0, {flac_block(6, true, flac_picture(png, r.declared))}),
                   ogg_packets_page(5, 4, 4410, {bytes{0xFF, 0xF8}})});
    opened p(f);
    ASSERT_NE(p.d, nullptr);
    ASSERT_EQ(p.info.tags->picture_count, r.pictures) << r.declared;
    if (r.pictures == 1) {
      EXPECT_EQ(p.info.tags->pictures[0].type, 503);
      EXPECT_EQ(bytes(p.info.tags->pictures[0].data, p.info.tags->pictures[0].data + 11), png);
    }
  }
}

TEST(OggSeek, TimeZeroTimesAndKeyPages) {
  // Six frames with key frames at 0 and 3, and 0.6 s of audio.
  opened o(theora_vorbis(25, {0x00, 0x40, 0x40, 0x00, 0x40, 0x40}));
  ASSERT_NE(o.d, nullptr);
  // Vorbis: time 0 goes to the first packet behind the header pages.
  soggds *a = soggds_open(o.d, 0, nullptr);
  ASSERT_NE(a, nullptr);
  int64_t t = 0, out = -1;
  ASSERT_EQ(soggds_seek(a, &t, &out, 0), 0);
  EXPECT_EQ(out, 0);
  packet p = next(a);
  EXPECT_EQ(p.data, ogg_packet(50, 0));
  // The first audio page ends at granule 4800, which is 0.1 s.
  EXPECT_EQ(p.end, 1000000);
  // The audio stream is refused modes 2 and 3.
  EXPECT_EQ(soggds_seek(a, &t, &out, 2), SOGGD_ERR_HANDLE);
  EXPECT_EQ(soggds_seek(a, &t, &out, 3), SOGGD_ERR_HANDLE);
  // One unit past the duration is out of range.
  t = o.info.duration + 1;
  EXPECT_EQ(soggds_seek(a, &t, &out, 0), SOGGD_ERR_FORMAT);
  // Lies before the end of the first audio page at 1000000, so the seek has to settle on a page
  // earlier than that.
  t = 450000;
  ASSERT_EQ(soggds_seek(a, &t, &out, 0), 0);
  EXPECT_LT(out, t);
  soggds_close(a);
  // Theora: mode 1 walks to the next page whose first packet is intra.
  soggds *v = soggds_open(o.d, 1, nullptr);
  ASSERT_NE(v, nullptr);
  t = 0;
  ASSERT_EQ(soggds_seek(v, &t, &out, 1), 0);
  packet k = next(v);
  EXPECT_EQ(k.data, ogg_packet(100, 0x00));
  EXPECT_EQ(out, 0);
  // t is still 0, yet the answer is the next key frame: mode 1 goes on from where the stream
  // stands, behind the packet just read.
  ASSERT_EQ(soggds_seek(v, &t, &out, 1), 0);
  EXPECT_EQ(out, 3 * 400000);  // frame 3 at 25 per second
  EXPECT_EQ(next(v).data, ogg_packet(100, 0x00));
  // No key frame follows frame 3, so the walk runs out.
  EXPECT_EQ(soggds_seek(v, &t, &out, 1), SOGGD_END);
  soggds_close(v);
}

TEST(OggSeek, LandsOnAContinuedPageAndSmallData) {
  // Packets of 300 bytes split over pages: a page that starts with the tail
  // of one delivers the next whole packet.
  bytes f = cat({ogg_packets_page(1, 2, 0, {vorbis_id(1, 1000)}),
                 ogg_packets_page(1, 0, 0, {vorbis_comment_packet({}), vorbis_setup()})});
  int64_t granule = 0;
  bytes tail;
  // Two packets a turn: a lies whole on the page, b is split as 255 + 45, and its tail opens the
  // next page. From the second page on the lacing is 45, 255, 45, 255.
  for (int i = 0; i < 40; ++i) {
    bytes a = ogg_packet(300, static_cast<uint8_t>(2 * i)),
          b = ogg_packet(300, static_cast<uint8_t>(2 * i + 1));
    granule += 200;
    // the tail of the previous page's last packet, a whole packet, the head
    // of the next one
    std::vector<uint8_t> lacing = {255, 45, 255};
    if (!tail.empty()) lacing.insert(lacing.begin(), 45);
    f = cat({f, ogg_page(1, tail.empty() ? 0 : 1, granule, lacing,
                         cat({tail, a, bytes(b.begin(), b.begin() + 255)}))});
    // Kept for the next turn, where it also decides flag 1 and the leading 45.
    tail.assign(b.begin() + 255, b.end());
  }
  // Flag 5 is 1 + 4: the page continues a packet and ends the stream.
  f = cat({f, ogg_page(1, 5, granule + 100, {45}, tail)});
  opened o(f);
  ASSERT_NE(o.d, nullptr) << o.err;
  soggds *s = soggds_open(o.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  // The last granule is 8100 at 1000 Hz, so the target is 4.05 s, well inside the run of continued
  // pages.
  int64_t t = o.info.duration / 2, out = -1;
  ASSERT_EQ(soggds_seek(s, &t, &out, 0), 0);
  EXPECT_LT(out, t);
  packet p = next(s);
  EXPECT_EQ(p.data.size(), 300u);  // a whole packet, not the 45-byte tail
  soggds_close(s);

  // Seven bytes of data behind the headers: the estimate still moves.
  bytes seven =
      cat({ogg_packets_page(1, 2, 0, {vorbis_id(1, 44100)}),
           ogg_packets_page(1, 0, 0, {vorbis_comment_packet({}), vorbis_setup()}), bytes(7, 'z')});
  // The duration is given so that the target at half of it is in range. The seven bytes hold no
  // page, and the seek ends with the format error.
  opened g(seven, 10000000);
  ASSERT_NE(g.d, nullptr);
  soggds *z = soggds_open(g.d, 0, nullptr);
  ASSERT_NE(z, nullptr);
  t = 5000000;
  EXPECT_EQ(soggds_seek(z, &t, &out, 0), SOGGD_ERR_FORMAT);
  soggds_close(z);
}

TEST(OggWalk, BackwardStepEndsTheWalk) {
  opened o(vorbis_file(1, 3, 2));
  ASSERT_NE(o.d, nullptr);
  soggds *s = soggds_open(o.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  soggd_crawl c;
  soggd_page from{};
  // A zeroed page starts the walk at the beginning of the file. The init call has to come first,
  // as it sets the step function used below.
  ASSERT_EQ(soggd_crawl_init_keyfrm(&c, &from, s, 0), 0);
  // A step of 1 means that the walk is over. It also sets end, after which the crawl finds no
  // page.
  EXPECT_EQ(c.step(&c), 1);
  EXPECT_EQ(c.end, 1);
  soggd_page out;
  EXPECT_EQ(soggd_crawl_keyfrm(&c, &out), -1);
  // With a target of 0 there is nothing before it, so the reverse walk is over at its first step
  // too.
  int64_t target = 0;
  ASSERT_EQ(soggd_crawl_init_reverse(&c, &from, &target, s), 0);
  EXPECT_EQ(c.step(&c), 1);
  soggds_close(s);
}

TEST(OggFixtures, LostPagesAndTheGivenDuration) {
  bytes v = read_fixture("ogg/theora_vorbis.ogv");
  // Cut a page out of the middle: the streams read on.
  std::vector<size_t> at;
  // Goes from page to page by the header alone: byte 26 is the number of lacing values, their sum
  // the length of the data.
  for (size_t i = 0; i + 27 <= v.size();) {
    at.push_back(i);
    size_t n = v[i + 26], data = 0;
    for (size_t k = 0; k < n; ++k) data += v[i + 27 + k];
    i += 27 + n + data;
  }
  // Starts 8 and 9 are used below to cut one page.
  ASSERT_GE(at.size(), 10u);
  // Leaves out the whole page with index 8. The pages around it stay intact, but their sequence
  // numbers now have a gap.
  bytes lost(v.begin(), v.begin() + static_cast<long>(at[8]));
  lost.insert(lost.end(), v.begin() + static_cast<long>(at[9]), v.end());
  opened whole(v), o(lost);
  ASSERT_NE(o.d, nullptr);
  // The last page is still there, and the duration comes from it.
  EXPECT_EQ(o.info.duration, whole.info.duration);
  int total[2] = {0, 0};
  for (opened *f : {&whole, &o}) {
    for (int i = 0; i < 2; ++i) {
      soggds *s = soggds_open(f->d, i, nullptr);
      ASSERT_NE(s, nullptr);
      int n = 0;
      for (packet p = next(s); p.rc == 0; p = next(s)) ++n;
      EXPECT_GT(n, 3);
      // Index 0 counts the whole file, 1 the one with the lost page, each over both streams.
      total[f == &o] += n;
      soggds_close(s);
    }
  }
  EXPECT_LT(total[1], total[0]);
  // The same file with a duration given: every stream has it.
  opened given(v, 12345678);
  EXPECT_EQ(given.info.duration, 12345678);
}
}  // namespace

namespace {
// The pages of a file as the test reads them: position, serial, granule,
// whether a packet ends on it, the bytes of the first packet that begins
// on it (empty when none does).
struct page_view {
  size_t at;
  uint32_t serial;
  int64_t granule;
  bool ends_packet;
  bytes first_packet;
};

// Parses pages without the reader under test, so the expected values do not depend on it. The file
// must consist of whole pages from its first byte on, because lengths are taken from the headers
// as they stand.
std::vector<page_view> page_views(const bytes &f) {
  std::vector<page_view> out;
  for (size_t i = 0; i + 27 <= f.size();) {
    page_view v{i, 0, 0, false, {}};
    for (int k = 0; k < 4; ++k) v.serial |= uint32_t{f[i + 14 + k]} << (8 * k);
    uint64_t g = 0;
    for (int k = 0; k < 8; ++k) g |= uint64_t{f[i + 6 + k]} << (8 * k);
    // Eight bytes of 0xFF become -1 here, the mark of a page that ends no packet.
    v.granule = static_cast<int64_t>(g);
    // data starts at the first byte behind the lacing values, and k is the lacing value being
    // looked at.
    size_t n = f[i + 26], data = i + 27 + n, len = 0, k = 0;
    if (f[i + 5] & 1) {  // the tail of a packet first
      while (k < n && f[i + 27 + k] == 255) data += f[i + 27 + k++];
      data += f[i + 27 + k++];
    }
    // Adds up the first packet that begins here. For lacing 45, 255, 45, 255 on a continued page
    // the tail of 45 is skipped and len becomes 255 + 45 = 300.
    for (; k < n; ++k) {
      len += f[i + 27 + k];
      if (f[i + 27 + k] != 255) break;
    }
    // Stopping before the last value was passed means that the packet ends on this page. One that
    // runs on to the next page leaves first_packet empty.
    if (k < n)
      v.first_packet.assign(f.begin() + static_cast<long>(data),
                            f.begin() + static_cast<long>(data + len));
    // A value below 255 ends a packet, be it the tail of an earlier one.
    for (size_t j = 0; j < n; ++j) v.ends_packet |= f[i + 27 + j] != 255;
    size_t total = 0;
    for (size_t j = 0; j < n; ++j) total += f[i + 27 + j];
    out.push_back(v);
    i += 27 + n + total;
  }
  return out;
}

TEST(OggFixtures, TimeSeeksLandOnTheLastPageBeforeTheTarget) {
  bytes f = read_fixture("ogg/vorbis_pages.ogg");
  std::vector<page_view> views = page_views(f);
  opened o(f);
  ASSERT_NE(o.d, nullptr);
  soggds *s = soggds_open(o.d, 0, nullptr);
  ASSERT_NE(s, nullptr);
  soggd_info_aud a;
  soggd_get_info_aud(o.d, 0, &a);
  for (int64_t target : {3500000, 8000000, 12345678, 15000000, 19900000}) {
    // The last page of the stream that ends a packet, by its granule time.
    const page_view *want = nullptr;
    // A later match replaces an earlier one, so want ends as the last page before the target.
    // Serials are not compared, which takes a fixture with a single stream.
    for (const page_view &v : views) {
      int64_t t = v.granule * 10000000 / a.sample_rate;
      if (v.granule >= 0 && v.ends_packet && t < target) want = &v;
    }
    ASSERT_NE(want, nullptr);
    int64_t out = -1;
    ASSERT_EQ(soggds_seek(s, &target, &out, 0), 0) << target;
    // The division is the same as in the search above, so both sides round down alike.
    EXPECT_EQ(out, want->granule * 10000000 / a.sample_rate) << target;
    // Reading goes on with the first packet that begins on that page, not with the tail of an
    // older one.
    EXPECT_EQ(next(s).data, want->first_packet) << target;
  }
  soggds_close(s);
}

TEST(OggFixtures, TimeZeroOfFlacAndTheora) {
  // FLAC: the page that held the last header block; Theora: the page behind
  // the last header page.
  struct row {
    // header_pages is added to the index of the last header page: 0 expects that page itself, 1
    // the one behind it.
    const char *file;
    int stream;
    int header_pages;  // of that stream, before the page delivered
  } rows[] = {{"ogg/flac.oga", 0, 0}, {"ogg/theora_vorbis.ogv", 0, 1}};
  for (const row &r : rows) {
    bytes f = read_fixture(r.file);
    opened o(f);
    ASSERT_NE(o.d, nullptr);
    soggds *s = soggds_open(o.d, r.stream, nullptr);
    ASSERT_NE(s, nullptr);
    // The first packet after open is the identification header. Its bytes are looked up among the
    // pages to learn the stream's serial, which the test does not get from the demuxer.
    packet id = next(s);
    ASSERT_EQ(id.rc, 0);
    uint32_t serial = 0;
    for (const page_view &v : page_views(f)) {
      if (!v.first_packet.empty() && v.first_packet == id.data) serial = v.serial;
    }
    // The last header page of the stream: the last one with granule 0.
    std::vector<page_view> mine;
    for (const page_view &v : page_views(f)) {
      if (v.serial == serial) mine.push_back(v);
    }
    // Starts at the stream's first page and moves on while the next one has granule 0. The bound
    // keeps the index inside mine if no other granule follows.
    size_t last_header = 0;
    while (last_header + 1 < mine.size() && mine[last_header + 1].granule == 0) ++last_header;
    int64_t zero = 0, out = -1;
    ASSERT_EQ(soggds_seek(s, &zero, &out, 0), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(next(s).data, mine[last_header + static_cast<size_t>(r.header_pages)].first_packet)
        << r.file;
    soggds_close(s);
  }
}
}  // namespace
