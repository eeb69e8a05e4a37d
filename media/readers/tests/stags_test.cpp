// Picture sniffing rules and first-value texts.
#include <gtest/gtest.h>

#include <vector>

#include "sreaders/stags_fill.h"

namespace {
// Compares the strict and the short picture check on the same bytes, then shows that a tag text
// keeps its first value. This helper zero-fills the picture and copies the head over its start, so
// the head must not be longer than len. Bytes a case doesn't name are therefore zero.
std::vector<uint8_t> pic(std::initializer_list<uint8_t> head, size_t len = 40) {
  std::vector<uint8_t> v(len, 0);
  size_t i = 0;
  for (uint8_t b : head) v[i++] = b;
  return v;
}

TEST(StagsSniff, StrictAndShortRules) {
  struct {
    std::vector<uint8_t> data;
    int strict;
    int shortr;
  } cases[] = {
      {pic({0xFF, 0xD8, 0xFF, 0xE0}), 501, 501},
      {pic({0xFF, 0xD8, 0xFF, 0xC1}), 699, 501},
      {pic({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), 503, 503},
      {pic({'G', 'I', 'F', '8', '9', 'a'}), 699, 502},
      {pic({'I', 'I', '*', 0}), 699, 699},
      {pic({0xFF, 0xD8, 0xFF, 0xE0}, 31), 699, 501},  // too short to examine
  };
  auto bmp = pic({'B', 'M'});
  bmp[26] = 1;
  EXPECT_EQ(stags_sniff_strict(bmp.data(), bmp.size()), 500);
  // Byte 6 lies in the reserved field of a BMP header. Setting it makes the strict check refuse
  // the picture, while the short one still accepts it.
  bmp[6] = 1;
  EXPECT_EQ(stags_sniff_strict(bmp.data(), bmp.size()), 699);
  EXPECT_EQ(stags_sniff_short(bmp.data(), bmp.size()), 500);
  for (auto &c : cases) {
    EXPECT_EQ(stags_sniff_strict(c.data.data(), c.data.size()), c.strict);
    EXPECT_EQ(stags_sniff_short(c.data.data(), c.data.size()), c.shortr);
  }
}

TEST(StagsText, FirstValueWins) {
  stags g{};
  const uint8_t a[] = {'a', 'b'};
  const uint8_t b[] = {'c'};
  EXPECT_EQ(stags_set_text(&g.title, STAGS_UTF8, a, 2), 0);
  // Returning 1 means the text was already set; the length and code checked next are still those
  // of the first call.
  EXPECT_EQ(stags_set_text(&g.title, STAGS_LATIN1, b, 1), 1);
  EXPECT_EQ(g.title.len, 2);
  EXPECT_EQ(g.title.code, STAGS_UTF8);
  stags_free_texts(&g);
  EXPECT_EQ(g.title.data, nullptr);
}
}  // namespace
