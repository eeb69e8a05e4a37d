// Integer geometry of the ink: angles, slopes, distances, line searches and
// hooks. Angles are whole degrees counter-clockwise on the screen: 0 right,
// 90 up, 180 left, 270 down.
#ifndef HWR_GEOMETRY_H
#define HWR_GEOMETRY_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

extern const uint8_t _nTanValue[46];
extern const uint8_t _nCosValue[46];
extern const int8_t _cCos[18];
extern const int16_t _nTan[18];

int DegToTblIdx(int a);
int DegToSlope(int a, int *slope);
int GetTanAngPrecise(int t);
int newGetTanAng(int32_t t);
int GetTwoPtAnglePreciseB(const KPOINTB *p, const KPOINTB *q);
int newGetTwoPtAngleB(const KPOINTB *p, const KPOINTB *q);
int newGetTwoPtAngle(const KPOINT *p, const KPOINT *q);
int newGetThreePtAngleB(const KPOINTB *p, const KPOINTB *q, const KPOINTB *r);
int newGetThreePtAngle(const KPOINT *p, const KPOINT *q, const KPOINT *r);

uint16_t newGetPointDistB(const KPOINTB *p, const KPOINTB *q);
uint16_t newGetPointDist(const KPOINT *p, const KPOINT *q);
void newFindInnerPoint(const KPOINT *p, const KPOINT *q, KPOINT *out, int d);
void newCopyPoint(const KPOINT *src, KPOINT *dst);

// Slope-distance callbacks: the signed offset x100 of a point from the line
// through a reference point with the given slope in hundredths.
typedef int16_t (*DISTFUNC)(int16_t slope, const KPOINTB *ref, const KPOINTB *p);
typedef int16_t (*DISTFUNC16)(int16_t slope, const KPOINT *ref, const KPOINT *p);

int GetPtLineDist(int a, const KPOINTB *ref, const KPOINTB *point);
int GetMaxDistSlope(const KPOINTB *points, int first, int last, const KPOINTB *ref, int a, int max,
                    int *dist, int *index);
int GetMaxDistSlope16(const KPOINT *points, int first, int last, const KPOINT *ref, int a, int max,
                      int *dist, int *index);
int GetPeakIdxSlope(const KPOINTB *points, int first, int last, const KPOINTB *ref, int a, int peak,
                    int *dist, int *index);
int newGetMaxAngle(int from, int to, const KPOINT *stroke, int *len, int *at);
int FindStartHookByAng(const STROKEFET *fet, int n, int *at, int minTurn);
int FindEndHookByAng(const STROKEFET *fet, int n, int *at, int minTurn);

}  // namespace hwr

#endif
