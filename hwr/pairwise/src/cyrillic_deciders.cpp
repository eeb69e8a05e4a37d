// Cyrillic deciders on the feature points: look-alike letters told apart by
// the turns, bulges and extreme points of their strokes.
#include "hwr/cyrillic_deciders.h"

#include <stdlib.h>

#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Tells look-alike Cyrillic letters apart by the geometry of their feature points. A typical
// decider finds landmarks in order along the stroke (a top, a foot, a far left or right point),
// then compares distances, turns or bulges between them with fixed limits and returns a letter
// code. When the stroke count or a landmark does not fit, many return the current top candidate
// from _ucMinModels[0], so that must be set before the call. y grows down the page, so a top is a
// small y; slopes are in hundredths.
int Top() {
  return _ucMinModels[0];
}

// Point k of a stroke; the rules that reach k = -1 or -2 read the bytes of
// the record before point 0 (its point-byte count and mask).
KPOINTB P(const STROKEFET &s, int k) {
  return k < 0 ? RecordPt(s, k) : Pt(s, k);
}
int Px(const STROKEFET &s, int k) {
  return P(s, k).x;
}
int Py(const STROKEFET &s, int k) {
  return P(s, k).y;
}
int Dir(const STROKEFET &s, int a, int b) {
  const KPOINTB p = P(s, a), q = P(s, b);
  return newGetTwoPtAngleB(&p, &q);
}
int Corner(const STROKEFET &s, int a, int b, int c) {
  const KPOINTB p = P(s, a), q = P(s, b), r = P(s, c);
  return newGetThreePtAngleB(&p, &q, &r);
}
// vrkGetXDist and vrkGetYDist of point k from the line of slope s (in
// hundredths) through ref.
int Off(int slope, KPOINTB ref, const STROKEFET &s, int k) {
  const KPOINTB p = P(s, k);
  return vrkGetXDist(static_cast<int16_t>(slope), &ref, &p);
}
int OffY(int slope, KPOINTB ref, const STROKEFET &s, int k) {
  const KPOINTB p = P(s, k);
  return vrkGetYDist(static_cast<int16_t>(slope), &ref, &p);
}
constexpr KPOINTB kR50 = {50, 50};

// The point of first..last nearest the far side of the line through R50
// (smallest distance, first of equals); -1 when the range is empty.
int SmallestOff(const STROKEFET &s, int first, int last, int slope) {
  int best = -1, v = 0;
  for (int k = first; k <= last; k++) {
    const int d = Off(slope, kR50, s, k);
    if (best < 0 || d < v) {
      best = k;
      v = d;
    }
  }
  return best;
}

// 100 * dx / dy between two points, or false when dy is 0 or the slope is
// steeper than the limit either way.
bool SlopeOf(int dx, int dy, int limit, int *s) {
  // dy is tested before the division. The quotient drops its fraction and is stored even when the
  // limit rejects it: 7 over -30 gives -23.
  if (dy == 0) return false;
  *s = 100 * dx / dy;
  return abs(*s) <= limit;
}

// The uneven comparison makes a run of equal x count once, at its last point. Both neighbours are
// read, so i = 0 reaches the bytes before point 0 through P.
bool LocalLeftmost(const STROKEFET &s, int i) {
  return Px(s, i - 1) >= Px(s, i) && Px(s, i) < Px(s, i + 1);
}

// The З test of the Ј and І pairs: a leftward point whose two arms open by
// at most 140 degrees.
bool ZeCorner(const STROKEFET &s, int i) {
  int g = Dir(s, i, i - 1), h = Dir(s, i, i + 1);
  // Moving the cut from 0 to 90 keeps the difference of two right-pointing arms meaningful: g = 60
  // and h = 300 become 420 and 300, an opening of 120 instead of -240.
  if (g <= 90) g += 360;
  if (h <= 90) h += 360;
  return g - h <= 140;
}

// Largest minus smallest direction of the steps first..10.
int DirSpread(const STROKEFET &s, int first) {
  int lo = 0, hi = 0;
  for (int k = first; k <= 10; k++) {
    const int d = Dir(s, k, k + 1);
    if (k == first || d < lo) lo = d;
    if (k == first || d > hi) hi = d;
  }
  return hi - lo;
}

bool FirstStepDown(const STROKEFET &s) {
  const int d = Dir(s, 0, 1);
  return d > 180 && d <= 314;
}

int CentreY(const STROKEFET &s) {
  const StrokeBox b = BoxOf(s);
  return (b.minY + b.maxY) / 2;
}
int CentreX(const STROKEFET &s) {
  const StrokeBox b = BoxOf(s);
  return (b.minX + b.maxX) / 2;
}

// The bowl or hook test of the Ђ/Ћ/Б pairs: a top turn whose cross product
// is negative (the stroke turns back down to the left).
bool HookAt(const STROKEFET &s, int j) {
  return (Py(s, j + 1) - Py(s, j - 1)) * (Px(s, j) - Px(s, j - 1)) -
             (Px(s, j + 1) - Px(s, j - 1)) * (Py(s, j) - Py(s, j - 1)) <
         0;
}

// Step 6 of the Ђ/Ћ/Б pairs: after the peak j of value D, a d that stays
// high to the end is Ћ, else Ђ.
int TsheOrDje(const int *d, int j, int D) {
  // D is divided before it is multiplied, so 1234 gives 861.
  const int keep = 7 * (D / 10);
  if (d[j + 1] < keep) return 0x402;
  for (int i = j + 2; i <= 11; i++) {
    if (d[i] < keep) return 0x402;
  }
  return 0x40B;
}

// Steps 5 and 6 of the Ђ/Ћ/Б pairs on the distances d of the body's points
// from the reference line: no peak from point first on is Ћ; a point after
// the peak that comes back near the line at the height of yRef (within
// margin) is Б; else Ћ or Ђ by what follows the peak.
int BowlOrHook(const int *d, int first, const STROKEFET &body, int yRef, int margin) {
  // Needs d[first - 1] to d[11] filled by the caller. The loop stops at the first peak; a flat top
  // counts at its last point.
  int j = -1;
  for (int k = first; k <= 10 && j < 0; k++) j = d[k - 1] <= d[k] && d[k] > d[k + 1] ? k : -1;
  if (j < 0) return 0x40B;
  const int D = d[j];
  for (int i = j + 1; i <= 11; i++) {
    if (Y(body, i) - margin < yRef && d[i] < 2 * D / 5) return 0x411;
  }
  return TsheOrDje(d, j, D);
}

}  // namespace

// Compares the x of the points either side of the top. When the top is point 0, b - 1 is -1, which
// Px can read from the record.
int pair_044f_from_043c_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int b = TopmostIdx(s, 0, 5);
  return Px(s, b - 1) - Px(s, b + 1) <= 10 ? 0x43C : 0x44F;
}

int pair_043b_from_044f_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int b = TopmostIdx(s, 0, 6);
  int k = b + 1;
  while (k < 11 && Py(s, k) < Py(s, k + 1)) k++;
  int q = k >= 11 ? 1 : k + 1;
  if (q > 11) q = 0;
  if (Px(s, 0) - Px(s, 11) > 5) return 0x44F;
  if (Py(s, q) < 50) return Py(s, 0) < 31 ? 0x43B : 0x44F;
  const bool back = Px(s, b + 1) >= Px(s, b - 1) ||
                    (Px(s, b + 1) - Px(s, b - 1)) + (Px(s, b + 2) - Px(s, b - 2)) <= 9;
  return back ? 0x43B : 0x44F;
}

int pair_0409_from_040a(const STROKEFET *fet) {
  const int top = Top();
  if (DeciderStrokeCount() < 2) return top;
  const int dx = X(fet[0], 0) - X(fet[1], 0), dy = Y(fet[0], 0) - Y(fet[1], 0);
  if (dx < -8 || dx > 8 || dy < -17 || dy > 17) return top;
  // Two strokes that start close together change only the last hex digit, so 0x40A becomes 0x409
  // and the rest of the top code is kept.
  return (top & ~0xF) | 9;
}

// Judges the stroke that ends lower, the second on a tie. After the first leftward step from point
// 3 on, the rest must go further left to give digit 8 instead of 6: by more than 10, or by more
// than 4 if that step ends at point 8 or later.
int pair_0406_from_0408(const STROKEFET *fet) {
  const int top = Top();
  const bool second = DeciderStrokeCount() > 1 && Y(fet[1], 11) >= Y(fet[0], 11);
  const STROKEFET &s = fet[second ? 1 : 0];
  int i = 3;
  while (i <= 10 && !(X(s, i + 1) < X(s, i))) i++;
  int low = 6;
  if (i <= 10 && i + 1 != 11) {
    int m = X(s, i + 2);
    for (int k = i + 2; k <= 11; k++) m = X(s, k) < m ? X(s, k) : m;
    const int d = m - X(s, i + 1);
    if (d < (i + 1 < 8 ? -10 : -4)) low = 8;
  }
  return (top & ~0xF) | low;
}

// A first foot clearly higher than the second gives 0x447. The limit lies three tenths of the way
// from foot b up to the peak q: with b at 90 and q at 30 it is 72, so a foot at 70 qualifies.
int pair_0447_from_0438_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = Lowest(s, 2, 5), b = Lowest(s, 7, 11);
  const int q = Highest(s, a + 1, b - 1);
  return 10 * Y(s, a) < 7 * Y(s, b) + 3 * Y(s, q) ? 0x447 : 0x438;
}

int pair_041f_from_045b(const STROKEFET *fet) {
  const StrokeBox b0 = BoxOf(fet[0]), b1 = BoxOf(fet[1]), b2 = BoxOf(fet[2]);
  return b2.minY - b1.minY < 10 && b2.minX - b0.maxX > 7 ? 0x41F : 0x45B;
}

int pair_041f_from_041d(const STROKEFET *fet) {
  return Y(fet[1], 11) - BoxOf(fet[2]).minY <= 10 ? 0x41F : 0x41D;
}

int pair_041d_from_0410(const STROKEFET *fet) {
  // The two legs: the strokes other than the one that starts lowest (the
  // bar), left and right by their centres; with the bar second, strokes 0
  // and 2 in their order.
  const int y0 = BoxOf(fet[0]).minY, y1 = BoxOf(fet[1]).minY, y2 = BoxOf(fet[2]).minY;
  int l = 0, r = 1;
  bool ordered = false;
  if (y0 >= y1 && y0 >= y2) {
    l = 1;
    r = 2;
  } else if (y1 >= y0 && y1 >= y2) {
    r = 2;
    ordered = true;
  }
  if (!ordered && CentreX(fet[r]) < CentreX(fet[l])) {
    const int t = l;
    l = r;
    r = t;
  }
  const int tl = TopmostIdx(fet[l], 0, 2, Ties::kLast), tr = TopmostIdx(fet[r], 0, 2, Ties::kLast);
  // Legs whose tops lie less than 11 apart meet in an apex, 0x410; wider ones are separate stems.
  return X(fet[r], tr) - X(fet[l], tl) < 11 ? 0x410 : 0x41D;
}

int pair_0413_from_0422(const STROKEFET *fet) {
  const StrokeBox b0 = BoxOf(fet[0]), b1 = BoxOf(fet[1]);
  const bool barFirst = b0.maxY <= b1.maxY;
  const StrokeBox bar = barFirst ? b0 : b1;
  const STROKEFET &stem = fet[barFirst ? 1 : 0];
  const int top = X(stem, BoxOf(stem).top);
  // The stem must hang from the left part of the bar: for a bar from 10 to 69 the width is 60, so
  // its top may be up to 19 right of the bar's left end.
  return top - bar.minX <= 3 * (bar.maxX + 1 - bar.minX) / 10 + 1 ? 0x413 : Top();
}

int pair_043f_from_0440_2(const STROKEFET *fet) {
  const int top = Top();
  if (top != 0x43F && top != 0x41F) return top;
  // Bottoms at very different heights mean that one stroke descends: 41 or more gives 0x440, under
  // 30 gives 0x43F, and 30 to 40 keeps the top code.
  const int d = abs(BoxOf(fet[0]).maxY - BoxOf(fet[1]).maxY);
  if (d >= 41) return 0x440;
  return d < 30 ? 0x43F : top;
}

int pair_043f_from_0440_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int bot = BoxOf(s).bot;
  if (bot == 0 || bot == 11) return 0x440;
  const int a = TopmostIdx(s, 0, 5);
  const int b = a == 5 ? 0 : LowestIdx(s, a + 1, 5);
  const int q = TopmostIdx(s, b + 1, 9);
  const int d = LowestIdx(s, q + 1, 11);
  return Y(s, b) - Y(s, d) >= 30 ? 0x440 : 0x43F;
}

int pair_0423_from_0437_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = MaxAt(s, 0, 6, 40), b = MaxAt(s, 0, 6, 140);
  return b - a > 1 && BulgeDepth(s, a, b, 0) >= 0 ? 0x423 : 0x437;
}

int pair_0421_from_0415(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int a = MinAt(s, 2, 4, 50);
  if (X(s, a + 1) < X(s, a)) a++;
  int b = MinAt(s, 7, 10, 310);
  if (X(s, b - 1) < X(s, b)) b--;
  return BulgeDepth(s, a, b, 1) > 5 ? 0x415 : 0x421;
}

int pair_0441_from_0435_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = Lowest(s, 0, 2);
  const int b = Rightmost(s, a, a + 3);
  if (b <= 0 || SenseOf(s, b - 1, b, b + 1) > 0) return 0x441;
  const int q = Leftmost(s, 5, 9), d = Leftmost(s, 0, b);
  const int X0 = X(s, b) - X(s, q), W = X(s, d) - X(s, q);
  // Two ratio tests settle the clear cases first. With W = 20, X0 up to 30 gives 0x441 and 42 or
  // more gives 0x435; 31 to 41 goes on to the bulge test.
  if (13 * X0 < 20 * W) return 0x441;
  if (25 * W < 12 * X0) return 0x435;
  const int l = DistOf(s, 0, b);
  if (l <= 0) return 0x435;
  if (q <= b + 1) return 0x441;
  int h = 0;
  for (int i = b + 1; i <= q - 1; i++) {
    // l was checked above zero, so the division is defined. The first i seeds h, so an
    // all-negative run still yields its largest value.
    const int v = SenseOf(s, b, 0, i) / l;
    if (i == b + 1 || v > h) h = v;
  }
  return h >= 16 ? 0x435 : 0x441;
}

int pair_0430_from_0438_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = MinAt(s, 2, 5, 20), b = MinAt(s, 8, 11, 150);
  const int q = MaxAt(s, 0, a - 1, 110), d = MaxAt(s, a + 1, a + 5, 30);
  const KPOINTB m{static_cast<uint8_t>((X(s, b) + X(s, a)) / 2), static_cast<uint8_t>(Y(s, a))};
  const KPOINTB pd = Pt(s, d);
  auto turn = [&](int i) {
    const KPOINTB p = Pt(s, i);
    return vrkRecClockwiseB(&pd, &m, &p);
  };
  int mx = -32768, mn = 0;
  for (int i = q; i <= a; i++) mx = i == q || turn(i) > mx ? turn(i) : mx;
  for (int i = 0; i <= q; i++) mn = i == 0 || turn(i) < mn ? turn(i) : mn;
  // The smallest turn before q must stay under 68 percent of the largest one after it: with mx =
  // 100, mn = 60 gives 0x430 and 70 gives 0x438.
  return 25 * mn < 17 * mx ? 0x430 : 0x438;
}

int pair_0447_from_0443_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = Lowest(s, 7, 11);
  // A lowest point before the end is judged by its turn alone. A stroke that ends lowest goes
  // through the bulge tests below: first the tail, then the upper arc.
  if (a <= 10) return SenseOf(s, a - 1, a, a + 1) > 0 ? 0x443 : 0x447;
  const int b = Highest(s, 4, 6);
  int m = (a + b) / 2;
  if (a - m < 2) m = a - 2;
  if (BulgeDepth(s, m, a, 0) > 2) return 0x447;
  if (BulgeDepth(s, m, a, 1) > 2) return 0x443;
  const int q = Highest(s, 0, 3);
  int k = 0;
  if (BulgeDepth(s, q, b, 0, &k) < 0) return 0x447;
  int d1 = BulgeDepth(s, q, k, 0), d2 = BulgeDepth(s, k, b, 0);
  d1 = d1 < 0 ? 0 : d1;
  d2 = d2 < 0 ? 0 : d2;
  return d1 + d2 < 10 || Dir(s, b, a) < 250 ? 0x443 : 0x447;
}

// Weighs votes: m collects for 0x443 and Z for 0x446, and a tie returns def. For D = 30 with a not
// left of d, Y0 is 3; with t = 25, a final direction under 141 and o = 13, m is 3 + 2 - 2 = 3 and
// Z is 3, so def.
int pair_0443_from_0446(const STROKEFET *fet, int def) {
  const STROKEFET &s = fet[0];
  const int a = MaxAt(s, 0, 2, 155), b = MaxAt(s, 3, 6, 155);
  int k = 0;
  const int D = BulgeDepth(s, a, b, 0, &k);
  if (D < 0) return def;
  const int q = MinAt(s, 7, 10, 30), d = MinAt(s, q, 11, 90);
  int Y0 = D < 40 ? 1 : 0, Z = 0;
  if (X(s, a) < X(s, d)) {
    Z = (D > 60 ? 1 : 0) + 2 * (X(s, d) >= X(s, b) ? 1 : 0);
  } else {
    Y0 += 2;
    Z = D > 60 ? 1 : 0;
  }
  const int l = DistOf(s, b, q);
  if (l > 0) {
    const int t = SenseOf(s, b, q, k) / l;
    if (t <= 18) Y0 += 2;
    if (t > 40) Z += 2;
  }
  int m = Y0 + 2;
  if (Dir(s, q, 11) < 141) m -= 2;
  const int e2 = MaxAt(s, q - 1, q, 85);
  const int o = BulgeDepth(s, b, e2, 0);
  if (o < 0) {
    m += 2;
  } else if (o > 12) {
    Z += 3;
  } else if (o > 9) {
    Z += 2;
  } else if (o > 4) {
    Z += 1;
  } else {
    m += o > 1 ? 1 : 2;
  }
  if (Z < m) return 0x443;
  return m < Z ? 0x446 : def;
}

int pair_0408_from_0417(const STROKEFET *fet) {
  if (DeciderStrokeCount() != 1) return Top();
  const STROKEFET &s = fet[0];
  const int t = TopmostIdx(s, 0, 2, Ties::kLast);
  const int e = Y(s, t) < Y(s, 3) ? t + 1 : 4;
  const int a = LowestIdx(s, 6, 10);
  // A first point after the top lower than the foot: no bowl above it.
  if (Y(s, e) >= Y(s, a)) return 0x408;
  for (int i = e; i <= a - 1; i++) {
    if (LocalLeftmost(s, i) && ZeCorner(s, i)) return 0x417;
  }
  return 0x408;
}

// A stroke whose x does not grow over points 0 to 2 is searched from point 3, others from point 1
// or 2. Without a sharp left corner up to point 7 the top code is kept; this test does not choose
// between 0x408 and 0x406.
int pair_0417_from_0408_0406(const STROKEFET *fet) {
  if (DeciderStrokeCount() != 1) return Top();
  const STROKEFET &s = fet[0];
  const int c = X(s, 0) < X(s, 1) ? 0 : 1;
  const int a = X(s, c) >= X(s, 2) ? 3 : c + 1;
  for (int i = a; i <= 7; i++) {
    if (LocalLeftmost(s, i) && ZeCorner(s, i)) return 0x417;
  }
  return Top();
}

int pair_0415_from_0404(const STROKEFET *fet) {
  if (DeciderStrokeCount() != 2) return Top();
  const STROKEFET &s = fet[BoxOf(fet[0]).maxY > BoxOf(fet[1]).maxY ? 0 : 1];
  int j = 0;
  // Counts steps that turn by 10 degrees or less; more than three of them make the stroke straight
  // enough for 0x415. Starting at i = 0 compares with the step from point -1, read through P.
  for (int i = Y(s, 0) < Y(s, 1) ? 0 : 1; i <= 7; i++) {
    if (abs(Dir(s, i, i + 1) - Dir(s, i - 1, i)) <= 10) j++;
  }
  return j > 3 ? 0x415 : 0x404;
}

int pair_0490_from_0403(const STROKEFET *fet) {
  const int n = DeciderStrokeCount();
  if (n <= 1) return Top();
  StrokeBox box[3];
  const int boxes = n < 3 ? n : 3;
  for (int k = 0; k < boxes; k++) box[k] = BoxOf(fet[k]);
  int t = 0;
  for (int k = 1; k < boxes; k++) t = box[k].maxY < box[t].maxY ? k : t;
  int o = 0, m = 0;
  if (n == 2) {
    o = 1 - t;
    int k = 2;
    while (k <= 5 && !(Dir(fet[o], k, k + 1) > 245)) k++;
    m = k / 2;
  } else if (n == 3) {
    // Of three strokes, o is the one of the other two that ends higher, measured at its middle.
    // With more than three, o and m stay 0 and the topmost is sought among the strokes up to
    // kMaxFetStrokes.
    m = 6;
    if (t == 0) o = box[2].maxY < box[1].maxY ? 2 : 1;
    if (t == 1) o = box[2].maxY < box[0].maxY ? 2 : 0;
    if (t == 2) o = box[1].maxY <= box[0].maxY ? 1 : 0;
  } else {
    t = 0;
    for (int k = 1; k < n && k < kMaxFetStrokes; k++) {
      t = BoxOf(fet[k]).maxY < BoxOf(fet[t]).maxY ? k : t;
    }
  }
  const StrokeBox bt = BoxOf(fet[t]);
  const int d = Y(fet[o], m) - bt.maxY;
  // A mark that reaches down to the body's point gives 0x490 outright; a gap of 1 to 8 also needs
  // its lowest point more than 14 to the right.
  if (d < 1) return 0x490;
  return d < 9 && X(fet[t], bt.bot) - X(fet[o], m) > 14 ? 0x490 : Top();
}

int pair_043a_from_0445_2(const STROKEFET *fet) {
  const STROKEFET &s0 = fet[0], &s1 = fet[1];
  const int lo0 = X(s0, 0) < X(s0, 11) ? X(s0, 0) : X(s0, 11);
  const int hi0 = X(s0, 0) < X(s0, 11) ? X(s0, 11) : X(s0, 0);
  const bool fwd = X(s1, 1) < X(s1, 11);
  const int lo1 = fwd ? X(s1, 0) : X(s1, 11), hi1 = fwd ? X(s1, 11) : X(s1, 0);
  // End points that overlap in x are taken as strokes that cross, 0x445, so the shape tests below
  // see only separated strokes.
  if ((lo0 >= lo1 && lo0 < hi1) || (lo1 >= lo0 && lo1 < hi0)) return 0x445;
  const int f = TopmostIdx(s0, 0, 5);
  if (f == 0 && FirstStepDown(s0)) return 0x43A;
  const StrokeBox b = BoxOf(s0);
  if (abs(b.maxX - b.minX) <= 24 || f > 10) return 0x43A;
  return DirSpread(s0, f) >= 90 ? 0x445 : 0x43A;
}

// Ends in the same shape tests as pair_043a_from_0445_2 but looks at one stroke only: ending more
// than 10 right of the top gives 0x43A first.
int pair_0445_from_043a_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int b = TopmostIdx(s, 0, 5);
  if (X(s, 11) - X(s, b) > 10 || (b == 0 && FirstStepDown(s))) return 0x43A;
  const StrokeBox box = BoxOf(s);
  if (abs(box.maxX - box.minX) <= 24 || b > 10) return 0x43A;
  return DirSpread(s, b) >= 90 ? 0x445 : 0x43A;
}

// Accepts a stroke that is straight, or that bulges by at most 10 to either side after its early
// extreme point; returns 1 or 0, not a code.
int PAIR_confirm_Hs_1stk(const STROKEFET *stroke) {
  if (vrkIsStraightLine(stroke, 15)) return 1;
  const STROKEFET &s = *stroke;
  const int a = MaxAt(s, 1, 4, 160);
  if (BulgeDepth(s, a, 11, 1) > 10) return 0;
  const int d = BulgeDepth(s, a, 11, 0);
  return d < 0 || d <= 10 ? 1 : 0;
}

int pair_0433_from_0442_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int a = 4;
  for (int k = 2; k <= 5; k++) a = Y(s, k) > Y(s, a) ? k : a;
  const int q = SmallestOff(s, a + 1, 9, -100);
  if (q < 0) return Top();
  int e = X(s, q);
  for (int k = q; k <= 11; k++) e = X(s, k) > e ? X(s, k) : e;
  const int w = X(s, 0) - X(s, q);
  // w is how far the stroke backs left from its start. At w = 10 a later run to the right of 25
  // gives 0x442 and one of 30 gives 0x433.
  return w >= 8 && e - X(s, q) < 3 * w ? 0x442 : 0x433;
}

int pair_0407_from_0401(const STROKEFET *fet) {
  if (DeciderStrokeCount() != 3) return Top();
  int body = 0;
  for (int k = 1; k < 3; k++) body = BoxOf(fet[k]).maxY > BoxOf(fet[body]).maxY ? k : body;
  const STROKEFET &s = fet[body];
  const int t = TopmostIdx(s, 0, 4, Ties::kLast), r = LowestIdx(s, 9, 11);
  int sl = 0;
  if (!SlopeOf(X(s, r) - X(s, t), Y(s, r) - Y(s, t), 200, &sl)) return Top();
  const KPOINTB pt = Pt(s, t);
  auto d = [&](int k) { return k == t ? 0 : Off(sl, pt, s, k); };
  auto valley = [&](int k) { return d(k) < d(k + 1) && d(k) <= d(k - 1); };
  if (r - 1 <= t + 1) return 0x407;
  int m = -1;
  for (int k = t + 1; k < r - 1 && m < 0; k++) m = valley(k) ? k : -1;
  if (m < 0) return 0x407;
  int m2 = -1;
  const int end = r < 10 ? r : 10;
  for (int k = m + 2; k <= end && m2 < 0; k++) m2 = valley(k) ? k : -1;
  if (m2 < 0) return 0x407;
  // A middle ridge counts only if it rises more than 1000 above the lower valley: with valleys at
  // -1500 and -1200 it must exceed -500.
  const int floor = (d(m) < d(m2) ? d(m) : d(m2)) + 1000;
  for (int j = m + 1; j <= m2 - 1; j++) {
    if (d(j) > floor && d(j) > d(j + 1) && d(j) >= d(j - 1)) return 0x401;
  }
  return 0x407;
}

namespace {

// The stroke of the three (or two) whose centre lies lowest, the earliest
// of equals.
int BodyStroke(const STROKEFET *fet, int n) {
  int b = 0;
  for (int k = 1; k < n; k++) b = CentreY(fet[k]) > CentreY(fet[b]) ? k : b;
  return b;
}

}  // namespace

int pair_0402_from_040b_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[BodyStroke(fet, 2)];
  int u = TopmostIdx(s, 0, 2), start = u + 2;
  if (Y(s, 3) < Y(s, u)) {
    u = 3;
    start = 5;
  }
  if (start > 9) return Top();
  int b = -1;
  for (int k = start; k <= 9 && b < 0; k++) {
    if (Y(s, k - 1) < Y(s, k) && Y(s, k) >= Y(s, k + 1)) b = k;
  }
  if (b <= 0) return Top();
  for (int j = b + 2; j <= 10; j++) {
    if (Y(s, j - 1) < Y(s, j) && Y(s, j) >= Y(s, j + 1) && HookAt(s, j)) return 0x40B;
  }
  int sl = 0;
  if (!SlopeOf(X(s, u) - X(s, b), Y(s, u) - Y(s, b), 199, &sl)) return Top();
  // Entries up to b stay 0; BowlOrHook starts at b + 2 and so reads from b + 1.
  int d[13] = {};
  for (int k = b + 1; k <= 11; k++) d[k] = Off(sl, Pt(s, u), s, k);
  return BowlOrHook(d, b + 2, s, Y(s, b), 17);
}

int pair_0402_from_040b_3(const STROKEFET *fet) {
  const int body = BodyStroke(fet, 3);
  const STROKEFET &B = fet[body];
  for (int k = 5; k <= 10; k++) {
    if (Y(B, k - 1) <= Y(B, k) && Y(B, k) > Y(B, k + 1) && HookAt(B, k)) return 0x40B;
  }
  int high = 0;
  for (int k = 1; k < 3; k++) high = CentreY(fet[k]) < CentreY(fet[high]) ? k : high;
  // Finds the stroke that is neither the body nor the highest. If those two are the same, only the
  // body is skipped.
  int ref = 0;
  while (ref == body || (ref == high && high != body)) ref++;
  const STROKEFET &A = fet[ref];
  const int u = TopmostIdx(A, 0, 3), v = LowestIdx(A, 7, 11, Ties::kLast);
  int sl = 0;
  if (!SlopeOf(X(A, u) - X(A, v), Y(A, u) - Y(A, v), 199, &sl)) return Top();
  int d[13] = {};
  for (int k = 2; k <= 11; k++) d[k] = Off(sl, Pt(A, u), B, k);
  return BowlOrHook(d, 3, B, Y(A, v), 12);
}

// Returns 1 when the stroke comes back towards its stem: after the second top, the first local
// minimum of distance must be under three fifths of that top's distance. 4000 at the top and 2300
// at the minimum give 115 < 120, so 1; a minimum at y under 31 gives 0.
int confirm_043a_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int t = TopmostIdx(s, 0, 4);
  const int q = t + 2 > 5 ? t + 1 : SmallestOff(s, t + 2, 5, 60);
  int sl = 0;
  if (!SlopeOf(X(s, t) - X(s, q), Y(s, t) - Y(s, q), 200, &sl)) return 0;
  const KPOINTB pt = Pt(s, t);
  const int i = TopmostIdx(s, 6, 8);
  int d0 = 0, j = 0;
  if (Y(s, 9) < Y(s, i)) {
    d0 = Off(sl, pt, s, 9);
    j = 10;
  } else {
    d0 = Off(sl, pt, s, i);
    j = i + 1;
    if (j > 10) return 0;
  }
  for (int prev = d0; j <= 10; j++) {
    const int dj = Off(sl, pt, s, j);
    if (dj <= prev && dj < Off(sl, pt, s, j + 1)) {
      if (Y(s, j) < 31) return 0;
      return 5 * (dj / 100) < 3 * (d0 / 100) ? 1 : 0;
    }
    prev = dj;
  }
  return 0;
}

int pair_0436_from_0442_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  // With y growing downwards, a crest is a low point on the page and a trough a high one.
  auto crest = [&](int k) { return Y(s, k - 1) <= Y(s, k) && Y(s, k) > Y(s, k + 1); };
  auto trough = [&](int k) { return Y(s, k - 1) >= Y(s, k) && Y(s, k) < Y(s, k + 1); };
  auto first = [](int from, int to, auto test) {
    for (int k = from; k <= to; k++) {
      if (test(k)) return k;
    }
    return -1;
  };
  const int a = first(2, 5, crest);
  if (a < 0) return Top();
  const int b = first(a + 1, 7, trough);
  if (b < 0) return Top();
  const int q = first(b + 1, 9, crest);
  if (q < 0) return Top();
  const int d = first(q + 1, 10, trough);
  if (d < 0) return Top();
  if (Y(s, b) == Y(s, q)) return Top();
  const int sl = 100 * (X(s, b) - X(s, q)) / (Y(s, b) - Y(s, q));
  if (sl < -100 || sl > 40) return Top();
  const KPOINTB pb = Pt(s, b);
  auto e = [&](int k) { return Off(sl, pb, s, k); };
  for (int k = d + 1; k <= 10; k++) {
    // A later point must be a local minimum more than 350 below the distance at d to give 0x416;
    // otherwise 0x442.
    if (e(k) < e(d) - 350 && e(k) < e(k - 1) && e(k) < e(k + 1)) return 0x416;
  }
  return 0x442;
}

int pair_0433_from_0440_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = LowestIdx(s, 1, 5);
  int q = 0, r = 0;
  if (a + 1 < 10) {
    q = SmallestOff(s, a + 1, 9, -100);
    r = q + 1 > 10 ? 11 : RightmostIdx(s, q + 1, 11, Ties::kLast);
  } else {
    r = RightmostIdx(s, 1, 11, Ties::kLast);
  }
  int sl = 0;
  // The differences are swapped against the stem tests: this is dy over dx, the form OffY takes. A
  // line to the right that bows by 900 or more is 0x440.
  if (!SlopeOf(Y(s, q) - Y(s, r), X(s, q) - X(s, r), 200, &sl)) return Top();
  for (int k = q + 1; k < r; k++) {
    if (abs(OffY(sl, Pt(s, q), s, k)) >= 900) return 0x440;
  }
  return 0x433;
}

int pair_0433_from_0440_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[BoxOf(fet[0]).maxY <= BoxOf(fet[1]).maxY ? 0 : 1];
  const int q = LeftmostIdx(s, 0, 2), r = RightmostIdx(s, 9, 11);
  int sl = 0;
  if (!SlopeOf(Y(s, q) - Y(s, r), X(s, q) - X(s, r), 200, &sl)) return Top();
  for (int k = q; k <= r - 1; k++) {
    if (abs(OffY(sl, Pt(s, q), s, k)) > 1000) return 0x440;
  }
  return 0x413;
}

int pair_0423_from_0425(const STROKEFET *fet) {
  return BoxOf(fet[1]).maxY <= 64 ? 0x423 : 0x425;
}

int pair_0430_from_0441(const STROKEFET *fet) {
  if (DeciderStrokeCount() != 1) return Top();
  const STROKEFET &s = fet[0];
  const int a = LeftmostIdx(s, 0, 6);
  // Looks for a sharp local top left of the end point, where the stroke folds back downwards.
  for (int b = a + 1; b <= 10; b++) {
    const bool dip = Y(s, b) <= 80 && Y(s, b - 1) >= Y(s, b) && Y(s, b) <= Y(s, b + 1);
    if (dip && X(s, b) < X(s, 11) && abs(Corner(s, b - 1, b, b + 1)) > 89) return 0x430;
  }
  return Top();
}

int confirm_0436_0442_0448_0449_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  // Each search runs from its start to point 10 and gives 0 when it fails,
  // so the next one starts at point 1.
  auto next = [&](int from, bool falling) {
    for (int k = from; k <= 10; k++) {
      if (falling ? Y(s, k) > Y(s, k + 1) : Y(s, k + 1) > Y(s, k)) return k;
    }
    return 0;
  };
  const int u = TopmostIdx(s, 0, 2);
  const int m = next(u + 1, true), e = next(m + 1, false);
  const int f = next(e + 1, true), g = next(f + 1, false);
  const int h = g + 1 > 11 ? 0 : LowestIdx(s, g + 1, 11);
  const int w = Corner(s, m - 1, m, m + 1), D = Corner(s, e - 1, e, e + 1);
  // Without a usable turn at the first foot the 0x448 and 0x449 test is skipped, and a turn at e
  // hands over to pair_0436_from_0442_1.
  if (w <= 0 || w >= 165) return D >= 1 && D <= 169 ? pair_0436_from_0442_1(fet) : Top();
  const bool end = h == 11 || Corner(s, h - 1, h, h + 1) >= 0;
  return end && Y(s, h) - Y(s, f) <= -5 ? 0x448 : 0x449;
}

int pair_042c_from_044a_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  if (abs(X(s, 1) - X(s, 0)) <= 5) return 0x42C;
  // f is how far the stroke bends at point 1. Corners of 110 and 178 give bends of 70 and 2, 68
  // apart, so 0x44A; 120 and 175 give 55 and stay 0x42C.
  const int f = 180 - Corner(s, 0, 1, 2);
  if (f <= 30) return 0x42C;
  return abs((180 - Corner(s, 1, 2, 3)) - f) > 61 ? 0x44A : 0x42C;
}

}  // namespace hwr
