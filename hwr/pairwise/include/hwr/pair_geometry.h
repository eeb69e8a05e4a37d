// Geometry helpers shared by the pairwise deciders of every script and by
// the Hangul pair rules.
#ifndef HWR_PAIR_GEOMETRY_H
#define HWR_PAIR_GEOMETRY_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

// Measures strokes and points for the pair rules: extremes, distances, turn direction, crossings,
// curve depth and circular tracks. Results come back through the return value and, where a
// position or a second number is needed, through pointers the caller supplies. Many helpers exist
// twice, for KPOINTB and for KPOINT, but the names do not mark the type in one consistent way, so
// check the parameter type before copying a call.
void GetMinMaxValue(STROKEFET *fet, int count);
void GetMinMaxValue4OneStroke(STROKEFET *fet, int stroke);
void GetMinMaxValue4OneStroke2(STROKEFET *fet, int stroke, int *minXIdx, int *maxXIdx, int *minYIdx,
                               int *maxYIdx);
int InCands(uint16_t code, int *index);
int InCandsResult(const RCRESULT *result, uint16_t code, int *index);
// The argument is unsigned 32-bit: a sum of two squares fits while both differences stay within
// 46340 (4294791200) and wraps at 46341 each.
uint32_t vrkSqrtl(uint32_t v);

// Here the plain name takes KPOINTB and the suffix 16 marks KPOINT; for vrkRecClockwise the plain
// name takes KPOINT and B marks the other type.
int16_t vrkGetXDist(int16_t slope, const KPOINTB *ref, const KPOINTB *p);
int16_t vrkGetYDist(int16_t slope, const KPOINTB *ref, const KPOINTB *p);
int16_t vrkGetXDist16(int16_t slope, const KPOINT *ref, const KPOINT *p);
int16_t vrkGetYDist16(int16_t slope, const KPOINT *ref, const KPOINT *p);
int16_t vrkGetXDistSlope(const KPOINT *a, const KPOINT *b);
int16_t vrkGetYDistSlope(const KPOINT *a, const KPOINT *b);

int vrkRecClockwise(const KPOINT *p, const KPOINT *q, const KPOINT *r);
int vrkRecClockwiseB(const KPOINTB *p, const KPOINTB *q, const KPOINTB *r);
int vrkIsInSection(const KPOINTB *p, const KPOINTB *q, const KPOINTB *r);
int vrkIsCrossing(const KPOINTB *a1, const KPOINTB *a2, const KPOINTB *b1, const KPOINTB *b2);
int vrkGetIntersectPt(const KPOINTB *a1, const KPOINTB *a2, const KPOINTB *b1, const KPOINTB *b2,
                      KPOINTB *out);
int vrkGetIntersectPt16(const KPOINT *a1, const KPOINT *a2, const KPOINT *b1, const KPOINT *b2,
                        KPOINT *out);
// segment is not const, so a caller that still needs the original ends must keep a copy.
int vrkRectInRect(const KRECT *rect, KRECT *segment);
int vrkPtInRect(const KRECT *rect, const KPOINT *p);
int vrkGetVariance(const KPOINT *points, int first, int end, int *index);
int vrkGetFilteredPoint(const KPOINT *points, int count, int index, KPOINT *out);

int GetTopStrokeIdx2(const STROKEFET *fet, int count);
int GetTopStrokeIdx(const STROKEFET *fet);
int GetBotStrokeIdx(const STROKEFET *fet);
// A zero return means no pair was found: LatinDieresisAccentPair then keeps the top code and does
// not use first or second.
int GetTopTwoStrokeIdx(STROKEFET *fet, int *first, int *second);
int GetMinX4ManyPts(const KPOINT *points, int first, int end, int *index, int *value);
int GetMinX4ManyPtsB(const KPOINTB *points, int first, int end, int *index, int *value);
int GetMinY4ManyPts(const KPOINTB *points, int first, int end, int *index, int *value);
int GetMaxX4ManyPts(const KPOINTB *points, int first, int end, int *index, int *value);
int GetMaxY4ManyPts(const KPOINTB *points, int first, int end, int *index, int *value);
// A negative angle converts to a huge unsigned value, so bring it into range before the call.
int GetQuadrantInfo(unsigned angle);
int GetShortStrokeIdx(const STROKEFET *fet);
int GetLongStrokeIdx(const STROKEFET *fet);

int vrkGetMaxCurvePointB(const KPOINTB *points, int f, int l, int side, int *index, int *depth);
int vrkGetMaxCurvePoint(const KPOINT *points, int f, int l, int side, int *index, int *depth);
int vrkIsStraightLine(const STROKEFET *stroke, int limit);
int PAIR_IsCLikeShape(const KPOINTB *points, int first, int last, int depth);
int EPAIR_GetMiddlePoint(const STROKEFET *stroke, int i, int j, int *side);
int IsCircularTrackB(const KPOINTB *points, int first, int end, int *direction, int mode);
int IsCircularTrack(const KPOINT *points, int first, int end, int *direction, int mode);
int GetMinAngle4ManyPts(const KPOINT *points, int first, int end, int *index, int *value);
int GetMinAngle(const STROKEFET *stroke);
int GetTangentCnt(const STROKEFET *stroke, int a, int b);
int GetLinkedTangentCnt(const STROKEFET *stroke, int a, int b);
int vrkIsCrossingStrokes(const KPOINTB *a, const KPOINTB *b, int mode);

}  // namespace hwr

#endif
