// Run-on word post-processing: one case-and-digit pattern per string of the
// word, the letters rewritten by it, and the letter heights checked against
// reference lines measured from the rest of the word.
#include "hwr/api_state.h"
#include "hwr/char_class.h"
#include "hwr/euro_ranges.h"
#include "hwr/features.h"
#include "hwr/postproc.h"
#include "hwr/runon.h"

namespace hwr {

namespace {

constexpr uint32_t kRunOnSymbols = 0x4000;

// RUNON_WordRecognition has swapped the row of the last stroke into row 0 before this code runs.
RUNONPATH &Path(int string) {
  return *_pppRes[0][string];
}

int Letters(const RUNONPATH &p) {
  int n = 0;
  while (n < kMaxPathLetters && p.codes[n] != 0 && p.codes[n] != kNoCode) n++;
  return n;
}

bool In(const char *set, uint16_t c) {
  for (; *set; set++) {
    if (static_cast<unsigned char>(*set) == c) return true;
  }
  return false;
}

bool InRange(uint16_t c, uint16_t a, uint16_t b) {
  return c >= a && c <= b;
}

// Letters [from, to) of a string take the mapping of `pairs` ("from to"
// pairs of characters) or of `other` for codes not listed.
template <typename Other>
void Convert(int string, int first, int end, const char *pairs, Other other) {
  RUNONPATH &p = Path(string);
  for (int i = first; i < end && i < kMaxPathLetters; i++) {
    uint16_t &c = p.codes[i];
    bool done = false;
    // The first pair that matches ends the search, so a converted letter is not converted again.
    // The fallback sees unlisted codes only, together with the letter's stroke count.
    for (const char *q = pairs; q[0] && q[1] && !done; q += 2) {
      if (static_cast<unsigned char>(q[0]) == c) {
        c = static_cast<unsigned char>(q[1]);
        done = true;
      }
    }
    if (!done) c = other(c, p.strokes[i]);
  }
}

struct LetterBox {
  int top, bottom;
};

// Joins the boxes of the letter's strokes, cum[i] up to but not including cum[i + 1]. With no
// strokes the result stays inverted, top 32767 and bottom -32768.
LetterBox BoxOf(const RUNONBOUNDS *b, const int *cum, int i) {
  LetterBox r{32767, -32768};
  for (int s = cum[i]; s < cum[i + 1] && s < 99; s++) {
    r.top = b->strokes[s].top < r.top ? b->strokes[s].top : r.top;
    r.bottom = b->strokes[s].bottom > r.bottom ? b->strokes[s].bottom : r.bottom;
  }
  return r;
}

// Letter i owns strokes cum[i] to cum[i + 1] - 1. Stroke counts 2, 1, 3 give 0, 2, 3, 6, so cum
// needs n + 1 places.
void Cumulative(const RUNONPATH &p, int n, int *cum) {
  cum[0] = 0;
  for (int i = 0; i < n; i++) cum[i + 1] = cum[i] + p.strokes[i];
}

// Reference lines from every letter but those in [from, to) and `skip`.
void Lines(const RUNONBOUNDS *b, const RUNONPATH &p, int n, int from, int to, int skip,
           const int *cum, int *top, int *middle, int *base) {
  int st = 0, sm = 0, sb = 0, used = 0;
  for (int i = 0; i < n; i++) {
    if ((i >= from && i < to) || i == skip) continue;
    const LetterBox l = BoxOf(b, cum, i);
    const int t = l.top, bo = l.bottom;
    const uint16_t c = p.codes[i];
    int lt, lm, lb;
    // Each letter shape is turned into the same three lines. Top 20, middle 40 and base 60 come
    // out of an h at y 20 to 60, a g at 40 to 80, an i at 30 to 60, a j at 30 to 80 and an a at 40
    // to 60.
    if (InRange(c, '0', '9') || InRange(c, 'A', 'Z') || In("bdfhkl", c)) {
      lt = t, lm = (t + bo) / 2, lb = bo;
    } else if (In("gpqy", c)) {
      lt = t - (bo - t) / 2, lm = t, lb = t + (bo - t) / 2;
    } else if (In("it", c)) {
      lt = t - (bo - t) / 3, lm = t + (bo - t) / 3, lb = bo;
    } else if (c == 'j') {
      lt = t - (bo - t) / 5, lm = t + (bo - t) / 5, lb = bo - 2 * (bo - t) / 5;
    } else {
      lt = 2 * t - bo, lm = t, lb = bo;
    }
    st += lt, sm += lm, sb += lb, used++;
  }
  *top = used ? st / used : 0;
  *middle = used ? sm / used : 0;
  *base = used ? sb / used : 0;
}

uint16_t CaseLower(uint16_t c) {
  if (c == 'I') return 'l';
  return ToLower(c);
}

}  // namespace

// Classes a letter with the numbers of RUNON_GetCharType, but with regard to its place in the word
// and with accented letters added.
int RUNON_SetPostPssMode(uint16_t c, int string, int letter, int n) {
  if (c == 'q' || c == 'g' || c == 'l') return 50;
  // At either end of the word an n of one stroke counts as a letter. Elsewhere it falls through to
  // the set that also allows a digit.
  if (c == 'n' && (letter == 0 || letter == n - 1) && Path(string).strokes[letter] == 1) return 50;
  if (c == 'I') return 51;
  if (RUNON_InSet(_setL, c, 11)) return 50;
  if (RUNON_InSet(_setU, c, 14)) return 51;
  if (RUNON_InSet(_setD, c, 4)) return 52;
  if (RUNON_InSet(_setLU, c, 16)) return 53;
  // These accented letters look alike in both cases. They must be picked out before the wider
  // ranges below, which would fix their case.
  if (c == 0xC7 || InRange(c, 0xD2, 0xD6) || InRange(c, 0xD9, 0xDC) || c == 0xE7 ||
      InRange(c, 0xF2, 0xF6) || InRange(c, 0xF9, 0xFC)) {
    return 53;
  }
  if (InRange(c, 0xC0, 0xDF)) return 51;
  if (InRange(c, 0xE0, 0xFF)) return 50;
  if (InRange(c, 0x100, 0x1B0)) {
    if (InRange(c, 0x106, 0x10D) || InRange(c, 0x14C, 0x151) || InRange(c, 0x15A, 0x161) ||
        InRange(c, 0x168, 0x175) || InRange(c, 0x179, 0x17E)) {
      return 53;
    }
    if (IsUpperEuropean(c)) return 51;
    if (IsLowerEuropean(c)) return 50;
  }
  if (RUNON_InSet(_setLD, c, 5)) return 54;
  return 55;
}

// Scores each case-and-digit pattern by the letters that fit it and returns the number of the best
// one; split receives the boundary of the two-part patterns. For Tom, T is upper, o counts for
// nothing and m is lower: pattern 1 scores 1, pattern 8 scores 2 and wins.
int RUNON_GetPostPssInfo(int16_t split[16], int string, int n) {
  const RUNONPATH &p = Path(string);
  int cls[kMaxPathLetters];
  for (int i = 0; i < n; i++) {
    const uint16_t c = p.codes[i];
    cls[i] = RUNON_SetPostPssMode(c, string, i, n);
    if ((cls[i] == 54 || cls[i] == 55) && p.strokes[i] > 1) {
      if (c == '5' || c == '0' || c == '7') cls[i] = 52;
      if (c == 'Z' || c == 'z') cls[i] = 53;
      if (c == 'I') cls[i] = 51;
      if (c == 'n') cls[i] = 50;
    }
  }
  // The ambiguous classes count on both sides, 53 as lower and upper, 54 as lower and digit. Class
  // 55 adds to no score.
  auto lower = [&](int i) { return cls[i] == 50 || cls[i] == 53 || cls[i] == 54; };
  auto upper = [&](int i) { return cls[i] == 51 || cls[i] == 53; };
  auto digit = [&](int i) { return cls[i] == 52 || cls[i] == 54; };
  auto count = [&](auto is, int a, int b) {
    int k = 0;
    for (int i = a; i < b; i++) k += is(i) ? 1 : 0;
    return k;
  };
  const int L = count(lower, 0, n), U = count(upper, 0, n), D = count(digit, 0, n);
  int s[16] = {};
  s[1] = L, s[2] = U, s[3] = D;
  int a;
  if (U < L) {
    a = D < L ? 1 : 3;
  } else if (L == U) {
    if (D > U) {
      a = 3;
    } else if (D < U) {
      a = 1;
    } else {
      // When all three counts are equal, digits win unless the string holds an s or S.
      bool esses = false;
      for (int i = 0; i < n; i++) {
        if (p.codes[i] == 'S' || p.codes[i] == 's') s[3]--, esses = true;
      }
      a = esses ? 1 : 3;
    }
  } else {
    a = D < U ? 2 : 3;
  }
  const int first = n > 0 ? cls[0] : 55;
  // Score of a capital followed by small letters: a sure capital in front adds one to the lower
  // count, a letter of either case is already in it, and anything else costs one.
  const int s8 = first == 51 ? L + 1 : (first == 53 ? L : L - 1);
  if (n < 2) {
    s[8] = s8;
    if (s[a] < s[8]) a = 8;
    return a;
  }
  for (int m = 1; m < n; m++) {
    const int v7 = count(lower, 0, m) + count(digit, m, n);
    // A strict comparison keeps the earliest split, while the patterns that begin with digits keep
    // the latest. Both leave an undecided letter at the border to the digits: ao3 splits after a,
    // and 3oa splits after o.
    if (v7 > s[7]) s[7] = v7, split[7] = static_cast<int16_t>(m);
    if (s[a] < s[7]) a = 7;
    s[8] = s8;
    if (s[a] < s[8]) a = 8;
    const int v10 = count(upper, 0, m) + count(digit, m, n);
    if (v10 > s[10]) s[10] = v10, split[10] = static_cast<int16_t>(m);
    if (s[a] < s[10]) a = 10;
    const int v14 = count(digit, 0, m) + count(lower, m, n);
    if (v14 >= s[14]) s[14] = v14, split[14] = static_cast<int16_t>(m);
    if (s[a] < s[14]) a = 14;
    const int v15 = count(digit, 0, m) + count(upper, m, n);
    if (v15 >= s[15]) s[15] = v15, split[15] = static_cast<int16_t>(m);
    if (s[a] < s[15]) a = 15;
  }
  return a;
}

void RUNON_IntoLower(int string, int first, int end) {
  Convert(string, first, end, "1l2zZz6bBbGb7nNn8q9qCcDdFfHhJjKkMmOoPpSsTtUuVvWwXxYy",
          [](uint16_t c, uint8_t) {
            // In this range small letters lie 32 above their capitals, so 201 becomes 233.
            if (c >= 192 && c <= 222) return static_cast<uint16_t>(c + 32);
            if (c >= 256 && c <= 432) return ToLower(c);
            return c;
          });
}

void RUNON_IntoUpper(int string, int first, int end) {
  Convert(string, first, end, "1IiIlI2ZzZ6OoO7NnNgSsSaAbBcCfFhHjJkKmMpPtTuUvVwWxXyY",
          [](uint16_t c, uint8_t) {
            if (c >= 224 && c <= 254) return static_cast<uint16_t>(c - 32);
            if (c >= 256 && c <= 432) return ToUpper(c);
            // The capital of 255 lies outside the block that the shift by 32 covers.
            if (c == 255) return static_cast<uint16_t>(376);
            return c;
          });
}

void RUNON_IntoDigit(int string, int first, int end) {
  Convert(string, first, end, "L1l1O0o0S5s5a9e9g9q9b6n7", [](uint16_t c, uint8_t strokes) {
    // A Z drawn with one stroke may be a 2. With more strokes it stays a letter, as in the pattern
    // scoring.
    if ((c == 'Z' || c == 'z') && strokes == 1) return static_cast<uint16_t>('2');
    return c;
  });
}

void RUNON_SetBoundData(const VRKINK *ink, RUNONBOUNDS *b) {
  int16_t l = 32767, t = 32767, r = -32768, bo = -32768;
  for (int k = 0; k < ink->nStroke && k < 99; k++) {
    RUNONBOUND &s = b->strokes[k];
    // The box starts inverted so that the first point sets all four sides. Entries past the ink's
    // last stroke are not written.
    s = RUNONBOUND{0, 32767, 32767, -32768, -32768, 0, 0};
    for (int i = ink->strokeStart[k]; i < ink->strokeStart[k + 1]; i++) {
      const KPOINT &p = ink->points[i];
      s.left = p.x < s.left ? p.x : s.left;
      s.top = p.y < s.top ? p.y : s.top;
      s.right = p.x > s.right ? p.x : s.right;
      s.bottom = p.y > s.bottom ? p.y : s.bottom;
      s.n++;
    }
    s.cx = static_cast<uint16_t>((s.left + s.right) / 2);
    s.cy = static_cast<uint16_t>((s.top + s.bottom) / 2);
    l = s.left < l ? s.left : l, t = s.top < t ? s.top : t;
    r = s.right > r ? s.right : r, bo = s.bottom > bo ? s.bottom : bo;
  }
  b->left = l, b->top = t, b->right = r, b->bottom = bo;
  b->cx = static_cast<uint16_t>((l + r) / 2);
  b->cy = static_cast<uint16_t>((t + bo) / 2);
}

void RUNON_GetLetterPosY(const RUNONBOUNDS *b, int string, int from, int to, const int *cum,
                         int *top, int *middle, int *base) {
  const RUNONPATH &p = Path(string);
  // The letters under test are left out, so their own size cannot shift the lines they are
  // compared with.
  Lines(b, p, Letters(p), from, to, -1, cum, top, middle, base);
}

void RUNON_ChangeCase(const VRKRC *ctx, const RUNONBOUNDS *b, int string, int from, int to) {
  RUNONPATH &p = Path(string);
  const int n = Letters(p);
  int cum[kMaxPathLetters + 1];
  Cumulative(p, n, cum);
  // With from at -1 a string in capitals is tested as a whole. The first later letter whose shape
  // fits both cases decides: if its top lies more than two fifths of the first letter's height
  // below the first letter's top, everything after the first letter becomes small. For a first
  // letter at y 20 to 60 the limit is 36.
  if (from == -1) {
    const LetterBox first = BoxOf(b, cum, 0);
    const int h0 = first.bottom - first.top;
    for (int i = 1; i < n; i++) {
      const uint16_t c = p.codes[i];
      if (!(RUNON_InSet(_setLU, c, 16) || RUNON_InSet(_setLUD, c, 12)) || c == 'I' || c == 'K')
        continue;
      if (BoxOf(b, cum, i).top > first.top + 2 * h0 / 5) {
        for (int j = 1; j < n; j++) p.codes[j] = CaseLower(p.codes[j]);
      }
      return;
    }
    return;
  }
  int topLine, middle, base;
  RUNON_GetLetterPosY(b, string, from, to, cum, &topLine, &middle, &base);
  // A base of 0 is what Lines reports when no letter was left to measure.
  if (base == 0) return;
  const int H = base - topLine;
  for (int i = 0; i < n; i++) {
    uint16_t &c = p.codes[i];
    const LetterBox l = BoxOf(b, cum, i);
    const int h = l.bottom - l.top;
    if (i >= from && i < to) {
      // A first letter taller than the whole line height becomes a capital. A letter under five
      // eighths of it becomes small; with a line height of 40 that means under 25.
      if (i == 0 && h > H) {
        if (In("oucswvzxman", c)) c = ToUpper(c);
      } else if (h < 5 * H / 8) {
        if (In("OCUSWVZXMAN", c)) c = ToLower(c);
        if (c == 'L') c = 'c';
        if (c == '2') c = 'z';
      }
      if (i == 0) {
        if ((c == 'y' || c == 'p') && l.top < topLine) c = ToUpper(c);
        // The k check measures the first letter itself: its second
        // stroke reaching the top of its first makes it a capital.
        if (c == 'k' && cum[1] - cum[0] >= 2 && cum[0] + 1 < 99) {
          const RUNONBOUND &s0 = b->strokes[cum[0]], &s1 = b->strokes[cum[0] + 1];
          // With the first stroke at y 20 to 60, the second has to start above 30.
          if (s1.top < s0.top + (s0.bottom - s0.top) / 4) c = 'K';
        }
      }
      continue;
    }
    int t2, m2, b2;
    // The lines are measured anew without letter i, and from codes that earlier turns of this loop
    // may have changed.
    Lines(b, p, n, -1, -1, i, cum, &t2, &m2, &b2);
    if (b2 == 0) continue;
    const int H2 = b2 - t2;
    // Letters outside the tested part change between look-alikes by height alone. With a line
    // height of 40, an h or l under 22 becomes n or i, a j from 22 to 29 becomes i, and an i over
    // 80 becomes j.
    if (h < 9 * H2 / 16) {
      if (c == 'h') c = 'n';
      if (c == 'l') c = 'i';
    } else if (h < 12 * H2 / 16) {
      if (c == 'j') c = 'i';
    } else if (h > 2 * H2) {
      if (c == 'i') c = 'j';
    }
    // The two accented letters swap by height if the language has the other one. At a line height
    // of 40 the change happens under 40 or over 50, and the band between keeps the code as it is.
    if (h < H2 && c == 0x13A && vrkIsValidEuroAlpha(ctx, 0xED)) {
      c = 0xED;
    } else if (5 * H2 < 4 * h && c == 0xED && vrkIsValidEuroAlpha(ctx, 0x13A)) {
      c = 0x13A;
    }
  }
}

// Runs after the letters have been rewritten to the pattern, and lets the measured heights
// overrule it for the part where case is in doubt.
void RUNON_CorrectCases(const VRKRC *ctx, const RUNONBOUNDS *b, int pattern, int string, int split,
                        int n) {
  // A single letter has no neighbours to give reference lines.
  if (n < 2) return;
  switch (pattern) {
    case 1:
      RUNON_ChangeCase(ctx, b, string, 0, 1);
      break;
    case 2:
      RUNON_ChangeCase(ctx, b, string, -1, n);
      break;
    case 7:
    case 10:
      RUNON_ChangeCase(ctx, b, string, 0, split);
      break;
    case 8:
      RUNON_ChangeCase(ctx, b, string, 0, 1);
      // In a word of two letters each one is measured against the other.
      if (n == 2) RUNON_ChangeCase(ctx, b, string, 1, n);
      break;
    case 9:
      if (n == 2) RUNON_ChangeCase(ctx, b, string, 1, n);
      break;
    case 14:
    case 15:
      RUNON_ChangeCase(ctx, b, string, split, n);
      break;
    default:
      break;
  }
}

void RUNON_PostProcessing(VRKRC *ctx, const VRKINK *ink) {
  const int paths = ctx->nCand < 0 ? 0 : (ctx->nCand > kRunOnPaths ? kRunOnPaths : ctx->nCand);
  const uint32_t m = ctx->recMode;
  for (int si = 0; si < paths; si++) {
    RUNONPATH &p = Path(si);
    const int n = Letters(p);
    if (n == 0) continue;
    // One letter has no neighbours to compare with, so its case comes from its size in the writing
    // area, and it changes only to a case that the original mode allows.
    if (n == 1) {
      uint16_t &c = p.codes[0];
      const ENGBOX &e = _pcvtData->box;
      const KRECT box{e.top, e.left, e.right, e.bottom};
      if (HasSameShapeUpper(ToLower(c)) && (m & RM_LETTERS) == RM_LETTERS) {
        const bool upper = vrkIsUpperSize(c, &_rtWritingArea, &box, _sizeRate) != 0;
        if (!upper && IsUpperAlpha(c) && (_nOrgRecMode & RM_LOWER)) c = ToLower(c);
        if (upper && IsLowerAlpha(c) && (_nOrgRecMode & RM_UPPER)) c = ToUpper(c);
      }
      if ((m & RM_SYMBOL) && !(m & kRunOnSymbols))
        c = vrkSymbolOfLocation(ctx, c, &box, &_rtWritingArea);
      continue;
    }
    if (!(m & RM_LETTERS)) continue;
    int16_t split[16] = {};
    const int pattern = RUNON_GetPostPssInfo(split, si, n);
    const bool digits = (m & RM_DIGIT) != 0;
    // Stays 0 for patterns without a boundary; for the two-part ones it is the index of the first
    // letter of the second part.
    const int k = split[pattern];
    switch (pattern) {
      case 1:
        RUNON_IntoLower(si, 0, n);
        break;
      case 2:
      case 9:
        RUNON_IntoUpper(si, 0, n);
        break;
      case 3:
        // Letters become digits only if the mode asks for digits. Otherwise that part of the
        // string keeps its codes.
        if (digits) RUNON_IntoDigit(si, 0, n);
        break;
      case 7:
        RUNON_IntoLower(si, 0, k);
        if (digits) RUNON_IntoDigit(si, k, n);
        break;
      case 8:
        RUNON_IntoUpper(si, 0, 1);
        RUNON_IntoLower(si, 1, n);
        break;
      case 10:
        RUNON_IntoUpper(si, 0, k);
        if (digits) RUNON_IntoDigit(si, k, n);
        break;
      case 14:
        if (digits) RUNON_IntoDigit(si, 0, k);
        RUNON_IntoLower(si, k, n);
        break;
      case 15:
        if (digits) RUNON_IntoDigit(si, 0, k);
        RUNON_IntoUpper(si, k, n);
        break;
      default:
        break;
    }
    RUNONBOUNDS bounds;
    // The boxes come from the ink, while the stroke counts come from each string, so the same
    // strokes can be grouped differently from string to string.
    RUNON_SetBoundData(ink, &bounds);
    RUNON_CorrectCases(ctx, &bounds, pattern, si, k, n);
  }
}

}  // namespace hwr
