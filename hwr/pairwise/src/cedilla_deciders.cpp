// Cedilla and ogonek deciders: the tail or hook at the foot of a letter read
// as a mark below or as part of the letter.
#include <stdlib.h>

#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/latin_deciders.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Decides whether the tail or hook at the foot of a letter is a mark below or belongs to the
// letter. The deciders pick landmark points, by HookStart, Far or the size of a turn, then judge
// the depth and side of the curve after them or the distances between them. In several of them a
// curve that cannot be measured, or is too shallow, falls back to the plain letter or to the code
// handed in.
constexpr int kOgonekA = 0x105, kOgonekU = 0x173, kOgonekCapI = 0x12E, kOgonekI = 0x12F;
constexpr int kCedillaL = 0x13C, kCedillaCapT = 0x162;

int Far(const STROKEFET &s, int first, int last, int ref, int a, bool max, int *dist = nullptr) {
  return FarthestIdx(s, first, last, Pt(s, ref), a, max, dist);
}
int AbsTurn(const STROKEFET &s, int k) {
  return abs(TurnAt(s, k - 1, k, k + 1));
}
int Strokes() {
  return _pcvtData != nullptr ? _pcvtData->nStroke : 0;
}

}  // namespace

int pair_s_from_13c_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const Curve c = CurveOf(s, 0, HookStart(s, 69, 30, 8, 8));
  return c.ok && c.depth >= 20 && c.side == 0 ? 's' : kCedillaL;
}

int pair_13c_from_12e_1(const STROKEFET *fet, int code) {
  const STROKEFET &s = fet[0];
  const Curve c = CurveOf(s, HookStart(s, 49, 20, 9, 6), 11);
  if (!c.ok || c.depth <= 9) return code;
  return c.side == 1 ? kCedillaL : kOgonekCapI;
}

int pair_l_from_12e_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const Curve c = CurveOf(s, HookStart(s, 49, 20, 9, 6), 11);
  return c.ok && c.depth > 10 ? kOgonekCapI : 'l';
}

int pair_a_from_105_2(const STROKEFET *fet) {
  const int bi = BoxOf(fet[0]).height() > BoxOf(fet[1]).height() ? 0 : 1;
  const STROKEFET &b = fet[bi];
  const StrokeBox body = BoxOf(b), mark = BoxOf(fet[1 - bi]);
  // g is how far the body reaches below the mark. With hs = 30, g up to 9 gives a and g from 23
  // gives kOgonekA; in between, the body's own tail must rise by more than 10.
  const int g = body.maxY - mark.maxY, hs = mark.height();
  if (3 * g < hs) return 'a';
  if (3 * hs < 4 * g) return kOgonekA;
  const int k = Far(b, 8, 11, 8, 0, false);
  const int m = Far(b, k, 11, k, 90, true);
  return m < 0 || Y(b, k) - Y(b, m) <= 10 ? 'a' : kOgonekA;
}

int pair_173_from_105_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int p = Far(s, 2, 5, 2, 0, false);
  const int q = Far(s, 0, p, 0, 110, true);
  const int r = PeakIdx(s, p, 10, Pt(s, q), 0, true);
  int a = 0;
  // r is tested first because Far takes it as a reference point; the same call fills a, which the
  // next line compares.
  if (r < 0 || Far(s, q, p, r, 90, false, &a) < 0) return 'u';
  return 2 * (X(s, r) - X(s, q)) < abs(a) ? kOgonekA : kOgonekU;
}

int pair_t_from_12e_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int a = Far(s, 0, 6, 0, 45, false), b = Far(s, 0, 6, 0, 135, true);
  return a == b || abs(X(s, b) - X(s, a)) <= 6 ? 't' : kOgonekCapI;
}

int pair_13c_from_12e_2(const STROKEFET *fet) {
  const AccentShape a = GetAccentShapeInfo(fet[GetBotStrokeIdx(fet)]);
  if (a.depth > 4) return a.side == 1 ? kCedillaL : kOgonekCapI;
  return a.angle >= 90 && a.angle <= 270 ? kCedillaL : kOgonekCapI;
}

int pair_I_from_12e_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[1];
  int e = -1;
  // Searches backwards, so the sharp turn nearest the end starts the curve that is judged.
  for (int k = 9; k >= 7 && e < 0; k--) {
    if (AbsTurn(s, k) > 100) e = k;
  }
  if (e < 0) return 'I';
  const Curve c = CurveOf(s, e, 11);
  return c.ok && c.depth > 5 && c.side == 0 ? kOgonekCapI : 'I';
}

int pair_i_from_12f_2(const STROKEFET *fet) {
  // The stroke written after the lowest one; a dot written first leaves
  // none, and the record behind the last stroke is another character's.
  const int low = GetBotStrokeIdx(fet);
  if (low + 1 >= Strokes()) return _ucMinModels[0];
  // The shifted pointer makes stroke low + 1 the fet[1] that pair_I_from_12e_2 reads.
  return pair_I_from_12e_2(&fet[low]) == kOgonekCapI ? kOgonekI : 'i';
}

int pair_T_from_162_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[GetBotStrokeIdx(fet)];
  int e = -1;
  for (int k = 5; k <= 9 && e < 0; k++) {
    if (AbsTurn(s, k) > 30) e = k;
  }
  if (e < 0) return 'T';
  const Curve c = CurveOf(s, e, 11);
  return c.ok && c.depth > 5 && c.side == 1 ? kCedillaCapT : 'T';
}

int pair_K_from_R_2(const STROKEFET *body) {
  const STROKEFET &s0 = body[0], &s1 = body[1];
  const int k = Far(s1, 0, 6, 0, 110, true);
  const int m = Far(s0, 0, 3, 0, 150, true);
  // An arm whose extreme point is its first or second and which keeps 21 or more clear of the stem
  // is a K at once. Otherwise the points before k must lie within 20 of the line from n to k; with
  // k = 0 there are none and K stands.
  if (k <= 1 && X(s1, k) - X(s0, m) >= 21) return 'K';
  const int n = Far(s1, k + 1, 9, 9, 90, false);
  const KPOINTB pn = Pt(s1, n), pk = Pt(s1, k);
  const int b = GetTwoPtAnglePreciseB(&pn, &pk);
  for (int i = 0; i < k; i++) {
    const KPOINTB p = Pt(s1, i);
    if (abs(GetPtLineDist(b, &pn, &p)) > 20) return 'R';
  }
  return 'K';
}

}  // namespace hwr
