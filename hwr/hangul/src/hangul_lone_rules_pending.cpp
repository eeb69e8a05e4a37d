// The rule sets that re-decide a lone jamo's list (ㄷ/ㄹ, ㄹ/ㅌ, ㅅ; ㅏ/ㅗ,
// ㅓ/ㅜ, ㅟ and its neighbours, ㅢ, ㅣ; and a consonant against a vowel such
// as ㄴ/ㅏ/ㅗ or ㄱ/ㅡ). Until their geometry rules are in place each leaves
// the list as the matching ordered it.
#include "hwr/hangul_lone.h"

namespace hwr {

void PAIR_JasoConsonantRules(const VRKRC *, RCRESULT *, const INKC *, const KRECT &) {}

void PAIR_JasoVowelRules(const VRKRC *, RCRESULT *, const INKC *, const KRECT &) {}

void PAIR_JasoConsonantVowelRules(const VRKRC *, RCRESULT *, uint16_t, uint16_t, int, const INKC *,
                                  const KRECT &) {}

}  // namespace hwr
