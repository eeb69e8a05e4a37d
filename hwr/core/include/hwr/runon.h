// The run-on word recogniser: every run of 1 to 6 strokes is a letter
// hypothesis; a dynamic programme over the stroke positions keeps the best
// letter strings ending at each stroke, under a word-context automaton.
#ifndef HWR_RUNON_H
#define HWR_RUNON_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

constexpr int kRunOnRows = 7;
constexpr int kRunOnPaths = 20;
constexpr int kMaxRunStrokes = 6;
constexpr int kMaxPathLetters = 19;
constexpr int32_t kFreshDist = 25000;
constexpr int32_t kForbidden = 60000;

// A letter string ending at a stroke, or a letter candidate of the current
// stroke run.
struct RUNONPATH {
  uint16_t codes[20];
  uint8_t strokes[20];
  uint16_t code;
  int32_t dist;
  int16_t cx, right, left, top, bottom, cy;
  uint16_t state;
};
static_assert(sizeof(RUNONPATH) == 84, "RUNONPATH layout");

extern RUNONPATH _enres[kRunOnRows][kRunOnPaths];
extern RUNONPATH *_pRes[kRunOnRows][kRunOnPaths];
extern RUNONPATH **_ppRes[kRunOnRows];
extern RUNONPATH ***_pppRes;
extern RUNONPATH _curRes[kRunOnPaths];
extern int16_t _runonDiacritic[99];

extern const uint16_t _setL[11], _setU[14], _setD[4], _setLU[16], _setLD[5], _setLUD[12];

// One row of the word-context automaton: the states it covers and the next
// state per character class 50..55 (kForbidden: not allowed).
struct ContextRow {
  uint8_t states[3];
  uint8_t nStates;
  int32_t next[6];
};
constexpr int kContextRows = 22;
extern const ContextRow _runonContext[kContextRows];

// The steps of a run-on recognition that other parts of the engine bring:
// the letter recognition of a stroke run, the regulation of its candidates
// by script and the post-processing of the best strings. Tests put theirs
// in place.
typedef int (*RunOnLetter)(VRKRC *ctx, INKC *inkc, RUNONPATH *cands, const VRKINK *ink, int first,
                           int end);
struct RUNONRUN;
typedef void (*RunOnRegulate)(VRKRC *ctx, const INKC *inkc, const VRKINK *ink, const RUNONRUN *run);
typedef void (*RunOnPost)(VRKRC *ctx, const VRKINK *ink, int nPaths);
struct RunOnSteps {
  RunOnLetter letter;
  RunOnRegulate regulate;
  RunOnPost post;
};
extern RunOnSteps g_runOnSteps;
extern const RunOnSteps kEngineRunOnSteps;

// Word post-processing: the stroke bounds of the word and the case and
// digit patterns of its strings.
struct RUNONBOUND {
  int16_t n;
  int16_t left, top, right, bottom;
  uint16_t cx, cy;
};
struct RUNONBOUNDS {
  RUNONBOUND strokes[99];
  int16_t left, top, right, bottom;
  uint16_t cx, cy;
};

void RUNON_PostProcessing(VRKRC *ctx, const VRKINK *ink);
int RUNON_GetPostPssInfo(int16_t split[16], int string, int n);
int RUNON_SetPostPssMode(uint16_t code, int string, int letter, int n);
void RUNON_IntoLower(int string, int first, int end);
void RUNON_IntoUpper(int string, int first, int end);
void RUNON_IntoDigit(int string, int first, int end);
void RUNON_SetBoundData(const VRKINK *ink, RUNONBOUNDS *bounds);
void RUNON_CorrectCases(const VRKRC *ctx, const RUNONBOUNDS *bounds, int pattern, int string,
                        int split, int n);
void RUNON_ChangeCase(const VRKRC *ctx, const RUNONBOUNDS *bounds, int string, int from, int to);
void RUNON_GetLetterPosY(const RUNONBOUNDS *bounds, int string, int from, int to, const int *cum,
                         int *top, int *middle, int *base);

// Letters and their cedilla or ogonek forms.
constexpr int kLatinCedillaPairs = 23;
extern const uint16_t _latinCedilla[kLatinCedillaPairs + 1][2];
int RUNON_HasLatinCedilla(const VRKRC *ctx, uint16_t code);

int RUNON_WordRecognition(VRKRC *ctx, VRKINK *ink, RCRESULT *results, int maxPositions);
int RUNON_MatchLetter(VRKRC *ctx, INKC *inkc, RUNONPATH *cands, const VRKINK *ink, int first,
                      int end);
int IsDot(const VRKRC *ctx, const INKC *inkc, const VRKINK *ink, int first, int end);
void RUNON_PathMergingDP(const VRKRC *ctx, int e, int k, int t);
int32_t RUNON_GetAccumDist(const VRKRC *ctx, uint16_t *state, int e, int k, int c, int p, int t);
void RUNON_SelectBestCand(const VRKRC *ctx, int32_t dist, uint16_t state, int e, int k, int c,
                          int p, int t);
int32_t RUNON_CheckContext(uint16_t state, uint16_t code, int strokes);
int RUNON_GetCharType(uint16_t code);
int RUNON_InSet(const uint16_t *set, uint16_t code, int count);
int RUNON_AllocResult();
void RUNON_InitResult(int firstRow, int endRow);
void RUNON_ResetResultBuffer(int stroke);
void RUNON_FreeResult();
void RUNON_SetResult(RUNONPATH *r, int32_t dist, const KRECT *box, uint16_t state);
void RUNON_SetCurrentBound(const KRECT *rect);
int RUNON_GetMaxHeight(const VRKINK *ink);
int WORD_CopyInkToRecdata(const VRKINK *ink, INKC *inkc, int first, int end);

}  // namespace hwr

#endif
