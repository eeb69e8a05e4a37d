// Copies of engine ink into the compact ink of one character, and boxes of
// point runs.
#include "hwr/preprocess.h"

namespace hwr {

namespace {

// The stroke-start table must rise within the ink's points.
bool StartsValid(const VRKINK *ink, int first, int end) {
  // The total is bounded first because the offsets below are compared with it.
  if (ink->nPoint < 0 || ink->nPoint > kMaxInkPoints || ink->strokeStart[first] < 0) return false;
  for (int k = first; k < end; k++) {
    // Equal neighbours pass, so a stroke may be empty; the entry at end is checked too, since it
    // closes the last stroke.
    if (ink->strokeStart[k + 1] < ink->strokeStart[k] || ink->strokeStart[k + 1] > ink->nPoint) {
      return false;
    }
  }
  return true;
}

template <typename Point>
void Bounding(const Point *points, int start, int end, KRECT *rect) {
  // The bounds start inverted and end is exclusive, so an empty run leaves top and left at 32767
  // and right and bottom at 0.
  rect->top = rect->left = 32767;
  rect->right = rect->bottom = 0;
  for (int i = start; i < end; i++) {
    if (points[i].y < rect->top) rect->top = points[i].y;
    if (points[i].x < rect->left) rect->left = points[i].x;
    if (points[i].x > rect->right) rect->right = points[i].x;
    if (points[i].y > rect->bottom) rect->bottom = points[i].y;
  }
}

}  // namespace

// Copies the whole ink, even one without strokes. On refusal it returns 0 before writing anything
// to inkc.
int Ink2InkC(INKC *inkc, const VRKINK *ink) {
  if (ink->nPoint > kMaxInkCPoints || ink->nPoint < 0 || ink->nStroke >= kMaxInkCStrokes ||
      ink->nStroke < 0 || !StartsValid(ink, 0, ink->nStroke)) {
    return 0;
  }
  inkc->nStroke = ink->nStroke;
  inkc->nPoint = ink->nPoint;
  // One entry more than there are strokes is copied, which is why a count equal to kMaxInkCStrokes
  // is refused.
  for (int k = 0; k <= ink->nStroke; k++) inkc->strokeStart[k] = ink->strokeStart[k];
  for (int i = 0; i < ink->nPoint; i++) inkc->points[i] = ink->points[i];
  return 1;
}

// Copies strokes first up to but not including end, and shifts their offsets to begin at 0. Unlike
// Ink2InkC, it refuses a range without points.
int Ink2InkC2(const VRKINK *ink, int first, int end, INKC *inkc) {
  const int strokes = end - first;
  if (first < 0 || end > ink->nStroke || strokes < 1 || strokes > kMaxInkCStrokes - 1 ||
      !StartsValid(ink, first, end)) {
    return 0;
  }
  const int base = ink->strokeStart[first];
  const int points = ink->strokeStart[end] - base;
  if (points < 1 || points > kMaxInkCPoints - 1) return 0;
  inkc->nStroke = static_cast<int16_t>(strokes);
  inkc->nPoint = static_cast<int16_t>(points);
  for (int k = 0; k <= strokes; k++) {
    // With starts 0, 8, 20, 31 and strokes 1 to 3, the base is 8 and the new starts are 0, 12, 23.
    inkc->strokeStart[k] = static_cast<int16_t>(ink->strokeStart[first + k] - base);
  }
  for (int i = 0; i < points; i++) inkc->points[i] = ink->points[base + i];
  return 1;
}

void PREP_GetBoundingRectangle(const KPOINT *points, int start, int end, KRECT *rect) {
  Bounding(points, start, end, rect);
}

void PREP_GetBoundingRectangleB(const KPOINTB *points, int start, int end, KRECT *rect) {
  Bounding(points, start, end, rect);
}

}  // namespace hwr
