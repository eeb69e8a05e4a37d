// Alphanumeric and European recogniser: template matching over the model
// sets the languages ask for, merged, then the pairwise stage.
#include "hwr/adapter.h"
#include "hwr/char_class.h"
#include "hwr/euro_ranges.h"
#include "hwr/features.h"
#include "hwr/matching.h"
#include "hwr/model_set.h"
#include "hwr/onechar.h"
#include "hwr/pairwise_dispatch.h"

namespace hwr {

namespace {

// Bits of latinLang. With letters wanted, any one of them adds a run over MS_LATINEXA to the
// MS_ALNUM run.
constexpr uint32_t kLatinExALangs = 0x77962131;
constexpr int kMaxAspect = 5;

bool In(uint16_t c, uint16_t lo, uint16_t hi) {
  return c >= lo && c <= hi;
}

void ResetResult(RCRESULT *result) {
  result->count = 0;
  for (RCCAND &c : result->cand) c = RCCAND{kNoCode, kNoMatch, 0, 0, 0, 0, 0};
}

// Matches one model set's group of the character's stroke count.
void RunSet(int set, const VRKRC *ctx, int strokes, RCRESULT *out) {
  // Cleared first, so that each early return below leaves an empty list instead of the candidates
  // of an earlier run.
  ResetResult(out);
  const uint8_t *stream = nullptr;
  uint32_t offset = 0;
  uint16_t count = 0;
  const MODELSET *ms = vrkModelSets().sets[set];
  if (ms == nullptr || !GetCurModelInfo(set, ctx, &stream, &offset, &count, strokes)) return;
  if (offset > ms->streamBytes) return;
  newTestLetter(ctx, _pFet, strokes, count, out, ms->wide, stream + offset,
                stream + ms->streamBytes);
}

// The work list is static and overwritten by the next call, so runs must not overlap. Twins are
// inserted before the merge, so they enter the merged list together with the letter they belong
// to.
void RunAndMerge(int set, const VRKRC *ctx, int strokes, RCRESULT *into, bool twins) {
  static RCRESULT work;
  RunSet(set, ctx, strokes, &work);
  if (twins) InsertCyrillicCaseTwins(ctx, &work);
  mergeVrkResult(into, &work);
}

}  // namespace

// The two cases lie 0x50 or 0x20 apart or differ in the lowest bit: 0x0416 gives 0x0436, and
// 0x0491 gives 0x0490. Zero means no twin; codes inside the block but outside these ranges, such
// as 0x0406, get it too.
uint16_t CyrillicCaseTwin(uint16_t c) {
  if (In(c, 0x0402, 0x0405) || c == 0x0407 || In(c, 0x0409, 0x040F)) return c + 0x50;
  if (In(c, 0x0452, 0x0455) || c == 0x0457 || In(c, 0x0459, 0x045F)) return c - 0x50;
  if (In(c, 0x0412, 0x0413) || In(c, 0x0416, 0x042F)) return c + 0x20;
  if (In(c, 0x0432, 0x0433) || In(c, 0x0436, 0x044F)) return c - 0x20;
  if (In(c, 0x0490, 0x04BF) || In(c, 0x04D0, 0x04FF)) return c ^ 1;
  return 0;
}

void InsertCyrillicCaseTwins(const VRKRC *ctx, RCRESULT *list) {
  if (!(ctx->recMode & RM_LETTERS) || list->count < 2 || ctx->nCand < 2) return;
  const int limit = ctx->nCand > kMaxCands ? kMaxCands : ctx->nCand;
  for (int i = 0; i < list->count - 1 && i < limit - 1; i++) {
    const uint16_t twin = CyrillicCaseTwin(list->cand[i].code);
    if (twin == 0 || list->cand[i + 1].code == twin) {
      // The twin already follows its letter. Stepping over both keeps the pair from being handled
      // again from the twin's side.
      if (twin != 0) i++;
      continue;
    }
    int at = -1;
    for (int k = i + 2; k < list->count && at < 0; k++) {
      if (list->cand[k].code == twin) at = k;
    }
    if (at < 0) {
      // A twin found nowhere in the list takes a new place at the end, or, with the list at its
      // limit, costs the last candidate its place.
      if (list->count < limit) list->count++;
      at = list->count - 1;
    }
    // Candidates from i+1 move back; place i+1 keeps its other fields.
    for (int k = at; k > i + 1; k--) list->cand[k] = list->cand[k - 1];
    list->cand[i + 1].code = twin;
    i++;
  }
}

void ChangeOrderDevPriority(const VRKRC *ctx, RCRESULT *result, int strokes) {
  if (strokes != 1 || !(ctx->recMode & RM_DIGIT) || !(ctx->recMode & RM_LETTERS)) return;
  // Only the codes trade places; distances and boxes stay where they are, so the list remains in
  // order of distance.
  if (result->count <= 0 || result->cand[0].code != '5') return;
  if (result->count == 1) {
    result->cand[0].code = 's';
  } else if (result->cand[1].code == 'S' || result->cand[1].code == 's') {
    result->cand[0].code = result->cand[1].code;
    result->cand[1].code = '5';
  }
}

int vrkRecognizeAlnum(VRKRC *ctx, const INKC *inkc, RCRESULT *result) {
  ResetResult(result);
  if (!Ink2engData(ctx, inkc, &_cvtData)) return 0;
  _pOrgInkData = inkc;
  // RunSet matches against _pFet, so the features must be filled before the first run.
  GetFeature(&_cvtData, _pFet);
  const ENGBOX &box = _cvtData.box;
  if (!(ctx->recMode & 0x02008200) && box.width / box.height > kMaxAspect) return 0;
  if (ctx->recMode == 0) return 0;
  const int strokes = _cvtData.nStroke;
  const bool letters = (ctx->recMode & RM_LETTERS) != 0;
  if ((ctx->euroLang & kGreekLang) && letters) {
    RunSet(MS_GREEK, ctx, strokes, result);
    if (ctx->recMode & RM_SYMBOL) RunAndMerge(MS_ALNUM, ctx, strokes, result, false);
  } else {
    const bool cyrillic = (ctx->euroLang & kCyrillicLangs) && letters;
    // With Cyrillic letters on, the copy loses the letter bit: MS_ALNUM then runs without letters,
    // MS_LATINEXA is skipped, and letters come from the Cyrillic run, which gets the unchanged
    // context.
    VRKRC latin = *ctx;
    if (cyrillic) {
      latin.recMode &= ~RM_LETTERS;
      latin.euroLang &= ~kCyrillicLangs;
    }
    RunSet(MS_ALNUM, &latin, strokes, result);
    if ((latin.latinLang & kLatinExALangs) && (latin.recMode & RM_LETTERS))
      RunAndMerge(MS_LATINEXA, &latin, strokes, result, false);
    if (cyrillic) RunAndMerge(MS_CYRILLIC, ctx, strokes, result, true);
  }
  // Read ahead of the pairwise stage, so the user set check below works with the code that stood
  // here after matching. A winner outside the requested mode is replaced by it.
  const uint16_t c0 = _ucMinModels[0];
  SetBoundRect(result, &_cvtData);
  PairWiseRecognizer(result, inkc, _pFet, ctx);
  ChangeOrderDevPriority(ctx, result, strokes);
  if (_nUserCharSet > 0 && result->count > 0 && result->cand[0].code != c0) {
    if (result->cand[0].code == kNoCode) return 0;
    if (!IsSameMode(ctx, result->cand[0].code)) result->cand[0].code = c0;
  }
  return result->count > 0 && result->cand[0].code != kNoCode ? 1 : 0;
}

}  // namespace hwr
