// The run-on word recogniser: path rows for the last seven stroke
// positions, letter candidates per stroke run, the extension of paths by
// candidates and the packing of the best string into letter positions.
#include "hwr/runon.h"

#include "hwr/accents.h"
#include "hwr/alloc.h"
#include "hwr/features.h"
#include "hwr/klib.h"
#include "hwr/onechar.h"
#include "hwr/postproc.h"
#include "hwr/preprocess.h"
#include "hwr/runon_regulate.h"

namespace hwr {

// Storage behind the path table. Code reaches a row through _pppRes, whose row pointers get
// rotated and swapped, so a row's index there says nothing about its place in this array. Within a
// row the pointers stand in order of rising distance, best path first.
RUNONPATH _enres[kRunOnRows][kRunOnPaths];
RUNONPATH *_pRes[kRunOnRows][kRunOnPaths];
RUNONPATH **_ppRes[kRunOnRows];
RUNONPATH ***_pppRes;
// Candidates of the stroke run in hand, best first. The next run overwrites them, and
// RUNON_WordRecognition fills the box members for entry 0 alone, which is why the path code takes
// the box from there.
RUNONPATH _curRes[kRunOnPaths];
// One flag per stroke, set once the stroke has been taken as a diacritic mark.
// RUNON_WordRecognition refuses ink of more than 99 strokes, which keeps stroke indexes inside
// this array.
int16_t _runonDiacritic[99];

namespace {

constexpr uint32_t kRunOnSymbols = 0x4000;
constexpr uint32_t kAlnum = 0x1C0;
constexpr uint32_t kNoDot = 0x110000;
constexpr uint32_t kAllStrokesBefore = 0x20;
constexpr int kDotLimit = 7;
constexpr int16_t kDotDist = 99;
constexpr int kFloor = 64;
constexpr int kFloorStep = 35;
constexpr int kLowerLetterPenalty = 750;

void PostProcessing(VRKRC *ctx, const VRKINK *ink, int) {
  RUNON_PostProcessing(ctx, ink);
}

int Cands(const VRKRC *ctx) {
  return ctx->nCand < 0 ? 0 : (ctx->nCand > kRunOnPaths ? kRunOnPaths : ctx->nCand);
}

int Letters(const RUNONPATH &p) {
  int n = 0;
  while (n < kMaxPathLetters && p.codes[n] != 0 && p.codes[n] != kNoCode) n++;
  return n;
}

// kNoCode in the first place makes Letters return 0, and kFreshDist lets a real path with a
// smaller distance displace this one.
void MakeFresh(RUNONPATH *p) {
  KLIB_memset(p, 0, sizeof(RUNONPATH));
  p->codes[0] = kNoCode;
  p->code = kNoCode;
  p->dist = kFreshDist;
}

KRECT BoxOf(const INKC *inkc) {
  KRECT r;
  PREP_GetBoundingRectangle(inkc->points, 0, inkc->nPoint, &r);
  return r;
}

// A run covers strokes e - k to e, so equality means that it begins at stroke 0 and has no earlier
// path to extend.
bool StartsWord(int e, int k) {
  return e == k && e <= kMaxRunStrokes - 1;
}

bool Accented(uint16_t code) {
  return IsGraveChar(code) || IsAcuteChar(code) || IsCircumflexChar(code) || IsTildeChar(code) ||
         IsRingChar(code);
}

}  // namespace

const RunOnSteps kEngineRunOnSteps = {RUNON_MatchLetter, RUNON_Regulate, PostProcessing};
// The recogniser calls its steps through this copy, so one step can be replaced while
// kEngineRunOnSteps keeps the defaults.
RunOnSteps g_runOnSteps = kEngineRunOnSteps;

int RUNON_AllocResult() {
  // The storage is static, so nothing is allocated here. The loop puts the row and path pointers
  // back in plain order, undoing the rotations and swaps of an earlier word.
  for (int r = 0; r < kRunOnRows; r++) {
    for (int p = 0; p < kRunOnPaths; p++) _pRes[r][p] = &_enres[r][p];
    _ppRes[r] = _pRes[r];
  }
  _pppRes = _ppRes;
  return 1;
}

void RUNON_InitResult(int firstRow, int endRow) {
  for (int r = firstRow; r <= endRow && r < kRunOnRows; r++) {
    for (int p = 0; p < kRunOnPaths; p++) MakeFresh(_pppRes[r][p]);
  }
}

void RUNON_ResetResultBuffer(int stroke) {
  // The table is a sliding window. With seven rows, stroke 7 is the first to shift it: rows 1 to 6
  // become 0 to 5, and the old row 0 is emptied and reused as row 6. This has to happen before any
  // path for the stroke is stored.
  if (stroke < kRunOnRows) return;
  RUNONPATH **oldest = _pppRes[0];
  for (int r = 0; r + 1 < kRunOnRows; r++) _pppRes[r] = _pppRes[r + 1];
  _pppRes[kRunOnRows - 1] = oldest;
  RUNON_InitResult(kRunOnRows - 1, kRunOnRows - 1);
}

void RUNON_FreeResult() {}

void RUNON_SetResult(RUNONPATH *r, int32_t dist, const KRECT *box, uint16_t state) {
  r->dist = dist;
  r->left = box->left;
  r->top = box->top;
  r->right = box->right;
  r->bottom = box->bottom;
  r->cx = static_cast<int16_t>((box->left + box->right) / 2);
  r->cy = static_cast<int16_t>((box->top + box->bottom) / 2);
  r->state = state;
}

void RUNON_SetCurrentBound(const KRECT *rect) {
  ENGBOX &b = _pcvtData->box;
  b.left = rect->left;
  b.top = rect->top;
  b.right = rect->right;
  b.bottom = rect->bottom;
  b.cx = static_cast<int16_t>((rect->left + rect->right) / 2);
  b.cy = static_cast<int16_t>((rect->top + rect->bottom) / 2);
  // Extents are differences, not inclusive counts: left 10 and right 14 give 4. A straight
  // vertical or horizontal line is raised from 0 to 1.
  b.width = static_cast<int16_t>(rect->right - rect->left < 1 ? 1 : rect->right - rect->left);
  b.height = static_cast<int16_t>(rect->bottom - rect->top < 1 ? 1 : rect->bottom - rect->top);
  b.size = b.width > b.height ? b.width : b.height;
}

int RUNON_GetMaxHeight(const VRKINK *ink) {
  if (ink->nStroke <= 0 || ink->nPoint <= 0) return 0;
  KRECT r;
  PREP_GetBoundingRectangle(ink->points, 0, ink->nPoint, &r);
  return r.bottom - r.top + 1;
}

int WORD_CopyInkToRecdata(const VRKINK *ink, INKC *inkc, int first, int end) {
  return Ink2InkC2(ink, first, end, inkc);
}

int IsDot(const VRKRC *ctx, const INKC *inkc, const VRKINK *ink, int first, int end) {
  if (end - first != 1 || !IsDotSize(inkc, kDotLimit)) return 0;
  if (first == 0 || (ctx->recMode & RM_SYMBOL) || _pppRes == nullptr) return 1;
  // The row of paths that end just before this stroke: row 2 for stroke 3, and the last row but
  // one when the window is full.
  const int row = (first < kRunOnRows - 1 ? first : kRunOnRows - 1) - 1;
  const RUNONPATH &prev = *_pppRes[row][0];
  const int n = Letters(prev);
  if (n == 0) return 1;
  // Start of the previous letter's strokes, found by stepping back over its stroke count. One mode
  // bit compares with all the earlier ink instead.
  const int from = (ctx->recMode & kAllStrokesBefore) ? 0 : first - prev.strokes[n - 1];
  INKC *letter = static_cast<INKC *>(vrkAlloc(sizeof(INKC)));
  if (letter == nullptr) return 0;
  int dot = 0;
  if (from >= 0 && Ink2InkC2(ink, from, first, letter)) {
    const KRECT a = BoxOf(letter), b = BoxOf(inkc);
    const int ha = a.bottom - a.top, hb = b.bottom - b.top;
    // A second dot beside a full stop passes even if it lies wholly above it. With the old dot at
    // y 16 to 18 and the new one at 12 to 14, tops and heights differ by at most 6, so this branch
    // accepts what the other would refuse.
    if (prev.codes[n - 1] == '.' && ha - hb <= 6 && hb - ha <= 6 && a.top - b.top <= 6 &&
        b.top - a.top <= 6) {
      dot = 1;
    } else {
      // A mark wholly above the previous letter is no full stop.
      dot = a.top < b.bottom ? 1 : 0;
    }
  }
  vrkFree(letter);
  return dot;
}

int RUNON_MatchLetter(VRKRC *ctx, INKC *inkc, RUNONPATH *cands, const VRKINK *ink, int first,
                      int end) {
  const int n = Cands(ctx);
  const KRECT box = BoxOf(inkc);
  RUNON_SetCurrentBound(&box);
  // All n entries are cleared first because callers read n of them, while the recogniser may
  // deliver fewer.
  for (int i = 0; i < n; i++) {
    cands[i].code = kNoCode;
    cands[i].dist = kNoMatch;
  }
  if (IsDot(ctx, inkc, ink, first, end)) {
    cands[0].code = '.';
    cands[0].dist = kDotDist;
    RUNON_SetCurrentBound(&box);
    return 1;
  }
  RCRESULT r;
  r.count = 0;
  const int got = vrkRecognizeAlnum(ctx, inkc, &r);
  // The box is written again after the recogniser has run, so that the regulators find this run's
  // extent in _pcvtData.
  RUNON_SetCurrentBound(&box);
  if (got == 0 || r.count <= 0) return got;
  int out = 0;
  ConfirmUpperLowerCode(ctx, inkc, &r, &out);
  const int m = r.count < kMaxCands ? r.count : kMaxCands;
  for (int i = 0; i < n && i < m; i++) {
    cands[i].code = r.cand[i].code;
    cands[i].dist = r.cand[i].dist;
  }
  return got;
}

int32_t RUNON_GetAccumDist(const VRKRC *ctx, uint16_t *state, int e, int k, int c, int p, int t) {
  const RUNONPATH &cand = _curRes[c];
  int32_t d = cand.dist;
  if (d > kFreshDist - 1) return kForbidden;
  // A first letter enters the context automaton at state 0 and has no earlier distance to add.
  if (StartsWord(e, k)) {
    const int32_t s = RUNON_CheckContext(0, cand.code, k + 1);
    *state = static_cast<uint16_t>(s == kForbidden ? 0 : s);
    return s == kForbidden ? kForbidden : d;
  }
  // The predecessor ends just before the run. With t = 3 and k = 1 the candidate covers strokes 2
  // and 3, and the path comes from row 1.
  const RUNONPATH &pred = *_pppRes[t - k - 1][p];
  const int32_t s = RUNON_CheckContext(pred.state, cand.code, k + 1);
  *state = static_cast<uint16_t>(s == kForbidden ? 0 : s);
  if (s == kForbidden) d = kForbidden;
  if (!(ctx->euroLang & 0x3FB) && !(ctx->euroLang & 0x4) && !(ctx->recMode & RM_SYMBOLS)) {
    const int n = Letters(pred);
    const uint16_t last = n > 0 ? pred.codes[n - 1] : 0;
    const int bottom = _curRes[0].bottom;
    // A path's box is that of its last letter, and y grows downwards. The penalty falls on a
    // candidate that sits too high after its predecessor: for a plain letter from y 50 to 100 the
    // candidate's bottom must be above 60, for an accented one above 75.
    const bool below = Accented(last) ? pred.top + pred.bottom > 2 * bottom
                                      : pred.bottom + 4 * pred.top > 5 * bottom;
    if (below) d += kLowerLetterPenalty;
  }
  return d + pred.dist;
}

void RUNON_SelectBestCand(const VRKRC *ctx, int32_t dist, uint16_t state, int e, int k, int c,
                          int p, int t) {
  const int n = Cands(ctx);
  if (n == 0) return;
  RUNONPATH **row = _pppRes[t];
  RUNONPATH *worst = row[n - 1];
  // Only a strictly smaller distance gets in, so on a tie the path already stored stays.
  if (!(dist < worst->dist)) return;
  const RUNONPATH &cand = _curRes[c];
  if (StartsWord(e, k)) {
    KLIB_memset(worst->codes, 0, sizeof(worst->codes));
    KLIB_memset(worst->strokes, 0, sizeof(worst->strokes));
    worst->codes[0] = cand.code;
    worst->strokes[0] = static_cast<uint8_t>(k + 1);
  } else {
    const RUNONPATH &pred = *_pppRes[t - k - 1][p];
    // The predecessor lies in an earlier row than t, so overwriting the worst path here cannot
    // damage it.
    KLIB_memcpy(worst->codes, pred.codes, sizeof(worst->codes));
    KLIB_memcpy(worst->strokes, pred.strokes, sizeof(worst->strokes));
    const int len = Letters(pred);
    if (len <= kMaxPathLetters - 1) {
      worst->codes[len] = cand.code;
      worst->strokes[len] = static_cast<uint8_t>(k + 1);
      worst->codes[len + 1] = 0;
    }
  }
  worst->code = cand.code;
  // KRECT takes its values in the order top, left, right, bottom.
  const KRECT box{_curRes[0].top, _curRes[0].left, _curRes[0].right, _curRes[0].bottom};
  RUNON_SetResult(worst, dist, &box, state);
  // Equal distances keep the older path first.
  for (int i = n - 1; i > 0 && row[i]->dist < row[i - 1]->dist; i--) {
    // Swapping pointers sorts the row without copying paths. A new 150 that replaced the last of
    // 100, 200, 300 moves up one place and leaves 100, 150, 200.
    RUNONPATH *tmp = row[i];
    row[i] = row[i - 1];
    row[i - 1] = tmp;
  }
}

void RUNON_PathMergingDP(const VRKRC *ctx, int e, int k, int t) {
  const int n = Cands(ctx);
  for (int c = 0; c < n; c++) {
    if (_curRes[c].code == kNoCode || _curRes[c].dist > kNoMatch - 1) continue;
    // A run at the start of the word has no predecessor, so one pass is enough; more would store
    // the same path repeatedly.
    const int preds = StartsWord(e, k) ? 1 : n;
    for (int p = 0; p < preds; p++) {
      uint16_t state = 0;
      const int32_t d = RUNON_GetAccumDist(ctx, &state, e, k, c, p, t);
      if (d == kForbidden) continue;
      RUNON_SelectBestCand(ctx, d, state, e, k, c, p, t);
    }
  }
}

int RUNON_WordRecognition(VRKRC *ctx, VRKINK *ink, RCRESULT *results, int maxPositions) {
  const uint32_t m = ctx->recMode;
  if (!(m & kRunOnSymbols) && (m & kAlnum) && (m & RM_SYMBOL)) return 0;
  if (maxPositions <= 0 || ink->nStroke <= 0 || ink->nStroke > 99) return 0;
  if (ctx->nCand > kMaxCands) ctx->nCand = kMaxCands;
  if (ctx->nCand < 0) ctx->nCand = 1;
  RUNON_AllocResult();
  RUNON_InitResult(0, kRunOnRows - 1);
  _pcvtData = &_cvtData;
  // Ink that is one dot as a whole is answered here, before any paths are built.
  if (!(m & kNoDot) && Ink2InkC(&_udInkC, ink) && IsDotSize(&_udInkC, kDotLimit)) {
    results[0] = RCRESULT{};
    results[0].count = 1;
    results[0].cand[0] = RCCAND{'.', kDotDist, 0, 0, 0, 0, 0};
    ConfirmSymbolByLocation(ctx, &results[0], &_udInkC);
    return 1;
  }
  const bool euro = (ctx->euroLang & 0x3FF) || (ctx->latinLang & 0x7FBF7FFF);
  const int height = euro && (m & RM_LETTERS) ? RUNON_GetMaxHeight(ink) : 0;
  for (int s = 0; s < ink->nStroke && s < 99; s++) _runonDiacritic[s] = 0;
  RUNONRUN run{};
  run.prevCode = ' ';
  run.wordHeight = height;
  const int strokes = ink->nStroke;
  for (int e = 0; e < strokes; e++) {
    RUNON_ResetResultBuffer(e);
    const int t = e < kRunOnRows - 1 ? e : kRunOnRows - 1;
    uint16_t singleCode = 0;
    for (int k = 0; k <= e && k < kMaxRunStrokes; k++) {
      const int s = e - k;
      // A confirmed mark is not tried as a letter by itself, but longer runs that end on it still
      // are.
      if (k == 0 && _runonDiacritic[e]) continue;
      // A run the compact ink cannot hold is no letter, nor is any longer
      // run ending here.
      if (!WORD_CopyInkToRecdata(ink, &_udInkC, s, e + 1)) break;
      g_runOnSteps.letter(ctx, &_udInkC, _curRes, ink, s, e + 1);
      if (k == 0) {
        const ENGBOX &b = _pcvtData->box;
        run.singleBox = KRECT{b.top, b.left, b.right, b.bottom};
        // Taken before regulation, whereas prevCode below is the code after it.
        singleCode = _curRes[0].code;
      }
      run.e = e;
      run.k = k;
      g_runOnSteps.regulate(ctx, &_udInkC, ink, &run);
      // Runs grow backwards from stroke e, so for the next k this is the reading of the same run
      // without its first stroke.
      run.prevCode = _curRes[0].code;
      // Handed on at the longest run, so that until then the prevSingle members still describe the
      // stroke before e.
      if (k == e || k == kMaxRunStrokes - 1) {
        run.prevSingleBox = run.singleBox;
        run.prevSingleCode = singleCode;
      }
      const int n = Cands(ctx);
      // Very small distances are lifted, then the entries behind are spread to keep the order
      // rising. Distances 0, 50, 50, 200 become 99, 134, 169, 200; the 200 already exceeds 169 and
      // ends the loop.
      if (n > 0 && _curRes[0].dist <= kFloor) _curRes[0].dist = kDotDist;
      for (int i = 1; i < n; i++) {
        if (_curRes[i].dist > _curRes[i - 1].dist) break;
        _curRes[i].dist = _curRes[i - 1].dist + kFloorStep;
      }
      const ENGBOX &b = _pcvtData->box;
      _curRes[0].left = b.left, _curRes[0].top = b.top, _curRes[0].right = b.right,
      _curRes[0].bottom = b.bottom;
      _curRes[0].cx = b.cx, _curRes[0].cy = b.cy;
      RUNON_PathMergingDP(ctx, e, k, t);
    }
  }
  // Post-processing reads its strings from row 0, so the row of the last stroke is swapped there.
  // For three strokes that is row 2.
  const int last = strokes - 1 < kRunOnRows - 1 ? strokes - 1 : kRunOnRows - 1;
  RUNONPATH **tmp = _pppRes[0];
  _pppRes[0] = _pppRes[last];
  _pppRes[last] = tmp;
  g_runOnSteps.post(ctx, ink, Cands(ctx));
  // Read after the post step, which rewrites the codes in place.
  RUNONPATH best = *_pppRes[0][0];
  const int letters = Letters(best);
  if (letters == 0) {
    results[0].count = 0;
    results[0].cand[0].code = kNoCode;
    return 0;
  }
  int j = 0;
  int from = 0;
  const int n = Cands(ctx);
  for (; j < letters && j < maxPositions; j++) {
    const int to = from + best.strokes[j];
    RCRESULT &r = results[j];
    r = RCRESULT{};
    KRECT box{0, 0, 0, 0};
    bool found = false;
    if (to <= strokes && WORD_CopyInkToRecdata(ink, &_udInkC, from, to)) {
      PREP_GetBoundingRectangle(_udInkC.points, 0, _udInkC.nPoint, &box);
      g_runOnSteps.letter(ctx, &_udInkC, _curRes, ink, from, to);
      found = n > 0 && _curRes[0].code != kNoCode;
    }
    // The path's letter stays first even if a new look at its strokes prefers another code. A path
    // letter o with candidates O, o, 0 gives o, O, 0. Without a new reading the path's total
    // distance is used, capped to fit 16 bits.
    const RCCAND first{
        best.codes[j],
        static_cast<int16_t>(found ? _curRes[0].dist : (best.dist > 32767 ? 32767 : best.dist)),
        0,
        box.top,
        box.left,
        box.right,
        box.bottom};
    r.cand[0] = first;
    r.count = 1;
    for (int i = 0; found && i < n && r.count < kMaxCands; i++) {
      if (_curRes[i].code == kNoCode) break;
      if (_curRes[i].code == first.code) continue;
      r.cand[r.count++] = RCCAND{
          _curRes[i].code, static_cast<int16_t>(_curRes[i].dist), 0, box.top, box.left, box.right,
          box.bottom};
    }
    from = to;
  }
  // An empty position ends the list when the caller's array has room for it.
  if (j < maxPositions) results[j].count = 0;
  if (j == 1 && !(m & kNoDot) && IsDotPostConfirm(&_udInkC, results[0].cand[0].dist)) {
    results[0].cand[0].code = '.';
    results[0].cand[0].dist = kDotDist;
  }
  return j;
}

}  // namespace hwr
