// Hangul/Latin word arbitration: a word read both as a run-on Latin word
// and as a Hangul line, each reading's mean distance turned into a level,
// the Latin level corrected by how its letters are laid out, and the more
// confident reading kept.
#ifndef HWR_MIX_WORD_H
#define HWR_MIX_WORD_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

constexpr int kLevelHangul = 32;
constexpr int kLevelLatin = 448;

int MIX_WordRecognition(VRKRC *ctx, VRKINK *ink, RCRESULT *results, int maxPositions);
int16_t vrkGetConfidenceLevel(uint16_t mean, int scale);
int vrkGetArrangeState(const RCRESULT *results, int n);
// Merges other into list by level (lower is better); nothing calls it.
void MergeRecogResults(int max, RCRESULT *list, RCRESULT *other, int flag);
// The mean first-candidate distance of n positions, summed in 32 bits.
int MeanFirstDistance(const RCRESULT *results, int n);

}  // namespace hwr

#endif
