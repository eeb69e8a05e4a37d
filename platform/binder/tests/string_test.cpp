// Tests of String8 and String16 and their conversions.
#include <gtest/gtest.h>

#include <string>

#include "utils/String16.h"
#include "utils/String8.h"

using android::String16;
using android::String8;

namespace {

// Checks conversion between UTF-8 and UTF-16 in both directions, and equality of the two string
// classes. Each table pairs an input with the exact units expected back, and malformed input must
// turn into U+FFFD instead of failing. This helper copies a String16 by its explicit size, so the
// comparisons cover length as well as content.
std::u16string u16(const String16 &s) {
  return {s.string(), s.size()};
}

TEST(Strings, Utf8ToUtf16) {
  struct Case {
    const char *utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"retval : OK", u"retval : OK"},
      {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
      {"\xEA\xB0\x80", u"\uAC00"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      // Broken input becomes U+FFFD, one per bad byte, and never reads on.
      {"a\xC3", u"a\uFFFD"},
      {"\xE2\x82", u"\uFFFD\uFFFD"},
      {"\x80z", u"\uFFFDz"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xFF", u"\uFFFD"},
  };
  for (const auto &c : cases) EXPECT_EQ(u16(String16(c.utf8)), c.utf16) << c.utf8;
  // A null pointer must give an empty string; the cast makes the argument a const char *.
  EXPECT_EQ(String16(static_cast<const char *>(nullptr)).size(), 0u);
}

TEST(Strings, Utf16ToUtf8) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {u"NG", "NG"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\uAC00", "\xEA\xB0\x80"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, char16_t(0xD83D)), "\xEF\xBF\xBD"},  // lone high surrogate
      {std::u16string(1, char16_t(0xDE00)) + u"x", "\xEF\xBF\xBDx"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(std::string(String8(String16(c.utf16.data(), c.utf16.size())).string()), c.utf8);
  }
}

TEST(Strings, CompareByContentAndLength) {
  EXPECT_TRUE(String16("abc") == String16(u"abc", 3));
  // The fourth unit is a zero, so sizes 3 and 4 must differ although the text up to the terminator
  // matches.
  EXPECT_FALSE(String16("abc") == String16(u"abc\0", 4));
  EXPECT_TRUE(String16("abc") != String16("abd"));
  EXPECT_TRUE(String8(String16("x")) == String8("x"));
}

}  // namespace
