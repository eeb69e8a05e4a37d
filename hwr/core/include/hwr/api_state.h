// Module-level state of the KHWR* interface, read by the adapter and by the
// position rules of post-processing.
#ifndef HWR_API_STATE_H
#define HWR_API_STATE_H

#include "hwr/records.h"
#include "khwr.h"

namespace hwr {

constexpr int kInkBuffPoints = 2600;
// Points stop here and stroke ends one later, leaving room for the end mark.
constexpr int kMaxApiPoints = 2598;

struct KHWR_ATTRIBUTE {
  int *ptype;
  KHWR_MODE *pMode;
  int nMode;
  int *pCands;
};

extern KHWR_POINT *_pInkBuff;
extern int s_nPoints;
extern KHWR_ATTRIBUTE _attribute;
extern int _sEngineType;
extern KRECT _rtWritingArea;
extern int _sizeRate;
extern int16_t _bIsRotate;
extern uint16_t *_pwResult;
extern char *_pMainDict;
extern int _bIsKDF;

int IsKDF(const char *p);

}  // namespace hwr

#endif
