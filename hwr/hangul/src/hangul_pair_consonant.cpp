// The consonant pair rules and their application to the candidate list of
// one initial or final consonant. Every rule reads its landmarks through
// bounded accessors: a landmark past the points it has answers undecided.
#include <stdlib.h>

#include "hwr/geometry.h"
#include "hwr/hangul_accord.h"
#include "hwr/hangul_angles.h"
#include "hwr/hangul_code.h"
#include "hwr/hangul_pair.h"
#include "hwr/hangul_prep.h"
#include "hwr/pair_geometry.h"
#include "hwr/preprocess.h"
#include "pair_points.h"

namespace hwr {

// Settles look-alike consonants by geometry and reorders a candidate list of up to four entries.
// PAIR_ConsonantRules walks the best one or two ranks, picks a rule by code, stroke count and info
// bits, and hands the verdict to PAIR_MakeGoodCand. A verdict is 0 or the code passed in when
// undecided, a plain code when weak, or a code with kDecisive, which also pushes the loser back.
// The pointer below is set by PAIR_ConsonantRules before any rule runs, because two of the rules
// read the whole character through it; calls for different characters must therefore not overlap.
const PREPDATA *_pudPdata;

using namespace pairpts;

namespace {

// The consonant sits in bits 10 to 14 under a set top bit, with the lower ten bits clear: kG holds
// 1 there and kGG holds 2.
constexpr uint16_t kG = 0x8400, kGG = 0x8800, kN = 0x9000, kD = 0x9C00, kR = 0xA400, kM = 0xC400,
                   kB = 0xC800, kS = 0xD400, kJ = 0xE000, kT = 0xF000;

uint16_t Mark(uint16_t c) {
  return static_cast<uint16_t>(c | kDecisive);
}
// Clears bits 5 to 9. Verdicts compare equal to the constants above only while kDecisive lies
// within those bits.
uint16_t Proper(uint16_t v) {
  return static_cast<uint16_t>(v & 0xFC1F);
}

}  // namespace

// Looks for the deepest bulge on either side of the chord from first to last point. Their order
// along the stroke and the sizes of the two cross products at the ends decide.
uint16_t PAIR_DistinctGiyuk_Niun(const JASODATA *j, uint16_t z) {
  const int n = j->nPoint;
  if (n <= 2) return z;
  const KPOINTB *P = j->points;
  const Bulge b1 = BulgeB(P, n, 0, n - 1, 1), b2 = BulgeB(P, n, 0, n - 1, 0);
  // With no bulge at all the first segment alone decides, and the answer is left unmarked so the
  // rival keeps its distance.
  if (b1.depth == 0 && b2.depth == 0) return P[1].y - P[0].y < P[1].x - P[0].x ? kN : kG;
  const int i1 = b1.at < 0 ? 0 : b1.at, i2 = b2.at < 0 ? 0 : b2.at;
  if (i1 == i2) return z;
  const int g = Cross(P[0], P[i1], P[i2]), h = Cross(P[n - 1], P[i2], P[i1]);
  if (i1 < i2) {
    if (g < 0) return Mark(kN);
    if (h < 0) return Mark(kG);
    // One product must exceed the other by more than half again. g = 20, h = 40 gives 60 < 80 and
    // so kN; g = 30, h = 40 passes neither test and stays undecided.
    if (3 * g < 2 * h) return Mark(kN);
    if (3 * h < 2 * g) return Mark(kG);
    return z;
  }
  if (g < 0) return Mark(kG);
  if (h < 0 || 3 * h < 2 * g) return Mark(kN);
  if (3 * g < 2 * h) return Mark(kG);
  return z;
}

uint16_t PAIR_PairRIUL_GIYUK(const JASODATA *j, uint16_t z) {
  const int n = j->nPoint;
  if (n <= 3) return z;
  const KPOINTB *P = j->points;
  const Bulge b1 = BulgeB(P, n, 0, n - 1, 1), b2 = BulgeB(P, n, 0, n - 1, 0);
  if ((b1.depth == 0 && b2.depth == 0) || b1.at < 0 || b2.at < 0 || b1.at >= b2.at) return z;
  const int i1 = b1.at;
  int i2 = b2.at;
  // A further bend between the two bulges, if deeper than 10, is the better second corner.
  // Adjacent points have nothing between them to search.
  if (i2 - i1 != 1) {
    const Bulge inner = BulgeB(P, n, i1, i2, 0);
    if (inner.depth > 10) i2 = inner.at;
  }
  const int g = Cross(P[0], P[i1], P[i2]), h = Cross(P[n - 1], P[i2], P[i1]);
  if (g < 0) return z;
  // For g = 100, h below 30 means kG and h above 50 means kR; from 30 to 50 the candidate stays as
  // it was.
  if (h < 0 || 10 * h < 3 * g) return Mark(kG);
  if (g < 2 * h) return Mark(kR);
  return z;
}

// Measures how far the first stroke runs in its opening direction, taking in the second segment
// when it has the same type. A vertical run over 8 units is kS, a horizontal one kJ. More than two
// points are needed because P[2] may be read.
uint16_t PAIR_DistinctSiot_Jiut(const JASODATA *j, uint16_t z) {
  if (j->nPoint <= 2) return z;
  const KPOINTB *P = j->points;
  if (j->segType[0] == kSegVert) {
    const int k = j->segType[1] == kSegVert ? 2 : 1;
    return P[k].y - P[0].y > 8 ? Mark(kS) : z;
  }
  if (j->segType[0] == kSegHoriz) {
    const int k = j->segType[1] == kSegHoriz ? 2 : 1;
    return P[k].x - P[0].x > 8 ? Mark(kJ) : z;
  }
  return z;
}

// Works on strokes k and k + 1 of the whole character, not on the jamo's own points, so k must be
// the character-wide index of the consonant's first stroke. A plain kJ here leaves kGG without a
// penalty.
uint16_t PAIR_DistinctJiut1GG2(int k) {
  const PREPDATA *d = _pudPdata;
  if (d == nullptr || k < 0 || k + 1 >= d->nStroke) return 0;
  const KPOINTB *P = d->points;
  const int a0 = d->strokeStart[k], a1 = d->strokeStart[k + 1], b1 = d->strokeStart[k + 2];
  if (b1 - a1 == 2) return Mark(kJ);
  if (a1 - a0 < 1 || b1 - a1 < 1) return 0;
  // The starting values are the limits of the byte coordinates, so the first point replaces them.
  int fx = 0, ty = 255, bx = 0, by = 255;
  for (int i = a0; i < a1; i++) {
    if (P[i].x > fx) fx = P[i].x;
    if (P[i].y < ty) ty = P[i].y;
  }
  for (int i = a1; i < b1; i++) {
    if (P[i].x > bx) bx = P[i].x;
    if (P[i].y < by) by = P[i].y;
  }
  if (k != 0 && by < ty) return Mark(kGG);
  const int drop = P[a1 - 1].y - ty;
  // A second stroke that begins too low, reaches too little to the right or falls too little reads
  // as kJ. If the first stroke falls from 10 to 40, the height limit is 10 + 30 / 3 = 20.
  if (by >= ty + drop / 3 || (fx - P[a0].x) / 4 >= bx - P[a1].x || drop / 2 >= P[b1 - 1].y - by) {
    return kJ;
  }
  // A bend counts only if its angle is in range and the shorter arm is over a third of the longer:
  // 10 against 25 passes, 10 against 30 does not.
  auto bends = [&](int t, int lo, int hi) {
    const int angle = PAIR_DirectionAngle(&P[t - 1], &P[t], &P[t + 1]);
    const int l1 = CityBlock(P[t - 1].x, P[t - 1].y, P[t].x, P[t].y);
    const int l2 = CityBlock(P[t].x, P[t].y, P[t + 1].x, P[t + 1].y);
    const int shorter = l1 < l2 ? l1 : l2, longer = l1 < l2 ? l2 : l1;
    return angle >= lo && angle <= hi && 3 * shorter > longer;
  };
  if (k == 0 && b1 - a1 == 3) return bends(a1 + 1, 31, 104) ? Mark(kGG) : kJ;
  for (int t = a1 + 1; t < b1 - 1; t++) {
    if (bends(t, 31, 134)) return Mark(kGG);
  }
  return kJ;
}

// Past the stroke count check, each answer is decisive. A straight two-point second stroke, or a
// small one lying below the middle of the first, is kJ; one starting right of the whole first
// stroke is kGG.
uint16_t PAIR_DistinctGG1Jiut2(const JASODATA *j) {
  if (j->nStroke < 2) return 0;
  const KPOINTB *P = j->points;
  const int s1 = j->strokeStart[1], s2 = j->strokeStart[2];
  if (s2 - s1 == 2) return Mark(kJ);
  const KRECT a = BoxOf(P, 0, s1), b = BoxOf(P, s1, s2);
  if ((a.top + a.bottom) / 2 < b.top && b.bottom - b.top < (a.bottom - a.top) / 2 &&
      b.right - b.left < (a.right - a.left) / 2) {
    return Mark(kJ);
  }
  if (a.right < P[s1].x || s2 - s1 != 3) return Mark(kGG);
  const KPOINTB &q0 = P[s1], &q1 = P[s1 + 1], &q2 = P[s1 + 2];
  const int angle = PAIR_DirectionAngle(&q0, &q1, &q2);
  if (q2.x - q1.x < q2.y - q1.y && q2.y - q1.y > 4 && angle >= 16 && angle <= 134) {
    return Mark(kGG);
  }
  return Mark(kJ);
}

// Besides _pudPdata this passes _pudNormal, so both must describe the same character.
uint16_t PAIR_newDistinctDigut_Riul(int k, uint16_t z) {
  if (_pudPdata == nullptr) return z;
  switch (PAIR_DistinctDigut_Riul(_pudPdata, _pudNormal, k, kR)) {
    case 1:
      return Mark(kD);
    case 2:
      return Mark(kR);
    default:
      return z;
  }
}

// Measures the first stroke on the full ink and the later strokes on the reduced points, joined
// through inkIndex. The early tests settle clear cases from the first stroke; the rest compare the
// later strokes with it. A missing landmark generally leaves z standing.
uint16_t PAIR_PairRIUL_TIUT(const INKC *ink, const JASODATA *j, uint16_t z) {
  const int n = j->nPoint;
  if (n <= 3 || j->nStroke < 2 || ink == nullptr) return z;
  const KPOINTB *P = j->points;
  const KPOINT *I = ink->points;
  const int s1 = j->strokeStart[1];
  auto inkOf = [&](int i) { return i >= 0 && i < n ? j->inkIndex[i] : -1; };
  const int first = inkOf(0), middle = inkOf((s1 - 1) / 2), e0 = inkOf(s1 - 1);
  if (first < 0 || middle < first || e0 < 0 || e0 >= ink->nPoint) return z;
  const int k0 = Extreme16(ink, first, middle, 90, 0);
  if (k0 < 0) return z;
  const Bulge b = Bulge16(ink, k0, e0, 1);
  if (b.at < 0 || b.depth == 0) return Mark(kT);
  int k8 = b.at;
  const int chord = newGetPointDist(&I[k0], &I[e0]);
  // A bulge deeper than a third of the chord is decisive: chord 40 with depth 14 gives 40 < 42, so
  // kR.
  if (chord < 3 * b.depth || (j->nStroke == 2 && Bulge16(ink, k8, e0, 0).depth > 15)) {
    return Mark(kR);
  }
  const int i15 = Extreme(P, n, s1 + 2, n - 1, 145, 0);
  const int i13 = i15 < 0 ? -1 : Extreme(P, n, s1, i15, 120, 1);
  int i14 = -1;
  if (i13 >= 0) {
    if (j->nStroke == 3) {
      const int s2 = j->strokeStart[2];
      i14 = Extreme(P, n, s2, (n + s2) / 2, 0, 1);
    } else {
      i14 = Extreme(P, n, s1, i15, 30, 1);
    }
  }
  if (i15 < 0 || i13 < 0 || i14 < 0 || i14 == i13) return z;
  // This mixes reduced points with ink points, which works only while both use the same coordinate
  // frame.
  const int l = Cross(P[s1].x, P[s1].y, I[k0].x, I[k0].y, P[i13].x, P[i13].y);
  if (l <= 0) return Mark(kT);
  if (i14 != s1) {
    const int o = Cross(P[s1], P[i14], P[i13]);
    if (o > 0 && 2 * o >= l) return Mark(kT);
  }
  const int v = CityBlock(I[k8].x, I[k8].y, I[e0].x, I[e0].y);
  const int a = CityBlock(I[first].x, I[first].y, I[e0].x, I[e0].y);
  int dd =
      abs(Dir(I[k8].x, I[k8].y, I[first].x, I[first].y) - Dir(I[k8].x, I[k8].y, I[e0].x, I[e0].y));
  // Folds the difference into 0..180: directions 350 and 10 differ by 340, which becomes 20.
  if (dd > 180) dd = 360 - dd;
  // A tail too short for its direction to mean much is replaced by the stroke's start. With v = 8,
  // a = 50 and dd = 15, 6 * 8 < 50 holds and k8 moves to first.
  if (v <= 4 || (dd <= 10 && 5 * v < a) || (dd < 20 && 6 * v < a) || (dd <= 34 && 8 * v < a)) {
    k8 = first;
  }
  const int i12 = Extreme(P, n, s1, i13 - 1, 45, 0);
  if (i12 < 0 || i12 == i13 || i13 == 0) return z;
  const int w =
      Dir(P[i13].x, P[i13].y, P[i12].x, P[i12].y) - Dir(P[s1 - 1].x, P[s1 - 1].y, I[k8].x, I[k8].y);
  if (w <= 20) return Mark(kT);
  if (w >= 50) return Mark(kR);
  return z;
}

// Finds three landmarks backwards from the end, each searched before the previous one, so the
// order is fixed. Once they are found, the ink between them gives kB for a marked opposite bulge
// and kM otherwise.
uint16_t PAIR_PairMIUM_BIUP_1(const INKC *ink, const JASODATA *j, uint16_t z) {
  const int n = j->nPoint;
  if (n <= 2 || ink == nullptr) return z;
  const KPOINTB *P = j->points;
  const KPOINT *I = ink->points;
  const int i1 = Extreme(P, n, n - 3, n - 2, 135, 0);
  const int i2 = i1 <= 0 ? -1 : Extreme(P, n, 1, i1 - 1, 135, 1);
  const int i3 = i2 <= 0 ? -1 : Extreme(P, n, 1, i2 - 1, 150, 0);
  if (i1 <= 0 || i2 <= 0 || i3 <= 0) return z;
  const int ink3 = j->inkIndex[i3], ink2 = j->inkIndex[i2];
  // Keeps ink2 - 1 and ink2 + 1, read below, inside the ink.
  if (ink2 + 1 >= ink->nPoint || ink2 < 1) return z;
  const Bulge b10 = Bulge16(ink, ink3, ink2 - 1, 1);
  const int k10 = b10.at >= 0 ? b10.at : ink3;
  const int k4 = Extreme16(ink, ink2 - 1, ink2 + 1, 180, 1);
  if (k4 < 0) return z;
  const int e = newGetPointDist(&I[k10], &I[k4]);
  const Bulge b = Bulge16(ink, k10, k4, 0);
  const int y0 = I[j->inkIndex[0]].y;
  if (b.at >= 0 && b.depth > 2 &&
      ((b.depth > 5 && e < 10 * b.depth) || 3 * y0 + I[ink3].y < 4 * I[k10].y)) {
    return Mark(kB);
  }
  return Mark(kM);
}

uint16_t PAIR_PairMIUM_BIUP_2(const INKC *ink, const JASODATA *j, uint16_t z) {
  const int n = j->nPoint;
  if (j->nStroke < 2 || ink == nullptr) return z;
  const KPOINTB *P = j->points;
  const KPOINT *I = ink->points;
  const int s1 = j->strokeStart[1];
  const int i14 = Extreme(P, n, s1 + 1, n - 2, 135, 1);
  if (i14 <= 0) return z;
  const int i15 = Extreme(P, n, s1, i14 - 1, 135, 0);
  if (i15 < 0 || i14 + 1 >= n) return z;
  const int b = j->inkIndex[i14], ink15 = j->inkIndex[i15];
  int k12 = ink15;
  if (b >= 2) {
    const Bulge bb = Bulge16(ink, ink15, b - 2, 1);
    if (bb.at >= 0) k12 = bb.at;
  }
  // Narrows the ink search to a third of the way towards each neighbour: indices 10, 40 and 70
  // give the range 30 to 50.
  const int k6 = Extreme16(ink, (j->inkIndex[i14 - 1] + 2 * b) / 3,
                           (j->inkIndex[i14 + 1] + 2 * b) / 3, 180, 1);
  if (k6 < 0) return z;
  const Bulge b10 = Bulge16(ink, k12, k6, 0);
  if (b10.at < 0) return Mark(kM);
  const int d = b10.depth;
  if (I[k6].x + I[k12].x < 2 * I[b10.at].x && d > 2 && 9 * d >= newGetPointDist(&I[k12], &I[k6])) {
    return Mark(kB);
  }
  // A shallow or misplaced bulge still suggests kM, but unmarked, so kB is not pushed back.
  return d != 0 ? kM : Mark(kM);
}

int PAIR_ExistInCand(const JAMOCAND *cands, int count, int index, uint16_t code) {
  for (int i = index + 1; i < count; i++) {
    if (cands[i].code == code) return 1;
  }
  return 0;
}

// Brings code to rank index and gives it that rank's distance, shifting the others down with their
// done flags. For G 10, N 14 with N accepted and G rejected, the result is N 10, G 30. A code
// already at or above index is not moved.
void PAIR_MakeGoodCand(JAMOCAND *cands, int *count, int index, uint16_t code, uint16_t rejected,
                       uint8_t *done) {
  int at = -1;
  for (int i = 0; i < *count; i++) {
    if (cands[i].code == code) {
      at = i;
      break;
    }
  }
  if (at > index) {
    const JAMOCAND moved = cands[at];
    const uint8_t movedDone = done[at];
    const int16_t dist = cands[index].dist;
    for (int i = at; i > index; i--) {
      cands[i] = cands[i - 1];
      done[i] = done[i - 1];
    }
    cands[index] = moved;
    cands[index].dist = dist;
    done[index] = movedDone;
  } else if (at < 0) {
    // A code not yet listed is inserted; when four entries are in use the last one drops out.
    if (*count < 4) (*count)++;
    const int16_t dist = cands[index].dist;
    for (int i = *count - 1; i > index; i--) {
      cands[i] = cands[i - 1];
      done[i] = done[i - 1];
    }
    cands[index] = {code, 0, dist};
    done[index] = 0;
  }
  if (rejected == 0) return;
  for (int i = index; i < *count; i++) {
    // The flag limits the penalty to one per candidate, even if several rules reject it. The list
    // is not sorted again afterwards.
    if (cands[i].code == rejected && !done[i]) {
      cands[i].dist = static_cast<int16_t>(cands[i].dist + 20);
      done[i] = 1;
    }
  }
}

void PAIR_ConsonantRules(const INKC *ink, const PREPDATA *prep, const JASODATA *jamo,
                         JAMOCAND *cands, int first) {
  int count = 0;
  while (count < 4 && cands[count].code != 0 && cands[count].dist < 300) count++;
  if (count == 0) return;
  uint8_t done[4] = {0, 0, 0, 0};
  // The second rank is examined only when it is close: distances 100 and 135 give two ranks, 100
  // and 136 one.
  const int ranks = count >= 2 && cands[1].dist - cands[0].dist < 36 ? 2 : 1;
  _pudPdata = prep;
  const int n = jamo->nStroke;
  for (int j = 0; j < ranks && j < count; j++) {
    // A candidate already pushed back by the previous rank's rule is not judged again.
    if (done[j]) continue;
    const uint16_t c = cands[j].code, info = cands[j].info;
    auto below = [&](uint16_t x) { return PAIR_ExistInCand(cands, count, j, x) != 0; };
    // Applies a verdict of the pair (a, b) at rank j; true when it changed the code.
    auto apply = [&](uint16_t v, uint16_t a, uint16_t b) {
      if (v == 0) return false;
      const uint16_t code = Proper(v);
      // A weak verdict passes 0, so the order may change but nobody is penalized.
      const uint16_t rejected = (v & kDecisive) ? (code == a ? b : a) : 0;
      PAIR_MakeGoodCand(cands, &count, j, code, rejected, done);
      return code != c;
    };
    if (c == kG && n == 1) {
      // Once the code at this rank has changed, c is stale and the second rule for it must not
      // run.
      if (below(kN) && apply(PAIR_DistinctGiyuk_Niun(jamo, kG), kG, kN)) continue;
      if (below(kR)) apply(PAIR_PairRIUL_GIYUK(jamo, kG), kR, kG);
    } else if (c == kGG && n == 2 && below(kJ)) {
      apply(PAIR_DistinctGG1Jiut2(jamo), kGG, kJ);
    } else if (c == kN && n == 1 && below(kG)) {
      apply(PAIR_DistinctGiyuk_Niun(jamo, kN), kG, kN);
    } else if (c == kD && n == 1 && below(kR)) {
      apply(PAIR_newDistinctDigut_Riul(first, kD), kD, kR);
    } else if (c == kR && n == 1) {
      if (below(kD) && apply(PAIR_newDistinctDigut_Riul(first, kR), kD, kR)) continue;
      if (below(kG)) apply(PAIR_PairRIUL_GIYUK(jamo, kR), kR, kG);
    } else if ((c == kR || c == kT) && n >= 2 && (info & 1)) {
      // Unlike the pairs above, this one does not ask for the rival in the list, so a verdict can
      // insert it.
      apply(PAIR_PairRIUL_TIUT(ink, jamo, c), kR, kT);
    } else if ((c == kM || c == kB) && (info & 1)) {
      const uint16_t v1 = PAIR_PairMIUM_BIUP_1(ink, jamo, c);
      // With both info bits set, the second rule has the say unless the first has already
      // overturned c. If the second answer is unmarked, a decisive first answer still supplies the
      // rejected code.
      if ((info & 2) && (v1 == 0 || Proper(v1) == c)) {
        const uint16_t v2 = PAIR_PairMIUM_BIUP_2(ink, jamo, c);
        if (v2 == 0) continue;
        uint16_t rejected = 0;
        if (v2 & kDecisive) {
          rejected = Proper(v2) == kM ? kB : kM;
        } else if (v1 & kDecisive) {
          rejected = Proper(v1) == kM ? kB : kM;
        }
        PAIR_MakeGoodCand(cands, &count, j, Proper(v2), rejected, done);
      } else {
        apply(v1, kM, kB);
      }
    } else if ((c == kM || c == kB) && (info & 2)) {
      apply(PAIR_PairMIUM_BIUP_2(ink, jamo, c), kM, kB);
    } else if (c == kS && n == 2 && below(kJ)) {
      apply(PAIR_DistinctSiot_Jiut(jamo, kS), kS, kJ);
    } else if (c == kJ && n == 2) {
      if (below(kGG) && apply(PAIR_DistinctJiut1GG2(first), kJ, kGG)) continue;
      if (below(kS)) apply(PAIR_DistinctSiot_Jiut(jamo, kJ), kS, kJ);
    }
  }
}

}  // namespace hwr
