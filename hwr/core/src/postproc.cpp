// Post-processing steps of one character: the dot, superscript digits, the
// dash against the Hangul vowel, and the user set over word results.
#include "hwr/postproc.h"

#include "hwr/api_state.h"
#include "hwr/char_class.h"
#include "hwr/klib.h"

namespace hwr {

// Corrects a candidate list in place from the size and position of the ink. The letter step runs
// first and ends the recognition when it settles on a dot; the number and Hangul steps return 0,
// so the caller carries on. _nOrgRecMode holds the mode that CHAR_InitVar saved, and the letter
// step restores recMode from it when it finds a dot. Candidates are only exchanged with others
// that the recognisers have already listed, except for the dot and the location and case
// corrections.
uint32_t _nOrgRecMode;

namespace {

constexpr int kDotExtent = 20;
constexpr int kPoorDot = 1000;
constexpr int16_t kDotDistance = 99;
constexpr uint16_t kHangulEu = 0x3161;

int Find(const RCRESULT *r, uint16_t code) {
  for (int i = 0; i < r->count && i < kMaxCands; i++) {
    if (r->cand[i].code == code) return i;
  }
  return -1;
}

void Swap(RCRESULT *r, int a, int b) {
  const RCCAND t = r->cand[a];
  r->cand[a] = r->cand[b];
  r->cand[b] = t;
}

}  // namespace

// A single point is a dot at any distance. A longer stroke must be under 20 in both directions and
// also match badly, over 1000, so that a small but well matched character is kept.
int IsDotPostConfirm(const INKC *inkc, int distance) {
  if (inkc->nStroke != 1) return 0;
  if (inkc->nPoint <= 1) return 1;
  const KRECT box = InkBox(inkc);
  return box.right - box.left < kDotExtent && box.bottom - box.top < kDotExtent &&
                 distance > kPoorDot
             ? 1
             : 0;
}

int CHAR_EngPostProcessing(VRKRC *ctx, const VRKINK *, RCRESULT *result, void *, const INKC *inkc,
                           int *found) {
  const int best = result->count > 0 ? result->cand[0].dist : kNoMatch;
  if (!(ctx->recMode & 0x110000) && (ctx->recMode & 0x3C0) && IsDotPostConfirm(inkc, best)) {
    result->count = 1;
    result->cand[0] = RCCAND{'.', kDotDistance, 0, 0, 0, 0, 0};
    ConfirmSymbolByLocation(ctx, result, inkc);
    ctx->recMode = _nOrgRecMode;
    if (found != nullptr) *found = 1;
    return 1;
  }
  // Position says little in a low area, so the difference must be at least 16. Case comes after
  // location, since it looks at whichever candidate is then first.
  if (_rtWritingArea.bottom - _rtWritingArea.top > 15) ConfirmSymbolByLocation(ctx, result, inkc);
  ConfirmUpperLowerCode(ctx, inkc, result, nullptr);
  return 0;
}

// An index of 10 or more counts as no entry. In an area from 0 to 100, ink ending at 40 prefers
// the superscript and ink ending at 60 the plain digit; at exactly 50 nothing changes. The two
// tests exclude each other, so the second cannot undo the first.
int VerifySquareNumber(const INKC *inkc, RCRESULT *result) {
  if (result->count <= 0) return 1;
  const KRECT box = InkBox(inkc);
  const int middle = (_rtWritingArea.top + _rtWritingArea.bottom) / 2;
  const int digit = GetIndexOfSquareNum(result->cand[0].code);
  if (digit < 10 && box.bottom < middle) {
    const int at = Find(result, _SquareNumTbl[digit].superscript);
    // Whole candidates change places, distances included, so rank 0 may end up with the larger
    // distance.
    if (at > 0) Swap(result, 0, at);
  }
  const int super = GetIndexOfNumber(result->cand[0].code);
  if (super < 10 && box.bottom > middle) {
    const int at = Find(result, _SquareNumTbl[super].digit);
    if (at > 0) Swap(result, 0, at);
  }
  return 1;
}

int CHAR_NumPostProcessing(const VRKRC *ctx, const INKC *inkc, const VRKINK *, RCRESULT *result) {
  if ((ctx->recMode & RM_DIGIT) && (ctx->recMode & RM_SYMBOL)) VerifySquareNumber(inkc, result);
  RemoveDupCands(result);
  return 0;
}

int CHAR_HanPostProcessing(const VRKRC *ctx, const VRKINK *, RCRESULT *result, void *,
                           const INKC *inkc, int *found) {
  if (!(ctx->recMode & 0x10000000) || !(ctx->recMode & RM_SYMBOL) || result->count <= 0) return 0;
  const uint16_t best = result->cand[0].code;
  if (best != '_' && best != '-') return 0;
  const int at = Find(result, kHangulEu);
  if (at < 0) return 0;
  const KRECT box = InkBox(inkc);
  // The ink must be wider than a third of the area: of 90, a width of 31 passes and 30 does not.
  // Only the codes are exchanged, so the distances stay in rank order.
  if (_rtWritingArea.right - _rtWritingArea.left < 3 * (box.right - box.left)) {
    result->cand[0].code = kHangulEu;
    result->cand[at].code = best;
    if (found != nullptr) *found = 1;
  }
  return 0;
}

int RemoveMismatchCandidateInUserSet(const VRKRC *ctx, RCRESULT *results, int n) {
  if (ctx == nullptr || results == nullptr || n <= 0) return n;
  // Only the best candidate of each result is tested. After a removal p stays put, because the
  // next result has moved into its place; the freed last entry is cleared and the new count
  // returned.
  for (int p = 0; p < n;) {
    if (IsUserCharSet(results[p].cand[0].code)) {
      p++;
      continue;
    }
    for (int q = p; q + 1 < n; q++) results[q] = results[q + 1];
    KLIB_memset(&results[n - 1], 0, sizeof(RCRESULT));
    n--;
  }
  return n;
}

}  // namespace hwr
