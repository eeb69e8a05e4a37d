// Template matching of stroke features against the model sets, with the
// class, language and user-set filters.
#ifndef HWR_MATCHING_H
#define HWR_MATCHING_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

extern const uint16_t _latin1Symbol[32];

// The wide flag must fit the stream: a one-stroke record with 24 point bytes takes 34 bytes when
// wide and 32 otherwise, so a wrong flag misplaces the lengths that follow.
int newTestLetter(const VRKRC *ctx, const STROKEFET *fet, int strokes, int count, RCRESULT *result,
                  int wide, const uint8_t *records, const uint8_t *end);
int TestPreClass(const uint16_t *inputMasks, const uint16_t *modelMasks, int strokes);
int newEvalMatching(const STROKEFET *fet, int strokes, const uint8_t *points, int n);
int newGetPrimitiveDist(const STROKEFET *fet, const uint8_t *points, int n);
int GetSharedModel(const VRKRC *ctx, uint16_t *code, uint16_t information);
int IsSameModeChar(const VRKRC *ctx, uint16_t code);
int IsSameMode(const VRKRC *ctx, uint16_t code);
int MatchingEuroLang(const VRKRC *ctx, uint16_t code);
// Entry i of the three arrays describes one candidate, so removing or moving it must change all
// three alike.
void EuroCharFilteringByLang(const VRKRC *ctx, uint16_t *codes, uint16_t *distances,
                             uint16_t *information);

}  // namespace hwr

#endif
