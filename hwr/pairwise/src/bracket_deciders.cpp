// Deciders of the dispatcher between a letter and a bracket or a bowl: b/o
// and the left square bracket against c or the left parenthesis.
#include <stdlib.h>

#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"

namespace hwr {

namespace {

// The square-bracket test shared by the two bracket deciders.
bool SquareBracket(const STROKEFET &s) {
  int st = 0;
  for (int k = 0; k <= 10; k++) {
    const int d = DirOf(s, k, k + 1);
    if (d >= 251 && d <= 289) {
      st = k;
      break;
    }
  }
  int e = 0;
  for (int k = st; k <= 10; k++) {
    const int d = DirOf(s, k, k + 1);
    if (d < 50 || d > 330) {
      e = k;
      break;
    }
  }
  if (!(st > 0 && st <= 4 && e > 6 && e <= 10)) return false;
  int sum = 0;
  for (int k = st + 1; k < e; k++) {
    const int t = TurnAt(s, st, k, e);
    if (t <= 90) sum += t;
  }
  const int f = sum / (e - st);
  const int minX = X(s, LeftmostIdx(s, 0, 11)), maxX = X(s, RightmostIdx(s, 0, 11));
  const int lo = X(s, st) < X(s, e) ? X(s, st) : X(s, e);
  const int hi = X(s, st) < X(s, e) ? X(s, e) : X(s, st);
  return f < 26 && maxX - lo >= hi - minX;
}

}  // namespace

int pair_o_from_b_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int t = TopmostIdx(s, 0, 3);
  const int v = LowestIdx(s, 5, 9);
  const int w = TopmostIdx(s, v + 1, 11);
  return Y(s, v) + 3 * Y(s, t) < 4 * Y(s, w) ? 'b' : 'o';
}

int pair_SquareLB_from_c(const STROKEFET *fet) {
  if (SquareBracket(fet[0])) return '[';
  _ucMinModels[0] = 'c';
  return 'c';
}

int pair_SquareLB_from_LoundLB(const STROKEFET *fet) {
  return SquareBracket(fet[0]) ? '[' : '(';
}

}  // namespace hwr
