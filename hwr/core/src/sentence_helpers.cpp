// Helpers of the sentence recogniser on compact ink and result arrays:
// single strokes, dot-sized and adjoining strokes, joining and removing
// strokes, and dropping dots from a result.
#include "hwr/alloc.h"
#include "hwr/geometry.h"
#include "hwr/onechar.h"
#include "hwr/sentence.h"

namespace hwr {

namespace {

// Edits compact ink in place or picks strokes out of it. The stroke count is limited here so that
// the start entry behind the last stroke stays inside the array. GetIndexOfDotStrokes and
// GetIndexOfAdjStrokes fill lists of stroke numbers in rising order, the form that
// ConnectNthStrokeToPreStroke and RemoveNthStrokeFromInk take. RemoveDotsFromResult works on
// results instead of ink.
int Strokes(const INKC *ink) {
  return ink->nStroke < 0
             ? 0
             : (ink->nStroke > kMaxInkCStrokes - 1 ? kMaxInkCStrokes - 1 : ink->nStroke);
}

}  // namespace

int GetNthInkData(const INKC *src, INKC *dst, int n) {
  if (n < 0 || n >= Strokes(src)) return 0;
  const int a = src->strokeStart[n], b = src->strokeStart[n + 1];
  if (a < 0 || b <= a || b > kMaxInkCPoints) return 0;
  dst->nStroke = 1;
  dst->nPoint = static_cast<int16_t>(b - a);
  dst->strokeStart[0] = 0;
  dst->strokeStart[1] = dst->nPoint;
  for (int i = a; i < b; i++) dst->points[i - a] = src->points[i];
  return 1;
}

int GetIndexOfDotStrokes(const INKC *ink, uint8_t *index, int sizeCode) {
  INKC *one = static_cast<INKC *>(vrkAlloc(sizeof(INKC)));
  if (one == nullptr) return 0;
  int n = 0;
  for (int k = 0; k < Strokes(ink); k++) {
    if (GetNthInkData(ink, one, k) && IsDotSize(one, sizeCode))
      index[n++] = static_cast<uint8_t>(k);
  }
  vrkFree(one);
  return n;
}

// Stroke j is listed when the last point of stroke j - 1 lies closer than maxDistance to its own
// first point, so stroke 0 is never listed.
int GetIndexOfAdjStrokes(const INKC *ink, uint8_t *index, int maxDistance) {
  int n = 0;
  for (int j = 1; j < Strokes(ink); j++) {
    const int end = ink->strokeStart[j] - 1, start = ink->strokeStart[j];
    if (end < 0 || start >= ink->nPoint || start >= kMaxInkCPoints) continue;
    if (newGetPointDist(&ink->points[end], &ink->points[start]) < maxDistance)
      index[n++] = static_cast<uint8_t>(j);
  }
  return n;
}

// Joining only drops a boundary and leaves the points alone: starts 0, 10, 25, 40 with stroke 1
// joined become 0, 25, 40.
int ConnectNthStrokeToPreStroke(INKC *ink, uint8_t *index, int n) {
  for (int i = 0; i < n; i++) {
    const int s = index[i];
    const int strokes = Strokes(ink);
    if (s < 1 || s >= strokes) continue;
    for (int k = s; k < strokes; k++) ink->strokeStart[k] = ink->strokeStart[k + 1];
    ink->nStroke = static_cast<int16_t>(strokes - 1);
    // Later strokes have moved down by one. This holds only for a rising list, as a smaller number
    // further on would be lowered too. The caller's list is changed.
    for (int j = i + 1; j < n; j++) index[j] = static_cast<uint8_t>(index[j] - 1);
  }
  return 0;
}

int RemoveNthStrokeFromInk(INKC *ink, uint8_t *index, int n) {
  for (int i = 0; i < n; i++) {
    const int s = index[i];
    const int strokes = Strokes(ink);
    if (s >= strokes) continue;
    const int a = ink->strokeStart[s], b = ink->strokeStart[s + 1];
    const int len = b - a;
    if (a < 0 || len < 0 || ink->nPoint > kMaxInkCPoints) continue;
    // Removing stroke 1 from starts 0, 10, 25, 40 moves points 25 to 39 down to 10, and the starts
    // become 0, 10, 25.
    for (int p = b; p < ink->nPoint; p++) ink->points[p - len] = ink->points[p];
    ink->nPoint = static_cast<int16_t>(ink->nPoint - len);
    for (int k = s; k < strokes; k++) {
      const int v = ink->strokeStart[k + 1] - len;
      ink->strokeStart[k] = static_cast<int16_t>(v < 0 ? 0 : v);
    }
    ink->nStroke = static_cast<int16_t>(strokes - 1);
    for (int j = i + 1; j < n; j++) index[j] = static_cast<uint8_t>(index[j] - 1);
  }
  return 0;
}

int RemoveDotsFromResult(int enable, RCRESULT *results, int n) {
  if (enable == 0 || results == nullptr) return 0;
  for (int p = 0; p < n;) {
    if (results[p].cand[0].code != '.') {
      p++;
      continue;
    }
    // p stays where it is after a removal, so a second dot moved into its place is tested as well.
    // The caller's n is not updated; dropped positions show as empty entries at the tail.
    for (int q = p; q + 1 < n; q++) results[q] = results[q + 1];
    RCRESULT &last = results[n - 1];
    last.count = 0;
    for (auto &c : last.cand) c = RCCAND{kNoCode, kNoMatch, 0, 0, 0, 0, 0};
    n--;
  }
  return 1;
}

}  // namespace hwr
