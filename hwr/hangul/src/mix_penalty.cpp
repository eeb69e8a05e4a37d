// The shape penalty of the pairwise stage: a letter, digit or symbol top
// whose template carries the penalty mark, but whose strokes do not have
// that character's shape, has every distance of its list raised, so that a
// recogniser of another class (Hangul syllables, the letters of a digit
// list) can win over it when the lists are merged.
#include <stdlib.h>

#include <initializer_list>

#include "hwr/decider_points.h"
#include "hwr/deciders.h"
#include "hwr/geometry.h"
#include "hwr/hangul_mix.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

constexpr uint16_t kPenaltyMark = 0x40;

// What the rules of one top read: the strokes' feature points, the stroke
// count of the ink, the context's option and mode bits and the top's model
// information.
struct Shape {
  // One entry per ink stroke is expected here. F() checks no index, so a rule may read F(1) or
  // F(2) just because its table row demands that many strokes.
  const STROKEFET *fet;
  int strokes;
  uint32_t opt, mode;
  uint16_t info;
  const STROKEFET &F(int k) const { return fet[k]; }
};

// ext(): the point of first..last farthest above (max) or below the line at
// angle a through point 0; bulge(): the depth of the deepest bulge, 0 when
// there is none.
int Ext(const STROKEFET &s, int first, int last, int a, bool max) {
  return max ? MaxAt(s, first, last, a) : MinAt(s, first, last, a);
}
// A negative depth from BulgeDepth becomes 0, so the rules can add depths and compare them with
// limits without a separate test for a missing bulge.
int Bulge(const STROKEFET &s, int f, int l, int side, int *at = nullptr) {
  const int d = BulgeDepth(s, f, l, side, at);
  return d < 0 ? 0 : d;
}
// The rules treat a negative index as a point that was not found. They pass -1 along their chained
// searches and call this before using the indexes on the stroke; a failure there gives penalty 0,
// since the shape could not be judged.
bool Found(std::initializer_list<int> idx) {
  for (int i : idx) {
    if (i < 0) return false;
  }
  return true;
}

int Plus(const Shape &c) {
  const STROKEFET &a = c.F(0), &b = c.F(1);
  const int ta = Y(a, TopmostIdx(a, 0, 11)), tb = Y(b, TopmostIdx(b, 0, 11));
  // With equal tops neither stroke can be picked as the upper one, so the rule settles on 200
  // before the choice below.
  if (ta == tb) return 200;
  const STROKEFET &t = ta < tb ? a : b;
  if (X(t, 11) < X(t, RightmostIdx(t, 6, 11)) - 15) return 200;
  int e = Y(c.F(1), 0);
  for (int k = 1; k < kFetPoints; k++) e = Y(t, k) < e ? Y(t, k) : e;
  // The start may lie below e by at most a quarter of the drop from e to the end. With e 10, start
  // 30 and end 70, 20 exceeds 60 / 4 = 15 and the penalty is 400.
  return Y(t, 0) - e > (Y(t, 11) - e) / 4 ? 400 : 0;
}

int One(const Shape &c) {
  const STROKEFET &s = c.F(0);
  const int a = Ext(s, 0, 2, 0, true), b = Ext(s, 9, 11, 0, true);
  if (!Found({a, b})) return 0;
  if (Bulge(s, a, b, 0) > 15 || Bulge(s, a, b, 1) > 15) return 200;
  // Directions 241 to 299 inclusive pass; 240 or 300 costs 400.
  const int dir = DirOf(s, a, b);
  return dir < 241 || dir > 299 ? 400 : 0;
}

int Three(const Shape &c) {
  return MIXPEN_Confirm_3_1stk(&c.F(0));
}

int Five(const Shape &c) {
  return Bulge(c.F(0), 2, 11, 1) > 4 ? 0 : 400;
}

int CapB(const Shape &c) {
  return MIXPEN_Confirm_3_1stk(&c.F(1));
}

int LetterC(const Shape &c) {
  const STROKEFET &s = c.F(0);
  const int l = Ext(s, 0, 2, 90, true);
  const int l2 = l < 0 ? -1 : Ext(s, l, l + 2, 180, true);
  const int r = Ext(s, 9, 11, 90, true);
  const int r2 = r < 0 ? -1 : Ext(s, r - 2, r, 180, false);
  // Each end is located twice, at two angles. If the two answers are more than one point apart the
  // end is ambiguous, and the rule gives no penalty instead of measuring from a doubtful point.
  if (!Found({l, l2, r, r2}) || abs(l - l2) > 1 || abs(r - r2) > 1) return 0;
  return Bulge(s, l, r, 0) > 34 ? 0 : 200;
}

int CapG(const Shape &c) {
  return c.info & 0x10 ? 200 : 0;
}

int CapH2(const Shape &c) {
  const STROKEFET &s = c.F(0);
  const int a = Ext(s, 9, 11, 90, true);
  const int b = a < 0 ? -1 : Ext(s, 3, a, 150, false);
  if (!Found({a, b})) return 0;
  return Bulge(s, b, a, 1) > 2 ? 0 : 400;
}

int CapH3(const Shape &c) {
  int sum = 0;
  for (int k = 0; k < 3; k++) {
    // Both sides are added, so a wavy stroke counts as well as a bent one. Stroke totals of 35, 25
    // and 10 add 400, 200 and 0, giving 600; the most possible is 1200.
    const int t = Bulge(c.F(k), 0, 11, 1) + Bulge(c.F(k), 0, 11, 0);
    sum += t > 30 ? 400 : t > 20 ? 200 : 0;
  }
  return sum;
}

int CapJ(const Shape &c) {
  const STROKEFET &s = c.F(0);
  if (Bulge(s, 0, 11, 1) <= 5) return 200;
  const int a1 = Ext(s, 0, 2, 90, false);
  int a3 = a1 < 0 ? -1 : Ext(s, a1, a1 + 2, 135, true);
  int a2 = Ext(s, 5, 11, 45, true);
  a3 = a3 < 0 ? -1 : Ext(s, a3, a3 + 2, 100, true);
  a2 = a2 < 0 ? -1 : Ext(s, a2 - 2, a2, 90, true);
  if (!Found({a1, a2, a3})) return 0;
  int m = -1;
  const int depth = Bulge(s, a3, a2, 0, &m);
  if (depth < 9 || m < 0) return 0;
  const int d13 = DistOf(s, a1, a3);
  // a3 is searched from a1 onward and may coincide with it. This guards the division below, and
  // also the a3 - 1 further down: a3 can be 0 only when a1 is 0 too, which makes the distance 0.
  if (d13 == 0) return 0;
  if (SenseOf(s, a1, a3, m) / d13 + Bulge(s, a1, a3, 1) <= 14) return 0;
  if (abs(TurnAt(s, a3 - 1, a3, a3 + 1)) > 150) return 0;
  // Depths under 9 have already returned, so exactly 9 gives 100 and anything deeper gives 200.
  return depth <= 9 ? 100 : 200;
}

// The deepest side-0 point of points 1..9 of the lower stroke (9 when none)
// and the side-1 bulge from there to its end.
int LowerTail(const Shape &c) {
  const STROKEFET &s = c.F(GetBotStrokeIdx(c.fet));
  int m = 9;
  // A negative depth means there is no point to start from, so m is put back to 9 whatever the
  // call left in it.
  if (BulgeDepth(s, 1, 9, 0, &m) < 0) m = 9;
  return Bulge(s, m, 11, 1);
}

int CapT(const Shape &c) {
  return LowerTail(c) > 13 ? 200 : 0;
}

// The allowed start offset depends on the second stroke's direction. Starting 10 to the right of
// the first stroke's start is penalised when the second stroke runs leftward or straight down
// (limit 14), but not when it runs rightward (limit 2).
int CapY(const Shape &c) {
  const int s = X(c.F(1), 0), d = s - X(c.F(0), 0);
  const bool leftward = s >= X(c.F(1), 11);
  return (leftward && d <= 14) || (!leftward && d <= 2) ? 200 : 0;
}

int LetterZ(const Shape &c) {
  const STROKEFET &s = c.F(0);
  // Each corner is searched only after the previous one, which keeps the three in stroke order.
  // The limits 3, 6 and 9 leave each later search at least one point.
  const int a = Ext(s, 0, 3, 70, false);
  const int b = a < 0 ? -1 : Ext(s, a + 1, 6, 130, true);
  const int e = b < 0 ? -1 : Ext(s, b + 1, 9, 135, false);
  if (!Found({a, b, e})) return 0;
  const int d = Bulge(s, a, b, 1) + Bulge(s, b, e, 1);
  return d > 20 ? 200 : d >= 13 ? 100 : 0;
}

int LetterA(const Shape &c) {
  const STROKEFET &s = c.F(0);
  const int n = Ext(s, 3, 9, 135, false);
  if (n < 0) return 0;
  for (int i = 0; i < n; i++) {
    // Segments before point n are tested against those from n on, looking for a closed loop. The
    // segment ending at n skips the one starting there, because they share point n and would meet
    // without forming a loop.
    for (int u = i == n - 1 ? n + 1 : n; u <= 9; u++) {
      const KPOINTB a1 = Pt(s, i), a2 = Pt(s, i + 1), b1 = Pt(s, u), b2 = Pt(s, u + 1);
      if (!vrkIsCrossing(&a1, &a2, &b1, &b2)) continue;
      KPOINTB x;
      if (!vrkGetIntersectPt(&a1, &a2, &b1, &b2, &x)) return 0;
      const KPOINTB pn = Pt(s, n);
      int largest = 0;
      for (int k = i; k <= n - 1; k++) {
        const KPOINTB pk = Pt(s, k);
        const int t = vrkRecClockwiseB(&x, &pk, &pn);
        // The first value seeds the maximum, so an all-negative set is not masked by the initial
        // 0.
        largest = k == i || t > largest ? t : largest;
      }
      // The limit grows with the distance from n to the crossing, so the test does not depend on
      // that length alone. The first crossing found decides the result.
      return largest < 20 * newGetPointDistB(&pn, &x) ? 200 : 0;
    }
  }
  // No crossing means the stroke closes no loop, which is penalised.
  return 200;
}

int LetterB(const Shape &c) {
  return c.info & 0x2 ? 200 : 0;
}

int LetterG(const Shape &c) {
  const STROKEFET &s = c.F(0);
  const int a = Ext(s, 1, 3, 0, true);
  const int b = a < 0 ? -1 : Ext(s, a + 1, a + 2, 90, false);
  // This rejects a missing b and keeps b - 1 and b + 1 inside the stroke's points for the turn
  // test.
  if (b < 1 || b > 10) return 0;
  return SenseOf(s, b - 1, b, b + 1) > 0 ? 200 : 0;
}

int LetterL(const Shape &c) {
  const STROKEFET &s = c.F(0);
  const int a = Ext(s, 0, 2, 0, true), b = Ext(s, 9, 11, 0, false);
  if (!Found({a, b})) return 0;
  return Bulge(s, a, b, 1) > 20 || Bulge(s, a, b, 0) > 20 ? 200 : 0;
}

int LetterS(const Shape &c) {
  const STROKEFET &s = c.F(0);
  const int a = Ext(s, 0, 1, 135, true), b = Ext(s, 3, 7, 100, false);
  if (!Found({a, b})) return 0;
  return Bulge(s, a, b, 1) >= 11 ? 200 : 0;
}

// Two independent checks are added, up to 500. Their option and mode tests sit here because the
// table row for 't' applies unconditionally.
int LetterT(const Shape &c) {
  int sum = 0;
  if (c.opt & 0x20) sum += LowerTail(c) >= 14 ? 200 : 0;
  if (c.mode & 0x10000030) {
    const int low = GetBotStrokeIdx(c.fet);
    const STROKEFET &s = c.F(low), &o = c.F(low == 0 ? 1 : 0);
    const int a = Ext(s, 0, 2, 30, true), b = Ext(o, 0, 11, 90, true), e = Ext(o, 0, 11, 90, false);
    if (Found({a, b, e})) {
      // The other stroke is reduced to a straight chord between its two extremes, and must cross
      // the chord from a to a + 5. As a is at most 2, a + 5 stays within the stroke.
      const KPOINTB a1 = Pt(s, a), a2 = Pt(s, a + 5), b1 = Pt(o, b), b2 = Pt(o, e);
      if (!vrkIsCrossing(&a1, &a2, &b1, &b2)) sum += 300;
    }
  }
  return sum;
}

int LetterX(const Shape &c) {
  const STROKEFET &s = c.F(1);
  const int a = Ext(s, 0, 3, 0, true), b = Ext(s, 9, 11, 0, false);
  if (!Found({a, b})) return 0;
  return Bulge(s, a, b, 0) > 19 ? 0 : 400;
}

int LetterY(const Shape &c) {
  return Bulge(c.F(0), 0, 11, 0) > 20 || Bulge(c.F(1), 0, 11, 1) >= 31 ? 200 : 0;
}

bool Opt20(const Shape &c) {
  return (c.opt & 0x20) != 0;
}

// The tops the penalty knows, the stroke count each row is for, when it
// applies, and its rule.
struct PenaltyRow {
  uint16_t top;
  int strokes;
  bool (*applies)(const Shape &);
  int (*rule)(const Shape &);
};
// Each pair of top and stroke count occurs once, so row order does not affect the result; 'H' has
// separate rows for two and three strokes.
const PenaltyRow kPenaltyRows[] = {
    {'+', 2, Opt20, Plus},
    {'1', 1, [](const Shape &c) { return (c.opt & 0x80) != 0; }, One},
    {'3', 1, [](const Shape &c) { return (c.opt & 0x18) != 0; }, Three},
    {'5', 2, [](const Shape &c) { return (c.opt & 0x238) || (c.mode & 0x10000031); }, Five},
    {'B', 2, Opt20, CapB},
    {'C', 1, [](const Shape &c) { return (c.opt & 0x80) != 0; }, LetterC},
    {'c', 1, [](const Shape &c) { return (c.opt & 0x80) != 0; }, LetterC},
    {'G', 1, Opt20, CapG},
    {'H', 2, [](const Shape &c) { return Opt20(c) || (c.mode & 0x30); }, CapH2},
    {'H', 3, [](const Shape &) { return true; }, CapH3},
    {'J', 1, Opt20, CapJ},
    {'T', 2, Opt20, CapT},
    {'Y', 2, Opt20, CapY},
    {'Z', 1, Opt20, LetterZ},
    {'z', 1, Opt20, LetterZ},
    {'a', 1, Opt20, LetterA},
    {'b', 1, Opt20, LetterB},
    {'g', 1, Opt20, LetterG},
    {'l', 1, Opt20, LetterL},
    {'s', 1, Opt20, LetterS},
    {'t', 2, [](const Shape &) { return true; }, LetterT},
    {'x', 2, [](const Shape &c) { return (c.opt & 0xB8) != 0; }, LetterX},
    {'y', 2, Opt20, LetterY},
};

}  // namespace

// Shared by '3' and by the second stroke of 'B'. Each end is found at a slanted angle and then
// refined among nearby points. A side-0 depth up to 2, or none, gives 200, 3 to 5 gives 100, and 6
// or more gives 0.
int MIXPEN_Confirm_3_1stk(const STROKEFET *stroke) {
  const STROKEFET &s = *stroke;
  int a = Ext(s, 0, 2, 135, true), b = Ext(s, 5, 11, 45, true);
  a = a < 0 ? -1 : Ext(s, a, a + 1, 100, true);
  b = b < 0 ? -1 : Ext(s, b - 2, b, 90, true);
  if (!Found({a, b})) return 0;
  const int d = BulgeDepth(s, a, b, 0);
  if (d <= 2) return 200;  // none, or hardly any
  return d <= 5 ? 100 : 0;
}

int MIXPAIR_AddShapePenalty(const VRKRC *rc, const INKC *inkc, ENGDATA *, STROKEFET *fet,
                            RCRESULT *result) {
  // The count is tested first, so cand[0] is not read from an empty list.
  if (result->count <= 0 || result->cand[0].code == kNoCode ||
      !(result->cand[0].info & kPenaltyMark) || fet == nullptr) {
    return 0;
  }
  const Shape c{fet, inkc->nStroke, rc->option, rc->recMode, result->cand[0].info};
  for (const PenaltyRow &row : kPenaltyRows) {
    if (row.top != result->cand[0].code || row.strokes != c.strokes || !row.applies(c)) continue;
    const int penalty = row.rule(c);
    if (penalty > 0) vrkAddResScore(result, penalty);
    // The first matching row ends the search even when its rule finds nothing to penalise. The
    // return value is the amount added, 0 when the list is left unchanged.
    return penalty;
  }
  return 0;
}

}  // namespace hwr
