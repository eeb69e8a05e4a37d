// The alphanumeric pairwise stage: accented letters and the lower i first,
// then the one- and two-stroke confusions that no class group owns, then the
// class groups in their order.
#include <stdint.h>

#include "hwr/accents.h"
#include "hwr/adapter.h"
#include "hwr/alnum_deciders.h"
#include "hwr/char_class.h"
#include "hwr/decider_points.h"
#include "hwr/deciders.h"
#include "hwr/features.h"
#include "hwr/matching.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Settles the top candidate by passing it through a chain of pairwise tests that share
// _ucMinModels and the marks in _cModelInfo. Accents and the lower i come first, and a letter
// settled there skips the rest. Single confusions by stroke count follow, then the class groups,
// called through g_alnumGroups as the recognition mode allows. Each step reads the top code the
// step before has left, so changing the order changes results.
constexpr uint32_t kLatin1OnlyLangs = 0x08295ECE;
// The accent path wants a language bit from the first mask and none from this one. The masks share
// no bit, so a mixed language set does not take that path.
constexpr uint32_t kExtendedLangs = 0x77962131;

bool IsOneOf(uint16_t c, const char *codes) {
  for (const char *p = codes; *p != '\0'; p++) {
    if (static_cast<uint8_t>(*p) == c) return true;
  }
  return false;
}

void NoCharacter() {
  for (int i = 0; i < kMaxCands; i++) {
    _ucMinModels[i] = kNoCode;
    _unMinDist[i] = kNoMatch;
  }
}

// Signed area term of point k against the line from point a to point b.
int16_t SideSum(const STROKEFET &s, int a, int b, int first, int last) {
  // The sum is held to 16 bits and wraps, and the limits in pair_c_C_smallLB apply to the wrapped
  // value. A term is twice the triangle's area: for a at (10,0), b at (0,5) and k at (2,1) it is
  // -50 + 10 + 10 = -30, negative for a point bulging outwards as in a c.
  int16_t sum = 0;
  const int c = X(s, b) * Y(s, a) - X(s, a) * Y(s, b);
  for (int k = first; k <= last; k++) {
    const int term = c + (X(s, a) - X(s, b)) * Y(s, k) + (Y(s, b) - Y(s, a)) * X(s, k);
    sum = static_cast<int16_t>(static_cast<uint16_t>(sum + term));
  }
  return sum;
}

}  // namespace

int pair_k_from_h(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  if (Y(s, 0) < Y(s, 1)) return _ucMinModels[0];
  const int a = LowestIdx(s, 0, 8);
  const int b = TopmostIdx(s, a, 9);
  const int st = X(s, b + 1) > X(s, b) ? b + 1 : b;
  const int m = LeftmostIdx(s, st, 10);
  // The width measured is the dent on the right side after the arch top b. If the leftmost point
  // is b itself there is no dent, d is b and the width 0 means h. Widths of 5 to 10 are undecided
  // and keep the top code.
  const int d = m >= b + 1 ? RightmostIdx(s, b, m) : b;
  const int w = X(s, d) - X(s, m);
  if (w > 10) return 'k';
  if (w <= 4) return 'h';
  return _ucMinModels[0];
}

int confirmVX(const STROKEFET *fet) {
  const int top = _ucMinModels[0];
  // Adding 2 turns V into X and v into x. The strokes count as crossed when the first ends more
  // than 20 to the right of the second.
  return X(fet[0], 11) - X(fet[1], 11) > 20 ? top + 2 : top;
}

int pair_5_from_t(const STROKEFET *fet) {
  // The stroke that starts higher is judged, stroke 0 on a tie. Its rightmost point at either end
  // means t, anywhere between means 5.
  const STROKEFET &s = Y(fet[1], 0) < Y(fet[0], 0) ? fet[1] : fet[0];
  const int r = RightmostIdx(s, 0, 11);
  return r > 0 && r < 11 ? '5' : 't';
}

int pair_c_C_smallLB(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int j = LeftmostIdx(s, 4, 7);
  const int16_t sum1 = SideSum(s, 0, j, 1, j - 1);
  if (sum1 >= 0) return '<';
  const int16_t sum2 = SideSum(s, j, 11, j + 1, 10);
  if (sum2 >= 0) return '<';
  const int16_t total = static_cast<int16_t>(static_cast<uint16_t>(sum1 + sum2));
  // The straight arms of a '<' give sums near zero, the round back of a c a large negative one.
  // Partial sums of -3000 and -4000 give -7000, which is in the undecided band from -8000 to -6000
  // and keeps the top code.
  if (total > -6000) return '<';
  if (total >= -8000) return _ucMinModels[0];
  _ucMinModels[0] = 'c';
  return 'c';
}

int pair_1_from_RoundBracket(const VRKRC *rc, const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int b = TopmostIdx(s, 0, 4);
  const int c = LeftmostIdx(s, 4, 9);
  int h = Y(s, 11) - Y(s, b);
  // A height of 0 would divide by zero in the slope.
  if (h == 0) h = 1;
  const int slope = 100 * (X(s, 11) - X(s, b)) / h;
  const KPOINTB pb = Pt(s, b), pc = Pt(s, c);
  const int d = vrkGetXDist(static_cast<int16_t>(slope), &pb, &pc) / 100;
  // The integer division drops the fraction towards zero, so raw distances from -1099 to 1099
  // count as straight.
  if (d >= -10 && d <= 10) {
    if (rc->recMode & (RM_DIGSYM | RM_DIGIT)) return '1';
    if (rc->recMode & RM_SYMBOL2) return 'l';
  }
  return _ucMinModels[0];
}

int PairRec4GeneralNumSym(const VRKRC *rc, const INKC *, STROKEFET *fet, int, int marks) {
  const uint16_t top = _ucMinModels[0];
  if (top != '(' && top != ')') return 0;
  if (marks & 0x02) _ucMinModels[0] = static_cast<uint16_t>(pair_1_from_RoundBracket(rc, fet));
  return 1;
}

const AlnumGroups kAlnumGroups = {PairRec4GeneralEngLowUpper, PairRec4GeneralNum,
                                  PairRec4GeneralEngUpper,    PairRec4GeneralEngLower,
                                  PairRec4GeneralSpec,        PairRec4GeneralNumSym};
// The dispatch calls the groups through this changeable copy, so one group can be replaced while
// kAlnumGroups keeps the standard set.
AlnumGroups g_alnumGroups = kAlnumGroups;

int AlnumPairWiseRecognition(const VRKRC *rc, const INKC *ink, STROKEFET *fet) {
  int strokes = DeciderStrokeCount();
  const uint32_t mode = rc->recMode;
  if (_bUnistroke == 0) {
    const uint16_t top = _ucMinModels[0];
    if (IsEuroAccentChars(top) && (rc->latinLang & kLatin1OnlyLangs) &&
        !(rc->latinLang & kExtendedLangs)) {
      // The last stroke is taken as the accent. Its shape is checked only when it was not accepted
      // as a dot.
      if (ConfirmLower_i() == 0) CheckAccentShape(fet, strokes - 1);
      return 1;
    }
    if (top == 'i' && (rc->latinLang != 0 || rc->euroLang != 0) && (mode & RM_LETTERS)) {
      // A confirmed dot ends the search for an accent. Otherwise grave is asked before acute, and
      // if neither fits the i goes on to the class groups.
      if (ConfirmEuropeanLower_i(fet) == 0) {
        if (IsGraveShape(fet, strokes - 1) && MatchingEuroLang(rc, 0xEC)) {
          SwapResultByValue(0xEC);
          return 1;
        }
        if (IsAcuteShape(fet, strokes - 1) && MatchingEuroLang(rc, 0xED)) {
          SwapResultByValue(0xED);
          return 1;
        }
      }
    }
  }
  if (strokes == 1) {
    if (_ucMinModels[0] == 'k' || _ucMinModels[0] == 'h') {
      _ucMinModels[0] = static_cast<uint16_t>(pair_k_from_h(fet));
    }
    if (_ucMinModels[0] == 'b' && (_cModelInfo[0] & 0x01)) {
      _ucMinModels[0] = static_cast<uint16_t>(pair_o_from_b_1(fet));
    } else if (IsOneOf(_ucMinModels[0], "Ww^norv") && IsStraightLineX(fet, 3)) {
      // These letters need a bend, so a straight single stroke empties the candidate list, and 0
      // tells the caller that nothing was recognised.
      NoCharacter();
      return 0;
    }
  }
  if (strokes == 2) {
    if (_ucMinModels[0] == 'V' || _ucMinModels[0] == 'v') {
      _ucMinModels[0] = static_cast<uint16_t>(confirmVX(fet));
    }
    if ((mode & RM_LOWER) && (mode & RM_DIGIT) && _ucMinModels[0] == 't') {
      _ucMinModels[0] = static_cast<uint16_t>(pair_5_from_t(fet));
    }
  }
  strokes = DeciderStrokeCount();
  const int marks = _cModelInfo[0] & kInfoMarks;
  const bool upper = (mode & RM_UPPER) != 0, lower = (mode & RM_LOWER) != 0;
  if (upper || lower) {
    // The decider stores a c itself, and the value returned here is a character code, not the
    // usual 1.
    if (_ucMinModels[0] == '<') return pair_c_C_smallLB(fet);
    if (_ucMinModels[0] == '[') return pair_SquareLB_from_c(fet);
  }
  const bool uU = _ucMinModels[0] == 'u' || _ucMinModels[0] == 'U';
  // A u or U goes to this group even if just one case is enabled.
  if ((upper && lower && _nUserCharSet == 0) || uU) {
    g_alnumGroups.lowUpper(rc, ink, fet, strokes, marks);
  }
  // Without pair marks of its own the top code gets no class group.
  if (_cModelInfo[0] == 0 || _cModelInfo[0] == kInfoShared) return 1;
  if (mode & RM_DIGIT) g_alnumGroups.num(ink, fet, strokes, marks);
  if (upper && lower) {
    // With both cases enabled the current top code picks the group, after the digit group had its
    // chance to change it.
    if (IsUpperMode(_ucMinModels[0])) {
      g_alnumGroups.upper(rc, ink, fet, strokes, marks);
    } else if (IsLowerMode(_ucMinModels[0])) {
      g_alnumGroups.lower(rc, ink, fet, strokes, marks);
    }
  } else if (upper) {
    g_alnumGroups.upper(rc, ink, fet, strokes, marks);
  } else if (lower) {
    g_alnumGroups.lower(rc, ink, fet, strokes, marks);
  }
  if (mode & RM_SYMBOLS) g_alnumGroups.symbol(rc, ink, fet, strokes, marks);
  if ((mode & RM_DIGIT) && (mode & RM_SYMBOL)) g_alnumGroups.numSym(rc, ink, fet, strokes, marks);
  return 1;
}

}  // namespace hwr
