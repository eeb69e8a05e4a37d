/*
 * Maps raw candidate distances to a scale from 30 to 160 by straight lines between the four knots
 * of a chosen curve. The alphanumeric entry picks the curve by stroke count and passes on to the
 * general conversion, which rewrites the distances in place. Convert a result once only, since a
 * second pass would read scaled values as raw ones.
 */
#include "hwr/crange.h"

namespace hwr {

// Within a curve x must ascend, because the segment search relies on it. Outside the end knots the
// result stays at 30 or 160.
const DISTKNOT _distNormTable[14][4] = {
    {{8, 30}, {70, 71}, {103, 119}, {139, 160}},
    {{2, 30}, {250, 45}, {1000, 100}, {1760, 160}},
    {{1, 30}, {300, 45}, {1300, 100}, {1865, 160}},
    {{4, 30}, {400, 45}, {1550, 100}, {1900, 160}},
    {{31, 30}, {600, 45}, {1816, 100}, {2000, 160}},
    {{62, 30}, {1200, 45}, {1900, 100}, {2200, 160}},
    {{167, 30}, {1400, 45}, {2000, 100}, {2500, 160}},
    {{0, 30}, {240, 45}, {1000, 100}, {1760, 160}},
    {{8, 30}, {430, 45}, {1300, 100}, {2000, 160}},
    {{30, 30}, {700, 45}, {1450, 100}, {2000, 160}},
    {{48, 30}, {1000, 45}, {1800, 100}, {2000, 160}},
    {{62, 30}, {1200, 45}, {1900, 100}, {2200, 160}},
    {{167, 30}, {1400, 45}, {2000, 100}, {2500, 160}},
    {{5174, 30}, {17500, 65}, {30000, 100}, {50000, 160}},
};

// The curve is not checked here, so callers must pass 0 to 13.
int CRANGE_GetNormDist(int curve, int d) {
  const DISTKNOT *k = _distNormTable[curve];
  if (d <= k[0].x) return k[0].y;
  if (d >= k[3].x) return k[3].y;
  int s = d <= k[1].x ? 0 : (d <= k[2].x ? 1 : 2);
  const DISTKNOT &a = k[s], &b = k[s + 1];
  if (b.x == a.x) return -1;
  // On curve 1 a distance of 625 lies between 250 and 1000: (45 * 750 + 55 * 375) / 750 gives 72
  // after truncation.
  return static_cast<int16_t>((a.y * (b.x - a.x) + (b.y - a.y) * (d - a.x)) / (b.x - a.x));
}

int CRANGE_ConvertDistance(RCRESULT *result, int curve) {
  if (curve < 0 || curve > 13) return 0;
  const int n = result->count < 0 ? 0 : (result->count > kMaxCands ? kMaxCands : result->count);
  for (int i = 0; i < n; i++) {
    const int v = CRANGE_GetNormDist(curve, result->cand[i].dist);
    // -1 marks two knots with equal x and cannot be a real result. Candidates before this one are
    // already converted when 0 is returned.
    if (v == -1) return 0;
    result->cand[i].dist = static_cast<int16_t>(v);
  }
  return 1;
}

int CRANGE_ConvertAlnumDistance(RCRESULT *result, int strokes) {
  // Counts outside 1 to 5, including 0, share curve 6.
  return CRANGE_ConvertDistance(result, strokes >= 1 && strokes <= 5 ? strokes : 6);
}

}  // namespace hwr
