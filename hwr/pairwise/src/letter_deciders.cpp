// Letter deciders that the lower-case group shares with the accented-letter
// stages: a/u, a/n, u/n, R/n, c/a, a/z, F/f, g/f, q/g, h/a, N/w, q/y, x/y,
// u/o, g/s.
#include <stdlib.h>

#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Where the first segment of the run meets the horizontal at level y; the
// segments are (k, k + step) for k from `from` while k != `to`.
bool MeetLevel(const STROKEFET &s, int level, int from, int to, int step, KPOINTB *at) {
  // A level outside 0 to 255 would wrap in the uint8_t coordinate: a turn at y 5 less 10 would
  // become 251 and test a line at the far edge.
  if (level < 0 || level > 255) return false;
  // The loop ends only on k == to, so a run that is empty or lies against the step is refused here
  // instead of being walked out of the stroke.
  if ((step > 0 && from >= to) || (step < 0 && from <= to)) return false;
  STROKEFET line{};
  // The level is a segment from x 0 to x 100, so a meeting further right is not found. A level
  // segment of the stroke is parallel to it and is passed over.
  line.points[0] = KPOINTB{0, static_cast<uint8_t>(level)};
  line.points[1] = KPOINTB{100, static_cast<uint8_t>(level)};
  for (int k = from; k != to; k += step) {
    const KPOINTB a = Pt(s, k), b = Pt(s, k + step), l0 = line.points[0], l1 = line.points[1];
    KPOINTB x{};
    if (vrkGetIntersectPt(&a, &b, &l0, &l1, &x)) {
      *at = x;
      return true;
    }
  }
  return false;
}

}  // namespace

int pair_a_from_u_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int p = FarthestIdx(s, 2, 7, Pt(s, 2), 0, false);
  const int q = FarthestIdx(s, 0, p, Pt(s, 0), 110, true);
  if (p < 0 || q < 0) return 'u';
  const int r = PeakIdx(s, p, 11, Pt(s, q), 0, true);
  if (r < 0) return 'u';
  int d = 0;
  if (FarthestIdx(s, q, p, Pt(s, r), 90, false, &d) < 0) return 'u';
  // The gap from q to r has to stay under 0.54 of the spread d for 'a': with d at 100, a gap of 53
  // gives 2650 < 2700 and 'a', a gap of 54 gives 'u'.
  return 50 * (X(s, r) - X(s, q)) < 27 * abs(d) ? 'a' : 'u';
}

// The question is the same from either side: a caller with 'a' on top compares the answer with 'a'
// and stops on 'u'.
int pair_u_from_a_1(const STROKEFET *fet) {
  return pair_a_from_u_1(fet);
}

// Compares two openings of the stroke, one measured 10 above the turn v and one 10 below the next
// turn w. Each is found by walking from the turn both ways to the first meeting with that level.
// When a turn or a meeting is missing the answer is 'a', so 'n' needs positive evidence.
int pair_a_from_n_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int t = FarthestIdx(s, 0, 3, Pt(s, 0), 0, true);
  const int v = FarthestIdx(s, t + 1, 6, Pt(s, 5), 0, false);
  if (t < 0 || v < 0 || t >= v) return 'a';
  const int w = FarthestIdx(s, v + 1, 10, Pt(s, 9), 0, true);
  KPOINTB x1{}, x2{};
  if (!MeetLevel(s, Y(s, v) - 10, v, t, -1, &x1)) return 'a';
  if (w < 0 || !MeetLevel(s, Y(s, v) - 10, v, w, 1, &x2)) return 'a';
  const int d = x2.x - x1.x;
  if (d < 6) return 'n';
  if (v >= w) return 'a';
  KPOINTB x3{}, x4{};
  if (!MeetLevel(s, Y(s, w) + 10, w, v, -1, &x3)) return 'a';
  if (!MeetLevel(s, Y(s, w) + 10, w, 10, 1, &x4)) return 'a';
  // The opening at w has to be narrower than the one at v for 'a': with d at 20, a width of 19
  // gives 'a' and a width of 20 gives 'n'.
  return x4.x - x3.x < d ? 'a' : 'n';
}

// The fallback is returned when the stem itself can't be found or leans under 225 degrees; once
// the stem holds, failing to find the later turns means 'n'.
int pair_R_from_n_1(const STROKEFET *fet, int fallback) {
  const STROKEFET &s = fet[0];
  const int a = FarthestIdx(s, 0, 4, Pt(s, 0), 150, true);
  const int t = FarthestIdx(s, a + 1, 6, Pt(s, 5), 30, false);
  if (a < 0 || t < 0) return fallback;
  const int b = DirOf(s, a, t);
  if (b < 225) return fallback;
  const int u = FarthestIdx(s, t + 1, 9, Pt(s, 9), 150, true);
  const int v = u < 0 ? -1 : FarthestIdx(s, u + 1, 11, Pt(s, 11), 30, false);
  if (v < 0) return 'n';
  int d1 = 0, d2 = 0;
  const int w = PeakIdx(s, u, v, Pt(s, a), b, false, &d1);
  if (w < 0 || FarthestIdx(s, u, w, Pt(s, a), b, true, &d2) < 0) return 'n';
  // The dent d1 has to be under two thirds of the bulge d2 for 'R': with d2 at 30, a d1 of 19
  // gives 57 < 60 and 'R', a d1 of 20 gives 'n'.
  return 3 * d1 < 2 * d2 ? 'R' : 'n';
}

// Reuses the a/n test, whose 'a' stands here for 'u'. The fallback matters only in upper-case
// mode, where the R/n test may hand it back; without rc or that mode the other answer is a plain
// 'n'.
int pair_u_from_n_1(const VRKRC *rc, const STROKEFET *fet, int fallback) {
  if (pair_a_from_n_1(fet) == 'a') return 'u';
  if (rc != nullptr && (rc->recMode & RM_UPPER)) return pair_R_from_n_1(fet, fallback);
  return 'n';
}

int pair_c_from_a_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int st = FarthestIdx(s, 1, 6, Pt(s, 1), 90, false);
  if (st < 0) return 'c';
  const int t = PeakIdx(s, st, 11, Pt(s, st), 0, true);
  if (t < 0) return 'c';
  const int u = FarthestIdx(s, st + 1, t - 1, Pt(s, st), 0, false);
  if (u < 0) return 'a';
  const int v = FarthestIdx(s, t + 1, 11, Pt(s, t), 0, false);
  if (v < 0) return 'c';
  const int A = DirOf(s, u, v);
  const KPOINTB pu = Pt(s, u), pt = Pt(s, t);
  // For 'a', t has to stick out by more than 8 from the line through u and v, on the side of
  // positive sense; a distance of 8 is still 'c'.
  return SenseOf(s, u, t, v) > 0 && abs(GetPtLineDist(A, &pu, &pt)) > 8 ? 'a' : 'c';
}

int pair_g_from_f_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int b = LowestIdx(s, 0, 11);
  // A lowest point at 11 has no successor, so it is sorted out before b + 1 is read.
  if (b > 10 || X(s, b + 1) >= X(s, b - 1)) return 'f';
  return DirOf(s, 0, 4) + DirOf(s, 1, 4) >= 540 ? 'g' : 'f';
}

int pair_F_from_f_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int n = 3;
  // Searches back from the end for the last steep segment. With n at 9 or less the segment after
  // point n is flat, so the turn at n measures the corner between the two; n stays 3 if segments 4
  // to 11 are all flat.
  for (int k = 11; k >= 4; k--) {
    if (abs(X(s, k) - X(s, k - 1)) < abs(Y(s, k) - Y(s, k - 1))) {
      n = k;
      break;
    }
  }
  if (n > 9) return 'f';
  const int t = abs(TurnAt(s, n - 1, n, n + 1));
  return t < 60 || t > 150 ? 'f' : 'F';
}

int pair_q_from_g_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int b = LowestIdx(s, 0, 11);
  if (b > 10) return 'g';
  // A bottom at point 0 reads point 0 for its predecessor.
  return X(s, b + 1) >= X(s, b - 1) && TurnAt(s, b - 1, b, b + 1) >= -50 ? 'q' : 'g';
}

int pair_h_from_a_5(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int a = 9;
  // Finds the first point from which the stroke climbs; without one the turn is taken at point 9.
  // A turn sharper than 89 degrees means 'h'.
  for (int k = 2; k <= 9; k++) {
    if (Y(s, k + 1) < Y(s, k)) {
      a = k;
      break;
    }
  }
  return abs(TurnAt(s, a - 1, a, a + 1)) > 89 ? 'h' : 'a';
}

int pair_N_from_w_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int a = 0, b = 0;
  for (int k = 1; k <= 9; k++) {
    if (Y(s, k + 1) < Y(s, k)) {
      a = k;
      break;
    }
  }
  for (int k = a + 1; k <= 9; k++) {
    if (Y(s, k) < Y(s, k + 1)) {
      b = k;
      break;
    }
  }
  // Without a fall after the rise, b - 1 reads point 0.
  const int t = TurnAt(s, 1, a, b - 1);
  return t >= 0 && t <= 165 ? 'w' : 'N';
}

int pair_q_from_y_1(const VRKRC *rc, const INKC *ink, const STROKEFET *fet) {
  // The resampled points have to be filled before confirm_y_resampled reads them. An undecided
  // confirmation hands back the stored top code, so with 'y' on top this decider ends there.
  ResampleFor(rc, ink, true);
  const int r = confirm_y_resampled();
  _ucMinModels[0] = static_cast<uint16_t>(r);
  if (r == 'y') return 'y';
  const STROKEFET &s = fet[0];
  int b = 2;
  for (int k = 0; k <= 10; k++) {
    if (X(s, k) < X(s, k + 1)) {
      b = k + 2;
      break;
    }
  }
  // The first step right may start at point 10, which puts b at 12; it is cut to the last point
  // before the run right is followed further.
  if (b > 11) b = 11;
  while (b < 11 && X(s, b + 1) >= X(s, b)) b++;
  const int e = abs(X(s, 1) - X(s, 0)) + abs(X(s, 2) - X(s, 1)) + abs(X(s, 3) - X(s, 2));
  // The start has to lie near the end of the run right, measured against the sideways travel of
  // the first three segments: a travel of 30 gives 10 * 5 / 2 = 25, so a distance of 21 is 'q' and
  // 22 keeps r.
  return abs(X(s, 0) - X(s, b)) + 3 < (e / 3) * 5 / 2 ? 'q' : r;
}

int pair_x_from_y_2(const STROKEFET *fet) {
  const int d0 = DirOf(fet[0], 0, 11), d1 = DirOf(fet[1], 0, 11);
  const STROKEFET *L = &fet[0], *K = &fet[0];
  if (d0 > 270 && d1 < 270) {
    K = &fet[1];
  } else if (d0 < 270 && d1 > 270) {
    L = &fet[1];
  }
  int f = 11;
  for (int k = 0; k <= 10; k++) {
    // The box is laid out for a segment running down and to the left; for a segment running
    // another way its bounds are reversed and nothing falls inside.
    KRECT seg{static_cast<int16_t>(Y(*K, k)), static_cast<int16_t>(X(*K, k + 1)),
              static_cast<int16_t>(X(*K, k)), static_cast<int16_t>(Y(*K, k + 1))};
    for (int j = 1; j <= 11; j++) {
      // Built anew for each pair because vrkRectInRect may swap the ends in the record it is
      // given.
      KRECT other{static_cast<int16_t>(Y(*L, j - 1)), static_cast<int16_t>(X(*L, j - 1)),
                  static_cast<int16_t>(X(*L, j)), static_cast<int16_t>(Y(*L, j))};
      if (vrkRectInRect(&seg, &other)) f = j;
    }
  }
  // Without a meeting f stays 11 and the answer is 'y'. Otherwise the meeting has to lie more than
  // 10 above the end of L for 'x': with the end at y 90, a meeting at 80 is 'y' and one at 79 is
  // 'x'.
  return f > 9 || Y(*L, f) >= Y(*L, 11) - 10 ? 'y' : 'x';
}

int pair_a_from_z_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int st = 0;
  FindStartHookByAng(fet, 1, &st, 130);
  const int m = FarthestIdx(s, 3, 9, Pt(s, 2), 145, false);
  const int k = m < 0 ? -1 : FarthestIdx(s, st, m, Pt(s, st), 135, true);
  if (k < 0) return 'a';
  const int v = PeakIdx(s, k, m, Pt(s, k), 0, false);
  if (v >= 0 && X(s, k) - 18 < X(s, v) && Y(s, v) > 40) return 'a';
  const int b = DirOf(s, k, m);
  // A diagonal between 200 and 255 degrees whose largest bend stays within 10 settles 'z' without
  // looking at the tail.
  if (b >= 200 && b <= 255) {
    int d = 0;
    if (FarthestIdx(s, k, m, Pt(s, k), b, b > 224, &d) >= 0 && d >= -10 && d <= 10) return 'z';
  }
  if (m >= 10) return 'z';
  STROKEFET chord{};
  chord.points[0] = Pt(s, k);
  chord.points[1] = Pt(s, m);
  // Follows the tail after m to the first segment that crosses the chord from k to m. A crossing
  // 30 or more from m closes a large loop, which is 'a'; a nearer one, or none, is 'z'.
  for (int e = m + 1; e <= 10; e++) {
    KPOINTB x{};
    if (!SegmentsCross(s, e, chord, 0, &x)) continue;
    const KPOINTB pm = Pt(s, m);
    return newGetPointDistB(&x, &pm) >= 30 ? 'a' : 'z';
  }
  return 'z';
}


int pair_R_from_n_2(const STROKEFET *fet, int fallback) {
  const STROKEFET &s0 = fet[0], &s1 = fet[1];
  const StrokeBox box = BoxOf(s0);
  const KPOINTB top = Pt(s0, box.top), bottom = Pt(s0, box.bot);
  const int s = FarthestIdx(s1, 2, 9, top, 150, true);
  const int b = newGetTwoPtAngleB(&top, &bottom);
  if (s < 0 || b < 225) return fallback;
  int d1 = 0, d2 = 0;
  const int w = PeakIdx(s1, s + 2, 11, top, b, false, &d1);
  if (w < 0 || FarthestIdx(s1, s, w, top, b, true, &d2) < 0) return 'n';
  // The bulge has to reach 1.6 times the dent: with d1 at 10, a d2 of 16 gives 'R' and 15 gives
  // 'n'.
  return 5 * d2 >= 8 * d1 ? 'R' : 'n';
}

int pair_u_from_o_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int e = FarthestIdx(s, 7, 11, Pt(s, 6), 50, false);
  if (e < 0) return 'o';
  const int a = DirOf(s, 0, e);
  // Ends that lie within 20 degrees of one above the other are taken as 'o' before the opening is
  // measured.
  if ((a >= 70 && a <= 110) || (a >= 250 && a <= 290)) return 'o';
  int c = DistOf(s, 0, 6);
  for (int k = 7; k <= e; k++) {
    if (DistOf(s, 0, k) < c) c = DistOf(s, 0, k);
  }
  const int w = X(s, RightmostIdx(s, 0, e)) - X(s, LeftmostIdx(s, 0, e));
  // The closest return to the start has to be at least three fifths of the width for 'u': at width
  // 50, a distance of 30 gives 'u' and 29 gives 'o'.
  return 5 * c >= 3 * w ? 'u' : 'o';
}

int pair_g_from_s_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  auto dx = [&](int k) { return X(s, k) - X(s, 0); };
  auto dy = [&](int k) { return Y(s, k) - Y(s, 0); };
  for (int k = 2; k <= 7; k++) {
    // A near return to the start ends the test at once: offsets of 10 and 4 give 116 and 'g',
    // offsets of 10 and 5 give 125 and go on.
    if (dx(k) * dx(k) + dy(k) * dy(k) <= 119) return 'g';
  }
  int j = -1;
  for (int k = 1; k <= 7; k++) {
    if (Y(s, k) >= Y(s, k - 1) && Y(s, k) > Y(s, k + 1)) {
      j = k;
      break;
    }
  }
  if (j < 0 || j + 1 > 9) return 's';
  int k = -1;
  for (int i = j + 1; i <= 9; i++) {
    if (Y(s, i) < Y(s, i - 1) && Y(s, i) < Y(s, i + 1)) {
      k = i;
      break;
    }
  }
  if (k < 0) return 's';
  // Here j is the first bottom and k the next top. The climb has to exceed 5 and end 1 to 16 below
  // the start, as where a bowl closes under its opening.
  if (Y(s, j) - Y(s, k) > 5 && Y(s, k) - Y(s, 0) >= 1 && Y(s, k) - Y(s, 0) <= 16) return 'g';
  for (int i = 3; i <= 7; i++) {
    if (abs(dx(i)) + abs(dy(i)) <= 24) return 'g';
  }
  return 's';
}

}  // namespace hwr
