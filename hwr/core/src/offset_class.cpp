// Offset classes and base positions of codes, the same-shape iteration and
// the fit tests of a same-shape alternative against a base line.
#include "hwr/baseline.h"
#include "hwr/char_class.h"
#include "hwr/euro_ranges.h"

namespace hwr {

// Maps a character code to a class that fixes its base line and body height, and walks tables of
// look-alike codes. A walk starts with AOFFSET_GetFirstShiftInfo or AOFFSET_GetFirstSameShapeCode,
// which reset the shared cursor _shiftPos; the Next calls go on from it and must be given the same
// code. NextRow drops rows whose alternative the recognition mode or the candidate list does not
// allow. Counting and the fit test use cursors of their own, so both may run in the middle of a
// walk.
SHIFTPOS _shiftPos;

namespace {

constexpr uint32_t kCloseOptions = 0x3F8;
constexpr uint32_t kMixSymbols = 0x80;

// The three ranges do not meet. A code between them gets nullptr, which Start turns into an empty
// cursor, so the walk ends at once instead of failing.
const ShapeTable *ShapeTableOf(uint16_t code) {
  if (code <= 0x01CC) return &kShapeTables[0];
  if (code >= 0x0401 && code <= 0x0491) return &kShapeTables[1];
  if (code >= 0x0384 && code <= 0x03CE) return &kShapeTables[2];
  return nullptr;
}

// An alt of 0 accepts every alternative of the code. The mode and candidate tests look at the
// row's alternative, not at the code being replaced.
bool Usable(const VRKRC *ctx, const ShapeRow &r, uint16_t code, uint16_t alt,
            const RCRESULT *list) {
  return r.code == code && (alt == 0 || r.alt == alt) && AOFFSET_IsSameMode(ctx, r.alt) &&
         AOFFSET_IsInCand(ctx, list, r.alt);
}

// The next usable row from the cursor on; the cursor moves past it.
int NextRow(SHIFTPOS *pos, const VRKRC *ctx, uint16_t code, uint16_t alt, ShapeRow *row,
            const RCRESULT *list) {
  // The scan is linear and tests every row, so rows of one code need not be adjacent. When nothing
  // is left, *row stays untouched.
  while (pos->table != nullptr && pos->position < pos->size) {
    const ShapeRow &r = pos->table[pos->position++];
    if (Usable(ctx, r, code, alt, list)) {
      if (row != nullptr) *row = r;
      return 1;
    }
  }
  return 0;
}

SHIFTPOS Start(uint16_t code) {
  const ShapeTable *t = ShapeTableOf(code);
  return t == nullptr ? SHIFTPOS{0, 0, nullptr} : SHIFTPOS{0, t->count, t->rows};
}

// Keeps the low 16 bits, so an int out of range wraps instead of saturating: 40000 becomes -25536.
int16_t Low16(int v) {
  return static_cast<int16_t>(static_cast<uint16_t>(v));
}

}  // namespace

// Picks a table by range, then searches it by halving, so the rows must stay in ascending code
// order. A code that is not found gives 0, the same value as class 0.
int AOFFSET_GetOffsetOfCode(uint16_t code) {
  const OffsetTable *t = nullptr;
  if (code <= 0x007E) {
    t = &kOffsetTables[0];
  } else if (code <= 0x00FF) {
    t = &kOffsetTables[1];
  } else if (code <= 0x01CC) {
    t = &kOffsetTables[2];
  } else if (code >= 0x0384 && code <= 0x03CE) {
    t = &kOffsetTables[3];
  } else if (code >= 0x0401 && code <= 0x0491) {
    t = &kOffsetTables[4];
  } else {
    return 0;
  }
  int lo = 0, hi = t->count - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (t->rows[mid].code == code) return t->rows[mid].cls;
    if (t->rows[mid].code < code) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return 0;
}

// Returns 0 and leaves *out untouched for code 0. Note that h counts both edge rows while w is a
// plain difference. With top 10 and bottom 29, h is 20, and class 3 gives a base line of (10 + 58)
// / 3 = 22 and a body of 13.
int AOFFSET_GetBasePosition(uint16_t code, const KRECT *box, BASEPOS *out) {
  if (code == 0) return 0;
  const int t = box->top, bo = box->bottom, w = box->right - box->left, h = bo - t + 1;
  const int cls = AOFFSET_GetOffsetOfCode(code);
  int y = 0, body = 0;
  switch (cls) {
    case 0:
    case 17:
      y = bo, body = h;
      break;
    case 1:
      y = bo, body = 2 * h;
      break;
    case 2:
      y = (t + bo) / 2, body = h;
      break;
    case 3:
      y = (t + 2 * bo) / 3, body = 2 * h / 3;
      break;
    case 4:
      y = bo, body = 5 * h / 4;
      break;
    case 5:
      y = bo, body = 2 * h / 3;
      break;
    case 6:
      y = bo + h / 4, body = 5 * h / 4;
      break;
    case 8:
      y = bo + h / 2, body = 2 * h;
      break;
    case 9:
      // A flat mark says little about the writing size, so below a difference of 8 the body is
      // fixed at 21. At 8 the formula takes over with 27.
      y = (t + bo) / 2, body = bo - t < 8 ? 21 : 3 * (bo - t) + 3;
      break;
    case 10:
      y = (t + bo) / 2, body = 1;
      break;
    case 11:
      y = (t + bo) / 2, body = 3 * w / 2;
      break;
    case 12:
    case 13:
      y = bo + w, body = 3 * w / 2;
      break;
    case 14:
      y = bo + 3 * (bo - t) / 2, body = 5 * (bo - t) / 2;
      break;
    case 15:
      // The base line is measured down from the top here, so body must be set first. A box from 10
      // to 18 gives a body of 45 / 2 = 22 and a base line of 32.
      body = bo - t < 8 ? 21 : (5 * (bo - t) + 5) / 2;
      y = t + body;
      break;
    case 16:
      y = bo + w / 2, body = w;
      break;
    // A class without a case keeps y and body at 0, and the call still returns 1.
    default:
      break;
  }
  out->cls = cls;
  out->x = static_cast<int16_t>((box->left + box->right) / 2);
  out->baseY = Low16(y);
  out->bodyH = Low16(body);
  return 1;
}

int AOFFSET_SensitiveCode(uint16_t code) {
  return code == 'g' || code == '9' || code == 'e' || code == 'q' || code == ',' || code == '\''
             ? 1
             : 0;
}

// Codes outside the sensitive set pass without a look at the list; a sensitive one must be a
// candidate within the limit, and fails when there is no list.
int AOFFSET_IsInCand(const VRKRC *ctx, const RCRESULT *list, uint16_t code) {
  if (!AOFFSET_SensitiveCode(code)) return 1;
  if (list == nullptr) return 0;
  const int limit = (ctx->option & kCloseOptions) ? 80 : 1000;
  const int n = list->count < kMaxCands ? list->count : kMaxCands;
  // The loop stops at the first candidate over the limit, so it relies on ascending distances.
  // With a limit of 80 and distances 20, 90, 70, the third is not looked at.
  for (int i = 0; i < n && list->cand[i].dist <= limit; i++) {
    if (list->cand[i].code == code) return 1;
  }
  return 0;
}

// The order matters. With letters selected and a language set, the alphabet test decides alone.
// Otherwise a failed symbol or case test falls through to the next one, and the digit test has the
// last word.
int AOFFSET_IsSameMode(const VRKRC *ctx, uint16_t code) {
  const uint32_t m = ctx->recMode;
  if ((m & RM_LETTERS) && ((ctx->latinLang & 0x7FFFFFFF) || (ctx->euroLang & 0x7FFFFFFF))) {
    return vrkIsValidEuroAlpha(ctx, code) ? 1 : 0;
  }
  if (m & RM_SYMBOL) {
    const int symbol =
        (ctx->option & kMixSymbols) ? IsMixSymbolMode(ctx, code) : IsSymbolMode(ctx, code);
    if (symbol) return 1;
  }
  if ((m & RM_UPPER) && IsUpperAlpha(code)) return 1;
  if ((m & RM_LOWER) && IsLowerAlpha(code)) return 1;
  if (m & RM_DIGIT) return IsNumericMode(code) ? 1 : 0;
  return 0;
}

int AOFFSET_GetFirstShiftInfo(const VRKRC *ctx, uint16_t code, uint16_t alt, ShapeRow *row,
                              const RCRESULT *list) {
  _shiftPos = Start(code);
  return NextRow(&_shiftPos, ctx, code, alt, row, list);
}

int AOFFSET_GetNextShiftInfo(const VRKRC *ctx, uint16_t code, uint16_t alt, ShapeRow *row,
                             const RCRESULT *list) {
  return NextRow(&_shiftPos, ctx, code, alt, row, list);
}

uint16_t AOFFSET_GetFirstSameShapeCode(const VRKRC *ctx, uint16_t code, const RCRESULT *list) {
  ShapeRow r;
  return AOFFSET_GetFirstShiftInfo(ctx, code, 0, &r, list) ? r.alt : 0;
}

uint16_t AOFFSET_GetNextSameShapeCode(const VRKRC *ctx, uint16_t code, const RCRESULT *list) {
  ShapeRow r;
  return AOFFSET_GetNextShiftInfo(ctx, code, 0, &r, list) ? r.alt : 0;
}

// Counts distinct offset classes, not alternatives: three alternatives of classes 0, 0 and 5 give
// 2.
int AOFFSET_GetNumSameShapeCode(const VRKRC *ctx, uint16_t code, const RCRESULT *list) {
  int classes[kMaxCands];
  int n = 0;
  SHIFTPOS pos = Start(code);
  ShapeRow r;
  while (NextRow(&pos, ctx, code, 0, &r, list)) {
    const int c = AOFFSET_GetOffsetOfCode(r.alt);
    int k = 0;
    while (k < n && classes[k] != c) k++;
    if (k == n && n < kMaxCands) classes[n++] = c;
  }
  return n;
}

// Returns the row's result when the box suits the alternative, and 2 when there is no row, no fit
// or no selected case for the method. Only the first usable row for the pair is tried.
int AOFFSET_GetShiftMethod(const VRKRC *ctx, const RCRESULT *list, uint16_t code, uint16_t alt,
                           int h, int y, const KRECT *box) {
  if (code == 0 || alt == 0) return 2;
  // A cursor of its own, so that a same-shape iteration around the test
  // goes on where it was.
  SHIFTPOS pos = Start(code);
  ShapeRow r;
  if (!NextRow(&pos, ctx, code, alt, &r, list)) return 2;
  const int m = r.method;
  if (m >= 0 && m <= 3 && !(ctx->recMode & RM_UPPER)) return 2;
  if (m >= 4 && m <= 10 && !(ctx->recMode & RM_LOWER)) return 2;
  const int t = box->top, bo = box->bottom;
  // Levels above the base line y for a body height h. With y = 100 and h = 30, x1 is 71, x2 is 56
  // and x3 is 91.
  const int x1 = Low16(y - h + 1), x2 = Low16(y + 1 - 3 * h / 2), x3 = Low16(y + 1 - h / 3);
  bool fits = false;
  switch (m) {
    case 0:
    case 4:
      // A weighted mean without division: the top must lie at or above a point one fifth of the
      // way from x1 to y. With the levels above, 5 * t <= 384, so a top of 76 fits and 77 does
      // not.
      fits = 5 * t <= y + 4 * x1;
      break;
    case 1:
    case 5:
      fits = 5 * t <= y + 4 * x2;
      break;
    case 2:
      fits = 4 * t <= y + 3 * x1;
      break;
    case 3:
      fits = bo <= y;
      break;
    case 6:
      fits = 10 * t >= 3 * y + 7 * x2;
      break;
    case 7:
      fits = 3 * t >= y + 2 * x1;
      break;
    case 8:
      fits = 2 * t >= y + x1;
      break;
    case 9:
      fits = y <= bo;
      break;
    case 10:
      // Both edges count: with y = 100 and h = 30 the top must be 81 or lower down, and the bottom
      // may pass the base line by 3 at most.
      fits = 3 * t >= y + 2 * x1 && 4 * bo <= 4 * y + h / 2;
      break;
    case 14:
      fits = 2 * (bo - t) <= h && t >= x3;
      break;
    case 15:
      fits = 2 * (bo - t) >= h && t <= y - h / 2;
      break;
    case 16:
      fits = 2 * (bo - t) <= h && bo <= y - h / 2;
      break;
    case 17:
      fits = t > y - h / 3;
      break;
    case 18:
      fits = bo <= y - h / 3;
      break;
    default:
      break;
  }
  return fits ? r.result : 2;
}

}  // namespace hwr
