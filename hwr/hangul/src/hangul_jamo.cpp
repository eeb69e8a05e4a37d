// Jamo recognition over all vowel hypotheses of a syllable: the vowel, then
// the initial (shared with later hypotheses that cut it at the same point)
// and the final, each matched, re-decided by the pair rules and checked for
// accord with the vowel.
#include "hwr/hangul_jamo.h"

#include <string.h>

#include "hwr/alloc.h"
#include "hwr/hangul_accord.h"
#include "hwr/hangul_match.h"
#include "hwr/hangul_pair.h"
#include "hwr/hangul_prep.h"
#include "hwr/hangul_vsearch.h"
#include "hwr/preprocess.h"

namespace hwr {

// The driver walks the vowel hypotheses twice: one pass refines their cut points, the next matches
// the jamo of each. Every match leaves its results in shared globals (_udConCand, _cJasoWidth,
// _cJasoHeight, _udJasoRect), so a recogniser copies what it needs into the hypothesis before the
// next match runs. In a hypothesis, a width of zero means that the jamo has not been recognised
// yet, and kJamoNoMatch as a distance means that it failed. Of the two work records, the first
// serves the model match and the second the pair rules.
int _cJasoPos;

namespace {

// The low four bits of a hypothesis code, apart from the vowel code itself. While they are set,
// the initial found for the hypothesis is not handed on.
constexpr int kSplitMarker = 0xF;
constexpr uint32_t kCompositeOptions = 0x3F8;

void ClearSplit(JUNGCAND *h) {
  h->code = static_cast<int16_t>(h->code & ~kSplitMarker);
}

KRECT Denormalised(const KRECT &r) {
  KRECT out = r;
  // The aspect comes from _udPrepData even when the jamo was matched on the retouched record,
  // because MAIN_RetouchPreprocessedData zeroes its output and never fills in an aspect.
  MAIN_DeNormalizeRect(&out, _udPrepData.aspect);
  return out;
}

// Takes up to four candidates from the match list, lifts a very close best
// match, and re-decides them with the pair rules.
int TakeCandidates(const INKC *ink, const PREPDATA *points, JASODATA *pair, int strokes,
                   int first) {
  // Slots that no match fills keep code 0 and kJamoNoMatch, which StoreTwo and the composite count
  // use to detect the end of the list.
  for (JAMOCAND &c : _udConCand) c = {0, 0, kJamoNoMatch};
  int n = 0;
  while (n < 4 && MATCH_GetBestMatch(&_udConCand[n], strokes)) n++;
  if (n == 0) return 0;
  const int best = _udConCand[0].dist;
  // All distances shift together, so the best becomes 31 and the gaps stay. With 12, 40 and 285
  // the first two become 31 and 59; the third would be 304, over 299, so it and the rest are
  // dropped. The first entry can never be dropped here.
  if (best <= 30) {
    for (int i = 0; i < n; i++) {
      const int d = _udConCand[i].dist - best + 31;
      if (d > 299) {
        _udConCand[i].dist = kJamoNoMatch;
        for (int k = i + 1; k < 4; k++) _udConCand[k] = {0, 0, kJamoNoMatch};
        n = i;
        break;
      }
      _udConCand[i].dist = static_cast<int16_t>(d);
    }
  }
  PAIR_ConsonantRules(ink, points, pair, _udConCand, first);
  return n;
}

// Hands the initial (or final) of hypothesis i on to every later hypothesis
// that cuts it at the same point and has none yet.
void HandOn(int i, bool initial) {
  const JUNGCAND &h = _udJungCand[i];
  // Only later hypotheses are visited, since the earlier ones have already had their turn in the
  // driver's loop.
  for (int k = i + 1; k < _cJungCand; k++) {
    JUNGCAND &o = _udJungCand[k];
    if (initial && o.lastChoPoint == h.lastChoPoint && o.choWidth == 0) {
      memcpy(o.cho, h.cho, sizeof(o.cho));
      o.choWidth = h.choWidth;
      o.choHeight = h.choHeight;
      o.choBox = h.choBox;
    } else if (!initial && o.firstJongPoint == h.firstJongPoint && o.jongWidth == 0) {
      memcpy(o.jong, h.jong, sizeof(o.jong));
      o.jongWidth = h.jongWidth;
      o.jongHeight = h.jongHeight;
      o.jongBox = h.jongBox;
    }
  }
}

void StoreTwo(JAMOCAND *dst) {
  dst[0] = _udConCand[0];
  dst[1] = _udConCand[1].code != 0 ? _udConCand[1] : JAMOCAND{0, 0, kJamoNoMatch};
}

}  // namespace

// The aspect is a percentage, and only one axis is scaled. At 50 a top of 40 becomes 20; at 200 a
// left of 80 becomes 40. An aspect of zero or less leaves the rectangle as it is.
void MAIN_DeNormalizeRect(KRECT *rect, int aspect) {
  if (aspect <= 0) return;
  if (aspect <= 100) {
    rect->top = static_cast<int16_t>(rect->top * aspect / 100);
    rect->bottom = static_cast<int16_t>(rect->bottom * aspect / 100);
  } else {
    rect->left = static_cast<int16_t>(rect->left * 100 / aspect);
    rect->right = static_cast<int16_t>(rect->right * 100 / aspect);
  }
}

int MAIN_WhatTypeVowel(int code) {
  return CLAS_GetJungsungType(code);
}

// Needs choStrokes and jongFirstStroke set beforehand, as the vowel is the strokes from the first
// up to, but not including, the second.
int MAIN_JungsungRecognition(const VRKRC *rc, const PREPDATA *points, JASODATA *work, JUNGCAND *h) {
  _cJasoPos = kJasoVowel;
  const int code = h->code & ~kSplitMarker;
  const int a = h->choStrokes, e = h->jongFirstStroke;
  const int cls = CLAS_PreClassification(points, a, e, kJasoVowel, code, work);
  JAMOCAND best{0, 0, kJamoNoMatch};
  if (cls < 0 || !MATCH_ModelMatching(rc, cls, work, code) ||
      !MATCH_GetBestMatch(&best, work->nStroke)) {
    h->score = kJamoNoMatch;
    return 0;
  }
  h->jungWidth = static_cast<uint8_t>(_cJasoWidth);
  h->jungHeight = static_cast<uint8_t>(_cJasoHeight);
  // The distance is added to the score the hypothesis already has, and counts as at least 26: a
  // score of 10 becomes 36 with a distance of 12, and 50 with 40.
  h->score = static_cast<int16_t>(h->score + (best.dist > 26 ? best.dist : 26));
  h->info = best.info;
  h->compFirstBox = h->compSecondBox = KRECT{0, 0, 0, 0};
  if ((best.info & 0x4000) && MAIN_WhatTypeVowel(code) == kJasoCompVowel) {
    // Bits 12 and 13 hold the number of strokes in the first part less one, so a value of 1 there
    // puts two strokes in it. If nothing would be left for the second part, both boxes stay empty.
    const int k = ((best.info >> 12) & 3) + 1;
    if (a + k < e) {
      KRECT p1, p2;
      PREP_GetBoundingRectangleB(points->points, points->strokeStart[a], points->strokeStart[a + k],
                                 &p1);
      PREP_GetBoundingRectangleB(points->points, points->strokeStart[a + k], points->strokeStart[e],
                                 &p2);
      h->compFirstBox = Denormalised(p1);
      h->compSecondBox = Denormalised(p2);
      const int w1 = p1.right - p1.left, h1 = p1.bottom - p1.top;
      const int w2 = p2.right - p2.left, h2 = p2.bottom - p2.top;
      // The penalties use the boxes before denormalising, and both may apply. A first part 60 wide
      // with a second part 25 high costs 20, since 50 is below 60.
      if (2 * h2 < w1) h->score = static_cast<int16_t>(h->score + 20);
      if ((w1 > h1 ? w1 : h1) < w2) h->score = static_cast<int16_t>(h->score + 15);
    }
  }
  return 1;
}

int MAIN_ChosungRecognition(const INKC *ink, const VRKRC *rc, const PREPDATA *points,
                            JASODATA *work, JUNGCAND *h) {
  _cJasoPos = kJasoInitial;
  h->cho[0].dist = kJamoNoMatch;
  const int cls = CLAS_PreClassification(points, 0, h->choStrokes, kJasoInitial, 0, work);
  if (cls < 0 || !MATCH_ModelMatching(rc, cls, work, h->code)) return 0;
  // Kept in locals so that the size and box stay those of this match, whatever the later steps do
  // to the globals.
  const int width = _cJasoWidth, height = _cJasoHeight;
  const KRECT box = _udJasoRect;
  JASODATA *pair = work + 1;
  PREP_CopyChosungSameInterval(&_udSampling, h->lastChoPoint + 1, pair);
  if (TakeCandidates(ink, points, pair, work->nStroke, 0) == 0) return 0;
  // Set only once a candidate exists: a failed attempt leaves the width at zero, so the initial
  // still counts as missing.
  h->choWidth = static_cast<uint8_t>(width);
  h->choHeight = static_cast<uint8_t>(height);
  h->choBox = Denormalised(box);
  if (rc->option & kCompositeOptions) {
    // The distance is tested as well as the code, because an entry dropped by TakeCandidates keeps
    // its code.
    int n = 0;
    while (n < 4 && _udConCand[n].code != 0 && _udConCand[n].dist < kJamoNoMatch) n++;
    MATCH_ConfirmCompositeJaso(rc, _udConCand, n, points, h, work);
  }
  StoreTwo(h->cho);
  return 1;
}

int MAIN_JongsungRecognition(const INKC *ink, const VRKRC *rc, const PREPDATA *points,
                             JASODATA *work, JUNGCAND *h) {
  _cJasoPos = kJasoFinal;
  h->jong[0].dist = kJamoNoMatch;
  const int first = h->jongFirstStroke, end = points->nStroke;
  const int cls = CLAS_PreClassification(points, first, end, kJasoFinal, 0, work);
  if (cls < 0 || !MATCH_ModelMatching(rc, cls, work, h->code)) return 0;
  const int width = _cJasoWidth, height = _cJasoHeight;
  const KRECT box = _udJasoRect;
  JASODATA *pair = work + 1;
  // The second work record may still hold the points of an initial.
  memset(pair, 0, sizeof(*pair));
  PREP_SameIntervalJasoSampling(ink, points, first, end, pair);
  if (TakeCandidates(ink, points, pair, work->nStroke, first) == 0) return 0;
  StoreTwo(h->jong);
  h->jongWidth = static_cast<uint8_t>(width);
  h->jongHeight = static_cast<uint8_t>(height);
  h->jongBox = Denormalised(box);
  return 1;
}

int MAIN_JasoRecognition(const INKC *ink, const VRKRC *rc) {
  JASODATA *work = static_cast<JASODATA *>(vrkAlloc(2 * sizeof(JASODATA)));
  if (work == nullptr) return 0;
  memset(work, 0, 2 * sizeof(JASODATA));
  const PREPDATA &S = _udSampling;
  for (int i = 0; i < _cJungCand; i++) {
    JUNGCAND &h = _udJungCand[i];
    // This pass must finish before any matching, because HandOn compares the cut points of later
    // hypotheses and the refinement can move them.
    if (h.firstPoint != S.strokeStart[h.firstStroke] ||
        h.lastPoint != S.strokeStart[h.lastStroke + 1] - 1) {
      LIGAT_RemoveLigarture(&h);
    }
  }
  for (int i = 0; i < _cJungCand; i++) {
    JUNGCAND &h = _udJungCand[i];
    const PREPDATA *points = &_udPrepData;
    // Tested afresh, since the refinement may have moved either end of the vowel.
    const bool whole = h.firstPoint == S.strokeStart[h.firstStroke] &&
                       h.lastPoint == S.strokeStart[h.lastStroke + 1] - 1;
    if (whole) {
      h.choStrokes = static_cast<uint8_t>(h.firstStroke);
      h.jongFirstStroke = static_cast<uint8_t>(h.lastStroke + 1);
    } else {
      // A record that would overflow drops the hypothesis.
      if (!MAIN_RetouchPreprocessedData(&h, &_udPrepData, &S, &_udRetouched)) {
        h.score = kJamoNoMatch;
        ClearSplit(&h);
        continue;
      }
      points = &_udRetouched;
    }
    if (!MAIN_JungsungRecognition(rc, points, work, &h)) {
      ClearSplit(&h);
    } else {
      // Read before ClearSplit wipes the marker.
      const bool split = (h.code & kSplitMarker) != 0;
      if (h.choWidth != 0) {
        ClearSplit(&h);
      } else {
        MAIN_ChosungRecognition(ink, rc, points, work, &h);
        if (split) {
          ClearSplit(&h);
        } else if (h.choWidth != 0) {
          HandOn(i, true);
        }
      }
      // Also run for an initial that was handed on, as its accord depends on this hypothesis's own
      // vowel.
      PAIR_ConfirmJungAccordCho(points, &h);
      // A final is tried only when strokes remain after the vowel and the initial was found.
      if (h.jongFirstStroke < points->nStroke && h.cho[0].dist != kJamoNoMatch) {
        if (h.jongWidth == 0) {
          MAIN_JongsungRecognition(ink, rc, points, work, &h);
          if (h.jongWidth != 0) HandOn(i, false);
        }
        PAIR_ConfirmJongAccordJung(points, &h);
      }
    }
    if (points == &_udRetouched) {
      _udRetouched.nStroke = 0;
      _udRetouched.nPoint = 0;
      _udRetouched.aspect = 0;
    }
  }
  vrkFree(work);
  return 1;
}

}  // namespace hwr
