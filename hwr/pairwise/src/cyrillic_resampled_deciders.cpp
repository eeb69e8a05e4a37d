// Cyrillic deciders on the resampled engine data (24 points per stroke),
// which the dispatch makes before it runs them.
#include <stdlib.h>

#include "hwr/cyrillic_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/pair_geometry.h"
#include "hwr/point_runs.h"

namespace hwr {

namespace {

// Index of the highest (smallest y) or lowest point of first..last;
// lastTies keeps the last of equals. An empty range gives first.
int YExtreme(const PointRun &q, int first, int last, bool lowest, bool lastTies = false) {
  // Both ends are clamped before the scan, so callers may pass ranges that run past the stroke,
  // and strict comparison keeps the first of equal points unless lastTies is set.
  first = q.clamp(first);
  last = q.clamp(last);
  int best = first;
  for (int k = first + 1; k <= last; k++) {
    const int v = q.y(k), b = q.y(best);
    if ((lowest ? v > b : v < b) || (lastTies && v == b)) best = k;
  }
  return best;
}
int Top(const PointRun &q, int first, int last) {
  return YExtreme(q, first, last, false);
}
int Low(const PointRun &q, int first, int last) {
  return YExtreme(q, first, last, true);
}
int Depth(int d) {
  return d < 0 ? 0 : d;
}

PointRun LastStroke(const ENGDATA *data) {
  return data != nullptr && data->nStroke >= 1 ? EngineRun(data, data->nStroke - 1) : PointRun();
}

// The four landmarks of the и/п/н tests: the first top, the bottom after
// it, the bottom of the last third and the top between the two bottoms.
struct Landmarks {
  int a, b, q, d;
};
// With 24 points b is at most 12 and q at least 16, so the search for d has at least points 13 to
// 15 to choose from. The order matters: b depends on a, and d on both bottoms.
Landmarks LandmarksOf(const PointRun &q) {
  Landmarks m{};
  m.a = Top(q, 0, 4);
  m.b = Low(q, m.a + 1, 12);
  m.q = Low(q, 16, 23);
  m.d = Top(q, m.b + 1, m.q - 1);
  return m;
}

}  // namespace

// One step that goes both left and up is enough. The scan leaves out the first third and the step
// into the last point: with 24 points it looks at j = 22 down to 9.
int IsTwist(const ENGDATA *data) {
  const PointRun q = LastStroke(data);
  const int m = q.size();
  for (int j = m - 2; j >= m / 3 + 1; j--) {
    if (q.x(j) < q.x(j - 1) && q.y(j) < q.y(j - 1)) return 1;
  }
  return 0;
}

int IsZigzag(const ENGDATA *data) {
  const PointRun q = LastStroke(data);
  if (q.size() < 3) return 0;
  const int t = Low(q, 0, q.size() - 3);
  if (t == 0) return 0;
  int changes = 0;
  bool right = false;
  // Only the part before the lowest point counts. Because right starts false, an opening run to
  // the left is not a change: right, left, right, left gives 4 and passes, while left, right,
  // left, right gives 3. A vertical step counts as rightward.
  for (int k = 0; k < t; k++) {
    const int d = q.x(k) - q.x(k + 1);
    if (d <= 0 && !right) {
      right = true;
      changes++;
    } else if (d > 0 && right) {
      right = false;
      changes++;
    }
  }
  return changes >= 4 ? 1 : 0;
}

int confirm_04ae(const ENGDATA *data) {
  const PointRun q = LastStroke(data);
  const int m = q.size();
  if (m <= 2) return 0;
  const int t = Low(q, 2, m - 1);
  // The test below needs a neighbour on both sides of the bottom, so a stroke that ends at its
  // lowest point is refused.
  if (t == 0 || t == m - 1) return 0;
  return q.x(t - 1) <= q.x(t + 1) ? 1 : 0;
}

int pair_0433_from_0427_1(const ENGDATA *data) {
  const PointRun q = EngineRun(data, 0);
  const int a = q.maxAt(6, 12, 100);
  int b = q.minAt(0, 8, 50);
  int k = 0;
  // The start moves to the deepest point of the opening curve only when b + 4 still lies before a,
  // as with b = 5 and a = 10, where the search ends at 9.
  if (a - b > 4 && q.bulge(b, b + 4, 1, &k) > 1) b = k;
  return q.bulge(b, a, 0) > 0 ? 0x427 : 0x433;
}

int pair_0438_from_043f_1(const ENGDATA *data) {
  const PointRun q = EngineRun(data, 0);
  const Landmarks m = LandmarksOf(q);
  const int a2 = (m.a + m.b) / 2, q2 = (m.d + m.q) / 2;
  const int U = Depth(q.bulge(m.b, m.d, 1)) + Depth(q.bulge(m.d, q2, 1));
  if (U <= 1) return 0x438;
  if (U > 14) return 0x43F;
  const int L = Depth(q.bulge(a2, m.b, 0)) + Depth(q.bulge(m.b, m.d, 0));
  // Between the clear cases, side 1 is weighed against side 0. With U = 8, L = 5 gives 0x43F at
  // once, L = 7 gives it only if the last arm bulges by more than 25, and L = 10 gives 0x438.
  const bool pe = L <= 14 && L - U < 2 && (L - U < -2 || q.bulge(m.d, 23, 0) > 25);
  return pe ? 0x43F : 0x438;
}

int pair_043f_from_043d_1(const ENGDATA *data) {
  const PointRun q = EngineRun(data, 0);
  const Landmarks m = LandmarksOf(q);
  int k = 0;
  // The search covers the first two thirds of the way from b to d; the later one starts a third of
  // the way along. With b = 9 and d = 15 they are 9..13 and 11..15.
  if (q.bulge(m.b, (m.b + 2 * m.d) / 3, 1, &k) <= 6) return 0x43F;
  const int ya = q.y(m.a), yb = q.y(m.b);
  // The deepest point must lie in the middle three fifths of the height between a and b: for ya =
  // 10 and yb = 60, y from 20 to 50.
  if (!(yb + 4 * ya <= 5 * q.y(k) && 5 * q.y(k) <= ya + 4 * yb)) return 0x43F;
  int k2 = 0;
  if (q.bulge((m.d + 2 * m.b) / 3, m.d, 0, &k2) <= 3) return 0x43F;
  // The second bend must lie at least a seventh of the way down from d to q: with y(d) = 20 and
  // y(q) = 90, at y 30 or lower on the page.
  return 6 * q.y(m.d) + q.y(m.q) <= 7 * q.y(k2) ? 0x43D : 0x43F;
}

int pair_0446_from_0447_1(const ENGDATA *data) {
  const PointRun q = EngineRun(data, 0);
  const int a = Low(q, 14, 23);
  // A stroke that ends at its bottom has no next point to turn towards, so the bulge of the run
  // leading down to it decides instead.
  if (a == 23) {
    const int b = Top(q, 8, 12);
    return q.bulge((a + b) / 2, a, 1) > 2 ? 0x446 : 0x447;
  }
  return q.turn(a - 1, a, a + 1) > 0 ? 0x446 : 0x447;
}

int pair_0418_from_0426(const ENGDATA *data) {
  const PointRun q = EngineRun(data, 0);
  const int a = q.minAt(14, 23, 135), b = q.maxAt(14, 23, 45);
  if (b >= a) {
    if (a < 22) {
      const int d = q.bulge(a, 23, 1);
      if (q.turn(a - 1, a, a + 1) <= 0 && d <= 7) return 0x438;
    } else {
      int k = 0;
      const int d = q.bulge(a - 5, a, 1, &k);
      // A middling depth of 5 to 8 is settled by height: depth 7 at y 30 gives 0x438, but at y 40
      // it gives 0x446.
      if (d < 5 || (d <= 8 && q.y(k) <= 34)) return 0x438;
    }
  }
  return 0x446;
}

int confirm_044b_1(const ENGDATA *data) {
  const PointRun q = EngineRun(data, 0);
  const int m = q.size();
  if (m < 4) return 0;
  // Distances from the 45-degree line through (50, 50), the points read as
  // bytes.
  auto v = [&](int k) {
    const KPOINTB p{static_cast<uint8_t>(q.x(k)), static_cast<uint8_t>(q.y(k))};
    const KPOINTB r{50, 50};
    return static_cast<int>(vrkGetXDist(100, &r, &p));
  };
  const int t = Top(q, 0, 5);
  int s = 0, low = v(t);
  for (int k = t + 1; k < m / 2; k++) {
    if (v(k) < low) {
      low = v(k);
      s = k;
    }
    // The search stops at the first local bottom below the middle of the box, so s comes from the
    // first downstroke and not from what follows it.
    if (q.y(k) > 50 && q.y(k - 1) <= q.y(k) && q.y(k + 1) < q.y(k)) break;
  }
  if (q.y(s) == q.y(t)) return 0;
  // This is the sideways shift per 100 units of height, so the equal-height test above also
  // prevents a division by zero. From t = (30, 10) to s = (35, 60) it is 10.
  const int w = 100 * (q.x(t) - q.x(s)) / (q.y(t) - q.y(s));
  if (abs(w) > 200) return 0;
  // Ending at m - 4 keeps the look-ahead to k + 1 in the loop below within the stroke.
  const int u = YExtreme(q, s + 1, m - 4, false, true);
  auto inside = [&](int k) { return q.x(k) <= 68 && q.y(k) > 19; };
  if (!inside(s + 1)) return 0;
  const KPOINT ref = q.at(s);
  auto off = [&](int k) {
    const KPOINT p = q.at(k);
    return static_cast<int>(vrkGetXDist16(static_cast<int16_t>(w), &ref, &p));
  };
  bool peak = false, valley = false;
  int A = 0, V = 0, p = 0;
  for (int k = s + 1; k <= u && inside(k); k++) {
    const int d = off(k), n = off(k + 1);
    if (!peak) {
      if (p <= d && n < d) {
        peak = true;
        A = d;
      }
    } else if (d <= p && d < n) {
      valley = true;
      V = d;
    }
    p = d;
  }
  if (!peak || !valley) return 0;
  // A lower peak needs a much deeper valley: A = 1000 passes with V = 500, while A = 600 passes
  // only with V below -250.
  return (A > 860 && A - V > 400) || (A > 420 && A <= 860 && A - V > 850) ? 1 : 0;
}

int confirm_0438_043d_043f_044b_1(const ENGDATA *data, const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int j = TopmostIdx(s, 0, 3);
  const int q = LowestIdx(s, j + 1, 5);
  if (TurnAt(s, q - 1, q, q + 1) >= 135 && confirm_043a_1(fet)) return 0x43A;
  // Only 0x43D is final here. An answer of 0x43F still goes through the test against 0x438.
  if (pair_043f_from_043d_1(data) == 0x43D) return 0x43D;
  return pair_0438_from_043f_1(data);
}

}  // namespace hwr
