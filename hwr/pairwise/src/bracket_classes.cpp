// The bracket class of a stroke from its resampled points: curly, square,
// round, angle, or none.
#include <stdlib.h>

#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Sorts one resampled stroke into '{', '[', '(', '<' or 0. confirm_resampledBrackets must resample
// before it reads a point; one pass then records up to three sideways reversals plus the first
// steep downward step s and the first flat step e after it. A stem between s and e is judged
// first, by how far its points stray from the chord; the reversals decide whatever that leaves
// open.
bool In(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}

int Turn16(int a, int b, int c) {
  const KPOINT pa = ResampledPt(0, a), pb = ResampledPt(0, b), pc = ResampledPt(0, c);
  return newGetThreePtAngle(&pa, &pb, &pc);
}

}  // namespace

int confirm_resampledBrackets(const VRKRC *rc, const INKC *ink, ENGDATA *, const STROKEFET *fet) {
  ResampleFor(rc, ink, false);
  auto Q = [](int k) { return ResampledPt(0, k); };
  const StrokeBox box = BoxOf(fet[0]);
  int rev[3] = {0, 0, 0}, nRev = 0, s = -1, e = -1;
  int dir = Q(2).x - Q(1).x;
  for (int i = 1; i <= 21; i++) {
    const int dx = Q(i + 1).x - Q(i).x, dy = Q(i + 1).y - Q(i).y;
    if (2 * box.top < i && i < 2 * box.bot && nRev < 3 &&
        ((dx <= -2 && dir > 0) || (dx >= 2 && dir < 0))) {
      rev[nRev++] = i;
    }
    // A step with dx 0 keeps the old direction, so a vertical stretch cannot hide a reversal. A
    // step of -1 does change it: after 3, -1, -4 nothing is recorded.
    if (dx != 0) dir = dx;
    if (s < 0 && 2 * abs(dx) < dy) {
      s = i;
    } else if (s >= 0 && e < 0 && 2 * dy < abs(dx)) {
      e = i;
    }
  }
  const bool quiet = nRev < 3 || (Q(s).y - Q(s - 1).y <= 6 && Q(e + 1).y - Q(e).y <= 6);
  if (quiet && s >= 0 && e >= 0 && s + 2 < e && e >= 14 && s <= 7) {
    const KPOINT qs = Q(s), qe = Q(e);
    const int16_t slope = vrkGetXDistSlope(&qs, &qe);
    auto raw = [&](int k) {
      const KPOINT q = Q(k);
      return static_cast<int>(vrkGetXDist16(slope, &qs, &q));
    };
    auto d = [&](int k) { return raw(k) / 100; };
    int sum = 0, l = s;
    for (int k = s; k < e; k++) {
      sum += d(k) * d(k);
      if (abs(raw(k)) > abs(raw(l))) l = k;
    }
    // The gap of at least 3 demanded above keeps this divisor at 2 or more.
    const int v = sum / (e - s - 1);
    const int u = d(l) * d(l) - d(l - 2) * d(l - 2), t = d(l) * d(l) - d(l + 2) * d(l + 2);
    // u and t are the drops in squared deviation two points either side of the farthest point l,
    // so a cusp passes: v = 12 needs both above 24, v = 30 only one above 90.
    if ((In(v, 5, 9) && 3 * v < u && 3 * v < t) || (In(v, 10, 19) && 2 * v < u && 2 * v < t) ||
        (In(v, 20, 49) && (3 * v < u || 3 * v < t)) ||
        (In(v, 50, 99) && (2 * v < u || 2 * v < t))) {
      return '{';
    }
    const int o = s < 2 ? 0 : Turn16(0, s, s + 3);
    if ((v < 30 && abs(o) >= 40 && In(o, -120, 120)) ||
        (v < 50 && abs(o) > 84 && In(o, -105, 105))) {
      return '[';
    }
  }
  if (nRev == 1 && In(rev[0], 6, 18)) {
    const int a = rev[0];
    const int f = abs(Turn16(a - 2, a, a + 2)), m = abs(Turn16(0, a, 23));
    if (f <= 69) return '(';
    if (In(f, 70, 169) && In(m, 70, 169)) return '<';
  }
  if (nRev == 0) return '(';
  const int xa = Q(rev[0]).x, xb = Q(rev[1]).x, xc = Q(rev[2]).x;
  return abs(xb - xa) < 6 && abs(xb - xc) < 6 ? 0 : '{';
}

}  // namespace hwr
