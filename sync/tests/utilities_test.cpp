// Tests of the base utilities: characters, numbers, text, time and network helpers.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "tnc_char.h"
#include "tnc_mem.h"
#include "tnc_net.h"
#include "tnc_str.h"
#include "tnc_time.h"
#include "tnc_wstr.h"

// Blanks and signs may be mixed before the digits, and each minus turns the sign round: "--5"
// gives 5 and " -+-12a" gives 12. Reading stops at the first character that is no digit, and a
// text without leading digits gives 0.
TEST(Utilities, Atoi) {
  struct Case {
    const char *text;
    int32_t value;
  } cases[] = {
      {" -+-12a", 12}, {"a12", 0}, {"--5", 5},  {"-7", -7},
      {"\t\r+42", 42}, {"", 0},    {"- 3", -3}, {"2147483647", 2147483647},
      {"12 34", 12},
  };
  for (const Case &c : cases) EXPECT_EQ(tncAtoi(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(tncAtoi(nullptr), 0);
}

// Negative values are a minus and the magnitude in every base, so -255 in base 16 is "-ff" and not
// a two's complement pattern. INT32_MIN is listed because its magnitude does not fit an int32_t.
TEST(Utilities, Itoa) {
  struct Case {
    int32_t value;
    int base;
    const char *text;
  } cases[] = {
      {-255, 16, "-ff"}, {0, 10, "0"},  {123, 10, "123"},
      {5, 2, "101"},     {35, 36, "z"}, {INT32_MIN, 10, "-2147483648"},
      {-1, 16, "-1"},
  };
  for (const Case &c : cases) {
    // Base 2 needs the most room: 32 digits, a sign and the terminator make 34.
    char out[40];
    EXPECT_STREQ(tncItoa(c.value, out, c.base), c.text);
  }
}

// A match at index 0 is not reported, so a caller cannot tell "/abc" from a text without a slash.
// Searching for 0 finds the terminator.
TEST(Utilities, StrRChrNeverLooksAtTheFirstCharacter) {
  const char *onlyFirst = "/abc";
  const char *trailing = "a/b/";
  EXPECT_EQ(tncStrRChr(onlyFirst, '/'), nullptr);
  EXPECT_EQ(tncStrRChr(trailing, '/'), trailing + 3);
  EXPECT_EQ(tncStrRChr(trailing, 0), trailing + 4);
  EXPECT_EQ(tncStrRChr(nullptr, '/'), nullptr);
  EXPECT_EQ(tncStrRChr("a/b", 'x'), nullptr);
}

TEST(Utilities, StrStrAndIStr) {
  const char *h = "Type: m-OBEX/sms";
  EXPECT_EQ(tncStrIStr(h, "m-obex/"), h + 6);
  // The two searches differ on an empty needle: this one returns the start of the text, tncStrStr
  // returns null.
  EXPECT_EQ(tncStrIStr(h, ""), h);
  EXPECT_EQ(tncStrIStr(h, "obex/smsx"), nullptr);
  EXPECT_EQ(tncStrIStr(nullptr, "a"), nullptr);
  EXPECT_EQ(tncStrStr(h, "m-obex/"), nullptr);  // case counts
  EXPECT_EQ(tncStrStr(h, "OBEX"), h + 8);
  EXPECT_EQ(tncStrStr(h, ""), nullptr);
  EXPECT_EQ(tncStrStr(nullptr, "a"), nullptr);
  const char *repeat = "aaab";  // a partial match must not hide the real one
  // The attempt at index 0 matches two characters and fails on the third; the search must resume
  // at index 1, not behind the characters already compared.
  EXPECT_EQ(tncStrIStr(repeat, "AAB"), repeat + 1);
}

// The counted forms stop at the count or at the terminator, whichever comes first, so a count of
// 10 on "ab" reads no further than its end. For tncStrCmp the exact results -1 and 1 are expected,
// for the others only the sign.
TEST(Utilities, Comparisons) {
  EXPECT_EQ(tncStrNCmp("abcd", "abce", 0), 0);
  EXPECT_EQ(tncStrNCmp("abcd", "abce", 3), 0);
  EXPECT_LT(tncStrNCmp("abcd", "abce", 4), 0);
  EXPECT_EQ(tncStrNCmp("ab", "ab", 10), 0);
  EXPECT_EQ(tncStrNICmp("SyncML", "syncml-ds", 6), 0);
  EXPECT_EQ(tncStrICmp("SYNCML-DS", "syncml-ds"), 0);
  EXPECT_GT(tncStrICmp("b", "A"), 0);
  EXPECT_EQ(tncStrCmp("abc", "abd"), -1);
  EXPECT_EQ(tncStrCmp("abc", "abc"), 0);
  EXPECT_EQ(tncStrCmp("\xE9", "a"), 1);  // bytes compare as unsigned
}

// Short texts are filled with zeros up to the count, while a text of at least that length gets no
// terminator. The sixth byte is a guard that must stay 'x', and the comparisons give a length
// because the second result is not a C string.
TEST(Utilities, NCpyPadsAndLeavesLongTextsUnterminated) {
  char out[6];
  memset(out, 'x', sizeof out);
  tncStrNCpy(out, "ab", 5);
  EXPECT_EQ(std::string(out, 6), std::string("ab\0\0\0x", 6));
  tncStrNCpy(out, "abcdefg", 5);
  EXPECT_EQ(std::string(out, 6), "abcdex");
  EXPECT_EQ(tncStrLen(nullptr), 0u);
  char *dup = tncStrDup("temp");
  EXPECT_STREQ(dup, "temp");
  tncMemFree(dup);
}

// The two fields lie next to each other, so a write past the first shows up as a changed first
// byte of the second.
TEST(Utilities, NibbleSwapStaysInsideBothFields) {
  struct Record {
    char user[27];
    char password[27];
  } r;
  memset(&r, 0x55, sizeof r);
  std::string longName(27, 'N');  // one more than the field holds with a terminator
  // The source size of 28 covers all 27 letters and the terminator, so it is the destination that
  // limits the copy: 26 characters and a closing zero.
  tncStrNibbleSwap(longName.c_str(), 28, r.user, sizeof r.user);
  EXPECT_EQ(r.user[26], 0);
  EXPECT_EQ(static_cast<uint8_t>(r.user[0]), 0xE4);  // 'N' = 0x4E
  EXPECT_EQ(static_cast<uint8_t>(r.password[0]), 0x55);

  char swapped[27], back[27];
  tncStrNibbleSwap("TARNELL", 27, swapped, sizeof swapped);
  EXPECT_EQ(std::string(swapped), "\x45\x14\x25\xE4\x54\xC4\xC4");
  // The swap is its own inverse, so the same call also reads a stored text back.
  tncStrNibbleSwap(swapped, sizeof swapped, back, sizeof back);
  EXPECT_STREQ(back, "TARNELL");

  // A source field without a terminator is read no further than its size.
  char field[4] = {'\x16', '\x26', '\x36', '\x46'};
  char out[16];
  tncStrNibbleSwap(field, sizeof field, out, sizeof out);
  EXPECT_STREQ(out, "abcd");
  std::string huge(300, 'z');
  char wide[300];
  tncStrNibbleSwap(huge.c_str(), 300, wide, sizeof wide);
  // A single call converts at most 127 characters, even with room for 299 in the destination.
  EXPECT_EQ(strlen(wide), 127u);
}

// The date fills indexes 0 to 7, the separator is at 8 and the time at 9 to 14. Only a 'Z' or 'z'
// at index 15 sets utc, so in "20110315T10150Z" the letter falls into the seconds, which keep
// their first digit 0. In "201103151015070" the digit at index 8 is passed over and the time reads
// 01, 50, 70, as field ranges are not checked.
TEST(Utilities, TimeParse) {
  struct Case {
    const char *text;
    int ok, year, month, day, hour, minute, second, utc;
  } cases[] = {
      {"20110315T101500Z", 1, 2011, 3, 15, 10, 15, 0, 1},
      {"20110315T101500", 1, 2011, 3, 15, 10, 15, 0, 0},
      {"20110315", 1, 2011, 3, 15, 0, 0, 0, 0},
      {"20110315t235959z", 1, 2011, 3, 15, 23, 59, 59, 1},
      // The last byte is not checked: a field ending on it keeps its digits.
      {"2011031Z", 1, 2011, 3, 1, 0, 0, 0, 0},
      {"20110315T10150Z", 1, 2011, 3, 15, 10, 15, 0, 0},
      {"20110315T101507-", 1, 2011, 3, 15, 10, 15, 7, 0},
      {"201103151015070", 1, 2011, 3, 15, 1, 50, 70, 0},
      {"2011a315T101500Z", 0, 0, 0, 0, 0, 0, 0, 0},
      {"20110315X101500Z", 0, 0, 0, 0, 0, 0, 0, 0},
      {"2011031", 0, 0, 0, 0, 0, 0, 0, 0},
      {"", 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    TncGlobalTime t;
    // The fill makes every write visible: a refused text must leave the whole structure as it was,
    // and an accepted one must set reserved to 0 itself.
    memset(&t, 0x7A, sizeof t);
    TncGlobalTime before = t;
    EXPECT_EQ(tncTimeParseString(c.text, &t), c.ok);
    if (!c.ok) {
      EXPECT_EQ(memcmp(&t, &before, sizeof t), 0);
      continue;
    }
    EXPECT_EQ(t.year, c.year);
    EXPECT_EQ(t.month, c.month);
    EXPECT_EQ(t.day, c.day);
    EXPECT_EQ(t.hour, c.hour);
    EXPECT_EQ(t.minute, c.minute);
    EXPECT_EQ(t.second, c.second);
    EXPECT_EQ(t.utc, c.utc);
    EXPECT_EQ(t.reserved, 0);
  }
}

// The result is the length without the terminator: 8 digits, 'T' and 6 digits make 15, and utc
// adds one for the 'Z'. Single-digit fields are padded with a zero.
TEST(Utilities, TimeMakeString) {
  TncGlobalTime t{};
  t.year = 2011;
  t.month = 3;
  t.day = 5;
  t.hour = 7;
  t.minute = 8;
  t.second = 9;
  char out[TNC_TIME_TEXT_SIZE];
  EXPECT_EQ(tncTimeMakeString(&t, out), 15u);
  EXPECT_STREQ(out, "20110305T070809");
  t.utc = 1;
  EXPECT_EQ(tncTimeMakeString(&t, out), 16u);
  EXPECT_STREQ(out, "20110305T070809Z");
  t.year = 123456789;  // never written past the text size
  // A text that is too long is cut to leave room for the terminator, and the result is the length
  // after the cut.
  EXPECT_EQ(tncTimeMakeString(&t, out), TNC_TIME_TEXT_SIZE - 1);
}

TEST(Utilities, CharactersAndHex) {
  EXPECT_TRUE(tncIsSpace('\v'));
  EXPECT_FALSE(tncIsSpace('a'));
  EXPECT_TRUE(tncIsControl(127));
  EXPECT_FALSE(tncIsPrintable(127));
  EXPECT_EQ(tncToLower('Q'), 'q');
  EXPECT_EQ(tncToLower(0xC9), 0xC9);  // ASCII letters only
  EXPECT_EQ(tncHexDigitChar(11), 'B');
  EXPECT_EQ(tncHexValue(16), '?');
  EXPECT_EQ(tncIsHexDigit('f'), 15);
  // The result is the digit's value, not a yes or no. 255 marks a character that is no hex digit,
  // so using the result as a condition would accept 'g'.
  EXPECT_EQ(tncIsHexDigit('g'), 255);
  EXPECT_EQ(tncHexPairToByte('3', 'D'), 0x3D);
  EXPECT_EQ(tncHexPairToByte(0, 'D'), 0);
  EXPECT_STREQ(tncSkipBlanks(" \t x"), "x");
}

// Texts are 16-bit units ended by a zero unit, and counts are in units, not bytes. The fill
// returns the position behind the last unit written, unlike the copy, which returns its
// destination.
TEST(Utilities, WideText) {
  const uint16_t text[] = {'a', 'b', 'c', 0};
  uint16_t out[8];
  EXPECT_EQ(tncWStrLen(tncWStrCpy(out, text)), 3u);
  EXPECT_EQ(tncWStrChr(text, 'b'), text + 1);
  EXPECT_EQ(tncWStrChr(text, 'x'), nullptr);
  EXPECT_EQ(tncWStrLen(nullptr), 0u);
  EXPECT_EQ(tncWMemSet(out, 'z', 4), out + 4);
  EXPECT_EQ(tncWMemCpy(nullptr, text, 2), nullptr);
}

TEST(Utilities, Ipv4Text) {
  uint8_t ip[4] = {};
  EXPECT_EQ(tncUtilIPChangeStringToUint8(ip, "192.168.0.17"), 1);
  // The first number becomes the highest byte: 192, 168, 0 and 17 are C0, A8, 00 and 11. The value
  // does not depend on the machine's byte order.
  EXPECT_EQ(tncUtilIPChangeUint8ToUint32(ip), 0xC0A80011u);
  EXPECT_EQ(tncUtilIPChangeStringToUint8(ip, "256.1.1.1"), 0);
  EXPECT_EQ(tncUtilIPChangeStringToUint8(ip, "1.2.3"), 0);
  EXPECT_EQ(tncUtilIPChangeStringToUint8(ip, "1.2.3.300"), 0);
  EXPECT_EQ(tncUtilIsIPAddress("10.0.0.1"), 1);
  EXPECT_EQ(tncUtilIsIPAddress("host.example"), 0);
}

// Without a port the scheme decides, in either case of letters: 443 for https, 80 for http and for
// a text with no scheme. A missing path becomes "/". An empty host or a port above 65535 is
// refused.
TEST(Utilities, UrlSplit) {
  struct Case {
    const char *url;
    int ok;
    const char *host, *path;
    uint16_t port;
  } cases[] = {
      {"http://sync.example.com/syncml", 1, "sync.example.com", "/syncml", 80},
      {"HTTPS://sync.example.com", 1, "sync.example.com", "/", 443},
      {"http://h:8080/a/b", 1, "h", "/a/b", 8080},
      {"obex://device:77/x", 1, "device", "/x", 77},
      {"plainhost", 1, "plainhost", "/", 80},
      {"http://h:99999/", 0, "", "", 0},
      {"http://:80/x", 0, "", "", 0},
      {"http://averyveryverylonghostname.example/", 0, "", "", 0},  // host does not fit
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.url);
    // The host has room for 23 characters and a terminator, which the last row exceeds. The texts
    // and the port start with values no row expects, so an output left unwritten is noticed.
    char host[24] = "unchanged", path[16] = "unchanged";
    uint16_t port = 1;
    EXPECT_EQ(tncUtilUrlCheckAndSeperate(c.url, host, sizeof host, path, sizeof path, &port), c.ok);
    if (c.ok) {
      EXPECT_STREQ(host, c.host);
      EXPECT_STREQ(path, c.path);
      EXPECT_EQ(port, c.port);
    } else {
      // A refused URL leaves the host buffer alone, so callers must go by the result and not by
      // what the buffer holds.
      EXPECT_STREQ(host, "unchanged");
    }
  }
}
