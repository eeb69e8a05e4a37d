// Integer point distances and the farthest-point, peak, corner and hook
// searches.
#include <stdlib.h>

#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

// Estimates the length without a square root by dividing the longer leg by the cosine of its
// angle, taken from a table in steps of 5 degrees. The result is therefore approximate for slanted
// lines. Lines along an axis return early with the exact length, which also keeps dx from being a
// zero divisor.
static uint16_t DistOf(int dx, int dy) {
  dx = abs(dx);
  dy = abs(dy);
  if (dx == 0) return static_cast<uint16_t>(dy);
  if (dy == 0) return static_cast<uint16_t>(dx);
  const int g = newGetTanAng(static_cast<int32_t>(dy) * 100 / dx);
  const int m = g / 5;
  // Above 45 degrees dy is the longer leg, so the complement's cosine is used and the divisor
  // stays well away from zero. An angle of 53 gives m = 10 and entry 8, the one for 40 degrees.
  if (g > 45) return static_cast<uint16_t>(dy * 100 / _cCos[18 - m]);
  return static_cast<uint16_t>(dx * 100 / _cCos[m]);
}

uint16_t newGetPointDistB(const KPOINTB *p, const KPOINTB *q) {
  return DistOf(p->x - q->x, p->y - q->y);
}

uint16_t newGetPointDist(const KPOINT *p, const KPOINT *q) {
  return DistOf(p->x - q->x, p->y - q->y);
}

// Finds the point at distance d from q on the way to p, so d = 0 gives q and d = b gives p. With
// p.x = 0, q.x = 100, b = 100 and d = 30, x is (50 + 7000) / 100 = 70.
void newFindInnerPoint(const KPOINT *p, const KPOINT *q, KPOINT *out, int d) {
  const int32_t b = newGetPointDist(p, q);
  // Coinciding points have no direction, and the division by b below would fail.
  if (b == 0) {
    *out = *q;
    return;
  }
  // Adding b / 2 rounds to the nearest unit instead of truncating, as long as the coordinates are
  // not negative.
  out->x = static_cast<int16_t>((b / 2 + d * p->x + (b - d) * q->x) / b);
  out->y = static_cast<int16_t>((b / 2 + d * p->y + (b - d) * q->y) / b);
}

void newCopyPoint(const KPOINT *src, KPOINT *dst) {
  *dst = *src;
}

namespace {

// Chooses the axis for measuring the gap to a line at angle a: y for lines nearer the horizontal,
// x for steeper ones. The bounds are half open, so 45 and 225 use x while 135 and 315 use y.
bool UsesYDist(int a) {
  return a < 45 || (a >= 135 && a < 225) || a >= 315;
}

// Applies the cosine entry for the angle to a gap measured along one axis. The division by 100
// comes first, so a v between -99 and 99 gives 0.
int Scaled(int v, int a) {
  return (v / 100) * _nCosValue[DegToTblIdx(a)] / 100;
}

// One search for byte and 16-bit points, with the matching distance functions passed in. Either
// output may be null but not both, and when 0 is returned neither has been written.
template <typename Point, typename Func>
int MaxDistSlope(const Point *points, int first, int last, const Point *ref, int a, int max,
                 int *dist, int *index, Func ydist, Func xdist) {
  if (points == nullptr || ref == nullptr || (dist == nullptr && index == nullptr) || a < 0 ||
      a > 359 || first > last || first < 0) {
    return 0;
  }
  int slope = 0;
  DegToSlope(a, &slope);
  const Func f = UsesYDist(a) ? ydist : xdist;
  int best = f(static_cast<int16_t>(slope), ref, &points[first]);
  int at = first;
  for (int i = first + 1; i <= last; i++) {
    const int v = f(static_cast<int16_t>(slope), ref, &points[i]);
    // Values are signed, so max set finds the largest and max clear the smallest, which may lie on
    // the other side of the line. The strict test keeps the earliest point on a tie.
    if (max ? v > best : v < best) {
      best = v;
      at = i;
    }
  }
  if (index != nullptr) *index = at;
  // Scaling waits until the end because all points share one angle, so the search compares values
  // at full precision.
  if (dist != nullptr) *dist = Scaled(best, a);
  return 1;
}

}  // namespace

int GetPtLineDist(int a, const KPOINTB *ref, const KPOINTB *point) {
  // Invalid arguments give 0, the same value as a point on the line, so callers that must tell
  // them apart have to check first.
  if (ref == nullptr || point == nullptr || a < 0 || a > 359) return 0;
  int slope = 0;
  DegToSlope(a, &slope);
  const DISTFUNC f = UsesYDist(a) ? vrkGetYDist : vrkGetXDist;
  return Scaled(f(static_cast<int16_t>(slope), ref, point), a);
}

int GetMaxDistSlope(const KPOINTB *points, int first, int last, const KPOINTB *ref, int a, int max,
                    int *dist, int *index) {
  return MaxDistSlope<KPOINTB, DISTFUNC>(points, first, last, ref, a, max, dist, index, vrkGetYDist,
                                         vrkGetXDist);
}

int GetMaxDistSlope16(const KPOINT *points, int first, int last, const KPOINT *ref, int a, int max,
                      int *dist, int *index) {
  return MaxDistSlope<KPOINT, DISTFUNC16>(points, first, last, ref, a, max, dist, index,
                                          vrkGetYDist16, vrkGetXDist16);
}

// Finds the first inner point where the distance turns, a maximum if peak is set and a minimum
// otherwise. The end points never qualify, so at least three points are needed.
int GetPeakIdxSlope(const KPOINTB *points, int first, int last, const KPOINTB *ref, int a, int peak,
                    int *dist, int *index) {
  if (points == nullptr || ref == nullptr || a < 0 || a > 359 || first < 0 || last - first < 2) {
    return 0;
  }
  int slope = 0;
  DegToSlope(a, &slope);
  const DISTFUNC f = UsesYDist(a) ? vrkGetYDist : vrkGetXDist;
  auto value = [&](int i) {
    return static_cast<int>(f(static_cast<int16_t>(slope), ref, &points[i]));
  };
  auto towards = [&](int from, int to) { return peak ? to > from : to < from; };
  for (int i = first + 1; i < last; i++) {
    if (!towards(value(i - 1), value(i))) continue;
    // A level stretch counts as one turn and reports its last point: distances 1, 4, 4, 2 with
    // peak set give index 2. A stretch that reaches the last point is no turn.
    int j = i;
    while (j < last && value(j + 1) == value(j)) j++;
    if (j < last && towards(value(j + 1), value(j))) {
      if (index != nullptr) *index = j;
      if (dist != nullptr) *dist = Scaled(value(j), a);
      return 1;
    }
    i = j;
  }
  return 0;
}

// Returns the sharpest turn between from and to, counting only turns above 75. If there is none it
// returns 0, with at set to from + 1 and len to the length of the first segment, so point from + 1
// must exist even then.
int newGetMaxAngle(int from, int to, const KPOINT *stroke, int *len, int *at) {
  int best = 0;
  int where = from + 1;
  for (int i = from + 1; i <= to - 1; i++) {
    const int t = abs(newGetThreePtAngle(&stroke[i - 1], &stroke[i], &stroke[i + 1]));
    if (t > 75 && t > best) {
      best = t;
      where = i;
    }
  }
  if (at != nullptr) *at = where;
  if (len != nullptr) *len = newGetPointDist(&stroke[from], &stroke[where]);
  return best;
}

// Reports the first turn of at least minTurn among points 1 to n. A result of 1 means only that
// the arguments were usable, and at = 0 says no hook was found. Limiting n to 10 keeps point i + 1
// within the 12 feature points.
int FindStartHookByAng(const STROKEFET *fet, int n, int *at, int minTurn) {
  if (fet == nullptr || at == nullptr || n > 10) return 0;
  *at = 0;
  for (int i = 1; i <= n; i++) {
    const int t =
        abs(newGetThreePtAngleB(&fet->points[i - 1], &fet->points[i], &fet->points[i + 1]));
    if (t >= minTurn) {
      *at = i;
      break;
    }
  }
  return 1;
}

// The mirror search runs back from point 10 to n and so finds the turn nearest the stroke's end.
// Here at = 11 means no hook.
int FindEndHookByAng(const STROKEFET *fet, int n, int *at, int minTurn) {
  if (fet == nullptr || at == nullptr || n > 10) return 0;
  *at = 11;
  // Point 0 has no predecessor: the search ends at point 1 whatever n says.
  for (int i = 10; i >= n && i >= 1; i--) {
    const int t =
        abs(newGetThreePtAngleB(&fet->points[i - 1], &fet->points[i], &fet->points[i + 1]));
    if (t >= minTurn) {
      *at = i;
      break;
    }
  }
  return 1;
}

}  // namespace hwr
