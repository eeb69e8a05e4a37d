// Deciders of the lower-case group: letters told apart by where a stroke
// turns, how far it runs back and how its ends lie.
#include <stdlib.h>

#include <initializer_list>

#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

// The pairwise ink record: no step of the engine fills it.
INKC _pairInk;

namespace {

// First point i in first..last with y(i-1) > y(i) <= y(i+1), -1 when none.
template <typename Y>
int FirstRiseEnd(int first, int last, Y y) {
  // A level run counts at its first point, since only the step before has to be strict. The test
  // reads i - 1 and i + 1, so callers keep first above 0 and last below the final point.
  for (int i = first; i <= last; i++) {
    if (y(i - 1) > y(i) && y(i) <= y(i + 1)) return i;
  }
  return -1;
}

int StepLeftFrom(int i, int last) {
  for (int k = i; k < last; k++) {
    if (ResampledPt(0, k + 1).x < ResampledPt(0, k).x) return 1;
  }
  return 0;
}

// Topmost resampled point of stroke 0 among first..last, the later of equals.
int ResampledTopLast(int first, int last) {
  int best = first;
  for (int k = first + 1; k <= last; k++) {
    if (ResampledPt(0, k).y <= ResampledPt(0, best).y) best = k;
  }
  return best;
}

}  // namespace

int pair_i_from_j_1(const STROKEFET *fet) {
  // The body is the stroke that ends lower, whichever was written first; on a tie the second
  // stroke is taken.
  const STROKEFET &s = Y(fet[1], 11) >= Y(fet[0], 11) ? fet[1] : fet[0];
  int a = -1;
  for (int k = 3; k <= 10; k++) {
    if (X(s, k + 1) < X(s, k)) {
      a = k;
      break;
    }
  }
  // A turn left that starts at point 10 has only one segment behind it, too little to measure a
  // hook.
  if (a < 0 || a == 10) return 'i';
  const int d = X(s, 11) - X(s, a + 1);
  // An early turn needs a longer hook: from point 7 or before, the end has to lie more than 10
  // further left, while after a later turn more than 4 is enough.
  return (a + 1 <= 7 ? d < -10 : d < -4) ? 'j' : 'i';
}

// Looks for a run right followed by a step left, the lower bowl of an 's'. The first segment is
// left out, so a hook at the very start does not count.
int pair_c_from_s_4(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  bool right = false;
  for (int k = 1; k < 11; k++) {
    const int dx = X(s, k + 1) - X(s, k);
    if (dx > 0) right = true;
    if (right && dx < 0) return 's';
  }
  return 'c';
}

int pair_c_from_l_3(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const StrokeBox b = BoxOf(s);
  const int yL = Y(s, LeftmostIdx(s, 0, 11));
  // The leftmost point has to sit more than a third of the height above the bottom, and the box
  // must not be too slim: at height 60, that means 21 or more above the bottom and a width of at
  // least 11.
  return 3 * (b.maxY - yL) > b.height() && b.height() < 6 * b.width() ? 'c' : 'l';
}

// Reads the resampled points, so ResampleFor has to run first. It starts from the topmost of the
// first four points, goes down, and finds where the next climb ends. A climb ending no more than
// 15 right of the start closes a bowl and means 'g'. Without a climb the stored top code is
// returned unchanged.
int confirm_y_resampled() {
  int top = 0;
  for (int k = 1; k <= 3; k++) {
    if (ResampledPt(0, k).y < ResampledPt(0, top).y) top = k;
  }
  const int i = FirstRiseEnd(top + 1, 13, [](int k) { return ResampledPt(0, k).y; });
  if (i < 0) return _ucMinModels[0];
  return ResampledPt(0, i).x - ResampledPt(0, 0).x <= 15 ? 'g' : 'y';
}

// Works on the stroke's own points and needs no resampling. Unlike the resampled test it answers
// 'y' when no climb is found, and a climb that ends at point 2 is 'g' at any width.
int confirm_y(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int i = FirstRiseEnd(2, 5, [&](int k) { return Y(s, k); });
  if (i < 0) return 'y';
  return X(s, i) - X(s, 0) <= 15 || i == 2 ? 'g' : 'y';
}

int pair_a_from_d_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = LowestIdx(s, 0, 5);
  // The point after the bottom that stands above all the points from the
  // bottom on; 0 when the stroke never rises again.
  int c = a < 9 ? TopmostIdx(s, a + 1, 9) : 0;
  if (Y(s, c) >= Y(s, a)) c = 0;
  // With c at 0 the difference is 0 and the answer is 'a'; a 'd' needs the second top to lie more
  // than 22 below the start.
  return Y(s, c) - Y(s, 0) > 22 ? 'd' : 'a';
}

int pair_e_from_l(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = TopmostIdx(s, 0, 10);
  return a <= 1 || Y(s, 11) - Y(s, 0) <= 13 ? 'l' : 'e';
}

// Tests whether the stroke is back near its start by point 3. When it is not, the stored top code
// is returned, so callers can ask it under different letters.
int confirm_q(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int dx = X(s, 3) - X(s, 0), dy = Y(s, 0) - Y(s, 3);
  return dx >= -13 && dx <= 4 && dy >= -15 && dy <= 8 ? 'q' : _ucMinModels[0];
}

int pair_p_from_r_1(const STROKEFET *fet) {
  return X(fet[0], 11) - X(fet[0], 0) > 14 ? 'r' : 'p';
}

int pair_p_from_n_1(const STROKEFET *fet) {
  return X(fet[0], 11) - X(fet[0], 0) > 9 ? 'n' : 'p';
}

int pair_f_from_t_1(const STROKEFET *fet) {
  // The stem is the stroke that starts higher; a tie takes stroke 0.
  const STROKEFET &s = Y(fet[1], 0) < Y(fet[0], 0) ? fet[1] : fet[0];
  const int d = X(s, 0) - X(s, LeftmostIdx(s, 0, 3));
  int low = X(s, 0);
  for (int k : {8, 9, 10}) {
    if (X(s, k) < low) low = X(s, k);
  }
  // The hook at the top has to exceed 10 and also beat the tail at the foot: a hook of 12 against
  // a tail of 8 gives 12 > 9 and 'f', against a tail of 11 it gives 't'.
  return d > 10 && d > X(s, 11) - low + 1 ? 'f' : 't';
}

// Answers a penalty for the distance, not a letter: 500 when the last two segments of the stem run
// down and more than 20 to the left.
int PAIR_confirm_2stk_t_1(const STROKEFET *fet) {
  const STROKEFET &s = Y(fet[0], 0) >= Y(fet[1], 0) ? fet[1] : fet[0];
  return X(s, 11) < X(s, 9) && Y(s, 11) > Y(s, 9) && X(s, 9) - X(s, 11) > 20 ? 500 : 0;
}

int pair_t_from_z_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int l = LeftmostIdx(s, 0, 3), r = RightmostIdx(s, 0, 3);
  return abs(X(s, r) - X(s, l)) < abs(Y(s, r) - Y(s, l)) ? 't' : 'z';
}

int pair_f_from_z_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  return Y(s, 0) - Y(s, TopmostIdx(s, 0, 5)) > 20 ? 'f' : 'z';
}

int pair_h_from_k_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  // The later of equal tops is taken, so that the walk left starts where the stroke leaves the
  // top.
  const int i = TopmostIdx(s, 6, 11, Ties::kLast);
  if (i > 9) return 'h';
  int total = 0;
  for (int k = i; k < 10; k++) {
    const int left = X(s, k) - X(s, k + 1);
    // The run left ends at the first step of 2 or less: steps of 4, 3 and 1 add up to 7 and give
    // 'k', while a lone step of 4 is not enough.
    if (left <= 2) break;
    total += left;
  }
  return total > 4 ? 'k' : 'h';
}

// Needs resampled points. The first two tops have to differ in height by more than 20 before the
// tail is looked at; with no top found both entries stay -1, the difference is 0 and the top code
// stands.
int pair_k_from_n_5() {
  int tops[2] = {-1, -1}, found = 0;
  for (int i = 1; i <= 22 && found < 2; i++) {
    const int y = ResampledPt(0, i).y;
    if (y < ResampledPt(0, i - 1).y && y < ResampledPt(0, i + 1).y) tops[found++] = y;
  }
  if (abs(tops[0] - tops[1]) <= 20) return _ucMinModels[0];
  const int i = ResampledTopLast(13, 23);
  // The limit of 21 leaves at least one segment between the top and point 22 in which a step left
  // can show.
  return i <= 21 && StepLeftFrom(i, 22) ? 'k' : _ucMinModels[0];
}

int pair_k_from_h_6() {
  const int i = ResampledTopLast(17, 23);
  return i <= 21 && StepLeftFrom(i, 22) ? 'k' : _ucMinModels[0];
}

// One inner bottom that lies strictly below both neighbours is enough for 'm'; a bottom spread
// over two equal points does not count.
int pair_m_from_n_6(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  for (int i = 1; i <= 10; i++) {
    if (Y(s, i - 1) < Y(s, i) && Y(s, i) > Y(s, i + 1)) return 'm';
  }
  return 'n';
}

// The limit here is 25, against 31 in pair_h_from_n_2, so between them the letter already on top
// stays: a drop of 28 keeps 'h' when asked from 'h' and 'n' when asked from 'n'.
int pair_n_from_h_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  return Y(s, TopmostIdx(s, 6, 11)) - Y(s, 0) > 25 ? 'h' : 'n';
}

int pair_h_from_n_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  return Y(s, TopmostIdx(s, 6, 11)) - Y(s, 0) <= 31 ? 'n' : 'h';
}

int pair_b_from_h_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int e = LowestIdx(s, 4, 8);
  int w = BoxOf(s).width() / 2;
  // The end has to come back to within half the width of the low point, but no more than 24: a
  // width of 60 would allow 30 and is cut to 24.
  if (w > 24) w = 24;
  return X(s, 11) - X(s, e) < w ? 'b' : 'h';
}

int pair_r_from_h_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int v = Y(s, 11);
  // If the stroke ends in an upward flick, the height is taken from the last bottom among points 8
  // to 10, so the flick does not make the leg look short. If none is found the end itself counts.
  if (Y(s, 11) < Y(s, 10)) {
    if (Y(s, 10) > Y(s, 9)) {
      v = Y(s, 10);
    } else if (Y(s, 9) > Y(s, 8)) {
      v = Y(s, 9);
    } else if (Y(s, 8) > Y(s, 7)) {
      v = Y(s, 8);
    }
  }
  return v <= 59 ? 'r' : 'h';
}

int pair_r_from_n_1(const STROKEFET *fet) {
  return pair_r_from_h_1(fet) == 'h' ? 'n' : 'r';
}

int pair_a_from_q(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const StrokeBox box = BoxOf(s);
  const int h = box.height();
  const int i = LeftmostIdx(s, 0, 11);
  int v;
  // Where the stroke goes down after its leftmost point, the walk follows it to the foot of that
  // descent, at point 7 at the latest; v then marks where the bowl ends and the tail is measured
  // from.
  if (i > 6 || Y(s, i + 1) < Y(s, i)) {
    v = Y(s, i);
  } else {
    int k = i;
    while (k < 7 && Y(s, k + 1) >= Y(s, k)) k++;
    v = Y(s, k);
  }
  const int b = abs(Y(s, box.bot) - v);
  // The tail has to reach a third of the height, and three sevenths in a box wider than tall: at
  // height 70, a tail of 25 passes in a box 60 wide but gives 'a' in one 80 wide, where 30 is
  // needed.
  if (b < h / 3 || box.bot > 9 || (h < box.width() && b < 3 * h / 7)) return 'a';
  return 'q';
}

int pair_c_from_o_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  return Y(s, 0) - Y(s, 11) > BoxOf(s).height() / 3 ? 'c' : 'o';
}

int pair_c_from_r_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  return X(s, 0) - BoxOf(s).minX <= 3 ? 'r' : 'c';
}

int pair_d_from_a_1(const STROKEFET *fet) {
  int at = 0, depth = 0;
  if (vrkGetMaxCurvePointB(fet[0].points, 0, 3, 1, &at, &depth) && depth > 10) return 'a';
  return 'd';
}

int pair_v_from_r_1(const STROKEFET *fet, int) {
  const STROKEFET &s = fet[0];
  const int a = FarthestIdx(s, 3, 9, Pt(s, 0), 0, false);
  const int b = FarthestIdx(s, 9, 11, Pt(s, 0), 150, true);
  int at = 0, depth = 0;
  // A bend of up to 3 is nearly straight and means 'v', one above 11 means 'r'; the turn at a
  // decides between them. The search range of 3 to 9 for a keeps a - 2 and a + 2 inside the
  // stroke.
  if (a < 0 || b < 0 || !vrkGetMaxCurvePointB(s.points, a, b, 1, &at, &depth) || depth <= 3) {
    return 'v';
  }
  if (depth > 11) return 'r';
  return SenseOf(s, a - 1, a, a + 1) > 0 || abs(TurnAt(s, a - 2, a, a + 2)) > 160 ? 'r' : 'v';
}

int PAIR_confirm_2stk_k(const STROKEFET *fet) {
  return PAIR_IsCLikeShape(fet[1].points, 0, 11, 16) ? 0 : 1000;
}

int PAIR_confirm_2stk_t(const STROKEFET *fet) {
  return vrkIsStraightLine(&fet[0], 20) ? 0 : 1000;
}

int pair_g_from_q_1(const VRKRC *rc, const INKC *ink, const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int b = LowestIdx(s, 0, 11);
  if (b <= 9) {
    int16_t sum = 0;
    for (int k = b; k <= 9; k++) {
      // The differences cancel in pairs, so the sum is the direction out of the bottom less that
      // of the last segment: 80 at the bottom and 20 at the end give 60, above the limit of 50.
      sum = static_cast<int16_t>(
          static_cast<uint16_t>(sum + DirOf(s, k, k + 1) - DirOf(s, k + 1, k + 2)));
    }
    if (X(s, b - 1) <= X(s, b) || sum <= 50) {
      return DirOf(s, b, b - 1) < DirOf(s, b, b + 1) ? 'g' : 'q';
    }
  } else if (X(s, b - 1) - X(s, 11) <= 10) {
    return 'q';
  }
  const int r = pair_g_from_s_1_resampled(rc, ink, fet);
  // An undecided g/s test hands back the stored top code; if that is 'q', it is turned into 'g'
  // here, while an 's' passes through.
  return r == 'q' ? 'g' : r;
}

// Collects points for 's' in D and for 'g' in E from the start gap, the turn at h, the bottom o
// and the run right after it, then compares them. A leftmost point at the start leaves the top
// code, and a clockwise turn at the leftmost point settles 'g' at once.
int pair_g_from_s_1_resampled(const VRKRC *rc, const INKC *ink, const STROKEFET *fet) {
  ResampleFor(rc, ink, true);
  auto R = [](int k) { return ResampledPt(0, k); };
  int t = 0;
  for (int k = 1; k <= 12; k++) {
    if (R(k).x < R(t).x) t = k;
  }
  if (t == 0) return _ucMinModels[0];
  KPOINT a = R(t - 1), b = R(t), c = R(t + 1);
  if (vrkRecClockwise(&a, &b, &c) > 0) return 'g';
  int D = 0, E = 0;
  int h = 0;
  for (int j = t + 1; j <= 18 && h == 0; j++) {
    if (R(j - 1).y < R(j).y) continue;
    // A level top is followed to its last point, and h is set only if the stroke then goes down
    // again.
    int e = j;
    while (e + 1 <= 23 && R(e + 1).y == R(j).y) e++;
    if (e + 1 <= 23 && R(e + 1).y > R(j).y) h = e;
  }
  int o = 0;
  for (int k = 15; k <= 22; k++) {
    if (R(k).y > R(o).y) o = k;
  }
  if (h == 0) {
    if (o - 1 <= t + 1) {
      h = t + 1;
      D = 1;
    } else {
      // Without a top, h is sought along a slanted axis, where a mere bend can still show as a
      // peak. A swing under 200, which is 2 units in these hundredths, counts for 's'.
      const KPOINT rt = R(t);
      auto v = [&](int i) {
        const KPOINT p = R(i);
        return static_cast<int>(vrkGetYDist16(100, &rt, &p));
      };
      int maxAt = t + 1, maxV = 0, minV = 0;
      bool haveMax = false;
      for (int i = t + 2; i < o - 2; i++) {
        if (v(i - 1) < v(i) && v(i) >= v(i + 1)) {
          maxAt = i;
          maxV = v(i);
          haveMax = true;
        }
        if (v(i - 1) > v(i) && v(i) <= v(i + 1)) minV = v(i);
      }
      h = maxAt;
      if (!haveMax) maxV = v(maxAt);
      if (maxV - minV < 200) D = 1;
    }
  }
  const KPOINT r0 = R(0), rh = R(h), rh1 = R(h + 1);
  const int d1 = newGetPointDist(&r0, &rh);
  if (d1 <= 12) E = 1;
  if (d1 > 33) D++;
  const int d2 = newGetPointDist(&rh, &rh1);
  // When the next point is within 9 of h, the one after it is used, so that the angle is not taken
  // from a very short step.
  const KPOINT before = R(h - 1), after = d2 <= 9 ? R(h + 2) : R(h + 1);
  const int A = abs(newGetThreePtAngle(&before, &rh, &after));
  if (rh.y > 40) {
    if (A <= 45) D++;
  } else if (A >= 85) {
    E += 2;
  } else if (A > 64) {
    E++;
  } else if (rh.y <= 35 && A > 54) {
    E++;
  } else if (A <= 45) {
    D++;
  }
  if (o <= 23) {
    const KPOINT rt = R(t);
    int best = o;
    KPOINT po = R(o);
    // Picks the bottom again along a slant that favours points further left and lower; the later
    // of equals wins.
    int bestV = vrkGetXDist16(60, &rt, &po);
    for (int k = o + 1; k <= 23; k++) {
      const KPOINT p = R(k);
      const int d = vrkGetXDist16(60, &rt, &p);
      if (d <= bestV) {
        bestV = d;
        best = k;
      }
    }
    o = best;
    if (R(o).y < rh.y) D++;
  }
  int H = 0;
  for (int k = o + 1; k <= 23; k++) {
    if (R(k).y <= 69 && R(k).x > R(k - 1).x) H += R(k).x - R(k - 1).x;
  }
  const int w = BoxOf(fet[0]).width();
  // The run right is weighed against the width: at width 30, a run of 21 adds 2 to E, runs of 11
  // to 20 add 1, and 10 adds nothing.
  if (3 * H > 2 * w) {
    E += 2;
  } else if (3 * H > w) {
    E++;
  }
  if (E < D) return 's';
  if (E > D) return 'g';
  return _ucMinModels[0];
}

int pair_h_from_k(const INKC *ink) {
  int n = ink != nullptr ? ink->nPoint : 0;
  if (n > kMaxInkCPoints) n = kMaxInkCPoints;
  // The first fifth of the ink is skipped as the start of the stem. An empty or null record gives
  // L = -1 and ends in 'h' before any point is read.
  const int L = n - 1, s = L / 5;
  if (L < 1) return 'h';
  const KPOINT *p = ink->points;
  int a = 0;
  for (int k = s + 1; k <= L - 1; k++) {
    if (p[k].y > p[s].y && (a == 0 || p[k].y > p[a].y)) a = k;
  }
  if (L <= a) return 'h';
  int b = a;
  for (int k = a; k <= L - 1; k++) {
    if (p[k].y <= p[b].y) b = k;
  }
  int c = b;
  for (int k = b; k <= L - 1; k++) {
    if (p[k].x <= p[c].x) c = k;
  }
  // The path has to go from the lowest point a up to b and then left to c; if either leg is
  // missing there is no arm, and the answer is 'h'.
  if (c == b || a == b) return 'h';
  return p[b].x - p[c].x > 4 ? 'k' : _ucMinModels[0];
}

}  // namespace hwr
