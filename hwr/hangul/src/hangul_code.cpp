// Conversions between the internal Hangul code and the output codes; the
// tables they read are generated beside this file.
#include "hwr/hangul_code.h"

namespace hwr {

namespace {

// Converts between the internal code, which packs initial, vowel and final into five-bit fields
// under a set top bit, and Unicode, KSSM or KSC codes. Unicode is computed by arithmetic over
// sequence tables, KSSM by one table lookup per field, and KSC by a binary search. The two
// CodeChange functions pick the target from the mode bits, Unicode before KSSM before KSC.
constexpr uint16_t kCompatBase = 0x3130;
constexpr uint16_t kVowelFirst = 0x314F;
constexpr uint16_t kVowelLast = 0x3163;
constexpr uint16_t kSyllableFirst = 0xAC00;
constexpr uint16_t kSyllableLast = 0xD7A3;

}  // namespace

uint16_t CODE_Ksa2Unicode(KSA ksa) {
  const int c = KsaCho(ksa), m = KsaJung(ksa), f = KsaJong(ksa);
  if (c == 0 || m <= 1) {
    if (c != 0) return static_cast<uint16_t>(kCompatBase + c);
    if (m > 1) return unJUNGUnicode[m];
    if (f != 0) return static_cast<uint16_t>(kCompatBase + f);
  }
  // Initials and vowels have sequence numbers from 1, finals from 0. Numbers 3, 2 and 1 give 2 *
  // 588 + 28 + 1 = 1205, hence 0xB0B5.
  const uint32_t code =
      kSyllableFirst + static_cast<uint32_t>((_nKSA2Seq[0][c] - 1) * 588 +
                                             (_nKSA2Seq[1][m] - 1) * 28 + _nKSA2Seq[2][f]);
  return static_cast<uint16_t>(code);
}

uint16_t CODE_Ksa2Kssm(KSA ksa) {
  return static_cast<uint16_t>(0x8000 | KSA_KSSM[KsaCho(ksa)][0] << 10 |
                               KSA_KSSM[KsaJung(ksa)][1] << 5 | KSA_KSSM[KsaJong(ksa)][2]);
}

uint16_t CODE_Ksa2Ksc(KSA ksa, uint32_t mode) {
  if (mode & kModeInternal) return ksa;
  const int c = KsaCho(ksa), m = KsaJung(ksa), f = KsaJong(ksa);
  if (c == 0) {
    if (m != 0) return unJUNGKSC[m];
    if (f != 0) return unCHOKSC[f];
    return kCodeMiss;
  }
  if (m == 0) return unCHOKSC[c];
  if (c >= 31) return kCodeMiss;  // not a consonant: no syllables to search
  int lo = uKscIndex[c];
  int hi = uKscIndex[c + 1];
  // The search needs uKSC_KSA ascending; uKscIndex narrows it to the entries around this initial.
  while (hi >= lo) {
    const int mid = (lo + hi) / 2;
    if (ksa < uKSC_KSA[mid]) {
      hi = mid - 1;
    } else if (ksa > uKSC_KSA[mid]) {
      lo = mid + 1;
    } else {
      // The table position is also the code position, 94 cells to a row: entry 100 becomes 0xB1A7.
      return static_cast<uint16_t>((0xB0 + mid / 94) << 8 | (0xA1 + mid % 94));
    }
  }
  return kCodeMiss;
}

KSA CODE_Unicode2Ksa(uint16_t code) {
  if (code > kCompatBase && code < kVowelFirst) {
    const int i = code - kCompatBase;
    // A consonant with an initial sequence number goes into the initial field; one without goes
    // into the final field.
    return static_cast<KSA>(_nKSA2Seq[0][i] != 0 ? 0x8000 | i << 10 : 0x8000 | i);
  }
  if (code >= kVowelFirst && code <= kVowelLast) {
    return static_cast<KSA>(0x8000 | _unUnicode2KsaJung[code - kVowelFirst]);
  }
  if (code >= kSyllableFirst && code <= kSyllableLast) {
    const int s = code - kSyllableFirst;
    // Undoes the composition: 0xB0B5 is offset 1205, which splits into 2, 1 and 1 as zero-based
    // table indexes.
    return static_cast<KSA>(0x8000 | _unUnicode2KsaCho[s / 588] | _unUnicode2KsaJung[s % 588 / 28] |
                            _unUnicode2KsaJong[s % 28]);
  }
  return kKsaNone;
}

uint16_t CODE_KsaCodeChange(KSA ksa, uint32_t mode) {
  if (mode & kModeUnicode) return CODE_Ksa2Unicode(ksa);
  if (mode & kModeKssm) return CODE_Ksa2Kssm(ksa);
  return CODE_Ksa2Ksc(ksa, mode);
}

uint16_t CODE_UnicodeCodeChange(uint16_t code, uint32_t mode) {
  if (mode & kModeUnicode) return code;
  const KSA ksa = CODE_Unicode2Ksa(code);
  // A code that is not Hangul passes through unchanged.
  if (ksa == kKsaNone) return code;
  if (mode & kModeKssm) return CODE_Ksa2Kssm(ksa);
  return CODE_Ksa2Ksc(ksa, mode);
}

uint16_t ConvertKSA_Consonant_ForKSSM(KSA ksa) {
  const int c = KsaCho(ksa);
  if (c == 0) return 0;
  // These three have no final form and stay initials.
  if (c == 8 || c == 19 || c == 25) return static_cast<uint16_t>(c << 10);
  return static_cast<uint16_t>(c);
}

}  // namespace hwr
