// Greek deciders on the feature points: look-alike letters told apart by
// turns, bulges and extreme points of their strokes.
#include "hwr/greek_deciders.h"

#include <stdlib.h>

#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Reads both neighbours, so k has to lie in 1 to 10.
int AbsTurn(const STROKEFET &s, int k) {
  return abs(TurnAt(s, k - 1, k, k + 1));
}
bool RightwardPeak(const STROKEFET &s, int k) {
  return X(s, k) > X(s, k - 1) && X(s, k) > X(s, k + 1);
}
bool LeftwardPeak(const STROKEFET &s, int k) {
  return X(s, k) < X(s, k - 1) && X(s, k) < X(s, k + 1);
}
// Distances from point 0 to points 11, 10, 9 and 8 all at least d: the
// stroke does not close.
bool EndsApart(const STROKEFET &s, int d) {
  for (int k = 11; k >= 8; k--) {
    if (DistOf(s, 0, k) < d) return false;
  }
  return true;
}
bool SharpCornerIn(const STROKEFET &s, int first, int last, int limit) {
  for (int k = first; k <= last; k++) {
    if (CornerAt(s, k) <= limit) return true;
  }
  return false;
}

// The open/closed test shared by the tonos pairs: a stroke whose ends stay
// apart, or that has a sharp corner, is the open letter.
int OpenOrRound(const STROKEFET *fet, int open, int round, int cornerLimit) {
  const STROKEFET &s = fet[0];
  if (EndsApart(s, 20)) return open;
  return SharpCornerIn(s, 3, 8, cornerLimit) ? open : round;
}

// A sharp corner, or a lowest point after which the stroke runs back left,
// over points first..10: the capital iota's foot rather than tau's hook.
int IotaOrTau(const STROKEFET &s, int first) {
  if (SharpCornerIn(s, first, 10, 59)) return kGrCapIota;
  const int b = Lowest(s, first, 10);
  if (b > 9) return kGrTau;
  return X(s, b + 1) < X(s, b) ? kGrCapIota : kGrTau;
}

}  // namespace

int pair_0386_from_0389(const STROKEFET *fet) {
  // Two strokes: the stem and the bar of an A meet near the top, those of
  // an H stand apart.
  if (DeciderStrokeCount() < 2) return _ucMinModels[0];
  // The gap runs from the rightmost early point of the first stroke to the leftmost early point of
  // the second. With h 40 and m 50 it is 10, an alpha; overlapping strokes give a negative gap and
  // also alpha.
  const int h = X(fet[0], RightmostIdx(fet[0], 0, 2));
  const int m = X(fet[1], LeftmostIdx(fet[1], 0, 2));
  return m - h < 14 ? kGrCapAlphaTonos : kGrCapEtaTonos;
}

int pair_0394_from_03bf(const STROKEFET *fet) {
  for (int k = 1; k <= 10; k++) {
    if (AbsTurn(fet[0], k) >= 100) return kGrCapDelta;
  }
  return kGrCapOmicron;
}

int pair_03bc_from_0397_2(const STROKEFET *fet) {
  const StrokeBox b0 = BoxOf(fet[0]);
  const STROKEFET &s = fet[1];
  // True when the second stroke starts in the lowest fifth of the first stroke's box. For a box
  // from y 10 to 90 the sum is 370, so a start below y 74 gives eta.
  if (b0.minY + 4 * b0.maxY < 5 * Y(s, 0)) return kGrCapEta;
  const int m = MaxAt(s, 3, 8, 155);
  const int a = Lowest(s, 0, m - 1), b = Lowest(s, m + 1, 11);
  // The low point before the crest must reach the lowest fifth of the drop from the crest to the
  // low point after it. With the crest at 20 and b at 70, a must lie below 60 for mu.
  return Y(s, m) + 4 * Y(s, b) < 5 * Y(s, a) ? kGrMu : kGrCapEta;
}

// A final sigma needs two bulges: one deeper than 9 between the upper and lower part, then one
// deeper than 4 from its deepest point m to the end, measured with the other flag. A sharp turn at
// m near the top rules it out.
int pair_03c2_from_0399_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = MaxAt(s, 0, 2, 160), b = Rightmost(s, 8, 11);
  int m = 0;
  if (BulgeDepth(s, a, b, 0, &m) <= 9) return kGrCapIota;
  if (Y(s, m) < 20 && AbsTurn(s, m) > 110) return kGrCapIota;
  return BulgeDepth(s, m, 11, 1) > 4 ? kGrFinalSigma : kGrCapIota;
}

int pair_03c2_from_03b9_1(const STROKEFET *fet) {
  return pair_03c2_from_0399_1(fet) == kGrCapIota ? kGrIota : kGrFinalSigma;
}

int pair_03b7_from_039b(const STROKEFET *fet, int code) {
  const STROKEFET &s = fet[0];
  const int m = MaxAt(s, 3, 9, 35);
  const int a = Lowest(s, 1, m - 1);
  const int d = DistOf(s, a, m);
  if (d == 0) return code;
  const int v = SenseOf(s, a, 0, m);
  return v > 0 && v / d > 23 ? kGrEta : kGrCapLambda;
}

int pair_03b1_from_039b(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = MaxAt(s, 0, 4, 140);
  const int b = MinAt(s, a + 1, a + 4, 30);
  return BulgeDepth(s, a, b, 0) > 14 ? kGrAlpha : kGrCapLambda;
}

int pair_03a0_from_039c(const STROKEFET *fet, int code) {
  const STROKEFET &s = fet[0];
  const int a = MinAt(s, 3, 7, 45);
  const int b = MaxAt(s, a + 1, 10, 135);
  const int d = DistOf(s, a, b);
  if (d == 0) return code;
  const int depth = BulgeDepth(s, a, b, 0);
  // The bulge must be deeper than 8/25 of the chord, written as a product to avoid rounding. For d
  // 50 that is 400 < 25 * depth, so 17 gives mu and 16 gives pi. A negative depth gives pi too.
  return depth >= 0 && 8 * d < 25 * depth ? kGrCapMu : kGrCapPi;
}

int pair_03b7_from_039c_1(const STROKEFET *fet, int code) {
  return pair_03a0_from_039c(fet, code) == kGrCapPi ? kGrEta : kGrCapMu;
}

int pair_03b4_from_03bf(const STROKEFET *fet) {
  return abs(Y(fet[0], 11) - Y(fet[0], 0)) > 20 ? kGrDelta : _ucMinModels[0];
}

// Takes the first point where x turns right again, then the first later point where it turns left,
// and measures the x distance. Up to 10 is iota and from 20 on delta; 11 to 19, or a missing turn,
// leaves the top code as it is.
int pair_03b4_from_03b9(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int j = -1;
  for (int i = 1; i <= 4 && j < 0; i++) {
    if (X(s, i - 1) >= X(s, i) && X(s, i) < X(s, i + 1)) j = i;
  }
  if (j < 0) return _ucMinModels[0];
  for (int k = j + 1; k <= 8; k++) {
    if (X(s, k) >= X(s, k - 1) && X(s, k + 1) < X(s, k)) {
      const int d = X(s, k) - X(s, j);
      if (d <= 10) return kGrIota;
      if (d >= 20) return kGrDelta;
      return _ucMinModels[0];
    }
  }
  return _ucMinModels[0];
}

int pair_03bd_from_03b9(const STROKEFET *fet) {
  return abs(X(fet[0], 11) - X(fet[0], 0)) > 24 ? kGrNu : kGrIota;
}

int pair_03bd_from_03c3(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  // The rightmost and the lowest point are searched from zero: a stroke
  // flat on the box's left or top edge has neither, and stays undecided.
  const int r = RightmostIdx(s, 0, 11), b = LowestIdx(s, 0, 11);
  if (X(s, r) == 0 || Y(s, b) == 0) return _ucMinModels[0];
  if (r > b) {
    for (int k = b; k < r; k++) {
      if (X(s, k + 1) < X(s, k)) return kGrSigma;
    }
  }
  return kGrNu;
}

int pair_03c3_from_039f_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = MaxAt(s, 7, 11, 40);
  const int b = Rightmost(s, a - 3, a - 1);
  return BulgeDepth(s, b, 11, 1) > 9 ? kGrSigma : kGrCapOmicron;
}

// Looks for the point j where the stroke climbs back to the height of its corner i. Points i to j
// are the body and the rest is the tail; a tail reaching far out from the centre of the body makes
// a sigma. Without such a j the stroke is an omicron, unless its end already lies over 35 above
// the corner.
int pair_03c3_from_039f_2(const STROKEFET *fet, int, int forward) {
  STROKEFET s = fet[0];
  // A stroke drawn the other way is reversed in the local copy, so the point ranges below hold for
  // both directions.
  if (!forward) {
    for (int k = 0; k < kFetPoints; k++) s.points[k] = fet[0].points[kFetPoints - 1 - k];
  }
  const int i = MaxAt(s, 0, 3, 30);
  const int b = Y(s, i);
  if (b - Y(s, 11) > 35) return kGrSigma;
  int j = -1;
  for (int k = 6; k <= 10 && j < 0; k++) {
    if (Y(s, k) > b && b >= Y(s, k + 1)) j = k;
  }
  if (j < 0) return kGrCapOmicron;
  int minX = X(s, i), maxX = minX, minY = Y(s, i), maxY = minY;
  for (int k = i; k <= j; k++) {
    if (X(s, k) < minX) minX = X(s, k);
    if (X(s, k) > maxX) maxX = X(s, k);
    if (Y(s, k) < minY) minY = Y(s, k);
    if (Y(s, k) > maxY) maxY = Y(s, k);
  }
  const KPOINTB centre{static_cast<uint8_t>((minX + maxX) / 2),
                       static_cast<uint8_t>((minY + maxY) / 2)};
  int o = 0, t = 0;
  for (int k = i; k < kFetPoints; k++) {
    const KPOINTB p = Pt(s, k);
    const int d = newGetPointDistB(&centre, &p);
    int &far = k <= j ? o : t;
    if (d > far) far = d;
  }
  // The body's reach must be under 7/10 of the tail's: with o 30, t must be at least 43 for sigma.
  return 10 * o < 7 * t ? kGrSigma : kGrCapOmicron;
}

// Returns a number, not a letter code: 0 when the stroke between b and a bulges by more than 5,
// and 500 otherwise. Both ends first move one point inward if that lies further left.
int PAIR_confirm_1stk_03b5_03a3_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int b = MinAt(s, 2, 4, 50);
  if (X(s, b + 1) < X(s, b)) b++;
  int a = MinAt(s, 7, 10, 310);
  if (X(s, a - 1) < X(s, a)) a--;
  return BulgeDepth(s, b, a, 1) > 5 ? 0 : 500;
}

int pair_03b9_from_03b5(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = MaxAt(s, 0, 4, 20), b = MinAt(s, 7, 11, 160);
  const int a2 = Leftmost(s, a, a + 2), b2 = MinAt(s, b - 1, b, 95);
  int m = 0;
  // The first call fills in m, which the other two use, so it must stay first. Epsilon needs the
  // middle bulge and one of the opposite flag on each side of it.
  if (BulgeDepth(s, a2, b2, 1, &m) > 7 && BulgeDepth(s, 0, m, 0) > 5 &&
      BulgeDepth(s, m, 11, 0) > 5) {
    return kGrEpsilon;
  }
  return kGrIota;
}

int pair_03c4_from_03b5(const STROKEFET *fet) {
  for (int k = 5; k <= 9; k++) {
    if (RightwardPeak(fet[0], k)) return kGrEpsilon;
  }
  return kGrTau;
}

int pair_03c2_from_03b6(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = MaxAt(s, 0, 3, 135);
  const int b = Leftmost(s, a + 1, a + 3);
  return BulgeDepth(s, 0, b, 1) > 6 ? kGrZeta : kGrFinalSigma;
}

int pair_03bc_from_03a5(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int m = MaxAt(s, 8, 11, 150);
  const int v = Lowest(s, 6, m - 1);
  // True when the end lies above the first quarter of the drop from m to v. With m at y 20 and v
  // at 80 the sum is 140, so an end above 35 gives upsilon.
  return 4 * Y(s, 11) < Y(s, v) + 3 * Y(s, m) ? kGrCapUpsilon : kGrMu;
}

int pair_03bc_from_03a5_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[1];
  const int a = MinAt(s, 0, 4, 150);
  return BulgeDepth(s, a, 11, 1) > 20 ? kGrMu : kGrCapUpsilon;
}

// Hands the lower stroke to the plain alpha and eta test. The added 1 keeps the scale above zero
// for a flat stroke.
int pair_03ae_from_03ac_1(const STROKEFET *fet, int code) {
  const STROKEFET &s = fet[GetBotStrokeIdx(fet)];
  const int h = BoxOf(s).height() + 1;
  return pair_03b7_from_03b1(&s, code, h) == kGrAlpha ? kGrAlphaTonos : kGrEtaTonos;
}

// Tests run from the strongest sign to the weakest: an inward bulge with the right turn, a near
// reversal at b, then the position of the start against the chord a to b. Depth limits are
// percentages of scale, so at scale 80 the first bulge needs a depth of 2.
int pair_03b7_from_03b1(const STROKEFET *stroke, int code, int scale) {
  const STROKEFET &s = stroke[0];
  const int t = Highest(s, 0, 3);
  const int a = MinAt(s, t + 1, t + 4, 20);
  const int b = MaxAt(s, 6, 10, 20);
  int k = 0;
  const int depth = BulgeDepth(s, a, b, 1, &k);
  if (depth >= 0 && 2 * scale < 100 * depth && (Y(s, k) >= Y(s, k - 1) || Y(s, k + 1) >= Y(s, k)) &&
      SenseOf(s, k - 1, k, k + 1) < 0) {
    return kGrAlpha;
  }
  if (AbsTurn(s, b) >= 166) return kGrAlpha;
  const int d = DistOf(s, a, b);
  if (d == 0) return code;
  const int v = SenseOf(s, a, 0, b);
  if (v <= 0) return kGrAlpha;
  // At scale 80 this is 2080 < 100 * (v / d), so the quotient has to reach 21. Below that, a front
  // bulge over 9 percent of scale still makes an alpha.
  if (26 * scale < 100 * (v / d)) return kGrEta;
  const int front = BulgeDepth(s, t, a, 0);
  return front >= 0 && 9 * scale < 100 * front ? kGrAlpha : kGrEta;
}

int pair_03b1_from_03b8(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = MaxAt(s, 7, 9, 20);
  if (AbsTurn(s, a) > 160) return kGrAlpha;
  int m = a;
  if (BulgeDepth(s, a, 10, 0, &m) < 0) m = a;
  const int g = DirOf(s, m, 10);
  int dist = 0;
  const KPOINTB ref = Pt(s, m);
  if (FarthestIdx(s, 5, a, ref, g, true, &dist) >= 0 && dist > 27) return kGrTheta;
  return kGrAlpha;
}

// Both end directions are taken from the inner point to the outer one, and their ranges wrap
// through 0. Omicron needs both to fit and no sharp corner between; ends 40 or more apart settle
// on upsilon first.
int pair_03bf_from_03c5(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  if (EndsApart(s, 40)) return kGrUpsilon;
  const int start = DirOf(s, 1, 0), end = DirOf(s, 11, 10);
  if ((start < 60 || start > 350) && (end < 10 || end > 300) && !SharpCornerIn(s, 3, 8, 24)) {
    return kGrOmicron;
  }
  return kGrUpsilon;
}

int pair_039d_from_03c9(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int q = -1, t = -1;
  for (int k = 1; k <= 10 && q < 0; k++) {
    if (Y(s, k) > Y(s, k - 1) && Y(s, k) > Y(s, k + 1)) q = k;
  }
  for (int k = q + 1; q >= 0 && k <= 10 && t < 0; k++) {
    if (Y(s, k) < Y(s, k - 1) && Y(s, k) < Y(s, k + 1)) t = k;
  }
  // Without a valley and a later crest the shape is neither.
  if (q < 0 || t < 0) return _ucMinModels[0];
  // A turn of 161 or more at the valley q, seen from the start to the crest t, is the narrow angle
  // of a nu.
  return 180 - abs(TurnAt(s, 0, q, t)) <= 19 ? kGrCapNu : kGrOmega;
}

int pair_0399_from_03c4_1(const STROKEFET *fet, int stroke) {
  return IotaOrTau(fet[stroke], 4);
}

int pair_0399_from_03c4_2(const STROKEFET *fet) {
  return IotaOrTau(fet[0], 5);
}

int pair_03af_from_03cd(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  if (Y(fet[1], 0) >= Y(s, 0) || Y(s, 0) + Y(s, 1) + Y(s, 2) >= Y(s, 3) + Y(s, 4) + Y(s, 5)) {
    return kGrUpsilonTonos;
  }
  return abs(Y(s, 0) - Y(s, 11)) > 34 ? kGrIotaTonos : kGrUpsilonTonos;
}

int pair_03cc_from_03cd(const STROKEFET *fet) {
  return OpenOrRound(fet, kGrUpsilonTonos, kGrOmicronTonos, 24);
}
// Both orders of the pair share one test, since it names the letter itself and not a yes or no.
int pair_03cd_from_03cc(const STROKEFET *fet) {
  return pair_03cc_from_03cd(fet);
}
int pair_03cc_from_03af_2(const STROKEFET *fet) {
  return OpenOrRound(fet, kGrIotaTonos, kGrOmicronTonos, 24);
}
// The lower limit demands a sharper corner than the 24 above before the stroke counts as open.
int pair_03cc_from_03af_1(const STROKEFET *fet) {
  return OpenOrRound(fet, kGrIotaTonos, kGrOmicronTonos, 19);
}

int pair_03ce_from_03cd(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  for (int k = 4; k <= 8; k++) {
    if (Y(s, k) < Y(s, k - 1) && Y(s, k) < Y(s, k + 1) && CornerAt(s, k) < 125) {
      return kGrOmegaTonos;
    }
  }
  return kGrUpsilonTonos;
}
int pair_03cd_from_03ce(const STROKEFET *fet) {
  return pair_03ce_from_03cd(fet);
}

// Turns are signed and mostly compared with the one at point 6, so opposite bends add up: 40
// against -40 differ by 80 and give zeta, though neither alone passes 70.
int pair_03c4_from_0396(const INKC *, const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  auto t = [&](int k) { return TurnAt(s, k - 1, k, k + 1); };
  if (X(s, 5) < X(s, 4) && abs(t(5)) > 70) return kGrCapZeta;
  for (int k = 7; k <= 10; k++) {
    if (X(s, k) < X(s, k - 1) && abs(t(k) - t(6)) > 70) return kGrCapZeta;
  }
  return abs(t(10) - t(6)) > 70 ? kGrCapZeta : kGrTau;
}

// Reads up to two leftward peaks and stops there. A very sharp one, or a blunt rightward peak at
// points 3 to 8, gives sigma at once; otherwise both leftward peaks must turn by 115 or more.
int pair_03a3_from_03b5(const INKC *, const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int turns[2] = {0, 0}, found = 0;
  for (int k = 1; k <= 10 && found < 2; k++) {
    if (LeftwardPeak(s, k)) {
      if (CornerAt(s, k) <= 50) return kGrCapSigma;
      turns[found++] = AbsTurn(s, k);
    } else if (k > 2 && k < 9 && RightwardPeak(s, k) && CornerAt(s, k) > 120) {
      return kGrCapSigma;
    }
  }
  if (found < 2) return kGrEpsilon;
  return turns[1] > 114 && turns[0] >= 115 ? kGrCapSigma : kGrEpsilon;
}

// Counts rightward peaks and notes the last. Two are enough for xi if the last comes before point
// 6, three if later; a single late peak is a final sigma. What remains is decided by the first
// step, where over 7 to the left means xi.
int pair_03be_from_03b6(const INKC *, const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int peaks = 0, last = 0;
  for (int k = 1; k <= 10; k++) {
    if (RightwardPeak(s, k)) {
      peaks++;
      last = k;
    }
  }
  if ((last < 6 && peaks > 1) || (last > 5 && peaks > 2)) return kGrXi;
  if (last > 5 && peaks == 1) return kGrFinalSigma;
  if (abs(Y(s, 0) - Y(s, 1)) <= 2) return kGrZeta;
  return X(s, 0) - X(s, 1) > 7 ? kGrXi : kGrZeta;
}

// The sharpest turn around the low point b settles the clear cases: over 119 is nu, up to 44 is
// upsilon. Between these the valley's width is compared at two heights, and code comes back when a
// height is not crossed on both sides or the ratio is in doubt.
int pair_03c5_from_03bd(const INKC *, const STROKEFET *fet, int code, int forward) {
  const STROKEFET &s = fet[0];
  const int start = MaxAt(s, 0, 4, forward ? 160 : 20);
  const int b = Lowest(s, start + 1, 7);
  int m = 0;
  for (int k = b - 1; k <= b + 1; k++) {
    if (k >= 1 && k <= 10 && AbsTurn(s, k) > m) m = AbsTurn(s, k);
  }
  if (m > 119) return kGrNu;
  if (m <= 44) return kGrUpsilon;
  const int e = MaxAt(s, b + 1, 11, forward ? 30 : 160);
  const int top = Y(s, start) > Y(s, e) ? Y(s, start) : Y(s, e);
  // The width of the valley at two heights: a ν narrows to a point, a υ
  // stays round.
  int w[2];
  // The first height is the one nearer the bottom. With top 20 and b at 80 they are 60 and 40; a
  // pointed valley doubles its width between them, ratio 200 and nu, while widths 30 and 36 give
  // 120 and upsilon.
  const int heights[2] = {(top + 2 * Y(s, b)) / 3, (2 * top + Y(s, b)) / 3};
  for (int h = 0; h < 2; h++) {
    const uint8_t y = static_cast<uint8_t>(heights[h]);
    const KPOINTB line[2] = {{0, y}, {110, y}};
    KPOINTB down{}, up{};
    if (start < 0 || b <= start || e <= b ||
        !vrkGetTwoCurveIntersect(&s.points[start], b - start + 1, line, 2, &down) ||
        !vrkGetTwoCurveIntersect(&s.points[b], e - b + 1, line, 2, &up)) {
      return code;
    }
    w[h] = forward ? up.x - down.x : down.x - up.x;
  }
  // Catches crossed or touching sides and keeps the division below from a zero divisor.
  if (w[0] <= 0) return kGrNu;
  const int r = 100 * w[1] / w[0];
  if (r > 148) return kGrNu;
  return r <= 137 ? kGrUpsilon : code;
}

// Works on the stroke that starts lower, taking the other as the accent. Peaks are turns at the
// right and valleys turns at the left; two of a kind must be at least two points apart to count
// separately.
int pair_03ad_from_03af(const INKC *, const STROKEFET *fet) {
  const STROKEFET &s = Y(fet[1], 0) > Y(fet[0], 0) ? fet[1] : fet[0];
  int valleys = 0, peaks = 0, lastValley = -9, lastPeak = -9;
  int lowX = 255, highX = -1;
  for (int i = 2; i <= 9; i++) {
    const int x = X(s, i), xp = X(s, i - 1), xn = X(s, i + 1);
    const bool peak = xp <= x && x >= xn;
    const bool valley = !peak && xp >= x && x <= xn;
    if (!peak && !valley) continue;
    // A flat top or bottom counts once, where the run really turns.
    auto beyond = [&](int b) { return peak ? X(s, b) >= x : X(s, b) <= x; };
    // Skips a point on a flat run when the point beyond its equal neighbour is level or further
    // out, since x has not turned back there. With i in 2 to 9, both i - 2 and i + 2 stay inside
    // the stroke.
    if ((xp == x && beyond(i - 2)) || (xn == x && beyond(i + 2))) continue;
    if (peak && i - lastPeak >= 2) {
      peaks++;
      lastPeak = i;
      if (x > highX) highX = x;
    } else if (valley && i - lastValley >= 2) {
      valleys++;
      lastValley = i;
      if (x < lowX) lowX = x;
    }
  }
  const int x0 = X(s, 0), x11 = X(s, 11);
  if (valleys == 2 && peaks == 1 && (highX - lowX > 10 || x0 - lowX > 15 || x11 - lowX > 15)) {
    return kGrEpsilonTonos;
  }
  // The weaker proof asks for a start more than 25 to the right of the leftmost valley. lowX is
  // valid here because valleys is tested first.
  return valleys > 0 && peaks > 0 && x0 - lowX > 25 ? kGrEpsilonTonos : kGrIotaTonos;
}

// Reports the first crossing in the order of a, and for one segment of a in the order of b. A null
// curve or one with fewer than two points gives 0, and at may be null when just the answer
// matters.
int vrkGetTwoCurveIntersect(const KPOINTB *a, int countA, const KPOINTB *b, int countB,
                            KPOINTB *at) {
  if (a == nullptr || b == nullptr) return 0;
  for (int i = 0; i + 1 < countA; i++) {
    for (int j = 0; j + 1 < countB; j++) {
      KPOINTB x{};
      if (vrkGetIntersectPt(&a[i], &a[i + 1], &b[j], &b[j + 1], &x)) {
        if (at != nullptr) *at = x;
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace hwr
