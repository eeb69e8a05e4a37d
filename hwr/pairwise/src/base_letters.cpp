// The base-letter stage: an accented top code's body re-read by the
// plain-letter deciders, per base letter and marks; a new base keeps the
// accent, or takes the most alike one the languages use.
#include "hwr/base_letters.h"

#include <string.h>

#include "hwr/accents.h"
#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/latin_deciders.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Base letter numbers of the accent table.
// clang-format off
enum Base : int {
  // The order must follow kAccentBaseLetter, since NewBase returns these numbers and they index
  // _ucAccentTable directly: ki is 9 and kz is 27.
  kA = 0, ka, kC, kc, kE, ke, kG, kg, kI, ki, kL, kl, kN, kn, kO, ko,
  kR, kr, kS, ks, kT, kt, kU, ku, kY, ky, kZ, kz,
};
// clang-format on

constexpr int kStop = -1;

// The y without its lower loop (marks 4), on body stroke 0.
int YLoop(const STROKEFET &s) {
  const int k = FarthestIdx(s, 0, 1, Pt(s, 0), 0, true);
  const int m = FarthestIdx(s, k + 1, 4, Pt(s, 0), 135, true);
  const int d1 = BulgeDepth(s, k, m, 0);
  if (d1 < 0) return kI;
  const int c1 = DistOf(s, k, m);
  // The upper arc must be shallow: a chord of 30 passes with a depth of 14 but stops at 15.
  if (c1 == 0 || c1 <= 2 * d1) return kStop;
  const int n = FarthestIdx(s, m + 1, 9, Pt(s, 0), 0, false);
  const int p = FarthestIdx(s, n + 1, 11, Pt(s, 0), 90, true);
  const int d2 = BulgeDepth(s, n, p, 1);
  if (d2 < 0) return kI;
  const int c2 = DistOf(s, n, p);
  if (c2 == 0 || c2 < 4 * d2) return kStop;
  return kI;
}

// The e whose start turns clockwise, or bulges after its top: an I.
int EBody(const STROKEFET &s) {
  const int k = FarthestIdx(s, 1, 3, Pt(s, 0), 70, true);
  // k is at least 1, so the point before it exists.
  if (SenseOf(s, k - 1, k, k + 1) > 0) return kI;
  const int m = FarthestIdx(s, k + 1, 6, Pt(s, 0), 35, true);
  const int n = FarthestIdx(s, m + 1, 10, Pt(s, 0), 135, false);
  return BulgeDepth(s, m, n, 1) > 0 ? kI : kStop;
}

// The new base for the body, kStop for none.
int NewBase(int base, int nb, int M, const VRKRC *rc, const STROKEFET *body) {
  const STROKEFET &s0 = body[0];
  // Holds the letter from the last decider run, and stays 0 if no mark asked for one, so the
  // comparisons with letters below fail by themselves.
  int ans = 0;
  switch (base) {
    case ka:
      if (nb != 1) return kStop;
      if (M & 2) {
        const int r = pair_c_from_a_1(body);
        if (r == 'c') return kc;
        ans = r;
      }
      if (M & 1) ans = pair_u_from_a_1(body);
      // The u is checked against n before it is accepted, because the body was only compared with
      // a so far.
      if (ans == 'u') return pair_u_from_n_1(rc, body, 'u') == 'n' ? kn : ku;
      return kStop;
    case kC:
    case kc:
      if (M & 1) {
        const int r = pair_L_from_C_1(body, 'c');
        if (r == 'L') return kL;
        ans = r;
      }
      // This answer replaces the one from the L test, so an a is still found after mark 1 kept the
      // c.
      if (M & 2) ans = pair_c_from_a_1(body);
      return ans == 'a' ? ka : kStop;
    case kE:
      if (nb != 1 || !(M & 1)) return kStop;
      ans = pairU_C_from_E_1(body);
      if (ans == 's') return ks;
      // A c found in place of an E is asked again whether it is an L.
      if (ans == 'c') {
        const int r = pair_L_from_C_1(body, 'c');
        return r == 'L' ? kL : (r == 'c' ? kc : kStop);
      }
      return kStop;
    case ke:
      return (M & 1) ? EBody(s0) : kStop;
    case kG:
      return nb == 1 && (M & 1) && pair_a_from_G_1(body) == 'a' ? ka : kStop;
    case kg:
      return nb == 2 && (M & 1) && pair_y_from_g_2(body) == 'y' ? ky : kStop;
    case ki:
      if (nb != 1 || !(M & 1) || pair_y_from_i_1(body) != 'y') return kStop;
      return confirm_y(body) == 'g' ? kg : ky;
    case kL:
      // The marks are tried in the order 2, 4, 1, 0x10 and the first new letter found wins. With
      // mark 8 an r must also hold against n before it is accepted.
      if (M & 2) {
        const int r = pair_r_from_L(body, 'L');
        if (r == 'r') {
          if (!(M & 8)) return kr;
          const int n = pair_r_from_n_1(body);
          return n == 'n' ? kn : (n == 'r' ? kr : kStop);
        }
        ans = r;
      }
      if (M & 4) ans = pair_z_from_L(body);
      // A z can still turn out to be an a, so it goes through one more decider.
      if (ans == 'z') return pair_a_from_z_1(body) == 'a' ? ka : kz;
      if ((M & 1) && pair_L_from_C_1(body, 'L') == 'c') return kc;
      if ((M & 0x10) && pair_y_from_z_1(body) == 'y') return ky;
      return kStop;
    case kl:
      if (!(M & 1) || pair_s_from_l_1(body) != 's') return kStop;
      return pair_g_from_s_1(body) == 'g' ? kg : ks;
    case kn:
      if (nb == 2) return (M & 2) && pair_R_from_n_2(body, 'n') == 'R' ? kR : kStop;
      if (nb != 1) return kStop;
      if (M & 2) {
        const int r = pair_u_from_n_1(rc, body, 'n');
        // The chain runs from n to u to a, since a u read here may be an a.
        if (r == 'u') return pair_a_from_u_1(body) == 'a' ? ka : ku;
        if (r == 'R') return kR;
        ans = r;
      }
      if ((M & 1) && pair_r_from_n_1(body) == 'r') return kr;
      if ((M & 4) && pair_a_from_n_1(body) == 'a') return ka;
      return kStop;
    case kO:
    case ko: {
      if (nb != 1) return kStop;
      // Starting from the old base means no change unless a test fires. The tests run in the order
      // u, e, G and a later one overrides: with marks 5, a body that passes both as u and as G
      // becomes G.
      int b = base;
      if ((M & 1) && pair_u_from_o_1(body) == 'u') b = ku;
      if (M & 8) {
        const int k = FarthestIdx(s0, 0, 4, Pt(s0, 0), 40, false);
        if (k >= 0 && Y(s0, k) <= 70) b = ke;
      }
      if ((M & 4) && Y(s0, 11) > 29 && X(s0, 11) <= 70) b = kG;
      return b;
    }
    case kR:
      if (!(M & 1)) return kStop;
      if (nb == 1) return pair_R_from_n_1(body, 'R') == 'n' ? kn : kStop;
      if (nb == 2) return pair_R_from_n_2(body, 'R') == 'n' ? kn : kStop;
      return kStop;
    case kr:
      if (nb != 1) return kStop;
      if (M & 1) {
        const int r = pair_r_from_n_1(body);
        // Mark 4 alone does nothing here; the a is considered only after the r was read as n.
        if (r == 'n') return (M & 4) && pair_a_from_n_1(body) == 'a' ? ka : kn;
        ans = r;
      }
      if (M & 2) ans = pair_N_from_r_1(body, 'r');
      return ans == 'N' ? kN : kStop;
    case kS:
    case ks:
      return (M & 1) && pair_g_from_s_1(body) == 'g' ? kg : kStop;
    case kT:
      return nb == 2 && (M & 1) && pair_I_from_T_2(body) == 'I' ? kI : kStop;
    case kU:
    case ku:
      if (nb != 1) return kStop;
      // Mark 4 is tried before marks 1 and 2, so a body that passes as a is not offered as n, R or
      // o.
      if (M & 4) {
        const int r = pair_a_from_u_1(body);
        if (r == 'a') return ka;
        ans = r;
      }
      if (M & 1) {
        ans = pair_u_from_n_1(rc, body, 'u');
        if (ans == 'n') return kn;
        if (ans == 'R') return kR;
      }
      if ((M & 2) && pair_u_from_o_1(body) == 'o') return ko;
      return kStop;
    case ky:
      if (nb != 1) return kStop;
      if (M & 1) {
        const int r = pair_y_from_z_1(body);
        if (r == 'z') return kz;
        ans = r;
      }
      if ((M & 2) && confirm_y(body) == 'g') return kg;
      // The loop test comes last, when neither z nor g was found.
      return (M & 4) ? YLoop(s0) : kStop;
    case kZ:
    case kz:
      if (nb != 1) return kStop;
      if ((M & 1) && pair_a_from_z_1(body) == 'a') return ka;
      if ((M & 2) && pair_y_from_z_1(body) == 'y') return confirm_y(body) == 'g' ? kg : ky;
      return kStop;
    default:  // A, I, N, t, Y and letters without a row
      return kStop;
  }
}

}  // namespace

int ExtractBody(const STROKEFET *fet, int strokes, int i, int j, STROKEFET body[kMaxBodyStrokes]) {
  // Cleared before the checks, so a caller that gets 0 back finds zeroed strokes, not leftovers.
  memset(body, 0, sizeof(STROKEFET) * kMaxBodyStrokes);
  if (strokes < 2 || strokes > kMaxFetStrokes || i < 0 || j < 0 || i >= strokes || j >= strokes)
    return 0;
  // The body strokes first in writing order, the excluded ones behind them.
  STROKEFET ordered[kMaxFetStrokes];
  int n = 0;
  for (int k = 0; k < strokes; k++) {
    if (k != i && k != j) ordered[n++] = fet[k];
  }
  const int kept = n;
  ordered[n++] = fet[i];
  // One accent stroke is passed as i equal to j and must be added once only.
  if (j != i) ordered[n++] = fet[j];
  if (kept == 0 || kept > kMaxBodyStrokes) return 0;
  STROKEFET out[kMaxFetStrokes];
  // The excluded strokes must be contiguous, as they are given by first and last index. For 4
  // strokes with i = 1 and j = 3 the order is 0, 2, 1, 3 and the range is 2 to 3.
  const int got = ExtractBodyFet(ordered, n, out, kept, n - 1);
  for (int k = 0; k < got && k < kMaxBodyStrokes; k++) body[k] = out[k];
  return got;
}

int ChangeBaseByRegion(const VRKRC *rc, int base) {
  // The accent type is read before any swap replaces the top code. If 0x00F1 becomes a u, the
  // table has no u with a tilde, so the similar order is used: 0x016B first, then 0x00FB, as the
  // languages allow. If nothing fits, the top code stays.
  const int t = GetAccentType(_ucMinModels[0]);
  if (SwapResultByBase(rc, base, t)) return 1;
  return SwapResultByBase(rc, base, GetPossibleSimilarAccent(rc, base, t));
}

void Latin1_LatinEx_BasePairWise(STROKEFET *fet, const VRKRC *rc, uint16_t marks) {
  if (_pcvtData == nullptr || fet == nullptr) return;
  const uint16_t top = _ucMinModels[0];
  const int base = GetBaseCode(top);
  // Plain letters have no base range and leave here, so only accented codes are re-read.
  if (base == kNoBase) return;
  const int strokes = _pcvtData->nStroke;
  int i = 0, j = 0;
  if (IsDieresisChar(top)) {
    // A dieresis gives up its two topmost strokes, so at least three are needed to leave a body.
    if (strokes < 3 || !GetTopTwoStrokeIdx(fet, &i, &j)) return;
  } else {
    if (strokes < 2) return;
    i = j = GetTopStrokeIdx(fet);
  }
  STROKEFET body[kMaxBodyStrokes];
  const int nb = ExtractBody(fet, strokes, i, j, body);
  if (nb == 0) return;
  const int n = NewBase(base, nb, marks & kInfoMarks, rc, body);
  // Both kStop and the unchanged base mean that the top code stays.
  if (n != kStop && n != base) ChangeBaseByRegion(rc, n);
}

}  // namespace hwr
