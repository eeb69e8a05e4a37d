// Digit deciders that follow the directions, turns and reversals of one or
// two strokes.
#include <stdlib.h>

#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

int Sign(int v) {
  return (v > 0) - (v < 0);
}

bool In(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}

int Sharpest(const STROKEFET &s, int first, int end, int *index = nullptr) {
  int at = 11, angle = 360;
  GetMinAngle4ManyPtsB(s.points, first, end, &at, &angle);
  if (index != nullptr) *index = at;
  return angle;
}

bool Track(const STROKEFET &s, int first, int end, int mode, int *dir) {
  return IsCircularTrackB(s.points, first, end, dir, mode) != 0;
}

// Reversals of the x direction over the steps first..last-1; zero steps
// never count and the direction starts with the first non-zero step.
int XReversals(const STROKEFET &s, int first, int last) {
  int dir = 0, n = 0;
  for (int k = first; k < last; k++) {
    const int d = Sign(X(s, k + 1) - X(s, k));
    if (d == 0) continue;
    if (dir != 0 && d != dir) n++;
    dir = d;
  }
  return n;
}

// The larger of the two axis distances between first and last point, not the true length: dx 15
// and dy 30 give 30.
int EndSpan(const STROKEFET &s) {
  const int dy = abs(Y(s, 0) - Y(s, 11)), dx = abs(X(s, 0) - X(s, 11));
  return dy > dx ? dy : dx;
}

}  // namespace

// An '8' shows as x turning back with both neighbouring steps longer than a quarter of the width.
// For width 60 the limit is 15: steps 20 and -18 give '8', 20 and -10 are wobble.
int pair_0_from_8_4(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int w = BoxOf(s).width() / 4;
  for (int i = 2; i <= 9; i++) {
    const int a = X(s, i) - X(s, i - 1), b = X(s, i + 1) - X(s, i);
    if (Sign(a) * Sign(b) < 0 && abs(a) > w && abs(b) > w) return '8';
  }
  return '0';
}

// Counts direction changes per axis, with a zero step taken as growing. It takes two changes in y
// and three in x to confirm; otherwise the answer is kNoCode, not a rival digit.
int confirm_numeric_8(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  bool xUp = X(s, 1) >= X(s, 0), yUp = Y(s, 1) >= Y(s, 0);
  int xChanges = 0, yChanges = 0;
  for (int k = 1; k <= 10; k++) {
    const bool xr = X(s, k + 1) >= X(s, k), yr = Y(s, k + 1) >= Y(s, k);
    if (xr != xUp) xChanges++;
    if (yr != yUp) yChanges++;
    xUp = xr;
    yUp = yr;
  }
  return yChanges > 1 && xChanges > 2 ? '8' : kNoCode;
}

int pair_8_from_1_20(const STROKEFET *fet) {
  return EndSpan(fet[0]) >= 20 ? '1' : '8';
}

int pair_8_from_4_4(const STROKEFET *fet) {
  return EndSpan(fet[0]) >= 20 ? '4' : '8';
}

// Returns 0 for a refusal, which PairRec4GeneralNum tests; a turn sense of zero still confirms.
int confirm_number_2(const STROKEFET *fet) {
  return SenseOf(fet[0], 2, 3, 4) >= 0 ? '2' : 0;
}

int pair_1_from_2_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  // The corner search ends at the first of points 4 to 6 with y over 50, or else at point 7, so
  // the upper part is judged alone.
  const int a = Y(s, 4) > 50 ? 4 : Y(s, 5) > 50 ? 5 : Y(s, 6) > 50 ? 6 : 7;
  int m = 11;
  const int A = Sharpest(s, 2, a, &m);
  if (A == 360) return '2';
  if (A <= 14 && DirOf(s, m, m + 1) >= 231) return '1';
  int c = 0, e = 1;
  for (int k = 2; k <= 5; k++) {
    if (DirOf(s, k, k + 1) >= 181) {
      c = k;
      e = k + 1;
      break;
    }
  }
  // e is the point after the first step heading 181 or more, or 1 if steps 2 to 5 have none. With
  // no corner of 140 or sharper beyond it, the rest is nearly straight.
  if (Sharpest(s, e, 11) > 140) return '1';
  const int d3 = DirOf(s, c, c + 3);
  if (DirOf(s, c, c + 1) < 280 && d3 > 260 && d3 < 280 && A < 50) {
    // Seeded with 1 so that a track must report direction 0 to pass.
    int dir = 1;
    if (Track(s, 0, e, 1, &dir) && dir == 0) return '1';
  }
  const int f = DirOf(s, c, c + 2), g = DirOf(s, c + 2, c + 3);
  if (A < 30 && In(f, 261, 279) && In(g, 261, 279)) return '1';
  if (In(f, 266, 274) && In(g, 266, 274)) return '1';
  return A > 24 || GetTangentCnt(&s, c, 9) <= 3 ? '2' : '1';
}

int pair_9_from_3_1(const STROKEFET *fet) {
  int dir = 1;
  return Track(fet[0], 0, 4, 2, &dir) && dir == 0 ? '9' : '3';
}

// Walks back from point 9 to find a, then judges how well points 0 to a close. A gap D up to 24
// needs A over 100; up to 32, A over 60 will do if the corner K is at most 44. On a circular track
// D 30, A 70, K 40 give '9', but K 50 gives '4'.
int pair_9_from_4_1(const INKC *, const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int a = 10;
  for (int n = 9; n >= 5; n--) {
    if (DirOf(s, n, n - 1) > 180) {
      a = n;
      break;
    }
  }
  const int K = CornerAt(s, a);
  const int D = DistOf(s, 0, a);
  const int A = Sharpest(s, 1, a);
  if (GetLinkedTangentCnt(&s, 1, a) >= 2) return '4';
  const int d01 = DirOf(s, 0, 1);
  if (D <= 32 && DistOf(s, 0, 1) >= 13 && In(d01, 90, 179)) return '9';
  int dir = 0;
  const bool track = Track(s, 0, a, 1, &dir);
  if ((D <= 32 && A > 60 && track && K <= 44) || (D <= 24 && A > 100 && track)) return '9';
  return '4';
}

int pair_37_from_5_1(const STROKEFET *fet) {
  return abs(Y(fet[0], 2) - Y(fet[0], 0)) < 12 ? '5' : '3';
}

int pair_37_from_5_2(const STROKEFET *fet) {
  const int x0 = X(fet[1], 0);
  return abs(X(fet[0], 11) - x0) < abs(X(fet[0], 0) - x0) ? '7' : '5';
}

// A stroke whose topmost point is its start stays '5'. For '9' it must climb above the start by
// more than point i lies below it: start 30, top 5 and point i at 50 compare 25 with 20.
int pair_9_from_5_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const StrokeBox b = BoxOf(s);
  if (b.top == 0) return '5';
  int i = 10;
  for (int k = 6; k <= 9; k++) {
    if (X(s, k + 1) - X(s, k) < Y(s, k + 1) - Y(s, k)) {
      i = k;
      break;
    }
  }
  return Y(s, i) - Y(s, i - 1) <= 1 && Y(s, 0) - b.minY > Y(s, i) - Y(s, 0) ? '9' : '5';
}

// Measures how soon the stroke gets as low as its end: by point 2 it is '0', later or not by point
// 5 it is '6'.
int pair_0_from_6_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int i = 6;
  for (int k = 0; k <= 5; k++) {
    if (Y(s, k) >= Y(s, 11)) {
      i = k;
      break;
    }
  }
  return i < 3 ? '0' : '6';
}

// Looks between the topmost and the bottommost point for three runs in turn: left from l, right
// from r, then left again. A '3' needs all three with r beyond point 3, so an early wiggle does
// not count.
int pair_3_from_7_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const StrokeBox b = BoxOf(s);
  const int t = b.top, bot = b.bot;
  if (t >= bot || t > 10) return '7';
  int l = -1, r = -1;
  bool ended = false;
  const int last = bot < 10 ? bot : 10;
  for (int k = t; k < last; k++) {
    const int dx = X(s, k + 1) - X(s, k);
    if (l < 0) {
      if (dx < 0) l = k;
    } else if (r < 0) {
      if (dx > 0) r = k;
    } else if (dx < 0) {
      ended = true;
      break;
    }
  }
  if (r < 0 || !ended || (l <= 3 && r <= 3)) return '7';
  const int dx = X(s, r + 1) - X(s, r);
  if (Y(s, r + 1) - Y(s, r) < dx) return '3';
  return dx > 4 && X(s, r - 1) - X(s, r) > 4 ? '3' : '7';
}

// Accepts a '5' whose stroke comes back to the top: the last point must lie above the first and
// within an eighth of the height from the top. With minY 8 and height 80 that is y up to 18.
int pair_5_from_1_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const StrokeBox b = BoxOf(s);
  if (Y(s, 11) >= Y(s, 0)) return '1';
  if (b.minY + b.height() / 8 < Y(s, 11)) return '1';
  const int n = XReversals(s, 0, 11);
  return n > 2 || (n == 2 && X(s, 11) > X(s, 10)) ? '5' : '1';
}

// Points 0 to n are judged as a loop, n being found by walking back from point 9. A must be at
// least 40. A gap D under 50 then needs both A over 60 and a circular track; a gap up to 24 needs
// just one of them.
int pair_9_from_1_8(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int n = -1;
  for (int k = 9; k >= 3; k--) {
    if (!In(DirOf(s, k, k - 1), 11, 180)) {
      n = k;
      break;
    }
  }
  if (n < 0) return '9';
  const int D = DistOf(s, 0, n);
  const int A = Sharpest(s, 1, n);
  int dir = 0;
  const bool track = Track(s, 0, n, 1, &dir);
  if (A >= 40 && ((D < 50 && A > 60 && track) || (D <= 24 && (A > 60 || track)))) return '9';
  return '1';
}

int pair__from_1_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int dir = Sign(X(s, 2) - X(s, 1));
  for (int k = 2; k <= 6; k++) {
    const int step = X(s, k + 1) - X(s, k);
    if (step == 0) continue;
    if (dir != 0 && Sign(step) != dir && abs(step) > 5) return _ucMinModels[1] & 0xFF;
    dir = Sign(step);
  }
  return '1';
}

// Compares the x at which the stroke passes height 25 going down and going up, taking the middle
// of the crossing step: x 20 to 40 gives 30. Crossings over 20 apart mean '9'. A bulge to the left
// after point 1 needs just over 4, or a missing crossing, but must also bend enough and lie well
// left of the start.
int pair_9_from_7_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int xd = -1, xu = -1;
  for (int k = 1; k <= 5; k++) {
    const int x = X(s, k - 1) + (X(s, k) - X(s, k - 1)) / 2;
    if (xd < 0 && Y(s, k - 1) <= 25 && 25 < Y(s, k)) xd = x;
    if (xu < 0 && Y(s, k - 1) > 24 && 24 >= Y(s, k)) xu = x;
  }
  const int l = LeftmostIdx(s, 1, 5);
  const int a = X(s, l) < X(s, 0) ? l : 0;
  const bool missing = xd < 0 || xu < 0;
  if (a > 1) {
    const int t = abs(TurnAt(s, a - 1, a, a + 1));
    if (t > 15 && t <= 120 && abs(X(s, a) - X(s, 0)) > 15 && (missing || abs(xd - xu) > 4)) {
      return '9';
    }
  } else if (!missing && abs(xd - xu) > 20) {
    return '9';
  }
  return '7';
}

// Has two separate proofs of '3'. The quick one counts x reversals in a stroke running from top to
// bottom; when it fails, the answer is not yet '1', as control falls through to the test of the
// two lobes.
int pair_3_from_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const StrokeBox b = BoxOf(s);
  if (Y(s, 0) == b.minY && Y(s, 11) == b.maxY) {
    const int lo = X(s, 0) < X(s, 11) ? X(s, 0) : X(s, 11);
    const int hi = X(s, 0) < X(s, 11) ? X(s, 11) : X(s, 0);
    if (lo == b.minX && hi == b.maxX) return '1';
    // A '3' begun to the right turns left, right and left again, hence exactly three reversals,
    // with the second one seen at y 35 to 55, near the waist.
    if (X(s, 1) > X(s, 0)) {
      int dir = 1, count = 0, last = 1;
      bool broken = false;
      for (int k = 2; k <= 11 && !broken; k++) {
        const int step = X(s, k) - X(s, k - 1);
        if (step == 0 || Sign(step) == dir) continue;
        if (k - last > 6) {
          broken = true;
          break;
        }
        count++;
        if ((count == 1 && Y(s, k) > 50) || (count == 2 && !In(Y(s, k), 35, 55)) ||
            (step < 0 && Y(s, k) < Y(s, k - 1))) {
          broken = true;
        }
        dir = Sign(step);
        last = k;
      }
      if (!broken && count == 3) return '3';
    }
  }
  int m = LeftmostIdx(s, 3, 7);
  // A leftmost point this near the top belongs to the start of the stroke, not to the waist, so
  // the search moves past it.
  if (Y(s, m) < 10 && m + 1 <= 7) m = LeftmostIdx(s, m + 1, 7);
  const int n = RightmostIdx(s, 1, m - 1);
  if (n == 1 || n == m) return '1';
  const int k = LeftmostIdx(s, 0, n - 1);
  const int k2 = (k + b.top) / 2;
  const int t1 = TurnAt(s, k2, n, m), c1 = SenseOf(s, k2, n, m);
  const int r = RightmostIdx(s, m, 10);
  const int l = LeftmostIdx(s, r, 11);
  if (r == m || r == 11) return '1';
  const int l2 = (l + b.bot) / 2;
  const int t2 = TurnAt(s, m, r, l2), c2 = SenseOf(s, m, r, l2);
  const int t3 = TurnAt(s, n, m, r);
  if (abs(t3) > 150 || abs(t1) > 150 || abs(t2) > 150) return '1';
  if (abs(t1) <= 30) return '1';
  // Both lobes must turn the same way. r was searched up to 10, so r + 1 stays inside the stroke.
  return abs(t2) > 30 && c1 > 0 && c2 > 0 && Y(s, r + 1) - Y(s, r - 1) > 5 ? '3' : '1';
}

int pair_6_from_4_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  if (Sharpest(s, 1, 7) <= 44) return '4';
  const int k = LowestIdx(s, 2, 7);
  const int m = TopmostIdx(s, k, 9);
  int a = 360, b = 360;
  if (m >= k) {
    a = DirOf(s, m, m + 1);
    b = CornerAt(s, m);
  }
  if (Y(s, 11) - Y(s, k) <= 24 && ((a > 170 && a < 230) || (a < 250 && b > 70))) return '6';
  return '4';
}

// i is where the stroke first heads below 180, h where it next heads 180 or more, and b the corner
// there. A b up to 34 gives '1' by itself; 35 to 49 also needs h2 under 250 and the next point
// within 29 of the start in x.
int pair_1_from_7_8(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int i = -1;
  for (int k = 1; k <= 5; k++) {
    if (DirOf(s, k, k + 1) < 180) {
      i = k;
      break;
    }
  }
  const int g = i < 0 ? 11 : i;
  int b = 360, a = 11;
  bool f = false;
  if (i >= 0) {
    int prev = DirOf(s, i, i + 1);
    for (int h = i + 1; h <= 7; h++) {
      const int t = DirOf(s, h, h + 1);
      if (In(abs(t - prev), 20, 179) && t < 40) return '7';
      if (t >= 180) {
        b = CornerAt(s, h);
        a = h + 1;
        f = b < 50;
        break;
      }
      prev = t;
    }
  }
  const int h2 = DirOf(s, 0, g);
  if (h2 < 250 && f && abs(X(s, a) - X(s, 0)) <= 29) return '1';
  if (h2 < 180 && g == 1) return '1';
  return b <= 34 ? '1' : '7';
}

// The sharper the corner l at v, the weaker the other proof of '1' may be. With b 20 and f 250, an
// l of 60 gives '7' because f must exceed 255, while an l of 50 gives '1' because 245 is enough.
int pair_1_from_7_4(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int v = 11, w = 0;
  const int l = Sharpest(s, 2, 6, &v);
  if (!In(Sharpest(s, 1, v, &w), 81, 99)) w = 0;
  const int b = DirOf(s, w, v);
  int f = 360;
  for (int e = v + 2; e <= 11; e++) {
    const int d = DirOf(s, v, e);
    if (d < f) f = d;
  }
  const int g = DirOf(s, v, 11), h = DirOf(s, v + 1, 11);
  if (l > 119) return '7';
  if (In(b, 31, 89) && In(g > h ? g : h, 266, 279)) return '1';
  if (In(b, 16, 89) && In(f, 266, 279)) return '1';
  if (In(l, 75, 119)) return '7';
  if (In(l, 55, 74)) return (In(b, 16, 89) && f > 255) || (In(b, 11, 89) && f >= 260) ? '1' : '7';
  if (l <= 34 && In(b, 26, 89)) return '1';
  return (In(b, 16, 89) && f > 245) || (In(b, 6, 89) && f >= 260) ? '1' : '7';
}

int pair_1_from_7_10(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int a = 0, flat = 0;
  for (int k = 0; k <= 5; k++) {
    const int d = DirOf(s, k, k + 1);
    if (In(d, 60, 150)) {
      a++;
    } else if (a > 0 && (d <= 45 || d >= 315)) {
      // The flat band wraps through 0, and a flat step counts once a step in 60 to 150 has been
      // seen before it.
      flat++;
    }
  }
  return a > 0 && flat >= 2 ? '7' : pair_1_from_7_4(fet);
}

int pair_1_from_6_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  if (IsStraightLineY(fet, 3)) return '1';
  int j = 0;
  for (int k = 1; k <= 10; k++) {
    if (Y(s, k + 1) < Y(s, k)) {
      j = k;
      break;
    }
  }
  const int a = X(s, RightmostIdx(s, j, 11));
  // A stroke that never rises turns at point 0: its predecessor reads point 0.
  const bool f = j <= 8 && SenseOf(s, j - 1, j, j + 1) < -70;
  const bool e = SenseOf(s, 9, 10, 11) < -80;
  return (f || e) && X(s, 11) < a ? '6' : '1';
}

// Measures how near points 2 to 7 come back to the start, as the loop of a '9' does. A gap of 26
// with a nearly straight start gives '5'; otherwise 16 is enough if both steps around the nearest
// point lie in quadrant 4.
int pair_5_from_9_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int b = 2, a = DistOf(s, 0, 2);
  for (int k = 3; k <= 7; k++) {
    const int d = DistOf(s, 0, k);
    if (d < a) {
      a = d;
      b = k;
    }
  }
  if (CornerAt(s, 1) >= 150 && a >= 26) return '5';
  const int q1 = GetQuadrantInfo(static_cast<unsigned>(DirOf(s, b - 1, b)));
  const int q2 = GetQuadrantInfo(static_cast<unsigned>(DirOf(s, b, b + 1)));
  return q1 == 4 && q2 == 4 && a >= 16 ? '5' : '9';
}

}  // namespace hwr
