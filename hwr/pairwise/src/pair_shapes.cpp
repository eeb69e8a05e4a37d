// Shape measures of the deciders: bulges off a chord, C-like curves,
// circular tracks, corners and crossings of strokes.
#include <stdlib.h>

#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Finds the inner point farthest from the chord between f and l on one side, by the cross product
// v, which is the distance times the chord length. Dividing by c gives the depth: for a chord from
// (0,0) to (0,10) and a point at (3,5), v is 30 and, with c at 10, the depth is 3. A nonzero side
// takes v of 0 or more, side 0 takes v of 0 or less. On a result of 0 the outputs are left
// untouched.
template <typename Point, typename DistFn>
int MaxCurvePoint(const Point *p, int f, int l, int side, int *index, int *depth, DistFn dist) {
  if (p == nullptr || f < 0 || l < 0 || l - f < 2 || (index == nullptr && depth == nullptr))
    return 0;
  const int c = dist(&p[f], &p[l]);
  // Without a chord there is no side to measure, and c is the divisor further down.
  if (c == 0) return 0;
  int32_t hi = 0, lo = 0;
  int hiAt = -1, loAt = -1;
  for (int k = f + 1; k < l; k++) {
    const int32_t v = (p[k].x - p[f].x) * (p[l].y - p[f].y) - (p[k].y - p[f].y) * (p[l].x - p[f].x);
    // Points on the chord count for both sides, so a flat run succeeds with depth 0. The strict
    // comparison keeps the first of equally deep points.
    if (v >= 0 && (hiAt < 0 || v > hi)) {
      hi = v;
      hiAt = k;
    }
    if (v <= 0 && (loAt < 0 || v < lo)) {
      lo = v;
      loAt = k;
    }
  }
  if (side != 0) {
    if (hiAt < 0) return 0;
    if (index != nullptr) *index = hiAt;
    if (depth != nullptr) *depth = hi / c;
  } else {
    if (loAt < 0) return 0;
    if (index != nullptr) *index = loAt;
    if (depth != nullptr) *depth = -(lo / c);
  }
  return 1;
}

// A helper angle of 0 becomes 180. Both neighbours are read, so i must have a point before and
// after it.
int Corner(const KPOINTB *p, int i) {
  return 180 - abs(newGetThreePtAngleB(&p[i - 1], &p[i], &p[i + 1]));
}
int Corner16(const KPOINT *p, int i) {
  return 180 - abs(newGetThreePtAngle(&p[i - 1], &p[i], &p[i + 1]));
}

// Quadrants are compared as a cycle of 1 to 4, so 1 to 4 is one step down and 2 to 4 is two. The
// jumps 2 to 4 and 3 to 1 pass Increasing as well.
bool Decreasing(int o, int n) {
  return n - o == -1 || n - o == -2 || (n == 4 && (o == 1 || o == 2));
}
bool Increasing(int o, int n) {
  return n - o == 1 || n - o == 2 || (n == 1 && (o == 3 || o == 4));
}
bool DownByOne(int o, int n) {
  return n - o == -1 || (n == 4 && o == 1);
}
bool UpByOne(int o, int n) {
  return n - o == 1 || (n == 1 && o == 4);
}

// Follows the direction quadrant from segment to segment and needs at least three quadrant runs;
// mode then decides how strictly their order is checked. The point at end is read too, so end is
// the last index and not one past it.
template <typename Point, typename AngleFn, typename TurnFn, typename ClockFn>
int CircularTrack(const Point *p, int first, int end, int *direction, int mode, AngleFn angle,
                  TurnFn turn, ClockFn clock) {
  if (p == nullptr || direction == nullptr || first < 0 || first + 1 >= end) return 0;
  int quads[4];
  int nq = 0;
  quads[nq++] = GetQuadrantInfo(static_cast<unsigned>(angle(&p[first], &p[first + 1])));
  int cw = 0, ccw = 0;
  for (int i = first + 1; i < end; i++) {
    const int e = GetQuadrantInfo(static_cast<unsigned>(angle(&p[i], &p[i + 1])));
    if (e != quads[nq - 1]) {
      // A fifth run ends the walk, so later corners cast no votes either.
      if (nq == 4) break;
      quads[nq++] = e;
    }
    const int corner = 180 - abs(turn(&p[i - 1], &p[i], &p[i + 1]));
    // Corners of 150 or more are too flat to vote on the sense of rotation.
    if (corner < 150) {
      const int sense = clock(&p[i - 1], &p[i], &p[i + 1]);
      if (sense > 0) cw++;
      if (sense < 0) ccw++;
    }
  }
  if (nq < 3) return 0;
  auto every = [&](bool (*step)(int, int)) {
    for (int k = 1; k < nq; k++) {
      if (!step(quads[k - 1], quads[k])) return false;
    }
    return true;
  };
  auto some = [&](bool (*step)(int, int)) {
    for (int k = 1; k < nq; k++) {
      if (step(quads[k - 1], quads[k])) return true;
    }
    return false;
  };
  // Mode 1 needs all steps to go the same way round. direction is written even when the result is
  // 0, so it has meaning only together with a result of 1.
  if (mode == 1) {
    if (every(Decreasing)) {
      *direction = 1;
      return 1;
    }
    *direction = 0;
    return every(Increasing) ? 1 : 0;
  }
  // Mode 2 is looser: one step to the adjacent quadrant is enough if the majority of corner votes
  // agrees with it.
  if (mode == 2) {
    if (some(DownByOne) && cw > ccw) {
      *direction = 1;
      return 1;
    }
    *direction = 0;
    return some(UpByOne) && ccw > cw ? 1 : 0;
  }
  *direction = 1;
  return 1;
}

}  // namespace

int vrkGetMaxCurvePointB(const KPOINTB *points, int f, int l, int side, int *index, int *depth) {
  return MaxCurvePoint(points, f, l, side, index, depth, newGetPointDistB);
}

int vrkGetMaxCurvePoint(const KPOINT *points, int f, int l, int side, int *index, int *depth) {
  return MaxCurvePoint(points, f, l, side, index, depth, newGetPointDist);
}

// Adds the deepest bulges of both sides, so an S-like stroke is not taken for straight because its
// bulges balance. Depths 3 and 4 make 7, which passes a limit of 8 but not one of 7.
int vrkIsStraightLine(const STROKEFET *stroke, int limit) {
  int left = 0, right = 0;
  if (!vrkGetMaxCurvePointB(stroke->points, 0, 11, 1, nullptr, &left)) left = 0;
  if (!vrkGetMaxCurvePointB(stroke->points, 0, 11, 0, nullptr, &right)) right = 0;
  return left + right < limit ? 1 : 0;
}

// Needs a bulge of at least depth on side 0, at m, and then neither half may bulge the other way
// by more than depth. A half too short to measure counts as having no such bulge.
int PAIR_IsCLikeShape(const KPOINTB *points, int first, int last, int depth) {
  int m = 0, d = 0;
  if (!vrkGetMaxCurvePointB(points, first, last, 0, &m, &d) || d < depth) return 0;
  int d1 = 0;
  if (vrkGetMaxCurvePointB(points, first, m, 1, nullptr, &d1) && d1 > depth) return 0;
  int d2 = 0;
  if (!vrkGetMaxCurvePointB(points, m, last, 1, nullptr, &d2)) return 1;
  return d2 <= depth ? 1 : 0;
}

// Measures points against the line through i and j with the same sign as MaxCurvePoint, but
// without dividing by the chord length, so the result is not a plain distance. side becomes 1 when
// the farthest point has a negative value. With no inner point the result is 0 and side is taken
// from point 0.
int EPAIR_GetMiddlePoint(const STROKEFET *stroke, int i, int j, int *side) {
  const KPOINTB *p = stroke->points;
  const int16_t a = static_cast<int16_t>(p[j].y - p[i].y);
  const int16_t b = static_cast<int16_t>(p[i].x - p[j].x);
  const int16_t c = static_cast<int16_t>(p[j].x * p[i].y - p[i].x * p[j].y);
  int best = 0, at = 0, sign = 0;
  bool any = false;
  for (int k = i + 1; k < j; k++) {
    const int v = p[k].x * a + p[k].y * b + c;
    if (!any || abs(v) > best) {
      best = abs(v);
      at = k;
      sign = v;
      any = true;
    }
  }
  (void)at;
  if (side != nullptr) {
    if (!any) sign = p[0].x * a + p[0].y * b + c;
    *side = sign < 0 ? 1 : 0;
  }
  return any ? best : 0;
}

int IsCircularTrackB(const KPOINTB *points, int first, int end, int *direction, int mode) {
  return CircularTrack(points, first, end, direction, mode, newGetTwoPtAngleB, newGetThreePtAngleB,
                       vrkRecClockwiseB);
}

int IsCircularTrack(const KPOINT *points, int first, int end, int *direction, int mode) {
  return CircularTrack(points, first, end, direction, mode, newGetTwoPtAngle, newGetThreePtAngle,
                       vrkRecClockwise);
}

// A first of 0 is refused because the corner needs the point before it; the last corner also reads
// points[end]. An empty range still returns 1, with value 360 and index 11.
int GetMinAngle4ManyPts(const KPOINT *points, int first, int end, int *index, int *value) {
  if (index == nullptr || value == nullptr || first == 0) return 0;
  int v = 360, at = 11;
  for (int k = first; k < end; k++) {
    const int a = Corner16(points, k);
    if (a < v) {
      v = a;
      at = k;
    }
  }
  *index = at;
  *value = v;
  return 1;
}

int GetMinAngle(const STROKEFET *stroke) {
  int v = 180;
  for (int i = 1; i <= 10; i++) {
    const int a = Corner(stroke->points, i);
    if (a < v) v = a;
  }
  return v;
}

// Corners need both neighbours: points 0 and 11 have no corner angle.
int GetTangentCnt(const STROKEFET *stroke, int a, int b) {
  int n = 0;
  for (int i = a < 1 ? 1 : a; i < b && i <= 10; i++) {
    // Above 164 means that the helper angle is smaller than 16 in either sense.
    if (Corner(stroke->points, i) > 164) n++;
  }
  return n;
}

// Counts adjacent pairs of flat corners with both members inside the range: flat corners at 3, 4
// and 5 give 2. Starting no lower than 2 keeps i - 1 on a point that has a corner.
int GetLinkedTangentCnt(const STROKEFET *stroke, int a, int b) {
  int n = 0;
  for (int i = a + 1 < 2 ? 2 : a + 1; i < b && i <= 10; i++) {
    if (Corner(stroke->points, i) > 164 && Corner(stroke->points, i - 1) > 164) n++;
  }
  return n;
}

int vrkIsCrossingStrokes(const KPOINTB *a, const KPOINTB *b, int mode) {
  for (int i = 0; i < kFetPoints - 1; i++) {
    for (int j = 0; j < kFetPoints - 1; j++) {
      KPOINTB x;
      if (!vrkGetIntersectPt(&a[i], &a[i + 1], &b[j], &b[j + 1], &x)) continue;
      if (mode == 1) return 1;
      // Outside mode 1 the first crossing found settles the answer and later ones are not tried.
      // It must lie more than 10 in y from the smallest y of b, which is taken without b's last
      // point.
      int idx = 0, minY = 0;
      GetMinY4ManyPts(b, 0, kFetPoints - 1, &idx, &minY);
      return abs(x.y - minY) > 10 ? 1 : 0;
    }
  }
  return 0;
}

}  // namespace hwr
