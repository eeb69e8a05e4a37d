// The lone-jamo recogniser: a consonant or a vowel written alone, from a
// range of strokes of the ink, and the rule sets that re-decide its list.
#ifndef HWR_HANGUL_LONE_H
#define HWR_HANGUL_LONE_H

#include <stdint.h>

#include "hwr/hangul_records.h"

namespace hwr {

constexpr uint32_t kModeLoneConsonant = 0x1;
constexpr uint32_t kModeLoneVowel = 0x10000000;
constexpr uint32_t kModeVowelStrokes = 0x20;

// The usual stroke count of each vowel, by slot (0 for no vowel).
extern const uint8_t _cJUNGStrokes[32];

int vrkRecognizeHangulJasoIn(const VRKRC *rc, const VRKINK *ink, int firstStroke, int endStroke,
                             INKC *work, RCRESULT *result);
int vrkRecognizeHangulJaso(const VRKRC *rc, const VRKINK *ink, RCRESULT *result);
int vrkRecognizeJasoConsonant(const VRKRC *rc, const VRKINK *ink, int firstStroke, int endStroke,
                              INKC *work, RCRESULT *result, const KRECT &box);
int vrkRecognizeJasoVowel(const VRKRC *rc, const VRKINK *ink, int firstStroke, int endStroke,
                          INKC *work, RCRESULT *result, int limit, const KRECT &box);
int ConfirmJungsungJaso(const VRKRC *rc, uint16_t code, const PREPDATA *prep);
void vrkAddCandToResult(RCRESULT *result, uint16_t code, int dist, uint16_t info, int limit);

void PAIR_JasoConsonantRules(const VRKRC *rc, RCRESULT *result, const INKC *inkc, const KRECT &box);
void PAIR_JasoVowelRules(const VRKRC *rc, RCRESULT *result, const INKC *inkc, const KRECT &box);
void PAIR_JasoConsonantVowelRules(const VRKRC *rc, RCRESULT *result, uint16_t consonant,
                                  uint16_t vowel, int consonantDist, const INKC *inkc,
                                  const KRECT &box);

}  // namespace hwr

#endif
