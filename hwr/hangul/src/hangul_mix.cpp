// The mixed Hangul/Latin confirmation: whether a list mixes the scripts at
// a distance where the two are confused, the rule chosen by the top code
// and stroke count, and the exchange of the top with the look-alike.
#include "hwr/hangul_mix.h"

#include "hwr/hangul_code.h"

namespace hwr {

namespace {

bool AsciiLetter(uint16_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

uint16_t Fold(uint16_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<uint16_t>(c + 32) : c;
}

// An internal code in the output code of the context's mode. A syllable
// goes to KSSM whole; only a lone consonant takes its final-only form.
uint16_t OutputCode(const VRKRC *rc, uint16_t ksa) {
  if (rc->recMode & kModeKssm) {
    return CODE_Ksa2Kssm(KsaJung(ksa) != 0 ? ksa : ConvertKSA_Consonant_ForKSSM(ksa));
  }
  if (rc->recMode & kModeUnicode) return CODE_Ksa2Unicode(ksa);
  return CODE_Ksa2Ksc(ksa, rc->recMode);
}

// A Hangul top by its Unicode code in Unicode mode, else by its internal one.
bool TopIs(const VRKRC *rc, uint16_t top, uint16_t ksa) {
  return top == ((rc->recMode & kModeUnicode) ? CODE_Ksa2Unicode(ksa) : ksa);
}

// Moves the answer to the top: the first candidate from rank 1 on that
// reads as it exchanges codes with the top, when candidate 1 lies within 14.
void Apply(const VRKRC *rc, RCRESULT *result, uint16_t v, bool foldBoth) {
  const uint16_t top = result->cand[0].code;
  if (v == top) return;
  if (v == 0) v = top;
  if (v & 0x8000) v = OutputCode(rc, v);
  const int count = result->count < kMaxCands ? result->count : kMaxCands;
  if (count < 2 || result->cand[1].dist > result->cand[0].dist + 14) return;
  const uint16_t want = foldBoth ? Fold(v) : v;
  for (int i = 1; i < count; i++) {
    if (Fold(result->cand[i].code) == want) {
      result->cand[0].code = result->cand[i].code;
      result->cand[i].code = top;
      break;
    }
  }
}

}  // namespace

int FindSimialMixed(const VRKRC *rc, const RCRESULT *result) {
  if (result->count < 1 || rc->nCand < 1) return 0;
  const int d = result->cand[0].dist;
  if (d < 41 || d > 70) return 0;
  bool hangul = false, letter = false;
  for (int i = 0; i < rc->nCand && i < result->count && i < kMaxCands; i++) {
    const uint16_t c = result->cand[i].code;
    if (c == 0) break;
    hangul = hangul || (c & 0x8000) != 0;
    letter = letter || AsciiLetter(c);
  }
  return hangul && letter;
}

uint16_t MixedPairOneStroke(const VRKRC *rc, const INKC *inkc, const RCRESULT *result) {
  const uint16_t top = result->cand[0].code;
  if (TopIs(rc, top, kKsaNi)) return confirm_han_ni_eng_nua(inkc, result);
  if (TopIs(rc, top, kKsaDi)) return confirm_han_di_eng_a(inkc, result);
  if (TopIs(rc, top, kKsaGeu)) {
    if (is_include_code(result, 'z') || is_include_code(result, 'Z'))
      return confirm_han_g_eng_z(inkc);
    if (is_include_code(result, 'e') || is_include_code(result, 'E'))
      return confirm_han_g_eng_e(inkc);
    return top;
  }
  if (top == 'q' || top == 'g' || top == '8') return confirm_g_q_8(inkc);
  if (top == '7' || top == 'y' || top == '9') return confirm_y_7_9(inkc);
  return top;
}

uint16_t MixedPairTwoStroke(const VRKRC *rc, const INKC *inkc, const RCRESULT *result) {
  if (TopIs(rc, result->cand[0].code, kKsaO)) return confirm_han_oh_eng_Q(inkc);
  return confirm_eng_x_from_han(inkc);
}

void MixedPairwise(const VRKRC *rc, const INKC *inkc, RCRESULT *result) {
  if (inkc->nStroke == 1) Apply(rc, result, MixedPairOneStroke(rc, inkc, result), false);
  if (inkc->nStroke == 2) Apply(rc, result, MixedPairTwoStroke(rc, inkc, result), true);
}

void SimiarMixPairwise(const VRKRC *rc, const INKC *inkc, RCRESULT *result) {
  if (FindSimialMixed(rc, result)) MixedPairwise(rc, inkc, result);
}

}  // namespace hwr
