// Shape and position rules of the vowel search: each vowel's runs must lie as
// the vowel is written, the initial consonant must sit before it and the
// final below it.
#include "vowel_rules.h"

#include "hwr/hangul_jamo_codes.h"
#include "hwr/hangul_prep.h"
#include "hwr/hangul_vsearch.h"

namespace hwr {

using namespace jamo;

namespace {

int Min(int a, int b) {
  return a < b ? a : b;
}
int Max(int a, int b) {
  return a > b ? a : b;
}

// The fewest runs a chain of each vowel has; shorter chains are not judged.
int MinRuns(int code) {
  // The shape and initial rules test the chain length against this before they index runs, so a
  // case may read S(k) or L(k) only below its vowel's count: kWE reads S(4) because it needs 5. An
  // unlisted code gets 99, which turns down any shorter chain.
  switch (code) {
    case kEU:
    case kI:
      return 1;
    case kA:
    case kEO:
    case kO:
    case kU:
    case kUI:
      return 2;
    case kAE:
    case kYA:
    case kE:
    case kYEO:
    case kOE:
    case kYO:
    case kWI:
    case kYU:
      return 3;
    case kYAE:
    case kYE:
    case kWA:
    case kWO:
      return 4;
    case kWAE:
    case kWE:
      return 5;
    default:
      return 99;
  }
}

}  // namespace

// In the 72 x 72 character this is the upper half, right of the left quarter: (19, 35) passes,
// (18, 35) and (19, 36) do not.
int SRCH_CheckIIStart(const KPOINTB &p) {
  return p.y <= 35 && p.x > 18;
}
int SRCH_CheckLongVertEnd(const KPOINTB &p) {
  return p.x >= 18 && p.y > 9;
}
int SRCH_CheckLongHorizStart(const KPOINTB &p) {
  return p.x <= 35 && p.y > 12;
}
int SRCH_CheckLongHorizEnd(const KPOINTB &p) {
  return p.x >= 25 && p.y > 12;
}

bool VowelView::AtStrokeStart(int point) const {
  for (int k = 0; k < d->nStroke; k++) {
    if (d->strokeStart[k] == point) return true;
  }
  return false;
}

// The search reads strokeStart one entry past the last stroke, so the table must hold nStroke + 1
// entries. With entries 0, 10, 25, point 9 is in stroke 0 and point 10 in stroke 1; a point past
// the end falls to the last stroke.
int VowelView::StrokeOf(int point) const {
  for (int k = 0; k < d->nStroke; k++) {
    if (point < d->strokeStart[k + 1]) return k;
  }
  return d->nStroke - 1;
}

// Returns 1 when the runs fit the vowel's shape. S counts runs from the front and L from the back;
// cases that use L alone, such as kA, kYA and kI, judge the closing runs and so tolerate extra
// runs ahead of them.
int SRCH_VerifyPosition(const VowelView &v, int code) {
  // This must come before L(0) is read below, since an empty chain has no last run.
  if (v.len < MinRuns(code)) return 0;
  const KPOINTB *P = v.d->points;
  auto x = [&](int i) { return v.X(i); };
  auto y = [&](int i) { return v.Y(i); };
  auto s = [&](int k) { return static_cast<int>(v.S(k).first); };
  auto e = [&](int k) { return static_cast<int>(v.S(k).last); };
  const int sL = v.L(0).first, eL = v.L(0).last;
  switch (code) {
    case kA: {
      const HVSEGMENT &l1 = v.L(1);
      return SRCH_CheckIIStart(P[l1.first]) && x(eL) > 36 && x(sL) > 24 &&
             Min(x(l1.first), x(l1.last)) < x(eL);
    }
    case kAE:
      return SRCH_CheckIIStart(P[s(0)]) && SRCH_CheckLongVertEnd(P[eL]) &&
             x(s(2)) >= Min(x(e(0)), x(s(0))) && y(s(2)) <= 35 && x(s(1)) > 24;
    case kYA: {
      const HVSEGMENT &l1 = v.L(1), &l2 = v.L(2);
      return SRCH_CheckIIStart(P[l2.first]) && x(eL) > 36 && x(sL) > 18 &&
             y(l2.last) >= y(l1.first) && y(sL) >= y(l1.last) && x(l2.last) < x(eL);
    }
    case kYAE:
      return SRCH_CheckIIStart(P[s(0)]) && SRCH_CheckLongVertEnd(P[eL]) && x(s(1)) > 17 &&
             x(s(2)) > 17 && x(s(3)) >= x(e(0)) && y(e(0)) >= y(s(1)) && y(e(0)) + 2 >= y(s(2)) &&
             y(s(2)) >= y(e(1));
    case kEO:
      if (v.StrokeOf(s(0)) == v.StrokeOf(s(1))) {
        // A short first run that rises by at least a quarter of its leftward travel, starting more
        // than 5 above the initial, is refused. From (40, 10) to (32, 8), 4 * 2 >= 8 holds, so an
        // initial box with top 16 rejects it and one with top 15 does not.
        if (e(0) - s(0) < 3 && 4 * (y(s(0)) - y(e(0))) >= x(s(0)) - x(e(0)) &&
            y(s(0)) + 5 < v.cho.top) {
          return 0;
        }
        // A two-point run is refused whatever its slope, but only when it starts more than 10
        // above the initial.
        if (e(0) == s(0) + 1 && y(s(0)) + 10 < v.cho.top) return 0;
      }
      return x(s(0)) <= 64 && SRCH_CheckLongVertEnd(P[eL]) && x(s(1)) >= x(s(0)) &&
             y(e(0)) + 2 >= y(s(1)) && y(s(1)) < 36;
    case kE:
      return x(s(0)) <= 64 && SRCH_CheckLongVertEnd(P[eL]) && y(e(0)) >= y(s(1)) &&
             x(s(2)) + 2 >= x(e(0)) && x(s(2)) >= x(s(1));
    case kYEO:
      return x(s(0)) <= 64 && SRCH_CheckLongVertEnd(P[eL]) && y(e(1)) >= y(s(2)) &&
             y(e(0)) < y(s(1)) && y(s(2)) < 36;
    case kYE:
      return x(s(0)) <= 64 && SRCH_CheckLongVertEnd(P[eL]) &&
             SRCH_CheckLongVertEnd(P[v.L(1).last]) && y(s(3)) <= 36 && y(e(0)) < y(s(1)) &&
             y(e(1)) >= y(s(2)) && x(s(3)) >= x(s(2));
    case kO:
      return SRCH_CheckLongHorizEnd(P[e(1)]) && x(e(0)) + 2 >= x(s(1)) && x(s(1)) <= 48;
    case kWA:
      return x(eL) > 36 && y(e(1)) + 2 >= y(s(2)) && x(s(1)) <= 35 && x(s(3)) > 24 && y(s(1)) > 18;
    case kWAE:
      return SRCH_CheckLongVertEnd(P[eL]) && x(s(3)) > 24 && x(s(3)) + 8 >= Min(x(e(2)), x(s(2))) &&
             y(e(1)) >= y(s(2)) && x(e(0)) >= x(s(1));
    case kOE:
      return SRCH_CheckLongVertEnd(P[eL]) && y(e(1)) >= y(s(2)) && x(e(1)) >= x(e(0)) &&
             x(s(1)) <= 35 && e(1) - s(1) > 1 && y(s(2)) < y(e(0)) && y(s(1)) > 18;
    case kYO:
      return SRCH_CheckLongHorizEnd(P[eL]) && Min(x(s(0)), x(e(0))) < Max(x(s(1)), x(e(1))) &&
             x(s(2)) < 54;
    case kU:
      // The sum compares the middle of the second run with the end of the first without rounding:
      // a second run from y 38 to 50 gives 88, which passes against an end at y 40.
      return SRCH_CheckLongHorizStart(P[s(0)]) && y(e(1)) > 24 && x(e(0)) + 2 >= x(s(1)) &&
             y(e(1)) + y(s(1)) >= 2 * y(e(0)) && y(s(1)) > 12;
    case kWO:
      return SRCH_CheckLongHorizStart(P[s(0)]) && SRCH_CheckLongVertEnd(P[eL]) &&
             y(e(2)) >= y(s(3)) && (y(e(1)) + y(s(1))) / 2 >= Min(y(s(0)), y(e(0))) &&
             (x(s(2)) + x(e(2))) / 2 >= Min(x(s(1)), x(e(1)));
    case kWE:
      return SRCH_CheckLongHorizStart(P[s(0)]) && SRCH_CheckLongVertEnd(P[eL]) &&
             y(s(3)) < y(e(1)) && y(s(4)) < y(e(1)) && x(s(4)) >= x(s(3)) &&
             Min(x(s(1)), x(e(1))) < (x(s(2)) + x(e(2))) / 2;
    case kWI:
      return SRCH_CheckLongHorizStart(P[s(0)]) && SRCH_CheckLongVertEnd(P[eL]) &&
             y(s(2)) + 2 < y(e(0)) && y(e(0)) < y(e(1)) && y(s(1)) > 12;
    case kYU:
      return SRCH_CheckLongHorizStart(P[s(0)]) && y(e(2)) > 24 && y(s(1)) > 12 && y(s(2)) > 12 &&
             y(e(0)) < y(e(1)) && Min(x(s(1)), x(e(1))) < x(s(2));
    case kEU:
      // The run must go left to right by more than 24 units, so a start at x 5 needs an end at x
      // 30 or beyond.
      return SRCH_CheckLongHorizStart(P[s(0)]) && x(e(0)) > 24 && x(e(0)) - x(s(0)) > 24 &&
             y(e(0)) > 9;
    case kUI:
      return SRCH_CheckLongHorizStart(P[s(0)]) && SRCH_CheckLongVertEnd(P[e(1)]) && y(s(1)) <= 36 &&
             y(e(0)) >= y(s(1));
    case kI:
      return SRCH_CheckIIStart(P[sL]) && SRCH_CheckLongVertEnd(P[eL]);
    default:
      return 0;
  }
}

// Judges the first runs against the initial box: common tests come first, then those of the vowel.
// Y grows downward, so a greater y lies lower.
int SRCH_VerifyChoJungPosition(const VowelView &v, int code) {
  if (v.len < MinRuns(code)) return 0;
  const KRECT &I = v.cho;
  auto x = [&](int i) { return v.X(i); };
  auto y = [&](int i) { return v.Y(i); };
  const int b = v.S(0).first, e0 = v.S(0).last;
  const bool bStart = v.AtStrokeStart(b);
  const int mid = (I.left + I.right) / 2, vmid = (I.top + I.bottom) / 2;
  const int s0Points = e0 - b + 1;

  // A two-point first stroke that does not run down to the right is no
  // initial for a vowel that opens the second stroke.
  if (v.d->nStroke > 1 && b == v.d->strokeStart[1] && _udPrepData.nStroke > 0 &&
      _udPrepData.strokeStart[1] - _udPrepData.strokeStart[0] == 2) {
    // These points come from the shared _udPrepData, not from v.d, so that record must belong to
    // the same character. Equal x or y also rejects.
    const KPOINTB &p0 = _udPrepData.points[0], &p1 = _udPrepData.points[1];
    if (p0.y >= p1.y || p0.x >= p1.x) return 0;
  }
  // The range relies on the numeric order of the jamo codes; a code placed between kO and kYO gets
  // these checks as well.
  if (code >= kO && code <= kYO) {
    if (I.right < v.jung.left) return 0;
    // The second run may not start above the middle of a longer first run that begins to its left:
    // with the first run from y 40 to 44, a start at 41 is refused and one at 42 is kept.
    if (code != kYO && v.len > 1 && s0Points > 2 && x(b) < x(v.S(1).first) &&
        2 * y(v.S(1).first) < y(b) + y(e0)) {
      return 0;
    }
    const int into = b - v.d->strokeStart[v.StrokeOf(b)];
    // A short run deep inside a stroke, beginning above the initial's middle and ending above its
    // bottom, is not taken as the vowel's opening.
    if (!bStart && into > 2 && s0Points <= 2 && y(e0) < I.bottom && y(b) < vmid) return 0;
  }
  // Admits one run more than the vowel's fewest (3 for kA, 4 for kYA, 2 for kI) only if the first
  // run opens a stroke, has three points or more, shares its end with the next run and starts no
  // lower than the initial's top.
  auto lastTest = [&]() {
    return bStart && s0Points > 2 && v.len > 1 && v.S(1).first == e0 && I.top >= y(b);
  };
  switch (code) {
    case kA: {
      const HVSEGMENT &l1 = v.L(1);
      if (y(b) >= I.bottom || Min(x(l1.first), x(l1.last)) < mid) return 0;
      return v.len == 3 ? lastTest() : 1;
    }
    case kAE:
    case kYAE:
      if (y(b) >= I.bottom) return 0;
      return Min(x(b), x(e0)) >= mid;
    case kYA: {
      const HVSEGMENT &l2 = v.L(2);
      if (!(y(b) < I.bottom && Min(x(l2.first), x(l2.last)) >= mid)) return 0;
      return v.len == 4 ? lastTest() : 1;
    }
    case kEO:
    case kE: {
      if (I.bottom < y(b) && 2 * x(b) < I.left + I.right) return 0;
      const int s1 = v.S(1).first;
      // The second run must start within the upper three quarters of the initial box: for top 10
      // and bottom 50 the limit is y 40.
      return x(s1) >= mid && I.top + 3 * I.bottom >= 4 * y(s1);
    }
    case kYEO:
    case kYE:
      return I.bottom >= y(b) || 2 * x(b) >= I.left + I.right;
    case kO:
      if (!bStart && e0 == b + 1 && I.bottom >= y(e0)) return 0;
      if (y(b) < I.top) return 0;
      return I.right + 2 >= Min(x(b), x(e0));
    case kYO:
      return I.right >= x(b) || I.right >= x(e0);
    case kU:
    case kYU:
      return 2 * y(b) >= I.top + I.bottom;
    case kWI:
      // The third run may start no lower than three quarters of the way from the initial's top to
      // the middle of the first run: top 8 and middle 40 give 32.
      if (I.top + 3 * ((y(b) + y(e0)) / 2) < 4 * y(v.S(2).first)) return 0;
      return e0 == v.S(1).first || 2 * y(v.S(1).first) >= I.top + I.bottom;
    case kEU:
      return Max(y(b), y(e0)) + 5 >= I.bottom && 2 * v.jung.top >= I.top + I.bottom;
    case kUI:
      return I.right >= v.jung.left && y(b) + 1 >= I.bottom && I.bottom >= y(v.S(1).first);
    case kI: {
      const HVSEGMENT &l = v.L(0);
      if (y(b) >= I.bottom || Min(x(l.first), x(l.last)) < mid) return 0;
      return v.len == 2 ? lastTest() : 1;
    }
    default:
      // kWA, kWAE, kOE, kWO and kWE have no case of their own and pass once the common tests let
      // them through.
      return 1;
  }
}

int SRCH_VerifyJungJongPosition(const VowelView &v, int code) {
  const KRECT &V = v.jung, &F = v.jong;
  // A final of exactly two points must run down and to the right.
  if (v.d->nPoint - v.jongStart == 2) {
    const KPOINTB &p0 = v.d->points[v.jongStart], &p1 = v.d->points[v.jongStart + 1];
    if (p0.y >= p1.y || p0.x >= p1.x) return 0;
  }
  if (F.left >= V.right && F.top + 2 < V.bottom) return 0;
  // kEU returns before the three-fifths test, so its final may begin up to 3 units above the
  // vowel's top.
  if (code == kEU) return F.top + 3 >= V.top;
  // The fraction is measured from y 0, not from the vowel's top: a vowel bottom at 50 needs a
  // final top of 30 or more.
  if (5 * F.top < 3 * V.bottom) return 0;
  if (code == kO || code == kYO) return F.top >= V.top + 2 && V.bottom < F.bottom;
  if (code == kOE || code == kU || code == kWO || code == kWE || code == kWI || code == kYU) {
    return F.top >= V.top + 2;
  }
  return 1;
}

int SRCH_AddShapeConfirmPenalty(const VowelView &v, int code) {
  // The last run is read without a length test, so the chain must hold at least one run.
  int penalty = 6 * v.L(0).passed;
  if (code != kU || v.len < 2) return penalty;
  const HVSEGMENT &h = v.S(0), &vert = v.S(1);
  auto x = [&](int i) { return v.X(i); };
  auto y = [&](int i) { return v.Y(i); };
  const int stroke = v.StrokeOf(vert.first);
  const int strokeLast = v.d->strokeStart[stroke + 1] - 1;
  bool doubtful;
  // When the second run ends its stroke, give or take one point, the next stroke decides: it must
  // begin above that run's middle, with a final present whose centre lies right of the run's
  // start.
  if (vert.last >= strokeLast - 1) {
    const int after = strokeLast + 1;
    doubtful = after < v.d->nPoint && 2 * y(after) < y(vert.first) + y(vert.last) &&
               v.jong.top >= 0 && 2 * x(vert.first) < v.jong.left + v.jong.right;
  } else {
    // When the stroke goes on, a run that travels left more than it drops is doubtful: from (30,
    // 40) to (22, 44) the drop is 4 and the travel 8, so under a first run from x 10 to 60 it
    // costs 12 more.
    const int drop = y(vert.last) - y(vert.first), left = x(vert.first) - x(vert.last);
    doubtful = drop <= 5 && drop < left && 2 * x(vert.first) < x(h.first) + x(h.last);
  }
  return doubtful ? penalty + 12 : penalty;
}

}  // namespace hwr
