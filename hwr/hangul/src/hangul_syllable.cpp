// Scoring of the composed syllables and the syllable entry point.
#include "hwr/hangul_syllable.h"

#include <stdlib.h>
#include <string.h>

#include "hwr/hangul_code.h"
#include "hwr/hangul_jamo.h"
#include "hwr/hangul_match.h"
#include "hwr/hangul_prep.h"
#include "hwr/hangul_vsearch.h"
#include "hwr/preprocess.h"

namespace hwr {

// Turns one inked shape into a ranked list of syllable codes, lower scores being better.
// vrkRecognizeHangul runs preprocessing, resampling, the vowel search and jamo recognition in that
// order, and they hand results on through globals, so one call must end before another begins.
// MAIN_MakeResultListing then joins the usable vowel hypotheses with their initial and final
// readings, scores them by jamo distance, size and placement, and fills the table here.
// MAIN_GetBestCandidate uses that table up to build the result.
HANGULCAND _udHangulCand[kMaxHangulCand];
int _cHangulCount;

namespace {

int SizeTerm(int w, int h, int W, int H) {
  return (abs(W - w) + abs(H - h)) / 2;
}

// Overlap of the initial and final boxes outside what the vowel type allows.
int PlacementPenalty(const JUNGCAND &h, int type) {
  const KRECT &I = h.choBox, &F = h.jongBox;
  // Entries 0 and 2 bound the overlap across, 1 and 3 the overlap down. An overlap 3 past its
  // limit and a final ending 5 above the initial's bottom give 3 + 20 = 23, which scales to 57.
  const int8_t *o = _cChoJongMinMaxOverlap[type];
  const int hz = I.right - F.left, vt = I.bottom - F.top;
  int s = 0;
  if (hz < o[0]) s += o[0] - hz;
  if (hz > o[2]) s += hz - o[2];
  if (vt < o[1]) s += o[1] - vt;
  if (vt > o[3]) s += vt - o[3];
  if (F.bottom < I.bottom) s += 4 * (I.bottom - F.bottom) < 30 ? 4 * (I.bottom - F.bottom) : 30;
  return 5 * s / 2;
}

// Penalties of a vowel written in two parts or two strokes.
int TwoPartPenalty(const JUNGCAND &h, int type) {
  const KRECT &I = h.choBox;
  const PREPDATA &S = _udSampling;
  if (type == kJasoCompVowel) {
    const KRECT &p1 = h.compFirstBox, &p2 = h.compSecondBox;
    int x = 0;
    // The gap counts from whichever reaches further right, the initial or the first part: 20 costs
    // 5, and 35 or more costs 20.
    const int d = p2.left - (I.right > p1.right ? I.right : p1.right);
    if (d > 15) x += d < 35 ? d - 15 : 20;
    const int d2 = p1.top - p2.bottom;
    if (d2 > 8) x += d2 < 23 ? d2 - 3 : 20;
    return x;
  }
  if (h.lastStroke != h.firstStroke + 1) return 0;
  const int firstEnd = S.strokeStart[h.firstStroke + 1] - 1,
            secondStart = S.strokeStart[h.lastStroke];
  if (type == kJasoHorizVowel) {
    // The stroke running further across is taken as the bar. Its higher end must not lie above the
    // middle of the initial's box, or the vowel costs 40.
    const int w1 = abs(S.points[firstEnd].x - S.points[h.firstPoint].x);
    const int w2 = abs(S.points[h.lastPoint].x - S.points[secondStart].x);
    const int a = w1 >= w2 ? h.firstPoint : secondStart, b = w1 >= w2 ? firstEnd : h.lastPoint;
    KRECT upper{static_cast<int16_t>(S.points[a].y < S.points[b].y ? S.points[a].y : S.points[b].y),
                0, 0, 0};
    // The sampled y is brought back to the scale of the initial's box before the two are compared.
    MAIN_DeNormalizeRect(&upper, _udPrepData.aspect);
    return upper.top < I.top + (I.bottom - I.top) / 2 ? 40 : 0;
  }
  const bool whole = h.firstPoint == S.strokeStart[h.firstStroke] &&
                     h.lastPoint == S.strokeStart[h.lastStroke + 1] - 1;
  if (!whole) return 0;
  KRECT r0, r1;
  PREP_GetBoundingRectangleB(S.points, h.firstPoint, firstEnd + 1, &r0);
  PREP_GetBoundingRectangleB(S.points, secondStart, h.lastPoint + 1, &r1);
  const int h0 = r0.bottom - r0.top, h1 = r1.bottom - r1.top;
  if (h0 == h1) return 0;
  const KPOINTB &start = S.points[h0 > h1 ? h.firstPoint : secondStart];
  const KRECT &tick = h0 > h1 ? r1 : r0;
  const int w = tick.right - tick.left;
  // The taller stroke costs 20 when it starts in the middle fifth of the shorter one's width: for
  // a box from 10 to 60, with x strictly between 30 and 40.
  return start.x > tick.left + 2 * w / 5 && start.x < tick.right - 2 * w / 5 ? 20 : 0;
}

}  // namespace

void MAIN_InsertJohapResult(uint16_t code, int score) {
  const HANGULCAND entry{code, 0, static_cast<int16_t>(score)};
  if (_cHangulCount < kMaxHangulCand) {
    _udHangulCand[_cHangulCount++] = entry;
    return;
  }
  // Once the table is full the new entry replaces the highest score, the first among equals,
  // whatever its own score.
  int worst = 0;
  for (int i = 1; i < kMaxHangulCand; i++) {
    if (_udHangulCand[i].score > _udHangulCand[worst].score) worst = i;
  }
  _udHangulCand[worst] = entry;
}

void MAIN_MakeResultListing(const VRKRC *rc, HANGULOUT *out) {
  _cHangulCount = 0;
  const PREPDATA &S = _udSampling;
  int bestScore = -1;
  const JUNGCAND *best = nullptr;
  for (int i = 0; i < _cJungCand; i++) {
    const JUNGCAND &h = _udJungCand[i];
    if (h.score == kJamoNoMatch || h.cho[0].dist == kJamoNoMatch ||
        h.jong[0].dist == kJamoNoMatch) {
      continue;
    }
    // The mask drops the low bits, where the vowel search may have put its split marker.
    const int vowel = h.code & 0x3E0, slot = vowel >> 5;
    const int type = MAIN_WhatTypeVowel(vowel);
    const bool hasFinal = h.jongWidth != 0;
    int x = hasFinal ? PlacementPenalty(h, type) : 0;
    if (h.info & 0x4000) x += TwoPartPenalty(h, type);
    // A vowel that starts or ends inside a stroke is joined to its neighbour, and the connection
    // tables then decide which letters may stand there.
    const bool joinsInitial = h.firstPoint != S.strokeStart[h.firstStroke];
    const bool joinsFinal = h.lastPoint != S.strokeStart[h.lastStroke + 1] - 1;
    const int8_t *js = _cJungSize[slot];
    for (int c = 0; c < 2 && h.cho[c].dist != kJamoNoMatch && h.cho[c].code != 0; c++) {
      const int ci = KsaCho(h.cho[c].code);
      if (joinsInitial && !_cCJConnectInfo[slot][ci]) continue;
      const int8_t *cs = _cChoSize[ci][type];
      auto offer = [&](uint16_t code, int score) {
        // A code that cannot be converted for this recMode reaches neither the table nor best.
        if (CODE_Ksa2Ksc(code, rc->recMode) == kCodeMiss) return;
        MAIN_InsertJohapResult(code, score);
        if (bestScore < 0 || score < bestScore) {
          bestScore = score;
          best = &h;
        }
      };
      if (!hasFinal) {
        const uint16_t code = static_cast<uint16_t>(h.cho[c].code | vowel | 0x8000);
        // Dividing by the number of jamo keeps scores with and without a final comparable.
        offer(code, (h.cho[c].dist + h.score + SizeTerm(h.choWidth, h.choHeight, cs[0], cs[1]) +
                     SizeTerm(h.jungWidth, h.jungHeight, js[0], js[1]) + x) /
                        2);
        continue;
      }
      for (int f = 0; f < 2 && h.jong[f].dist != kJamoNoMatch && h.jong[f].code != 0; f++) {
        const int fi = KsaCho(h.jong[f].code);
        if (joinsFinal && !_cJJConnectInfo[slot][fi]) continue;
        const int8_t *fs = _cJongSize[fi][type];
        const uint16_t code = static_cast<uint16_t>(h.cho[c].code | vowel | fi | 0x8000);
        offer(code, (h.jong[f].dist + h.cho[c].dist + h.score +
                     SizeTerm(h.choWidth, h.choHeight, cs[2], cs[3]) +
                     SizeTerm(h.jungWidth, h.jungHeight, js[2], js[3]) +
                     SizeTerm(h.jongWidth, h.jongHeight, fs[0], fs[1]) + x) /
                        3);
      }
    }
  }
  if (out != nullptr && best != nullptr) out->best = *best;
}

void MAIN_GetBestCandidate(const VRKRC *rc, RCRESULT *result) {
  result->count = 0;
  // A repeated code uses up a turn, so the list can come out shorter than nCand.
  const int turns = rc->nCand < _cHangulCount ? rc->nCand : _cHangulCount;
  for (int t = 0; t < turns; t++) {
    int at = -1;
    for (int i = 0; i < _cHangulCount; i++) {
      if (_udHangulCand[i].score >= kJamoNoMatch) continue;
      if (at < 0 || _udHangulCand[i].score < _udHangulCand[at].score) at = i;
    }
    if (at < 0) break;
    const HANGULCAND e = _udHangulCand[at];
    // Overwriting the score marks the entry as taken, so the table serves for one reading only.
    _udHangulCand[at].score = kJamoNoMatch;
    bool present = false;
    for (int k = 0; k < result->count; k++) present = present || result->cand[k].code == e.code;
    if (present || result->count >= kMaxCands) continue;
    RCCAND &c = result->cand[result->count++];
    c = RCCAND{};
    c.code = e.code;
    c.dist = e.score;
  }
}

int vrkRecognizeHangul(VRKRC *rc, INKC *inkc, RCRESULT *result, HANGULOUT *out) {
  memset(_udJungCand, 0, sizeof(_udJungCand));
  _cJungCand = 0;
  _nMatchNum = 0;
  result->count = 0;
  if (rc->nCand > kMaxCands) rc->nCand = kMaxCands;
  // Each stage reads what the one before it left, and the first failure ends the call with an
  // empty result.
  if (!PREP_Preprocessing(rc, inkc) ||
      !PREP_SameIntervalSampling(inkc, &_udPrepData, &_udSampling) ||
      !SRCH_SearchVowel(rc, &_udSampling) || !MAIN_JasoRecognition(inkc, rc)) {
    return 0;
  }
  MAIN_MakeResultListing(rc, out);
  MAIN_GetBestCandidate(rc, result);
  if (result->count == 0) return 0;
  KRECT box;
  PREP_GetBoundingRectangle(inkc->points, 0, inkc->nPoint, &box);
  for (int i = 0; i < result->count; i++) {
    RCCAND &c = result->cand[i];
    c.code = CODE_KsaCodeChange(c.code, rc->recMode);
    c.top = box.top;
    c.left = box.left;
    c.right = box.right;
    c.bottom = box.bottom;
  }
  // This points at shared data that the next call overwrites, so it must be used before then.
  if (out != nullptr) out->sampling = &_udSampling;
  return 1;
}

}  // namespace hwr
