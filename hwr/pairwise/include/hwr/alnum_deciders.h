// The alphanumeric pairwise stage: its dispatcher, the class groups it runs
// and the deciders between confusable Latin letters, digits and symbols.
#ifndef HWR_ALNUM_DECIDERS_H
#define HWR_ALNUM_DECIDERS_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

// The class groups, each handed the stroke count and the marks of rank 0.
// A group switches on the current top code and writes its decision there.
struct AlnumGroups {
  // The two ints are strokes and marks, in that order; both have the same type, so the compiler
  // does not notice a swap. This slot, upper, lower, symbol and numSym also share one signature,
  // so a table filled by position in the wrong order still compiles and runs the wrong group.
  int (*lowUpper)(const VRKRC *, const INKC *, STROKEFET *, int, int);
  // The one group without the VRKRC argument, so it cannot trade places with the others.
  int (*num)(const INKC *, STROKEFET *, int, int);
  int (*upper)(const VRKRC *, const INKC *, STROKEFET *, int, int);
  int (*lower)(const VRKRC *, const INKC *, STROKEFET *, int, int);
  // PairRec4GeneralSpec has the signature of this slot, though its name does not follow the
  // slot's.
  int (*symbol)(const VRKRC *, const INKC *, STROKEFET *, int, int);
  int (*numSym)(const VRKRC *, const INKC *, STROKEFET *, int, int);
};
// Writable, so a group can be replaced at run time by another function of the same signature.
// There is one table for the whole program: a replacement is seen by every caller that goes
// through it until it is put back.
extern AlnumGroups g_alnumGroups;
// Read-only, and of the same type as g_alnumGroups, so one plain assignment can copy all six
// pointers from it into the writable table.
extern const AlnumGroups kAlnumGroups;

// In all six groups rc and ink are const and fet is not: a group may change the stroke features it
// is given, and later code handed the same array would see that change.
int PairRec4GeneralEngLowUpper(const VRKRC *rc, const INKC *ink, STROKEFET *fet, int strokes,
                               int marks);
int PairRec4GeneralNum(const INKC *ink, STROKEFET *fet, int strokes, int marks);
int PairRec4GeneralEngUpper(const VRKRC *rc, const INKC *ink, STROKEFET *fet, int strokes,
                            int marks);
int PairRec4GeneralEngLower(const VRKRC *rc, const INKC *ink, STROKEFET *fet, int strokes,
                            int marks);
int PairRec4GeneralSpec(const VRKRC *rc, const INKC *ink, STROKEFET *fet, int strokes, int marks);
int PairRec4GeneralNumSym(const VRKRC *rc, const INKC *ink, STROKEFET *fet, int strokes, int marks);

// Deciders of the dispatcher itself.
int pair_k_from_h(const STROKEFET *fet);
// From here down fet is const nearly throughout, so a decider reads the stroke features and hands
// back its result as the return value, leaving it to the calling code to act on it.
int confirmVX(const STROKEFET *fet);
int pair_5_from_t(const STROKEFET *fet);
int pair_c_C_smallLB(const STROKEFET *fet);
int pair_1_from_RoundBracket(const VRKRC *rc, const STROKEFET *fet);
int pair_o_from_b_1(const STROKEFET *fet);
int pair_SquareLB_from_c(const STROKEFET *fet);
int pair_SquareLB_from_LoundLB(const STROKEFET *fet);

// Digit deciders.
int pair_0_from_8_2(const STROKEFET *fet);
// Names that differ only in the final number are separate functions, here pair_0_from_8_2 and this
// one. Both take the same argument, so calling the wrong one compiles without complaint.
int pair_0_from_8_4(const STROKEFET *fet);
int confirm_numeric_8(const STROKEFET *fet);
int pair_4_from_0_2(const STROKEFET *fet);
int pair_8_from_1_20(const STROKEFET *fet);
int pair_8_from_4_4(const STROKEFET *fet);
int pair_4_from_9_2_4(const STROKEFET *fet);
int confirm_number_2(const STROKEFET *fet);
int pair_1_from_2_2(const STROKEFET *fet);
int pair_9_from_3_1(const STROKEFET *fet);
// Besides the stroke features this digit decider takes the ink, so its caller must have both at
// hand.
int pair_9_from_4_1(const INKC *ink, const STROKEFET *fet);
int pair_37_from_5_1(const STROKEFET *fet);
int pair_37_from_5_2(const STROKEFET *fet);
int pair_9_from_5_2(const STROKEFET *fet);
int pair_0_from_6_1(const STROKEFET *fet);
int pair_3_from_7_2(const STROKEFET *fet);
int pair_5_from_1_1(const STROKEFET *fet);
int pair_9_from_1_8(const STROKEFET *fet);
int pair_1_from_9_1(const STROKEFET *fet);
int pair_9_from_1_10(const STROKEFET *fet);
int pair__from_1_1(const STROKEFET *fet);
int pair_9_from_7_1(const STROKEFET *fet);
int pair_3_from_1(const STROKEFET *fet);
int pair_4_from_9_1_4(const STROKEFET *fet);
int pair_6_from_4_2(const STROKEFET *fet);
int pair_1_from_7_8(const STROKEFET *fet);
int pair_1_from_7_4(const STROKEFET *fet);
int pair_1_from_7_10(const STROKEFET *fet);
int pair_1_from_6_2(const STROKEFET *fet);
int pair_5_from_9_2(const STROKEFET *fet);

// Letter deciders shared with the accented-letter stages.
int pair_a_from_u_1(const STROKEFET *fet);
// The base-letter stage runs plain-letter deciders on a body from ExtractBody: the accent strokes
// are gone and the rest is re-normalised over its own box. Thresholds in a shared decider must
// therefore hold for such a body as well as for a whole character, and stroke numbers count body
// strokes there.
int pair_u_from_a_1(const STROKEFET *fet);
int pair_a_from_n_1(const STROKEFET *fet);
// The caller supplies fallback, so two call sites can get different results from the same strokes.
int pair_R_from_n_1(const STROKEFET *fet, int fallback);
int pair_u_from_n_1(const VRKRC *rc, const STROKEFET *fet, int fallback);
int pair_c_from_a_1(const STROKEFET *fet);
int pair_g_from_f_1(const STROKEFET *fet);
int pair_F_from_f_2(const STROKEFET *fet);
int pair_q_from_g_1(const STROKEFET *fet);
int pair_h_from_a_5(const STROKEFET *fet);
int pair_N_from_w_2(const STROKEFET *fet);
// Takes the whole context, rc and ink included, where its neighbours manage with fet; a caller
// that has only a body of strokes cannot call it without them.
int pair_q_from_y_1(const VRKRC *rc, const INKC *ink, const STROKEFET *fet);
int pair_x_from_y_2(const STROKEFET *fet);
int pair_a_from_z_1(const STROKEFET *fet);
int pair_R_from_n_2(const STROKEFET *fet, int fallback);
int pair_u_from_o_1(const STROKEFET *fet);
int pair_g_from_s_1(const STROKEFET *fet);

// Lower-case deciders. Those without a stroke argument read the resampled
// engine data.
extern INKC _pairInk;
int pair_i_from_j_1(const STROKEFET *fet);
int pair_c_from_s_4(const STROKEFET *fet);
int pair_c_from_l_3(const STROKEFET *fet);
// With no argument, the result depends on the engine data at the moment of the call, so the
// resampling must already have been done for the current character. confirm_y below works from the
// strokes it is given instead.
int confirm_y_resampled();
int confirm_y(const STROKEFET *fet);
int pair_a_from_d_1(const STROKEFET *fet);
int pair_e_from_l(const STROKEFET *fet);
int confirm_q(const STROKEFET *fet);
int pair_p_from_r_1(const STROKEFET *fet);
int pair_p_from_n_1(const STROKEFET *fet);
int pair_f_from_t_1(const STROKEFET *fet);
int PAIR_confirm_2stk_t_1(const STROKEFET *fet);
int pair_t_from_z_1(const STROKEFET *fet);
int pair_f_from_z_1(const STROKEFET *fet);
int pair_h_from_k_1(const STROKEFET *fet);
// This and pair_k_from_h_6 also take their input from shared state, so they cannot be pointed at
// another character through an argument.
int pair_k_from_n_5();
int pair_k_from_h_6();
int pair_m_from_n_6(const STROKEFET *fet);
int pair_n_from_h_2(const STROKEFET *fet);
int pair_h_from_n_2(const STROKEFET *fet);
int pair_b_from_h_1(const STROKEFET *fet);
int pair_r_from_h_1(const STROKEFET *fet);
int pair_r_from_n_1(const STROKEFET *fet);
int pair_a_from_q(const STROKEFET *fet);
int pair_c_from_o_2(const STROKEFET *fet);
int pair_c_from_r_2(const STROKEFET *fet);
int pair_d_from_a_1(const STROKEFET *fet);
// The second argument is named unused, yet each call must still pass an int for it.
int pair_v_from_r_1(const STROKEFET *fet, int unused);
int PAIR_confirm_2stk_k(const STROKEFET *fet);
int PAIR_confirm_2stk_t(const STROKEFET *fet);
int pair_g_from_q_1(const VRKRC *rc, const INKC *ink, const STROKEFET *fet);
// A separate function from pair_g_from_s_1 above, which needs the stroke features alone.
int pair_g_from_s_1_resampled(const VRKRC *rc, const INKC *ink, const STROKEFET *fet);
// Reads the ink only; pair_h_from_k_1 has nearly the same name but takes the stroke features. The
// differing pointer types let the compiler catch a mix-up.
int pair_h_from_k(const INKC *ink);

// Case-pair deciders.
int pair_n_from_D(const STROKEFET *fet);
int confirm_MW4(const STROKEFET *fet);
int pair_w_from_u_1(const INKC *ink, const STROKEFET *fet);
int PAIR_b_from_h_4(const STROKEFET *fet);
int PAIR_confirm_1stk_h_20(const STROKEFET *fet);
int pair_L_from_h_1(const STROKEFET *fet);
// Differs from pair_e_from_l only in the case of the last letter, and both take the same argument,
// so a slip in case goes unnoticed by the compiler.
int pair_e_from_L(const STROKEFET *fet);
int pair_D_from_n_1(const STROKEFET *fet);
int pair_M_from_n_1(const STROKEFET *fet);
int pair_B_from_n_1(const STROKEFET *fet);
// top comes from the caller, so it has to be read before the call and be current if an earlier
// decision has changed the top code.
int pair_y_from_s_4(const INKC *ink, const STROKEFET *fet, int top);
int pair_U_from_V_1(const STROKEFET *fet);
int pair_o_from_G(const STROKEFET *fet);
int pair_J_from_y_1(const VRKRC *rc, const INKC *ink, const STROKEFET *fet);
int pair_L_from_C_1(const STROKEFET *fet, int fallback);

int pair_v_from_u(const STROKEFET *fet);

// Upper-case deciders.
int pair_N_from_A_1(const STROKEFET *fet);
int pair_W_from_N_1(const STROKEFET *fet);
int pairU_C_from_E_1(const STROKEFET *fet);
int pairU_s_from_E_1(const STROKEFET *fet);
int pairU_q_from_E_1(const STROKEFET *fet);
int pair_E_from_F_1(const STROKEFET *fet);
int pair_A_from_H_1(const STROKEFET *fet);
int pair_H_from_M_1(const STROKEFET *fet);
int pair_H_from_R_3(const STROKEFET *fet);
int pair_J_from_S_1(const STROKEFET *fet);
int pair_R_from_K_1(const STROKEFET *fet);
int pair_K_from_R_1(const STROKEFET *fet);
int pair_D_from_P_1(const STROKEFET *fet);
int pair_p_from_D_1(const STROKEFET *fet);
int pair_b_from_D_1(const STROKEFET *fet);
int pair_Z_from_I_1(const STROKEFET *fet);
int pair_i_from_Y_2(const STROKEFET *fet);
int PAIR_confirm_2stk_M(const STROKEFET *fet);
int PAIR_confirm_3stk_H(const STROKEFET *fet);
int pair_U_from_W_1(const STROKEFET *fet);
int pair_p_from_B_1(const STROKEFET *fet);
int confirmBbDp(const STROKEFET *fet);
int pair_B_from_D_1(const VRKRC *rc, const INKC *ink, const STROKEFET *fet);
// mode is a plain int with no named values here, so a new call should copy its value from a call
// that wants the same test.
int confirm_circle_D(const STROKEFET *fet, int mode);
int pair_B_from_R_2(const STROKEFET *fet);
int pair_a_from_G_1(const STROKEFET *fet);
int pair_T_from_J_1(const STROKEFET *fet);
int pair_T_from_J_2(const STROKEFET *fet);
int pair_Y_from_J_2(const STROKEFET *fet);

// Symbol deciders.
int confirm_resampledBrackets(const VRKRC *rc, const INKC *ink, ENGDATA *engdata,
                              const STROKEFET *fet);
// Unlike confirm_resampledBrackets, which takes engdata through a writable pointer and so may
// change what later readers of it see, this decider has const access to its input.
int pair_colon_from_semicolon(const STROKEFET *fet);
int pair_semicolor_from_a1(const STROKEFET *fet);
int pair_semicolon_from_colon(const STROKEFET *fet);
int confirm_symbol_slash(const STROKEFET *fet);
int pair_colon_from_emark(const STROKEFET *fet);
int pair_colon_from_a1(const STROKEFET *fet);
int pair_brokenbar_from_emark(const STROKEFET *fet);
int pair_brokenbar_from_a1(const STROKEFET *fet);
int pair_invquestion_from_semicolon(const STROKEFET *fet);
int pair_comma_from_confused_char(const INKC *ink, const STROKEFET *fet);
// code lets one function serve more than one bracket; the caller says which one is in question.
int pair_verticalbar_from_brackets(const STROKEFET *fet, int code);
int confirm_symbol_sharp(const STROKEFET *fet);
int confirm_symbol_question(const STROKEFET *fet);
int confirm_symbol_emark(const STROKEFET *fet);
int confirm_symbol_star(const STROKEFET *fet);
int LoundRB_from_CenterRB(const STROKEFET *fet);
int LoundLB_from_CenterLB(const STROKEFET *fet);
int pair_c_C_LoundLB(const STROKEFET *fet);
int pair_smallB_from_LoundLB(const STROKEFET *fet);

}  // namespace hwr

#endif
