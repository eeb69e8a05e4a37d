// Hangul syllables through the public interface: the Hangul attribute ids
// give Unicode syllables, alone and beside the Latin letters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hangul_line_fixture.h"
#include "ink_engine.h"

namespace {

TEST(HangulApi, SyllablesInUnicode) {
  std::vector<InkChar> chars;
  ASSERT_TRUE(LoadInkFile(HWR_TEST_DATA "/hangul_syllables.ink", &chars));
  ASSERT_EQ(chars.size(), 10u);
  ASSERT_EQ(KHWRCreate(), 0);
  ASSERT_EQ(KHWRSetWritingArea(0, 0, 480, 480, 30), 0);
  for (const InkChar &c : chars) {
    // KS X 1001 syllables (0x100) and every syllable (0x200).
    for (uint32_t type : {0x100u, 0x200u}) {
      const std::vector<int> got = ApiCandidates(c, {{101, type}});
      ASSERT_FALSE(got.empty()) << std::hex << c.code;
      EXPECT_EQ(got[0], c.code) << std::hex << c.code << " type " << type;
      for (int code : got) EXPECT_TRUE(code >= 0xAC00 && code <= 0xD7A3) << std::hex << code;
    }
    const std::vector<int> mixed = ApiCandidates(c, {{101, 0x100}, {0, 0xC}});
    ASSERT_FALSE(mixed.empty());
    EXPECT_EQ(mixed[0], c.code) << std::hex << c.code << " with letters";
  }
  EXPECT_EQ(KHWRClose(), 0);
}

TEST(HangulApi, LinesWithSpacesInSentenceMode) {
  std::vector<InkChar> chars;
  ASSERT_TRUE(LoadInkFile(HWR_TEST_DATA "/hangul_syllables.ink", &chars));
  const InkChar line = hwr::LineOf(chars, {{0, 1, 2}, {3, 4}});
  std::u16string want;
  for (int i : {0, 1, 2, -1, 3, 4})
    want.push_back(i < 0 ? u' ' : static_cast<char16_t>(chars[i].code));
  ASSERT_EQ(KHWRCreate(), 0);
  ASSERT_EQ(KHWRSetWritingArea(0, 0, 800, 480, 30), 0);
  // KS X 1001 syllables or every syllable, with the word bit.
  for (uint32_t type : {0x110u, 0x210u}) {
    const std::vector<std::u16string> got = ApiSentence(line.strokes, {{101, type}});
    ASSERT_EQ(got.size(), 1u) << "a space position holds one candidate";
    EXPECT_EQ(got[0], want) << std::hex << type;
  }
  // Without the word bit the line is one word.
  const std::vector<std::u16string> one = ApiSentence(line.strokes, {{101, 0x100}});
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(one[0].find(u' '), std::u16string::npos);
  EXPECT_EQ(one[0].size(), 5u);
  EXPECT_EQ(KHWRClose(), 0);
}

}  // namespace
