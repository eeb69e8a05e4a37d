// Bounded 16-bit point runs of the ink and engine-data deciders.
#include "hwr/point_runs.h"

#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

// Returns an index counted from the start of the run, or -1 when the run is not usable or the
// search finds nothing. Both limits are clamped before the raw pointer is handed on.
int PointRun::farthest(int first, int last, int ref, int a, bool max) const {
  if (!ok()) return -1;
  first = clamp(first);
  last = clamp(last);
  const KPOINT r = at(ref);
  int idx = -1, d = 0;
  return GetMaxDistSlope16(p_, first, last, &r, a, max ? 1 : 0, &d, &idx) ? idx : -1;
}

// Returns the depth, with -1 for failure so that it stays distinct from 0, a flat run. k is
// written on success alone. Clamping can shorten the range until no inner point is left, which
// also gives -1.
int PointRun::bulge(int first, int last, int side, int *k) const {
  if (!ok()) return -1;
  first = clamp(first);
  last = clamp(last);
  int idx = 0, depth = 0;
  if (!vrkGetMaxCurvePoint(p_, first, last, side, &idx, &depth)) return -1;
  if (k != nullptr) *k = idx;
  return depth;
}

int PointRun::dist(int i, int j) const {
  const KPOINT a = at(i), b = at(j);
  return newGetPointDist(&a, &b);
}

int PointRun::turn(int i, int j, int k) const {
  const KPOINT a = at(i), b = at(j), c = at(k);
  return vrkRecClockwise(&a, &b, &c);
}

namespace {

// The next stroke's start serves as the exclusive end of stroke 0. Ranges that are empty, negative
// or beyond the point limits become an empty run.
PointRun InkRun(const INKC *ink) {
  if (ink == nullptr || ink->nStroke < 1) return PointRun();
  const int first = ink->strokeStart[0], end = ink->strokeStart[1];
  if (first < 0 || end > ink->nPoint || end > kMaxInkCPoints || end <= first) return PointRun();
  return PointRun(&ink->points[first], end - first);
}

}  // namespace

// Without engine data the ink is dropped as well, since src could not map feature points to it.
InkStroke0::InkStroke0(const INKC *ink, const ENGDATA *data)
    : PointRun(data != nullptr ? InkRun(ink) : PointRun()), data_(data) {}

// Maps a feature point to its ink point; both the feature index and the stored source index are
// forced into range.
int InkStroke0::src(int k) const {
  if (data_ == nullptr) return 0;
  if (k < 0) k = 0;
  if (k >= kFetPoints) k = kFetPoints - 1;
  return clamp(data_->stroke[0].srcIdx[k]);
}

// Inverse of src: the last feature point whose source is not after i. With sources 0, 5, 9 and 14
// at the front of a rising list, i of 10 gives 2.
int InkStroke0::feature(int i) const {
  int k = 0;
  for (int j = 1; j < kFetPoints; j++) {
    if (src(j) <= i) k = j;
  }
  return k;
}

PointRun EngineRun(const ENGDATA *data, int s) {
  if (data == nullptr || s < 0 || s >= kMaxFetStrokes) return PointRun();
  int n = data->stroke[s].nPoint;
  if (n > kMaxInkCPoints) n = kMaxInkCPoints;
  return PointRun(data->stroke[s].points, n);
}

}  // namespace hwr
