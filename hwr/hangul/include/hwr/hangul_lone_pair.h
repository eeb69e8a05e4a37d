// The rules that re-decide a lone jamo's list: ㄷ/ㄹ, ㄹ/ㅌ and ㅅ among lone
// consonants, ㅏ/ㅗ, ㅓ/ㅜ, ㅟ and its neighbours, ㅢ, ㅣ/ㅡ among lone vowels,
// and a consonant against a vowel (ㄴ/ㅏ/ㅗ, ㄱ/ㅡ, ㅅ/ㅗ, ...). Each rule reads
// the resampled points rescaled to the aspect of the jamo's ink and answers
// a code (with the marker bit, as the lists hold them), 1 or 2 for the rules
// that say which of their pair it is, or the code handed in when it cannot
// decide.
#ifndef HWR_HANGUL_LONE_PAIR_H
#define HWR_HANGUL_LONE_PAIR_H

#include <stdint.h>

#include "hwr/hangul_jamo_codes.h"
#include "hwr/hangul_records.h"

namespace hwr {

// A lone jamo's codes as its lists hold them.
constexpr uint16_t LoneCons(int index) {
  return static_cast<uint16_t>(0x8000 | index << 10);
}
constexpr uint16_t LoneVowel(int medial) {
  return static_cast<uint16_t>(0x8000 | medial);
}

// The lone jamo the rules name.
namespace lone {
constexpr uint16_t kG = LoneCons(jamo::cG), kN = LoneCons(jamo::cN), kD = LoneCons(jamo::cD),
                   kR = LoneCons(jamo::cR), kM = LoneCons(jamo::cM), kS = LoneCons(jamo::cS),
                   kJ = LoneCons(jamo::cJ), kC = LoneCons(jamo::cC), kK = LoneCons(jamo::cK),
                   kT = LoneCons(jamo::cT), kP = LoneCons(jamo::cP);
constexpr uint16_t kVA = LoneVowel(jamo::kA), kVAE = LoneVowel(jamo::kAE),
                   kVEO = LoneVowel(jamo::kEO), kVE = LoneVowel(jamo::kE),
                   kVYEO = LoneVowel(jamo::kYEO), kVO = LoneVowel(jamo::kO),
                   kVU = LoneVowel(jamo::kU), kVWI = LoneVowel(jamo::kWI),
                   kVYU = LoneVowel(jamo::kYU), kVEU = LoneVowel(jamo::kEU),
                   kVUI = LoneVowel(jamo::kUI), kVI = LoneVowel(jamo::kI);
}  // namespace lone

int PAIR_IsInCands(const RCRESULT *result, uint16_t code);
// Rescale points to the aspect of the ink box they came from, keeping their
// longer extent.
void RestoreOrgXYScaleB(KPOINTB *points, int n, const KRECT &inkBox);
void RestoreOrgXYScale(KPOINT *points, int n, const KRECT &inkBox);

// Lone consonants and lone vowels; p is the rescaled resampling, box the box
// of its points.
uint16_t PAIR_DistinctDigut_Riul2(const PREPDATA *p, const KRECT &box, uint16_t z);
uint16_t PAIR_DistinctRiul_Tiut(const PREPDATA *p, const KRECT &box, uint16_t z);
void Confirm_2stk_SIOT(const PREPDATA *p, RCRESULT *result);
uint16_t PAIR_DistinctAA_OO(const PREPDATA *p, uint16_t z);
uint16_t PAIR_DistinctEO_UU(const PREPDATA *p, uint16_t z);
uint16_t PAIR_DistinctEO_II(const PREPDATA *p, const KRECT &box);
int PAIR_DistinctEU_II(const INKC *ink, int stroke);
uint16_t PAIR_DistinctUI_EOI(const PREPDATA *p);
uint16_t PAIR_DistinctUI_YEO(const PREPDATA *p);
uint16_t PAIR_DistinctUI_YU(const PREPDATA *p);
uint16_t PAIR_DistinctEO_EUI(const PREPDATA *p);
int PAIR_DistinctOO_EU_II(const PREPDATA *p);

// A lone consonant against a lone vowel; s is the longer side of the box of
// the points, prep the rescaled turning points.
uint16_t PAIR_DistinctAA_OO_NIUN(const PREPDATA *p, uint16_t z);
int PAIR_DistinctSIOT_AA(const PREPDATA *p);
int PAIR_DistinctJIUT_AA(const PREPDATA *p);
int PAIR_DistinctKIUK_AA(const PREPDATA *p);
int PAIR_DistinctTIUT_AA(const PREPDATA *p);
int PAIR_DistinctTIUT_YEO(const PREPDATA *p);
int PAIR_DistinctMIUM_AI(const PREPDATA *p);
uint16_t PAIR_DistinctEO_UU_GIYUK(const PREPDATA *p, uint16_t z, int s);
uint16_t PAIR_DistinctSIOT_OO_1Stk(const PREPDATA *p, uint16_t z, int s);
uint16_t PAIR_DistinctSIOT_OO_2Stk(const PREPDATA *p, uint16_t z);
uint16_t PAIR_DistinctCHIUT_UI(const PREPDATA *p);
uint16_t PAIR_DistinctJIUT_YU(const PREPDATA *p, uint16_t z);
uint16_t PAIR_DistinctPIUP_YU(const PREPDATA *p, uint16_t z);
uint16_t PAIR_DistinctGiyuk_EU(const PREPDATA *prep, uint16_t z);
uint16_t PAIR_DistinctNiun_EU(const PREPDATA *p, uint16_t z, int s);
int PAIR_DistinctDigut_Riul2_II(const PREPDATA *p);
uint16_t PAIR_DistinctEU_DIGUT_RIUL(const PREPDATA *p);

}  // namespace hwr

#endif
