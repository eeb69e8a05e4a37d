// Bounded runs of 16-bit points for the deciders that read the compact ink
// as written or the resampled engine data: every index a rule computes is
// kept inside the run, so a search or a point read never leaves it.
#ifndef HWR_POINT_RUNS_H
#define HWR_POINT_RUNS_H

#include "hwr/records.h"

namespace hwr {

class PointRun {
 public:
  PointRun() = default;
  PointRun(const KPOINT *p, int n) : p_(n > 0 ? p : nullptr), n_(p != nullptr && n > 0 ? n : 0) {}
  bool ok() const { return n_ > 0; }
  int size() const { return n_; }
  int clamp(int i) const { return i < 0 ? 0 : (i >= n_ ? n_ - 1 : i); }
  KPOINT at(int i) const { return n_ > 0 ? p_[clamp(i)] : KPOINT{0, 0}; }
  int x(int i) const { return at(i).x; }
  int y(int i) const { return at(i).y; }
  // Farthest point of first..last from the line through point ref at angle
  // a (GetMaxDistSlope16); -1 when the range is empty.
  int farthest(int first, int last, int ref, int a, bool max) const;
  int maxAt(int first, int last, int a) const { return farthest(first, last, 0, a, true); }
  int minAt(int first, int last, int a) const { return farthest(first, last, 0, a, false); }
  int lowest(int first, int last) const { return minAt(first, last, 0); }
  int highest(int first, int last) const { return maxAt(first, last, 0); }
  // Depth of the deepest bulge of first..last to one side
  // (vrkGetMaxCurvePoint); -1 when none.
  int bulge(int first, int last, int side, int *k = nullptr) const;
  int dist(int i, int j) const;
  // vrkRecClockwise of points i, j, k.
  int turn(int i, int j, int k) const;

 private:
  const KPOINT *p_ = nullptr;
  int n_ = 0;
};

// Stroke 0 of the compact ink, with the ink point each feature point of
// stroke 0 was taken from.
class InkStroke0 : public PointRun {
 public:
  InkStroke0(const INKC *ink, const ENGDATA *data);
  // The ink point feature point k was taken from.
  int src(int k) const;
  // The feature point whose source is ink point i or the last before it.
  int feature(int i) const;

 private:
  const ENGDATA *data_;
};

// The points stroke s of the engine data holds (24 after resampling).
PointRun EngineRun(const ENGDATA *data, int s);

}  // namespace hwr

#endif
