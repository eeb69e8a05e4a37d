// Extremes, ranks and lengths of strokes and point runs.
#include <stdlib.h>

#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Without conversion data the count is 0, and the searches built on it fall back to stroke 0 or
// report failure.
int StrokeCount() {
  return _pcvtData != nullptr ? _pcvtData->nStroke : 0;
}

// Stores the extremes in the stroke itself, so code that reads minY, topIdx or botIdx depends on
// this having run after the points last changed. Strict comparisons keep the first point among
// equals. The index outputs are optional.
void MinMax(STROKEFET *s, int *minXIdx, int *maxXIdx, int *minYIdx, int *maxYIdx) {
  int iMinX = 0, iMaxX = 0, iMinY = 0, iMaxY = 0;
  for (int k = 1; k < kFetPoints; k++) {
    if (s->points[k].x < s->points[iMinX].x) iMinX = k;
    if (s->points[k].x > s->points[iMaxX].x) iMaxX = k;
    if (s->points[k].y < s->points[iMinY].y) iMinY = k;
    if (s->points[k].y > s->points[iMaxY].y) iMaxY = k;
  }
  s->minX = s->points[iMinX].x;
  s->maxX = s->points[iMaxX].x;
  s->minY = s->points[iMinY].y;
  s->maxY = s->points[iMaxY].y;
  s->topIdx = static_cast<uint8_t>(iMinY);
  s->botIdx = static_cast<uint8_t>(iMaxY);
  if (minXIdx != nullptr) *minXIdx = iMinX;
  if (maxXIdx != nullptr) *maxXIdx = iMaxX;
  if (minYIdx != nullptr) *minYIdx = iMinY;
  if (maxYIdx != nullptr) *maxYIdx = iMaxY;
}

// Samples the start, middle and end instead of averaging all points; the division drops the
// fraction.
int MeanY(const STROKEFET &s) {
  return (s.points[0].y + s.points[6].y + s.points[11].y) / 3;
}

// Smallest coordinate of a run, starting from a value no point reaches and
// the index 11; the first point wins ties.
template <typename Point>
int MinOf(const Point *points, int first, int end, int *index, int *value, int start, bool useX) {
  // Null outputs are the one failure. An empty run still returns 1, with start and 11 as its
  // results.
  if (index == nullptr || value == nullptr) return 0;
  int v = start, at = 11;
  for (int i = first; i < end; i++) {
    const int c = useX ? points[i].x : points[i].y;
    if (c < v) {
      v = c;
      at = i;
    }
  }
  *index = at;
  *value = v;
  return 1;
}

int StrokeLength(const STROKEFET &s) {
  int len = 0;
  for (int k = 1; k < kFetPoints; k++) len += newGetPointDistB(&s.points[k - 1], &s.points[k]);
  return len;
}

}  // namespace

// Strokes from kMaxFetStrokes on are skipped, whatever count says.
void GetMinMaxValue(STROKEFET *fet, int count) {
  for (int s = 0; s < count && s < kMaxFetStrokes; s++)
    MinMax(&fet[s], nullptr, nullptr, nullptr, nullptr);
}

// The stroke index is not checked here, so the caller must pass one that exists.
void GetMinMaxValue4OneStroke(STROKEFET *fet, int stroke) {
  MinMax(&fet[stroke], nullptr, nullptr, nullptr, nullptr);
}

void GetMinMaxValue4OneStroke2(STROKEFET *fet, int stroke, int *minXIdx, int *maxXIdx, int *minYIdx,
                               int *maxYIdx) {
  MinMax(&fet[stroke], minXIdx, maxXIdx, minYIdx, maxYIdx);
}

// Searches all kMaxCands slots of the current table, so a decider that has just rewritten slot 0
// changes the answer. index is left alone when the code is not found.
int InCands(uint16_t code, int *index) {
  for (int i = 0; i < kMaxCands; i++) {
    if (_ucMinModels[i] == code) {
      if (index != nullptr) *index = i;
      return 1;
    }
  }
  return 0;
}

int InCandsResult(const RCRESULT *result, uint16_t code, int *index) {
  // Both limits are needed: count tells how many entries are filled, kMaxCands bounds the walk.
  for (int i = 0; i < result->count && i < kMaxCands; i++) {
    if (result->cand[i].code == code) {
      if (index != nullptr) *index = i;
      return 1;
    }
  }
  return 0;
}

int GetTopStrokeIdx2(const STROKEFET *fet, int count) {
  if (count < 2) return 0;
  int best = 0;
  for (int s = 1; s < count && s < kMaxFetStrokes; s++) {
    // Equal means go to the later stroke: with means 40 and 40 the result is 1.
    if (MeanY(fet[s]) <= MeanY(fet[best])) best = s;
  }
  return best;
}

int GetTopStrokeIdx(const STROKEFET *fet) {
  return GetTopStrokeIdx2(fet, StrokeCount());
}

int GetBotStrokeIdx(const STROKEFET *fet) {
  const int count = StrokeCount();
  if (count < 2) return 0;
  int best = 0;
  for (int s = 1; s < count && s < kMaxFetStrokes; s++) {
    // Ties go to the later stroke here too, so strokes of equal mean height give the same index as
    // top and as bottom.
    if (MeanY(fet[s]) >= MeanY(fet[best])) best = s;
  }
  return best;
}

// Picks the two strokes with the smallest minY but returns them in stroke order, not by height.
// With minY of 20, 50 and 10 the picks are 2 and then 0, returned as 0 and 2.
int GetTopTwoStrokeIdx(STROKEFET *fet, int *first, int *second) {
  const int count = StrokeCount();
  if (count < 1) return 0;
  // The comparisons below read the stored minY, so the extremes must be refreshed first.
  GetMinMaxValue(fet, count);
  int a = 0;
  for (int s = 1; s < count && s < kMaxFetStrokes; s++) {
    if (fet[s].minY < fet[a].minY) a = s;
  }
  int b = -1;
  for (int s = 0; s < count && s < kMaxFetStrokes; s++) {
    if (s != a && (b < 0 || fet[s].minY < fet[b].minY)) b = s;
  }
  // With a single stroke second is not written, though the result is still 1; callers should
  // preset it.
  if (b < 0) {
    *first = a;
  } else {
    *first = a < b ? a : b;
    *second = a < b ? b : a;
  }
  return 1;
}

// The search starts at 360, so a run whose x values are all 360 or more reports 360 and index 11.
int GetMinX4ManyPts(const KPOINT *points, int first, int end, int *index, int *value) {
  return MinOf(points, first, end, index, value, 360, true);
}

int GetMinX4ManyPtsB(const KPOINTB *points, int first, int end, int *index, int *value) {
  return MinOf(points, first, end, index, value, 360, true);
}

int GetMinY4ManyPts(const KPOINTB *points, int first, int end, int *index, int *value) {
  return MinOf(points, first, end, index, value, 32767, false);
}

// Starts from 0 at the first index, so an empty run or one without a positive coordinate gives
// value 0 and index first, where MinOf would give 11.
static int MaxOf(const KPOINTB *points, int first, int end, int *index, int *value, bool useX) {
  if (index == nullptr || value == nullptr) return 0;
  int v = 0, at = first;
  for (int i = first; i < end; i++) {
    const int c = useX ? points[i].x : points[i].y;
    if (c > v) {
      v = c;
      at = i;
    }
  }
  *index = at;
  *value = v;
  return 1;
}

int GetMaxX4ManyPts(const KPOINTB *points, int first, int end, int *index, int *value) {
  return MaxOf(points, first, end, index, value, true);
}

int GetMaxY4ManyPts(const KPOINTB *points, int first, int end, int *index, int *value) {
  return MaxOf(points, first, end, index, value, false);
}

// Lengths are sums over the resampled points. The first of equally short strokes wins, and with no
// strokes the result is 0.
int GetShortStrokeIdx(const STROKEFET *fet) {
  int best = 0, len = 32767;
  for (int s = 0; s < StrokeCount() && s < kMaxFetStrokes; s++) {
    const int l = StrokeLength(fet[s]);
    if (l < len) {
      len = l;
      best = s;
    }
  }
  return best;
}

// Starting from length 0 with a strict comparison, strokes of no length leave the result at 0.
int GetLongStrokeIdx(const STROKEFET *fet) {
  int best = 0, len = 0;
  for (int s = 0; s < StrokeCount() && s < kMaxFetStrokes; s++) {
    const int l = StrokeLength(fet[s]);
    if (l > len) {
      len = l;
      best = s;
    }
  }
  return best;
}

}  // namespace hwr
