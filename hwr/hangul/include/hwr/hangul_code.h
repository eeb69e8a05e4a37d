// The Hangul recogniser's internal code (KSA) and its conversions to and from
// Unicode, KSSM (johab) and KS X 1001 (Wansung).
//
// KSA: bit 15 marker, bits 10-14 initial consonant index, 5-9 vowel slot,
// 0-4 final consonant index. Consonant index i is compatibility jamo
// U+3130 + i; vowel ordinal v (0 = U+314F) takes slot 8 (v / 6) + 2 + v % 6.
#ifndef HWR_HANGUL_CODE_H
#define HWR_HANGUL_CODE_H

#include <stdint.h>

namespace hwr {

using KSA = uint16_t;

constexpr KSA kKsaNone = 0x8000;        // no Hangul
constexpr uint16_t kCodeMiss = 0x3F3F;  // "??": no code in the output set
constexpr int kKscSyllables = 2350;

// Output bits of RECOGMODE read by the conversions.
constexpr uint32_t kModeKssm = 0x4;
constexpr uint32_t kModeUnicode = 0x8;
constexpr uint32_t kModeInternal = 0x10;

inline int KsaCho(KSA k) {
  return k >> 10 & 31;
}
inline int KsaJung(KSA k) {
  return k >> 5 & 31;
}
inline int KsaJong(KSA k) {
  return k & 31;
}

extern const int32_t _nKSA2Seq[3][32];
extern const uint16_t _unUnicode2KsaCho[19];
extern const uint16_t _unUnicode2KsaJung[21];
extern const uint16_t _unUnicode2KsaJong[28];
extern const uint16_t unJUNGUnicode[32];
extern const uint16_t unJUNGKSC[32];
extern const uint16_t unCHOKSC[32];
extern const uint8_t KSA_KSSM[32][3];
extern const uint16_t uKSC_KSA[kKscSyllables];
extern const uint16_t uKscIndex[32];

uint16_t CODE_Ksa2Unicode(KSA ksa);
uint16_t CODE_Ksa2Kssm(KSA ksa);
uint16_t CODE_Ksa2Ksc(KSA ksa, uint32_t mode);
KSA CODE_Unicode2Ksa(uint16_t code);
uint16_t CODE_KsaCodeChange(KSA ksa, uint32_t mode);
uint16_t CODE_UnicodeCodeChange(uint16_t code, uint32_t mode);
uint16_t ConvertKSA_Consonant_ForKSSM(KSA ksa);

}  // namespace hwr

#endif
