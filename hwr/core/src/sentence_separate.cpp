// Line and word separation by projection histograms: the ink is split into
// lines at valleys of the vertical projection and a line into words at
// blank runs of the horizontal one, both smoothed by a median filter.
#include "hwr/alloc.h"
#include "hwr/klib.h"
#include "hwr/preprocess.h"
#include "hwr/sentence.h"

namespace hwr {

namespace {

constexpr uint32_t kLineMode = 0x800000;
constexpr int kWindow = 5;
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

// The projection of strokes [first, end) on one axis into 2-unit bins from
// `origin`, smoothed; `filtered` gets the result. Every value a segment
// between two points passes adds one to its bin; the counts are summed
// from the segments' ends, so a long segment costs no more than a short
// one (no bin can pass 2 x 2499). Returns false when memory runs out.
bool Projection(const VRKINK *ink, int first, int end, bool onY, int origin, int bins,
                int16_t *filtered) {
  int16_t *hist = AllocList(bins + 1);
  if (hist == nullptr) return false;
  const int top = origin + 2 * bins - 1;
  for (int s = first; s < end; s++) {
    for (int i = ink->strokeStart[s]; i + 1 < ink->strokeStart[s + 1]; i++) {
      const int a = onY ? ink->points[i].y : ink->points[i].x;
      const int b = onY ? ink->points[i + 1].y : ink->points[i + 1].x;
      const int lo = (a < b ? a : b) < origin ? origin : (a < b ? a : b);
      const int hi = (a < b ? b : a) > top ? top : (a < b ? b : a);
      if (lo > hi) continue;
      const int bl = (lo - origin) / 2, bh = (hi - origin) / 2;
      // Two values per bin from bl to bh, less the value before lo in bin
      // bl and the one after hi in bin bh.
      hist[bl] = static_cast<int16_t>(hist[bl] + 2);
      hist[bh + 1] = static_cast<int16_t>(hist[bh + 1] - 2);
      if ((lo - origin) % 2 == 1) {
        hist[bl]--;
        hist[bl + 1]++;
      }
      if ((hi - origin) % 2 == 0) {
        hist[bh]--;
        hist[bh + 1]++;
      }
    }
  }
  for (int k = 1; k < bins; k++) hist[k] = static_cast<int16_t>(hist[k] + hist[k - 1]);
  KLIB_memcpy(filtered, hist, static_cast<uint32_t>(sizeof(int16_t) * static_cast<size_t>(bins)));
  median_filter_buff(filtered, hist, bins, kWindow);
  vrkFree(hist);
  return true;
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
  int16_t *starts = nullptr;
  int16_t *filtered = nullptr;
  if ((ctx->recMode & kLineMode) && n >= charSize && n > 0) {
    filtered = AllocList(n);
    starts = AllocList(n);
    if (filtered == nullptr || starts == nullptr ||
        !Projection(ink, 0, strokes, true, box.top, n, filtered)) {
      vrkFree(filtered);
      vrkFree(starts);
      return 0;
    }
    const int half = n / 2;
    int peak1 = 0, peak2 = 0, top1 = 0, top2 = 0;
    for (int i = 0; i < half; i++) {
      if (filtered[i] > top1) top1 = filtered[i], peak1 = i;
    }
    for (int i = half; i < n; i++) {
      if (filtered[i] > top2) top2 = filtered[i], peak2 = i;
    }
    int valley = 0, low = n;
    const int from = peak1 < peak2 ? peak1 : peak2, to = peak1 < peak2 ? peak2 : peak1;
    for (int i = from; i < to; i++) {
      if (filtered[i] < low) low = filtered[i], valley = i;
    }
    const int a = n / 5, b = n - n / 5;
    if (peak1 != 0 && peak2 != 0 && valley != 0 && a < b) {
      const int threshold = filtered[valley] + 2;
      for (int j = a; j < b;) {
        if (j >= 1 && filtered[j - 1] >= threshold && filtered[j] < threshold) {
          int i = j + 1;
          while (i < n && filtered[i] < threshold) i++;
          if (i >= n) break;
          if (i - j >= kMinLineRun) starts[count++ - 1] = static_cast<int16_t>(box.top + 2 * i);
          j = i + 1;
        } else {
          j++;
        }
      }
    }
  }
  // Zero-filled, so that entries no stroke wrote are removed below.
  int16_t *list = AllocList(count + 1);
  if (list == nullptr) {
    vrkFree(filtered);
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
  for (int i = 1; i < count; i++) {
    if (list[i - 1] >= list[i]) {
      for (int m = i; m < count; m++) list[m] = list[m + 1];
      count--;
    }
  }
  vrkFree(filtered);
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
  int16_t *filtered = AllocList(n);
  int16_t *starts = AllocList(n);
  if (filtered == nullptr || starts == nullptr ||
      !Projection(ink, first, end, false, box.left, n, filtered)) {
    vrkFree(filtered);
    vrkFree(starts);
    return 0;
  }
  int count = 1;
  const int a = n / 5, b = n - n / 5;
  int peak = 0, top = 0, valley = 0, low = n;
  for (int i = a; i < b; i++) {
    if (filtered[i] > top) top = filtered[i], peak = i;
    if (peak != 0 && filtered[i] < low) low = filtered[i], valley = i;
  }
  if (a < b && peak != 0 && valley != 0 && n > 1) {
    const int minGap = ((charSize / 2) * 7) / 5;
    for (int i = 1; i < n;) {
      if (filtered[i - 1] > 0 && filtered[i] <= 0) {
        int j = i + 1;
        while (j < n && filtered[j] <= 0) j++;
        if (j >= n) break;
        if (j - i >= minGap) starts[count++ - 1] = static_cast<int16_t>(box.left + 2 * j);
        i = j + 1;
      } else {
        i++;
      }
    }
  }
  int16_t *list = AllocList(count + 1);
  if (list == nullptr) {
    vrkFree(filtered);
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
  vrkFree(filtered);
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
