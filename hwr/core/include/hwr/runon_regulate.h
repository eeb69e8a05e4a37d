// Regulation of the letter candidates of one stroke run of the run-on
// recogniser by script: letters whose touching strokes make one letter are
// confirmed, pieces and marks penalised, symbols swapped for their
// look-alikes by size and position; and the shape tests the rules use.
#ifndef HWR_RUNON_REGULATE_H
#define HWR_RUNON_REGULATE_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

// The run being regulated and what the recogniser saw before it.
struct RUNONRUN {
  int e;                    // last stroke of the run
  int k;                    // strokes - 1
  uint16_t prevCode;        // best code of the run processed just before
  uint16_t prevSingleCode;  // stroke e - 1 alone: best code and box
  KRECT prevSingleBox;
  KRECT singleBox;  // stroke e alone
  int wordHeight;   // H, 0 without European letters
};

constexpr int16_t kConfirmed = 32;

struct CYRILDECISION {
  uint16_t code;
  int8_t strokes;
  uint8_t kind;
  int16_t low, high;
};
static_assert(sizeof(CYRILDECISION) == 8, "CYRILDECISION layout");
extern const CYRILDECISION CyrilDecisionInfo[10];

// The six regulators, in the order the recogniser runs them.
void RUNON_Regulate(VRKRC *ctx, const INKC *inkc, const VRKINK *ink, const RUNONRUN *run);
void RUNON_AlnumDistRegulation(const VRKRC *ctx, const INKC *inkc, const RUNONRUN *run);
void RUNON_SymbolDistRegulation(const VRKRC *ctx, const INKC *inkc, const VRKINK *ink,
                                const RUNONRUN *run);
void RUNON_LatinDistRegulation(const VRKRC *ctx, const VRKINK *ink, const RUNONRUN *run);
void RUNON_CyrillicDistRegulation(const VRKRC *ctx, const INKC *inkc, const VRKINK *ink,
                                  const RUNONRUN *run);
void RUNON_GreekDistRegulation(const VRKRC *ctx, const INKC *inkc, const VRKINK *ink,
                               const RUNONRUN *run);
void RUNON_ConfirmUmlautChar(const VRKRC *ctx, const INKC *inkc, const VRKINK *ink,
                             const RUNONRUN *run);

void RUNON_OverlapedCharRegulation(const INKC *inkc, int n);
void RUNON_EndLinkedCharRegulation(const INKC *inkc, int n);
void RUNON_SideLinkedCharRegulation(const INKC *inkc);
int RUNON_Confirm2Stk_k();
int RUNON_Confirm_3stk_k();
int RUNON_Confirm_2_3Stk_G();
void RUNON_Confirm_SymbolSizePos(const VRKRC *ctx, const INKC *inkc, const VRKINK *ink,
                                 const RUNONRUN *run);
void RUNON_AddPanaltyScore(const VRKRC *ctx, int penalty);
void RUNON_CancelUmlautResult(int stroke, int e);

// Shape tests.
int RUNON_GetOverlapRate(int a1, int b1, int a2, int b2);
int RUNON_IsOverlapVertical(const KRECT *a, const KRECT *b);
int Get2strokeGap(const VRKINK *ink, int i, int j);
int RUNON_HasExternalConnection(int e, int k, const VRKINK *ink, int gap);
void GetRectInfo(int e, int n, const VRKINK *ink, int *wordTop, int *wordBottom, int *runTop,
                 int *runBottom);
int IsExtremeHighPos(int e, int n, const VRKINK *ink);
int IsHighPos(int e, int n, const VRKINK *ink);
int IsMidPos(int e, int n, const VRKINK *ink);
int IsLowPos(int e, int n, const VRKINK *ink);
int IsUnderBarPos(int e, int n, const VRKINK *ink);
int GetSizeType(int e, int n, const VRKINK *ink, uint16_t code);
int RUNON_IsStraightLineX(const VRKINK *ink, int stroke);
int RUNON_IsLeftSideUmlaut(const VRKINK *ink, int stroke, const KRECT *box);
int RUNON_IsTopSideUmlaut(const VRKINK *ink, int stroke, const KRECT *box);
int RUNON_HasTopSideUmlaut(uint16_t code);
int RUNON_HasLeftSideUmlaut(uint16_t code);
int RUNON_GetMaxUmlautNum(uint16_t code);
int RUNON_IsUmlautChar(uint16_t code);
int GetMinDistPtToStroke(const KPOINTB *point, const STROKEFET *fet, int *index);
int GetIdxOfCands(uint16_t code, int n);
void RemoveCands(uint16_t *codes, uint16_t *infos, const uint16_t *list, int m);
int RUNON_GetPrevRecogedInfo(int e, int k, uint16_t *code, int *strokes);
int RUNON_IsLatinCedilla(const VRKRC *ctx, int e, const VRKINK *ink);
int RUNON_CyrillicIsCompositable(uint16_t prev, uint16_t cur, uint16_t code, uint16_t info);
const CYRILDECISION *RUNON_GetDecisionInfo(uint16_t code, int n);
int RUNON_GetPossibility(const CYRILDECISION *record, int ratio);
int RUNON_CyillicGetDistTh(uint16_t code, int n);
int RUNON_CyillicGetInternalGapTh(uint16_t code, int h);
int RUNON_GreekGetDistTh(uint16_t code, int n);
int RUNON_GreekGetInternalGapTh(uint16_t code, int h);
int RUNON_GreekGetDistPenalty(uint16_t code);
int PosX(const ENGDATA *engdata, int stroke, int value);
int PosY(const ENGDATA *engdata, int stroke, int value);
uint16_t RUNON_Pair_fl_from_H(const STROKEFET *fet);

}  // namespace hwr

#endif
