// Post-processing of one character's candidates: position and size of the
// ink in the writing area, the case asked for, languages and the user set.
#ifndef HWR_POSTPROC_H
#define HWR_POSTPROC_H

#include "hwr/records.h"

namespace hwr {

// recMode as it was on entry to one-character recognition.
extern uint32_t _nOrgRecMode;

int CHAR_EngPostProcessing(VRKRC *ctx, const VRKINK *ink, RCRESULT *result, void *spare,
                           const INKC *inkc, int *found);
int CHAR_NumPostProcessing(const VRKRC *ctx, const INKC *inkc, const VRKINK *ink, RCRESULT *result);
int CHAR_HanPostProcessing(const VRKRC *ctx, const VRKINK *ink, RCRESULT *result, void *spare,
                           const INKC *inkc, int *found);
int ConfirmSymbolByLocation(const VRKRC *ctx, RCRESULT *result, const INKC *ink);
uint16_t vrkSymbolOfLocation(const VRKRC *ctx, uint16_t code, const KRECT *box, const KRECT *area);
int ConfirmUpperLowerCode(const VRKRC *ctx, const INKC *inkc, RCRESULT *result, int *out);
int ConfirmCharBySize(const VRKRC *ctx, const INKC *inkc, RCRESULT *result);
int vrkIsUpperSize(uint16_t code, const KRECT *area, const KRECT *box, int rate);
int IsDotPostConfirm(const INKC *inkc, int distance);
int HasSameShapeUpper(uint16_t code);
void ChangeCodeByRecogMode(RCRESULT *result, uint32_t mode);
int VerifySquareNumber(const INKC *inkc, RCRESULT *result);
void RUNON_ChangeCodeByRecMode(const VRKRC *ctx, RCRESULT *results, int n);
int RemoveMismatchCandidateInUserSet(const VRKRC *ctx, RCRESULT *results, int n);

// Box {top, left, right, bottom} of every point of the ink.
KRECT InkBox(const INKC *inkc);

}  // namespace hwr

#endif
