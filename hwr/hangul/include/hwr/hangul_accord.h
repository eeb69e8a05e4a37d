// Accord checks of a syllable hypothesis: the initial consonant must stay
// left of a vertical vowel and above a horizontal one without reaching
// across its bar, the final below the vowel and not to its right. Collisions
// raise the hypothesis's vowel score and its consonant candidates' distances.
#ifndef HWR_HANGUL_ACCORD_H
#define HWR_HANGUL_ACCORD_H

#include "hwr/hangul_records.h"

namespace hwr {

extern const uint8_t _CJOverType[32];

// prep is the character's point record whose strokes the hypothesis counts
// (_udPrepData or _udRetouched); segments are read on _udSampling.
void PAIR_ConfirmJungAccordCho(const PREPDATA *prep, JUNGCAND *h);
void PAIR_ConfirmJongAccordJung(const PREPDATA *prep, JUNGCAND *h);
void PAIR_CheckCJOverlap(const PREPDATA *prep, JUNGCAND *h, int n, const KRECT &kb,
                         const KRECT &vb);
void PAIR_ConfirmCJCrossingUU(JUNGCAND *h, int n);
void PAIR_CheckJJOverlap(const PREPDATA *prep, JUNGCAND *h, int n, const KRECT &jb,
                         const KRECT &vb);
int PAIR_GetJJOverlapPenaltyEU(const JUNGCAND *h, const KRECT &jb);

// ㄷ against ㄹ written in one stroke k of prep: 1 for ㄷ, 2 for ㄹ, 0
// undecided; z is the code proposed.
int PAIR_DistinctDigut_Riul(const PREPDATA *prep, const INKC *ink, int k, int z);

}  // namespace hwr

#endif
