// Landmark searches on the point records of the jamo pair rules: extremes
// seen from a line through the first point, bulges off a chord, turn sense
// and lengths, each bounded to the points the record holds.
#ifndef HWR_HANGUL_PAIR_POINTS_H
#define HWR_HANGUL_PAIR_POINTS_H

#include <stdlib.h>

#include "hwr/geometry.h"
#include "hwr/hangul_records.h"
#include "hwr/pair_geometry.h"
#include "hwr/preprocess.h"

namespace hwr {
namespace pairpts {

// Positive when r lies right of p->q on the screen (y downward).
inline int Cross(int px, int py, int qx, int qy, int rx, int ry) {
  return (ry - py) * (qx - px) - (rx - px) * (qy - py);
}
inline int Cross(const KPOINTB &p, const KPOINTB &q, const KPOINTB &r) {
  return Cross(p.x, p.y, q.x, q.y, r.x, r.y);
}
inline int CityBlock(int ax, int ay, int bx, int by) {
  return abs(ax - bx) + abs(ay - by);
}
inline int Dir(int ax, int ay, int bx, int by) {
  const KPOINT a{static_cast<int16_t>(ax), static_cast<int16_t>(ay)};
  const KPOINT b{static_cast<int16_t>(bx), static_cast<int16_t>(by)};
  return newGetTwoPtAngle(&a, &b);
}

// Point index of a landmark seen from the line at a degrees through the
// first point; -1 when the range is empty or outside the points.
inline int Extreme(const KPOINTB *p, int n, int i, int j, int a, int max) {
  if (i < 0 || j >= n || i > j) return -1;
  int index = -1;
  if (!GetMaxDistSlope(p, i, j, &p[0], a, max, nullptr, &index)) return -1;
  return index;
}
inline int Extreme16(const INKC *ink, int i, int j, int a, int max) {
  if (i < 0 || j >= ink->nPoint || i > j) return -1;
  int index = -1;
  if (!GetMaxDistSlope16(ink->points, i, j, &ink->points[0], a, max, nullptr, &index)) return -1;
  return index;
}

// The deepest point off the chord of points i..j on one side; depth 0 and
// no point when there is none.
struct Bulge {
  int at = -1;
  int depth = 0;
};
inline Bulge BulgeB(const KPOINTB *p, int n, int i, int j, int side) {
  Bulge b;
  if (i < 0 || j >= n || i >= j || !vrkGetMaxCurvePointB(p, i, j, side, &b.at, &b.depth)) {
    return Bulge{};
  }
  return b;
}
inline Bulge Bulge16(const INKC *ink, int i, int j, int side) {
  Bulge b;
  if (i < 0 || j >= ink->nPoint || i >= j ||
      !vrkGetMaxCurvePoint(ink->points, i, j, side, &b.at, &b.depth)) {
    return Bulge{};
  }
  return b;
}

// First and end (exclusive) point of stroke k; false when the record has no
// such stroke or it holds no point.
inline bool StrokeSpan(const PREPDATA *p, int k, int *s, int *e) {
  if (k < 0 || k >= p->nStroke) return false;
  *s = p->strokeStart[k];
  *e = k + 1 == p->nStroke ? p->nPoint : p->strokeStart[k + 1];
  return *s >= 0 && *e > *s && *e <= p->nPoint;
}

inline int DistB(const KPOINTB &a, const KPOINTB &b) {
  return newGetPointDistB(&a, &b);
}

// Box of points s..e-1.
inline KRECT BoxOf(const KPOINTB *p, int s, int e) {
  KRECT r;
  PREP_GetBoundingRectangleB(p, s, e, &r);
  return r;
}

}  // namespace pairpts
}  // namespace hwr

#endif
