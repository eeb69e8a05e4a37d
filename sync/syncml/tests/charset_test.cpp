// Character-set conversions: the decoding rules and the bounds of every output.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "tnc_charset.h"

namespace {

using Units = std::vector<uint16_t>;

Units utf8(const std::string &s, uint32_t maxUnits, uint32_t *count = nullptr) {
  Units out(maxUnits + 4, 0xEEEE);  // guard units after the limit
  uint32_t n = tncUtf8ToUcs2(out.data(), maxUnits, s.data(), static_cast<uint32_t>(s.size()));
  if (count != nullptr) *count = n;
  for (size_t i = maxUnits; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEEEE) << "written past";
  out.resize(n);
  return out;
}

TEST(Charset, Utf8Decoding) {
  struct {
    std::string in;
    Units units;
  } cases[] = {
      {"A\xc3\xa9", {0x41, 0xE9}},
      {"\xe2\x82\xac", {0x20AC}},
      // Outside the 16-bit range: a blank, then the continuations decode as pairs.
      {"\xf0\x9f\x98\x80", {0x20, 0x7D8}},
      {"ab\xc3", {0x61, 0x62}},  // a lead byte cut at the end
      {"a\xe2\x82", {0x61}},
      {"\x80\x41", {0x01}},  // a continuation in lead position takes two bytes
  };
  for (auto &c : cases) {
    Units got = utf8(c.in, 16);
    EXPECT_EQ(got, c.units) << c.in;
  }
}

TEST(Charset, Utf8OutputIsTerminatedInsideTheLimit) {
  uint32_t n = 0;
  Units out(8, 0xEEEE);
  n = tncUtf8ToUcs2(out.data(), 3, "abcdef", 6);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0xEEEE);
  EXPECT_EQ(tncUtf8ToUcs2(out.data(), 0, "abc", 3), 0u);
  EXPECT_EQ(out[0], 'a');  // nothing written for a zero limit
}

TEST(Charset, Latin1AndAscii) {
  uint16_t out[8] = {};
  EXPECT_EQ(tncLatin1ToUcs2(out, 8, "\xe9z", 2), 2u);
  EXPECT_EQ(out[0], 0xE9);
  EXPECT_EQ(tncLatin1ToUcs2(out, 1, "xyz", 3), 1u);
  uint16_t a[4] = {9, 9, 9, 9};
  tncAsciiToUcs2(a, "hi", 3);
  EXPECT_EQ(a[0], 'h');
  EXPECT_EQ(a[2], 0);
  EXPECT_EQ(a[3], 0);
  char back[4];
  tncUcs2ToAscii(back, a, 3);
  EXPECT_STREQ(back, "hi");
}

TEST(Charset, Ucs2ToUtf8KeepsWholeSequences) {
  const uint16_t text[] = {0x41, 0xE9, 0x20AC, 0};
  char out[16];
  EXPECT_EQ(tncUcs2ToUtf8(out, sizeof out, text, 8), 3u);
  EXPECT_STREQ(out, "A\xc3\xa9\xe2\x82\xac");
  // Room for "A" and two bytes of the euro sign: the euro sign is left out whole.
  char small[5] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(tncUcs2ToUtf8(small, 5, text, 8), 2u);
  EXPECT_STREQ(small, "A\xc3\xa9");
}

TEST(Charset, ByCharsetCode) {
  uint16_t out[8];
  tncCharsetToUcs2(out, 8, "ok", 2, 1);
  EXPECT_EQ(out[0], 'o');
  EXPECT_EQ(out[1], 'k');
  EXPECT_EQ(out[2], 0);
  tncCharsetToUcs2(out, 8, "\xc3\xa9", 2, TNC_CHARSET_UTF8);
  EXPECT_EQ(out[0], 0xE9);
  EXPECT_EQ(out[1], 0);
  tncCharsetToUcs2(out, 8, "a\tb", 3, TNC_CHARSET_TEXT);
  EXPECT_EQ(out[1], ' ');
  tncCharsetToUcs2(out, 3, "abcdef", 6, TNC_CHARSET_LATIN1);
  EXPECT_EQ(out[1], 'b');
  EXPECT_EQ(out[2], 0);
}

TEST(Charset, FullWidthFormsFoldToAscii) {
  const uint16_t fullA[] = {0xFF21, 0xFF5D, 0xFF5E, 0};
  char out[16];
  EXPECT_EQ(tncUcs2ToUtf8Folded(out, fullA, 8, 0), 5u);
  EXPECT_EQ(out[0], 'A');
  EXPECT_EQ(out[1], '}');
  EXPECT_EQ(static_cast<uint8_t>(out[2]), 0xEF);  // U+FF5E stays
  const uint16_t swapped[] = {0x21FF, 0};
  EXPECT_EQ(tncUcs2ToUtf8Folded(out, swapped, 8, TNC_FOLD_SWAPPED), 1u);
  EXPECT_STREQ(out, "A");
  EXPECT_EQ(tncTextToUtf8(out, "a\rb", 3), 3u);
  EXPECT_STREQ(out, "a b");
}

TEST(Charset, CopyLimitedStaysInsideTheOutput) {
  char out[7];
  memset(out, 'x', sizeof out);
  // outSize 7 allows two characters of up to three bytes and a terminator.
  tncCharsetCopyLimited(out, 7, "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 9, TNC_CHARSET_UTF8);
  EXPECT_STREQ(out, "\xe2\x82\xac\xe2\x82\xac");
  char six[6];
  tncCharsetCopyLimited(six, 6, "\xe2\x82\xac\xe2\x82\xac", 6, TNC_CHARSET_UTF8);
  EXPECT_STREQ(six, "\xe2\x82\xac");  // the second euro sign would leave no room for the NUL
  tncCharsetCopyLimited(six, 6, "abcdefgh", 8, TNC_CHARSET_ASCII);
  EXPECT_STREQ(six, "ab");
  tncCharsetCopyLimited(out, 7, "a\tb", 3, TNC_CHARSET_TEXT);
  EXPECT_STREQ(out, "a ");  // two characters fit
}

TEST(Charset, ByteOrderSwap) {
  const uint16_t in[] = {0x1234, 0xABCD, 0};
  uint16_t out[3] = {};
  tncSwapByteOrderN(out, in, 2);
  EXPECT_EQ(out[0], 0x3412);
  EXPECT_EQ(out[1], 0xCDAB);
  uint16_t out2[3] = {};
  tncSwapByteOrder(out2, in);
  EXPECT_EQ(out2[1], 0xCDAB);
  EXPECT_EQ(out2[2], 0);
  uint16_t dec[4];
  EXPECT_EQ(tncUtf8ToUcs2Swap(dec, "\xc3\xa9", 2, 1), 1u);
  EXPECT_EQ(dec[0], 0xE900);
}

TEST(Charset, Utf8CharsToBytes) {
  EXPECT_EQ(tncUtf8CharsToBytes("a\xc3\xa9\xe2\x82\xac", 6, 2), 3u);
  EXPECT_EQ(tncUtf8CharsToBytes("a\xc3\xa9\xe2\x82\xac", 6, 9), 6u);
  EXPECT_EQ(tncUtf8CharsToBytes("a\xe2\x82", 3, 9), 1u);  // cut sequence not counted
}

}  // namespace
