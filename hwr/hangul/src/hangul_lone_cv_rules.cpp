// The rules that tell a lone consonant from a lone vowel of the same shape:
// ㄴ/ㅏ/ㅗ, ㅅ ㅈ ㅋ ㅌ/ㅏ, ㅁ/ㅐ, ㄱ/ㅓ/ㅜ, ㅌ/ㅕ, ㅅ/ㅗ, ㅊ/ㅟ, ㅈ ㅍ/ㅠ, ㄱ ㄴ/ㅡ,
// ㄷ ㄹ/ㅣ and ㄷ ㄹ/ㅡ. A landmark that a rule cannot find, or a stroke the
// ink does not have, gives the undecided answer.
#include "hwr/hangul_angles.h"
#include "hwr/hangul_lone_pair.h"
#include "pair_points.h"

namespace hwr {

using namespace pairpts;
using namespace lone;

namespace {

// Box of stroke 0; false when there is no stroke.
bool Box0(const PREPDATA *p, KRECT *b) {
  int s, e;
  if (!StrokeSpan(p, 0, &s, &e)) return false;
  *b = BoxOf(p->points, s, e);
  return true;
}

// 2 when stroke 0 is more than five times as tall as wide, else 1; 0
// without a stroke.
int NarrowStroke0(const PREPDATA *p) {
  KRECT b;
  if (!Box0(p, &b)) return 0;
  // A box 9 wide and 50 high gives 2, as 45 is below 50; at 10 wide it gives 1.
  return (b.right - b.left) * 5 < b.bottom - b.top ? 2 : 1;
}

int FoldedDiff(int a, int b) {
  // Takes the shorter way round the circle: 350 and 10 differ by 340, which folds to 20.
  int d = abs(a - b) % 360;
  return d > 180 ? 360 - d : d;
}

}  // namespace

// The deepest bulge of the stroke serves as its corner, and the parts before and after it are
// examined in turn. A reading of ㄴ faces both tests, ㅗ only the first and ㅏ only the second; what
// passes neither test becomes ㄴ.
uint16_t PAIR_DistinctAA_OO_NIUN(const PREPDATA *p, uint16_t z) {
  const int n = p->nPoint;
  const KPOINTB *P = p->points;
  const Bulge k = BulgeB(P, n, 0, n - 1, 0);
  if (k.at < 0) return z;
  int i7 = 0, i6 = n - 1;
  // With four or more points the ends are searched for among the first three and last three;
  // shorter strokes use their real end points.
  if (n >= 4) {
    i7 = Extreme(P, n, 0, 2, 150, 1);
    i6 = Extreme(P, n, n - 3, n - 1, 120, 1);
    if (i7 < 0 || i6 < 0) return z;
  }
  const int c = k.at;
  if (c >= 1 && c + 1 < n) {
    // A turn of 5 to 120 in this direction at the corner means ㅗ, whatever the current reading
    // was.
    const int turn = abs(PAIR_ThreePtAngleB(&P[c - 1], &P[c], &P[c + 1]));
    if (Cross(P[c - 1], P[c], P[c + 1]) > 0 && turn >= 5 && turn <= 120) return kVO;
  }
  if (z == kN || z == kVO) {
    // A part 45 high that bows by 10 is ㅗ outright, as 90 reaches 90. A bow of 5 is enough only if
    // the start lies far to the right: with the corner at x 20 and the end at 70, beyond 40.
    const int d = BulgeB(P, n, i7, c, 1).depth, dy = P[c].y - P[i7].y;
    if (9 * d >= 2 * dy || (10 * d >= dy && 3 * P[c].x + 2 * P[i6].x < 5 * P[i7].x)) return kVO;
  }
  if (z == kN || z == kVA) {
    // The y of the end against the x of the corner, as the rule has it.
    const int d = BulgeB(P, n, c, i6, 1).depth, dx = P[i6].x - P[c].x;
    if (9 * d >= 2 * dx || (10 * d >= dx && 5 * P[i6].y < 2 * P[i7].y + 3 * P[c].x)) return kVA;
  }
  return kN;
}

int PAIR_DistinctSIOT_AA(const PREPDATA *p) {
  int s, e;
  if (!StrokeSpan(p, 0, &s, &e)) return 0;
  const int dx = p->points[e - 1].x - p->points[s].x, dy = p->points[e - 1].y - p->points[s].y;
  // A vertical chord counts as steep, and the division below needs a width other than zero.
  if (dx == 0) return 2;
  // The slope is a percentage: 39 down over 40 across is 97 and gives 1, while 40 over 40 gives 2.
  return abs(dy * 100 / dx) <= 99 ? 1 : 2;
}

int PAIR_DistinctJIUT_AA(const PREPDATA *p) {
  int nh = 0, nv = 0;
  for (int i = 0; i < p->nPoint; i++) {
    nh += p->segType[i] == kSegHoriz;
    nv += p->segType[i] == kSegVert;
  }
  // Points of other segment types are not counted. Three against one gives 1, five against one
  // gives 2.
  return abs(nh - nv) <= 2 ? 1 : 2;
}

int PAIR_DistinctKIUK_AA(const PREPDATA *p) {
  return NarrowStroke0(p);
}

int PAIR_DistinctTIUT_AA(const PREPDATA *p) {
  KRECT b;
  int s1, e1;
  if (!Box0(p, &b) || !StrokeSpan(p, 1, &s1, &e1)) return 0;
  // Compared with half the right edge, not the middle of the box: for an edge at 80, an end at 39
  // gives 2 and one at 40 gives 1.
  return p->points[e1 - 1].x < b.right / 2 ? 2 : 1;
}

int PAIR_DistinctTIUT_YEO(const PREPDATA *p) {
  return NarrowStroke0(p);
}

int PAIR_DistinctMIUM_AI(const PREPDATA *p) {
  int s1, e1;
  if (!StrokeSpan(p, 1, &s1, &e1)) return 0;
  int q = 0;
  for (int t = s1 + 1; t < e1; t++) {
    // Ends as the last point where the stroke moves back to the left. If it never does, q stays 0,
    // the first point of the whole record.
    if (p->points[t].x < p->points[t - 1].x) q = t;
  }
  return p->points[e1 - 1].x - p->points[q].x < 41 ? 2 : 1;
}

uint16_t PAIR_DistinctEO_UU_GIYUK(const PREPDATA *p, uint16_t z, int s) {
  const int n = p->nPoint;
  const KPOINTB *P = p->points;
  const Bulge k = BulgeB(P, n, 0, n - 1, 1);
  if (k.at < 0) return z;
  const int e = n < 4 ? n - 1 : Extreme(P, n, n - 3, n - 1, 140, 0);
  if (e < 0) return z;
  if (z == kG || z == kVEO) {
    const int d = BulgeB(P, n, 0, k.at, 0).depth, dx = P[k.at].x - P[0].x;
    // ㅓ when the part before the corner reaches less than three tenths of s across, such as 29 for
    // an s of 100, or bows by at least two ninths of its width. The part after the corner is
    // judged the same way by its height, for ㅜ.
    if (10 * dx < 3 * s || 9 * d >= 2 * dx) return kVEO;
  }
  if (z == kG || z == kVU) {
    const int d = BulgeB(P, n, k.at, e, 0).depth, dy = P[e].y - P[k.at].y;
    if (10 * dy < 3 * s || 9 * d >= 2 * dy) return kVU;
  }
  return kG;
}

uint16_t PAIR_DistinctSIOT_OO_1Stk(const PREPDATA *p, uint16_t z, int s) {
  const int n = p->nPoint;
  const KPOINTB *P = p->points;
  if (n <= 2) return z;
  const int i7 = Extreme(P, n, 1, n - 2, 135, 0);
  // The second landmark is sought only after the first, so a missing first one also ends in the
  // undecided answer.
  const int i6 = i7 < 0 ? -1 : Extreme(P, n, i7 + 1, n - 1, 70, 1);
  if (i6 < 0) return z;
  const Bulge b = BulgeB(P, n, i7, i6, 1);
  // The bulge between the landmarks must reach 4/25 of s for ㅅ: 16 is enough when s is 100.
  return b.at >= 0 && 25 * b.depth >= 4 * s ? kS : kVO;
}

uint16_t PAIR_DistinctSIOT_OO_2Stk(const PREPDATA *p, uint16_t z) {
  const int n = p->nPoint;
  const KPOINTB *P = p->points;
  int s0, s1, s2;
  if (n <= 2 || !StrokeSpan(p, 0, &s0, &s1) || !StrokeSpan(p, 1, &s1, &s2) || s1 <= 0 || s2 <= 2) {
    return z;
  }
  const int i0 = Extreme(P, n, 1, s1 - 1, 0, 0), i1 = Extreme(P, n, s1, s2 - 2, 90, 0);
  if (i0 < 0 || i1 < 0) return z;
  // Cross-multiplied, so each cross product is weighed against the other stroke's length without
  // dividing by a length that may be zero.
  const int32_t left = static_cast<int32_t>(DistB(P[0], P[i0])) * Cross(P[i1], P[i0], P[n - 1]);
  const int32_t right = static_cast<int32_t>(DistB(P[n - 1], P[i1])) * Cross(P[0], P[i1], P[i0]);
  return left < right ? kS : kVO;
}

uint16_t PAIR_DistinctCHIUT_UI(const PREPDATA *p) {
  int s1, e1, s2, e2;
  if (!StrokeSpan(p, 1, &s1, &e1) || !StrokeSpan(p, 2, &s2, &e2)) return 0;
  // ㅊ when the second stroke starts higher than the third; equal heights give ㅟ.
  return p->points[s1].y < p->points[s2].y ? kC : kVWI;
}

uint16_t PAIR_DistinctJIUT_YU(const PREPDATA *p, uint16_t z) {
  const int n = p->nPoint;
  const KPOINTB *P = p->points;
  int s0, e0, s1, e1, s2, e2;
  if (!StrokeSpan(p, 0, &s0, &e0) || !StrokeSpan(p, 1, &s1, &e1)) return z;
  if (p->nStroke == 3) {
    if (!StrokeSpan(p, 2, &s2, &e2)) return z;
    const int L = DistB(P[0], P[e0 - 1]);
    if (L == 0) return z;
    // The gap between the starts of the last two strokes, as a percentage of the first stroke's
    // length. For a length of 80, a gap of -16 gives -20 and ㅈ, while 8 gives 10 and ㅠ. In
    // between, strokes less than 56 degrees apart in direction make ㅠ.
    const int q = (P[s2].x - P[s1].x) * 100 / L;
    if (q < -15) return kJ;
    if (q > 5) return kVYU;
    const int d1 = newGetTwoPtAngleB(&P[s1], &P[e1 - 1]);
    const int d2 = newGetTwoPtAngleB(&P[s2], &P[e2 - 1]);
    return FoldedDiff(d1, d2) < 56 ? kVYU : kJ;
  }
  if (p->nStroke != 2) return z;
  const int k = Extreme(P, n, 1, s1 - 1, 120, 1);
  if (k < 0) return z;
  const int L = DistB(P[0], P[k]);
  if (L == 0) return z;
  // Cross product over squared length, as a percentage: for a length of 50, a product of 1100
  // gives 44 and ㅈ, and 100 gives 4 and ㅠ. Values from 5 to 40 are left to the angles.
  const int f = Cross(P[k], P[s1], P[0]) * 100 / (L * L);
  if (f > 40) return kJ;
  if (f <= 4) return kVYU;
  const int k2 = Extreme(P, n, s1, (s1 + e1) / 2, 15, 1);
  if (k2 < 0) return z;
  return newGetTwoPtAngleB(&P[k], &P[0]) - newGetTwoPtAngleB(&P[e1 - 1], &P[k2]) >= 81 ? kVYU : kJ;
}

uint16_t PAIR_DistinctPIUP_YU(const PREPDATA *p, uint16_t z) {
  const int n = p->nPoint;
  const KPOINTB *P = p->points;
  int s0, e0, s2, e2;
  if (p->nStroke != 3 || !StrokeSpan(p, 0, &s0, &e0) || !StrokeSpan(p, 2, &s2, &e2)) return z;
  const Bulge k = BulgeB(P, n, s2, e2 - 1, 0);
  if (k.at < 0) return kVYU;
  // The last stroke's bulge must exceed three fifths of the first stroke's length: at a length of
  // 50, a depth of 31 gives ㅍ. Shallower bulges go by angle, where 145 to 155 keeps the current
  // reading.
  if (3 * DistB(P[0], P[e0 - 1]) < 5 * k.depth) return kP;
  const int a = newGetTwoPtAngleB(&P[e2 - 1], &P[k.at]);
  if (a > 155) return kP;
  if (a > 144) return z;
  return kVYU;
}

uint16_t PAIR_DistinctGiyuk_EU(const PREPDATA *prep, uint16_t z) {
  const int n = prep->nPoint;
  const KPOINTB *P = prep->points;
  if (n < 2) return z;
  const int b = DistB(P[0], P[n - 1]);
  const Bulge k = BulgeB(P, n, 0, n - 1, 1);
  if (k.at < 0) return kVEU;
  // Over a fifth of the chord is ㄱ at once. For a chord of 50, a depth of 11 settles it, 5 falls
  // below the 12 percent floor and gives ㅡ, and 6 to 10 depend on the angle.
  if (b < 5 * k.depth) return kG;
  const int a = newGetTwoPtAngleB(&P[k.at], &P[0]);
  if (25 * k.depth < 3 * b || a > 190) return kVEU;
  if (a >= 150) return z;
  return kG;
}

uint16_t PAIR_DistinctNiun_EU(const PREPDATA *p, uint16_t z, int s) {
  const int n = p->nPoint;
  const KPOINTB *P = p->points;
  if (n <= 1) return z;
  const int i3 = Extreme(P, n, 0, 1, 40, 1);
  if (i3 < 0) return z;
  int i2 = n - 1;
  if (n > 2) {
    const int e = Extreme(P, n, n - 2, n - 1, 90, 1);
    // Without a landmark near the end the last point stands in, whereas a missing start landmark
    // leaves the reading undecided.
    if (e >= 0) i2 = e;
  }
  const Bulge b = BulgeB(P, n, i3, i2, 0);
  // The bulge must exceed a tenth of s: for an s of 100, a depth of 11 gives ㄴ and 10 gives ㅡ.
  return b.at >= 0 && s < 10 * b.depth ? kN : kVEU;
}

int PAIR_DistinctDigut_Riul2_II(const PREPDATA *p) {
  KRECT b;
  if (!Box0(p, &b)) return 0;
  const int w = b.right - b.left, h = b.bottom - b.top;
  // Gives 2 for a thin bar in either direction, such as 60 by 10.
  return h * 5 < w || w * 5 < h ? 2 : 1;
}

uint16_t PAIR_DistinctEU_DIGUT_RIUL(const PREPDATA *p) {
  KRECT b;
  if (!Box0(p, &b)) return 0;
  // Only a flat bar counts here; a tall narrow stroke gives kR like any other shape.
  return (b.bottom - b.top) * 5 < b.right - b.left ? kVEU : kR;
}

}  // namespace hwr
