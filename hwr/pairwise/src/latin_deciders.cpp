// Deciders of the Latin branch: plain letters against their look-alikes
// with a hook, a bar or a mark (a/ą, f/ł, l/ļ, t/ţ, u/æ, t/Ł), the thorn
// against D, b and p, and the L with acute against the L with caron.
#include "hwr/latin_deciders.h"

#include <stdlib.h>

#include "hwr/accents.h"
#include "hwr/api_state.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Tells Latin letters from look-alikes that differ by a hook, bar, bowl or mark, working mostly on
// the feature points 0 to 11 of each stroke. The usual path is to find extremes in a direction
// with Far or PeakIdx, take the part of the stroke between them, and hold its curve depth or box
// proportions against fixed limits. CurveOf and GetCurveInfo supply the depth and side of a curve.
// Results are returned as codes, and the global candidates are read but not changed here. Y grows
// downwards, so a smaller Y is higher.
constexpr int kOgonekA = 0x105, kOgonekU = 0x173, kStrokeL = 0x141, kStrokeLSmall = 0x142;
constexpr int kCedillaL = 0x13C, kCedillaT = 0x163, kAe = 0xE6, kIAcute = 0xED;
constexpr int kICircumflex = 0xEE, kLAcute = 0x13A, kLCaron = 0x13E, kCapLAcute = 0x139,
              kCapLCaron = 0x13D;

int Dir(const STROKEFET &s, int a, int b) {
  const KPOINTB pa = Pt(s, a), pb = Pt(s, b);
  return GetTwoPtAnglePreciseB(&pa, &pb);
}
int LineDist(const STROKEFET &s, int a, int ref, int k) {
  const KPOINTB r = Pt(s, ref), p = Pt(s, k);
  return GetPtLineDist(a, &r, &p);
}
// Farthest point of first..last from the line through point ref at angle a.
int Far(const STROKEFET &s, int first, int last, int ref, int a, bool max, int *dist = nullptr) {
  return FarthestIdx(s, first, last, Pt(s, ref), a, max, dist);
}
// Reads both neighbours of k, so k must lie within 1 to 10.
int AbsTurn(const STROKEFET &s, int k) {
  return abs(TurnAt(s, k - 1, k, k + 1));
}
// The stroke whose feature points span more height; stroke 1 on a tie.
int TallerStroke(const STROKEFET *fet) {
  return BoxOf(fet[0]).height() > BoxOf(fet[1]).height() ? 0 : 1;
}
// y of the first point of 2..9 where the stroke goes down again after it
// has risen; 0 when it never does.
int FallAfterRise(const STROKEFET &s) {
  // The first step counts as a rise too. Level steps change nothing: Y values 10, 40, 20, 20, 30
  // rise at point 2, stay level at 3 and fall at 4, which returns 30.
  bool rose = Y(s, 1) < Y(s, 0);
  for (int k = 2; k <= 9; k++) {
    if (Y(s, k) < Y(s, k - 1)) {
      rose = true;
    } else if (rose && Y(s, k) > Y(s, k - 1)) {
      return Y(s, k);
    }
  }
  return 0;
}

}  // namespace

Curve CurveOf(const STROKEFET &s, int from, int to) {
  // Cleared first because GetCurveInfo writes nothing when it fails. Callers must look at ok
  // before they trust depth or side.
  Curve c{};
  c.ok = GetCurveInfo(s.points, from, to, &c.depth, &c.index, &c.side) != 0;
  return c;
}

int GetCurveInfo(const KPOINTB *points, int from, int to, int *depth, int *index, int *side) {
  // At least one point must lie strictly between the ends, otherwise there is no curve to measure.
  if (points == nullptr || to - from <= 1 || from < 0 || to > kFetPoints - 1) return 0;
  if (depth == nullptr && index == nullptr && side == nullptr) return 0;
  const int a = GetTwoPtAnglePreciseB(&points[from], &points[to]);
  int best = -1, at = from + 1;
  for (int k = from + 1; k <= to; k++) {
    const int v = abs(GetPtLineDist(a, &points[from], &points[k]));
    // Strictly greater, so the earliest of equally distant points is kept.
    if (v > best) {
      best = v;
      at = k;
    }
  }
  // The turn from the first point over the deepest one to the last gives the side. No turn at all
  // counts as no curve, and the function fails before any output is written.
  const int sense = vrkRecClockwiseB(&points[from], &points[at], &points[to]);
  if (sense == 0) return 0;
  if (depth != nullptr) *depth = best & 0xFF;
  if (index != nullptr) *index = at;
  if (side != nullptr) *side = sense > 0 ? 1 : 0;
  return 1;
}

int pair_a_from_105_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int p = Far(s, 2, 5, 2, 0, false);
  const int q = Far(s, p + 1, 8, 8, 10, true);
  int r = Far(s, q + 1, 11, q + 1, 0, false);
  // The tail is measured from a peak at or before r up to point 11, so r must stop short of the
  // last point to leave some tail.
  if (r == 11) r = 10;
  const int A = Dir(s, q, r);
  const int peak = PeakIdx(s, q + 1, r, Pt(s, r), A, true);
  if (peak < 0) return 'a';
  int d = 0;
  // Far hands back the signed distance in d. Only a tail lying more than 5 on the negative side of
  // the line from the peak to the end is taken as the hook.
  if (Far(s, peak, 11, peak, Dir(s, peak, 11), false, &d) >= 0 && d < -5) return kOgonekA;
  return 'a';
}

int pair_u_from_173_1(const STROKEFET *fet) {
  // The hook at the end of u is judged by the same tail test as the one on a.
  return pair_a_from_105_1(fet) == 'a' ? 'u' : kOgonekU;
}

int pair_f_from_142_2(const STROKEFET *fet) {
  const int stemIdx = TallerStroke(fet);
  const STROKEFET &stem = fet[stemIdx], &bar = fet[1 - stemIdx];
  // The curve ends where the stem passes height 44 on its way down: Y of 40 at point 3 and 50 at
  // point 4 gives b = 3. Without such a crossing it ends at 6.
  int b = 6;
  for (int k = 1; k <= 8; k++) {
    if (Y(stem, k) <= 44 && 44 < Y(stem, k + 1)) {
      b = k;
      break;
    }
  }
  int s = 0;
  FindStartHookByAng(&stem, 2, &s, 165);
  const int valley = PeakIdx(stem, 0, 3, Pt(stem, 0), 0, false);
  // The curve starts behind the opening hook or the valley near the top, whichever comes later. If
  // that leaves no point before b, CurveOf fails and the answer is ł.
  if (valley > s) s = valley;
  const Curve c = CurveOf(stem, s, b);
  if (!c.ok || c.side == 1) return kStrokeLSmall;
  // A depth over 6 is enough for f. Depths 4 to 6 also need a bar within 20 degrees of horizontal,
  // drawn in either direction.
  if (c.depth > 6) return 'f';
  const int a = DirOf(bar, 0, 11);
  if (c.depth > 3 && (a < 21 || a > 339 || (a >= 160 && a <= 200))) return 'f';
  return kStrokeLSmall;
}

int HookStart(const STROKEFET &s, int level, int turnLimit, int last, int back) {
  // Starts at the first point in 3 to 7 where the stroke drops past level, or at 6, then moves on
  // over points that turn no more than turnLimit. With a crossing at 5, a limit of 20 and turns of
  // 10, 12 and 35, it stops at 7. Running beyond last gives back.
  int start = 6;
  for (int k = 3; k <= 7; k++) {
    if (Y(s, k) <= level && level < Y(s, k + 1)) {
      start = k;
      break;
    }
  }
  while (start <= last && AbsTurn(s, start) <= turnLimit) start++;
  return start > last ? back : start;
}

int pair_l_from_13c_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const Curve c = CurveOf(s, HookStart(s, 49, 20, 9, 6), 11);
  return c.ok && c.depth > 6 ? kCedillaL : 'l';
}

int pair_t_from_163_2(const STROKEFET *fet) {
  const int t =
      _pcvtData != nullptr && _pcvtData->stroke[1].box.height < _pcvtData->stroke[0].box.height ? 0
                                                                                                : 1;
  const STROKEFET &s = fet[t];
  // The hook begins at the first turn sharper than 30 degrees among points 5 to 9, or at 5 when
  // there is none. Its curve must also bend to side 1 to count as a cedilla.
  int e = 5;
  for (int k = 5; k <= 9; k++) {
    if (AbsTurn(s, k) > 30) {
      e = k;
      break;
    }
  }
  const Curve c = CurveOf(s, e, 11);
  return c.ok && c.depth > 5 && c.side == 1 ? kCedillaT : 't';
}

int pair_u_from_e6_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int p = Far(s, 0, 3, 0, 0, true);
  const int q = PeakIdx(s, p + 1, 6, Pt(s, 6), 30, false);
  if (q < 0) return _ucMinModels[0];
  const int r = Far(s, q + 1, 9, 9, 0, true);
  int e = PeakIdx(s, r + 1, 11, Pt(s, 11), 150, false);
  if (e < 0) e = 11;
  // The indices must run in the order p, q, r, e, or there are no stretches on both sides of the
  // middle run to compare.
  if (p >= q || r >= e) return 'u';
  // The middle run crosses the stroke both before and after it: the loop
  // of an æ.
  const KPOINTB m1 = Pt(s, q + 1), m2 = Pt(s, r - 1);
  auto crosses = [&](int i, int j) {
    const KPOINTB a = Pt(s, i), b = Pt(s, j);
    return vrkIsCrossing(&m1, &m2, &a, &b) != 0;
  };
  bool before = false, after = false;
  // Walks back from q towards p, then forward from r towards e, each loop stopping at its first
  // crossing. One crossing alone still reads as u.
  for (int i = q; i >= p + 1 && !before; i--) before = crosses(i - 1, i);
  for (int j = r; j <= e - 1 && !after; j++) after = crosses(j, j + 1);
  return before && after ? kAe : 'u';
}

int pair_i_from_13a_2(const STROKEFET *fet) {
  const int top = GetTopStrokeIdx(fet);
  // Size is asked first; only a mark that is not dot-sized is judged by shape.
  if (IsDotAccentSize(_pcvtData, top)) return 'i';
  return pair_circumflex_from_acute(fet, top) == kAccentCircumflex ? kICircumflex : kLAcute;
}

int pair_t_from_141_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int p = Far(s, 0, 3, 0, 0, true);
  const int q = Far(s, 9, 11, 9, 110, true);
  const int A = Dir(s, p, q);
  const int r = Far(s, p, q, p, A, false);
  const int leg = DistOf(s, r, p);
  const int B = Dir(s, r, p);
  // Distance of the foot's end from the line of the leg, that is, how far the foot reaches
  // sideways. r is the corner farthest from the chord p to q.
  const int e = LineDist(s, B, r, q);
  const Curve c = CurveOf(s, r, q);
  if (c.ok && c.depth < 7 && 4 * leg < 5 * e) return kStrokeL;
  // A foot under a third of the leg is a t: leg 90 and foot 29 give 87 < 90. Longer feet are
  // decided by the bar, whose angle is folded into 0 to 180 so that its drawing direction does not
  // matter.
  if (3 * e < leg) return 't';
  int G = Dir(fet[1], 1, 10);
  if (G > 180) G -= 180;
  return G < B && B - G < 60 ? kStrokeL : 't';
}

int pair_D_P_from_thorn_2(const STROKEFET *fet, int code) {
  const StrokeBox b0 = BoxOf(fet[0]), b1 = BoxOf(fet[1]);
  const int h = b0.height();
  // The bowl must leave more than a sixth of the stem free at both ends for the code to stand.
  // With a stem of 60, margins of 5 above and 20 below fail that, and 20 exceeds a quarter, so the
  // answer is p.
  if (h / 6 < b0.maxY - b1.maxY && h / 6 < b1.minY - b0.minY) return code;
  return h / 4 < b0.maxY - b1.maxY ? 'p' : 'D';
}

int confirm_thorn_circle_2(const STROKEFET *fet) {
  const StrokeBox b0 = BoxOf(fet[0]), b1 = BoxOf(fet[1]);
  const STROKEFET &s = fet[1];
  const int f = b1.height();
  // The circle must be lower than two thirds of the stem, lie strictly within its height, and
  // close to within a fifth of its own height in both directions.
  return 3 * f < 2 * b0.height() && b0.minY < b1.minY && b1.maxY < b0.maxY &&
                 abs(X(s, 0) - X(s, 11)) < f / 5 && abs(Y(s, 0) - Y(s, 11)) < f / 5
             ? 1
             : 0;
}

int pair_D_from_thorn_1(const STROKEFET *fet, int code) {
  const STROKEFET &s = fet[0];
  const StrokeBox b = BoxOf(s);
  const int c = FallAfterRise(s), h = b.height();
  // D when the bowl starts in the top fifth and the stroke ends in the bottom fifth.
  return c - b.minY < h / 5 && b.maxY - Y(s, 11) < h / 5 ? 'D' : code;
}

int pair_b_from_thorn_1(const STROKEFET *fet, int code) {
  const STROKEFET &s = fet[0];
  const StrokeBox b = BoxOf(s);
  int e = Y(s, 11);
  // When the stroke ends going up, the search steps back to the point where it last went down, so
  // a closing flick does not hide a bowl that reached the baseline. Y values 80, 90, 88, 80 at
  // points 8 to 11 give e = 90.
  if (Y(s, 11) < Y(s, 10)) {
    for (int k = 10; k >= 7; k--) {
      if (Y(s, k) >= Y(s, k - 1)) {
        e = Y(s, k);
        break;
      }
    }
  }
  return b.maxY - e < b.height() / 4 ? 'b' : code;
}

int pair_p_from_thorn_1(const STROKEFET *fet, int code) {
  const StrokeBox b = BoxOf(fet[0]);
  return FallAfterRise(fet[0]) - b.minY < b.height() / 4 ? 'p' : code;
}

int pair_ed_from_13a_1(const STROKEFET *fet) {
  const int top = GetTopStrokeIdx(fet), body = top == 0 ? 1 : 0;
  if (_pcvtData == nullptr) return _ucMinModels[0];
  const ENGBOX &accent = _pcvtData->stroke[top].box, &b = _pcvtData->stroke[body].box;
  const int gap = b.top - accent.bottom, H = b.height;
  // A gap of more than half the body's height means a short body, hence í: height 30 with gap 16
  // gives 30 < 32.
  if (H < 2 * gap) return kIAcute;
  // The body is then measured against the writing area: a third of it or more is ĺ. An area of 15
  // or less is too small to compare with and also gives ĺ.
  const int area = _rtWritingArea.bottom - _rtWritingArea.top + 1;
  return area <= 15 || 3 * H >= area ? kLAcute : kIAcute;
}

// Returns 1 for a mark beside the stem, 2 for one above it and 3 when the stem's direction is
// outside 236 to 300 and gives no reference.
int GetAccentPosition(const STROKEFET *fet) {
  const int top = GetTopStrokeIdx(fet) == 0 ? 0 : 1;
  const STROKEFET &body = fet[1 - top];
  int s = 0;
  FindStartHookByAng(&body, 1, &s, 85);
  const int t = Far(body, s, 6, 0, 0, true);
  const int u = Far(body, t, 11, 2, 120, false);
  const int b = Dir(body, t, u);
  if (b < 236 || b > 300) return 3;
  const KPOINTB pt = Pt(body, t), q = Pt(fet[top], BoxOf(fet[top]).bot);
  // c is the distance of the mark's lowest point across the stem line, e the distance along it
  // from the stem's top. With c = 20, e = 15 gives 195 < 200 and returns 1, while e = 16 returns
  // 2.
  const int c = GetPtLineDist(b, &pt, &q), e = GetPtLineDist(b - 90, &pt, &q);
  return c > 0 && 13 * e < 10 * c ? 1 : 2;
}

namespace {

// The L with a mark: caron when the mark's shape says so, else by where
// the mark stands.
int AcuteOrCaron(const STROKEFET *fet, int code, int caron, int acute) {
  if (pair_caron_from_acute(fet, GetTopStrokeIdx(fet)) == kAccentCaron) return caron;
  switch (GetAccentPosition(fet)) {
    case 1:
      return caron;
    case 2:
      return acute;
    default:
      // No usable stem direction, so the caller's code stays.
      return code;
  }
}

}  // namespace

int pair_013a_from_013e(const STROKEFET *fet, int code) {
  return AcuteOrCaron(fet, code, kLCaron, kLAcute);
}

int pair_0139_from_013d(const STROKEFET *fet, int code) {
  return AcuteOrCaron(fet, code, kCapLCaron, kCapLAcute);
}

}  // namespace hwr
