// The case-pair group: letters whose two cases, or whose small form and a
// capital neighbour, look alike. Most of its rows run without a mark.
#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Rows that run only for the templates marked for them (the measured ink
// showed them breaking right answers where they ran unmarked): c against L,
// v against U, and u against v.
constexpr int kCaseMarkC = 0x01, kCaseMarkV = 0x01, kCaseMarkUV = 0x04;

void Set(int code) {
  _ucMinModels[0] = static_cast<uint16_t>(code);
}

// Adds to the top distance; a sum above 65534 becomes 65535.
void Grow(int by) {
  const int d = _unMinDist[0] + by;
  _unMinDist[0] = static_cast<uint16_t>(d > 65534 ? 65535 : d);
}

bool NearRanks(uint16_t a, uint16_t b = 0) {
  for (int i = 1; i <= 4; i++) {
    if (_ucMinModels[i] == a || (b != 0 && _ucMinModels[i] == b)) return true;
  }
  return false;
}

void CaseH(STROKEFET *fet, int marks) {
  const uint16_t second = _ucMinModels[1];
  bool toK = false;
  if (marks & 0x08) {
    const int r = PAIR_b_from_h_4(fet);
    Set(r);
    if (r == 'b') return Grow(125);
  }
  if (_ucMinModels[0] == 'h') {
    if ((marks & 0x20) && second == 'e') {
      toK = true;
    } else if (marks & 0x20) {
      Grow(PAIR_confirm_1stk_h_20(fet));
    }
    bool goOn = true;
    if (!toK && second == 'L') {
      Set(pair_L_from_h_1(fet));
      goOn = _ucMinModels[0] == 'h';
    }
    if (goOn) Set(pair_h_from_k(&_pairInk));
  }
  if (_ucMinModels[0] == 'L') Set(pair_e_from_L(fet));
}

}  // namespace

int PairRec4GeneralEngLowUpper(const VRKRC *rc, const INKC *ink, STROKEFET *fet, int strokes,
                               int marks) {
  const uint16_t top = _ucMinModels[0], second = _ucMinModels[1], third = _ucMinModels[2];
  const bool upper = rc != nullptr && (rc->recMode & RM_UPPER);
  switch (top) {
    case 'D':
      if (strokes == 1 && second == 'n') Set(pair_n_from_D(fet));
      return 1;
    case 'G':
      if (strokes == 1 && (marks & 0x04)) Set(pair_o_from_G(fet));
      return 1;
    case 'J':
      if (strokes == 1 && _bUnistroke == 0) Set(pair_J_from_y_1(rc, ink, fet));
      return 1;
    case 'M':
    case 'W':
    case 'w':
      if (strokes == 4 && _unMinDist[0] >= 500 && confirm_MW4(fet) == kNoCode) Set(kNoCode);
      return 1;
    case 'S':
      if (second == 'g' || (second == 's' && third == 'g')) {
        const int r = pair_g_from_s_1_resampled(rc, ink, fet);
        Set(r == 's' ? 'S' : r);
      }
      return 1;
    case 'U':
      if (NearRanks('w', 'W')) {
        const int r = pair_w_from_u_1(ink, fet);
        Set(r == 'u' ? 'U' : (r == 'w' && upper ? 'W' : r));
      }
      return 1;
    case 'c':
      // A joined-script C starts with an entry curl at its left edge, which
      // the L test reads as a stem.
      if (strokes == 1 && (marks & kCaseMarkC)) Set(pair_L_from_C_1(fet, 'c'));
      return 1;
    case 'h':
      if (strokes == 1) CaseH(fet, marks);
      return 1;
    case 'n':
      if (strokes == 2 && (marks & 0x01)) {
        Set(pair_D_from_n_1(fet));
        if (_ucMinModels[0] == 'n') Set(pair_M_from_n_1(fet));
        if (_ucMinModels[0] == 'n') Set(pair_B_from_n_1(fet));
      }
      return 1;
    case 's':
      if (((marks & 0x02) && second == 'g') || (second == 'S' && third == 'g')) {
        Set(pair_g_from_s_1_resampled(rc, ink, fet));
      }
      if ((marks & 0x04) && InCands('y', nullptr)) {
        Set(pair_y_from_s_4(ink, fet, _ucMinModels[0]));
      }
      return 1;
    case 'u':
      if (NearRanks('w')) {
        Set(pair_w_from_u_1(ink, fet));
      } else if (NearRanks('v') && strokes == 1 && _bUnistroke == 0 && (marks & kCaseMarkUV)) {
        Set(pair_U_from_V_1(fet));
      }
      return 1;
    case 'v':
      if (strokes == 1 && _bUnistroke == 0 && (marks & kCaseMarkV)) Set(pair_U_from_V_1(fet));
      return 1;
    case 'y':
      if (strokes == 1 && (marks & 0x02)) Set(pair_J_from_y_1(rc, ink, fet));
      return 1;
    default:
      return 0;
  }
}

}  // namespace hwr
