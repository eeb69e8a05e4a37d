// The upper-case group: a capital top code re-decided against its
// confusions, by the marks of the winning template.
#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

void Set(int code) {
  _ucMinModels[0] = static_cast<uint16_t>(code);
}

void Add16(int p) {
  _unMinDist[0] = static_cast<uint16_t>(_unMinDist[0] + p);
}

// Only the codes change places; the distances stay with their ranks.
void SwapFirstTwo() {
  const uint16_t c = _ucMinModels[0];
  _ucMinModels[0] = _ucMinModels[1];
  _ucMinModels[1] = c;
}

void CaseD(const VRKRC *rc, const INKC *ink, STROKEFET *fet, int strokes, int marks) {
  if (strokes <= 2 && (marks & 0x01)) Set(pair_B_from_D_1(rc, ink, fet));
  // The p test runs only while the code is still D, so an earlier B or b is not overruled.
  if (strokes == 1 && _ucMinModels[0] == 'D' && rc != nullptr && (rc->recMode & RM_LOWER) &&
      (marks & 0x01)) {
    Set(pair_p_from_D_1(fet));
  }
  // The circle checks matter only for a one-stroke D that competes with a round candidate; without
  // one in the list the order is left alone.
  if (strokes != 1 || !(InCands('0', nullptr) || InCands('o', nullptr) || InCands('O', nullptr))) {
    return;
  }
  if ((marks & 0x02) && confirm_circle_D(fet, 0) == 0) SwapFirstTwo();
  if ((marks & 0x04) && confirm_circle_D(fet, 1) == 0) SwapFirstTwo();
}

}  // namespace

// Switches on the top code as it was on entry, while later tests inside a case read rank 0 again,
// since an earlier test may have changed it. The bits of marks choose which tests run. Returns 1
// for a code with a case here, even if nothing changed, and 0 for others.
int PairRec4GeneralEngUpper(const VRKRC *rc, const INKC *ink, STROKEFET *fet, int strokes,
                            int marks) {
  const uint16_t top = _ucMinModels[0];
  const bool upper = rc != nullptr && (rc->recMode & RM_UPPER);
  const bool lower = rc != nullptr && (rc->recMode & RM_LOWER);
  switch (top) {
    case 'A':
      if (strokes == 1 && marks != 0) Set(pair_N_from_A_1(fet));
      break;
    case 'B':
      if (strokes > 2) break;
      // This test needs no mark; the mark 0x02 only adds the R test, and only while the answer is
      // still B.
      Set(pair_B_from_D_1(rc, ink, fet));
      if ((marks & 0x02) && _ucMinModels[0] == 'B' && strokes == 1) Set(pair_B_from_R_2(fet));
      break;
    case 'C':
      if (strokes == 1 && marks != 0) Set(pair_L_from_C_1(fet, 'C'));
      break;
    case 'D':
      CaseD(rc, ink, fet, strokes, marks);
      break;
    case 'E':
      if (strokes != 1) break;
      if (marks & 0x01) {
        Set(pairU_C_from_E_1(fet));
        // The q test below may only judge an E, so a c or s found here is final.
        if (_ucMinModels[0] != 'E') break;
      }
      if (lower && (marks & 0x02)) Set(pairU_q_from_E_1(fet));
      break;
    case 'F':
      if (strokes == 3 && marks != 0) Set(pair_E_from_F_1(fet));
      break;
    case 'G':
      if (strokes == 1 && _bUnistroke == 0 && (marks & 0x02)) Set(pair_a_from_G_1(fet));
      break;
    case 'H':
      if (strokes != 3) break;
      if (marks & 0x01) Set(pair_A_from_H_1(fet));
      if (marks & 0x02) Add16(PAIR_confirm_3stk_H(fet));
      break;
    case 'I':
      if (strokes == 1 && (marks & 0x01)) Set(pair_Z_from_I_1(fet));
      break;
    case 'K':
      if (strokes == 2 && marks != 0) Set(pair_R_from_K_1(fet));
      break;
    case 'M':
      // Two strokes keep the code and at most get a worse distance; three strokes can turn the
      // code into H.
      if (strokes == 2 && (marks & 0x01)) Add16(PAIR_confirm_2stk_M(fet));
      if (strokes == 3 && (marks & 0x01)) Set(pair_H_from_M_1(fet));
      break;
    case 'N':
      if (strokes != 1) break;
      if (marks & 0x01) {
        Set(pair_N_from_A_1(fet));
        if (_ucMinModels[0] == 'N') {
          const int r = pair_W_from_N_1(fet);
          // A w becomes a capital only under RM_UPPER; otherwise the small letter stands as the
          // result.
          Set(r == 'w' && upper ? 'W' : r);
        }
      }
      // This test does not look at what the first one chose, so with both marks set it can still
      // replace an A.
      if ((marks & 0x02) && pair_N_from_w_2(fet) == 'w') Set('W');
      break;
    case 'P':
      if (strokes == 2 && marks != 0) Set(pair_D_from_P_1(fet));
      break;
    case 'R':
      if (strokes == 1 && marks != 0) Set(pair_K_from_R_1(fet));
      if (strokes == 2 && marks != 0) Set(pair_H_from_R_3(fet));
      break;
    case 'S':
      if (strokes == 1 && (marks & 0x01)) Set(pair_J_from_S_1(fet));
      break;
    case 'T':
      if (!(marks & 0x01)) break;
      if (strokes == 1) Set(pair_T_from_J_1(fet));
      if (strokes == 2) Set(pair_T_from_J_2(fet));
      break;
    case 'U':
    case 'V':
      if (strokes != 1 || _bUnistroke != 0) break;
      // V is tested whatever its marks, U only when 0x01 is its sole mark. The small v is turned
      // back into a capital.
      if (top == 'V' || marks == 0x01) {
        const int r = pair_U_from_V_1(fet);
        Set(r == 'v' ? 'V' : r);
      }
      // Rank 0 is read again, so a V that has just become U goes on to the W test if marked.
      if ((marks & 0x02) && _ucMinModels[0] == 'U') Set(pair_U_from_W_1(fet));
      break;
    case 'W':
      if (strokes != 1) break;
      if (marks & 0x01) Set(pair_U_from_W_1(fet));
      if ((marks & 0x02) && pair_N_from_w_2(fet) == 'N') Set('N');
      break;
    case 'Y':
      if (strokes == 2 && (marks & 0x01)) {
        Set(pair_Y_from_J_2(fet));
        // The order matters: i is tried only for a shape that the J test left as Y.
        if (_ucMinModels[0] == 'Y') Set(pair_i_from_Y_2(fet));
      }
      break;
    default:
      return 0;
  }
  return 1;
}

}  // namespace hwr
