// MP4 tags from the first "udta": item-list and 3GPP layouts, first-value
// texts, bounds of every item, cover pictures.
#include <gtest/gtest.h>

#include <string>

#include "mem_ops.h"
#include "mp4_build.h"
#include "sreaders/smp4fd.h"

namespace {
using bytes = std::vector<uint8_t>;

// Joins the parts in order, which lets nested boxes be written as one expression.
bytes cat(std::initializer_list<bytes> parts) {
  bytes v;
  for (const bytes &p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}
bytes str(const std::string &s) {
  return bytes(s.begin(), s.end());
}

// An item-list item: its box, then "data" with type and locale words.
bytes ilst_item(const char *type, const bytes &value) {
  // The type word is 1 for every value, numbers and pictures included, so the picture types
  // expected below cannot come from it.
  bytes data = cat({bytes{0, 0, 0, 1, 0, 0, 0, 0}, value});
  return box(type, box("data", data));
}
// A 3GPP text box: version and flags, language, then the text.
bytes gpp(const char *type, const bytes &text) {
  return box(type, cat({bytes{0, 0, 0, 0, 0x15, 0xC7}, text}));
}
bytes meta(const bytes &items) {
  return box("meta", cat({bytes{0, 0, 0, 0}, box("ilst", items)}));
}

// Creates a reader over an ftyp and a moov without tracks. The boxes in before go ahead of the
// mvhd and those in inside go after it. tags() dereferences info.tags, so that pointer must be set
// before it is called.
struct movie {
  mem_source src;
  smp4fd *d = nullptr;
  smp4fd_info info{};
  // moov holding an mvhd and the given boxes (no track is needed for tags).
  explicit movie(const bytes &inside, const bytes &before = {}) {
    bytes mvhd(100, 0);
    // Byte 15 is the low byte of the timescale: this payload includes version and flags (4 bytes),
    // followed by two 4-byte times.
    mvhd[15] = 1;  // timescale 1
    src.bytes =
        cat({box("ftyp", str("isom")), box("moov", cat({before, box("mvhd", mvhd), inside}))});
    d = smp4fd_create(&src.ops, nullptr, &info, nullptr);
  }
  ~movie() { smp4fd_delete(d); }
  const stags &tags() const { return *info.tags; }
};

std::string text(const stags_text &t) {
  return t.data != nullptr
             ? std::string(reinterpret_cast<char *>(t.data), static_cast<size_t>(t.len))
             : "<none>";
}

const char kNam[] = "\xA9nam";
// Split in two because a hex escape takes every hex digit after it, and "d" and "a" are hex
// digits. The "n" of the name above ends its escape by itself.
const char kDay[] =
    "\xA9"
    "day";

TEST(Mp4Tags, FirstTitleWinsAndALater3gppTitleIsEntered) {
  movie m(box("udta", cat({meta(ilst_item(kNam, str("List"))), gpp("titl", str("Phone"))})));
  ASSERT_NE(m.d, nullptr);
  ASSERT_NE(m.info.tags, nullptr);
  // The later 3GPP title does not replace the one from the item list.
  EXPECT_EQ(text(m.tags().title), "List");
  EXPECT_EQ(m.tags().title.code, STAGS_UTF8);
}

TEST(Mp4Tags, Utf16TitleLosesItsMark) {
  movie m(box("udta", gpp("titl", bytes{0xFE, 0xFF, 0, 'A', 0, 0})));
  EXPECT_EQ(m.tags().title.code, STAGS_UTF16);
  // The two mark bytes are dropped and the terminator is kept: 0, 'A', 0, 0.
  EXPECT_EQ(m.tags().title.len, 4);
  EXPECT_EQ(m.tags().title.data[1], 'A');
}

TEST(Mp4Tags, AlbumWithTrackByteThenTheNextItem) {
  bytes albm = gpp("albm", cat({str("Disco"), bytes{0, 7}}));
  // 8 bytes of box header, 6 of flags and language, 5 of text, the terminator and the track byte.
  ASSERT_EQ(albm.size(), 21u);
  movie m(box("udta", cat({albm, gpp("perf", str("Band"))})));
  EXPECT_EQ(m.tags().album.len, 6);  // terminator included
  EXPECT_EQ(m.tags().track, 7);
  EXPECT_EQ(text(m.tags().artist), "Band");
}

TEST(Mp4Tags, YearsTracksAndNumbers) {
  // The track is the 16-bit value at byte 2 and the total the one at byte 4.
  bytes trkn = ilst_item("trkn", bytes{0, 0, 0, 4, 0, 12, 0, 0});
  movie m(box("udta", meta(cat({ilst_item(kDay, str("2009-05-01T10:00:00Z")), trkn}))));
  EXPECT_EQ(m.tags().year, 2009);
  EXPECT_EQ(m.tags().track, 4);
  EXPECT_EQ(m.tags().track_total, 12);
  movie y(box("udta", box("yrrc", bytes{0, 0, 0, 0, 0x07, 0xD1})));
  EXPECT_EQ(y.tags().year, 2001);
}

TEST(Mp4Tags, CoverPictures) {
  bytes png = cat({bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, bytes(40, 1)});
  bytes gif = cat({str("GIF89a"), bytes(40, 1)});
  bytes items;
  // One cover more than the 16 that are kept; the second is a GIF, so the order and the type of
  // each picture can be checked.
  for (int i = 0; i < 17; ++i) items = cat({items, ilst_item("covr", i == 1 ? gif : png)});
  movie m(box("udta", meta(items)));
  ASSERT_EQ(m.tags().picture_count, 16);
  EXPECT_EQ(m.tags().pictures[0].type, 503);
  EXPECT_EQ(m.tags().pictures[1].type, 699);
  EXPECT_EQ(m.tags().pictures[0].length, 48);
  // A picture of 20 bytes ends the scan: nothing after it is read.
  movie s(box("udta", meta(cat({ilst_item("covr", bytes(20, 0xFF)), ilst_item(kNam, str("x"))}))));
  EXPECT_EQ(s.tags().picture_count, 0);
  EXPECT_EQ(s.tags().title.data, nullptr);
}

TEST(Mp4Tags, OnlyTheFirstUserDataIsRead) {
  bytes first = box("udta", gpp("titl", str("First")));
  bytes second = box("udta", gpp("titl", str("Second")));
  // The second argument goes before the mvhd, so "First" comes earlier in the file.
  movie m(second, first);
  EXPECT_EQ(text(m.tags().title), "First");
}

TEST(Mp4Tags, ItemsThatOverrunTheCopyAreNotRead) {
  struct {
    const char *why;
    bytes udta;
  } cases[] = {
      {"size past the end", bytes{0, 0, 0, 99, 't', 'i', 't', 'l', 0, 0, 0, 0, 0, 0, 'a'}},
      {"head cut short", cat({gpp("gnre", str("Pop")), bytes{0, 0, 0}})},
      {"size zero", cat({bytes{0, 0, 0, 0, 'x', 'x', 'x', 'x'}, gpp("titl", str("T"))})},
      {"too short for its layout", cat({box(kNam, bytes{}), gpp("titl", str("T"))})},
  };
  // In the last two cases a valid title follows the bad item and is still not entered: the scan
  // ends there instead of skipping ahead.
  for (auto &c : cases) {
    movie m(box("udta", c.udta));
    ASSERT_NE(m.d, nullptr) << c.why;
    ASSERT_NE(m.info.tags, nullptr) << c.why;
    EXPECT_EQ(m.tags().title.data, nullptr) << c.why;
  }
  movie g(box("udta", cat({gpp("gnre", str("Pop")), bytes{0, 0, 0}})));
  EXPECT_EQ(text(g.tags().genre), "Pop");
  int len = 0;
  ASSERT_EQ(smp4fd_get_udta(g.d, nullptr, &len), 0);
  // 17 bytes of genre box and the 3 stray bytes: the user data is given back whole, without its
  // own box header.
  EXPECT_EQ(len, 20);
}
}  // namespace
