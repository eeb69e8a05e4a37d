// Syllable scoring and the syllable entry point: every initial/vowel/final
// combination of the hypotheses is scored from the jamo distances, the jamo
// sizes and the placement of the initial against the final, and the best
// distinct syllables become the caller's candidates in the output code.
#ifndef HWR_HANGUL_SYLLABLE_H
#define HWR_HANGUL_SYLLABLE_H

#include "hwr/hangul_records.h"

namespace hwr {

constexpr int kMaxHangulCand = 20;

struct HANGULCAND {
  uint16_t code;  // KSA
  uint16_t zero;
  int16_t score;
};
static_assert(sizeof(HANGULCAND) == 6, "HANGULCAND layout");

// The optional second output of the syllable recogniser.
struct HANGULOUT {
  const PREPDATA *sampling;
  JUNGCAND best;
};

extern HANGULCAND _udHangulCand[kMaxHangulCand];
extern int _cHangulCount;

// Size and connection data, by consonant index, vowel type and vowel slot.
extern const int8_t _cChoSize[31][3][4];
extern const int8_t _cJungSize[32][4];
extern const int8_t _cJongSize[31][3][2];
extern const int8_t _cChoJongMinMaxOverlap[3][4];
extern const uint8_t _cCJConnectInfo[32][32];
extern const uint8_t _cJJConnectInfo[32][32];

int vrkRecognizeHangul(VRKRC *rc, INKC *inkc, RCRESULT *result, HANGULOUT *out);
void MAIN_MakeResultListing(const VRKRC *rc, HANGULOUT *out);
void MAIN_InsertJohapResult(uint16_t code, int score);
void MAIN_GetBestCandidate(const VRKRC *rc, RCRESULT *result);

}  // namespace hwr

#endif
