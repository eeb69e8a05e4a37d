// Slope distances, turns, crossings, intersections and boxes.
#include <stdlib.h>

#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Keeps the sign of a large result: 40000 becomes 32767, where a plain cast would give -25536 and
// reverse a turn.
int16_t Clamp16(int32_t v) {
  return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

constexpr int kSteepSlope = 200;

}  // namespace

// The slope is x per y in hundredths, and the result is a hundred times the sideways distance of p
// from the line through r. With slope 50, r at (10, 10) and p at (20, 20), 1000 - 500 gives 500,
// or 5 units to the right. Slopes of 200 or steeper are answered with 32767.
int16_t vrkGetXDist(int16_t s, const KPOINTB *r, const KPOINTB *p) {
  if (abs(s) >= kSteepSlope) return 32767;
  return static_cast<int16_t>(100 * (p->x - r->x) - s * (p->y - r->y));
}

// The slope is y per x here, and a positive result means that p lies above the line, as y grows
// downwards.
int16_t vrkGetYDist(int16_t s, const KPOINTB *r, const KPOINTB *p) {
  if (abs(s) >= kSteepSlope) return 32767;
  return static_cast<int16_t>(100 * (r->y - p->y) + s * (p->x - r->x));
}

int16_t vrkGetXDist16(int16_t s, const KPOINT *r, const KPOINT *p) {
  if (abs(s) >= kSteepSlope) return 32767;
  return Clamp16(100 * (p->x - r->x) - s * (p->y - r->y));
}

int16_t vrkGetYDist16(int16_t s, const KPOINT *r, const KPOINT *p) {
  if (abs(s) >= kSteepSlope) return 32767;
  return Clamp16(100 * (r->y - p->y) + s * (p->x - r->x));
}

int16_t vrkGetXDistSlope(const KPOINT *a, const KPOINT *b) {
  // The chord has no x-per-y slope when its ends are level; 0 avoids the division, but callers
  // can't tell it from a vertical chord.
  if (a->y == b->y) return 0;
  return static_cast<int16_t>(100 * (b->x - a->x) / (b->y - a->y));
}

int16_t vrkGetYDistSlope(const KPOINT *a, const KPOINT *b) {
  if (a->x == b->x) return 0;
  return static_cast<int16_t>(100 * (b->y - a->y) / (b->x - a->x));
}

// The sign gives the turn from p over q to r: (0, 0), (10, 0), (10, 10) gives 100, positive and
// clockwise with y growing downwards.
int vrkRecClockwise(const KPOINT *p, const KPOINT *q, const KPOINT *r) {
  return Clamp16((r->y - p->y) * (q->x - p->x) - (r->x - p->x) * (q->y - p->y));
}

int vrkRecClockwiseB(const KPOINTB *p, const KPOINTB *q, const KPOINTB *r) {
  return Clamp16((r->y - p->y) * (q->x - p->x) - (r->x - p->x) * (q->y - p->y));
}

// Tests only the box around p and q, edges included. It means "on the segment" only for a point
// already known to be in line with both, as vrkIsCrossing makes sure.
int vrkIsInSection(const KPOINTB *p, const KPOINTB *q, const KPOINTB *r) {
  const int x0 = p->x < q->x ? p->x : q->x, x1 = p->x < q->x ? q->x : p->x;
  const int y0 = p->y < q->y ? p->y : q->y, y1 = p->y < q->y ? q->y : p->y;
  return r->x >= x0 && r->x <= x1 && r->y >= y0 && r->y <= y1 ? 1 : 0;
}

int vrkIsCrossing(const KPOINTB *a1, const KPOINTB *a2, const KPOINTB *b1, const KPOINTB *b2) {
  const int d1 = vrkRecClockwiseB(b1, b2, a1);
  const int d2 = vrkRecClockwiseB(b1, b2, a2);
  const int d3 = vrkRecClockwiseB(a1, a2, b1);
  const int d4 = vrkRecClockwiseB(a1, a2, b2);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
    return 1;
  }
  // A zero means an end in line with the other segment, so touching ends and overlapping segments
  // are caught here, after the strict test has passed them over.
  if (d1 == 0 && vrkIsInSection(b1, b2, a1)) return 1;
  if (d2 == 0 && vrkIsInSection(b1, b2, a2)) return 1;
  if (d3 == 0 && vrkIsInSection(a1, a2, b1)) return 1;
  if (d4 == 0 && vrkIsInSection(a1, a2, b2)) return 1;
  return 0;
}

// Finds how far along each segment the meeting lies, in whole hundredths. For (10, 10) to (30, 50)
// against the level y 20 from x 0 to 100, den is -4000 and tn is -1000, so t is 25 and the point
// is (15, 20).
int vrkGetIntersectPt(const KPOINTB *a1, const KPOINTB *a2, const KPOINTB *b1, const KPOINTB *b2,
                      KPOINTB *out) {
  const int16_t den =
      static_cast<int16_t>((b2->y - b1->y) * (a2->x - a1->x) - (b2->x - b1->x) * (a2->y - a1->y));
  // Parallel segments have no single meeting point, so even overlapping ones return 0 and out is
  // left untouched.
  if (den == 0) return 0;
  const int16_t tn =
      static_cast<int16_t>((b2->x - b1->x) * (a1->y - b1->y) - (b2->y - b1->y) * (a1->x - b1->x));
  const int16_t un =
      static_cast<int16_t>((a2->x - a1->x) * (a1->y - b1->y) - (a2->y - a1->y) * (a1->x - b1->x));
  const int t = 100 * tn / den;
  const int u = 100 * un / den;
  // The divisions drop the fraction, so a meeting less than one hundredth beyond an end still
  // counts.
  if (t < 0 || t > 100 || u < 0 || u > 100) return 0;
  out->x = static_cast<uint8_t>(a1->x + (a2->x - a1->x) * t / 100);
  out->y = static_cast<uint8_t>(a1->y + (a2->y - a1->y) * t / 100);
  return 1;
}

int vrkGetIntersectPt16(const KPOINT *a1, const KPOINT *a2, const KPOINT *b1, const KPOINT *b2,
                        KPOINT *out) {
  const int32_t den = (b2->y - b1->y) * (a2->x - a1->x) - (b2->x - b1->x) * (a2->y - a1->y);
  if (den == 0) return 0;
  const int32_t tn = (b2->x - b1->x) * (a1->y - b1->y) - (b2->y - b1->y) * (a1->x - b1->x);
  const int32_t un = (a2->x - a1->x) * (a1->y - b1->y) - (a2->y - a1->y) * (a1->x - b1->x);
  // The factor of 100 on a 32-bit product can exceed 32 bits, hence the 64-bit arithmetic.
  const int64_t t = 100LL * tn / den;
  const int64_t u = 100LL * un / den;
  if (t < 0 || t > 100 || u < 0 || u > 100) return 0;
  out->x = static_cast<int16_t>(a1->x + (a2->x - a1->x) * t / 100);
  out->y = static_cast<int16_t>(a1->y + (a2->y - a1->y) * t / 100);
  return 1;
}

// The segment is {y at the left end, left x, right x, y at the right end}.
int vrkRectInRect(const KRECT *rect, KRECT *seg) {
  // The ends are put in order in the caller's own record, so seg may come back changed.
  if (seg->left > seg->right) {
    const int16_t t = seg->left;
    seg->left = seg->right;
    seg->right = t;
  }
  if (seg->top < seg->bottom) {
    const int16_t t = seg->top;
    seg->top = seg->bottom;
    seg->bottom = t;
  }
  // An upright segment has no x to step over and would divide by zero below.
  if (seg->left >= seg->right) return 0;
  // The slope is cut to a whole number, so a drop of 5 over 10 is walked as level. The right end
  // itself is not tested.
  const int slope = (seg->bottom - seg->top) / (seg->right - seg->left);
  for (int x = seg->left; x < seg->right; x++) {
    const int16_t y = static_cast<int16_t>(seg->top + slope * (x - seg->left));
    if (x >= rect->left && x <= rect->right && y >= rect->top && y <= rect->bottom) return 1;
  }
  return 0;
}

// Points on the border count as outside, unlike in vrkRectInRect.
int vrkPtInRect(const KRECT *rect, const KPOINT *p) {
  return rect->left < p->x && p->x < rect->right && rect->top < p->y && p->y < rect->bottom ? 1 : 0;
}

int vrkGetVariance(const KPOINT *points, int first, int end, int *index) {
  const int16_t slope = vrkGetXDistSlope(&points[first], &points[end]);
  int bestAbs = -1;
  int at = first;
  uint16_t sum = 0;
  for (int i = first; i < end; i++) {
    const int d = vrkGetXDist16(slope, &points[first], &points[i]);
    // Starting from -1 lets the first point set the index; later points have to lie strictly
    // further from the chord, so the earliest of equals is reported.
    if (abs(d) > bestAbs) {
      bestAbs = abs(d);
      at = i;
    }
    // Offsets are in hundredths and are cut to whole units before squaring, so bends under one
    // unit add nothing.
    sum = static_cast<uint16_t>(sum + (d / 100) * (d / 100));
  }
  if (index != nullptr) *index = at;
  const int span = end - first - 1;
  // A span without inner points gives 0 instead of a division by zero.
  return span > 0 ? sum / span : 0;
}

int vrkGetFilteredPoint(const KPOINT *points, int count, int index, KPOINT *out) {
  if (points == nullptr || out == nullptr || count < 1 || index < 0 || index > count - 1) return 0;
  // The window needs two neighbours on either side, so the first two and last two points are
  // copied unsmoothed.
  if (index < 2 || index > count - 3) {
    *out = points[index];
    return 1;
  }
  static const int kWeight[5] = {5, 10, 18, 10, 5};
  int sx = 0, sy = 0;
  for (int k = 0; k < 5; k++) {
    sx += kWeight[k] * points[index - 2 + k].x;
    sy += kWeight[k] * points[index - 2 + k].y;
  }
  out->x = static_cast<int16_t>(sx / 49);
  out->y = static_cast<int16_t>(sy / 49);
  return 1;
}

// Builds the root bit by bit from the highest power of four, without division, and rounds down: 17
// gives 4.
uint32_t vrkSqrtl(uint32_t v) {
  uint32_t root = 0;
  for (uint32_t bit = 1u << 30; bit != 0; bit >>= 2) {
    if (v >= root + bit) {
      v -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  return root;
}

// A boundary angle belongs to the next quadrant, so 90 gives 2; 270 and everything above it, 360
// included, gives 4.
int GetQuadrantInfo(unsigned angle) {
  if (angle < 90) return 1;
  if (angle < 180) return 2;
  if (angle < 270) return 3;
  return 4;
}

}  // namespace hwr
