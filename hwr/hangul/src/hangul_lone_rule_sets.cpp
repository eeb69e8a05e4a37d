// The rule sets that re-decide a lone jamo's list: the resampled points (and
// for the vowel and mixed sets the turning points and the ink) are rescaled
// to the aspect of the jamo's ink, one rule chosen by the top code answers,
// and an answer that the list holds is moved to rank 0.
#include <stdint.h>

#include "hwr/hangul_lone.h"
#include "hwr/hangul_lone_pair.h"
#include "hwr/hangul_prep.h"
#include "hwr/pairwise_dispatch.h"
#include "pair_points.h"

namespace hwr {

using namespace lone;

namespace {

// x' = M (W x / w) / L for one coordinate, kept in 0..limit.
int Rescale(int v, int outer, int own, int longOuter, int longOwn, int limit) {
  // The product is taken in 64 bits and both divisions truncate, so their order decides the
  // rounding. With ink 50 wide and 200 high and points spanning 100 by 100, x = 80 gives 50 * 80 /
  // 100 = 40 and then 100 * 40 / 200 = 20, while y = 80 stays 80.
  const int64_t r =
      static_cast<int64_t>(longOwn) * (static_cast<int64_t>(outer) * v / own) / longOuter;
  return r < 0 ? 0 : r > limit ? limit : static_cast<int>(r);
}

// Measures the box of the points, then scales the two axes apart so that the ink's longer side
// gets the length of the points' longer side and the other shrinks in proportion. Coordinates are
// scaled about 0, not about the box corner, so an offset is scaled too. The limit must fit the
// coordinate type, because the clamped value is cast to it.
template <typename Point>
void RestoreScale(Point *points, int n, const KRECT &inkBox, int limit) {
  if (n <= 0) return;
  const int W = inkBox.right - inkBox.left + 1, H = inkBox.bottom - inkBox.top + 1;
  if (W <= 0 || H <= 0) return;
  int minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (int i = 1; i < n; i++) {
    minX = points[i].x < minX ? points[i].x : minX;
    maxX = points[i].x > maxX ? points[i].x : maxX;
    minY = points[i].y < minY ? points[i].y : minY;
    maxY = points[i].y > maxY ? points[i].y : maxY;
  }
  // Counting both end pixels keeps w and h at 1 or more even when the points share one x or y, so
  // Rescale has a nonzero divisor.
  const int w = maxX - minX + 1, h = maxY - minY + 1;
  const int L = W > H ? W : H, M = w > h ? w : h;
  for (int i = 0; i < n; i++) {
    points[i].x = static_cast<decltype(points[i].x)>(Rescale(points[i].x, W, w, L, M, limit));
    points[i].y = static_cast<decltype(points[i].y)>(Rescale(points[i].y, H, h, L, M, limit));
  }
}

// A record's copy with its points rescaled to the ink's aspect.
PREPDATA Rescaled(const PREPDATA &src, const KRECT &inkBox) {
  // Working on a copy leaves the shared record at its own scale for whoever reads it next.
  PREPDATA p = src;
  const int n = p.nPoint <= kPrepPoints ? p.nPoint : kPrepPoints;
  RestoreOrgXYScaleB(p.points, n, inkBox);
  return p;
}

KRECT PointsBox(const PREPDATA &p) {
  return pairpts::BoxOf(p.points, 0, p.nPoint);
}

// Moves the rule's answer r to rank 0 when it is a code other than the top
// that the list holds.
void Promote(const VRKRC *rc, RCRESULT *result, uint16_t r) {
  // A rule can only reorder the list: 0 means no answer, the top code needs no move, and a code
  // that the matching did not list is dropped rather than inserted.
  if (r == 0 || r == result->cand[0].code || !PAIR_IsInCands(result, r)) return;
  MakeFirstCand(result, r, rc->nCand);
}

}  // namespace

int PAIR_IsInCands(const RCRESULT *result, uint16_t code) {
  for (int i = 0; i < result->count && i < kMaxCands; i++) {
    if (result->cand[i].code == code) return 1;
  }
  return 0;
}

void RestoreOrgXYScaleB(KPOINTB *points, int n, const KRECT &inkBox) {
  RestoreScale(points, n, inkBox, 255);
}

void RestoreOrgXYScale(KPOINT *points, int n, const KRECT &inkBox) {
  RestoreScale(points, n, inkBox, 32767);
}

void PAIR_JasoConsonantRules(const VRKRC *rc, RCRESULT *result, const INKC *inkc,
                             const KRECT &box) {
  if (result->count < 1) return;
  const PREPDATA p = Rescaled(_udSampling, box);
  const KRECT pb = PointsBox(p);
  const uint16_t T = result->cand[0].code, info = result->cand[0].info;
  const int n = inkc->nStroke;
  uint16_t r = 0;
  // The stroke count comes from the ink, not from the resampled record. T is passed as the
  // undecided answer, so a rule that gives up returns the top code and Promote leaves the list
  // alone.
  if ((T == kD || T == kR) && n == 1) {
    r = PAIR_DistinctDigut_Riul2(&p, pb, T);
  } else if ((T == kR || T == kT) && n > 1 && (info & 1)) {
    r = PAIR_DistinctRiul_Tiut(&p, pb, T);
  } else if (T == kS && n == 2 && (info & 1)) {
    // This rule adjusts the scores itself and returns nothing; r stays 0, so the Promote below has
    // no effect.
    Confirm_2stk_SIOT(&p, result);
  }
  Promote(rc, result, r);
}

void PAIR_JasoVowelRules(const VRKRC *rc, RCRESULT *result, const INKC *inkc, const KRECT &box) {
  if (result->count < 1) return;
  const PREPDATA p = Rescaled(_udSampling, box);
  const uint16_t T = result->cand[0].code, info = result->cand[0].info;
  const int n = inkc->nStroke;
  uint16_t r = 0;
  if (T == kVA || T == kVO) {
    r = PAIR_DistinctAA_OO(&p, T);
  } else if (T == kVEO || T == kVU) {
    r = PAIR_DistinctEO_UU(&p, T);
  } else if (T == kVE && n > 1) {
    r = PAIR_DistinctUI_EOI(&p);
  } else if (T == kVYEO && n >= 2) {
    r = PAIR_DistinctUI_YEO(&p);
  } else if (T == kVYU && n >= 2) {
    r = PAIR_DistinctUI_YU(&p);
  } else if (T == kVUI) {
    r = PAIR_DistinctEO_EUI(&p);
  } else if (T == kVI && n == 1) {
    if (info & 1) {
      // Two steps: a single stroke bent enough to be kVEO is then tested as kVEO against kVU. A
      // straight one stays kVI and goes on to the slope test below.
      r = PAIR_DistinctEO_II(&p, PointsBox(p));
      if (r == kVEO) r = PAIR_DistinctEO_UU(&p, kVEO);
      // A bent stroke ends the decision here even if its code is not in the list, so the slope
      // test cannot overrule it.
      if (r != kVI && r != 0) {
        Promote(rc, result, r);
        return;
      }
    }
    // The rescaling writes to the points, and the caller's ink is const, so it is done on a copy.
    // The copy is static and therefore shared by calls, which must not overlap.
    static INKC ink;
    ink = *inkc;
    const int points = ink.nPoint <= kMaxInkCPoints ? ink.nPoint : kMaxInkCPoints;
    RestoreOrgXYScale(ink.points, points, box);
    // Result 2 covers both a steep stroke and an undecided one; it becomes 0 and keeps kVI on top.
    r = PAIR_DistinctEU_II(&ink, 0) == 1 ? kVEU : 0;
  }
  Promote(rc, result, r);
}

void PAIR_JasoConsonantVowelRules(const VRKRC *rc, RCRESULT *result, uint16_t K, uint16_t V, int dC,
                                  const INKC *inkc, const KRECT &box) {
  if (result->count < 1) return;
  PREPDATA p = Rescaled(_udSampling, box);
  // Done after the rescaling, on the same copy that the rules below read.
  PREP_SetSegmentType(&p);
  const KRECT pb = PointsBox(p);
  const int w = pb.right - pb.left + 1, h = pb.bottom - pb.top + 1;
  const int s = w > h ? w : h, m = p.nStroke, n = inkc->nStroke;
  const uint16_t T = result->cand[0].code;
  auto siotOO = [&](uint16_t z) {
    return m == 1 ? PAIR_DistinctSIOT_OO_1Stk(&p, z, s) : PAIR_DistinctSIOT_OO_2Stk(&p, z);
  };
  uint16_t r = 0;
  if (T == kVA) {
    // K holds a single code, so at most one of these tests can set r and their order does not
    // matter. K is consulted when the top is a vowel, V when it is a consonant.
    if (K == kN && PAIR_DistinctAA_OO_NIUN(&p, kVA) == kN) r = kN;
    if (K == kS && PAIR_DistinctSIOT_AA(&p) == 1) r = kS;
    if (K == kJ && PAIR_DistinctJIUT_AA(&p) == 1) r = kJ;
    if (K == kK && PAIR_DistinctKIUK_AA(&p) == 1) r = kK;
    if (K == kT && PAIR_DistinctTIUT_AA(&p) == 1) r = kT;
  } else if (T == kVAE) {
    if (K == kM && PAIR_DistinctMIUM_AI(&p) == 1) r = kM;
  } else if (T == kVEO || T == kVU) {
    if (K == kG && PAIR_DistinctEO_UU_GIYUK(&p, T, s) == kG) r = kG;
  } else if (T == kVYEO) {
    if (n >= 3 && K == kT && PAIR_DistinctTIUT_YEO(&p) == 1) r = kT;
  } else if (T == kVO) {
    if (dC < 100 && K == kS && (m == 1 || m == 2)) {
      if (siotOO(kVO) == kS) r = kS;
    } else if (K == kN && PAIR_DistinctAA_OO_NIUN(&p, kVO) == kN) {
      r = kN;
    }
  } else if (T == kVWI) {
    if (n >= 3 && K == kC) r = PAIR_DistinctCHIUT_UI(&p);
  } else if (T == kVYU) {
    if (K == kJ && n > 1) r = PAIR_DistinctJIUT_YU(&p, kVYU);
    if (K == kP && n == 3) r = PAIR_DistinctPIUP_YU(&p, kVYU);
  } else if (T == kVEU) {
    if (K == kG) {
      // This pair is judged on the rescaled _udPrepData points instead of the resampled ones in p.
      const PREPDATA prep = Rescaled(_udPrepData, box);
      if (PAIR_DistinctGiyuk_EU(&prep, kVEU) == kG) r = kG;
    }
    if (K == kN && PAIR_DistinctNiun_EU(&p, kVEU, s) == kN) r = kN;
  } else if (T == kVI) {
    if ((K == kD || K == kR) && PAIR_DistinctDigut_Riul2_II(&p) == 1) r = K;
  } else if (T == kG) {
    // Whatever the rule returns other than kG, it is V that moves up, so the promoted vowel is the
    // one the caller supplied and not the one the rule named.
    if (m == 1 && (V == kVEO || V == kVU) && PAIR_DistinctEO_UU_GIYUK(&p, kG, s) != kG) r = V;
  } else if (T == kN) {
    if ((V == kVO || V == kVA) && PAIR_DistinctAA_OO_NIUN(&p, kN) != kN) r = V;
  } else if (T == kD || T == kR) {
    if (V == kVEU && PAIR_DistinctEU_DIGUT_RIUL(&p) == kVEU) r = kVEU;
  } else if (T == kS) {
    if (V == kVO && (m == 1 || m == 2) && siotOO(kS) != kS) r = kVO;
  }
  Promote(rc, result, r);
}

}  // namespace hwr
