// The lower-case group: a small-letter top code re-decided against the
// letters its template is confused with, by the marks of that template.
#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"

namespace hwr {

namespace {

// Carries one decision through the cases. The gaps and runner-up codes are copied at entry and do
// not follow later changes, while top() reads the live code that the deciders replace.
struct Lower {
  const VRKRC *rc;
  const INKC *ink;
  STROKEFET *fet;
  int strokes, marks;
  // How far the second, third and fourth templates lie behind the first; a large gap means the top
  // code has little competition.
  int gap, gap2, gap3;
  uint16_t second, third, fourth;

  uint16_t top() const { return _ucMinModels[0]; }
  void set(int code) const { _ucMinModels[0] = static_cast<uint16_t>(code); }
  bool has(int bit) const { return (marks & bit) != 0; }
  // Runs a decider and stores its answer; true when the case goes on (the
  // answer is `keep`).
  bool step(int answer, uint16_t keep) const {
    set(answer);
    // The answer is stored before it is compared, so a case that stops here leaves the new letter
    // as the result.
    return answer == keep;
  }
  void lower(int by) const {
    // Stops at zero because the field is unsigned: 150 less 200 would otherwise wrap to 65486 and
    // turn the best match into a poor one.
    _unMinDist[0] = static_cast<uint16_t>(_unMinDist[0] > by ? _unMinDist[0] - by : 0);
  }
  void penalty(int p) const { _unMinDist[0] = static_cast<uint16_t>(_unMinDist[0] + p); }
};

// Each mark asks about one rival, and the first answer other than 'a' ends the case. A 'd' is also
// made 200 nearer, so the order of the questions decides which rival can win.
void CaseA(const Lower &c) {
  const STROKEFET *f = c.fet;
  if (c.has(0x02) && !c.step(pair_a_from_n_1(f), 'a')) return;
  if (c.has(0x01) && !c.step(pair_u_from_a_1(f), 'a')) return;
  if (c.has(0x08) && !c.step(pair_a_from_q(f), 'a')) return;
  if (c.has(0x10)) {
    const int r = pair_d_from_a_1(f);
    c.set(r);
    if (r == 'd') return c.lower(200);
    if (r != 'a') return;
  }
  if (c.has(0x20)) c.set(pair_c_from_a_1(f));
}

void CaseG(const Lower &c) {
  if (!c.has(0x01)) return;
  // A 'y' or 'z' in second place counts at any distance, a 'y' in third place only up to 99
  // behind, and one in fourth place up to 149.
  const bool looksY = c.second == 'y' || c.second == 'z' || (c.third == 'y' && c.gap2 <= 99) ||
                      (c.fourth == 'y' && c.gap3 <= 149);
  if (looksY) {
    ResampleFor(c.rc, c.ink, false);
    if (c.step(confirm_y_resampled(), 'y')) return;
  }
  // Replaces whatever the y test stored; the g/s test then runs only if 'g' survives the q/g test.
  c.set(pair_q_from_g_1(c.fet));
  if (c.top() == 'g') c.set(pair_g_from_s_1_resampled(c.rc, c.ink, c.fet));
}

// The steps for marks 0x20 and 0x02 don't look at the code left by the step before, so a later
// answer replaces an earlier one. The remaining tests run only while the code is 'h'.
void CaseH(const Lower &c) {
  const STROKEFET *f = c.fet;
  if (c.has(0x10)) {
    c.set(pair_h_from_a_5(f));
    // With this mark alone the a/h answer is final, and the b/h test at the end is not reached.
    if (c.marks == 0x10) return;
  }
  if (c.has(0x20)) {
    ResampleFor(c.rc, c.ink, false);
    c.set(pair_k_from_h_6());
  }
  if (c.has(0x02)) {
    const int r = pair_n_from_h_2(f);
    c.set(r);
    if (r == 'n') c.set(pair_u_from_n_1(c.rc, f, 'n'));
  }
  if (c.top() != 'h') return;
  if (c.has(0x04) && !c.step(pair_h_from_k_1(f), 'h')) return;
  if (c.has(0x08)) c.set(pair_r_from_h_1(f));
  if (c.top() == 'h' && c.marks != 0) c.set(pair_b_from_h_1(f));
}

// Mark 0x02 is looked at only when 0x01 is clear. The r test runs if neither is set or 'n' has
// survived, but the k and m tests run on any code and can replace the letter found before them.
void CaseN(const Lower &c) {
  const STROKEFET *f = c.fet;
  if (c.has(0x01)) {
    const int r = pair_u_from_n_1(c.rc, f, 'n');
    c.set(r);
    if (r == 'u' && c.has(0x08)) c.set(pair_a_from_u_1(f));
  } else if (c.has(0x02)) {
    const int r = pair_h_from_n_2(f);
    c.set(r);
    if (r == 'n') c.set(pair_p_from_n_1(f));
  }
  if ((!c.has(0x01) && !c.has(0x02)) || c.top() == 'n') {
    if (c.has(0x04)) c.set(pair_r_from_n_1(f));
  }
  if (c.has(0x10)) {
    ResampleFor(c.rc, c.ink, false);
    c.set(pair_k_from_n_5());
  }
  if (c.has(0x20)) c.set(pair_m_from_n_6(f));
}

void CaseR(const Lower &c) {
  // A top code leading by more than 350 is left alone, and so is one with 'u' in second place.
  if (c.gap > 350 || c.second == 'u') return;
  const STROKEFET *f = c.fet;
  if (c.has(0x01)) {
    c.set(confirm_q(f));
    // confirm_q hands back the stored code when it says no, so 'r' here means undenied, and the
    // next rival is asked. The c/r test below runs regardless and has the last word.
    if (c.top() == 'r') c.set(pair_v_from_r_1(f, 0));
    if (c.top() == 'r') c.set(pair_p_from_r_1(f));
  }
  if (c.has(0x02)) c.set(pair_c_from_r_2(f));
}

void OneStroke(const Lower &c) {
  const STROKEFET *f = c.fet;
  // The case is chosen once from the code at entry; a letter stored on the way does not start its
  // own case.
  switch (c.top()) {
    case 'a':
      return CaseA(c);
    case 'd':
      if (c.has(0x01) && c.second == 'a' && !c.step(pair_a_from_d_1(f), 'd')) return;
      if (c.has(0x02) && c.second == 'a') {
        const int r = pair_d_from_a_1(f);
        c.set(r);
        if (r == 'd') c.lower(200);
      }
      return;
    case 'f':
      if (c.gap <= 350 && c.marks != 0) c.set(pair_g_from_f_1(f));
      return;
    case 'g':
      return CaseG(c);
    case 'h':
      return CaseH(c);
    case 'k':
      if (c.has(0x01)) {
        const int r = pair_h_from_k_1(f);
        c.set(r);
        if (r == 'h') c.set(pair_h_from_k(&_pairInk));
      }
      return;
    case 'l':
      if (c.has(0x01)) c.set(pair_e_from_l(f));
      if (c.has(0x04)) c.set(pair_c_from_l_3(f));
      return;
    case 'n':
      return CaseN(c);
    case 'q':
      if (c.has(0x01) && !c.step(pair_g_from_q_1(c.rc, c.ink, f), 'q')) return;
      if (c.has(0x02) && !c.step(pair_a_from_q(f), 'q')) return;
      // Only a 'y' is stored; the decider's 'g' leaves the 'q' in place.
      if (c.has(0x04) && confirm_y(f) == 'y') c.set('y');
      return;
    case 'r':
      return CaseR(c);
    case 's':
      if (c.has(0x02)) c.set(pair_g_from_s_1_resampled(c.rc, c.ink, f));
      if (c.has(0x08)) c.set(pair_c_from_s_4(f));
      return;
    case 'u':
      if (c.gap > 350) return;
      if (c.has(0x01) && !c.step(pair_u_from_n_1(c.rc, f, 'u'), 'u')) return;
      if (c.has(0x02)) c.set(pair_a_from_u_1(f));
      return;
    case 'v':
      if (c.gap <= 350 && c.has(0x02)) c.set(pair_v_from_r_1(f, 0));
      return;
    case 'y':
      if (c.has(0x01)) {
        c.set(pair_q_from_y_1(c.rc, c.ink, f));
        // A 'q' won from 'y' still has to hold against 'g'.
        if (c.top() == 'q') c.set(pair_q_from_g_1(f));
      }
      return;
    case 'z':
      if (c.has(0x01) && !c.step(pair_a_from_z_1(f), 'z')) return;
      if (c.has(0x02)) c.set(pair_f_from_z_1(f));
      return;
    default:
      return;
  }
}

void TwoStrokes(const Lower &c) {
  const STROKEFET *f = c.fet;
  switch (c.top()) {
    case 'f':
      if (c.has(0x01)) c.set(pair_f_from_t_1(f));
      // Runs after the f/t test and replaces its answer, but only where upper-case letters are
      // allowed.
      if (c.has(0x02) && c.rc != nullptr && (c.rc->recMode & RM_UPPER)) c.set(pair_F_from_f_2(f));
      return;
    case 'i':
      // From 'i' the test needs 'j' in second place within 349; from 'j' a mark is enough.
      if (c.gap <= 349 && c.second == 'j' && c.marks != 0) c.set(pair_i_from_j_1(f));
      return;
    case 'j':
      if (c.marks != 0) c.set(pair_i_from_j_1(f));
      return;
    case 'k':
      if (c.has(0x02)) c.penalty(PAIR_confirm_2stk_k(f));
      return;
    case 't':
      if (c.has(0x01)) {
        c.set(pair_f_from_t_1(f));
        const int d = _unMinDist[0] + PAIR_confirm_2stk_t_1(f);
        // The sum is made in int and capped, since a distance that wrapped past 65535 would look
        // like a close match.
        _unMinDist[0] = static_cast<uint16_t>(d > 65535 ? 65535 : d);
      }
      if (c.has(0x02)) c.penalty(PAIR_confirm_2stk_t(f));
      return;
    case 'y':
      if (c.marks != 0) c.set(pair_x_from_y_2(f));
      return;
    case 'z':
      if (c.marks != 0) c.set(pair_t_from_z_1(f));
      return;
    default:
      return;
  }
}

}  // namespace

int PairRec4GeneralEngLower(const VRKRC *rc, const INKC *ink, STROKEFET *fet, int strokes,
                            int marks) {
  const Lower c{rc,
                ink,
                fet,
                strokes,
                marks,
                _unMinDist[1] - _unMinDist[0],
                _unMinDist[2] - _unMinDist[0],
                _unMinDist[3] - _unMinDist[0],
                _ucMinModels[1],
                _ucMinModels[2],
                _ucMinModels[3]};
  const uint16_t top = _ucMinModels[0];
  // These three letters are settled for any number of strokes, so they come before the split by
  // stroke count.
  switch (top) {
    case 'c':
      if (c.has(0x02)) c.set(pair_c_from_a_1(fet));
      return 1;
    case 'o':
      if (c.has(0x01)) c.set(confirm_q(fet));
      // With both marks set this answer replaces the one from confirm_q.
      if (c.has(0x02)) c.set(pair_c_from_o_2(fet));
      return 1;
    case 'w':
      if (c.has(0x02) && rc != nullptr && (rc->recMode & RM_UPPER)) c.set(pair_N_from_w_2(fet));
      return 1;
    default:
      break;
  }
  if (strokes == 1) {
    if (!(top >= 'a' && top <= 'z')) return 0;
    OneStroke(c);
    return 1;
  }
  if (strokes == 2) TwoStrokes(c);
  // Judged by the code at entry, not by the one a decider may have stored. Letters with three or
  // more strokes come back unchanged but still count as handled.
  return top >= 'a' && top <= 'z' ? 1 : 0;
}

}  // namespace hwr
