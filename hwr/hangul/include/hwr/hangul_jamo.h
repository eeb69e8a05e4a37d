// Jamo recognition of a syllable: for every vowel hypothesis, ligatures
// between a consonant and the vowel are cut, a corrected point record is
// built where needed, and the vowel, the initial and the final are matched,
// re-decided by the pair rules and checked for accord.
#ifndef HWR_HANGUL_JAMO_H
#define HWR_HANGUL_JAMO_H

#include "hwr/hangul_records.h"

namespace hwr {

extern int _cJasoPos;  // kind of the jamo being matched: 3, 4 or 5

int MAIN_JasoRecognition(const INKC *ink, const VRKRC *rc);
void LIGAT_RemoveLigarture(JUNGCAND *h);
int MAIN_RetouchPreprocessedData(JUNGCAND *h, const PREPDATA *prepdata, const PREPDATA *sampled,
                                 PREPDATA *out);
int MAIN_JungsungRecognition(const VRKRC *rc, const PREPDATA *points, JASODATA *work, JUNGCAND *h);
int MAIN_ChosungRecognition(const INKC *ink, const VRKRC *rc, const PREPDATA *points,
                            JASODATA *work, JUNGCAND *h);
int MAIN_JongsungRecognition(const INKC *ink, const VRKRC *rc, const PREPDATA *points,
                             JASODATA *work, JUNGCAND *h);
void MAIN_DeNormalizeRect(KRECT *rect, int aspect);
int MAIN_WhatTypeVowel(int code);

}  // namespace hwr

#endif
