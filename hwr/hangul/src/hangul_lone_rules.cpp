// The rules of a lone consonant (ㄷ/ㄹ in one stroke, ㄹ/ㅌ, ㅅ in two
// strokes) and of a lone vowel (ㅏ/ㅗ, ㅓ/ㅜ, ㅟ against ㅔ ㅕ ㅠ, ㅓ/ㅢ,
// ㅓ/ㅣ, ㅡ/ㅣ). A landmark that a rule cannot find, or a stroke the ink does
// not have, gives the undecided answer.
#include "hwr/hangul_angles.h"
#include "hwr/hangul_lone_pair.h"
#include "pair_points.h"

namespace hwr {

using namespace pairpts;
using namespace lone;

namespace {

// Whether the chord from a to b lies within a quarter slope of horizontal.
bool FlatChord(const KPOINTB &a, const KPOINTB &b) {
  // The comparison is strict and free of division: dx = 40 with dy = 9 is flat (36 < 40), dy = 10
  // is not, and neither is a chord of zero length.
  return 4 * abs(b.y - a.y) < abs(b.x - a.x);
}

// The topmost crossing of the probe at x from box.top down to box.bottom
// with segments first..last (segment i runs from point i to i + 1); -1 when
// none crosses it.
int TopCrossing(const KPOINTB *P, int first, int last, int x, const KRECT &box) {
  // Reads P[last + 1], so last may be at most the second-last point; an empty range gives -1.
  // Segment ends count as crossed, and a vertical segment on the probe gives its upper end. From
  // (10,20) to (30,60), a probe at x = 15 meets y = 20 + 5 * 40 / 20 = 30.
  int best = -1;
  for (int i = first; i <= last; i++) {
    const KPOINTB &a = P[i], &b = P[i + 1];
    const int lo = a.x < b.x ? a.x : b.x, hi = a.x < b.x ? b.x : a.x;
    if (x < lo || x > hi) continue;
    int y;
    if (a.x == b.x) {
      y = a.y < b.y ? a.y : b.y;
    } else {
      y = a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
    }
    if (y < box.top || y > box.bottom) continue;
    if (best < 0 || y < best) best = y;
  }
  return best;
}

}  // namespace

uint16_t PAIR_DistinctDigut_Riul2(const PREPDATA *p, const KRECT &box, uint16_t z) {
  const int n = p->nPoint;
  const KPOINTB *P = p->points;
  if (n < 3) return z;
  // Looks for a corner b in the first half and a second landmark e after it. One found right at an
  // end of the stroke is sought again at 135, and if it is still there the answer is kR.
  int b = Extreme(P, n, 0, n / 2, 150, 1);
  if (b < 0) return z;
  if (b == 0) {
    b = Extreme(P, n, 0, n / 2, 135, 1);
    if (b < 0) return z;
    if (b == 0) return kR;
  }
  int e = Extreme(P, n, b + 1, n - 1, 120, 0);
  if (e < 0) return z;
  if (e == n - 1) {
    const int e2 = Extreme(P, n, b + 1, n - 1, 135, 0);
    if (e2 < 0) return z;
    if (e2 == e) return kR;
    e = e2;
  }
  const int L = DistB(P[e], P[b]);
  // From e to b the stroke must run rightwards by at least a fifth of the chord length L; a
  // steeper or reversed chord is kR.
  if (5 * (P[b].x - P[e].x) < L) return kR;
  const int x = (P[b].x + P[e].x) / 2;
  // Probes halfway between the landmarks and measures the gap between the part before b and the
  // part from b to e. When the first part misses the probe, the height of the first point stands
  // in for it.
  int y1 = TopCrossing(P, 0, b - 1, x, box);
  if (y1 < 0) y1 = P[0].y;
  const int y2 = TopCrossing(P, b, e - 1, x, box);
  if (y2 < 0) return z;
  const int g = y2 - y1;
  // The gap is weighed against the chord: for L = 100 a gap up to 14 gives kD, 31 or more gives
  // kR, and 15 to 30 is left to the turn at b. That turn reads b - 1 and b + 1, which exist
  // because b is above 0 and e lies after b.
  if (20 * g < 3 * L) return kD;
  if (3 * L < 10 * g) return kR;
  const int turn = PAIR_ThreePtAngleB(&P[b - 1], &P[b], &P[b + 1]);
  return Cross(P[b - 1], P[b], P[b + 1]) <= 0 || abs(turn) > 110 ? kD : kR;
}

uint16_t PAIR_DistinctRiul_Tiut(const PREPDATA *p, const KRECT &box, uint16_t z) {
  const int n = p->nPoint;
  const KPOINTB *P = p->points;
  int s0, e0;
  if (!StrokeSpan(p, 0, &s0, &e0) || p->nStroke < 2) return z;
  const int s1 = e0;
  // A first stroke whose bulge is at least 30% of the box height settles kR before the second
  // stroke is looked at.
  const int d = BulgeB(P, n, 0, s1 - 1, 1).depth;
  const int H = box.bottom - box.top + 1;
  if (H <= 0) return z;
  if (10 * d >= 3 * H) return kR;
  const int i7 = Extreme(P, n, s1 + 1, n - 1, 145, 0);
  const Bulge k = i7 < 0 ? Bulge{} : BulgeB(P, n, s1, i7, 1);
  if (k.at < 0) return z;
  // Height differences are percentages of the box height, positive downwards. g measures how far
  // the second stroke's bulge lies below the end of the first stroke: up to 6 is kR, above 29 is
  // kT, and between them h is needed as well.
  const int g = (P[k.at].y - P[s1 - 1].y) * 100 / H;
  if (g <= 6) return kR;
  if (g > 29 || d == 0) return kT;
  const int i6 = Extreme(P, n, s1, i7, 45, 0);
  if (i6 < 0) return z;
  const int h = (P[i6].y - P[0].y) * 100 / H;
  // With g = 12 and h = 20 the difference is -8, inside the undecided band -19 to -1; 0 or more
  // gives kT.
  if (g - h < -19) return kR;
  if (g - h <= -1) return z;
  return kT;
}

void Confirm_2stk_SIOT(const PREPDATA *p, RCRESULT *result) {
  const int n = p->nPoint;
  const KPOINTB *P = p->points;
  int s0, e0, s1, e1;
  if (result->count < 1 || !StrokeSpan(p, 0, &s0, &e0) || e0 - s0 < 2) return;
  const int a0 = Extreme(P, n, 0, 1, 0, 1), a1 = Extreme(P, n, e0 - 2, e0 - 1, 0, 0);
  if (a0 < 0 || a1 < 0) return;
  const int a = newGetTwoPtAngleB(&P[a0], &P[a1]);
  // The first stroke's direction, taken from its two outermost points at either end, must reach
  // 235. Above 260 it suffices by itself; from 235 to 260 the second stroke must agree. Scores are
  // touched only when the top distance is below 100, by the amount it falls short: 70 gives 30.
  if (a < 235) return;
  const int top = result->cand[0].dist;
  if (a > 260 && top < 100) {
    vrkAddResScore(result, 100 - top);
    return;
  }
  if (!StrokeSpan(p, 1, &s1, &e1) || e1 - s1 < 2) return;
  const int b0 = Extreme(P, n, e1 - 2, e1 - 1, 40, 0), b1 = Extreme(P, n, s1, s1 + 1, 40, 1);
  if (b0 < 0 || b1 < 0) return;
  if (newGetTwoPtAngleB(&P[b0], &P[b1]) > 170 && top <= 99) vrkAddResScore(result, 100 - top);
}

uint16_t PAIR_DistinctAA_OO(const PREPDATA *p, uint16_t z) {
  const int n = p->nPoint;
  const KPOINTB *P = p->points;
  const int i7 = Extreme(P, n, 0, n / 2, 0, 1), i6 = Extreme(P, n, n - 3, n - 1, 90, 1);
  if (i7 < 0 || i6 < 0) return z;
  const Bulge k = BulgeB(P, n, i7, i6, 0);
  if (k.at < 0) return z;
  const int a = DistB(P[i7], P[k.at]), b = DistB(P[i6], P[k.at]);
  if (a == 0 || b == 0) return z;
  const int d1 = BulgeB(P, n, i7, k.at, 1).depth, d2 = BulgeB(P, n, k.at, i6, 1).depth;
  // Compares how far the two arms around the bend bow, as a percentage of the longer arm;
  // differences from -12 to 12 are settled by which arm is shorter. With arms 80 and 50 and depths
  // 13 and 2, t = 1100 / 80 = 13, hence kVO; with depth 12 it is 12, hence kVA.
  const int t = (d1 - d2) * 100 / (a > b ? a : b);
  return t > 12 || (t > -13 && a < b) ? kVO : kVA;
}

uint16_t PAIR_DistinctEO_UU(const PREPDATA *p, uint16_t z) {
  const int n = p->nPoint;
  const KPOINTB *P = p->points;
  const int b = Extreme(P, n, 0, n - 1, 150, 1);
  if (b <= 0 || b == n - 1) return z;
  const int a = DistB(P[0], P[b]), e = DistB(P[n - 1], P[b]);
  if (a == 0 || e == 0) return z;
  const int d1 = BulgeB(P, n, 0, b, 0).depth, d2 = BulgeB(P, n, b, n - 1, 0).depth;
  const int t = (d1 - d2) * 100 / (a > e ? a : e);
  if (t > 10) return kVEO;
  if (t <= -11) return kVU;
  if (P[n - 1].y == P[b].y) return z;
  // When the bowing is inconclusive, the sideways run of the first arm is compared with the drop
  // of the second. A run of 80 over a drop of 60 gives 133, hence kVU; 81 to 130 stays undecided.
  // The equal-height test above prevents a division by zero.
  const int u = (P[b].x - P[0].x) * 100 / (P[n - 1].y - P[b].y);
  if (u > 130) return kVU;
  if (u <= 80) return kVEO;
  return z;
}

uint16_t PAIR_DistinctEO_II(const PREPDATA *p, const KRECT &box) {
  const int n = p->nPoint;
  if (n <= 2) return kVI;
  const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
  const Bulge b = BulgeB(p->points, n, 0, n - 1, 1);
  // The bulge must reach a fifth of the longer box side, for example 20 of 100.
  return b.at >= 0 && 5 * b.depth >= (w > h ? w : h) ? kVEO : kVI;
}

int PAIR_DistinctEU_II(const INKC *ink, int stroke) {
  if (stroke < 0 || stroke >= ink->nStroke) return 2;
  const int s = ink->strokeStart[stroke], e = ink->strokeStart[stroke + 1] - 1;
  if (s < 0 || e < s || e >= ink->nPoint) return 2;
  const int dx = ink->points[e].x - ink->points[s].x, dy = ink->points[e].y - ink->points[s].y;
  if (dx == 0) return 2;
  // Slopes below 45 degrees give 1: dx = 50 with dy = -49 gives 98, while dy = 50 gives 100 and so
  // 2. A vertical stroke or a dot has already left with 2.
  return abs(dy * 100 / dx) < 100 ? 1 : 2;
}

uint16_t PAIR_DistinctUI_EOI(const PREPDATA *p) {
  const KPOINTB *P = p->points;
  int s0, e0, s1, e1;
  if (!StrokeSpan(p, 0, &s0, &e0)) return kVE;
  if (p->nStroke > 2) {
    if (!StrokeSpan(p, 1, &s1, &e1)) return kVE;
    // With three or more strokes the ends of the first two are compared; with two, the first
    // stroke's end is compared with its own rightmost point. For a rightmost x of 100 an end at 80
    // is kVE, and one at 70, which has turned back, is kVWI.
    return 3 * P[e0 - 1].x / 4 >= P[e1 - 1].x ? kVWI : kVE;
  }
  int mx = 0;
  for (int i = s0; i < e0; i++) mx = P[i].x > mx ? P[i].x : mx;
  return 3 * mx / 4 < P[e0 - 1].x ? kVE : kVWI;
}

uint16_t PAIR_DistinctUI_YEO(const PREPDATA *p) {
  const KPOINTB *P = p->points;
  int s0, e0, s1, e1;
  if (!StrokeSpan(p, 0, &s0, &e0)) return kVWI;
  if (p->nStroke > 2) {
    if (!StrokeSpan(p, 1, &s1, &e1)) return kVWI;
    return FlatChord(P[s1], P[e1 - 1]) ? kVYEO : kVWI;
  }
  // Finds the first step that goes both left and down, taken as the start of the next bar within a
  // joined stroke. Without such a step the chord runs from point 0.
  int k = 0;
  for (int i = s0 + 1; i <= e0 - 2; i++) {
    if (P[i + 1].x < P[i].x && P[i + 1].y > P[i].y) {
      k = i;
      break;
    }
  }
  return FlatChord(P[k], P[e0 - 1]) ? kVYEO : kVWI;
}

uint16_t PAIR_DistinctUI_YU(const PREPDATA *p) {
  const KPOINTB *P = p->points;
  int sl, el;
  if (!StrokeSpan(p, p->nStroke - 1, &sl, &el) || sl == 0) return kVWI;
  int ty = 255, mx = 0;
  for (int i = 0; i < sl; i++) {
    ty = P[i].y < ty ? P[i].y : ty;
    mx = P[i].x > mx ? P[i].x : mx;
  }
  // kVWI needs the last stroke to start at least 2 above the earlier points, or to the right of
  // four fifths of their largest x. If those points touch y = 0, the answer is kVYU regardless.
  return ty != 0 && (ty - 2 >= P[sl].y || 4 * mx / 5 < P[sl].x) ? kVWI : kVYU;
}

uint16_t PAIR_DistinctEO_EUI(const PREPDATA *p) {
  const int n = p->nPoint;
  if (n < 2) return kVEO;
  // The first point is kept out of the box it is tested against. For a box from 0 to 70 the bound
  // is 40, so a start at 41 gives kVUI and one at 40 gives kVEO.
  const KRECT b = BoxOf(p->points, 1, n);
  return b.top + 4 * (b.bottom - b.top) / 7 < p->points[0].y ? kVUI : kVEO;
}

int PAIR_DistinctOO_EU_II(const PREPDATA *p) {
  const int n = p->nPoint;
  const KPOINTB *P = p->points;
  if (n < 1) return 2;
  // Counts direction reversals on each axis. Steps of 0 leave the last direction standing, so dx
  // of -5, 0, 3, 0, -2 counts two reversals and gives 1, as a loop does.
  int xTurns = 0, yTurns = 0, lastDx = 0, lastDy = 0;
  for (int i = 1; i < n; i++) {
    const int dx = P[i].x - P[i - 1].x, dy = P[i].y - P[i - 1].y;
    if (dx != 0) {
      if (lastDx != 0 && (dx > 0) != (lastDx > 0)) xTurns++;
      lastDx = dx;
    }
    if (dy != 0) {
      if (lastDy != 0 && (dy > 0) != (lastDy > 0)) yTurns++;
      lastDy = dy;
    }
  }
  return xTurns >= 2 || yTurns >= 2 ? 1 : 2;
}

}  // namespace hwr
