// Resampling of every stroke to a fixed number of points, spread evenly over
// the stroke's length but keeping sharp corners.
#include "hwr/geometry.h"
#include "hwr/klib.h"
#include "hwr/preprocess.h"

namespace hwr {

// Rewrites each stroke in place with exactly n points: both ends are kept, and the others are
// placed by walking along the length. Distances are held in tenths of a unit in the two shared
// work arrays, so calls must not overlap. newSimplyLine also records where the points came from,
// while CustomSimplyLine uses the caller's buffer and records nothing.
uint16_t _unPtDist[kMaxInkCPoints];
uint32_t _unSumDist[kMaxInkCPoints];
KPOINT _ptNew[kMaxResamplePoints];

namespace {

constexpr int kCornerTurn = 75;

struct ResampleForm {
  int pad;          // strokes shorter than this are padded with their last point
  bool truncate16;  // the overshoot is cut to 16 bits before it is scaled
  int16_t *srcIdx;  // where each output was taken, or null
};

void Resample(ENGSTROKE *s, int n, KPOINT *out, const ResampleForm &form) {
  KPOINT *pts = s->points;
  int cnt = s->nPoint;
  if (cnt <= 0 || cnt > kMaxInkCPoints) return;
  for (int i = 0; i < cnt; i++) {
    if (pts[i].x < 0) pts[i].x = 0;
    if (pts[i].y < 0) pts[i].y = 0;
  }
  // At least one point exists here, so there is a last one to copy. The stroke's array must have
  // room for form.pad points and for n.
  for (; cnt < form.pad; cnt++) pts[cnt] = pts[cnt - 1];
  uint16_t *d = _unPtDist;
  uint32_t *c = _unSumDist;
  for (int j = 1; j < cnt; j++)
    d[j] = static_cast<uint16_t>(10 * newGetPointDist(&pts[j - 1], &pts[j]));
  auto source = [&](int k, int i) {
    if (form.srcIdx != nullptr && k < kFetPoints) form.srcIdx[k] = static_cast<int16_t>(i);
  };
  out[0] = pts[0];
  source(0, 0);
  int prev = 0;
  for (int k = 1; k <= n - 2;) {
    if (prev >= cnt - 1) {  // the stroke is used up: the rest stays on its end
      out[k] = pts[cnt - 1];
      source(k, cnt - 1);
      k++;
      continue;
    }
    // Only this segment is measured again, because pts[prev] may have been overwritten by an inner
    // point; the later entries of d are still valid.
    c[prev + 1] = 10u * newGetPointDist(&pts[prev], &pts[prev + 1]);
    for (int i = prev + 2; i < cnt; i++) c[i] = c[i - 1] + d[i];
    // The remaining length is shared among the remaining gaps, so rounding does not pile up at the
    // end. With n = 5, k = 1 and 400 left, the step is 100.
    const uint32_t step = c[cnt - 1] / static_cast<uint32_t>(n - k);
    int j = prev + 1;
    while (j < cnt - 1 && c[j] < step) j++;
    if (k >= 2 && k < n - 2) {
      int len = 0, at = 0;
      if (newGetMaxAngle(prev, j, pts, &len, &at) > kCornerTurn) {
        // The factor 20 is ten for the scale and two for half a step. A corner that passes both
        // tests replaces the previous output and k stays; otherwise it takes output k. The walk
        // then restarts from the corner.
        if (static_cast<uint32_t>(len) * 20u < step && newGetPointDist(&pts[j], &pts[at]) > len) {
          out[k - 1] = pts[at];
          source(k - 1, at);
        } else {
          out[k] = pts[at];
          source(k, at);
          k++;
        }
        prev = at;
        continue;
      }
    }
    if (c[j] == step) {
      out[k] = pts[j];
    } else {
      // With c[j] = 130 and a step of 100 the overshoot is 30, passed on as 3 units. The inner
      // point replaces pts[j - 1], so the next step is measured from it.
      const uint32_t over = form.truncate16 ? static_cast<uint16_t>(c[j] - step) : c[j] - step;
      KPOINT inner;
      newFindInnerPoint(&pts[j - 1], &pts[j], &inner, static_cast<int>(over / 10));
      out[k] = inner;
      pts[j - 1] = inner;
      j--;
    }
    source(k, j);
    prev = j;
    k++;
  }
  out[n - 1] = pts[cnt - 1];
  source(n - 1, cnt - 1);
  for (int k = 0; k < n; k++) pts[k] = out[k];
  s->nPoint = static_cast<int16_t>(n);
}

}  // namespace

int newPreprocessing(ENGDATA *engdata) {
  newSimplyLine(engdata, kFetPoints);
  return 1;
}

int newSimplyLine(ENGDATA *engdata, int n) {
  // Both ends need a place, hence at least 2; the upper bound is the size of _ptNew.
  if (n < 2 || n > kMaxResamplePoints) return 0;
  for (int s = 0; s < engdata->nStroke && s < kMaxFetStrokes; s++) {
    Resample(&engdata->stroke[s], n, _ptNew,
             ResampleForm{kFetPoints, false, engdata->stroke[s].srcIdx});
  }
  return 1;
}

// The caller's work buffer must hold n points; it is cleared before each stroke.
int CustomSimplyLine(ENGDATA *engdata, int n, KPOINT *work) {
  if (n < 2 || n > kMaxResamplePoints || work == nullptr) return 0;
  for (int s = 0; s < engdata->nStroke && s < kMaxFetStrokes; s++) {
    KLIB_memset(work, 0, sizeof(KPOINT) * static_cast<uint32_t>(n));
    Resample(&engdata->stroke[s], n, work, ResampleForm{n, true, nullptr});
  }
  return 1;
}

}  // namespace hwr
