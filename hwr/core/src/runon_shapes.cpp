// Shape tests of the run-on regulators: letters with a cedilla or ogonek
// form, the geometry of a stroke run against its word, the writing area and
// its neighbours, the letters that carry marks, and the thresholds of the
// Cyrillic and Greek rules.
#include "hwr/api_state.h"
#include "hwr/euro_ranges.h"
#include "hwr/geometry.h"
#include "hwr/int_minmax.h"
#include "hwr/preprocess.h"
#include "hwr/runon.h"
#include "hwr/runon_regulate.h"

namespace hwr {

namespace {

// Plain linear search, so the letter tables below need no sorting. Callers pass the element count,
// obtained as sizeof / 2 because the entries are 16-bit codes.
bool In(const uint16_t *list, int n, uint16_t code) {
  for (int i = 0; i < n; i++) {
    if (list[i] == code) return true;
  }
  return false;
}

// The stroke range is half-open: first is included and end is not. strokeStart[end] is read, so it
// must hold an entry one past the last stroke.
KRECT StrokeBox(const VRKINK *ink, int first, int end) {
  KRECT r;
  PREP_GetBoundingRectangle(ink->points, ink->strokeStart[first], ink->strokeStart[end], &r);
  return r;
}

// Horizontal gap in free columns, the same in either argument order. Boxes spanning 0..10 and
// 15..20 give 15 - 10 - 1 = 4; adjacent columns give 0 and overlapping boxes a negative value.
int Gap(const KRECT &a, const KRECT &b) {
  return Max(a.left, b.left) - Min(a.right, b.right) - 1;
}

struct Extents {
  int wt, wb, rt, rb;
  int at, ab;  // the writing area
};

Extents Of(int e, int n, const VRKINK *ink) {
  Extents x;
  GetRectInfo(e, n, ink, &x.wt, &x.wb, &x.rt, &x.rb);
  x.at = _rtWritingArea.top;
  x.ab = _rtWritingArea.bottom;
  return x;
}

}  // namespace

// The last row is the sentinel that stops RUNON_GetDecisionInfo, so new rows go before it and the
// array bound must grow with them.
const CYRILDECISION CyrilDecisionInfo[10] = {
    {0x402, 2, 1, 2, 3}, {0x404, 2, 1, 2, 3}, {0x40B, 2, 1, 2, 3}, {0x42D, 2, 1, 2, 3},
    {0x44D, 2, 1, 2, 3}, {0x452, 2, 1, 2, 3}, {0x454, 2, 1, 2, 3}, {0x45B, 2, 1, 2, 3},
    {0x411, 2, 1, 4, 5}, {5, 0, 0, 0, 0},
};

// Base letter first, marked form second, closed by a zero pair. The lookup stops at the first
// match, so a base letter can have just one marked form here.
const uint16_t _latinCedilla[kLatinCedillaPairs + 1][2] = {
    {'C', 0xC7},  {'c', 0xE7},  {'A', 0x104}, {'a', 0x105}, {'E', 0x118}, {'e', 0x119},
    {'G', 0x122}, {'I', 0x12E}, {'i', 0x12F}, {'K', 0x136}, {'k', 0x137}, {'L', 0x13B},
    {'l', 0x13C}, {'N', 0x145}, {'n', 0x146}, {'R', 0x156}, {'r', 0x157}, {'S', 0x15E},
    {'s', 0x15F}, {'T', 0x162}, {'t', 0x163}, {'U', 0x172}, {'u', 0x173}, {0, 0},
};

int RUNON_HasLatinCedilla(const VRKRC *ctx, uint16_t code) {
  for (int i = 0; _latinCedilla[i][0] != 0; i++) {
    if (_latinCedilla[i][0] == code) return vrkIsValidEuroAlpha(ctx, _latinCedilla[i][1]) ? 1 : 0;
  }
  return 0;
}

// Percentage of the shorter interval covered by the other, with both ends inclusive. For 0..9 and
// 5..24 the overlap is 5 and the shorter length 10, giving 50; full containment gives 100.
int RUNON_GetOverlapRate(int a1, int b1, int a2, int b2) {
  int o = Min(b1, b2) - Max(a1, a2) + 1;
  if (o <= 0) return 0;
  int shorter = Min(b1 - a1 + 1, b2 - a2 + 1);
  if (o >= shorter) return 100;
  // Scaled as the engine's 16-bit products were.
  if (o > 3270) {
    // Both lengths shrink together, which keeps the ratio roughly intact while o * 100 stays
    // within 32767: 327 * 100 fits, 328 * 100 does not. The truncation can shift the result
    // slightly.
    o /= 100;
    shorter /= 100;
  } else if (o >= 328) {
    o /= 10;
    shorter /= 10;
  }
  return shorter > 0 ? o * 100 / shorter : 100;
}

// The roles differ: a must share over half of the shorter width with b and lie wholly in or beyond
// b's top or bottom third. With b at 0..30, a must end above 10 or start below 20.
int RUNON_IsOverlapVertical(const KRECT *a, const KRECT *b) {
  if (RUNON_GetOverlapRate(a->left, a->right, b->left, b->right) <= 50) return 0;
  const int h3 = (b->bottom - b->top) / 3;
  return (a->bottom < b->top + h3 || b->bottom - h3 < a->top) ? 1 : 0;
}

// A stroke index out of range yields 32767, which a caller comparing gaps sees as very far apart.
int Get2strokeGap(const VRKINK *ink, int i, int j) {
  if (i < 0 || j < 0 || i >= ink->nStroke || j >= ink->nStroke) return 32767;
  if (i == j) return 0;
  return Gap(StrokeBox(ink, i, i + 1), StrokeBox(ink, j, j + 1));
}

// Here k counts the strokes before e, so the run has k + 1 strokes, unlike the n of GetRectInfo,
// which is the full count. Up to six strokes on each side are compared by horizontal gap alone;
// height plays no part.
int RUNON_HasExternalConnection(int e, int k, const VRKINK *ink, int gap) {
  const int s = e - k;
  if (s < 0 || e >= ink->nStroke) return 0;
  const KRECT run = StrokeBox(ink, s, e + 1);
  for (int d = 1; d <= 6; d++) {
    if (s - d >= 0 && Gap(run, StrokeBox(ink, s - d, s - d + 1)) <= gap + 1) return 1;
    if (e + d < ink->nStroke && Gap(run, StrokeBox(ink, e + d, e + d + 1)) <= gap + 1) return 1;
  }
  return 0;
}

// The run is the n strokes ending at e, clamped to the strokes present, while the word box spans
// all the ink.
void GetRectInfo(int e, int n, const VRKINK *ink, int *wordTop, int *wordBottom, int *runTop,
                 int *runBottom) {
  const KRECT w = StrokeBox(ink, 0, ink->nStroke);
  const int s = Max(e - n + 1, 0);
  const KRECT r = StrokeBox(ink, s, Min(e + 1, ink->nStroke));
  *wordTop = w.top;
  *wordBottom = w.bottom;
  *runTop = r.top;
  *runBottom = r.bottom;
}

// The run must end within the top fifth of the word: for a word at 100..200 the limit is (200 +
// 400) / 5 = 120.
int IsExtremeHighPos(int e, int n, const VRKINK *ink) {
  const Extents x = Of(e, n, ink);
  return x.rb < (x.wb + 4 * x.wt) / 5 ? 1 : 0;
}

// When the run is the entire word, the first comparison cannot hold, so the word's place in the
// writing area decides. IsMidPos and IsLowPos use the same fallback.
int IsHighPos(int e, int n, const VRKINK *ink) {
  const Extents x = Of(e, n, ink);
  return (x.rb < (x.wt + x.wb) / 2 || x.wb < (x.at + x.ab) / 2) ? 1 : 0;
}

// Both edges must fall inside the middle third. In a word at 0..90 the run has to start below 30
// and end above 60.
int IsMidPos(int e, int n, const VRKINK *ink) {
  const Extents x = Of(e, n, ink);
  const bool inWord = x.rb < (x.wt + 2 * x.wb) / 3 && (x.wb + 2 * x.wt) / 3 < x.rt;
  const bool inArea = x.wb < (x.at + 2 * x.ab) / 3 && (x.ab + 2 * x.at) / 3 < x.wt;
  return inWord || inArea ? 1 : 0;
}

int IsLowPos(int e, int n, const VRKINK *ink) {
  const Extents x = Of(e, n, ink);
  return ((x.wt + x.wb) / 2 < x.rt || (x.at + x.ab) / 2 < x.wt) ? 1 : 0;
}

// The first test wants a thin run low in the word: for a height of 100 it starts more than 60
// below the top and is less than 20 tall. The second accepts a word starting in the last fifth of
// the writing area.
int IsUnderBarPos(int e, int n, const VRKINK *ink) {
  const Extents x = Of(e, n, ink);
  const int hw = x.wb - x.wt;
  if (3 * hw < 5 * (x.rt - x.wt) && x.rt < x.rb && hw > 10 && 5 * (x.rb - x.rt) < hw) return 1;
  return 4 * (x.ab - x.at) < 5 * (x.wt - x.at) ? 1 : 0;
}

// Returns 3 when the run is the whole word, otherwise 0 to 2 by growing height. A double quote
// (0x22) is measured even when it is the whole word.
int GetSizeType(int e, int n, const VRKINK *ink, uint16_t code) {
  if (n >= ink->nStroke && code != 0x22) return 3;
  const Extents x = Of(e, n, ink);
  const int h = x.rb - x.rt, hw = x.wb - x.wt, ha = x.ab - x.at;
  if (h < 2 * hw / 5 || h < ha / 5) return 0;
  if (h < 2 * hw / 3 || h < ha / 7) return 1;
  return 2;
}

// Only y is examined: no tested step may go back more than 3 against the direction from first to
// last point. Strokes of up to three points pass outright.
int RUNON_IsStraightLineX(const VRKINK *ink, int stroke) {
  const int a = ink->strokeStart[stroke], b = ink->strokeStart[stroke + 1];
  if (b - a <= 3) return 1;
  const int dir = ink->points[b - 1].y - ink->points[a].y;
  for (int i = a + 2; i < b; i++) {
    const int dy = ink->points[i].y - ink->points[i - 1].y;
    if (dir > 0 && dy < -3) return 0;
    if (dir < 0 && dy > 3) return 0;
    if (dir == 0 && (dy > 3 || dy < -3)) return 0;
  }
  return 1;
}

// The mark must end by the box's right edge, stay in its upper half and measure under six tenths
// of its height both ways. Dot-sized marks pass at once; larger ones must also be straight.
int RUNON_IsLeftSideUmlaut(const VRKINK *ink, int stroke, const KRECT *box) {
  const KRECT s = StrokeBox(ink, stroke, stroke + 1);
  if (s.right > box->right || s.bottom > (box->top + box->bottom) / 2) return 0;
  const int bh = Max(box->bottom - box->top, 1);
  const int w = s.right - s.left, h = s.bottom - s.top;
  if (w * 10 / bh >= 6 || h * 10 / bh >= 6) return 0;
  if (w <= 2 && h <= 3) return 1;
  return RUNON_IsStraightLineX(ink, stroke);
}

// Only the direction between the two centres counts, within 30 degrees of 90; the size and
// distance of the mark are not tested.
int RUNON_IsTopSideUmlaut(const VRKINK *ink, int stroke, const KRECT *box) {
  const KRECT s = StrokeBox(ink, stroke, stroke + 1);
  const KPOINT c{static_cast<int16_t>((box->left + box->right) / 2),
                 static_cast<int16_t>((box->top + box->bottom) / 2)};
  const KPOINT m{static_cast<int16_t>((s.left + s.right) / 2),
                 static_cast<int16_t>((s.top + s.bottom) / 2)};
  const int a = newGetTwoPtAngle(&c, &m);
  return a >= 60 && a <= 120 ? 1 : 0;
}

namespace {

const uint16_t kTopMarked[] = {0x399, 0x39F, 0x3A5, 0x3B1, 0x3B5, 0x3B7, 0x3B9,
                               0x3BF, 0x3C5, 0x3C9, 0x406, 0x415, 0x418, 0x41A,
                               0x423, 0x435, 0x438, 0x43A, 0x443, 0x456};
const uint16_t kLeftMarked[] = {0x391, 0x395, 0x397, 0x399, 0x39F,
                                0x3A5, 0x3A9, 0x3B5, 0x3B9, 0x3BF};
// Consulted only for letters already in one of the two lists above, so a code added here alone has
// no effect.
const uint16_t kTwoMarks[] = {0x399, 0x3A5, 0x406, 0x415, 0x435, 0x456};
const uint16_t kMarkedLetters[] = {0x386, 0x388, 0x389, 0x38A, 0x38C, 0x38E, 0x38F, 0x390, 0x401,
                                   0x407, 0x40C, 0x40E, 0x419, 0x439, 0x451, 0x457, 0x45C, 0x45E};

}  // namespace

int RUNON_HasTopSideUmlaut(uint16_t code) {
  return In(kTopMarked, sizeof(kTopMarked) / 2, code) ? 1 : 0;
}

int RUNON_HasLeftSideUmlaut(uint16_t code) {
  return In(kLeftMarked, sizeof(kLeftMarked) / 2, code) ? 1 : 0;
}

// Iota and upsilon (0x3B9, 0x3C5) allow three marks because they can carry two dots and an accent
// together.
int RUNON_GetMaxUmlautNum(uint16_t code) {
  if (!RUNON_HasTopSideUmlaut(code) && !RUNON_HasLeftSideUmlaut(code)) return 0;
  if (In(kTwoMarks, sizeof(kTwoMarks) / 2, code)) return 2;
  if (code == 0x3B9 || code == 0x3C5) return 3;
  return 1;
}

int RUNON_IsUmlautChar(uint16_t code) {
  if ((code >= 0x3AA && code <= 0x3B0) || (code >= 0x3CA && code <= 0x3CE)) return 1;
  return In(kMarkedLetters, sizeof(kMarkedLetters) / 2, code) ? 1 : 0;
}

// Measures to the sampled points, not to the segments between them. On a tie the earliest index
// wins, and index may be null.
int GetMinDistPtToStroke(const KPOINTB *point, const STROKEFET *fet, int *index) {
  int best = 0x7FFFFFFF, at = 0;
  for (int i = 0; i < kFetPoints; i++) {
    const int d = newGetPointDistB(point, &fet->points[i]);
    if (d < best) best = d, at = i;
  }
  if (index != nullptr) *index = at;
  return best;
}

int GetIdxOfCands(uint16_t code, int n) {
  for (int i = 0; i < n && i < kRunOnPaths; i++) {
    if (_curRes[i].code == code) return i;
  }
  return -1;
}

// Compacts both arrays in place, keeping order and the pairing of code with info. Both need
// kMaxCands entries; removing b from a, b, c leaves a, c, then kNoCode with info 0.
void RemoveCands(uint16_t *codes, uint16_t *infos, const uint16_t *list, int m) {
  int out = 0;
  for (int i = 0; i < kMaxCands; i++) {
    if (In(list, m, codes[i])) continue;
    codes[out] = codes[i];
    infos[out] = infos[i];
    out++;
  }
  for (; out < kMaxCands; out++) codes[out] = kNoCode, infos[out] = 0;
}

// Takes the last letter of the first path in the row k + 1 before that of stroke e. The row counts
// back from a capped index, but end uses the real stroke number. The outputs may already be
// written when the final check returns 0, so they are valid only on 1.
int RUNON_GetPrevRecogedInfo(int e, int k, uint16_t *code, int *strokes) {
  const int t = e < kRunOnRows - 1 ? e : kRunOnRows - 1;
  const int row = t - k - 1;
  const int end = e - k - 1;  // the stroke the letter ends at
  if (row < 0 || end < 0 || _pppRes == nullptr) return 0;
  const RUNONPATH &p = *_pppRes[row][0];
  int n = 0;
  while (n < kMaxPathLetters && p.codes[n] != 0 && p.codes[n] != kNoCode) n++;
  if (n == 0) return 0;
  *code = p.codes[n - 1];
  *strokes = p.strokes[n - 1];
  return *code != 0 && end - *strokes + 1 >= 0 ? 1 : 0;
}

// Stroke e is the candidate mark, and the letter is what was recognised just before it. For a
// letter at 0..90 the mark must start below 60 with a horizontal gap of at most 18.
int RUNON_IsLatinCedilla(const VRKRC *ctx, int e, const VRKINK *ink) {
  uint16_t code = 0;
  int strokes = 0;
  if (!RUNON_GetPrevRecogedInfo(e, 0, &code, &strokes) || !RUNON_HasLatinCedilla(ctx, code))
    return 0;
  const KRECT letter = StrokeBox(ink, e - strokes, e);
  const KRECT mark = StrokeBox(ink, e, e + 1);
  return letter.top + 2 * letter.bottom < 3 * mark.top &&
                 5 * Gap(letter, mark) < letter.bottom - letter.top + 1
             ? 1
             : 0;
}

// Only Cyrillic sha (0x428, 0x448) is restricted. Flag 0x100 demands es then i, 0x200 the reverse,
// and 0x100 is checked first; without either flag any pair passes.
int RUNON_CyrillicIsCompositable(uint16_t prev, uint16_t cur, uint16_t code, uint16_t info) {
  if (code != 0x428 && code != 0x448) return 1;
  const bool prevC = prev == 0x441 || prev == 0x421, prevI = prev == 0x438 || prev == 0x418;
  const bool curC = cur == 0x441 || cur == 0x421, curI = cur == 0x438 || cur == 0x418;
  if (info & 0x100) return prevC && curI ? 1 : 0;
  if (info & 0x200) return prevI && curC ? 1 : 0;
  return 1;
}

// A row with a stroke count of 0 matches any n. The null returned for no match can go straight to
// RUNON_GetPossibility, which answers 0.
const CYRILDECISION *RUNON_GetDecisionInfo(uint16_t code, int n) {
  for (const CYRILDECISION *r = CyrilDecisionInfo; r->code != kNoCode; r++) {
    if (r->code == code && (r->strokes == 0 || r->strokes == n)) return r;
  }
  return nullptr;
}

// Smaller ratios score higher: with limits 2 and 3, a ratio of 2 gives 2, 3 gives 1 and 4 gives 0.
int RUNON_GetPossibility(const CYRILDECISION *record, int ratio) {
  if (record == nullptr || record->kind != 1) return 0;
  if (ratio <= record->low) return 2;
  return ratio <= record->high ? 1 : 0;
}

// The default limit grows with the stroke count, so two strokes give 630; the listed letters have
// fixed, tighter limits.
int RUNON_CyillicGetDistTh(uint16_t code, int n) {
  switch (code) {
    case 0x416:
    case 0x425:
    case 0x430:
    case 0x436:
    case 0x445:
      return 450;
    case 0x41C:
    case 0x43C:
      return 500;
    default:
      return 80 * n + 470;
  }
}

int RUNON_CyillicGetInternalGapTh(uint16_t code, int h) {
  switch (code) {
    case 0x410:
    case 0x416:
    case 0x430:
    case 0x436:
      return h / 10;
    case 0x428:
    case 0x448:
      return 0;
    default:
      return h / 5;
  }
}

// Three-stroke pi gets 800 instead of the 710 the general formula would give.
int RUNON_GreekGetDistTh(uint16_t code, int n) {
  if (code == 0x3B1) return 550;
  if (code == 0x3C0 && n == 3) return 800;
  return 80 * n + 470;
}

int RUNON_GreekGetInternalGapTh(uint16_t code, int h) {
  return code == 0x397 || code == 0x3B1 ? h / 10 : h / 5;
}

int RUNON_GreekGetDistPenalty(uint16_t code) {
  return code == 0x399 || code == 0x3B6 || code == 0x3B9 || code == 0x3BE ? 300 : 400;
}

namespace {

// Maps a percentage onto a square centred on the stroke's box, with the longer side as its size,
// so x and y share one scale. For a box 40 wide from 0 and 100 tall, x value 50 gives 20 and 0
// gives -30, outside the box itself.
int FetPos(const ENGDATA *engdata, int stroke, int value, bool x) {
  const ENGBOX &b = engdata->stroke[stroke].box;
  const int w = Max(b.right - b.left, 1), h = Max(b.bottom - b.top, 1);
  const int size = Max(w, h);
  const int centre = x ? (b.left + b.right) / 2 : (b.top + b.bottom) / 2;
  return centre - size / 2 + value * size / 100;
}

}  // namespace

int PosX(const ENGDATA *engdata, int stroke, int value) {
  return FetPos(engdata, stroke, value, true);
}

int PosY(const ENGDATA *engdata, int stroke, int value) {
  return FetPos(engdata, stroke, value, false);
}

// Looks at how far the first four points reach left of the starting point. A start at 40 with a
// minimum of 28 differs by 12 and gives 'f'; up to 10 stays 'H'.
uint16_t RUNON_Pair_fl_from_H(const STROKEFET *fet) {
  int low = fet->points[0].x;
  for (int i = 1; i < 4; i++) low = Min(low, fet->points[i].x);
  return fet->points[0].x - low <= 10 ? 'H' : 'f';
}

}  // namespace hwr
