// Accord of a syllable hypothesis's consonants with its vowel: overlap of the
// initial with the vowel's reference box, crossing of the bar of ㅜ-like
// vowels, the stroke tests that keep ㅈ ㅋ ㅌ ㄷ ㄱ apart beside ㅣ and ㅓ,
// and the overlap of the final below and right of the vowel.
#include "hwr/hangul_accord.h"

#include <stdlib.h>

#include <initializer_list>

#include "hwr/geometry.h"
#include "hwr/hangul_angles.h"
#include "hwr/hangul_code.h"
#include "hwr/hangul_jamo_codes.h"
#include "hwr/hangul_prep.h"
#include "hwr/pair_geometry.h"
#include "hwr/preprocess.h"

namespace hwr {

using namespace jamo;

// Bit 0: may reach into a vowel on its right; bit 1: into a vowel below it.
const uint8_t _CJOverType[32] = {0, 2, 2, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 3, 3, 0, 3, 3, 3, 2, 1, 1, 1, 0};

namespace {

// The vowel stays in its bit position, unshifted, so the result compares directly with the k
// constants used below.
int VowelOf(const JUNGCAND *h) {
  return h->code & 0x3E0;
}
// Finals are read through the same extraction, so the c constants serve h->jong as well as h->cho.
int Cons(const JAMOCAND &c) {
  return KsaCho(c.code);
}
bool In(int v, std::initializer_list<int> set) {
  for (int s : set) {
    if (v == s) return true;
  }
  return false;
}

// The end point is exclusive, which lets callers pass the start of the following stroke.
KRECT PrepBox(const PREPDATA *p, int start, int end) {
  KRECT r;
  PREP_GetBoundingRectangleB(p->points, start, end, &r);
  return r;
}

// Box of the resampled points first..last, both ends included.
KRECT SampleBox(int first, int last) {
  KRECT r;
  // A range that is reversed or leaves the samples gives a zero box instead of reading outside the
  // array.
  if (first < 0 || last >= _udSampling.nPoint || last < first) return {0, 0, 0, 0};
  PREP_GetBoundingRectangleB(_udSampling.points, first, last + 1, &r);
  return r;
}

// A zero code marks an empty slot, and an empty first slot hides the second.
int Candidates(const JAMOCAND *c) {
  return c[0].code == 0 ? 0 : c[1].code == 0 ? 1 : 2;
}

// Adds d to the first of the n candidates with consonant index x.
void AddOnFirst(JAMOCAND *c, int n, int x, int d) {
  for (int i = 0; i < n; i++) {
    if (Cons(c[i]) == x) {
      c[i].dist = static_cast<int16_t>(c[i].dist + d);
      return;
    }
  }
}

void Add(JAMOCAND &c, int d) {
  c.dist = static_cast<int16_t>(c.dist + d);
}

// The loop includes entry nStroke, so the position just after the last stroke also counts as a
// start.
bool SamplingStrokeStart(int point) {
  for (int k = 0; k <= _udSampling.nStroke; k++) {
    if (_udSampling.strokeStart[k] == point) return true;
  }
  return false;
}

// Segment k (from 1) of the vowel: first and last resampled points.
bool Segment(const JUNGCAND *h, int k, int *first, int *last) {
  // The limit of 5 is the length of runFirst and runLast. The outputs may already be overwritten
  // when the later range check fails, so use them only after a true result.
  if (k < 1 || k > h->nRun || k > 5) return false;
  *first = h->runFirst[k - 1];
  *last = h->runLast[k - 1];
  return *first >= 0 && *last < _udSampling.nPoint && *first <= *last;
}

}  // namespace

// Measures how far the lowest point of the initial passes the vowel's first run and adds that
// depth to the hypothesis score. Candidates without bit 1 in _CJOverType pay it a second time in
// their own distance. Both values are penalties.
void PAIR_ConfirmCJCrossingUU(JUNGCAND *h, int n) {
  int b0, b1;
  if (!Segment(h, 1, &b0, &b1) || h->lastChoPoint < 0) return;
  const KPOINTB *P = _udSampling.points;
  int low = 0;
  for (int i = 1; i <= h->lastChoPoint && i < _udSampling.nPoint; i++) {
    if (P[i].y > P[low].y) low = i;
  }
  int depth = 0;
  if (In(VowelOf(h), {kEU, kUI})) {
    const int len = newGetPointDistB(&P[b0], &P[b1]);
    // Only a negative turn value counts as a crossing. Dividing by the chord length makes the
    // depth independent of how long the bar is: x = -60 with len = 40 gives 2 * 60 / 40 = 3.
    const int x = vrkRecClockwiseB(&P[b0], &P[low], &P[b1]);
    if (len == 0 || x >= 0) return;
    depth = 2 * -x / len;
  } else {
    int top = P[b0].y;
    for (int i = b0; i <= b1; i++) {
      if (P[i].y < top) top = P[i].y;
    }
    depth = P[low].y - top;
    if (depth < 2) return;
  }
  h->score = static_cast<int16_t>(h->score + depth);
  for (int i = 0; i < n; i++) {
    if (!(_CJOverType[Cons(h->cho[i])] & 2)) Add(h->cho[i], depth);
  }
}

// Charges the initial for reaching into the vowel, first sideways against a reference box chosen
// by vowel, then downward for vowels with a stem above the bar, and last through
// PAIR_ConfirmCJCrossingUU for vowels whose first run is the bar.
void PAIR_CheckCJOverlap(const PREPDATA *, JUNGCAND *h, int n, const KRECT &kb, const KRECT &vb) {
  const int v = VowelOf(h);
  int first, last, o = 0;
  bool hasBox = true;
  KRECT b = vb;
  // With this many runs the first one is left out of the box. Otherwise its left edge would
  // enlarge the measured overlap.
  if ((v == kA && h->nRun == 3) || (v == kYA && h->nRun == 4) || (v == kI && h->nRun == 2)) {
    int f2, l2, fl, ll;
    if (Segment(h, 2, &f2, &l2) && Segment(h, h->nRun, &fl, &ll)) b = SampleBox(f2, ll);
  } else if (In(v, {kA, kYA, kI, kAE, kYAE})) {
    b = vb;
  } else if (In(v, {kWA, kWAE, kOE, kWI})) {
    hasBox = Segment(h, 3, &first, &last);
    if (hasBox) b = SampleBox(first, last);
  } else if (v == kUI) {
    hasBox = Segment(h, 2, &first, &last);
    if (hasBox) b = SampleBox(first, last);
  } else {
    hasBox = false;
    // For these vowels a third of the overlap with the whole vowel box is used, and hasBox stays
    // false, so only candidates are charged and not the score.
    if (In(v, {kEO, kE, kYEO, kYE})) o = (kb.right - vb.left) / 3;
  }
  if (hasBox) {
    o = kb.right - b.left;
    if (o >= 3) h->score = static_cast<int16_t>(h->score + o);
  }
  if (o > 2) {
    const bool eoLike = In(v, {kEO, kE, kYEO, kYE});
    for (int i = 0; i < n; i++) {
      const int c = Cons(h->cho[i]);
      // These three consonants ignore the table. Beside the eo-like vowels they pay only the
      // excess over 5: an overlap of 24 gives o = 8 and a charge of 3.
      if (c == cG || c == cGG || c == cK) {
        if (!eoLike) {
          Add(h->cho[i], o);
        } else if (o > 5) {
          Add(h->cho[i], o - 5);
        }
      } else if (!(_CJOverType[c] & 1)) {
        Add(h->cho[i], o);
      }
    }
  }
  bool vertical = false;
  KRECT top{};
  if (In(v, {kWA, kWAE, kOE})) {
    vertical = Segment(h, 1, &first, &last);
    if (vertical) top = SampleBox(first, last);
  } else if (In(v, {kO, kYO})) {
    vertical = true;
    top = vb;
  }
  if (vertical) {
    // A third of the vertical overlap is charged, to candidates only: a bottom of 40 against a top
    // of 28 costs 4.
    const int d = (kb.bottom - top.top) / 3;
    if (d > 2) {
      for (int i = 0; i < n; i++) {
        if (!(_CJOverType[Cons(h->cho[i])] & 2)) Add(h->cho[i], d);
      }
    }
  }
  if (In(v, {kU, kWO, kWE, kWI, kYU, kEU, kUI})) PAIR_ConfirmCJCrossingUU(h, n);
}

// Applies the overlap penalties, then adds 30 to particular consonants whose strokes fit the vowel
// better than the initial. Strokes below choStrokes form the initial and those up to
// jongFirstStroke the vowel; jongFirstStroke may equal nStroke, meaning that no strokes remain for
// a final.
void PAIR_ConfirmJungAccordCho(const PREPDATA *prep, JUNGCAND *h) {
  const int a = h->choStrokes, e = h->jongFirstStroke;
  if (a < 1 || e <= a || e > prep->nStroke) return;
  const int sv = prep->strokeStart[a], se = prep->strokeStart[e];
  const KPOINTB *P = prep->points;
  const KRECT kb = PrepBox(prep, 0, sv), vb = PrepBox(prep, sv, se);
  // A vowel that does not begin at a stroke start was written without lifting the pen from the
  // initial.
  const bool joined = !SamplingStrokeStart(h->firstPoint);
  const int n = Candidates(h->cho);
  const int v = VowelOf(h);
  PAIR_CheckCJOverlap(prep, h, n, kb, vb);

  const KRECT f = PrepBox(prep, 0, prep->strokeStart[1]);
  const int x0 = P[sv - 1].x;
  auto strokeFirst = [&](int k) { return P[prep->strokeStart[k]]; };
  auto strokeLast = [&](int k) { return P[prep->strokeStart[k + 1] - 1]; };
  if (In(v, {kA, kAE, kYA, kYAE, kI})) {
    // The sum of top and bottom is twice the initial's centre, so this asks whether the centre
    // lies above the vowel's top.
    if (joined && kb.top + kb.bottom < 2 * vb.top) h->score = static_cast<int16_t>(h->score + 30);
    if (v == kI && a == 2) {
      if (strokeLast(1).y <= strokeFirst(1).y || strokeFirst(1).y <= f.top) {
        AddOnFirst(h->cho, n, cJ, 30);
      }
      // The initial ends nearer the vowel's right edge than its own first stroke. With f.right =
      // 30, x0 = 42 and vb.right = 50, 8 < 12 and ㅋ is charged.
      if (x0 >= f.right && abs(x0 - vb.right) < x0 - f.right) AddOnFirst(h->cho, n, cK, 30);
    }
    if (v == kI && (a == 2 || a == 3) && strokeFirst(a - 1).y < strokeLast(a - 2).y) {
      const KRECT g = PrepBox(prep, 0, prep->strokeStart[a - 1]);
      if (abs(vb.right - x0) < abs(strokeFirst(a - 1).x - g.left)) AddOnFirst(h->cho, n, cT, 30);
    }
    // The code is shifted to where KsaCho reads it. An answer of 1 means the shape is ㄷ, against
    // the leading ㄹ.
    if (v == kI && !joined && a == 1 && sv > 5 && n > 0 && Cons(h->cho[0]) == cR &&
        PAIR_DistinctDigut_Riul(prep, _pudNormal, 0, cR << 10) == 1) {
      Add(h->cho[0], 30);
    }
  } else if (In(v, {kEO, kE, kYEO, kYE})) {
    if (a == 2 && (strokeLast(1).y < strokeFirst(1).y || strokeFirst(1).y <= f.top ||
                   strokeLast(1).y < P[sv].y)) {
      AddOnFirst(h->cho, n, cJ, 30);
    }
    const int vowelStrokes = e - a;
    if (v == kEO && vowelStrokes == 2 && abs(P[sv].x - kb.left) < abs(vb.right - strokeLast(a).x)) {
      AddOnFirst(h->cho, n, cD, 30);
    }
    // This overlap is undivided and comes on top of the charge from PAIR_CheckCJOverlap. For ㄱ an
    // overlap of 24 costs 3 there and 22 here.
    const int o = kb.right - vb.left;
    for (int i = 0; i < n; i++) {
      const int c = Cons(h->cho[i]);
      if (c == cG) {
        if (o >= 3) Add(h->cho[i], o - 2);
        if ((v == kYEO || v == kYE) && vowelStrokes >= 3 &&
            strokeLast(a).y >= strokeLast(a + 1).y + 3) {
          Add(h->cho[i], 30);
        }
        if (v == kEO && vowelStrokes == 2 && P[sv].y + 5 < strokeLast(a).y &&
            strokeLast(a).y > kb.bottom - (kb.bottom - kb.top) / 3) {
          Add(h->cho[i], 30);
        }
      } else if (c == cB || c == cK || c == cGG || c == cBB) {
        if (o > 2) Add(h->cho[i], o - 2);
      } else if (!joined && In(c, {cJ, cS, cSS, cJJ, cC, cH}) && kb.right > vb.left) {
        Add(h->cho[i], kb.right - vb.left);
      }
    }
  } else if (In(v, {kO, kYO})) {
    int first, last;
    if (Segment(h, 1, &first, &last) && strokeLast(0).x < _udSampling.points[first].x) {
      AddOnFirst(h->cho, n, cG, 30);
    }
  }
  // The cap comes last, after the penalties have accumulated, and covers only the leading
  // candidate.
  if (n > 0 && h->cho[0].dist > 300) h->cho[0].dist = 300;
}

// Takes the chord between the leftmost and rightmost points of the vowel's last run and measures
// how far the final's highest point passes it. The sign test is the reverse of the one for the
// initial, as the final approaches the bar from the other side.
int PAIR_GetJJOverlapPenaltyEU(const JUNGCAND *h, const KRECT &) {
  int first, last;
  if (!Segment(h, h->nRun, &first, &last)) return 0;
  const KPOINTB *P = _udSampling.points;
  int m = first, M = first;
  for (int i = first; i <= last; i++) {
    if (P[i].x < P[m].x) m = i;
    if (P[i].x > P[M].x) M = i;
  }
  if (h->firstJongPoint < 0 || h->firstJongPoint >= _udSampling.nPoint) return 0;
  int t = h->firstJongPoint;
  for (int i = t + 1; i < _udSampling.nPoint; i++) {
    if (P[i].y < P[t].y) t = i;
  }
  const int len = newGetPointDistB(&P[m], &P[M]);
  const int x = vrkRecClockwiseB(&P[m], &P[t], &P[M]);
  return x > 0 && len > 0 ? 2 * x / len : 0;
}

void PAIR_CheckJJOverlap(const PREPDATA *, JUNGCAND *h, int n, const KRECT &jb, const KRECT &vb) {
  const int v = VowelOf(h);
  const bool bar = In(v, {kO, kYO, kEU});
  int e;
  if (bar) {
    e = PAIR_GetJJOverlapPenaltyEU(h, jb);
  } else {
    e = (vb.bottom - jb.top) / 2;
  }
  // The listed consonants are tolerated up to 6: with e = 8 they pay 2 and the others 8.
  if (e >= 3) {
    if (bar) h->score = static_cast<int16_t>(h->score + e);
    for (int i = 0; i < n; i++) {
      if (!In(Cons(h->jong[i]), {cB, cN, cS, cSS, cC, cH})) {
        Add(h->jong[i], e);
      } else if (e > 6) {
        Add(h->jong[i], e - 6);
      }
    }
  }
  if (bar) return;
  // The final's overhang past the vowel's right edge. An r of 15 gives 5 or 7 depending on the
  // vowel; at 7 the listed consonants pay 7 and the others 1.
  const int r = jb.right - vb.right;
  const int hz = In(v, {kEO, kYEO, kOE, kWO, kWI, kUI, kI}) ? r / 3 : r / 2;
  if (hz < 3) return;
  for (int i = 0; i < n; i++) {
    if (In(Cons(h->jong[i]), {cG, cGG, cRG, cNG, cK})) {
      Add(h->jong[i], hz);
    } else if (hz > 6) {
      Add(h->jong[i], hz - 6);
    }
  }
}

void PAIR_ConfirmJongAccordJung(const PREPDATA *prep, JUNGCAND *h) {
  const int a = h->choStrokes, e = h->jongFirstStroke;
  // Unlike the check for the initial, this one needs at least one stroke after the vowel.
  if (a < 1 || e <= a || e >= prep->nStroke) return;
  const KRECT vb = PrepBox(prep, prep->strokeStart[a], prep->strokeStart[e]);
  const KRECT jb = PrepBox(prep, prep->strokeStart[e], prep->nPoint);
  PAIR_CheckJJOverlap(prep, h, Candidates(h->jong), jb, vb);
}

// Returns 1 for ㄷ, 2 for ㄹ and 0 for undecided. A z other than ㄷ is treated as ㄹ. The point
// spacing may confirm z at once; otherwise the angle at the upper right corner decides.
int PAIR_DistinctDigut_Riul(const PREPDATA *prep, const INKC *ink, int k, int z) {
  if (k < 0 || k >= prep->nStroke) return 0;
  const int s = prep->strokeStart[k], e = prep->strokeStart[k + 1];
  if (e - s < 3) return 0;
  const KPOINTB *P = prep->points;
  const KRECT r = PrepBox(prep, s, e);
  const int self = KsaCho(static_cast<KSA>(z)) == cD ? 1 : 2;
  int u = -1, best = 0;
  for (int i = s + 1; i < e - 1; i++) {
    // City-block distance to the box's top right corner. Scoring precedes the break, so the first
    // point in the lower half still competes.
    const int score = (r.right - P[i].x) + (P[i].y - r.top);
    if (u < 0 || score < best) {
      u = i;
      best = score;
    }
    if (2 * P[i].y > r.top + r.bottom) break;
  }
  if (u < 0) return 0;
  const int reach = (P[u].x - P[s].x) / 2;
  int counted = 0;
  // Counts long rightward steps, from the corner itself or after a move to the left. Long means
  // over half the horizontal distance from start to corner: 10 to 50 gives a reach of 20.
  for (int i = u; i + 1 <= e - 2; i++) {
    const bool examine = i == u || P[i].x < P[i - 1].x;
    if (examine && P[i + 1].x - P[i].x > reach) counted++;
  }
  if (counted >= 2) return self;
  if (ink == nullptr) return 0;
  // The angle is taken on the ink, so the corner is mapped back through inkIndex and its ink
  // stroke looked up.
  const int at = prep->inkIndex[u];
  int stroke = -1;
  for (int q = 0; q < ink->nStroke; q++) {
    if (at >= ink->strokeStart[q] && at < ink->strokeStart[q + 1]) stroke = q;
  }
  if (stroke < 0) return 0;
  const int t = PAIR_BetweenAngle(ink, stroke, at);
  if (t == 0) return 0;
  // The fixed 151 from PAIR_BetweenAngle falls beyond this limit and so selects the other
  // consonant.
  return t <= 149 ? self : 3 - self;
}

}  // namespace hwr
