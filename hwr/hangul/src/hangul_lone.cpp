// The lone-jamo recogniser: the strokes are copied into a work ink,
// preprocessed as a character, and matched as a consonant alone (every
// consonant allowed) and, through the vowel search, as a vowel; the two
// lists are merged, re-decided by the rule sets and converted to the
// output code.
#include "hwr/hangul_lone.h"

#include <string.h>

#include "hwr/adapter.h"
#include "hwr/hangul_code.h"
#include "hwr/hangul_match.h"
#include "hwr/hangul_prep.h"
#include "hwr/hangul_vsearch.h"
#include "hwr/preprocess.h"

namespace hwr {

// ㅡ ㅣ 1; ㅏ ㅓ ㅗ ㅜ ㅢ 2; ㅐ ㅑ ㅔ ㅕ ㅚ ㅛ ㅟ ㅠ 3; ㅒ ㅖ ㅘ ㅝ 4; ㅙ ㅞ 5.
const uint8_t _cJUNGStrokes[32] = {0, 0, 2, 3, 3, 4, 2, 3, 0, 0, 3, 4, 2, 4, 5, 3,
                                   0, 0, 3, 2, 4, 5, 3, 3, 0, 0, 1, 2, 1, 0, 0, 0};

namespace {

constexpr uint32_t kModeHangul = 0x30;
constexpr int kLoneConsonantStrokes = 8;
constexpr int kLoneVowelStrokes = 5;
constexpr int kLoneCands = 4;

// Every slot is reset, not just those in use.
void Clear(RCRESULT *r) {
  r->count = 0;
  for (RCCAND &c : r->cand) c = RCCAND{kNoCode, kNoMatch, 0, 0, 0, 0, 0};
}

// Copies the strokes into the work ink and preprocesses them as a character.
bool Prepare(const VRKRC *rc, const VRKINK *ink, int first, int end, INKC *work) {
  // The steps run in this order and stop at the first failure. The results land in the shared
  // _udPrepData and _udSampling, so the vowel attempt replaces what the consonant attempt left
  // there.
  return Ink2InkC2(ink, first, end, work) && PREP_Preprocessing(rc, work) &&
         PREP_SameIntervalSampling(work, &_udPrepData, &_udSampling);
}

bool InUserVowelSet(uint16_t code) {
  for (int i = 0; i < _nUserVowelCharSet; i++) {
    if (_pwUserVowelCharSet[i] == code) return true;
  }
  return false;
}

}  // namespace

// Keeps one entry per code, with its smaller distance. In a full list the newcomer must beat the
// last entry: with a limit of three and distances 20, 35 and 50, a new 40 replaces the 50 and a
// new 60 is ignored. Sorting after each call keeps the worst entry last for the next one.
void vrkAddCandToResult(RCRESULT *result, uint16_t code, int dist, uint16_t info, int limit) {
  if (limit > kMaxCands) limit = kMaxCands;
  const RCCAND entry{code, static_cast<int16_t>(dist), info, 0, 0, 0, 0};
  int at = -1;
  for (int i = 0; i < result->count; i++) {
    if (result->cand[i].code == code) at = i;
  }
  if (at >= 0) {
    if (dist < result->cand[at].dist) result->cand[at] = entry;
  } else if (result->count < limit) {
    result->cand[result->count++] = entry;
  } else if (result->count > 0 && dist < result->cand[result->count - 1].dist) {
    result->cand[result->count - 1] = entry;
  }
  vrkSortCandidate(result->cand, result->count);
}

int ConfirmJungsungJaso(const VRKRC *rc, uint16_t code, const PREPDATA *prep) {
  const int slot = KsaJung(code);
  // Two shape checks on vowels of two strokes. With the first stroke ending at x 50, a second
  // starting at (40, 70) rules out ㅏ, as it begins more than 5 to the left and below 60.
  if (prep->nStroke == 2) {
    const int end0 = prep->strokeStart[1] - 1, start1 = prep->strokeStart[1];
    const KPOINTB &e = prep->points[end0], &s = prep->points[start1];
    if (slot == 2 && s.x + 5 < e.x && s.y > 60) return 0;  // ㅏ
    if (slot == 6 && prep->points[0].y > 47) return 0;     // ㅓ
  }
  // A user set acts as a list of permitted vowels. It is compared in the output code, so the
  // candidate is converted first.
  if ((rc->recMode & kModeHangul) && _nUserVowelCharSet > 0 && _pwUserVowelCharSet != nullptr) {
    return InUserVowelSet(CODE_KsaCodeChange(code, rc->recMode)) ? 1 : 0;
  }
  return 1;
}

int vrkRecognizeJasoConsonant(const VRKRC *rc, const VRKINK *ink, int firstStroke, int endStroke,
                              INKC *work, RCRESULT *result, const KRECT &box) {
  const int n = endStroke - firstStroke;
  if (n < 1 || n > kLoneConsonantStrokes || !Prepare(rc, ink, firstStroke, endStroke, work))
    return 0;
  // Preprocessing may change the number of strokes, and the classification below addresses strokes
  // 0 to n.
  if (_udPrepData.nStroke != n) return 0;
  JASODATA jamo{};
  // A lone consonant is matched in the final position.
  const int cls = CLAS_PreClassification(&_udPrepData, 0, n, kJasoFinal, 0, &jamo);
  if (cls < 0 || !MATCH_ModelMatching(rc, cls, &jamo, kKsaNone)) return 0;
  JAMOCAND c;
  while (result->count < kLoneCands && MATCH_GetBestMatch(&c, n)) {
    uint16_t code = c.code;
    // For this mode the consonant is converted before the rules run, so they see the converted
    // code.
    if (rc->recMode & kModeKssm) code = ConvertKSA_Consonant_ForKSSM(code);
    result->cand[result->count++] = RCCAND{code, c.dist, c.info, 0, 0, 0, 0};
  }
  if (result->count == 0) return 0;
  PAIR_JasoConsonantRules(rc, result, work, box);
  return 1;
}

int vrkRecognizeJasoVowel(const VRKRC *rc, const VRKINK *ink, int firstStroke, int endStroke,
                          INKC *work, RCRESULT *result, int limit, const KRECT &box) {
  const int n = endStroke - firstStroke;
  if (n < 1 || n > kLoneVowelStrokes || !Prepare(rc, ink, firstStroke, endStroke, work)) return 0;
  // The hypothesis table is shared with the syllable recogniser and must start empty.
  memset(_udJungCand, 0, sizeof(_udJungCand));
  _cJungCand = 0;
  if (!SRCH_SearchVowel(rc, &_udSampling)) return 0;
  for (int h = 0; h < _cJungCand; h++) {
    const JUNGCAND &hyp = _udJungCand[h];
    // A lone vowel is all of the strokes; a hypothesis on some of them
    // (the bar of ㅏ alone read as ㅡ) is not one.
    if (hyp.firstStroke != 0 || hyp.lastStroke != n - 1) continue;
    // Keeps the vowel bits and drops the low ones, where a split marker can sit.
    const int code = hyp.code & 0x3E0;
    JASODATA jamo{};
    const int cls = CLAS_PreClassification(&_udPrepData, hyp.firstStroke, hyp.lastStroke + 1,
                                           kJasoVowel, code, &jamo);
    if (cls < 0 || !MATCH_ModelMatching(rc, cls, &jamo, code)) continue;
    JAMOCAND c;
    for (int k = 0; k < kLoneCands && MATCH_GetBestMatch(&c, jamo.nStroke); k++) {
      if (!ConfirmJungsungJaso(rc, c.code, &_udPrepData)) continue;
      int d = c.dist;
      // A wrong stroke count costs 20: ㅏ expects two strokes, so written in one at distance 40 it
      // enters the list at 60.
      if ((rc->recMode & kModeVowelStrokes) && n != _cJUNGStrokes[KsaJung(c.code)]) d += 20;
      // Several hypotheses may yield the same vowel; the call keeps the better one.
      vrkAddCandToResult(result, c.code, d, c.info, limit);
    }
  }
  if (result->count == 0) return 0;
  PAIR_JasoVowelRules(rc, result, work, box);
  return 1;
}

int vrkRecognizeHangulJasoIn(const VRKRC *rc, const VRKINK *ink, int firstStroke, int endStroke,
                             INKC *work, RCRESULT *result) {
  Clear(result);
  if (endStroke <= firstStroke || firstStroke < 0 || endStroke > ink->nStroke) return 0;
  VRKRC local = *rc;
  // The rules and the merge work with full-length lists; the caller's own limit is applied only at
  // the end.
  local.nCand = kMaxCands;
  // Measured on the original ink, before any normalising, and passed to all three rule sets.
  KRECT box;
  PREP_GetBoundingRectangle(ink->points, ink->strokeStart[firstStroke], ink->strokeStart[endStroke],
                            &box);
  // Zero means that no such reading was found, and the consonant-against-vowel rules run only when
  // both exist.
  uint16_t consonant = 0, vowel = 0;
  int consonantDist = kNoMatch;
  if ((local.recMode & kModeLoneConsonant) &&
      vrkRecognizeJasoConsonant(&local, ink, firstStroke, endStroke, work, result, box) &&
      result->count > 0) {
    // The leading consonant is noted before the merge, after which the first entry may be a vowel.
    consonant = result->cand[0].code;
    consonantDist = result->cand[0].dist;
  }
  if (local.recMode & kModeLoneVowel) {
    // A list of its own, so that the leading vowel is known before the merge.
    RCRESULT vowels;
    Clear(&vowels);
    if (vrkRecognizeJasoVowel(&local, ink, firstStroke, endStroke, work, &vowels, kMaxCands, box) &&
        vowels.count > 0) {
      vowel = vowels.cand[0].code;
      mergeVrkResult(result, &vowels);
    }
  }
  if (result->count <= 0) return 0;
  if (consonant != 0 && vowel != 0) {
    PAIR_JasoConsonantVowelRules(&local, result, consonant, vowel, consonantDist, work, box);
  }
  // A limit of 3 on seven candidates keeps three; a negative limit keeps none, and the call then
  // reports failure.
  const int keep = rc->nCand < result->count ? rc->nCand : result->count;
  result->count = static_cast<int16_t>(keep < 0 ? 0 : keep);
  for (int i = 0; i < result->count; i++) {
    result->cand[i].code = CODE_KsaCodeChange(result->cand[i].code, rc->recMode);
  }
  return result->count > 0 ? 1 : 0;
}

int vrkRecognizeHangulJaso(const VRKRC *rc, const VRKINK *ink, RCRESULT *result) {
  // One static work ink serves every call, so calls must not overlap.
  static INKC work;
  if (ink->nStroke < 1 || ink->nStroke > kLoneConsonantStrokes) return 0;
  return vrkRecognizeHangulJasoIn(rc, ink, 0, ink->nStroke, &work, result);
}

}  // namespace hwr
