// Jamo pair rules of the consonant candidates: the verdicts of the rules
// that re-decide ㄱ/ㄴ, ㄷ/ㄹ, ㄹ/ㅌ, ㄹ/ㄱ, ㅁ/ㅂ, ㅅ/ㅈ and ㅈ/ㄲ from the
// geometry of the consonant, applied to its four-entry candidate list.
#ifndef HWR_HANGUL_PAIR_H
#define HWR_HANGUL_PAIR_H

#include "hwr/hangul_records.h"

namespace hwr {

// A verdict with this bit is decisive: the other code of the pair is
// penalised too.
constexpr uint16_t kDecisive = 0x40;

extern const PREPDATA *_pudPdata;

// ink: the normalised ink; prep: the character's point record; jamo: the
// consonant's resampled points; cands: its four candidates; first: its first
// stroke in the character.
void PAIR_ConsonantRules(const INKC *ink, const PREPDATA *prep, const JASODATA *jamo,
                         JAMOCAND *cands, int first);
int PAIR_ExistInCand(const JAMOCAND *cands, int count, int index, uint16_t code);
void PAIR_MakeGoodCand(JAMOCAND *cands, int *count, int index, uint16_t code, uint16_t rejected,
                       uint8_t *done);

uint16_t PAIR_DistinctGiyuk_Niun(const JASODATA *j, uint16_t z);
uint16_t PAIR_PairRIUL_GIYUK(const JASODATA *j, uint16_t z);
uint16_t PAIR_DistinctSiot_Jiut(const JASODATA *j, uint16_t z);
uint16_t PAIR_DistinctJiut1GG2(int k);
uint16_t PAIR_DistinctGG1Jiut2(const JASODATA *j);
uint16_t PAIR_newDistinctDigut_Riul(int k, uint16_t z);
uint16_t PAIR_PairRIUL_TIUT(const INKC *ink, const JASODATA *j, uint16_t z);
uint16_t PAIR_PairMIUM_BIUP_1(const INKC *ink, const JASODATA *j, uint16_t z);
uint16_t PAIR_PairMIUM_BIUP_2(const INKC *ink, const JASODATA *j, uint16_t z);

}  // namespace hwr

#endif
