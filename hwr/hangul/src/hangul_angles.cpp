// Direction and turn angles used by the Hangul preprocessing, the vowel
// search and the jamo pair rules.
#include "hwr/hangul_angles.h"

#include <stdlib.h>

#include "hwr/geometry.h"

namespace hwr {

namespace {

// Expects dy positive upward, so callers subtract the second y from the first. The quadrant is
// restored from the signs: a base angle of 30 becomes 150 for left and up, 210 for left and down.
int Direction(int dx, int dy) {
  if (dx == 0) return dy > 0 ? 90 : 270;  // equal points read as downward
  const int b = newGetTanAng(abs(static_cast<int32_t>(dy) * 100 / dx));
  if (dy >= 0) return dx > 0 ? b : 180 - b;
  return dx > 0 ? 360 - b : 180 + b;
}

int CityBlock(const KPOINT &a, const KPOINT &b) {
  return abs(a.x - b.x) + abs(a.y - b.y);
}

}  // namespace

// The width selects the point type behind the pointers, 1 for KPOINTB and 2 for KPOINT. A wrong
// value would misread the coordinates.
int PAIR_TwoPtAngle(const void *p, const void *q, int width) {
  if (width == 1) {
    const KPOINTB *a = static_cast<const KPOINTB *>(p), *b = static_cast<const KPOINTB *>(q);
    return Direction(b->x - a->x, a->y - b->y);
  }
  if (width == 2) {
    const KPOINT *a = static_cast<const KPOINT *>(p), *b = static_cast<const KPOINT *>(q);
    return Direction(b->x - a->x, a->y - b->y);
  }
  return 270;
}

int PAIR_ThreePtAngle(const KPOINT *p, const KPOINT *q, const KPOINT *r) {
  return newGetThreePtAngle(p, q, r);
}

int PAIR_ThreePtAngleB(const KPOINTB *p, const KPOINTB *q, const KPOINTB *r) {
  return newGetThreePtAngleB(p, q, r);
}

// Adding one turn keeps the difference from being negative: 30 - 350 = -320 becomes 40.
int PAIR_DirectionAngle(const KPOINTB *p, const KPOINTB *q, const KPOINTB *r) {
  const int d = newGetTwoPtAngleB(r, q) - newGetTwoPtAngleB(p, q);
  return d < 0 ? d + 360 : d;
}

// Angle at point c, which must lie strictly inside stroke k; 0 means that no angle could be
// formed.
int PAIR_BetweenAngle(const INKC *ink, int k, int c) {
  if (k < 0 || k >= ink->nStroke) return 0;
  const int f = ink->strokeStart[k], e = ink->strokeStart[k + 1];
  if (c <= f || c >= e || e > kMaxInkCPoints) return 0;
  const KPOINT *I = ink->points;
  // The rear arm must span more than a quarter of the horizontal way from the stroke's start, at
  // most 10: 24 units give 6.
  int h = (I[c].x - I[f].x) / 4;
  if (h > 10) h = 10;
  int q = c - 1;
  while (q > f && I[c].x - I[q].x <= h) q--;
  if (q <= f) return 0;
  int r = CityBlock(I[q], I[c]);
  if (r > 12) r = 12;
  int kept = -1, best = 0, counted = 0, lastCross = 0;
  const int ax = I[c].x - I[q].x, ay = I[c].y - I[q].y;
  for (int t = c + 1; t < e; t++) {
    const int d = r - CityBlock(I[t], I[c]);
    lastCross = ax * (I[q].y - I[t].y) - ay * (I[q].x - I[t].x);
    // The front arm is matched to the rear arm's length, and on equal error the later point wins.
    if (kept < 0 || abs(d) <= best) {
      kept = t;
      best = abs(d);
    }
    if (lastCross >= 3) counted++;
    if (d < 0 || I[t].y - I[c].y > 4) break;
  }
  if (kept < 0) return 0;
  // A clear turn to this side gives a fixed 151 instead of a measured angle.
  if (lastCross > 2 || counted > 1) return 151;
  return PAIR_ThreePtAngle(&I[kept], &I[c], &I[q]);
}

}  // namespace hwr
