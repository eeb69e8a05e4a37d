// Letter, digit, symbol and gesture classes of a code.
#include "hwr/char_class.h"

#include "hwr/adapter.h"

namespace hwr {

namespace {

constexpr bool In(uint16_t c, uint16_t lo, uint16_t hi) {
  return c >= lo && c <= hi;
}
constexpr bool Even(uint16_t c) {
  return (c & 1) == 0;
}

constexpr uint16_t kCyrillicExtraUpper[] = {0x0490, 0x0492, 0x0496, 0x049A, 0x04A2,
                                            0x04AE, 0x04B0, 0x04BA, 0x04D8, 0x04E8};

constexpr bool IsCyrillicExtraUpper(uint16_t c) {
  for (uint16_t u : kCyrillicExtraUpper) {
    if (c == u) return true;
  }
  return false;
}

constexpr bool IsCyrillicExtraLower(uint16_t c) {
  return c > 0 && IsCyrillicExtraUpper(static_cast<uint16_t>(c - 1));
}

// Latin Extended-A pairs: capitals on even codes in the first and third runs,
// on odd codes in the second and fourth.
constexpr bool EvenCapitalRun(uint16_t c) {
  return In(c, 0x0100, 0x0137) || In(c, 0x0149, 0x0178) || In(c, 0x01A0, 0x01A1);
}
// In these runs 0x0139 is a capital and 0x013A its small letter. Starting at 0x0138 makes that
// even code, which has no partner, a small letter.
constexpr bool OddCapitalRun(uint16_t c) {
  return In(c, 0x0138, 0x0148) || In(c, 0x0179, 0x017E) || In(c, 0x01AF, 0x01B0);
}

}  // namespace

int IsUpperAlpha(uint16_t c) {
  return In(c, 'A', 'Z') ? 1 : 0;
}
int IsLowerAlpha(uint16_t c) {
  return In(c, 'a', 'z') ? 1 : 0;
}
int IsAlphaMode(uint16_t c) {
  return IsUpperAlpha(c) || IsLowerAlpha(c) ? 1 : 0;
}
int IsNumericMode(uint16_t c) {
  return In(c, '0', '9') ? 1 : 0;
}

namespace {

constexpr bool UpperEuropeanRule(uint16_t c) {
  if (In(c, 0x00C0, 0x00D6) || In(c, 0x00D8, 0x00DE)) return true;
  if (In(c, 0x0401, 0x042F) || IsCyrillicExtraUpper(c)) return true;
  if (EvenCapitalRun(c)) return Even(c);
  if (OddCapitalRun(c)) return !Even(c);
  return In(c, 0x0386, 0x038F) || In(c, 0x0391, 0x03AB);
}

constexpr bool LowerEuropeanRule(uint16_t c) {
  if (c == 0x00DF || In(c, 0x00E0, 0x00F6) || In(c, 0x00F8, 0x00FF)) return true;
  if (In(c, 0x0430, 0x045F) || IsCyrillicExtraLower(c)) return true;
  if (EvenCapitalRun(c)) return !Even(c);
  if (OddCapitalRun(c)) return Even(c);
  return c == 0x0390 || In(c, 0x03AC, 0x03CE);
}

// The two rules above as one table of the codes they can hold (every
// European letter lies below 0x500): bit 0 a capital, bit 1 a small letter.
// The matcher asks them for every template it visits.
constexpr uint16_t kEuropeanEnd = 0x0500;
struct EuropeanCase {
  uint8_t bits[kEuropeanEnd] = {};
  // Being constexpr, the table is filled at compile time and needs no start-up call. Anything the
  // two rules call must therefore stay constexpr as well.
  constexpr EuropeanCase() {
    for (uint16_t c = 0; c < kEuropeanEnd; c++) {
      // A capital such as 0x00C0 stores 1, a small letter such as 0x00E0 stores 2, and a code
      // neither rule accepts stores 0.
      bits[c] =
          static_cast<uint8_t>((UpperEuropeanRule(c) ? 1 : 0) | (LowerEuropeanRule(c) ? 2 : 0));
    }
  }
};
constexpr EuropeanCase kEuropeanCase;

}  // namespace

int IsUpperEuropean(uint16_t c) {
  // The bound keeps the lookup inside the table. Codes from 0x0500 up are simply not European
  // letters.
  return c < kEuropeanEnd ? kEuropeanCase.bits[c] & 1 : 0;
}

int IsLowerEuropean(uint16_t c) {
  return c < kEuropeanEnd ? (kEuropeanCase.bits[c] >> 1) & 1 : 0;
}

int IsEuropeanAlphabet(uint16_t c) {
  return IsUpperEuropean(c) || IsLowerEuropean(c) ? 1 : 0;
}
// The European rules leave out plain ASCII letters, so both tests are needed to cover every
// capital the engine maps.
int IsUpperMode(uint16_t c) {
  return IsUpperAlpha(c) || IsUpperEuropean(c) ? 1 : 0;
}
int IsLowerMode(uint16_t c) {
  return IsLowerAlpha(c) || IsLowerEuropean(c) ? 1 : 0;
}

// The gaps between the runs are deliberate exclusions in the result: 0x00C6, 0x00D8 and 0x0111
// return 0 here although IsEuropeanAlphabet accepts them.
int IsEuroAccentChars(uint16_t c) {
  static const uint16_t kRuns[][2] = {
      {0x00C0, 0x00C5}, {0x00C8, 0x00CF}, {0x00D1, 0x00D6}, {0x00D9, 0x00DD}, {0x00E0, 0x00E5},
      {0x00E8, 0x00EF}, {0x00F1, 0x00F6}, {0x00F9, 0x00FD}, {0x00FF, 0x00FF}, {0x0100, 0x0103},
      {0x0106, 0x010F}, {0x0112, 0x0117}, {0x011A, 0x0121}, {0x0123, 0x012B}, {0x0139, 0x013A},
      {0x013D, 0x013E}, {0x0143, 0x0144}, {0x0147, 0x0155}, {0x0158, 0x015B}, {0x0160, 0x0161},
      {0x0164, 0x0171}, {0x0178, 0x017E}};
  for (const auto &r : kRuns) {
    if (In(c, r[0], r[1])) return 1;
  }
  return 0;
}

// The context is ignored. The four runs are printable ASCII without digits, letters and the space.
int IsMixSymbolMode(const VRKRC *, uint16_t c) {
  return In(c, 0x21, 0x2F) || In(c, 0x3A, 0x40) || In(c, 0x5B, 0x60) || In(c, 0x7B, 0x7E) ? 1 : 0;
}

// Accepts ASCII symbols, a set of low codes and the Latin-1 signs. Only codes 141 and 142 depend
// on the context, each through its own bit of euroLang.
int IsSymbolMode(const VRKRC *ctx, uint16_t c) {
  if (IsMixSymbolMode(ctx, c)) return 1;
  if (c == 10 || c == 26 || In(c, 128, 140) || In(c, 143, 157)) return 1;
  if (In(c, 0x00A1, 0x00BF) || c == 0x00D7 || c == 0x00F7) return 1;
  // A null context counts as having no language bits, so 141 and 142 are then not symbols.
  const uint32_t euro = ctx != nullptr ? ctx->euroLang : 0;
  if (c == 141) return (euro & 0x100) ? 1 : 0;
  if (c == 142) return (euro & 0x40) ? 1 : 0;
  return 0;
}

int IsHonyongSymbol(uint16_t c) {
  static const uint16_t kCodes[] = {10, 11, '!', '#', '$', '%', '&', '*', '/', '?', 0x40, 0x5C};
  for (uint16_t k : kCodes) {
    if (c == k) return 1;
  }
  return 0;
}

// The classes overlap: code 10 is a gesture here and also a symbol in IsSymbolMode, so the order
// in which a caller asks decides how it is treated.
int IsGestureMode(uint16_t c) {
  return c == 1 || In(c, 3, 15) || c == 24 || c == 31 || c == 32 ? 1 : 0;
}

int IsGestureExMode(uint16_t c) {
  static const uint16_t kCodes[] = {0x2010, 0x2014, 0x207D, 0x207E, 0x208D, 0x208E,
                                    0x250C, 0x250F, 0x2510, 0x2513, 0x2514, 0x2517,
                                    0x2518, 0x251B, 0x25DA, 0x25DB, 0x25E0, 0x25E1};
  if (In(c, 0x2190, 0x2199) || In(c, 0x2006, 0x200F)) return 1;
  for (uint16_t k : kCodes) {
    if (c == k) return 1;
  }
  return 0;
}

// Leaves out the two-headed arrows 0x2194 and 0x2195, which IsGestureExMode does accept.
int IsFlickMode(uint16_t c) {
  return In(c, 0x2190, 0x2193) || In(c, 0x2196, 0x2199) ? 1 : 0;
}

// Row i must belong to digit i, since the searches below return the row as the index. The
// superscripts of 1, 2 and 3 lie in Latin-1 rather than beside the others, so no fixed offset from
// the digit would work.
const SQUARENUM _SquareNumTbl[10] = {{'0', 0x2070}, {'1', 0x00B9}, {'2', 0x00B2}, {'3', 0x00B3},
                                     {'4', 0x2074}, {'5', 0x2075}, {'6', 0x2076}, {'7', 0x2077},
                                     {'8', 0x2078}, {'9', 0x2079}};

// Looks up the plain digit and returns its row. A result of 10 means not found and is one past the
// table, so check it before indexing.
int GetIndexOfSquareNum(uint16_t code) {
  for (int i = 0; i < 10; i++) {
    if (_SquareNumTbl[i].digit == code) return i;
  }
  return 10;
}

// The reverse lookup: a superscript such as 0x00B2 gives 2, with 10 again meaning not found.
int GetIndexOfNumber(uint16_t code) {
  for (int i = 0; i < 10; i++) {
    if (_SquareNumTbl[i].superscript == code) return i;
  }
  return 10;
}

int IsUserCharSet(uint16_t code) {
  // The pointer is tested along with the count, so a null set or a count of zero or less finds
  // nothing.
  for (int i = 0; i < _nUserCharSet && _pwUserCharSet != nullptr; i++) {
    if (_pwUserCharSet[i] == code) return 1;
  }
  return 0;
}

// Adds to bits the classes that occur in the user's character set and clears none. Letters count
// only if they are ASCII, so a set holding just 0x00E9 leaves bits unchanged.
uint32_t GetUserSetMode(uint32_t bits, const VRKRC *ctx) {
  for (int i = 0; i < _nUserCharSet && _pwUserCharSet != nullptr; i++) {
    const uint16_t c = _pwUserCharSet[i];
    if (IsNumericMode(c)) bits |= RM_DIGIT;
    if (IsSymbolMode(ctx, c)) bits |= RM_SYMBOL;
    if (IsUpperAlpha(c)) bits |= RM_UPPER;
    if (IsLowerAlpha(c)) bits |= RM_LOWER;
  }
  return bits;
}

// Asks whether one code belongs to a class enabled in bits, with the same class tests as
// GetUserSetMode. Accented letters match neither letter bit.
int IsUserSetMode(uint32_t bits, uint16_t code, const VRKRC *ctx) {
  if ((bits & RM_DIGIT) && IsNumericMode(code)) return 1;
  if ((bits & RM_SYMBOL) && IsSymbolMode(ctx, code)) return 1;
  if ((bits & RM_UPPER) && IsUpperAlpha(code)) return 1;
  if ((bits & RM_LOWER) && IsLowerAlpha(code)) return 1;
  return 0;
}

}  // namespace hwr
