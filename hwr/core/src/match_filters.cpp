// Which templates may compete: the class filter, shared shapes, the
// language filter and the user character set.
#include "hwr/adapter.h"
#include "hwr/char_class.h"
#include "hwr/euro_ranges.h"
#include "hwr/matching.h"

namespace hwr {

namespace {

// Decides whether a template's code may take part in matching, and trims the finished candidate
// list by language. A code first faces the recognition mode and, if one is set, the user character
// set; a code that fails can still be rewritten to its look-alike in the active class and compete
// under that reading. The language filter runs later, in place, on three parallel arrays that must
// stay in step.
bool In(uint16_t c, uint16_t lo, uint16_t hi) {
  return c >= lo && c <= hi;
}

bool SharedSmall(uint16_t c) {
  switch (c) {
    case 'o':
    case 'w':
    case 'z':
    case 'x':
    case 'v':
    case 'k':
    case 'p':
    case 's':
    case 'u':
    case 'c':
    case 0x00E7:
      return true;
    default:
      return In(c, 0x00F2, 0x00F6) || In(c, 0x00F9, 0x00FC);
  }
}

bool SharedCapital(uint16_t c) {
  switch (c) {
    case 'O':
    case 'W':
    case 'Z':
    case 'X':
    case 'V':
    case 'K':
    case 'P':
    case 'S':
    case 'C':
    case 0x00C7:
      return true;
    default:
      return In(c, 0x00D2, 0x00D6) || In(c, 0x00D9, 0x00DC);
  }
}

// c is compared as a whole, so a mixture of classes with no case here leaves the code alone. A
// shared shape takes the reading that fits the class: '0' becomes 'O' under RM_UPPER, and 'l'
// becomes '1' under RM_DIGIT.
uint16_t SharedCode(uint32_t c, bool shared, uint16_t code) {
  if (shared) {
    switch (c) {
      case RM_UPPER:
        if (code == '0') return 'O';
        if (code == '1') return 'I';
        return SharedSmall(code) ? ToUpper(code) : code;
      case RM_LOWER:
        if (code == '0') return 'o';
        if (code == '1') return 'l';
        return SharedCapital(code) ? ToLower(code) : code;
      case RM_DIGIT:
        if (code == 'o' || code == 'O') return '0';
        if (code == 'l' || code == 'I') return '1';
        return code;
      case RM_LETTERS:
        return code == '0' ? 'o' : code;
      default:
        return code;
    }
  }
  if (c == RM_UPPER) {
    if (code == 'u' || code == 'p' || code == 'w') return ToUpper(code);
    if (code == 'l') return 'I';
  }
  if (c == RM_LOWER && (code == 'U' || code == 'J')) return ToLower(code);
  return code;
}

}  // namespace

int IsSameModeChar(const VRKRC *ctx, uint16_t code) {
  const uint32_t mode = ctx->recMode;
  if ((mode & RM_GESTURE) && IsGestureMode(code)) return 1;
  if ((mode & RM_GESTURE_EX) && IsGestureExMode(code)) return 1;
  if (mode & RM_LETTERS) {
    // 0x3FB is the low ten bits without 0x4, so the bit that admits Greek does not admit Cyrillic,
    // nor the other way round.
    if ((ctx->euroLang & 0x3FB) && FindEuroCodeRange(code) == ER_CYRILLIC) return 1;
    if ((ctx->euroLang & 0x4) && FindEuroCodeRange(code) == ER_GREEK) return 1;
  }
  if ((mode & RM_UPPER) && IsUpperMode(code)) return 1;
  if ((mode & RM_LOWER) && IsLowerMode(code)) return 1;
  if ((mode & RM_DIGIT) && IsNumericMode(code)) return 1;
  if (mode & RM_SYMBOL) {
    if (ctx->option & 0x80) return IsMixSymbolMode(ctx, code);
    return IsSymbolMode(ctx, code);
  }
  return 0;
}

int IsSameMode(const VRKRC *ctx, uint16_t code) {
  if (_nUserCharSet <= 0) return IsSameModeChar(ctx, code);
  if (!IsSameModeChar(ctx, code)) return 0;
  // The set narrows just the codes that the user-set mode covers; a code outside them passes on
  // the recognition mode alone.
  if (IsUserSetMode(GetUserSetMode(0, ctx), code, ctx)) return IsUserCharSet(code);
  return 1;
}

int GetSharedModel(const VRKRC *ctx, uint16_t *code, uint16_t information) {
  // A rewritten code is not looked up in the user set again, so rewriting is off while a set is
  // active.
  if (_nUserCharSet > 0) return 0;
  const uint16_t changed =
      SharedCode(ctx->recMode & 0x1C0, (information & kInfoShared) != 0, *code);
  if (changed == *code) return 0;
  *code = changed;
  return 1;
}

int MatchingEuroLang(const VRKRC *ctx, uint16_t code) {
  // With no language chosen, European letters are refused and other codes pass.
  if (ctx->latinLang == 0 && ctx->euroLang == 0) return IsEuropeanAlphabet(code) ? 0 : 1;
  if (FindEuroCodeRange(code) == ER_OTHER) return 1;
  const EUROCODE *e = FindEuroCode(code);
  if (e == nullptr) return 0;
  return (e->latinMask & ctx->latinLang) || (e->otherMask & ctx->euroLang) ? 1 : 0;
}

void EuroCharFilteringByLang(const VRKRC *ctx, uint16_t *codes, uint16_t *distances,
                             uint16_t *information) {
  // i stays put after a removal because the next entry has moved into its place; the zero fed in
  // at the tail ends the scan.
  for (int i = 0; i < kMaxCands && codes[i] != kNoCode && codes[i] != 0;) {
    if (MatchingEuroLang(ctx, codes[i])) {
      i++;
      continue;
    }
    // A shape shared by both cases is tried in its other case before it is removed, keeping its
    // distance.
    if (information[i] & kInfoShared) {
      const uint16_t other = IsUpperMode(codes[i]) ? ToLower(codes[i]) : ToUpper(codes[i]);
      if (other != codes[i] && MatchingEuroLang(ctx, other)) {
        codes[i] = other;
        i++;
        continue;
      }
    }
    for (int k = i; k + 1 < kMaxCands; k++) {
      codes[k] = codes[k + 1];
      distances[k] = distances[k + 1];
      information[k] = information[k + 1];
    }
    codes[kMaxCands - 1] = 0;
    distances[kMaxCands - 1] = kNoMatch;
    information[kMaxCands - 1] = 0;
  }
}

}  // namespace hwr
