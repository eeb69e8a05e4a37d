// Deciders of the upper-case group: capitals told apart from the capitals and
// small letters their templates are confused with.
#include <stdlib.h>

#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

bool In(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}

// The T/J test on a turn t of stroke s.
int TOrJ(const STROKEFET &s, int t) {
  if (t >= -179 && t <= -31) return 'J';
  // d9 and d10 tell how far points 9 and 10 stand to the right of the last point. With t = -10 and
  // d9 = 12, d10 = 8 gives J because 8 + 2 is short of 12, while d10 = 10 gives T.
  const int d9 = X(s, 9) - X(s, 11), d10 = X(s, 10) - X(s, 11);
  return (d9 <= 9 || t > -20) && (t > 0 || d10 < 7 || d10 + 2 >= d9) ? 'T' : 'J';
}

}  // namespace

// Finds the top b and the foot e of the downstroke after it, then asks whether the rest crosses
// back to the left of that downstroke, as the bar of an A does. With b at 0 or 1 there is no
// upstroke to judge, and the present top code is handed back.
int pair_N_from_A_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int b = TopmostIdx(s, 1, 6, Ties::kLast);
  int j = -1, e = 10;
  if (Y(s, 6) < Y(s, 7)) {
    j = 7;
  } else {
    for (int i = 7; i <= 9; i++) {
      if (Y(s, i) > Y(s, i - 1)) {
        j = i;
        break;
      }
      if (Y(s, i) <= Y(s, b)) b = i;
    }
  }
  if (j >= 0) {
    if (Y(s, j) < Y(s, j - 1)) {
      e = j;
    } else {
      e = 10;
      for (int k = j; k <= 9; k++) {
        if (Y(s, k) > Y(s, k + 1)) {
          e = k;
          break;
        }
      }
    }
  }
  if (e > 10 || b <= 1) return _ucMinModels[0];
  for (int k = e; k <= 11; k++) {
    // Cross product against the line from b to the point before e. With b at (50, 0) and that
    // point at (70, 80), a later point (40, 50) gives 1000 > -800 and means A; (90, 20) gives 400
    // against 3200 and leaves N.
    if ((Y(s, k) - Y(s, b)) * (X(s, e - 1) - X(s, b)) >
        (X(s, k) - X(s, b)) * (Y(s, e - 1) - Y(s, b))) {
      return 'A';
    }
  }
  return 'N';
}

// Looks for an early dip past 75 and back. The way up must lie more than 4 to the right of the way
// down, so 10 and 15 give w, 10 and 14 give N. The caller chooses the case of the w.
int pair_W_from_N_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int xe = -1, xa = -1;
  for (int k = 0; k < 5; k++) {
    const int mid = (X(s, k) + X(s, k + 1)) / 2;
    if (xe < 0 && Y(s, k) <= 75 && Y(s, k + 1) > 75) xe = mid;
    if (xa < 0 && Y(s, k) > 74 && Y(s, k + 1) <= 74) xa = mid;
  }
  return xe >= 0 && xa >= 0 && xe < xa && xa - xe > 4 ? 'w' : 'N';
}

int pairU_s_from_E_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  return X(s, 11) < X(s, 10) || X(s, 10) < X(s, 9) ? 's' : 'E';
}

// c is where the stroke first stops going left, n the last point reached by a step left. A single
// bow has both at one place, say 5 and 5, and is c; a waist may give 3 and 8, and the s test
// decides.
int pairU_C_from_E_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int c = 0, n = 0;
  for (int k = 2; k <= 9; k++) {
    if (X(s, k + 1) >= X(s, k)) {
      c = k;
      break;
    }
  }
  for (int k = 10; k >= 3; k--) {
    if (X(s, k) < X(s, k - 1)) {
      n = k;
      break;
    }
  }
  return n - c >= -1 && n - c <= 1 ? 'c' : pairU_s_from_E_1(fet);
}

int pairU_q_from_E_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = RightmostIdx(s, LeftmostIdx(s, 0, 5), 8);
  const int d = Y(s, a) - Y(s, 0);
  if (d <= 5) return 'q';
  const int e = LowestIdx(s, 3, 10);
  const int d2 = X(s, e + 1) - X(s, e);
  return d2 > 4 && (d > 9 || d2 > 9) ? 'E' : 'q';
}

// What follows the last steep step is taken as the bottom bar, and an E's bar must run further
// right than all before it: from x 10 to 12 and then to 60, 48 beats 2.
int pair_E_from_F_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[1];
  int a = 0;
  for (int k = 11; k >= 1; k--) {
    if (abs(Y(s, k) - Y(s, k - 1)) > abs(X(s, k) - X(s, k - 1))) {
      a = k;
      break;
    }
  }
  if (a > 9) return 'F';
  return X(s, 11) - X(s, a) > X(s, a) - X(s, 0) ? 'E' : 'F';
}

int pair_A_from_H_1(const STROKEFET *fet) {
  const int d = X(fet[1], 0) - X(fet[0], 0);
  if (d >= -7 && d <= 7) return 'A';
  const int ends = X(fet[1], 11) - X(fet[0], 11);
  return ends > 0 && ends > 2 * abs(d) ? 'A' : 'H';
}

int pair_H_from_M_1(const STROKEFET *fet) {
  return In(LowestIdx(fet[1], 0, 11), 4, 7) ? 'M' : 'H';
}

int pair_H_from_R_3(const STROKEFET *fet) {
  return Y(fet[1], 0) <= 50 ? 'R' : 'H';
}

int pair_J_from_S_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  return X(s, RightmostIdx(s, 0, 4)) - X(s, LeftmostIdx(s, 0, 4)) < 15 ? 'J' : 'S';
}

int pair_R_from_K_1(const STROKEFET *fet) {
  return X(fet[1], 0) - X(fet[0], 0) < 16 ? 'R' : 'K';
}

// K when the climb from the stem's foot falls clearly short of the stem: for a stem of 80, a climb
// of 60 gives 75 and K, one of 70 gives 87 and R.
int pair_K_from_R_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = LowestIdx(s, 0, 5);
  const int h = Y(s, a);
  const int f = TopmostIdx(s, a + 1, 9);
  return h - Y(s, 0) > 5 * abs(h - Y(s, f)) / 4 ? 'K' : 'R';
}

// The stroke that ends lower is the stem, whichever was written first. Both lengths start at its
// first point: a stem of 80 is D with a bowl reaching 60 (60 * 22 / 16 = 82) and P with one
// reaching 50 (68).
int pair_D_from_P_1(const STROKEFET *fet) {
  const bool firstLower = Y(fet[0], 11) >= Y(fet[1], 11);
  const STROKEFET &p = firstLower ? fet[0] : fet[1], &q = firstLower ? fet[1] : fet[0];
  const int bp = BoxOf(p).maxY, bq = BoxOf(q).maxY;
  return bp - Y(p, 0) < abs(bq - Y(p, 0)) * 22 / 16 ? 'D' : 'P';
}

int pair_p_from_D_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int b = LowestIdx(s, 0, 5);
  int e = 11;
  if (Y(s, 10) > Y(s, e)) e = 10;
  if (Y(s, 9) > Y(s, e)) e = 9;
  return Y(s, b) - Y(s, e) < 21 ? 'D' : 'p';
}

int pair_b_from_D_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int i = TopmostIdx(s, LowestIdx(s, 0, 5), 9);
  int t = 0;
  if (Y(s, 1) < Y(s, t)) t = 1;
  if (Y(s, 2) < Y(s, t)) t = 2;
  return Y(s, i) - Y(s, t) < 21 ? 'D' : 'b';
}

int pair_Z_from_I_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = FarthestIdx(s, 1, 5, Pt(s, 0), 135, true);
  const int b = FarthestIdx(s, 7, 10, Pt(s, 0), 135, false);
  const int m = (a + b) / 2;
  return BulgeDepth(s, a, m, 0) > 4 && BulgeDepth(s, m, b, 1) > 4 ? 'I' : 'Z';
}

int pair_i_from_Y_2(const STROKEFET *fet) {
  return BulgeDepth(fet[0], 0, 11, 0) > 15 ? 'Y' : 'i';
}

int PAIR_confirm_2stk_M(const STROKEFET *fet) {
  return vrkIsStraightLine(&fet[0], 20) ? 0 : 1000;
}

int PAIR_confirm_3stk_H(const STROKEFET *fet) {
  for (int k = 0; k < 3; k++) {
    if (!vrkIsStraightLine(&fet[k], 20)) return 1500;
  }
  return 0;
}

int pair_U_from_W_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  bool down = false;
  int changes = 0;
  for (int k = 1; k < 11; k++) {
    const bool d = Y(s, k + 1) > Y(s, k);
    // Counting starts from "not down", so a U makes 2 changes (down, up) and a W 4. A level step
    // counts as up.
    if (d != down) changes++;
    down = d;
  }
  return changes > 3 ? 'W' : 'U';
}

int pair_p_from_B_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int p = -1;
  for (int k = 6; k <= 9; k++) {
    if (X(s, k) < X(s, k - 1) && X(s, k) < X(s, k + 1)) p = k;
  }
  return p >= 7 && p <= 9 ? 'B' : 'p';
}

int confirmBbDp(const STROKEFET *fet) {
  // A stem from the top down to its lowest early point, then the bowl: a p
  // climbs back to the top, a b only part of the way.
  const STROKEFET &s = fet[0];
  if (Y(s, 0) > 10 || Y(s, 1) < Y(s, 0)) return _ucMinModels[0];
  const int a = LowestIdx(s, 0, 5);
  const int drop = Y(s, a) - Y(s, 0);
  const int rise = Y(s, a) - Y(s, TopmostIdx(s, a, 11));
  return drop - rise < 20 ? 'p' : 'b';
}

// Two strokes are judged on the second stroke's points, one stroke on the resampled path. Besides
// B and D it can answer p for two strokes and, under RM_LOWER, b for one, so callers must not
// expect only capitals.
int pair_B_from_D_1(const VRKRC *rc, const INKC *ink, const STROKEFET *fet) {
  if (DeciderStrokeCount() == 2) {
    if (Y(fet[0], 6) >= Y(fet[1], 11)) return 'p';
    const STROKEFET &s = fet[1];
    int a = 3;
    while (a < 7 && X(s, a + 1) >= X(s, a)) a++;
    // a walks forward and f backward until x falls off; on a B they stop at its two lobes, on a D
    // close together.
    int f = 9;
    while (f > 4 && X(s, f - 1) >= X(s, f)) f--;
    const int xa = X(s, a), xf = X(s, f);
    if (f - a <= 2) {
      const int m = (a + f) / 2;
      if (abs(xa - xf) > 29) return 'B';
      // If a and f meet, m equals a and the shape is D. With 4 and 6, point 5 must stand at least
      // 3 to the left of one of them to count as a waist.
      return m != a && m >= 1 && (X(s, m) + 2 < xa || X(s, m) + 2 < xf) ? 'B' : 'D';
    }
    int sum = 0;
    for (int g = a; g < f; g++) {
      const int d1 = X(s, a) == X(s, g) && Y(s, a) == Y(s, g) ? 0 : DirOf(s, a, g);
      const int d2 = X(s, g) == X(s, f) && Y(s, g) == Y(s, f) ? 0 : DirOf(s, g, f);
      sum += abs(d1 - d2);
    }
    return abs(sum) / (f - a + 1) >= 20 ? 'B' : 'D';
  }
  ResampleFor(rc, ink, false);
  auto Q = [](int k) { return ResampledPt(0, k); };
  int a = 0;
  for (int k = 2; k <= 22; k++) {
    if (Q(k + 1).y >= Q(k).y) continue;
    // From the first step up onwards, a becomes the highest point above point 2; it stays 0 if
    // none rises past it, and the lobe scan is skipped.
    int best = Q(2).y;
    for (int i = k; i <= 23; i++) {
      if (Q(i).y < best) {
        best = Q(i).y;
        a = i;
      }
    }
    break;
  }
  if (a > 0 && a <= 20) {
    int stage = 0;
    // Reads the bowl backwards for a right bulge, a dent and another right bulge, in that order.
    // Starting at 21 keeps n + 2 within the 23 used above.
    for (int n = 21; n > a && stage < 3; n--) {
      const int x = Q(n).x;
      if (stage == 0 && x >= Q(n + 2).x && Q(n - 1).x < x) {
        stage = 1;
      } else if (stage == 1 && x <= Q(n + 2).x && Q(n - 2).x >= x) {
        stage = 2;
      } else if (stage == 2 && Q(n + 1).x < x && x >= Q(n - 2).x) {
        stage = 3;
      }
    }
    if (stage == 3) return 'B';
  }
  if (rc != nullptr && (rc->recMode & RM_LOWER)) return pair_b_from_D_1(fet);
  return 'D';
}

// Returns 1 when the stroke has the straight, nearly upright stem of a D, else 0. Mode 0 takes the
// climb to the topmost point as the stem, mode 1 the descent to the lowest; other modes give 0.
int confirm_circle_D(const STROKEFET *fet, int mode) {
  const STROKEFET &s = fet[0];
  if (mode != 0 && mode != 1) return 0;
  const int e = mode == 0 ? TopmostIdx(s, 0, 11) : LowestIdx(s, 0, 11);
  if (e == 0) return 0;
  int n = 0;
  for (int i = e - 1; i >= 1; i--) {
    if (mode == 0 ? Y(s, i - 1) <= Y(s, i) : Y(s, i - 1) >= Y(s, i)) {
      n = i;
      break;
    }
  }
  int f = e;
  for (int k = n; k < e; k++) {
    if (abs(X(s, k + 1) - X(s, k)) > abs(Y(s, k + 1) - Y(s, k))) {
      f = k;
      break;
    }
  }
  const int m = n + (f - n) / 2;
  const KPOINTB pf = Pt(s, f), pn = Pt(s, n), pm = Pt(s, m), pm1 = Pt(s, m + 1);
  const int A = GetTwoPtAnglePreciseB(&pf, &pn);
  const int d1 = abs(GetPtLineDist(A, &pn, &pm)), d2 = abs(GetPtLineDist(A, &pn, &pm1));
  const int D = d1 > d2 ? d1 : d2;
  // Refusing m == 0 here also keeps the turn below from asking for point m - 1 before the start.
  if ((n > 0 && X(s, 0) - X(s, n) > D) || m == 0 || D > 9) return 0;
  if (abs(TurnAt(s, m - 1, m, m + 1)) > 4) return 0;
  return In(A, 86, 109) || In(A, 251, 274) ? 1 : 0;
}

int pair_B_from_R_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  // The last leg is measured from 11 back to 9, but if the stroke hooks back at 10 or 9, the
  // measure starts at that corner so the hook does not bend the direction.
  int from = 11, to = 9;
  if (X(s, 9) < X(s, 10) && X(s, 10) > X(s, 11) && Y(s, 9) < Y(s, 10) && Y(s, 10) > Y(s, 11)) {
    from = 10;
    to = 8;
  } else if (X(s, 8) < X(s, 9) && X(s, 9) > X(s, 10) && Y(s, 8) < Y(s, 9) && Y(s, 9) > Y(s, 10)) {
    from = 9;
    to = 7;
  }
  const KPOINTB a = Pt(s, from), b = Pt(s, to);
  return In(GetTwoPtAnglePreciseB(&a, &b), 90, 180) ? 'R' : 'B';
}

int pair_a_from_G_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = PeakIdx(s, 6, 11, Pt(s, 6), 80, false);
  if (a < 0) return 'a';
  const int b = DirOf(s, a, 11);
  int e = b;
  if (a <= 9) {
    const KPOINTB pa = Pt(s, a);
    int o = a + 1, best = -1;
    for (int k = a + 1; k <= 10; k++) {
      const KPOINTB p = Pt(s, k);
      const int d = abs(GetPtLineDist(b, &pa, &p));
      if (d >= best) {
        best = d;
        o = k;
      }
    }
    // With no point more than 10 off the line from a to the end, the tail is straight and its
    // whole length gives the direction; otherwise only the part up to the bend does.
    if (best <= 10) o = 11;
    e = DirOf(s, a, o);
  }
  return e <= 40 || e > 334 ? 'G' : 'a';
}

int pair_T_from_J_2(const STROKEFET *fet) {
  return TOrJ(fet[1], TurnAt(fet[1], 0, 3, 11));
}

int pair_T_from_J_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  int n = 3, m = 7;
  for (int k = 9; k >= 2; k--) {
    if (X(s, k - 1) - X(s, k) > 10) {
      n = k;
      // The stem starts after the last big step left, the way back from the crossbar, and m halves
      // the rest: k = 5 gives m = 8.
      m = k + (11 - k) / 2;
      break;
    }
  }
  return TOrJ(s, TurnAt(s, n, m, 11));
}

int pair_Y_from_J_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int d = DirOf(s, LeftmostIdx(s, 0, 10), LowestIdx(s, 0, 10));
  return In(d, 271, 349) ? 'Y' : 'J';
}

}  // namespace hwr
