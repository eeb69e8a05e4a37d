// Pre-classification of a jamo: a consonant by its stroke count and the
// reversals of its x and y coordinates, a vowel by its stroke count and the
// hypothesised vowel's type.
#include "hwr/hangul_match.h"
#include "hwr/hangul_prep.h"

namespace hwr {

// Turns a jamo's strokes into a class number: consonants split by stroke count and coordinate
// reversals, vowels by stroke count and type. CLAS_PreClassification first normalises the strokes
// into the JASODATA, then scans its interleaved x and y bytes separately with a stride of two.
// CLAS_StrokesOfClass recovers the stroke count from such a number.
int CLAS_GetTurnCount(const uint8_t *values, int n, int stride) {
  if (n < 3) return 0;
  bool up = values[stride] > values[0];
  int ref = values[0], lastTurn = values[0], turns = 0;
  for (int i = 1; i < n; i++) {
    const int v = values[i * stride];
    const int d = v - ref;
    if (up ? d >= 0 : d <= 0) {
      ref = v;
      continue;
    }
    if (d > 4 || d < -4) {
      up = !up;
      const int run = ref - lastTurn;
      // A flip counts only if the run since the last turn exceeds 4 as well. For 10, 10, 20 the
      // scan starts downward, flips with a run of 0 and counts nothing.
      if (run > 4 || run < -4) turns++;
      lastTurn = ref;
      ref = v;
    }
  }
  return turns;
}

int CLAS_GetJungsungType(int code) {
  switch (code & 0x3E0) {
    case 64:
    case 96:
    case 128:
    case 160:
    case 192:
    case 224:
    case 320:
    case 352:
    case 896:
      return kJasoVertVowel;
    case 384:
    case 576:
    case 608:
    case 736:
    case 832:
      return kJasoHorizVowel;
    default:
      return kJasoCompVowel;
  }
}

int CLAS_StrokesOfClass(int cls) {
  if (cls < 0 || cls >= kJamoClasses) return 0;
  return cls < kFirstVowelClass ? cls / 48 + 1 : (cls - 381) / 3;
}

int CLAS_PreClassification(const PREPDATA *prepdata, int firstStroke, int endStroke, int kind,
                           int vowelCode, JASODATA *jamo) {
  const int n = endStroke - firstStroke;
  if (kind == kJasoInitial || kind == kJasoFinal) {
    if (n < 1 || n > 8) return -1;
    jamo->kind = static_cast<uint8_t>(kind);
    if (!PREP_NormalizeJaso(prepdata, firstStroke, endStroke, jamo)) return -1;
    const uint8_t *xy = &jamo->points[0].x;
    int x = CLAS_GetTurnCount(xy, jamo->nPoint, 2), y = CLAS_GetTurnCount(xy + 1, jamo->nPoint, 2);
    if (x > 7) x = 7;
    if (y > 5) y = 5;
    // The caps keep y + 6 * x within 0 to 47, so each stroke count owns 48 classes. Two strokes
    // with x 3 and y 1 give 67, and 67 / 48 + 1 is 2 again.
    return 48 * (n - 1) + y + 6 * x;
  }
  if (kind == kJasoVowel) {
    if (n < 1 || n > 5) return -1;
    const int type = CLAS_GetJungsungType(vowelCode);
    jamo->kind = static_cast<uint8_t>(type);
    if (!PREP_NormalizeJaso(prepdata, firstStroke, endStroke, jamo)) return -1;
    return 381 + 3 * n + type;
  }
  return -1;
}

}  // namespace hwr
