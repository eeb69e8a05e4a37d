// Greek deciders on the ink itself: the points of stroke 0 between the
// places its feature points were taken from, measured against the
// character's size.
#include <stdlib.h>

#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/greek_deciders.h"
#include "hwr/pair_geometry.h"
#include "hwr/point_runs.h"

namespace hwr {

// Separates Greek look-alikes by measuring the ink points of stroke 0, using the feature points
// only as signposts. The deciders turn feature indices into ink indices with s.src, look for
// extremes between them in a given direction, and compare distances or bulge depths as ratios, so
// the size of the writing cancels out. When InkStroke0 is not ok, they fall back to the caller's
// code or, where none is passed, to the current top code.
int pair_03a0_from_039b(const INKC *ink, const ENGDATA *data) {
  const InkStroke0 s(ink, data);
  if (!s.ok()) return _ucMinModels[0];
  const int k = s.maxAt(s.src(2), s.src(6), 30);
  const int m = s.maxAt(k + 1, s.src(10), 140);
  return 6 * (s.x(m) - s.x(k)) < data->box.size ? kGrCapLambda : kGrCapPi;
}

int pair_03a0_from_03b7_1(const INKC *ink, const ENGDATA *data, const STROKEFET *fet, int code) {
  const InkStroke0 s(ink, data);
  if (!s.ok()) return code;
  const int a = s.maxAt(s.src(0), s.src(2), 40);
  const int b = s.farthest(s.src(5), s.src(9), s.src(5), 135, true);
  const int m = s.lowest(a + 1, b - 1);
  const int d = s.dist(m, b);
  if (d == 0) return code;
  int k = 0;
  const int e = s.bulge(m, b, 1, &k);
  if (e < 0) return kGrEta;
  // Bulge depth in percent of its chord: 30 over a chord of 100 gives 30. Up to 21 is eta and
  // above 47 is pi; between them, the bulge's offset from the left peak decides, then the turn at
  // q. The zero test on d above protects this division.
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
  const InkStroke0 s(ink, data);
  if (!s.ok()) return code;
  const int a = s.maxAt(s.src(0), s.src(4), 35);
  const int b = s.maxAt(s.src(6), s.src(10), 145);
  const int m = s.lowest(a + 1, b - 1);
  const int l = s.lowest(s.src(0), a);
  // Eta when the left foot ends above two thirds of the way down from peak a to valley m: with a
  // at 10 and m at 70 the limit is 50.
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
  const InkStroke0 s(ink, data);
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
  // Height of the bulge above the top point t, in percent of the character's height. 20 is still
  // sigma and 36 is delta; between them the angle at the bulge decides.
  const int b = 100 * (s.y(t) - s.y(at)) / data->box.height;
  if (b <= 20) return kGrSigma;
  if (b > 35) return kGrDelta;
  const KPOINT pt = s.at(t), pk = s.at(at), pe = s.at(s.src(11));
  return abs(newGetThreePtAngle(&pt, &pk, &pe)) < 96 ? kGrSigma : kGrDelta;
}

}  // namespace hwr
