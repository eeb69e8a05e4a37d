// The digit group: a digit top code re-decided against the digits (and a
// few letters) it is confused with, by the marks of the winning template.
#include "hwr/alnum_deciders.h"

namespace hwr {

namespace {

// top() and set() work on the shared _ucMinModels[0], so a const case can still change the result,
// and the next top() sees each decision at once. second, gap and topDist are read before the first
// decision and stay fixed.
struct DigitCase {
  int marks, strokes, gap, topDist;
  uint16_t second;
  uint16_t top() const { return _ucMinModels[0]; }
  void set(int code) const { _ucMinModels[0] = static_cast<uint16_t>(code); }
};

// The first three tests answer when their decider names the new digit; otherwise control goes on
// to the next mark. Their order is the priority: with marks 0x05 and both deciders in favour, the
// result is '5', not '6'.
void OneStrokeOne(const DigitCase &c, const STROKEFET *fet) {
  const int m = c.marks;
  if ((m & 0x22) && pair_3_from_1(fet) == '3') return c.set('3');
  if ((m & 0x01) && pair_5_from_1_1(fet) == '5') return c.set('5');
  if ((m & 0x04) && pair_1_from_6_2(fet) == '6') return c.set('6');
  // The decider just votes against '1' here; what gets stored is the second candidate, provided it
  // trails by at most 49.
  if ((m & 0x20) && c.gap <= 49 && pair_1_from_9_1(fet) != '1') return c.set(c.second);
  if (m & 0x08) {
    c.set(pair_9_from_1_8(fet));
    if (c.top() != '1') return;
    if (c.second == '7' && c.gap <= 9) {
      c.set(pair_1_from_7_8(fet));
      if (c.top() != '1') return;
    }
  }
  // Reached with '1' still on top, because a change further up has already returned.
  if (c.topDist < 500 && (m & 0x10)) c.set(pair_9_from_1_10(fet));
}

void Seven(const DigitCase &c, const STROKEFET *fet) {
  const int m = c.marks;
  if (m & 0x01) c.set(pair_9_from_7_1(fet));
  if (m & 0x02) c.set(pair_3_from_7_2(fet));
  if (c.top() != '7') return;
  if (m & 0x04) {
    c.set(pair_1_from_7_4(fet));
    if (c.top() != '7') return;
  }
  if (m & 0x08) {
    c.set(pair_1_from_7_8(fet));
    if (c.top() != '7') return;
  }
  if (m & 0x10) c.set(pair_1_from_7_10(fet));
}

// Mark 0x02 hides 0x04, and the confirmation runs when neither is set.
void Eight(const DigitCase &c, const STROKEFET *fet) {
  const int m = c.marks;
  if (m & 0x02) {
    c.set(pair_0_from_8_2(fet));
    if (c.top() == '0' && pair_4_from_0_2(fet) == '4') c.set('4');
  } else if (m & 0x04) {
    c.set(pair_0_from_8_4(fet));
  } else {
    // A failed confirmation puts kNoCode on top, not another digit.
    c.set(confirm_numeric_8(fet));
  }
}

void Nine(const DigitCase &c, const STROKEFET *fet) {
  const int m = c.marks;
  if (m & 0x01) {
    c.set(pair_1_from_9_1(fet));
    // A '1' made from '9' gets a second look when '3' was the second candidate, so this branch can
    // end in '1', '3' or '9'.
    if (c.top() == '1' && c.second == '3' && pair_3_from_1(fet) == '3') c.set('3');
    if (c.top() != '9') return;
  }
  if (m & 0x02) {
    c.set(pair_5_from_9_2(fet));
    if (c.top() != '9') return;
  }
  if (m & 0x04) c.set(pair_4_from_9_1_4(fet));
}

}  // namespace

// Returns 0 and changes nothing when the top code is no digit, and 1 otherwise, even if the digit
// stayed as it was. The switch uses the top read on entry, so a changed digit does not go on to
// the case of its new value.
int PairRec4GeneralNum(const INKC *ink, STROKEFET *fet, int strokes, int marks) {
  const uint16_t top = _ucMinModels[0];
  if (top < '0' || top > '9') return 0;
  const DigitCase c{marks, strokes, _unMinDist[1] - _unMinDist[0], _unMinDist[0], _ucMinModels[1]};
  const int m = marks;
  switch (top) {
    case '0':
      if ((m & 0x01) && c.second == '8' && c.gap < 400) {
        c.set(pair_0_from_8_2(fet));
      } else if (strokes == 1 && (m & 0x02) && pair_4_from_0_2(fet) == '4') {
        c.set('4');
      }
      break;
    case '1':
      if (strokes == 1) OneStrokeOne(c, fet);
      // Bit 0x20 selects another decider in OneStrokeOne; the stroke count keeps the two uses
      // apart.
      if (strokes == 2 && (m & 0x20)) c.set(pair_8_from_1_20(fet));
      break;
    case '2':
      if ((m & 0x01) && confirm_number_2(fet) == 0) {
        c.set(c.second);
        if (c.top() != '2') break;
      }
      if (m & 0x02) c.set(pair_1_from_2_2(fet));
      break;
    case '3':
      if (strokes != 1) break;
      if (m & 0x01) c.set(pair_9_from_3_1(fet));
      if (m & 0x02) {
        c.set(pair_3_from_1(fet));
      } else if ((m & 0x04) && c.second == '1' && c.gap <= 9) {
        c.set(pair_3_from_1(fet));
      }
      break;
    case '4':
      if (strokes == 1) {
        if (m & 0x01) {
          c.set(pair_9_from_4_1(ink, fet));
          if (c.top() != '4') break;
        }
        if (m & 0x02) c.set(pair_6_from_4_2(fet));
      } else if (strokes == 2 && (m & 0x04)) {
        c.set(pair_8_from_4_4(fet));
      }
      break;
    case '5':
      if (strokes == 1) {
        if (m & 0x01) c.set(pair_37_from_5_1(fet));
        if (m & 0x02) c.set(pair_9_from_5_2(fet));
      } else if (strokes == 2 && (m & 0x01)) {
        c.set(pair_37_from_5_2(fet));
      }
      break;
    case '6':
      if (strokes != 1) break;
      if (m & 0x01) {
        c.set(pair_0_from_6_1(fet));
      } else if (m & 0x02) {
        c.set(pair_1_from_6_2(fet));
      }
      break;
    case '7':
      if (strokes == 1) Seven(c, fet);
      break;
    case '8':
      if (strokes == 1) Eight(c, fet);
      break;
    case '9':
      if (strokes == 1) Nine(c, fet);
      if (strokes == 2 && (m & 0x04)) c.set(pair_4_from_9_2_4(fet));
      break;
    default:
      break;
  }
  return 1;
}

}  // namespace hwr
