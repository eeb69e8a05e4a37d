// The engine's C-library subset, with the formatter against glibc's.
#include "hwr/klib.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "hwr/alloc.h"

using namespace hwr;

namespace {

// Formats the same arguments with both formatters and compares text and return value. The results
// are comparable only while the output fits in 128 bytes: on overflow snprintf returns the full
// length, while KLIB_snprintf returns what it wrote.
template <typename... Args>
void ExpectLikePrintf(const char *format, Args... args) {
  char mine[128], theirs[128];
  // An empty result leaves the buffer unwritten, so the "%s" with "" case needs a terminator
  // already in place.
  memset(mine, 0, sizeof mine);
  int n = KLIB_snprintf(mine, sizeof mine, format, args...);
  int m = snprintf(theirs, sizeof theirs, format, args...);
  EXPECT_STREQ(mine, theirs) << format;
  EXPECT_EQ(n, m) << format;
}

TEST(KlibFormat, AgreesWithPrintfOnItsConversions) {
  ExpectLikePrintf("plain text");
  ExpectLikePrintf("%d", 0);
  ExpectLikePrintf("%d", -1);
  ExpectLikePrintf("%d", INT_MAX);
  ExpectLikePrintf("%d", INT_MIN);
  ExpectLikePrintf("%i", -12345);
  ExpectLikePrintf("%x", 0u);
  ExpectLikePrintf("%x", 255u);
  ExpectLikePrintf("%x", 0xFFFFFFFFu);
  ExpectLikePrintf("%X", 0xDEADBEEFu);
  ExpectLikePrintf("%s", "abc");
  ExpectLikePrintf("%s", "");
  ExpectLikePrintf("%s", static_cast<const char *>(nullptr));
  // The last argument itself contains "%d, %d": argument text must be copied as it is, not scanned
  // again for conversions.
  ExpectLikePrintf("[%s] %s(%d) %s: %s", "I", "khwr_main", 212, "KHWRAddPoint", "%d, %d\n");
  ExpectLikePrintf("a%db%sc%xd%Xe", 7, "mid", 0xabcu, 0xabcu);
}

TEST(KlibFormat, WidthAndFillAreIgnored) {
  char buf[64];
  struct Case {
    const char *format;
    unsigned value;
    const char *expect;
  } cases[] = {
      {"0x%08x", 255, "0xff"}, {"%4d", 5, "5"}, {"% x", 10, "a"}, {"0x%04x, ", 0x41, "0x41, "}};
  for (const Case &c : cases) {
    KLIB_snprintf(buf, sizeof buf, c.format, c.value);
    EXPECT_STREQ(buf, c.expect) << c.format;
  }
  // "%q" and "%%" both vanish, so only a, b and c remain; a doubled percent does not print a
  // percent sign here.
  KLIB_snprintf(buf, sizeof buf, "a%qb%%c");
  EXPECT_STREQ(buf, "abc");  // unknown conversions print nothing
  KLIB_snprintf(buf, sizeof buf, "end%");
  EXPECT_STREQ(buf, "end");
}

TEST(KlibFormat, StopsBeforeAPieceThatDoesNotFit) {
  char buf[16];
  memset(buf, '#', sizeof buf);
  // A piece is written whole or not at all: three letters, five digits and the terminator need 9
  // bytes, so with 6 the number is dropped rather than cut to "12".
  EXPECT_EQ(KLIB_snprintf(buf, 6, "abc%d", 12345), 3);
  EXPECT_STREQ(buf, "abc");
  // Five letters and the terminator fill the 6 bytes exactly, leaving no room for the digit.
  EXPECT_EQ(KLIB_snprintf(buf, 6, "abcde%d", 1), 5);
  EXPECT_STREQ(buf, "abcde");
  memset(buf, '#', sizeof buf);
  EXPECT_EQ(KLIB_snprintf(buf, 3, "%s", "long"), 0);
  EXPECT_EQ(buf[0], '#');  // an empty result leaves the buffer untouched
  EXPECT_EQ(KLIB_snprintf(buf, 0, "x"), 0);
  EXPECT_EQ(KLIB_snprintf(nullptr, 5, "x"), 0);
  EXPECT_EQ(KLIB_snprintf(buf, 5, nullptr), 0);
  EXPECT_EQ(buf[0], '#');
}

TEST(Klib, StringsAndMemory) {
  EXPECT_EQ(KLIB_strlen(""), 0u);
  EXPECT_EQ(KLIB_strlen("abcd"), 4u);
  const uint16_t w[] = {1, 2, 3, 0};
  EXPECT_EQ(KLIB_wcslen(w), 3u);
  EXPECT_EQ(KLIB_strcmp("abc", "abc"), 0);
  EXPECT_EQ(KLIB_strcmp("abc", "abd"), 'c' - 'd');
  EXPECT_EQ(KLIB_strcmp("\xff", "a"), 0xff - 'a');  // bytes compare unsigned
  // The shorter string's terminator takes part in the comparison, giving 0 - 'c'.
  EXPECT_EQ(KLIB_strcmp("ab", "abc"), -'c');
  EXPECT_EQ(KLIB_strncmp("abX", "abY", 2), 0);
  EXPECT_EQ(KLIB_strncmp("abX", "abY", 3), 'X' - 'Y');
  EXPECT_EQ(KLIB_strncmp("a\0x", "a\0y", 3), 'x' - 'y');  // does not stop at a terminator
  EXPECT_EQ(KLIB_strncmp("ab", "xb", 0), 'a' - 'x');      // at least one byte
  char buf[16] = "ab";
  KLIB_strcat(buf, "cd");
  EXPECT_STREQ(buf, "abcd");
  KLIB_strcpy(buf, "z");
  EXPECT_STREQ(buf, "z");
  uint8_t mem[8];
  KLIB_memset(mem, 0x5A, sizeof mem);
  EXPECT_EQ(mem[7], 0x5A);
  uint8_t copy[8] = {};
  KLIB_memcpy(copy, mem, 4);
  EXPECT_EQ(copy[3], 0x5A);
  EXPECT_EQ(copy[4], 0);
}

TEST(Klib, Strtok) {
  char text[] = ",,one,two;;three";
  std::vector<std::string> tokens;
  // Passing nullptr continues in the same text. Leading and doubled separators give no empty
  // tokens.
  for (char *t = KLIB_strtok(text, ",;"); t != nullptr; t = KLIB_strtok(nullptr, ",;")) {
    tokens.push_back(t);
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));
}

int CompareInt(const void *a, const void *b) {
  int x, y;
  memcpy(&x, a, sizeof x);
  memcpy(&y, b, sizeof y);
  // Compares instead of subtracting, since the difference of two ints can overflow.
  return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareShort(const void *a, const void *b) {
  int16_t x, y;
  memcpy(&x, a, sizeof x);
  memcpy(&y, b, sizeof y);
  // Both values are promoted to int, so the difference of two shorts cannot overflow.
  return x - y;
}

TEST(Klib, ShellSortAgreesWithStdSort) {
  // The fixed seed repeats the same data on each run.
  std::mt19937 rng(7);
  for (uint32_t n : {0u, 1u, 2u, 3u, 13u, 14u, 40u, 41u, 200u, 1000u}) {
    std::vector<int> v(n);
    for (int &x : v) x = static_cast<int>(rng() % 100) - 50;
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    KLIB_qsort(v.data(), n, sizeof(int), CompareInt);
    EXPECT_EQ(v, sorted) << n;
    std::vector<int16_t> s(n);
    // The subtraction is unsigned and wraps for remainders below 1000; narrowing restores the
    // sign, so the range is -1000 to 999.
    for (int16_t &x : s) x = static_cast<int16_t>(rng() % 2000 - 1000);
    std::vector<int16_t> ss = s;
    std::sort(ss.begin(), ss.end());
    KLIB_qsort(s.data(), n, sizeof(int16_t), CompareShort);
    EXPECT_EQ(s, ss) << n;
  }
}

TEST(Klib, RecResFilter) {
  uint16_t codes[] = {0, 'a', 0, 0, 'b', 'c', 0};
  // The count goes in as 7 and comes back as 3, with the nonzero codes moved to the front in their
  // order.
  int n = 7;
  EXPECT_EQ(RecResFilter(codes, &n), 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(codes[0], 'a');
  EXPECT_EQ(codes[2], 'c');
  n = 0;
  EXPECT_EQ(RecResFilter(codes, &n), 0);
  n = 2;
  EXPECT_EQ(RecResFilter(nullptr, &n), 0);
  // The first allocation from here fails, and the filter must report that with 0.
  vrkAllocFailAt(1);
  EXPECT_EQ(RecResFilter(codes, &n), 0);
  // Switches the forced failure off again so that it does not reach later tests.
  vrkAllocFailAt(0);
}

}  // namespace
