// Deciders of the symbol group: colon, semicolon and exclamation marks
// against one another, the broken bar, the inverted question mark, the comma,
// the vertical bar, and the checks of #, ?, !, * and \ by their strokes.
#include <stdlib.h>

#include <initializer_list>

#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Height and width plus 1: both end rows count.
int H1(const STROKEFET &s) {
  return BoxOf(s).height() + 1;
}

int Slope(const STROKEFET &s, int a, int b) {
  const KPOINT pa{static_cast<int16_t>(X(s, a)), static_cast<int16_t>(Y(s, a))};
  const KPOINT pb{static_cast<int16_t>(X(s, b)), static_cast<int16_t>(Y(s, b))};
  return vrkGetXDistSlope(&pa, &pb);
}

// A failed search counts as no bulge, so callers can add the two sides without a check.
int Bulge(const STROKEFET &s, int f, int l, int side) {
  int at = 0, depth = 0;
  return vrkGetMaxCurvePointB(s.points, f, l, side, &at, &depth) ? depth : 0;
}

}  // namespace

// A colon needs a low second mark, two straight marks and slopes at most 39 apart; failing one of
// these gives the semicolon.
int pair_colon_from_semicolon(const STROKEFET *fet) {
  if (H1(fet[1]) <= 39 && IsStraightLineY(&fet[0], 1) && IsStraightLineY(&fet[1], 1) &&
      abs(Slope(fet[0], 0, 11) - Slope(fet[1], 0, 11)) <= 39) {
    return ':';
  }
  return ';';
}

// A straight second stroke keeps the current first candidate, whatever it is.
int pair_semicolor_from_a1(const STROKEFET *fet) {
  return IsStraightLineY(&fet[1], 1) ? _ucMinModels[0] : ';';
}

int pair_semicolon_from_colon(const STROKEFET *fet) {
  const STROKEFET &s = fet[1];
  const int maxX = BoxOf(s).maxX;
  // A straight lower mark that ends at its right edge, or one unit short of it, has no tail to the
  // left.
  if (IsStraightLineY(&s, 1) && (X(s, 11) == maxX || X(s, 11) == maxX - 1)) return ':';
  const int h = H1(s);
  // Tall lower marks are tails at once; from 16 to 35 the mark must exceed one and a half times
  // the upper one. A height of 30 against 19 gives 57 < 60 and a semicolon, against 20 it gives 60
  // < 60 and the candidate stays.
  if (h > 35 || (h > 15 && 3 * H1(fet[0]) < 2 * h)) return ';';
  return _ucMinModels[0];
}

// Accepts an overall slope with a size of 35 to 140. Unless the stroke passes both straightness
// tests, each of its segments must also stay within 100 of that slope. kNoCode rejects the
// candidate.
int confirm_symbol_slash(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = Slope(s, 11, 0);
  if (!(IsStraightLineY(fet, 3) && IsStraightLineX(fet, 3))) {
    for (int k = 0; k < 11; k++) {
      if (abs(Slope(s, k, k + 1) - a) > 100) return kNoCode;
    }
  }
  return abs(a) > 140 || abs(a) <= 34 ? kNoCode : _ucMinModels[0];
}

int pair_colon_from_emark(const STROKEFET *fet) {
  // The extremes are written through the const pointer, so the array behind it must be modifiable.
  GetMinMaxValue(const_cast<STROKEFET *>(fet), 2);
  const int h0 = H1(fet[0]), h1 = H1(fet[1]);
  // A first mark of 20 to 34 is a dot only if it is less than twice the second: 30 against 16
  // gives a colon, 30 against 15 keeps the candidate.
  if (h0 <= 19 || (h0 >= 20 && h0 <= 34 && h0 < 2 * h1)) return ':';
  return _ucMinModels[0];
}

// Mirrors pair_colon_from_emark with the strokes swapped, and with a middle range that reaches up
// to 39.
int pair_colon_from_a1(const STROKEFET *fet) {
  const int h0 = H1(fet[0]), h1 = H1(fet[1]);
  if (h1 <= 19 || (h1 >= 20 && h1 <= 39 && h1 < 2 * h0)) return ':';
  return _ucMinModels[0];
}

int pair_brokenbar_from_emark(const STROKEFET *fet) {
  // The lower part must be under three fifths of the upper to be a dot: 35 against 60 gives '!',
  // while 36 is exactly three fifths and gives the broken bar.
  return 5 * H1(fet[1]) < 3 * H1(fet[0]) ? '!' : 0xA6;
}

int pair_brokenbar_from_a1(const STROKEFET *fet) {
  return 5 * H1(fet[0]) < 3 * H1(fet[1]) ? 0xA1 : 0xA6;
}

int pair_invquestion_from_semicolon(const STROKEFET *fet) {
  // The cast reads the result as a signed 16-bit value, so turns in the negative sense compare
  // below -45.
  return static_cast<int16_t>(SenseOf(fet[1], 6, 8, 10)) < -45 ? 0xBF : ';';
}

// Decides by the height of the whole ink and ignores the stroke features. Up to 30 is a comma, as
// is ink that is absent or has fewer than two points; taller ink keeps the first candidate.
int pair_comma_from_confused_char(const INKC *ink, const STROKEFET *) {
  int n = ink != nullptr ? ink->nPoint : 0;
  if (n > kMaxInkCPoints) n = kMaxInkCPoints;
  if (n < 2) return ',';
  int lo = ink->points[0].y, hi = lo;
  for (int i = 1; i < n; i++) {
    if (ink->points[i].y < lo) lo = ink->points[i].y;
    if (ink->points[i].y > hi) hi = ink->points[i].y;
  }
  return hi - lo <= 30 ? ',' : _ucMinModels[0];
}

int pair_verticalbar_from_brackets(const STROKEFET *fet, int code) {
  const STROKEFET &s = fet[0];
  // Both sides are added, so a slight S counts against the bar as much as a single bow does.
  if (Bulge(s, 0, 11, 1) + Bulge(s, 0, 11, 0) > 6) return code;
  // topIdx and botIdx are read next and must match the current points.
  GetMinMaxValue(const_cast<STROKEFET *>(fet), 1);
  const int a = DirOf(s, s.topIdx, s.botIdx);
  // The windows reach 19 to either side of 270 and 90, so a bar may be drawn upwards or downwards.
  return (a >= 251 && a <= 289) || (a >= 71 && a <= 109) ? 0x7C : code;
}

int confirm_symbol_sharp(const STROKEFET *fet) {
  int bars[4], posts[4], nb = 0, np = 0;
  for (int k = 0; k < 4; k++) {
    const StrokeBox b = BoxOf(fet[k]);
    // A stroke as wide as it is high counts as a post.
    if (b.width() > b.height()) {
      if (nb < 4) bars[nb++] = k;
    } else if (np < 4) {
      posts[np++] = k;
    }
  }
  if (nb != 2 || np != 2) return kNoCode;
  // The later stroke wins ties for the lower bar and the right post.
  const int upper = Y(fet[bars[1]], 0) < Y(fet[bars[0]], 0) ? bars[1] : bars[0];
  const int lowerBar = upper == bars[0] ? bars[1] : bars[0];
  const int left = X(fet[posts[1]], 0) < X(fet[posts[0]], 0) ? posts[1] : posts[0];
  const int right = left == posts[0] ? posts[1] : posts[0];
  const StrokeBox ub = BoxOf(fet[upper]), lb = BoxOf(fet[lowerBar]);
  const StrokeBox lp = BoxOf(fet[left]), rp = BoxOf(fet[right]);
  // The left ends of the two bars may be at most 49 apart.
  if (abs(ub.minX - lb.minX) > 49) return kNoCode;
  for (int bar : {upper, lowerBar}) {
    const STROKEFET &s = fet[bar];
    // Direction is tracked from point 1, so a hook in the first segment is ignored. Equal x counts
    // as rising.
    bool rising = X(s, 2) >= X(s, 1);
    int changes = 0;
    for (int k = 2; k < 11; k++) {
      const bool r = X(s, k + 1) >= X(s, k);
      if (r != rising) changes++;
      rising = r;
    }
    // One reversal is tolerated; a bar that turns back twice is a zigzag.
    if (changes > 1) return kNoCode;
    const StrokeBox b = BoxOf(s);
    // The bar has to start left of the left post's right edge and end right of the right post's
    // left edge, so that it reaches across both.
    if (!(b.minX < lp.maxX && rp.minX < b.maxX)) return kNoCode;
  }
  // The left post must rise above the whole upper bar, while the right one need only start above
  // that bar's bottom edge. Both must reach below the lower bar.
  if (lp.minY < ub.minY && lp.maxY > lb.maxY && rp.minY < ub.maxY && rp.maxY > lb.maxY) return '#';
  return kNoCode;
}

int confirm_symbol_question(const STROKEFET *fet) {
  const StrokeBox b0 = BoxOf(fet[0]), b1 = BoxOf(fet[1]);
  const int H = b1.maxY - b0.minY;
  if (7 * b0.height() > 10 * H || 10 * H < 3 * b1.height() || b0.maxY > b1.minY) return kNoCode;
  const int w1 = b1.width();
  const int dx = b1.maxX - b0.minX;
  // The diagonal from the body's top left to the dot's bottom right must be at least the dot's
  // width times the square root of 2. With width 10 and dx 10, H of 9 gives 181 < 200 and fails, H
  // of 10 passes. Dots of width 1 or less skip the test.
  if (w1 * w1 > 1 && dx * dx + H * H < 2 * w1 * w1) return kNoCode;
  const int s0 = b0.width() > b0.height() ? b0.width() : b0.height();
  const int s1 = b1.width() > b1.height() ? b1.width() : b1.height();
  // The halving drops the fraction: a body of 41 allows a dot of up to 19.
  return s0 / 2 > s1 ? '?' : kNoCode;
}

int confirm_symbol_emark(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  // The recorded direction starts as rising.
  int dir = 1, changes = 0;
  for (int k = 1; k < 11; k++) {
    const int dx = X(s, k + 1) - X(s, k);
    // Steps of 2 or less are taken as jitter. As the direction starts as rising, a stroke that
    // goes right and then left has one change and passes, but left and then right makes two and
    // fails.
    if (abs(dx) > 2 && (dx > 0) != (dir > 0)) {
      changes++;
      dir = dx;
    }
  }
  if (changes > 1) return kNoCode;
  const StrokeBox b0 = BoxOf(fet[0]), b1 = BoxOf(fet[1]);
  if (b0.maxY > b1.minY) return kNoCode;
  const int s0 = b0.width() > b0.height() ? b0.width() : b0.height();
  const int s1 = b1.width() > b1.height() ? b1.width() : b1.height();
  // Keeps the current first candidate instead of naming '!', so the same shape test can serve
  // whichever code is in slot 0.
  return s1 < s0 / 2 ? _ucMinModels[0] : kNoCode;
}

int confirm_symbol_star(const STROKEFET *fet) {
  int L = -1, R = -1;
  for (int k = 0; k < 3; k++) {
    const StrokeBox b = BoxOf(fet[k]);
    // Strokes flatter than six tenths of their width are taken for the horizontal one: at width 50
    // the height must reach 30 to take part.
    if (10 * b.height() < 6 * b.width()) continue;
    if (L < 0) {
      L = k;
    } else if (X(fet[k], 0) < X(fet[L], 0)) {
      L = k;
    } else if (R < 0 || X(fet[k], 0) > X(fet[R], 0)) {
      R = k;
    }
  }
  // The two slanted strokes must swap sides: L starts more than 24 left of R and ends more than 24
  // right of it.
  if (L >= 0 && R >= 0 && X(fet[R], 0) - X(fet[L], 0) > 24 && X(fet[L], 11) - X(fet[R], 11) > 24) {
    return '*';
  }
  return kNoCode;
}

// Looks along the stroke for an x minimum, then a maximum, then another minimum. All three make
// the curly bracket, fewer the round one. The answer is stored in slot 0 as well as returned.
int LoundRB_from_CenterRB(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int i = -1, j = -1, k = -1;
  for (int n = 2; n <= 5 && i < 0; n++) {
    if (X(s, n - 1) > X(s, n) && X(s, n) < X(s, n + 1)) i = n;
  }
  // The test of i comes before the points are read, so an i of -1 is not used as an index.
  // Stopping at 10 keeps n + 1 on the last point.
  for (int n = i; i >= 0 && n <= 10 && j < 0; n++) {
    if (X(s, n - 1) < X(s, n) && X(s, n) > X(s, n + 1)) j = n;
  }
  for (int n = j; j >= 0 && n <= 10 && k < 0; n++) {
    if (X(s, n - 1) > X(s, n) && X(s, n) <= X(s, n + 1)) k = n;
  }
  const int r = k >= 0 ? '}' : ')';
  _ucMinModels[0] = static_cast<uint16_t>(r);
  return r;
}

// The mirror image of LoundRB_from_CenterRB: maximum, minimum, maximum. It overwrites slot 0 too.
int LoundLB_from_CenterLB(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int i = -1, j = -1, k = -1;
  for (int n = 2; n <= 5 && i < 0; n++) {
    if (X(s, n - 1) < X(s, n) && X(s, n) > X(s, n + 1)) i = n;
  }
  for (int n = i; i >= 0 && n <= 10 && j < 0; n++) {
    if (X(s, n - 1) > X(s, n) && X(s, n) < X(s, n + 1)) j = n;
  }
  for (int n = j; j >= 0 && n <= 10 && k < 0; n++) {
    if (X(s, n - 1) < X(s, n) && X(s, n) > X(s, n + 1)) k = n;
  }
  const int r = k >= 0 ? '{' : '(';
  _ucMinModels[0] = static_cast<uint16_t>(r);
  return r;
}

int pair_c_C_LoundLB(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  // Measures how far the start hangs over the leftmost part of the curve. Up to 39 with a start
  // towards larger y is a bracket, above 60 with a start towards smaller y is a 'c', and overhangs
  // of 40 to 60 keep the candidate.
  const int d = X(s, 0) - X(s, LeftmostIdx(s, 4, 7));
  if (d <= 39 && Y(s, 0) < Y(s, 1)) return '(';
  if (d > 60 && Y(s, 0) > Y(s, 1)) return 'c';
  return _ucMinModels[0];
}

int pair_smallB_from_LoundLB(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int m = LeftmostIdx(s, 4, 7);
  // A wide enough turn at the leftmost point settles '<' before the arms are measured.
  if (TurnAt(s, 0, m, 11) >= 96) return '<';
  // Bulges that do not lie on the negative side count as missing.
  int side = 0;
  const int e0 = EPAIR_GetMiddlePoint(&s, 0, m, &side);
  const int e = side ? e0 : -1;
  const int f0 = EPAIR_GetMiddlePoint(&s, m, 11, &side);
  const int f = side ? f0 : -1;
  // Both arms must bow, either both above 135 or one above 200 with the other merely present.
  // These are unscaled values from EPAIR_GetMiddlePoint: 100 and 210 give '(', 130 and 150 give
  // '<', and a missing arm at -1 rules the bracket out.
  if ((e > 135 && f > 135) || (e >= 0 && f > 200) || (f >= 0 && e > 200)) return '(';
  return '<';
}

}  // namespace hwr
