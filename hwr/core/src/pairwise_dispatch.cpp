// Pairwise dispatch: the deciders talk through entry 0 of the work arrays; a
// new code moves to rank 0 and a changed distance shifts the whole list.
#include "hwr/pairwise_dispatch.h"

#include "hwr/deciders.h"
#include "hwr/euro_ranges.h"
#include "hwr/features.h"

namespace hwr {

namespace {

// Lets specialised deciders correct the best candidate and then brings the list into line with
// their answer. PairWiseRecognizer reads the work arrays even if no decider ran, so the code and
// distance of the current best must already stand in entry 0 when it is called. MakeFirstCand does
// the reordering and also serves the case and location steps.
constexpr uint32_t kLatinDeciderLangs = 0x7FBF7FFF;
constexpr uint32_t kMixedMarks = 0x3F8;
constexpr int kAddedRankStep = 50;

}  // namespace

// Distances belong to ranks, so the list stays sorted. Raising c in a/10, b/30, c/60 gives c/10,
// a/30, b/60. A code not yet listed is inserted in front: x gives x/10, a/30, b/60, c/110 if nCand
// leaves room.
int MakeFirstCand(RCRESULT *result, uint16_t code, int nCand) {
  int n = result->count > kMaxCands ? kMaxCands : result->count;
  if (nCand > kMaxCands) nCand = kMaxCands;
  if (n <= 0) {
    result->count = 1;
    result->cand[0] = RCCAND{code, 100, 0, 0, 0, 0, 0};
    return 1;
  }
  int at = -1;
  for (int i = 0; i < n && at < 0; i++) {
    if (result->cand[i].code == code) at = i;
  }
  if (at == 0) return 1;
  if (at > 0) {
    // Distances stay with the ranks; the candidates move over them.
    int16_t dists[kMaxCands];
    for (int i = 0; i <= at; i++) dists[i] = result->cand[i].dist;
    const RCCAND moved = result->cand[at];
    for (int i = at; i > 0; i--) result->cand[i] = result->cand[i - 1];
    result->cand[0] = moved;
    for (int i = 0; i <= at; i++) result->cand[i].dist = dists[i];
    return 1;
  }
  // In a full list the last candidate drops out and its distance goes to the one now last.
  int16_t e = result->cand[n - 1].dist;
  if (n < nCand) {
    n++;
    e = static_cast<int16_t>(e + kAddedRankStep);
  }
  int16_t dists[kMaxCands];
  for (int i = 0; i < n; i++) dists[i] = result->cand[i].dist;
  for (int i = n - 1; i > 0; i--) result->cand[i] = result->cand[i - 1];
  // Only the code is replaced; rank 0 keeps the other fields of the former best.
  result->cand[0].code = code;
  for (int i = 0; i < n - 1; i++) result->cand[i].dist = dists[i];
  result->cand[n - 1].dist = e;
  result->count = static_cast<int16_t>(n);
  return 1;
}

int PairWiseRecognizer(RCRESULT *result, const INKC *inkc, STROKEFET *fet, const VRKRC *ctx) {
  if (result->count <= 0) return 0;
  const uint16_t best = result->cand[0].code;
  if (best == kNoCode || best == 0) return 0;
  const int16_t d0 = result->cand[0].dist;
  // This decider runs in addition to the one picked below, where the first matching branch wins.
  if (ctx->latinLang & kLatinDeciderLangs) g_deciders.latin1(inkc, fet, ctx);
  if ((ctx->euroLang & kCyrillicLangs) && (ctx->recMode & RM_LETTERS) &&
      FindEuroCodeRange(best) == ER_CYRILLIC) {
    g_deciders.cyrillic(ctx, inkc, fet);
  } else if (ctx->euroLang & kGreekLang) {
    g_deciders.greek(inkc, fet);
  } else if (ctx->recMode & 0x3C0) {
    g_deciders.alnum(ctx, inkc, fet);
  }
  const uint16_t c = _ucMinModels[0];
  if (c != result->cand[0].code && c != kNoCode) MakeFirstCand(result, c, ctx->nCand);
  const uint16_t d = _unMinDist[0];
  if (d != static_cast<uint16_t>(d0)) {
    // The subtraction wraps at 16 bits, so it serves both directions. From 120 to 90 the shift is
    // 30; from 120 to 150 it is 65506, and 120 minus that wraps to 150. The clamp then keeps the
    // distances between 0 and kNoMatch.
    const uint16_t shift = static_cast<uint16_t>(d0 - d);
    for (int i = 0; i < result->count && i < kMaxCands; i++) {
      int v = static_cast<int16_t>(static_cast<uint16_t>(result->cand[i].dist - shift));
      if (v < 0) v = 0;
      if (v > kNoMatch) v = kNoMatch;
      result->cand[i].dist = static_cast<int16_t>(v);
    }
  }
  if (ctx->option & kMixedMarks) g_deciders.mixPenalty(ctx, inkc, _pcvtData, fet, result);
  return 1;
}

}  // namespace hwr
