// Deciders of the case-pair group: letters whose two cases, or whose small
// form and a capital neighbour, look alike (S/s/g, U/u/w, c/L, h/b/L/e, ...).
#include <stdlib.h>

#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// First point after k's run of equal coordinates, -1 when the run ends the
// stroke.
int AfterRun(const STROKEFET &s, int k, Axis axis) {
  auto v = [&](int i) { return axis == Axis::kX ? X(s, i) : Y(s, i); };
  for (int i = k + 1; i < kFetPoints; i++) {
    if (v(i) != v(k)) return i;
  }
  return -1;
}

// Clamps i to the ink, so looking two points past either end reads the end point itself. n must be
// at least 1; with no points the caller's loop is empty.
int InkY(const INKC &ink, int n, int i) {
  if (i < 0) i = 0;
  if (i >= n) i = n - 1;
  return ink.points[i].y;
}

}  // namespace

int pair_n_from_D(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  return X(s, 11) - X(s, LowestIdx(s, 0, 7)) > 20 ? 'n' : 'D';
}

// 'M' here means that the reading may stand; the caller acts only on kNoCode. Ink narrower than
// 10/9 of its height passes at once, otherwise all four strokes must be straight. Without
// _pcvtData both sizes are 0 and the straightness test decides.
int confirm_MW4(const STROKEFET *fet) {
  const int w = _pcvtData != nullptr ? _pcvtData->box.width : 0;
  const int h = _pcvtData != nullptr ? _pcvtData->box.height : 0;
  if (9 * w < 10 * h) return 'M';
  for (int k = 0; k < 4; k++) {
    if (!vrkIsStraightLine(&fet[k], 16)) return kNoCode;
  }
  return 'M';
}

// A middle peak that stays lower than the end of the stroke makes a w. The feature points are
// tried first, against point 9; then the middle third of the raw ink, comparing two points each
// way so that a peak of two equal samples still counts.
int pair_w_from_u_1(const INKC *ink, const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  for (int m = 2; m <= 8; m++) {
    if (Y(s, m) < Y(s, m - 1) && Y(s, m) < Y(s, m + 1) && Y(s, m) > Y(s, 9)) return 'w';
  }
  if (ink == nullptr) return 'u';
  int n = ink->nPoint;
  if (n > kMaxInkCPoints) n = kMaxInkCPoints;
  for (int i = n / 3; i < 2 * n / 3; i++) {
    const int y = InkY(*ink, n, i);
    const bool above = y < InkY(*ink, n, i - 1) || y < InkY(*ink, n, i - 2);
    const bool below = y < InkY(*ink, n, i + 1) || y < InkY(*ink, n, i + 2);
    if (above && below && y > InkY(*ink, n, n - 2)) return 'w';
  }
  return 'u';
}

int PAIR_b_from_h_4(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  return X(s, RightmostIdx(s, 6, 11)) - X(s, 11) < 16 ? 'h' : 'b';
}

// Returns a penalty for the caller to add to the top distance, not a code: 0 if points 6 to 10
// hold a local top, flat ones included, else 250.
int PAIR_confirm_1stk_h_20(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  for (int n = 6; n <= 10; n++) {
    if (Y(s, n - 1) >= Y(s, n) && Y(s, n) <= Y(s, n + 1)) return 0;
  }
  return 250;
}

// Takes the last foot a among points 4 to 8 and the last local top c after it. An h needs a climb
// of more than 14 between them: a foot at 80 and an arch at 60 give 20, so h.
int pair_L_from_h_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int a = -1, c = -1;
  for (int k = 4; k <= 8; k++) {
    if (Y(s, k) > Y(s, k + 1) && Y(s, k) >= Y(s, k - 1)) a = k;
  }
  if (a < 0) return 'L';
  for (int k = a + 1; k <= 10; k++) {
    if (Y(s, k) <= Y(s, k - 1) && Y(s, k) <= Y(s, k + 1)) c = k;
  }
  return c >= 0 && Y(s, a) - Y(s, c) > 14 ? 'h' : 'L';
}

int pair_e_from_L(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  // A turn compares k with its predecessor and with the first differing value after it, so a flat
  // extreme counts at its first point. A run that reaches the stroke's end is no turn.
  auto turn = [&](int k, Axis axis, bool right) {
    const int next = AfterRun(s, k, axis);
    if (next < 0) return false;
    auto v = [&](int i) { return axis == Axis::kX ? X(s, i) : Y(s, i); };
    return right ? v(k) > v(k - 1) && v(k) > v(next) : v(k) < v(k - 1) && v(k) < v(next);
  };
  int a = -1, c = -1, h = -1;
  for (int k = 1; k <= 4 && a < 0; k++) {
    if (turn(k, Axis::kX, true)) a = k;
  }
  if (a < 0) return 'L';
  for (int k = a; k <= 7; k++) {
    if (k >= 1 && turn(k, Axis::kY, false)) c = k;
  }
  if (c < 0) return 'L';
  for (int k = c; k <= 9; k++) {
    if (k >= 1 && turn(k, Axis::kX, false)) h = k;
  }
  return h >= 0 && X(s, a) - X(s, h) > 19 ? 'e' : 'L';
}

int pair_D_from_n_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[1];
  if (X(s, RightmostIdx(s, 6, 11)) - X(s, 11) < 16) return 'n';
  return X(s, 11) - X(fet[0], 11) >= 20 ? 'n' : 'D';
}

// The second stroke must dip at least 6 below its start and then climb more than 10 to read as M.
int pair_M_from_n_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[1];
  const int j = LowestIdx(s, 0, 5);
  const int b = Y(s, j), c = Y(s, TopmostIdx(s, j, 10));
  return b - c <= 10 || b - Y(s, 0) < 6 ? 'n' : 'M';
}

int pair_B_from_n_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[1];
  const int a = FarthestIdx(s, 3, 6, Pt(s, 0), 135, true);
  const int e = FarthestIdx(s, 9, 11, Pt(s, 0), 30, false);
  for (int k = a + 1; a >= 0 && e >= 0 && k < e - 1; k++) {
    if (abs(TurnAt(s, k - 1, k, k + 1)) > 90 && SenseOf(s, k - 1, k, k + 1) < 0) return 'B';
  }
  return 'n';
}

// The first turn of 151 or more among points 3 to 7 decides, by the current top; for g, a corner
// within half the box width of the start stays g. No such turn gives s, even when top was g.
int pair_y_from_s_4(const INKC *, const STROKEFET *fet, int top) {
  const STROKEFET &s = fet[0];
  for (int k = 3; k <= 7; k++) {
    if (TurnAt(s, k - 1, k, k + 1) < 151) continue;
    if (top == 's') return 'y';
    if (top == 'g') return BoxOf(s).width() / 2 >= abs(X(s, k) - X(s, 0)) ? 'g' : 'y';
    return 's';
  }
  return 's';
}

namespace {

// The features of a U against a V: how much the arms narrow (h) and how far
// the bottom lies from the start (l) and from the end (r).
struct UV {
  int h, l, r;
};

// b and e are the tops of the two arms. With arm tops at x 20 and 80 and the points two steps
// inward at 28 and 70, h = 60 - 42 = 18.
UV UVOf(const STROKEFET &s) {
  const int b = TopmostIdx(s, 0, 3);
  int e = 11;
  for (int k = 10; k >= 8; k--) {
    if (Y(s, k) < Y(s, e)) e = k;
  }
  const int m = LowestIdx(s, 0, 11);
  return UV{(X(s, e) - X(s, b)) - (X(s, e - 2) - X(s, b + 2)), X(s, m - 1) - X(s, b),
            X(s, e) - X(s, m + 1)};
}

}  // namespace

// An offset l or r above 19 makes v easier to reach: h above 2 is then enough, while otherwise it
// takes h above 7.
int pair_U_from_V_1(const STROKEFET *fet) {
  const UV f = UVOf(fet[0]);
  if (f.l > 19 || f.r > 19) return f.h > 2 || f.l > 30 || f.r > 30 ? 'v' : 'U';
  return f.h > 7 ? 'v' : 'U';
}

int pair_v_from_u(const STROKEFET *fet) {
  const UV f = UVOf(fet[0]);
  if (f.l > 19 || f.r > 19) {
    if (f.h > 2) return _ucMinModels[0];
    return f.l <= 30 && f.r <= 30 ? 'u' : 'v';
  }
  return f.h < 8 ? 'u' : 'v';
}

int pair_o_from_G(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int i = 11;
  for (int k = 8; k <= 10; k++) {
    if (abs(TurnAt(s, k - 1, k, k + 1)) >= 120) {
      i = k;
      break;
    }
  }
  if (Y(s, i) < 28) return 'o';
  if (i < 11 || Y(s, 11) > 35) return _ucMinModels[0];
  return abs(TurnAt(s, 8, 9, 10)) < 50 && abs(TurnAt(s, 9, 10, 11)) < 50 ? 'o' : _ucMinModels[0];
}

// b and e are extremes along two opposite slants, b among the first five points. A point between
// them more than 900 off their chord on the negative side makes y. A chord that is steep, or has
// no point inside it, keeps the current top.
int pair_J_from_y_1(const VRKRC *rc, const INKC *ink, const STROKEFET *) {
  ResampleFor(rc, ink, true);
  const KPOINT o{50, 50};
  int b = 0, e = 0, bv = 0, ev = 0;
  for (int k = 0; k <= 7; k++) {
    const KPOINT q = ResampledPt(0, k);
    const int vb = vrkGetXDist16(-60, &o, &q), ve = vrkGetXDist16(60, &o, &q);
    if (k <= 4 && (k == 0 || vb < bv)) {
      b = k;
      bv = vb;
    }
    if (k == 0 || ve > ev) {
      e = k;
      ev = ve;
    }
  }
  const KPOINT qb = ResampledPt(0, b), qe = ResampledPt(0, e);
  if (e - b > 1 && qe.x != qb.x) {
    const int slope = 100 * (qe.y - qb.y) / (qe.x - qb.x);
    if (abs(slope) <= 200) {
      for (int k = b + 1; k < e; k++) {
        const KPOINT q = ResampledPt(0, k);
        if (vrkGetYDist16(static_cast<int16_t>(slope), &qb, &q) < -900) return 'y';
      }
      return 'J';
    }
  }
  return _ucMinModels[0];
}

// Passes the start hook, finds the corner i, then checks the stem from st to i and the base from i
// to e for bowing; in each, the first point beyond a limit decides. fallback is returned only when
// the hook leaves no room for a corner.
int pair_L_from_C_1(const STROKEFET *fet, int fallback) {
  const STROKEFET &s = fet[0];
  int st = 0;
  FindStartHookByAng(fet, 3, &st, 85);
  if (X(s, st) - BoxOf(s).minX < 15) return 'L';
  if (st + 1 > 9) return fallback;
  const KPOINTB centre{50, 50};
  int i = st + 1;
  KPOINTB pi = Pt(s, i);
  int best = vrkGetXDist(100, &centre, &pi);
  for (int k = st + 2; k <= 9; k++) {
    const KPOINTB p = Pt(s, k);
    const int v = vrkGetXDist(100, &centre, &p);
    if (v <= best) {
      best = v;
      i = k;
    }
  }
  if (Y(s, st) == Y(s, i)) return 'c';
  const int l = 100 * (X(s, st) - X(s, i)) / (Y(s, st) - Y(s, i));
  if (abs(l) > 150) return 'c';
  const KPOINTB ps = Pt(s, st);
  for (int k = st + 1; k < i; k++) {
    const KPOINTB p = Pt(s, k);
    const int d = vrkGetXDist(static_cast<int16_t>(l), &ps, &p);
    if (d < -1250) return 'c';
    if (d > 1100) return 'L';
  }
  int e = 11;
  FindEndHookByAng(fet, 10, &e, 65);
  if (X(s, i) == X(s, e)) return 'c';
  const int t = 100 * (Y(s, i) - Y(s, e)) / (X(s, i) - X(s, e));
  if (abs(t) > 200) return 'c';
  const KPOINTB p0 = Pt(s, i);
  for (int k = i + 1; k < e; k++) {
    const KPOINTB p = Pt(s, k);
    const int d = vrkGetYDist(static_cast<int16_t>(t), &p0, &p);
    if (d <= -1201) return 'c';
    if (d > 750) return 'L';
  }
  return 'L';
}

}  // namespace hwr
