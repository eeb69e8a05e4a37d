// Character classes and case mapping, against Unicode's own data (the
// generated table) with the list of the engine's deliberate differences.
#include "hwr/char_class.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "hwr/adapter.h"

using namespace hwr;

namespace {

// The rows of the included table are matched to these fields by position, so the order here and
// there must change together.
struct UnicodeRow {
  uint16_t code;
  // Compared with the engine's answer by value and not as true or false: an engine function that
  // said yes with 2 would count as a difference.
  int lu, ll, nd, punct;
  uint16_t upper, lower;
  // Read only for codes from U+00C0 up to U+017F.
  int accented;
};

const UnicodeRow kUnicode[] = {
#include "unicode_classes.inc"
};

// Where the engine differs from Unicode on purpose, and why.
const std::map<std::pair<std::string, uint16_t>, const char *> kExceptions = {
    {{"lower", 0x017F}, "long s has no template: not a letter of the engine"},
    {{"upper", 0x0400}, "Ѐ lies outside the Cyrillic letter range U+0401..U+042F"},
    {{"toLower", 0x0400}, "Ѐ is not a capital of the engine"},
    {{"toUpper", 0x0450}, "ѐ keeps its code: no capital in the engine"},
    {{"toUpper", 0x017F}, "long s is not a small letter of the engine"},
    {{"upper", 0x0387}, "the Greek capital range U+0386..U+038F is taken whole"},
    {{"upper", 0x038B}, "the Greek capital range U+0386..U+038F is taken whole"},
    {{"upper", 0x038D}, "the Greek capital range U+0386..U+038F is taken whole"},
    {{"upper", 0x03A2}, "the Greek capital range U+0391..U+03AB is taken whole"},
    {{"toLower", 0x03A2}, "the unassigned code inside the capitals maps to final sigma"},
    {{"toLower", 0x0130}, "İ and ı are a pair of the engine (Unicode: i with a dot above)"},
    {{"toUpper", 0x0131}, "İ and ı are a pair of the engine (Unicode: I)"},
    {{"accent", 0x00C7}, "cedillas are not accents of the engine"},
    {{"accent", 0x00E7}, "cedillas are not accents of the engine"},
    {{"accent", 0x0104}, "ogoneks are not accents of the engine"},
    {{"accent", 0x0105}, "ogoneks are not accents of the engine"},
    {{"accent", 0x0118}, "ogoneks are not accents of the engine"},
    {{"accent", 0x0119}, "ogoneks are not accents of the engine"},
    {{"accent", 0x0122}, "cedillas are not accents of the engine"},
    {{"accent", 0x0126}, "the run U+0123..U+012B is taken whole"},
    {{"accent", 0x0127}, "the run U+0123..U+012B is taken whole"},
    {{"accent", 0x012C}, "Ĭ has no accent handling"},
    {{"accent", 0x012D}, "ĭ has no accent handling"},
    {{"accent", 0x012E}, "ogoneks are not accents of the engine"},
    {{"accent", 0x012F}, "ogoneks are not accents of the engine"},
    {{"accent", 0x0130}, "the dot of İ is not an accent of the engine"},
    {{"accent", 0x0134}, "Ĵ has no accent handling"},
    {{"accent", 0x0135}, "ĵ has no accent handling"},
    {{"accent", 0x0136}, "cedillas are not accents of the engine"},
    {{"accent", 0x0137}, "cedillas are not accents of the engine"},
    {{"accent", 0x013B}, "cedillas are not accents of the engine"},
    {{"accent", 0x013C}, "cedillas are not accents of the engine"},
    {{"accent", 0x0145}, "cedillas are not accents of the engine"},
    {{"accent", 0x0146}, "cedillas are not accents of the engine"},
    {{"accent", 0x0149}, "the run U+0147..U+0155 is taken whole"},
    {{"accent", 0x014A}, "the run U+0147..U+0155 is taken whole"},
    {{"accent", 0x014B}, "the run U+0147..U+0155 is taken whole"},
    {{"accent", 0x0152}, "the run U+0147..U+0155 is taken whole"},
    {{"accent", 0x0153}, "the run U+0147..U+0155 is taken whole"},
    {{"accent", 0x0156}, "cedillas are not accents of the engine"},
    {{"accent", 0x0157}, "cedillas are not accents of the engine"},
    {{"accent", 0x015C}, "Ŝ has no accent handling"},
    {{"accent", 0x015D}, "ŝ has no accent handling"},
    {{"accent", 0x015E}, "cedillas are not accents of the engine"},
    {{"accent", 0x015F}, "cedillas are not accents of the engine"},
    {{"accent", 0x0162}, "cedillas are not accents of the engine"},
    {{"accent", 0x0163}, "cedillas are not accents of the engine"},
    {{"accent", 0x0166}, "the run U+0164..U+0171 is taken whole"},
    {{"accent", 0x0167}, "the run U+0164..U+0171 is taken whole"},
    {{"accent", 0x0172}, "ogoneks are not accents of the engine"},
    {{"accent", 0x0173}, "ogoneks are not accents of the engine"},
    {{"accent", 0x0174}, "Ŵ has no accent handling"},
    {{"accent", 0x0175}, "ŵ has no accent handling"},
    {{"accent", 0x0176}, "Ŷ has no accent handling"},
    {{"accent", 0x0177}, "ŷ has no accent handling"},
};

// Works in both directions. A difference that is not listed fails, and so does a listed one that
// no longer exists, which keeps the exception list exact.
TEST(CharClass, AgreesWithUnicodeButForTheListedExceptions) {
  // Collects the differences met during the run, to be compared with the list at the end.
  std::set<std::pair<std::string, uint16_t>> seen;
  auto check = [&](const char *what, uint16_t code, long engine, long unicode) {
    // The key joins the name of the check and the code, because one code can differ in one class
    // and agree in another: U+0130 is listed for toLower and for accent, but not for upper.
    const auto key = std::make_pair(std::string(what), code);
    if (engine == unicode) {
      EXPECT_EQ(kExceptions.count(key), 0u) << what << " U+" << std::hex << code << " now agrees";
      return;
    }
    // Recorded whether listed or not; an unlisted difference is reported by the next check.
    seen.insert(key);
    EXPECT_EQ(kExceptions.count(key), 1u)
        << what << " U+" << std::hex << code << ": engine " << engine << ", Unicode " << unicode;
  };
  for (const UnicodeRow &r : kUnicode) {
    check("upper", r.code, IsUpperMode(r.code), r.lu);
    check("lower", r.code, IsLowerMode(r.code), r.ll);
    check("digit", r.code, IsNumericMode(r.code), r.nd);
    // The comparison stops at ASCII because the engine's answer is narrower beyond it: U+00A1 is
    // punctuation in Unicode but 0 in IsMixSymbolMode.
    if (r.code < 0x80) check("symbol", r.code, IsMixSymbolMode(nullptr, r.code), r.punct);
    check("toUpper", r.code, ToUpper(r.code), r.upper);
    check("toLower", r.code, ToLower(r.code), r.lower);
    if (r.code >= 0xC0 && r.code < 0x180)
      check("accent", r.code, IsEuroAccentChars(r.code), r.accented);
  }
  // Finds entries that no check reached, such as an accent entry for a code above U+017F.
  // Comparing sizes is enough, since a difference outside the list has already failed above.
  EXPECT_EQ(seen.size(), kExceptions.size());
}

// Codes at which a plain rule of adding or subtracting a fixed offset would give a wrong letter.
TEST(CharClass, PartEdges) {
  // A small letter need not have a capital: ß is one, and its upper case is itself.
  EXPECT_EQ(IsLowerMode(0x00DF), 1);
  EXPECT_EQ(ToUpper(0x00DF), 0x00DF);
  // Small letters here mostly follow their capital by one code. U+0138 and U+0149 stand alone, so
  // subtracting 1 would land on the neighbouring small letter.
  EXPECT_EQ(IsLowerMode(0x0138), 1);
  EXPECT_EQ(ToUpper(0x0138), 0x0138);  // not ķ
  EXPECT_EQ(ToUpper(0x0149), 0x0149);  // not ň
  EXPECT_EQ(IsLowerMode(0x0390), 1);
  EXPECT_EQ(ToUpper(0x0390), 0x0390);
  // The usual Latin-1 step of 0x20 would turn ÿ into U+00DF, which is ß; its capital lies in the
  // next block.
  EXPECT_EQ(ToUpper(0x00FF), 0x0178);
  EXPECT_EQ(ToLower(0x0178), 0x00FF);
  // Final sigma shares the capital of the ordinary one. Subtracting 0x20 would give U+03A2, which
  // is unassigned.
  EXPECT_EQ(ToUpper(0x03C2), 0x03A3);
  EXPECT_EQ(ToUpper(0x0400), 0x0400);
  EXPECT_EQ(IsGestureMode(2), 0);
  EXPECT_EQ(IsGestureMode(24), 1);
  EXPECT_EQ(IsGestureMode(32), 1);
  EXPECT_EQ(IsGestureExMode(0x2199), 1);
  EXPECT_EQ(IsGestureExMode(0x2011), 0);
  EXPECT_EQ(IsFlickMode(0x2194), 0);
  // Code 11 belongs to this class although IsSymbolMode rejects it in the next test.
  EXPECT_EQ(IsHonyongSymbol(11), 1);
  EXPECT_EQ(IsHonyongSymbol('+'), 0);
}

TEST(CharClass, SymbolsByLanguage) {
  VRKRC rc{};
  // One context serves all rows: just euroLang changes, the other fields stay zero.
  struct Case {
    uint16_t code;
    // Language bits matter for two codes here: 141 becomes a symbol with 0x100, and 142 does so
    // with 0x40 but not with 0x100.
    uint32_t euro;
    int symbol;
  } cases[] = {{10, 0, 1},   {26, 0, 1},      {11, 0, 0},      {128, 0, 1},    {140, 0, 1},
               {141, 0, 0},  {141, 0x100, 1}, {142, 0x100, 0}, {142, 0x40, 1}, {143, 0, 1},
               {157, 0, 1},  {158, 0, 0},     {0xA1, 0, 1},    {0xBF, 0, 1},   {0xC0, 0, 0},
               {0xD7, 0, 1}, {0xF7, 0, 1},    {'#', 0, 1},     {'a', 0, 0}};
  for (const Case &c : cases) {
    rc.euroLang = c.euro;
    EXPECT_EQ(IsSymbolMode(&rc, c.code), c.symbol) << c.code << " " << c.euro;
  }
  // The same code passes IsSymbolMode above, so the two functions cannot replace each other.
  EXPECT_EQ(IsMixSymbolMode(&rc, 0xA1), 0);
}

TEST(CharClass, SuperscriptDigits) {
  EXPECT_EQ(GetIndexOfSquareNum('0'), 0);
  EXPECT_EQ(GetIndexOfSquareNum('9'), 9);
  // 10 is the answer for no digit, one past the valid indexes 0 to 9; callers must test for it
  // before using the result as an index.
  EXPECT_EQ(GetIndexOfSquareNum('a'), 10);
  EXPECT_EQ(GetIndexOfNumber(0x00B9), 1);
  EXPECT_EQ(GetIndexOfNumber(0x2074), 4);
  // This lookup takes superscript codes, so the plain digit is not found.
  EXPECT_EQ(GetIndexOfNumber('4'), 10);
}

TEST(CharClass, UserSetClasses) {
  // The user set is shared state, so the test empties it first and again at the end; otherwise its
  // result would depend on what ran before.
  MFreeUserCharSet();
  EXPECT_EQ(IsUserCharSet('a'), 0);
  EXPECT_EQ(GetUserSetMode(0, nullptr), 0u);
  const uint16_t codes[] = {'7', 'Q', 0x20AC};
  // 0 means success here. The following checks need the set, hence the assertion.
  ASSERT_EQ(MSetUserCharSet(codes, 3), 0);
  EXPECT_EQ(IsUserCharSet('Q'), 1);
  EXPECT_EQ(IsUserCharSet(128), 1);  // the euro sign is held as its internal code
  EXPECT_EQ(IsUserCharSet('q'), 0);
  // The given 0x1000 is kept, and the three characters add three class bits to it.
  EXPECT_EQ(GetUserSetMode(0x1000, nullptr), 0x1000u | 0x100 | 0x40 | 0x200);
  // The answer follows from the mode bits and not from the stored characters: Z is not in the set,
  // but 0x40 admits capitals.
  EXPECT_EQ(IsUserSetMode(0x40, 'Z', nullptr), 1);
  EXPECT_EQ(IsUserSetMode(0x40, 'z', nullptr), 0);
  EXPECT_EQ(IsUserSetMode(0x300, '#', nullptr), 1);
  EXPECT_EQ(IsUserSetMode(0x80, 0x00E9, nullptr), 0);  // ASCII letters only
  MFreeUserCharSet();
}

}  // namespace
