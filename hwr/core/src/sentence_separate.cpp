// Line and word separation by projection histograms: the ink is split into
// lines at valleys of the vertical projection and a line into words at
// blank runs of the horizontal one, both smoothed by a median filter and
// read as runs of equal counts (`BinProfile`).
#include "hwr/alloc.h"
#include "hwr/bin_profile.h"
#include "hwr/int_minmax.h"
#include "hwr/klib.h"
#include "hwr/preprocess.h"
#include "hwr/sentence.h"

namespace hwr {

namespace {

constexpr uint32_t kLineMode = 0x800000;
constexpr int kMinLineRun = 4;

int16_t *AllocList(int entries) {
  int16_t *p = static_cast<int16_t *>(vrkAlloc(sizeof(int16_t) * static_cast<size_t>(entries)));
  if (p != nullptr)
    KLIB_memset(p, 0, static_cast<uint32_t>(sizeof(int16_t) * static_cast<size_t>(entries)));
  return p;
}

int16_t *OneRange(int first, int end) {
  int16_t *p = AllocList(2);
  if (p != nullptr) {
    p[0] = static_cast<int16_t>(first);
    p[1] = static_cast<int16_t>(end);
  }
  return p;
}

// The first bin of [lo, hi) above every earlier one (from `floor`, bin 0
// when none is), or below every earlier one (from `floor`) when `lowest`.
int FirstExtreme(const BinProfile &p, int lo, int hi, int floor, bool lowest) {
  int best = floor, at = 0;
  if (lo >= hi) return 0;
  for (int r = BinRunAt(p, lo); r < p.count && p.runs[r].start < hi; r++) {
    const int v = p.runs[r].value;
    if (lowest ? v < best : v > best) best = v, at = Max(p.runs[r].start, lo);
  }
  return at;
}

// Room for the bins a profile's dips can record, or null.
int *DipRoom(const BinProfile &p) {
  return static_cast<int *>(vrkAlloc(sizeof(int) * static_cast<size_t>(p.count + 1)));
}

int Middle(const KRECT &r) {
  return r.top + (r.bottom - r.top) / 2;
}

}  // namespace

void vrk_swap(int *values, int i, int j) {
  const int t = values[i];
  values[i] = values[j];
  values[j] = t;
}

void quicksort(int *values, int lo, int hi) {
  while (lo < hi) {
    vrk_swap(values, lo, (lo + hi) / 2);
    int last = lo;
    for (int i = lo + 1; i <= hi; i++) {
      if (values[i] < values[lo]) vrk_swap(values, ++last, i);
    }
    vrk_swap(values, lo, last);
    quicksort(values, lo, last - 1);
    lo = last + 1;
  }
}

int median(int *values, int last) {
  quicksort(values, 0, last);
  return values[last / 2];
}

void median_filter_buff(int16_t *dst, const int16_t *src, int count, int window) {
  if (count <= 5 || window < 1) return;
  int *w = static_cast<int *>(vrkAlloc(sizeof(int) * static_cast<size_t>(window)));
  if (w == nullptr) return;
  // The median of bins k .. k + window - 1 lands on bin k + 1.
  for (int k = 0; k <= count - 6 && k + window <= count; k++) {
    for (int i = 0; i < window; i++) w[i] = src[k + i];
    dst[k + 1] = static_cast<int16_t>(median(w, window - 1));
  }
  vrkFree(w);
}

int GetLineSeparate(const VRKRC *ctx, const VRKINK *ink, const KRECT *rects, int16_t **lines,
                    int charSize) {
  const int strokes = ink->nStroke;
  KRECT box;
  PREP_GetBoundingRectangle(ink->points, 0, ink->nPoint, &box);
  const int n = (box.bottom + 1 - box.top) / 2 + 1;
  int count = 1;
  int *starts = nullptr;
  BinProfile profile;
  if ((ctx->recMode & kLineMode) && n >= charSize && n > 0) {
    if (!BuildBinProfile(ink, 0, strokes, true, box.top, n, &profile) ||
        (starts = DipRoom(profile)) == nullptr) {
      return 0;
    }
    const int half = n / 2;
    const int peak1 = FirstExtreme(profile, 0, half, 0, false);
    const int peak2 = FirstExtreme(profile, half, n, 0, false);
    const int valley = FirstExtreme(profile, Min(peak1, peak2), Max(peak1, peak2), n, true);
    const int a = n / 5, b = n - n / 5;
    if (peak1 != 0 && peak2 != 0 && valley != 0 && a < b) {
      count += BinDipEnds(profile, a, b, BinValue(profile, valley) + 2, kMinLineRun, starts);
      for (int k = 0; k + 1 < count; k++) starts[k] = box.top + 2 * starts[k];
    }
  }
  // Zero-filled, so that entries no stroke wrote are removed below.
  int16_t *list = AllocList(count + 1);
  if (list == nullptr) {
    vrkFree(starts);
    return 0;
  }
  int k = 1;
  for (int s = 0; s < strokes && k < count; s++) {
    if (starts[k - 1] < Middle(rects[s])) list[k++] = static_cast<int16_t>(s);
  }
  if (k < count) count--;
  list[count] = static_cast<int16_t>(strokes);
  for (int line = 1; line < count; line++) {
    for (int s = list[line]; s < list[line + 1]; s++) {
      if (starts[line - 1] > Middle(rects[s])) {
        list[line] = 0;
        break;
      }
    }
  }
  // A start not above the last one kept goes, so that the list rises and
  // no stroke is read in two lines. (Removing in one pass without looking
  // again at the entry moved into place would keep a cleared start that
  // follows another, and the line from it would re-read the ink.)
  int kept = 1;
  for (int i = 1; i < count; i++) {
    if (list[i] > list[kept - 1]) list[kept++] = list[i];
  }
  list[kept] = list[count];
  count = kept;
  vrkFree(starts);
  *lines = list;
  return count;
}

int GetSpaceSeparate(const VRKINK *ink, int first, int end, const KRECT *rects, int charSize,
                     int16_t **words) {
  if (first >= end) {
    int16_t *one = OneRange(first, end);
    if (one == nullptr) return 0;
    *words = one;
    return 1;
  }
  KRECT box;
  PREP_GetBoundingRectangle(ink->points, ink->strokeStart[first], ink->strokeStart[end], &box);
  const int n = box.right >= box.left ? (box.right - box.left) / 2 + 1 : 1;
  BinProfile profile;
  int *starts = nullptr;
  if (!BuildBinProfile(ink, first, end, false, box.left, n, &profile) ||
      (starts = DipRoom(profile)) == nullptr) {
    return 0;
  }
  int count = 1;
  const int a = n / 5, b = n - n / 5;
  // The gate: the first maximum of bins [a, b) and, from it on, the first
  // minimum; within a run only its first bin can set either.
  int peak = 0, top = 0, valley = 0, low = n;
  for (int r = a < b ? BinRunAt(profile, a) : profile.count;
       r < profile.count && profile.runs[r].start < b; r++) {
    const int i = Max(profile.runs[r].start, a), v = profile.runs[r].value;
    if (v > top) top = v, peak = i;
    if (peak != 0 && v < low) low = v, valley = i;
  }
  if (a < b && peak != 0 && valley != 0 && n > 1) {
    const int minGap = ((charSize / 2) * 7) / 5;
    count += BinDipEnds(profile, 1, n, 1, minGap, starts);
    for (int k = 0; k + 1 < count; k++) starts[k] = box.left + 2 * starts[k];
  }
  int16_t *list = AllocList(count + 1);
  if (list == nullptr) {
    vrkFree(starts);
    return 0;
  }
  list[0] = static_cast<int16_t>(first);
  int k = 1;
  for (int s = first; s < end && k < count; s++) {
    if (rects[s].left > starts[k - 1]) list[k++] = static_cast<int16_t>(s);
  }
  // Word starts that no stroke reached are dropped, so that every entry
  // names a stroke of this line.
  count = k;
  list[count] = static_cast<int16_t>(end);
  vrkFree(starts);
  *words = list;
  return count;
}

int SeparateInkIndex(VRKINK *dst, const VRKINK *src, int start, int end) {
  if (start >= end || start < 0 || end > src->nStroke) return 0;
  KLIB_memset(dst, 0, sizeof(VRKINK));
  const int base = src->strokeStart[start];
  dst->nStroke = static_cast<int16_t>(end - start);
  dst->nPoint = static_cast<int16_t>(src->strokeStart[end] - base);
  for (int k = 0; k <= end - start; k++) {
    dst->strokeStart[k] = static_cast<int16_t>(src->strokeStart[start + k] - base);
  }
  for (int i = 0; i < dst->nPoint; i++) dst->points[i] = src->points[base + i];
  return 1;
}

}  // namespace hwr
