// Hangul/Latin word arbitration: the word read by the run-on recogniser
// without the Hangul bits and by the Hangul line recogniser without the
// case bits; levels 1 (best) .. 100 (worst) from the mean distances become
// confidences, the Latin one corrected by the layout of its letters.
#include "hwr/mix_word.h"

#include "hwr/alloc.h"
#include "hwr/int_minmax.h"
#include "hwr/klib.h"
#include "hwr/sentence.h"

namespace hwr {

namespace {

// Reads one word twice, once as Latin and once as Hangul, and keeps the reading with the better
// confidence. Mean distances of the two recognisers lie on different scales, so they are first
// mapped to a common level from 1 to 100. When the two are close, the placement of the Latin
// letters shifts the balance. A second entry point merges two candidate lists of a single
// character on the same level scale.
constexpr uint32_t kHangul = 0x30;
constexpr int kWork = kMaxCands;

// Level l as a confidence: 101 - l, 0 for a recogniser that found nothing.
int Confidence(int positions, int level) {
  return positions > 0 ? 101 - level : 0;
}

// Owns both result arrays, so that each return from the arbitration releases them.
struct Work {
  RCRESULT *latin = nullptr;
  RCRESULT *hangul = nullptr;
  ~Work() {
    vrkFree(latin);
    vrkFree(hangul);
  }
};

RCRESULT *Zeroed() {
  RCRESULT *r = static_cast<RCRESULT *>(vrkAlloc(sizeof(RCRESULT) * kWork));
  if (r != nullptr) KLIB_memset(r, 0, sizeof(RCRESULT) * kWork);
  return r;
}

// A recogniser's return value is used as an array length, so it is held within 0 and kWork.
int Clamp(int n) {
  return Min(Max(n, 0), kWork);
}

}  // namespace

int16_t vrkGetConfidenceLevel(uint16_t mean, int scale) {
  const int d = mean;
  int lo = 5174, hi = 30000;
  if (scale == kLevelHangul) lo = 30, hi = 100;
  if (scale == kLevelLatin) lo = 20, hi = 1100;
  if (d <= lo) return 1;
  if (d >= hi) return 100;
  // Linear between the two limits, with 1 and 100 outside them: a Latin mean of 560 gives 100 -
  // 540 * 100 / 1080 = 50.
  return static_cast<int16_t>(100 - (hi - d) * 100 / (hi - lo));
}

int vrkGetArrangeState(const RCRESULT *results, int n) {
  if (n <= 0) return 0;
  int top = 32767, left = 32767, right = -32768, minBottom = 32767, maxBottom = -32768;
  for (int i = 0; i < n; i++) {
    const RCCAND &c = results[i].cand[0];
    top = Min(top, c.top);
    left = Min(left, c.left);
    right = Max(right, c.right);
    minBottom = Min(minBottom, c.bottom);
    maxBottom = Max(maxBottom, c.bottom);
  }
  // State 0 if some letter ends at or above the middle of the line: with top 0 and lowest bottom
  // 100, a bottom of 40 fails.
  if (top + (maxBottom - top) / 2 >= minBottom) return 0;
  if (n == 1) return 1;
  // Neighbours may overlap by 40 percent of the mean letter width: four letters over 100 units
  // allow 10.
  const double allowed = 0.4 * ((right - left) / n);
  int gaps = 0;
  for (int i = 0; i + 1 < n; i++) {
    const int overlap = results[i].cand[0].right - results[i + 1].cand[0].left;
    if (overlap < -1) gaps++;
    if (overlap > allowed) return 0;
  }
  // State 1 means a clear gap between all neighbours; 5 is neutral and leaves the confidence as it
  // is.
  return gaps == n - 1 ? 1 : 5;
}

int MeanFirstDistance(const RCRESULT *results, int n) {
  if (n <= 0) return 0;
  int32_t sum = 0;
  for (int i = 0; i < n; i++) sum += results[i].cand[0].dist;
  return sum / n;
}

int MIX_WordRecognition(VRKRC *ctx, VRKINK *ink, RCRESULT *results, int maxPositions) {
  if (maxPositions < 0) return 0;
  Work w;
  w.latin = Zeroed();
  w.hangul = Zeroed();
  if (w.latin == nullptr || w.hangul == nullptr) return 0;
  const uint32_t mode = ctx->recMode;
  // The mode is changed in the caller's context for each run and put back before the results are
  // weighed.
  ctx->recMode = mode & ~kHangul;
  const int nL = Clamp(g_wordRecognizers.runOn(ctx, ink, w.latin, kWork));
  ctx->recMode = mode & ~RM_LETTERS;
  const int nH = Clamp(g_wordRecognizers.hangulLine(ctx, ink, w.hangul, kWork));
  ctx->recMode = mode;
  // A mean past the 16-bit range is a failed reading, not a fair one.
  const int meanL = Min(MeanFirstDistance(w.latin, nL), 0xFFFF);
  const int meanH = Min(MeanFirstDistance(w.hangul, nH), 0xFFFF);
  int eC = Confidence(nL, vrkGetConfidenceLevel(static_cast<uint16_t>(Max(meanL, 0)), kLevelLatin));
  const int hC =
      Confidence(nH, vrkGetConfidenceLevel(static_cast<uint16_t>(Max(meanH, 0)), kLevelHangul));
  // Layout is consulted only when both readings exist, lie within 20 of each other and are not
  // both above 80.
  if (nH > 0 && nL > 0 && !(eC > 80 && hC > 80) && Max(hC - eC, eC - hC) <= 20) {
    const int s = vrkGetArrangeState(w.latin, nL);
    if (s == 1) eC += 5;
    if (s == 0) eC -= 20;
  }
  // A tie goes to Latin unless hC is above 70; then Hangul wins even from 4 behind, so 75 beats 79
  // but not 80.
  const bool hangul = nH > 0 && (eC < hC || (hC > 70 && eC - hC <= 4));
  const RCRESULT *chosen = hangul ? w.hangul : w.latin;
  const int n = Min(hangul ? nH : nL, maxPositions);
  for (int i = 0; i < n; i++) results[i] = chosen[i];
  return n;
}

void MergeRecogResults(int max, RCRESULT *list, RCRESULT *other, int flag) {
  max = Min(Max(max, 0), kMaxCands);
  auto levels = [](RCRESULT *r, int scale) {
    for (int k = 0; k < Clamp(r->count); k++) {
      const int d = r->cand[k].dist;
      r->cand[k].dist = vrkGetConfidenceLevel(static_cast<uint16_t>(Min(Max(d, 0), 0xFFFF)), scale);
    }
  };
  if (flag == 0) {
    // With flag 0 the distances in list are still raw, and the top bit of the first code, set in
    // Hangul syllables, picks the scale. Otherwise they are compared as levels already.
    levels(list,
           Clamp(list->count) > 0 && (list->cand[0].code & 0x8000) ? kLevelHangul : kLevelLatin);
  }
  levels(other, kLevelHangul);
  int count = Min(Clamp(list->count), max);
  const int others = Clamp(other->count);
  for (int k = 0; k < others; k++) {
    const RCCAND &c = other->cand[k];
    if (c.dist == 0) break;
    if (count > 0 && c.dist <= list->cand[count - 1].dist) {
      int at = 0;
      while (list->cand[at].dist <= c.dist) at++;
      const int last = Min(count, max - 1);
      for (int p = last; p > at; p--) list->cand[p] = list->cand[p - 1];
      list->cand[at] = c;
      count = Min(count + 1, max);
      continue;
    }
    // This candidate is worse than the last one held, so the rest of other is appended as it
    // stands; that relies on other being sorted.
    for (; k < others && count < max; k++) list->cand[count++] = other->cand[k];
    break;
  }
  list->count = static_cast<int16_t>(count);
}

}  // namespace hwr
