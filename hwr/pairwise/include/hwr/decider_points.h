// Bounded reads of a stroke record for the deciders, and the extreme-point
// searches they share. Every decider reads points through Pt, so an index
// that a rule computes past either end of the stroke never leaves the record.
#ifndef HWR_DECIDER_POINTS_H
#define HWR_DECIDER_POINTS_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

// Feature point k of a stroke; an index below 0 reads point 0, one above 11
// reads point 11.
inline KPOINTB Pt(const STROKEFET &s, int k) {
  if (k < 0) k = 0;
  if (k >= kFetPoints) k = kFetPoints - 1;
  return s.points[k];
}
inline int X(const STROKEFET &s, int k) {
  return Pt(s, k).x;
}
inline int Y(const STROKEFET &s, int k) {
  return Pt(s, k).y;
}

// The two bytes of the record where point k would stand, for the rules that
// address the bytes before point 0 (k = -1: the point-byte count, k = -2:
// the pre-class mask, low byte first) or behind point 11 (the box fields).
// Indexes past the record read its first or its last two bytes.
KPOINTB RecordPt(const STROKEFET &s, int k);

enum class Axis : uint8_t { kX, kY };
enum class Ties : uint8_t { kFirst, kLast };

// Index in first..last (both included) of the smallest (wantMax false) or
// largest coordinate; kFirst keeps the first of equal points, kLast the last.
// An empty range gives first, clamped into 0..11.
int ExtremeIdx(const STROKEFET &s, int first, int last, Axis axis, bool wantMax,
               Ties ties = Ties::kFirst);

inline int LeftmostIdx(const STROKEFET &s, int first, int last, Ties t = Ties::kFirst) {
  return ExtremeIdx(s, first, last, Axis::kX, false, t);
}
inline int RightmostIdx(const STROKEFET &s, int first, int last, Ties t = Ties::kFirst) {
  return ExtremeIdx(s, first, last, Axis::kX, true, t);
}
inline int TopmostIdx(const STROKEFET &s, int first, int last, Ties t = Ties::kFirst) {
  return ExtremeIdx(s, first, last, Axis::kY, false, t);
}
inline int LowestIdx(const STROKEFET &s, int first, int last, Ties t = Ties::kFirst) {
  return ExtremeIdx(s, first, last, Axis::kY, true, t);
}

// Box of a stroke's 12 points, with the first topmost and bottommost index.
struct StrokeBox {
  int minX, minY, maxX, maxY;
  int top, bot;
  int width() const { return maxX - minX; }
  int height() const { return maxY - minY; }
};
StrokeBox BoxOf(const STROKEFET &s);

// Crossing point of segment (i, i+1) of stroke a and segment (j, j+1) of
// stroke b (vrkGetIntersectPt); false when they do not meet.
bool SegmentsCross(const STROKEFET &a, int i, const STROKEFET &b, int j, KPOINTB *at);

// Corner angle at point k (180 minus the absolute turn through k-1, k, k+1).
int CornerAt(const STROKEFET &s, int k);
// Signed turn through points a, b, c of one stroke.
int TurnAt(const STROKEFET &s, int a, int b, int c);
// Direction from point a to point b, 0..359, 90 up.
int DirOf(const STROKEFET &s, int a, int b);
// Turn sense through points a, b, c (vrkRecClockwiseB).
int SenseOf(const STROKEFET &s, int a, int b, int c);
// Point distance between two points of one stroke.
int DistOf(const STROKEFET &s, int a, int b);

// Sharpest corner among points first..end-1 of an 8-bit run, from 360 and
// index 11, first of equals; 0 when an output is missing or first is 0.
int GetMinAngle4ManyPtsB(const KPOINTB *points, int first, int end, int *index, int *angle);

// Resampled point k of stroke s of the engine data, the index kept inside
// the points the stroke holds.
KPOINT ResampledPt(int s, int k);
// Rewrites the engine data with 24 points per stroke; with onlyWhenShort,
// only when stroke 0 holds fewer than 24.
void ResampleFor(const VRKRC *rc, const INKC *ink, bool onlyWhenShort);

// Point of first..last farthest on one side of the line through ref at angle
// a (GetMaxDistSlope: wantMax for the side above or left); -1 on failure.
int FarthestIdx(const STROKEFET &s, int first, int last, KPOINTB ref, int a, bool wantMax,
                int *dist = nullptr);
// The farthest-point searches from point 0 of the deciders: at angle a
// (MaxAt above or left of the line, MinAt below or right), and at 0 and 90
// degrees the highest, lowest, rightmost and leftmost points; -1 when the
// range is empty.
inline int MaxAt(const STROKEFET &s, int first, int last, int a) {
  return FarthestIdx(s, first, last, Pt(s, 0), a, true);
}
inline int MinAt(const STROKEFET &s, int first, int last, int a) {
  return FarthestIdx(s, first, last, Pt(s, 0), a, false);
}
inline int Highest(const STROKEFET &s, int first, int last) {
  return MaxAt(s, first, last, 0);
}
inline int Lowest(const STROKEFET &s, int first, int last) {
  return MinAt(s, first, last, 0);
}
inline int Rightmost(const STROKEFET &s, int first, int last) {
  return MaxAt(s, first, last, 90);
}
inline int Leftmost(const STROKEFET &s, int first, int last) {
  return MinAt(s, first, last, 90);
}

// First peak (or valley) of the distances from that line (GetPeakIdxSlope);
// -1 when none.
int PeakIdx(const STROKEFET &s, int first, int last, KPOINTB ref, int a, bool peak,
            int *dist = nullptr);

// Depth of the deepest bulge of points f..l to one side (vrkGetMaxCurvePointB,
// side flag as there), with its point; -1 when there is none.
int BulgeDepth(const STROKEFET &s, int f, int l, int side, int *at = nullptr);

// The stroke count of the character, from the engine data.
int DeciderStrokeCount();

}  // namespace hwr

#endif
