// Preprocessing of a Hangul character: scaling into the 72-unit frame,
// characteristic points per stroke, hook removal, equal-interval resampling
// with segment types, and the frames of single jamo.
#ifndef HWR_HANGUL_PREP_H
#define HWR_HANGUL_PREP_H

#include "hwr/hangul_records.h"

namespace hwr {

extern PREPDATA _udPrepData;   // turning points after hook removal
extern PREPDATA _udSampling;   // equal-interval resampling with segment types
extern PREPDATA _udRetouched;  // the corrected copy of jamo recognition
extern INKC *_pudNormal;       // the ink, normalised in place
extern int16_t _nTurn[kPrepPoints];
extern int8_t _cTurnType[kPrepPoints];
extern int _nTurnCount;
extern int _cMinWLength, _cMinHLength;
extern int _cJasoWidth, _cJasoHeight;
extern KRECT _udJasoRect;
extern const uint8_t cJasoNormalSize[6][2];

int PREP_Preprocessing(const VRKRC *rc, INKC *inkc);
void PREP_NormalizeCharacter(const VRKRC *rc, INKC *inkc);
int PREP_CheckXYTurn(const KPOINT *points, int start, int end);
int PREP_GetSegmentationResult(const KPOINT *points, int stroke);
void PREP_RemoveHook(PREPDATA *prep);
int PREP_RemoveStartHook(const KPOINTB *p);
int PREP_RemoveEndHook(const KPOINTB *q, int strokePoints);
int PREP_SameIntervalSampling(const INKC *inkc, const PREPDATA *prepdata, PREPDATA *out);
int PREP_SameIntervalJasoSampling(const INKC *inkc, const PREPDATA *prepdata, int firstStroke,
                                  int endStroke, JASODATA *jamo);
int PREP_CopyChosungSameInterval(const PREPDATA *sampled, int n, JASODATA *jamo);
int PREP_NormalizeJaso(const PREPDATA *prepdata, int firstStroke, int endStroke, JASODATA *jamo);
void PREP_SetSegmentType(PREPDATA *data);
int IsStraightLineX_Normal(const KPOINT *points, int n, int tol);
int IsStraightLineY_Normal(const KPOINT *points, int n, int tol);

}  // namespace hwr

#endif
