// Template matching: the 20 best distinct codes over the records of one
// group of a model set.
#include "hwr/matching.h"

#include "hwr/char_class.h"
#include "hwr/features.h"
#include "hwr/model_record.h"

namespace hwr {

namespace {

// Scores the ink of one character against a run of template records and returns the nearest codes.
// Each record passes the mode filter and then a cheap bit-mask test before its points are
// compared, and the survivors enter a sorted list held in three parallel global arrays. The
// language filter and the clamp to the wanted count are applied to that list once the scan is
// over. Because the list is global, a second call overwrites the first one's working state.
constexpr int kMaxStrokes = kMaxFetStrokes;
constexpr int kTurnPenalty = 200;
constexpr uint16_t kSquareRoot = 0x221A;

bool TakesTurnPenalty(uint16_t code) {
  return code == 'v' || code == 'm' || code == 'n' || code == 0x00DF || code == 'r';
}

// Swaps an entry towards the front while its neighbour is strictly worse; code, distance and
// information move together.
void MoveForward(int i) {
  while (i > 0 && _unMinDist[i - 1] > _unMinDist[i]) {
    const uint16_t c = _ucMinModels[i - 1], d = _unMinDist[i - 1], f = _cModelInfo[i - 1];
    _ucMinModels[i - 1] = _ucMinModels[i];
    _unMinDist[i - 1] = _unMinDist[i];
    _cModelInfo[i - 1] = _cModelInfo[i];
    _ucMinModels[i] = c;
    _unMinDist[i] = d;
    _cModelInfo[i] = f;
    i--;
  }
}

// Each code holds one entry, with the distance and information of its best
// template; equal distances keep the earlier entry first.
void Enter(uint16_t code, int d, uint16_t info) {
  // The list is sorted, so a distance no better than the last entry's can neither add a code nor
  // improve one already held.
  if (d >= _unMinDist[kMaxCands - 1]) return;
  for (int i = 0; i < kMaxCands; i++) {
    if (_ucMinModels[i] == code) {
      if (d < _unMinDist[i]) {
        _unMinDist[i] = static_cast<uint16_t>(d);
        _cModelInfo[i] = info;
        MoveForward(i);
      }
      return;
    }
  }
  _ucMinModels[kMaxCands - 1] = code;
  _unMinDist[kMaxCands - 1] = static_cast<uint16_t>(d);
  _cModelInfo[kMaxCands - 1] = info;
  MoveForward(kMaxCands - 1);
}

uint16_t OutputSymbol(uint16_t code) {
  if (code >= 128 && code <= 159) return _latin1Symbol[code - 128];
  if (code == 10) return 0x20A9;
  return code;
}

}  // namespace

// The model mask must contain each bit of the input mask and may have more: input 0101 passes
// against 0111 but fails against 0011.
int TestPreClass(const uint16_t *inputMasks, const uint16_t *modelMasks, int strokes) {
  for (int s = 0; s < strokes; s++) {
    if ((inputMasks[s] & modelMasks[s]) != inputMasks[s]) return 0;
  }
  return 1;
}

int newGetPrimitiveDist(const STROKEFET *fet, const uint8_t *points, int n) {
  const int pairs = n >= kFetPoints ? kFetPoints : n / 2;
  int32_t sum = 0;
  for (int k = 0; k < pairs; k++) {
    const int dx = fet->points[k].x - points[2 * k];
    const int dy = fet->points[k].y - points[2 * k + 1];
    sum += dx * dx + dy * dy;
  }
  if (n >= kFetPoints) {
    // Adding 6 rounds the division to the nearest: a sum of 29 gives 2, a sum of 30 gives 3.
    const int32_t d = (sum + 6) / 12;
    return d > kNoMatch ? kNoMatch : d;
  }
  return n > 0 ? (1 + sum) / n : kNoMatch;
}

int newEvalMatching(const STROKEFET *fet, int strokes, const uint8_t *points, int n) {
  if (strokes <= 0) return 0;
  if (n != fet[0].pointBytes) return kNoMatch;
  for (int s = 1; s < strokes; s++) {
    if (fet[s].pointBytes != fet[0].pointBytes) return kNoMatch;
  }
  uint16_t sum = 0;
  for (int s = 0; s < strokes; s++) {
    // Point blocks of successive strokes start n + 4 bytes apart, so with n = 24 the second begins
    // at byte 28.
    sum = static_cast<uint16_t>(sum + newGetPrimitiveDist(&fet[s], points + s * (n + 4), n));
  }
  return sum > kNoMatch ? kNoMatch : sum;
}

int newTestLetter(const VRKRC *ctx, const STROKEFET *fet, int strokes, int count, RCRESULT *result,
                  int wide, const uint8_t *records, const uint8_t *end) {
  _tmpRC = *ctx;
  ResetWorkArrays();
  result->count = 0;
  for (int i = 0; i < kMaxCands; i++) {
    result->cand[i].code = kNoCode;
    result->cand[i].dist = kNoMatch;
    result->cand[i].info = 0;
  }
  if (strokes < 1 || strokes > kMaxStrokes) return 0;
  uint16_t masks[kMaxStrokes];
  for (int s = 0; s < strokes; s++) masks[s] = fet[s].mask;
  // Several strokes count as turning, so the penalty falls only on a single stroke without a
  // vertical turn.
  const bool turning = strokes > 1 || GetYTurnCount(&fet[0]);
  const uint8_t *p = records;
  for (int m = 0; m < count && p != nullptr; m++) {
    ModelRecord r;
    if (!ReadModelRecord(p, end, wide, strokes, &r)) break;
    // Advance before the filters, or a skipped template would be read again on the next round.
    p = r.next;
    uint16_t code = r.code;
    if (!IsSameMode(ctx, code) && !GetSharedModel(ctx, &code, r.info)) continue;
    // The mode filter has to see the stored code 26, so the change to the root sign comes after
    // it.
    if (code == 26) code = kSquareRoot;
    if (!TestPreClass(masks, r.masks, strokes)) continue;
    int d = r.uniform ? newEvalMatching(fet, strokes, r.points, r.n) : kNoMatch;
    if (d < kNoMatch && !turning && TakesTurnPenalty(code)) d += kTurnPenalty;
    Enter(code, d, r.info);
  }
  const int wanted = ctx->nCand < 0 ? 0 : (ctx->nCand > kMaxCands ? kMaxCands : ctx->nCand);
  // Filtering comes after the list is built, so refused codes may have used up places and fewer
  // than wanted can remain.
  if (ctx->recMode & RM_LETTERS)
    EuroCharFilteringByLang(ctx, _ucMinModels, _unMinDist, _cModelInfo);
  int n = 0;
  for (int i = 0; i < kMaxCands && n < wanted; i++) {
    if (_unMinDist[i] >= kNoMatch) continue;
    result->cand[n].code = _ucMinModels[i];
    result->cand[n].dist = static_cast<int16_t>(_unMinDist[i]);
    result->cand[n].info = _cModelInfo[i];
    n++;
  }
  result->count = static_cast<int16_t>(n);
  // Output codes replace the internal ones last, since the filters work on the internal codes.
  if ((ctx->recMode & RM_UNICODE) && (ctx->recMode & RM_SYMBOLS)) {
    for (int i = 0; i < n; i++) result->cand[i].code = OutputSymbol(result->cand[i].code);
    for (int i = 0; i < kMaxCands; i++) _ucMinModels[i] = OutputSymbol(_ucMinModels[i]);
  }
  return 1;
}

}  // namespace hwr
