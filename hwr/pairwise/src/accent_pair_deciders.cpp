// Accent shape deciders: one accent stroke read as one of two accents by its
// chord, its bow and its vertical turns.
#include <stdlib.h>

#include "hwr/accents.h"
#include "hwr/decider_points.h"
#include "hwr/geometry.h"
#include "hwr/latin_deciders.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Reads one stroke, as points 0 to 11, and answers with an accent code. One group of deciders
// takes chord angle, bow depth and bow side from GetAccentShapeInfo and weighs the depth against
// the stroke's size; the other tests height, flat runs, vertical turns and chord slope directly.
// Some deciders call another one first, so moving a threshold in pair_acute_from_macron,
// pair_macron_from_caron or pair_circumflex_from_macron also changes its callers. Nothing is kept
// between calls, and StrokeOf clamps the stroke index into the feature array.
const STROKEFET &StrokeOf(const STROKEFET *fet, int stroke) {
  if (stroke < 0) stroke = 0;
  if (stroke >= kMaxFetStrokes) stroke = kMaxFetStrokes - 1;
  return fet[stroke];
}

bool In(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}

// Height from the topmost to the bottommost point.
int Height(const STROKEFET &s) {
  return BoxOf(s).height();
}

// Three consecutive points at one height: a flat stroke.
bool FlatRun(const STROKEFET &s) {
  // k stops at 9 because the test reads k + 2, and 11 is the last point.
  for (int k = 0; k <= 9; k++) {
    if (Y(s, k) == Y(s, k + 1) && Y(s, k + 1) == Y(s, k + 2)) return true;
  }
  return false;
}

// First point of 3..8 where the stroke turns vertically, -1 when none.
int VerticalTurn(const STROKEFET &s) {
  for (int k = 3; k <= 8; k++) {
    // Opposite signs before and after k make the product negative: heights 10, 14, 11 give -3 * 4.
    // A level step on either side gives 0 and is no turn.
    if ((Y(s, k + 2) - Y(s, k)) * (Y(s, k) - Y(s, k - 2)) < 0) return k;
  }
  return -1;
}

// Slope of the chord from point 0 to point 11 in hundredths, -1 when
// vertical.
int ChordSlope(const STROKEFET &s) {
  if (X(s, 11) == X(s, 0)) return -1;
  // Integer division truncates: 9 up over 20 across gives 45, while 2 over 5 gives 40 and fails
  // the callers' "> 40".
  return abs(100 * (Y(s, 11) - Y(s, 0)) / (X(s, 11) - X(s, 0)));
}

}  // namespace

AccentShape GetAccentShapeInfo(const STROKEFET &st) {
  int s = 0, e = 11;
  // The hook finders may move s and e, so the chord and the bow are measured between the points
  // they leave, not always 0 and 11.
  FindStartHookByAng(&st, 1, &s, 115);
  FindEndHookByAng(&st, 10, &e, 115);
  const KPOINTB ps = Pt(st, s), pe = Pt(st, e);
  AccentShape a{};
  a.angle = GetTwoPtAnglePreciseB(&ps, &pe);
  a.bow = s;
  for (int k = s + 1; k < e; k++) {
    const KPOINTB p = Pt(st, k);
    const int v = abs(GetPtLineDist(a.angle, &ps, &p)) & 0xFF;
    // Strictly greater, so the first of equally deep points is the bow; with no depth at all the
    // bow stays at s.
    if (v > a.depth) {
      a.depth = v;
      a.bow = k;
    }
  }
  a.side = SenseOf(st, s, a.bow, e) >= 0 ? 1 : 0;
  a.turn = abs(TurnAt(st, s, a.bow, e));
  return a;
}

int GetFeatureMaxSize(const STROKEFET &s) {
  const StrokeBox b = BoxOf(s);
  // The added 1 keeps the size above zero. Otherwise a stroke without extent would meet 5 * depth
  // >= size in pair_macron_from_acute and be read as acute.
  return b.width() > b.height() ? b.width() + 1 : b.height() + 1;
}

int pair_caron_from_acute(const STROKEFET *fet, int stroke) {
  const STROKEFET &s = StrokeOf(fet, stroke);
  const AccentShape a = GetAccentShapeInfo(s);
  const int m = GetFeatureMaxSize(s), d = a.depth;
  if (a.turn > 174) return kAccentAcute;
  // A bow of at most a third of the size is too shallow for a caron, but at angles up to 16 the
  // limit is a sixth: size 40 with depth 10 is acute at angle 50 and goes on to the side test at
  // angle 10.
  if (m >= 3 * d && (a.angle > 16 || m >= 6 * d)) return kAccentAcute;
  // The same bow lies on the other side of the chord when the stroke is drawn the other way, so
  // the side wanted flips with the direction.
  const bool left = In(a.angle, 91, 269);
  return (left && a.side == 1) || (!left && a.side == 0) ? kAccentCaron : kAccentAcute;
}

int pair_acute_from_caron(const STROKEFET *fet, int stroke) {
  const STROKEFET &s = StrokeOf(fet, stroke);
  const AccentShape a = GetAccentShapeInfo(s);
  const int m = GetFeatureMaxSize(s), A = a.angle;
  if (5 * a.depth < m) {
    // The two bands are nearly one slant drawn in either direction, 180 degrees apart.
    return !In(A, 200, 270) && !In(A, 20, 89) ? kAccentCaron : kAccentAcute;
  }
  if (a.side == 1) return A <= 224 || A > 320 ? kAccentCaron : kAccentAcute;
  return A < 46 || A > 134 ? kAccentCaron : kAccentAcute;
}

int pair_acute_from_circumflex(const STROKEFET *fet, int stroke) {
  const STROKEFET &s = StrokeOf(fet, stroke);
  const AccentShape a = GetAccentShapeInfo(s);
  const int m = GetFeatureMaxSize(s), A = a.angle;
  if (m >= 4 * a.depth) {
    return !In(A, 210, 269) && !In(A, 45, 89) ? kAccentCircumflex : kAccentAcute;
  }
  if (a.side == 1) return A <= 224 || A > 320 ? kAccentCircumflex : kAccentAcute;
  return A < 45 || A > 135 ? kAccentCircumflex : kAccentAcute;
}

int pair_circumflex_from_acute(const STROKEFET *fet, int stroke) {
  const STROKEFET &s = StrokeOf(fet, stroke);
  const AccentShape a = GetAccentShapeInfo(s);
  const int m = GetFeatureMaxSize(s), A = a.angle;
  if (m >= 3 * a.depth) return kAccentAcute;
  // Side 1 leaves a circumflex only below 45 or above 320, side 0 only within 136 to 224.
  if (a.side == 1 && In(A, 45, 320)) return kAccentAcute;
  if (a.side == 0 && (A < 136 || A > 224)) return kAccentAcute;
  return kAccentCircumflex;
}

int pair_macron_from_acute(const STROKEFET *fet, int stroke) {
  const STROKEFET &s = StrokeOf(fet, stroke);
  const AccentShape a = GetAccentShapeInfo(s);
  if (5 * a.depth >= GetFeatureMaxSize(s)) return kAccentAcute;
  if (!In(a.angle, 150, 210) && In(a.angle, 31, 334)) return kAccentAcute;
  return kAccentMacron;
}

int pair_acute_from_macron(const STROKEFET *fet, int stroke) {
  if (!IsAcuteShape(fet, stroke)) return kAccentMacron;
  const int slope = ChordSlope(StrokeOf(fet, stroke));
  return slope > 40 ? kAccentAcute : kAccentMacron;
}

int pair_grave_from_macron(const STROKEFET *fet, int stroke) {
  if (!IsGraveShape(fet, stroke)) return kAccentMacron;
  const int slope = ChordSlope(StrokeOf(fet, stroke));
  return slope > 40 ? kAccentGrave : kAccentMacron;
}

int pair_acute_from_grave(const STROKEFET *fet, int stroke) {
  if (pair_acute_from_macron(fet, stroke) != kAccentAcute) return kAccentGrave;
  const STROKEFET &s = StrokeOf(fet, stroke);
  const int x0 = X(s, 0), x11 = X(s, 11), y0 = Y(s, 0), y11 = Y(s, 11);
  // The slope has no sign, so the ends decide: x and y running opposite ways mean acute.
  return (x11 < x0 && y0 < y11) || (x0 < x11 && y11 < y0) ? kAccentAcute : kAccentGrave;
}

int pair_macron_from_caron(const STROKEFET *fet, int stroke) {
  const STROKEFET &s = StrokeOf(fet, stroke);
  const int h = Height(s);
  // A flat run excuses a height up to 9. Without one, height 8 is a caron, and height 4 is a
  // macron unless the stroke turns.
  if (h <= 9 && FlatRun(s)) return kAccentMacron;
  if (h > 5) return kAccentCaron;
  return VerticalTurn(s) >= 0 ? kAccentCaron : kAccentMacron;
}

int pair_caron_from_circumflex(const STROKEFET *fet, int stroke) {
  if (pair_macron_from_caron(fet, stroke) != kAccentCaron) return kAccentCircumflex;
  const STROKEFET &s = StrokeOf(fet, stroke);
  const int k = VerticalTurn(s);
  // A stroke taller than 5 passes the first test without any turn, so k can still be -1 here.
  if (k < 0) return kAccentCircumflex;
  return Y(s, 1) < Y(s, k) ? kAccentCaron : kAccentCircumflex;
}

int pair_ring_from_caron(const STROKEFET *fet, int stroke) {
  const STROKEFET &s = StrokeOf(fet, stroke);
  return IsRingShape(fet, stroke) && abs(X(s, 0) - X(s, 11)) <= 7 ? kAccentRing : kAccentCaron;
}

int pair_tilde_from_caron(const STROKEFET *fet, int stroke) {
  if (!IsTildeShape(fet, stroke)) return kAccentCaron;
  const STROKEFET &s = StrokeOf(fet, stroke);
  int q = 1;
  if (s.pointBytes > 7) {
    const int half = s.pointBytes / 2 > kFetPoints ? kFetPoints : s.pointBytes / 2;
    int k = 2;
    for (; k + 1 < half; k++) {
      const int a = Y(s, k - 1), b = Y(s, k);
      // Stops where y begins to grow, looking one point past a level step. For 9, 7, 6, 6, 8 from
      // point 1 it breaks at k = 4, so q = 3, the first low value.
      if (a < b || (a == b && a < Y(s, k + 1))) break;
    }
    q = k - 1;
  }
  return X(s, 1) < X(s, q) && Y(s, 1) >= Y(s, q) ? kAccentTilde : kAccentCaron;
}

int pair_tilde_from_macron(const STROKEFET *fet, int stroke) {
  if (!IsTildeShape(fet, stroke)) return kAccentMacron;
  const STROKEFET &s = StrokeOf(fet, stroke);
  if (Height(s) <= 8 || FlatRun(s)) return kAccentMacron;
  return kAccentTilde;
}

int pair_circumflex_from_macron(const STROKEFET *fet, int stroke) {
  if (!IsCircumflexShape(fet, stroke)) return kAccentMacron;
  const STROKEFET &s = StrokeOf(fet, stroke);
  const int h = Height(s);
  if (h <= 10 && FlatRun(s)) return kAccentMacron;
  if (h <= 5) return kAccentMacron;
  for (int k = 3; k <= 8; k++) {
    int f = Y(s, k + 2) - Y(s, k);
    // Unlike VerticalTurn, this looks one point further when a step is level: 14, 9, 9 and then 13
    // gives 4 * -5, a turn. With k in 3 to 8 the reads stay within 0 to 11.
    if (f == 0) f = Y(s, k + 3) - Y(s, k);
    int b = Y(s, k) - Y(s, k - 2);
    if (b == 0) b = Y(s, k) - Y(s, k - 3);
    if (f * b < 0) return kAccentCircumflex;
  }
  return kAccentMacron;
}

int pair_circumflex_from_ring(const STROKEFET *fet, int stroke) {
  const STROKEFET &s = StrokeOf(fet, stroke);
  if (IsCircumflexShape(fet, stroke) && abs(X(s, 0) - X(s, 11)) > 16) {
    // This can also answer macron; RunTrials accepts only circumflex here, so the ring code then
    // stays.
    return pair_circumflex_from_macron(fet, stroke);
  }
  return kAccentRing;
}

}  // namespace hwr
