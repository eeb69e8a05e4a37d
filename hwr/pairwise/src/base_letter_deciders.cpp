// Deciders on the body of an accented letter (its strokes without the
// accent, re-normalised): the base letters y/g, y/i, N/r, y/z, I/T, z/L,
// s/l and r/L.
#include <stdlib.h>

#include "hwr/base_letters.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Decides between two look-alike letters from the geometry of the body strokes. The deciders find
// extreme points, peaks or corners among the 12 points of a stroke, some after skipping a start
// hook, and compare widths, turns and bulges with fixed limits. They return a letter and leave the
// candidate list alone; NewBase turns the answer into a base number. Where the evidence is too
// weak, some of them return the code passed in.
int Far(const STROKEFET &s, int first, int last, int ref, int a, bool max, int *dist = nullptr) {
  return FarthestIdx(s, first, last, Pt(s, ref), a, max, dist);
}
int Dir(const STROKEFET &s, int a, int b) {
  const KPOINTB pa = Pt(s, a), pb = Pt(s, b);
  return GetTwoPtAnglePreciseB(&pa, &pb);
}
bool In(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}

}  // namespace

int pair_y_from_g_2(const STROKEFET *body) {
  // A second stroke starting at x 60 against 45 for the first is 15 to the right and gives g; from
  // 21 on it is a y.
  return X(body[1], 0) - X(body[0], 0) <= 20 ? 'g' : 'y';
}

int pair_y_from_i_1(const STROKEFET *body) {
  const STROKEFET &s = body[0];
  const int k = Far(s, 0, 4, 0, 35, true);
  const int m = Far(s, k, 8, k, 125, true);
  if (m < 0) return 'i';
  // A y needs both a rightward run of more than 8 and a peak inside it; one alone leaves the i.
  return X(s, m) - X(s, k) > 8 && PeakIdx(s, k, m, Pt(s, k), 0, false) >= 0 ? 'y' : 'i';
}

int pair_N_from_r_1(const STROKEFET *body, int code) {
  const STROKEFET &s = body[0];
  int h = 0;
  FindStartHookByAng(&s, 1, &h, 120);
  const int p = PeakIdx(s, h, 6, Pt(s, h), 0, true);
  const int q = p < 0 ? -1 : PeakIdx(s, p, 10, Pt(s, p), 0, false);
  if (p < 0 || q < 0) return 'r';
  const int b = Dir(s, h, p);
  // With a first leg within 30 degrees of 0 or 180 the question stays open and the given code is
  // kept. For other directions, the second peak must lie more than 20 off that leg's line to make
  // an N.
  if (In(b, 150, 210) || b <= 30 || b >= 330) return code;
  const KPOINTB pp = Pt(s, p), pq = Pt(s, q);
  return GetPtLineDist(b, &pp, &pq) > 20 ? 'N' : 'r';
}

int pair_y_from_z_1(const STROKEFET *body) {
  const STROKEFET &s = body[0];
  const int k = Far(s, 0, 2, 0, 40, true);
  int m = Far(s, k, 6, k, 130, true);
  if (k == m) return 'z';
  const int A = Dir(s, k, m);
  // The first leg has to run within 45 degrees of direction 0, on either side of the wrap at 360.
  if (In(A, 45, 314)) return 'z';
  int d = 0;
  if (Far(s, k, m, k, A, false, &d) < 0) return 'z';
  // A bulge deeper than two thirds of the chord makes a y: for a chord of 30, a depth of 25 gives
  // 60 < 75, while 15 gives 60 < 45 and the tests go on.
  if (2 * DistOf(s, k, m) < 3 * abs(d)) return 'y';
  const int n = Far(s, m + 1, 11, m + 1, 0, false);
  const int r = Far(s, m, n, m + 1, 225, true);
  if (m == r) return 'z';
  const int B = Dir(s, m, r);
  int e = 0;
  if (Far(s, m, r, m, B, false, &e) >= 0 && e >= -3) return 'y';
  return 'z';
}

int pair_I_from_T_2(const STROKEFET *body) {
  // The stroke that reaches lowest is the stem, whichever was written first. The other one must be
  // wider than 19 to be the bar of a T.
  const int stemIdx = BoxOf(body[0]).maxY >= BoxOf(body[1]).maxY ? 0 : 1;
  const STROKEFET &stem = body[stemIdx], &bar = body[1 - stemIdx];
  const int right = Far(bar, 0, 11, 0, 90, true), left = Far(bar, 0, 11, 0, 90, false);
  if (X(bar, right) - X(bar, left) <= 19) return 'I';
  const int p = Far(stem, 3, 11, 3, 135, false), q = Far(stem, 3, 11, 3, 45, true);
  if (p == q || DistOf(stem, p, q) <= 20) return 'T';
  // As the smaller of two different indexes up to 11, k is at most 10, so point k + 1 exists for
  // the turn.
  const int k = p < q ? p : q;
  return abs(TurnAt(stem, k - 1, k, k + 1)) > 120 ? 'I' : 'T';
}

int pair_z_from_L(const STROKEFET *body) {
  const STROKEFET &s = body[0];
  int a = 0;
  FindStartHookByAng(&s, 1, &a, 115);
  int peak = -1;
  for (int i = a + 1; i <= 3 && peak < 0;) {
    if (X(s, i) > X(s, a) + 20 && X(s, i) > X(s, i - 1)) {
      // The next point off this x, no further than point 5.
      int j = i + 1;
      while (j <= 5 && X(s, j) == X(s, i)) j++;
      // A flat run reaching past point 5 has no turn back to the left in time, so no peak is found
      // and the letter is an L.
      if (j > 5) break;
      if (X(s, j) < X(s, i)) {
        peak = i;
        break;
      }
      i = j;
      continue;
    }
    i++;
  }
  if (peak < 0) return 'L';
  const int c = SenseOf(s, peak - 1, peak, peak + 1);
  const int t = abs(TurnAt(s, peak - 1, peak, peak + 1));
  // The sense of the turn sets the limit: a turn of 90 degrees gives z when the sense is positive,
  // but L otherwise, where 160 is needed.
  return (c <= 0 && t >= 160) || (c > 0 && t >= 30) ? 'z' : 'L';
}

int pair_s_from_l_1(const STROKEFET *body) {
  STROKEFET copy = body[0];
  int s = 0;
  FindStartHookByAng(&copy, 3, &s, 105);
  // The hook's points are collapsed onto its end, so the line test sees 12 points without the
  // hook. This is done on a copy to leave the body intact for later deciders.
  for (int k = 0; k < s; k++) copy.points[k] = copy.points[s];
  return IsStraightLineY(&copy, 5) ? 'l' : 's';
}

int pair_r_from_L(const STROKEFET *body, int code) {
  const STROKEFET &s = body[0];
  int h0 = 0;
  FindStartHookByAng(&s, 3, &h0, 85);
  int corner = -1;
  for (int i = h0 + 1; i <= 8 && corner < 0; i++) {
    if (Y(s, i) > 70 && Y(s, i) >= Y(s, i - 1) && Y(s, i + 1) < Y(s, i)) corner = i;
  }
  if (corner < 0) return 'L';
  // Equal heights would divide by zero in the slope below.
  if (Y(s, h0) == Y(s, corner)) return code;
  const int h = 100 * (X(s, h0) - X(s, corner)) / (Y(s, h0) - Y(s, corner));
  // The slope is 100 times dx over dy, so stems leaning more than about 48 degrees from the
  // vertical are left undecided.
  if (abs(h) > 110) return code;
  const KPOINTB mid{static_cast<uint8_t>((X(s, h0) + X(s, corner)) / 2),
                    static_cast<uint8_t>((Y(s, h0) + Y(s, corner)) / 2)};
  int e = 11;
  FindEndHookByAng(&s, 9, &e, 75);
  for (int j = corner + 1; j <= e; j++) {
    const KPOINTB p = Pt(s, j);
    // One point after the corner at or past the slanted line through the stem's middle is enough
    // for an r.
    if (vrkGetYDist(static_cast<int16_t>(h), &mid, &p) >= 0) return 'r';
  }
  return 'L';
}

}  // namespace hwr
