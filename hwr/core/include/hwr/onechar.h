// One-character recognition: ink checks, the gesture and dot short cuts,
// template matching with the pairwise stage, and post-processing.
#ifndef HWR_ONECHAR_H
#define HWR_ONECHAR_H

#include "hwr/records.h"

namespace hwr {

extern INKC _udInkC;
extern RCRESULT _udHanResult;

int CHAR_InitVar(VRKRC *ctx, VRKINK *ink, RCRESULT *result, void *spare, INKC *inkc);
int SetOneCharMixedMode(VRKRC *ctx);
int IsDotSize(const INKC *inkc, int limit);
int IsTooShort(const INKC *inkc);
uint16_t vrkGetDotSizeCode();
int vrkRecognizeAlnum(VRKRC *ctx, const INKC *inkc, RCRESULT *result);
void ChangeOrderDevPriority(const VRKRC *ctx, RCRESULT *result, int strokes);
// Puts each Cyrillic letter's other case right behind it.
void InsertCyrillicCaseTwins(const VRKRC *ctx, RCRESULT *list);
uint16_t CyrillicCaseTwin(uint16_t code);

}  // namespace hwr

#endif
