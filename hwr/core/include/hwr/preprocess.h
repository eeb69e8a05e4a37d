// Compact ink of one character and the resampling of strokes to a fixed
// number of points that keeps their corners.
#ifndef HWR_PREPROCESS_H
#define HWR_PREPROCESS_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

constexpr int kMaxResamplePoints = 24;

extern uint16_t _unPtDist[kMaxInkCPoints];
extern uint32_t _unSumDist[kMaxInkCPoints];
extern KPOINT _ptNew[kMaxResamplePoints];

int Ink2InkC(INKC *inkc, const VRKINK *ink);
int Ink2InkC2(const VRKINK *ink, int first, int end, INKC *inkc);
int newPreprocessing(ENGDATA *engdata);
int newSimplyLine(ENGDATA *engdata, int n);
int CustomSimplyLine(ENGDATA *engdata, int n, KPOINT *work);
int newSetDataBound(ENGDATA *engdata);

// Box {top, left, right, bottom} of points [start, end); an empty range
// gives top = left = 32767 and right = bottom = 0.
void PREP_GetBoundingRectangle(const KPOINT *points, int start, int end, KRECT *rect);
void PREP_GetBoundingRectangleB(const KPOINTB *points, int start, int end, KRECT *rect);

}  // namespace hwr

#endif
