// Distance curves that make the distances of different recognisers
// comparable.
#ifndef HWR_CRANGE_H
#define HWR_CRANGE_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

struct DISTKNOT {
  int32_t x, y;
};
extern const DISTKNOT _distNormTable[14][4];

int CRANGE_GetNormDist(int curve, int d);
int CRANGE_ConvertDistance(RCRESULT *result, int curve);
int CRANGE_ConvertAlnumDistance(RCRESULT *result, int strokes);

}  // namespace hwr

#endif
