// The vObject property-line layer: splitting texts into entries and
// components, the Shift_JIS escape test, parameters, value decoding, the
// date check, value encoding with escapes and the line writers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tnc_qp.h"
#include "vitem_test_support.h"

namespace {

// Tests the property-line layer in both directions: text is split into entries, parameters are
// read and values decoded into 16-bit text, then values are encoded and written as folded lines.
// Most tests walk a table of cases and label each failure with the case's text. entriesOf copies
// the library's list into Seen values, which can be compared and printed after the list is gone,
// and linesOf cuts written output back into lines for the layout checks.
struct Seen {
  uint32_t id;
  std::string name, value;
  bool operator==(const Seen &o) const { return id == o.id && name == o.name && value == o.value; }
};

// GoogleTest finds this operator through the namespace of Seen and uses it to show entries when a
// comparison fails.
std::ostream &operator<<(std::ostream &os, const Seen &s) {
  return os << "{" << s.id << ", \"" << s.name << "\", \"" << s.value << "\"}";
}

// Takes the text by value because smldsVItemGetList is given a writable pointer. The strings are
// copied out before the list is released, and a null list counts as no entries.
std::vector<Seen> entriesOf(std::string text, const tVItemTag *table = SMLDS_VCARD_TAG) {
  std::vector<Seen> out;
  TncList *list = smldsVItemGetList(&text[0], table);
  if (!list) return out;
  for (TncListNode *n = list->head; n; n = n->next) {
    const tVItemEntry *e = static_cast<const tVItemEntry *>(n->element);
    out.push_back({e->nId, e->pName, e->pValue});
  }
  smldsVItemFreeList(list);
  return out;
}

// The id comes from the table row, and the name keeps its parameters as written. A soft break
// joins lines only if the name holds QUOTED-PRINTABLE in capitals: "ab=" and "cd" then give
// "abcd". Otherwise the "=" stays in the value, the entry ends, and "cd" is dropped for lack of a
// colon. A soft break keeps a leading blank of the next line, while a normal fold removes exactly
// one.
TEST(VItemList, SplitsUnfoldsAndDrops) {
  struct Case {
    const char *what;
    std::string text;
    std::vector<Seen> want;
  } cases[] = {
      {"folded with a blank", "NOTE:ab\r\n cd\r\n", {{21, "NOTE", "abcd"}}},
      {"folded with a tab", "NOTE:ab\r\n\tcd\r\nFN:x", {{21, "NOTE", "abcd"}, {3, "FN", "x"}}},
      {"only one blank goes", "NOTE:ab\r\n  cd", {{21, "NOTE", "ab cd"}}},
      {"soft break with the parameter",
       "NOTE;ENCODING=QUOTED-PRINTABLE:ab=\r\ncd\r\nFN:x",
       {{21, "NOTE;ENCODING=QUOTED-PRINTABLE", "abcd"}, {3, "FN", "x"}}},
      {"soft break keeps a leading blank",
       "NOTE;QUOTED-PRINTABLE:ab=\n cd",
       {{21, "NOTE;QUOTED-PRINTABLE", "ab cd"}}},
      {"soft break without the parameter",
       "NOTE:ab=\r\nFN:cd",
       {{21, "NOTE", "ab="}, {3, "FN", "cd"}}},
      {"lower-case parameter: the break ends the entry",
       "NOTE;ENCODING=quoted-printable:ab=\r\ncd\r\nTITLE:t",
       {{21, "NOTE;ENCODING=quoted-printable", "ab="}, {15, "TITLE", "t"}}},
      {"lower-case name", "tel;home:123", {{10, "tel;home", "123"}}},
      {"grouped name is dropped", "item1.TEL:123\r\nTEL:456", {{10, "TEL", "456"}}},
      {"a line without ':' is dropped", "NOTE\r\nFN:a", {{3, "FN", "a"}}},
      {"unknown and X- names are dropped", "X-MAIDENNAME:b\r\nFOO;BAR:c\r\nFN:a", {{3, "FN", "a"}}},
      {"lone CR and lone LF end lines",
       "FN:a\rN:b\nTITLE:c",
       {{3, "FN", "a"}, {4, "N", "b"}, {15, "TITLE", "c"}}},
      {"later colons are value bytes", "URL:http://x:80/", {{27, "URL", "http://x:80/"}}},
      {"empty value", "FN:\r\nN:b", {{3, "FN", ""}, {4, "N", "b"}}},
      {"blank lines and leading blanks", "\r\n\r\n  FN:a\r\n\r\n", {{3, "FN", "a"}}},
      {"name ends at ';' or blank", "TEL HOME:1", {{10, "TEL HOME", "1"}}},
  };
  for (const Case &c : cases) EXPECT_EQ(entriesOf(c.text), c.want) << c.what;
  EXPECT_TRUE(entriesOf("no entries here").empty());
  EXPECT_EQ(smldsVItemGetList(nullptr, SMLDS_VCARD_TAG), nullptr);
}

TEST(VItemList, KindTables) {
  EXPECT_EQ(
      entriesOf("BEGIN:VTODO\r\nX-ALLDAY:1\r\nATTENDEE:a", SMLDS_VCAL_TAG),
      (std::vector<Seen>{{1, "BEGIN", "VTODO"}, {18, "X-ALLDAY", "1"}, {17, "ATTENDEE", "a"}}));
  // BODY gives no entry with the note table, and LAST-MODIFIED gets its id from that table.
  EXPECT_EQ(entriesOf("BODY:x\r\nLAST-MODIFIED:20110101T000000", SMLDS_VNOTE_TAG),
            (std::vector<Seen>{{7, "LAST-MODIFIED", "20110101T000000"}}));
}

// A backslash is byte 0x5C, which can also be the second half of a Shift_JIS character. The result
// is 1 for a real escape and 0 for such a half. With charset 7 a backslash after 0x83 gives 0, but
// with charset 4 the same bytes give 1. With encoding 2 the lead byte may also be spelled "=83".
TEST(VItemEscape, ShiftJisSecondByte) {
  struct Case {
    const char *what;
    std::string text;
    size_t at;  // the backslash
    uint8_t charset, encoding;
    int want;
  } cases[] = {
      {"at the start", "\\;", 0, 7, 0, 1},
      {"other charset", "\x83\\;", 1, 4, 0, 1},
      {"after lead byte 0x83", "\x83\\;", 1, 7, 0, 0},
      {"after 0x41", "A\\;", 1, 7, 0, 1},
      {"after lead byte 0xFB", "\xFB\\", 1, 7, 0, 0},
      {"after 0x82, not a lead byte", "\x82\\", 1, 7, 0, 1},
      {"after the escape =83", "=83\\;", 3, 7, 2, 0},
      {"=83 without quoted-printable", "=83\\;", 3, 7, 0, 1},
      {"=41 escape", "=41\\;", 3, 7, 2, 1},
      {"=83 escape before the text start", "=83\\", 3, 7, 2, 0},
      {"only the byte before inside the text", "3\\", 1, 7, 2, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(smldsIsEscapeCharIsEscape(c.text.data(), c.text.data() + c.at, c.charset, c.encoding),
              c.want)
        << c.what;
  }
  // The three bytes of "=83" are looked at only inside the text.
  std::string text = "=83\\";
  // The start is moved to offset 2, so only "3" lies before the backslash and the result is 1,
  // where the full text gives 0.
  EXPECT_EQ(smldsIsEscapeCharIsEscape(text.data() + 2, text.data() + 3, 7, 2), 1);
}

// Stop mode 1 ends a field at each separator, so "a;;b;" gives "a", "", "b" and "". Mode 0 skips
// runs of separators, so ";;a;;b" gives just "a" and "b". An escaped separator does not split, and
// its backslash stays in the field.
TEST(VItemSplit, StopModesAndEscapes) {
  struct Case {
    const char *what;
    std::string text;
    uint8_t stop, charset;
    std::vector<std::string> want;
  } cases[] = {
      {"each separator", "a;;b;", 1, 0, {"a", "", "b", ""}},
      {"runs of separators", ";;a;;b", 0, 0, {"a", "b"}},
      {"escaped separator", "a\\;b;c", 1, 4, {"a\\;b", "c"}},
      {"Shift_JIS second byte separates", "\x83\\;b", 1, 7, {"\x83\\", "b"}},
      {"escape after an ASCII byte", "A\\;b", 1, 7, {"A\\;b"}},
      {"backslash at the end", "a\\", 1, 0, {"a\\"}},
  };
  for (const Case &c : cases) {
    std::vector<std::string> got;
    tVItemSplitMode mode = {c.stop, c.charset, 0};
    const char *p = c.text.c_str();
    char buffer[32];
    // Limits the calls, so a splitter that never returns null fails the comparison instead of
    // hanging the test.
    for (int guard = 0; guard < 16; ++guard) {
      // Cleared before each call, so a field left from the last round can't be counted again.
      buffer[0] = '\0';
      const char *next = smldsVItemSplit(p, ";", buffer, sizeof buffer, &mode);
      // In mode 1 an empty last field counts. In mode 0 an empty buffer together with a null
      // result means that no field was left.
      if (next || buffer[0] || c.stop == 1) got.push_back(buffer);
      if (!next) break;
      p = next;
    }
    EXPECT_EQ(got, c.want) << c.what;
  }
  char small[4] = "zzz";
  tVItemSplitMode each = {1, 0, 0};
  // Four bytes hold "abc" and the terminator. The scan still runs on to the separator, so the
  // returned pointer is at "g" and not inside the cut field.
  EXPECT_STREQ(smldsVItemSplit("abcdef;g", ";", small, sizeof small, &each), "g");
  EXPECT_STREQ(small, "abc");  // bytes beyond the capacity are not stored
  tVItemSplitMode runs = {0, 0, 0};
  char buffer[8] = "keep";
  // Only separators, a null text and a zero capacity all return null.
  EXPECT_EQ(smldsVItemSplit(";;;", ";", buffer, sizeof buffer, &runs), nullptr);
  EXPECT_EQ(smldsVItemSplit(nullptr, ";", buffer, sizeof buffer, &runs), nullptr);
  EXPECT_EQ(smldsVItemSplit("a", ";", buffer, 0, &runs), nullptr);
}

// Code 0 means that no known parameter was found, as for ENCODING=b. Matching ignores case here,
// unlike the joining of soft breaks, and a bare QUOTED-PRINTABLE counts without "ENCODING=". The
// other tables in these tests use the same numbers, such as 4 for UTF-8, 7 for Shift_JIS and 2 for
// quoted-printable.
TEST(VItemParameters, CharsetAndEncodingCodes) {
  struct Case {
    const char *name;
    uint8_t charset, encoding;
  } cases[] = {
      {"N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE", 4, 2},
      {"N;CHARSET=ISO-8859-1", 2, 0},
      {"N;CHARSET=LATIN1", 9, 0},
      {"n;charset=shift_jis;encoding=quoted-printable", 7, 2},
      {"N;CHARSET=US-ASCII", 1, 0},
      {"N;CHARSET=UTF-7", 3, 0},
      {"N;CHARSET=UCS2", 6, 0},
      {"PHOTO;ENCODING=BASE64", 0, 1},
      {"PHOTO;ENCODING=b", 0, 0},
      {"NOTE;ENCODING=8BIT", 0, 4},
      {"NOTE;ENCODING=7BIT", 0, 3},
      {"TEL;HOME;QUOTED-PRINTABLE", 0, 2},
      {"FN", 0, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(smldsVItemGetCharset(c.name), c.charset) << c.name;
    EXPECT_EQ(smldsVItemGetEncoding(c.name), c.encoding) << c.name;
  }
}

// ISO-8859-1 and LATIN1 are treated differently: the first converts byte FC to "ü", while the
// second copies the byte as it is. A value without a charset is read with the default passed to
// the call, here UTF-8.
TEST(VItemDecode, ValuesByEncodingAndCharset) {
  struct Case {
    const char *what;
    std::string name, value;
    std::string want;  // UTF-8 of the member, or its bytes when bytes is set
    bool bytes;
  } cases[] = {
      {"plain UTF-8 by default", "FN", "J\xC3\xBCrgen", "J\xC3\xBCrgen", false},
      {"quoted-printable UTF-8", "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE", "J=C3=BCrgen",
       "J\xC3\xBCrgen", false},
      {"lower-case quoted-printable", "FN;encoding=quoted-printable", "a=3Db", "a=b", false},
      {"ISO-8859-1", "FN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE", "J=FCrgen", "J\xC3\xBCrgen",
       false},
      {"LATIN1 is copied as bytes", "FN;CHARSET=LATIN1", "J\xFCrgen", "J\xFCrgen", true},
      {"Shift_JIS is copied as bytes", "FN;CHARSET=SHIFT_JIS", "\x83\\\x83\x89", "\x83\\\x83\x89",
       true},
      {"base64", "FN;ENCODING=BASE64", "SmFuZQ==", "Jane", false},
      {"escapes go", "FN", "a\\;b\\,c\\\\d", "a;b,c\\d", false},
      {"\\n reads as n", "FN", "one\\ntwo", "onentwo", false},
  };
  for (const Case &c : cases) {
    TestEntry e(3, c.name, c.value);
    uint16_t *member = nullptr;
    ASSERT_EQ(smldsVItemGetString(e.get(), &member, SMLDS_CHARSET_UTF8), TNC_SUCCESS) << c.what;
    EXPECT_EQ(c.bytes ? bytesOf(member) : utf8Of(member), c.want) << c.what;
    // The decoded text is a new allocation that belongs to the caller.
    tncMemFree(member);
  }
  TestEntry empty(3, "FN", "");
  // Begins with an older value to show that a failed decode leaves null instead of stale text. The
  // test does not free the older text, so releasing it is left to the call.
  uint16_t *member = newUnits("earlier");
  EXPECT_EQ(smldsVItemGetString(empty.get(), &member, SMLDS_CHARSET_UTF8),
            SML_VITEM_DECODING_FAILED);
  EXPECT_EQ(member, nullptr);
}

TEST(VItemDecode, OutputStaysInsideTheMember) {
  // Base64 that decodes to more bytes than the member's units hold as text.
  std::string value = "QUJDREVGR0g=";  // ABCDEFGH
  // One unit longer than the size passed, as the terminator is written after the last allowed
  // unit.
  uint16_t out[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  ASSERT_EQ(smldsDecodingValue(&value[0], 3, out, 3, SMLDS_ENCODING_BASE64, SMLDS_CHARSET_NONE,
                               SMLDS_CHARSET_NONE),
            1);
  // Each byte takes a unit of its own, so a limit of 2 has room for two letters of "abcdef" and
  // the terminator goes to index 2. The 0xFFFF fill proves that the zero found there was written
  // by the call.
  uint16_t latin[3] = {0xFFFF, 0xFFFF, 0xFFFF};
  std::string text = "abcdef";
  ASSERT_EQ(smldsDecodingValue(&text[0], 6, latin, 2, 0, SMLDS_CHARSET_LATIN1, 0), 1);
  EXPECT_EQ(latin[0], 'a');
  EXPECT_EQ(latin[2], 0);
}

// The edges of each field: hour 24 passes and 25 fails, minute 60 fails, day 0 and year 0 fail,
// year 9999 passes. February 29 passes in the leap year 2012, and February 30 fails.
TEST(VItemDate, Range) {
  struct Case {
    int year, month, day, hour, minute, second;
    int want;
  } cases[] = {
      {2012, 2, 29, 0, 0, 0, 1},     {2011, 2, 30, 0, 0, 0, 0}, {2011, 1, 31, 24, 0, 0, 1},
      {2011, 1, 31, 25, 0, 0, 0},    {2011, 13, 1, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0, 0},
      {9999, 12, 31, 23, 59, 59, 1}, {2011, 4, 31, 0, 0, 0, 1}, {2011, 1, 1, 0, 60, 0, 0},
      {2011, 1, 0, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    TncGlobalTime t = {};
    t.year = c.year;
    t.month = c.month;
    t.day = c.day;
    t.hour = c.hour;
    t.minute = c.minute;
    t.second = c.second;
    EXPECT_EQ(smldsVItemIsValidDateTime(&t), c.want) << c.year << "-" << c.month << "-" << c.day;
  }
  EXPECT_EQ(smldsVItemIsValidDateTime(nullptr), 0);
}

// With the escape flag at 0 a semicolon is kept, unless the text also holds a backslash; then both
// are escaped. ASCII keeps the low byte of each unit, so U+00FC becomes FC. In quoted-printable
// the blank turns into =20, the equals sign into =3D, and "ü" into its two UTF-8 bytes, =C3=BC.
TEST(VItemEncode, EscapesCharsetsAndTransferEncodings) {
  struct Case {
    const char *what;
    std::string text;
    uint8_t charset, encoding;
    int escape;
    std::string want;
  } cases[] = {
      {"semicolon kept", "a;b", 4, 0, 0, "a;b"},
      {"semicolon escaped", "a;b", 4, 0, 1, "a\\;b"},
      {"a backslash escapes both", "a\\b;c", 4, 0, 0, "a\\\\b\\;c"},
      {"UTF-8", "\xC3\xBC", 4, 0, 0, "\xC3\xBC"},
      {"ASCII truncates", "\xC3\xBC", 1, 0, 0, "\xFC"},
      {"quoted-printable", "a b=\xC3\xBC", 4, 2, 0, "a=20b=3D=C3=BC"},
      {"base64", "Jane", 0, 1, 0, "SmFuZQ=="},
      {"Latin-1 is written as UTF-8", "\xC3\xBC", 2, 0, 0, "\xC3\xBC"},
  };
  for (const Case &c : cases) {
    uint16_t *units = newUnits(c.text);
    // Stays null if the call writes nothing, which the comparison then shows as "<null>".
    char *out = nullptr;
    smldsVItemEncodeValue(&out, units, c.charset, c.encoding, c.escape);
    EXPECT_EQ(out ? std::string(out) : "<null>", c.want) << c.what;
    tncMemFree(out);
    tncMemFree(units);
  }
  // A marker that is never dereferenced. Null input must leave it alone, while an empty text must
  // replace it with null; the call therefore can't free what the pointer held before.
  char *out = reinterpret_cast<char *>(1);
  smldsVItemEncodeValue(&out, nullptr, 4, 2, 0);
  EXPECT_EQ(out, reinterpret_cast<char *>(1));
  uint16_t empty[1] = {0};
  smldsVItemEncodeValue(&out, empty, 4, 2, 0);
  EXPECT_EQ(out, nullptr);
}

TEST(VItemEncode, ParametersAndNames) {
  std::string t;
  // Eight codes give four parameters, so the other four append nothing.
  for (uint8_t c : {0, 1, 2, 3, 4, 6, 7, 9}) smldsVItemAppendCharset(t, c);
  EXPECT_EQ(t, ";CHARSET=LATIN1;CHARSET=UTF-7;CHARSET=UTF-8;CHARSET=SHIFT_JIS");
  t.clear();
  for (uint8_t e : {0, 1, 2, 3, 4}) smldsVItemAppendEncoding(t, e);
  EXPECT_EQ(t, ";ENCODING=BASE64;ENCODING=QUOTED-PRINTABLE");
  t.clear();
  // Three bits give three names, joined by semicolons with none at the end.
  smldsVItemAppendFlagNames(t, 0x2 | 0x80 | 0x10000, SMLDS_VCAL_CAT_TYPE);
  EXPECT_EQ(t, "BUSINESS;PHONE CALL;BIRTHDAY");
  t.clear();
  smldsVItemAppendFlagNames(t, 0x1 | 0x100000, SMLDS_VCAL_CLASS_TYPE);
  EXPECT_EQ(t, "PUBLIC;");  // a bit no row names leaves the separator
  t.clear();
  // Of the four non-zero entries only two produce a name; the others add nothing.
  uint32_t types[SMLDS_VCARD_TYPE_MAX] = {0x1, 0x77, 0x2000, 0, 0x20};
  smldsVItemAppendTypeNames(t, types, SMLDS_VCARD_TYPE);
  EXPECT_EQ(t, ";HOME;VOICE");
  t.clear();
  // No slot is zero, so the loop has to end at the size of the array; ten names come out.
  uint32_t full[SMLDS_VCARD_TYPE_MAX];
  for (uint32_t &v : full) v = 0x8;
  smldsVItemAppendTypeNames(t, full, SMLDS_VCARD_TYPE);
  EXPECT_EQ(t.size(), 10 * strlen(";PREF"));
  // Replaces the string, unlike the append calls above: the PREF names still in it are gone
  // afterwards.
  smldsVItemGetTagName(35, t, SMLDS_VCARD_TAG);
  EXPECT_EQ(t, "GT");
  uint32_t flags = 0;
  // The three lookups share one variable and a single bit remains, so a text that matches no name
  // must add none.
  smldsVItemGetFlagValue("needs action", &flags, SMLDS_VCAL_STATUS_TYPE);
  smldsVItemGetFlagValue("DONE", &flags, SMLDS_VCAL_STATUS_TYPE);
  smldsVItemGetFlagValue("NEEDS", &flags, SMLDS_VCAL_STATUS_TYPE);
  EXPECT_EQ(flags, 0x8u);
}

// Physical lines of a written text, without their CR LF.
std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    out.push_back(text.substr(at, end - at));
  }
  // The position reaches the end only if the last line was terminated: "a\r\nb" stops at 3 of 4.
  // An empty line is kept as an empty string, which the Base64 check below needs.
  EXPECT_EQ(at, text.size()) << "text ends without CR LF";
  return out;
}

TEST(VItemWrite, LinesAndTheirLayout) {
  EXPECT_EQ(written([](TncDataBuffer *b) { smldsVItemWriteLine(b, "FN:", "x"); }), "FN:x\r\n");
  EXPECT_EQ(written([](TncDataBuffer *b) { smldsVItemWriteLine(b, "END:VCARD", nullptr); }),
            "END:VCARD\r\n");
  // An empty value suppresses the whole line, including the property name.
  uint16_t empty[1] = {0};
  EXPECT_EQ(written([&](TncDataBuffer *b) { smldsVItemWriteValueLine(b, "FN:", empty, 4, 2); }),
            "");

  // Quoted-printable: at most 76 columns, "=XX" never split, the text intact.
  std::string value;
  // Gives 30 letters and 60 two-byte characters. Each of the latter takes six columns as "=C3=BC",
  // so the encoded value is 390 columns long and has to be folded several times.
  for (int i = 0; i < 90; ++i) value += (i % 3) ? "\xC3\xBC" : "a";
  uint16_t *units = newUnits(value);
  std::string head = "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
  std::string text =
      written([&](TncDataBuffer *b) { smldsVItemWriteValueLine(b, head.c_str(), units, 4, 2); });
  tncMemFree(units);
  std::vector<std::string> lines = linesOf(text);
  ASSERT_GT(lines.size(), 2u);
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Measured before the soft-break mark is removed, so the mark counts towards the 76 columns.
    EXPECT_LE(lines[i].size(), 76u) << i;
    if (i + 1 < lines.size()) {
      ASSERT_EQ(lines[i].back(), '=');
      lines[i].pop_back();
    }
    // Runs after the mark is gone, so the last "=" must have two digits behind it. A line of 10
    // characters ending in "=C" has it at 8, and 8 + 3 exceeds 10.
    size_t eq = lines[i].rfind('=');
    if (eq != std::string::npos) {
      EXPECT_LE(eq + 3, lines[i].size()) << "escape split: " << lines[i];
    }
    joined += lines[i];
  }
  uint8_t *decoded = nullptr;
  uint32_t n = 0;
  ASSERT_EQ(tncQpDecode(joined.substr(head.size()).c_str(), &decoded, &n), 0);
  // Built with the returned length, so the comparison does not depend on a terminator.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(decoded), n), value);
  tncMemFree(decoded);

  // Base64: folded at 76 columns, continuation lines start with a blank, an
  // empty line ends the value.
  std::string b64(200, 'Q');
  text = written([&](TncDataBuffer *b) {
    smldsVItemWriteEncodedLine(b, "PHOTO;ENCODING=BASE64:", b64.c_str(), SMLDS_ENCODING_BASE64);
  });
  lines = linesOf(text);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.back(), "");
  std::string back = lines[0].substr(strlen("PHOTO;ENCODING=BASE64:"));
  // Stops before the closing empty line, which has no leading blank to check. Removing one blank
  // from each continuation line must give back the input exactly.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 76u);
    if (i > 0) {
      ASSERT_EQ(lines[i][0], ' ');
      back += lines[i].substr(1);
    }
  }
  EXPECT_EQ(back, b64);
}

}  // namespace
