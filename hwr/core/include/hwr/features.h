// Engine data of one character and the features of its strokes: resampled,
// scaled feature points and the pre-class mask that template matching uses
// to skip models quickly.
#ifndef HWR_FEATURES_H
#define HWR_FEATURES_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

extern ENGDATA _cvtData;
extern ENGDATA *_pcvtData;
extern STROKEFET _pFet[kMaxFetStrokes];
extern const INKC *_pOrgInkData;
extern int16_t _bUnistroke;
extern const uint16_t _unBitOp[16];

// Fills the derived fields of a box from left, top, right and bottom.
void SetBoxDerived(ENGBOX *box);

int Ink2engData(const VRKRC *ctx, const INKC *inkc, ENGDATA *engdata);
int GetFeature(ENGDATA *engdata, STROKEFET *fet);
int SizeNormalize(const ENGDATA *engdata, int v, int axis);
int GetDirS2E(const STROKEFET *stroke);
int GetPositionCode(int x, int y);
int GetPosSpt(const STROKEFET *stroke);
int GetPosEpt(const STROKEFET *stroke);
int NumDownStroke(const STROKEFET *stroke, int first, int n);
int GetNumDown(const STROKEFET *stroke);
void CalcPositionPreclass(STROKEFET *fet);
int IsShortStroke(const STROKEFET *fet, int index);
int GetYTurnCount(const STROKEFET *fet);
int IsStraightLineX(const STROKEFET *fet, int tol);
int IsStraightLineY(const STROKEFET *fet, int tol);
KPOINTB FetSizeNormalize(const KRECT *box, KPOINTB point);
int ExtractBodyFet(const STROKEFET *fet, int n, STROKEFET *out, int first, int last);
int ResampleInk(const VRKRC *ctx, const INKC *inkc, ENGDATA *engdata, int n);

}  // namespace hwr

#endif
