// Greek deciders on the ink itself: the points of stroke 0 between the
// places its feature points were taken from, measured against the
// character's size.
#include <stdlib.h>

#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/greek_deciders.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Stroke 0 of the compact ink. Every index a rule computes is kept inside
// the stroke, so a search or a point read never leaves it.
class Stroke0 {
 public:
  Stroke0(const INKC *ink, const ENGDATA *data) : data_(data) {
    if (ink == nullptr || data == nullptr || ink->nStroke < 1) return;
    const int first = ink->strokeStart[0], end = ink->strokeStart[1];
    if (first < 0 || end > ink->nPoint || end > kMaxInkCPoints || end <= first) return;
    p_ = &ink->points[first];
    n_ = end - first;
  }
  bool ok() const { return n_ > 0; }
  int clamp(int i) const { return i < 0 ? 0 : (i >= n_ ? n_ - 1 : i); }
  KPOINT at(int i) const { return p_[clamp(i)]; }
  int x(int i) const { return at(i).x; }
  int y(int i) const { return at(i).y; }
  // The ink point feature point k of stroke 0 was taken from.
  int src(int k) const {
    if (k < 0) k = 0;
    if (k >= kFetPoints) k = kFetPoints - 1;
    return clamp(data_->stroke[0].srcIdx[k]);
  }
  // The feature point whose source is ink point i or the last before it.
  int feature(int i) const {
    int k = 0;
    for (int j = 1; j < kFetPoints; j++) {
      if (src(j) <= i) k = j;
    }
    return k;
  }
  // Farthest point of first..last from the line through ref at angle a
  // (GetMaxDistSlope16); -1 when the range is empty.
  int farthest(int first, int last, int ref, int a, bool max) const {
    first = clamp(first);
    last = clamp(last);
    const KPOINT r = at(ref);
    int idx = -1, d = 0;
    return GetMaxDistSlope16(p_, first, last, &r, a, max ? 1 : 0, &d, &idx) ? idx : -1;
  }
  int maxAt(int first, int last, int a) const { return farthest(first, last, 0, a, true); }
  int lowest(int first, int last) const { return farthest(first, last, 0, 0, false); }
  int highest(int first, int last) const { return farthest(first, last, 0, 0, true); }
  // Depth of the deepest bulge of first..last to one side; -1 when none.
  int bulge(int first, int last, int side, int *k = nullptr) const {
    first = clamp(first);
    last = clamp(last);
    int idx = 0, depth = 0;
    if (!vrkGetMaxCurvePoint(p_, first, last, side, &idx, &depth)) return -1;
    if (k != nullptr) *k = idx;
    return depth;
  }
  int dist(int i, int j) const {
    const KPOINT a = at(i), b = at(j);
    return newGetPointDist(&a, &b);
  }

 private:
  const ENGDATA *data_;
  const KPOINT *p_ = nullptr;
  int n_ = 0;
};

}  // namespace

int pair_03a0_from_039b(const INKC *ink, const ENGDATA *data) {
  const Stroke0 s(ink, data);
  if (!s.ok()) return _ucMinModels[0];
  const int k = s.maxAt(s.src(2), s.src(6), 30);
  const int m = s.maxAt(k + 1, s.src(10), 140);
  return 6 * (s.x(m) - s.x(k)) < data->box.size ? kGrCapLambda : kGrCapPi;
}

int pair_03a0_from_03b7_1(const INKC *ink, const ENGDATA *data, const STROKEFET *fet, int code) {
  const Stroke0 s(ink, data);
  if (!s.ok()) return code;
  const int a = s.maxAt(s.src(0), s.src(2), 40);
  const int b = s.farthest(s.src(5), s.src(9), s.src(5), 135, true);
  const int m = s.lowest(a + 1, b - 1);
  const int d = s.dist(m, b);
  if (d == 0) return code;
  int k = 0;
  const int e = s.bulge(m, b, 1, &k);
  if (e < 0) return kGrEta;
  const int f = 100 * e / d;
  if (f <= 21) return kGrEta;
  if (f > 47) return kGrCapPi;
  const int g = 100 * (s.x(k) - s.x(a)) / data->box.width;
  if (g <= 6) return kGrCapPi;
  if (g > 25) return kGrEta;
  const STROKEFET &st = fet[0];
  const int q = FarthestIdx(st, 5, 9, Pt(st, 0), 135, true);
  return abs(TurnAt(st, q - 1, q, q + 1)) <= 90 ? code : kGrCapPi;
}

int pair_03b7_from_039c_2(const INKC *ink, const ENGDATA *data, int code) {
  const Stroke0 s(ink, data);
  if (!s.ok()) return code;
  const int a = s.maxAt(s.src(0), s.src(4), 35);
  const int b = s.maxAt(s.src(6), s.src(10), 145);
  const int m = s.lowest(a + 1, b - 1);
  const int l = s.lowest(s.src(0), a);
  if (3 * s.y(l) < s.y(a) + 2 * s.y(m)) return kGrEta;
  if (7 * s.dist(m, l) < data->box.size) return kGrEta;
  const int d1 = s.bulge(a, m, 1), d2 = s.bulge(m, b, 1);
  if (d1 <= 0 || d2 <= 0) return kGrCapMu;
  const int c1 = s.dist(a, m), c2 = s.dist(b, m);
  if (c1 == 0 || c2 == 0) return code;
  if (100 * d1 / c1 > 11) return kGrEta;
  return 100 * d2 / c2 <= 11 ? kGrCapMu : kGrEta;
}

int pair_03b4_from_03c3(const INKC *ink, const ENGDATA *data, int code) {
  const Stroke0 s(ink, data);
  if (!s.ok()) return code;
  const int t = s.highest(s.src(0), s.src(3));
  // The two searches end where the feature points five and six after the
  // top were taken, inside stroke 0.
  const int k = s.feature(t);
  const int u = s.lowest(t, s.src(5 + k));
  const int v = s.farthest(u, s.src(6 + k), 0, 30, false);
  int at = 0;
  const int depth = s.bulge(v, s.src(11), 1, &at);
  if (depth < 3) return code;
  const int b = 100 * (s.y(t) - s.y(at)) / data->box.height;
  if (b <= 20) return kGrSigma;
  if (b > 35) return kGrDelta;
  const KPOINT pt = s.at(t), pk = s.at(at), pe = s.at(s.src(11));
  return abs(newGetThreePtAngle(&pt, &pk, &pe)) < 96 ? kGrSigma : kGrDelta;
}

}  // namespace hwr
