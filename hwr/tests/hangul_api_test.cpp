// Hangul syllables through the public interface: the Hangul attribute ids
// give Unicode syllables, alone and beside the Latin letters.
#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
