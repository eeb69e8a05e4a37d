// The top codes and stroke counts on which the dispatch tables of the
// pairwise stages switch, with the decider each mark bit runs there:
// what the marks tool measures and what the coverage check holds the model
// data to.
#ifndef HWR_MARK_ROWS_H
#define HWR_MARK_ROWS_H

#include <stddef.h>
#include <stdint.h>

namespace hwr {

// One row stands for a pair of code and stroke count, not for a code alone. A reader has to join
// the rows that match: '0' written in one stroke matches the any-count row (bit 0x01) and the
// one-stroke row (bit 0x02), so its mask is 0x03, and a search that stops at the first hit loses
// half of it. The type has to stay an aggregate with its fields in this order, because the tables
// fill it by position.
struct MarkRow {
  // Compared as a plain number, so character literals and hex codes mix freely in the tables. A
  // code may occur in several rows and even in two tables: 'a' of one stroke stands in both the
  // lower-case and the Latin table.
  uint16_t code;
  // Zero is a wildcard and not an empty character, so a match is "strokes == 0 or equal to the
  // count". A wildcard row does not rule out a narrower one: 0x389 has a row for any count (bit
  // 0x01) and one for four strokes (bits 0x02 and 0x04), which together give 0x07.
  uint8_t strokes;          // 0: any stroke count
  // Entry i belongs to bit 1 << i, so position carries the meaning: a gap before a read bit needs
  // an explicit nullptr, while entries left off the end become null by themselves. The strings are
  // labels and are not called; one may join several deciders with "+", or describe a penalty or a
  // skipped test. Bit 0x80 has no entry and cannot be recorded here.
  const char *deciders[7];  // per bit 0x01..0x40; null where the bit is unread
  // Folds the labels into the mask of bits the row reads, by testing each entry for null.
  // One-stroke 'l' has entries 0 and 2, so it gives 0x01 | 0x04 = 0x05. The text of a label plays
  // no part: the "none: ... skipped" entry of 0x411 still counts as a read bit. The function is
  // not constexpr, so a static_assert over the constexpr tables cannot call it.
  uint8_t bits() const {
    // Starting from zero means that a row without labels reports no bits, which differs from a row
    // for any mark, where the result is 0x7F.
    uint8_t b = 0;
    // The bound has to equal the length of deciders: a smaller one would drop the upper bits
    // without notice, a larger one would read past the array. Eight entries would still fit the
    // uint8_t mask; a ninth would not.
    for (int i = 0; i < 7; i++) {
      // The shift and the OR are done in int, so the cast brings the result back to eight bits.
      // Nothing is lost, since the highest value added is 1 << 6 = 0x40.
      if (deciders[i] != nullptr) b = static_cast<uint8_t>(b | (1 << i));
    }
    // The result lies in 0..0x7F and speaks for this row only; for a code with a wildcard row as
    // well, the masks of both rows have to be ORed.
    return b;
  }
};

// Digit group. The 8 of one stroke reads any other mark as "check the whole
// shape".
inline constexpr MarkRow kDigitMarkRows[] = {
    {'0', 0, {"pair_0_from_8_2"}},
    {'0', 1, {nullptr, "pair_4_from_0_2"}},
    {'1',
     1,
     {"pair_5_from_1_1", "pair_3_from_1", "pair_1_from_6_2", "pair_9_from_1_8", "pair_9_from_1_10",
      "pair_3_from_1+pair_1_from_9_1"}},
    {'1', 2, {nullptr, nullptr, nullptr, nullptr, nullptr, "pair_8_from_1_20"}},
    {'2', 0, {"confirm_number_2", "pair_1_from_2_2"}},
    {'3', 1, {"pair_9_from_3_1", "pair_3_from_1", "pair_3_from_1"}},
    {'4', 1, {"pair_9_from_4_1", "pair_6_from_4_2"}},
    {'4', 2, {nullptr, nullptr, "pair_8_from_4_4"}},
    {'5', 1, {"pair_37_from_5_1", "pair_9_from_5_2"}},
    {'5', 2, {"pair_37_from_5_2"}},
    {'6', 1, {"pair_0_from_6_1", "pair_1_from_6_2"}},
    {'7',
     1,
     {"pair_9_from_7_1", "pair_3_from_7_2", "pair_1_from_7_4", "pair_1_from_7_8",
      "pair_1_from_7_10"}},
    {'8',
     1,
     {"confirm_numeric_8", "pair_0_from_8_2", "pair_0_from_8_4", "confirm_numeric_8",
      "confirm_numeric_8", "confirm_numeric_8", "confirm_numeric_8"}},
    {'9', 1, {"pair_1_from_9_1", "pair_5_from_9_2", "pair_4_from_9_1_4"}},
    {'9', 2, {nullptr, nullptr, "pair_4_from_9_2_4"}},
};

// Expands to a braced list, which a function could not supply as an initialiser for the array
// member. The seven repeats have to match the length of deciders: with a longer array the added
// bits would stay null, and with a shorter one the rows would not compile. A row built this way
// gives bits() = 0x7F. The macro is undefined after the symbol table, so the Greek, Latin and
// Cyrillic tables have to spell out their entries.
#define HWR_ANY_MARK(name) \
  { name, name, name, name, name, name, name }
// Lower-case group. Some rows run a decider on any mark; the penalties of the
// two-stroke k and t shift the whole list and so never change its order.
inline constexpr MarkRow kLowerMarkRows[] = {
    {'a',
     1,
     {"pair_u_from_a_1", "pair_a_from_n_1", nullptr, "pair_a_from_q", "pair_d_from_a_1",
      "pair_c_from_a_1"}},
    {'c', 0, {nullptr, "pair_c_from_a_1"}},
    {'d', 1, {"pair_a_from_d_1", "pair_d_from_a_1"}},
    {'f', 1, HWR_ANY_MARK("pair_g_from_f_1")},
    {'f', 2, {"pair_f_from_t_1", "pair_F_from_f_2"}},
    {'g', 1, {"pair_q_from_g_1+pair_g_from_s_1_resampled"}},
    {'h',
     1,
     {"pair_b_from_h_1", "pair_n_from_h_2", "pair_h_from_k_1", "pair_r_from_h_1", "pair_h_from_a_5",
      "pair_k_from_h_6", "pair_b_from_h_1"}},
    {'i', 2, HWR_ANY_MARK("pair_i_from_j_1")},
    {'j', 2, HWR_ANY_MARK("pair_i_from_j_1")},
    {'k', 1, {"pair_h_from_k_1"}},
    {'k', 2, {nullptr, "PAIR_confirm_2stk_k"}},
    {'l', 1, {"pair_e_from_l", nullptr, "pair_c_from_l_3"}},
    {'n',
     1,
     {"pair_u_from_n_1", "pair_h_from_n_2", "pair_r_from_n_1", nullptr, "pair_k_from_n_5",
      "pair_m_from_n_6"}},
    {'o', 0, {"confirm_q", "pair_c_from_o_2"}},
    {'q', 1, {"pair_g_from_q_1", "pair_a_from_q", "confirm_y"}},
    {'r', 1, {"confirm_q+pair_v_from_r_1+pair_p_from_r_1", "pair_c_from_r_2"}},
    {'s', 1, {nullptr, "pair_g_from_s_1_resampled", nullptr, "pair_c_from_s_4"}},
    {'t', 2, {"pair_f_from_t_1", "PAIR_confirm_2stk_t"}},
    {'u', 1, {"pair_u_from_n_1", "pair_a_from_u_1"}},
    {'v', 1, {nullptr, "pair_v_from_r_1"}},
    {'w', 0, {nullptr, "pair_N_from_w_2"}},
    {'y', 1, {"pair_q_from_y_1"}},
    {'y', 2, HWR_ANY_MARK("pair_x_from_y_2")},
    {'z', 1, {"pair_a_from_z_1", "pair_f_from_z_1"}},
    {'z', 2, HWR_ANY_MARK("pair_t_from_z_1")},
};
// Upper-case group. The B of one or two strokes and the V of one run their
// first test on any marks.
inline constexpr MarkRow kUpperMarkRows[] = {
    {'A', 1, HWR_ANY_MARK("pair_N_from_A_1")},
    {'B', 1, {nullptr, "pair_B_from_R_2"}},
    {'C', 1, HWR_ANY_MARK("pair_L_from_C_1")},
    {'D',
     0,
     {"pair_B_from_D_1+pair_p_from_D_1", "confirm_circle_D", "confirm_circle_D on its other side"}},
    {'E', 1, {"pairU_C_from_E_1+pairU_s_from_E_1", "pairU_q_from_E_1"}},
    {'F', 3, HWR_ANY_MARK("pair_E_from_F_1")},
    {'G', 1, {nullptr, "pair_a_from_G_1"}},
    {'H', 3, {"pair_A_from_H_1", "penalty: PAIR_confirm_3stk_H"}},
    {'I', 1, {"pair_Z_from_I_1"}},
    {'K', 2, HWR_ANY_MARK("pair_R_from_K_1")},
    {'M', 2, {"penalty: PAIR_confirm_2stk_M"}},
    {'M', 3, {"pair_H_from_M_1"}},
    {'N', 1, {"pair_N_from_A_1+pair_W_from_N_1", "pair_N_from_w_2"}},
    {'P', 2, HWR_ANY_MARK("pair_D_from_P_1")},
    {'R', 1, HWR_ANY_MARK("pair_K_from_R_1")},
    {'R', 2, HWR_ANY_MARK("pair_H_from_R_3")},
    {'S', 1, {"pair_J_from_S_1"}},
    {'T', 1, {"pair_T_from_J_1"}},
    {'T', 2, {"pair_T_from_J_2"}},
    {'U', 1, {"pair_U_from_V_1 (marks exactly 0x01)", "pair_U_from_W_1"}},
    {'W', 1, {"pair_U_from_W_1", "pair_N_from_w_2"}},
    {'Y', 2, {"pair_Y_from_J_2+pair_i_from_Y_2"}},
};
// Symbol group; some of its rows read the bits of the whole information
// word, which are the same bits.
inline constexpr MarkRow kSymbolMarkRows[] = {
    {'!', 2, {"pair_brokenbar_from_emark"}},
    {'(', 1, {nullptr, nullptr, "confirm_resampledBrackets", "confirm_resampledBrackets"}},
    {')', 1, {nullptr, nullptr, "confirm_resampledBrackets", "confirm_resampledBrackets"}},
    {'/', 1, {nullptr, nullptr, "confirm_resampledBrackets", "confirm_resampledBrackets"}},
    {'-', 0, {"tilde and caret test"}},
    {':', 2, {"pair_semicolon_from_colon"}},
    {';', 2, {"pair_colon_from_semicolon", "pair_invquestion_from_semicolon"}},
    {'<', 1, {nullptr, nullptr, nullptr, "confirm_resampledBrackets"}},
    {'[', 1, {nullptr, nullptr, "confirm_resampledBrackets"}},
    {']', 1, {nullptr, nullptr, "confirm_resampledBrackets", "confirm_resampledBrackets"}},
    {'}', 1, {nullptr, nullptr, nullptr, "confirm_resampledBrackets"}},
    {'{', 1, {nullptr, nullptr, "confirm_resampledBrackets"}},
    {0xA1,
     2,
     {"pair_semicolor_from_a1+pair_colon_from_a1", "pair_invquestion_from_semicolon",
      "pair_brokenbar_from_a1"}},
    {0xA6, 2, {"pair_brokenbar_from_emark"}},
};
#undef HWR_ANY_MARK

// Greek stage. The shape penalties ("penalty: ...") shift the whole list and
// so never change the one-character result.
inline constexpr MarkRow kGreekMarkRows[] = {
    {0x386, 0, {"pair_0386_from_0389"}},
    {0x386, 3, {nullptr, "penalty: third stroke not straight"}},
    {0x389, 0, {"pair_0386_from_0389"}},
    {0x389,
     4,
     {nullptr, "penalty: stems and bar in order 1 2 3", "penalty: stems and bar in order 1 3 2"}},
    {0x394, 1, {"pair_0394_from_03bf"}},
    {0x397, 2, {"pair_03bc_from_0397_2"}},
    {0x397, 3, {"penalty: bar between the stems", "penalty: bar written last"}},
    {0x399, 1, {"pair_03c2_from_0399_1"}},
    {0x39A, 2, {"penalty: arms away from the stem"}},
    {0x39B, 1, {"pair_03a0_from_039b", "pair_03b7_from_039b", "pair_03b1_from_039b"}},
    {0x39C, 1, {"pair_03a0_from_039c+pair_03a0_from_03b7_1", "pair_03b7_from_039c_2"}},
    {0x39C, 4, {"penalty: four strokes not straight or apart"}},
    {0x39F,
     0,
     {"pair_03b4_from_03bf+pair_03b4_from_03c3", "pair_0394_from_03bf", "pair_03c3_from_039f_1",
      "pair_03c3_from_039f_2", "pair_03c3_from_039f_2 reversed"}},
    {0x3A0, 1, {"pair_03a0_from_03b7_1", "pair_03a0_from_039c"}},
    {0x3A3, 1, {"penalty: PAIR_confirm_1stk_03b5_03a3_1", "pair_03a3_from_03b5"}},
    {0x3A5, 1, {"pair_03bc_from_03a5"}},
    {0x3A5, 2, {"pair_03bc_from_03a5_2"}},
    {0x3A6, 3, {"penalty: bowls and stem"}},
    {0x3AC, 2, {"pair_03ae_from_03ac_1"}},
    {0x3AE, 2, {"pair_03ae_from_03ac_1"}},
    {0x3AF, 2, {"pair_03cc_from_03af_1", "pair_03cc_from_03af_2"}},
    {0x3B1, 1, {"pair_03b7_from_03b1"}},
    {0x3B1, 2, {"penalty: two strokes apart"}},
    {0x3B4, 0, {"pair_03b4_from_03c3"}},
    {0x3B5,
     1,
     {"penalty: PAIR_confirm_1stk_03b5_03a3_1", "pair_03a3_from_03b5", "pair_03b9_from_03b5",
      "pair_03c4_from_03b5"}},
    {0x3B6, 1, {"penalty: straight", "pair_03c2_from_03b6"}},
    {0x3B7,
     1,
     {"pair_03a0_from_03b7_1", "pair_03b7_from_039c_1", "pair_03b7_from_039c_2",
      "pair_03b7_from_03b1"}},
    {0x3B8, 1, {"pair_03b1_from_03b8"}},
    {0x3B9,
     0,
     {"pair_03b4_from_03b9", "pair_03b9_from_03b5", "pair_03bd_from_03b9+pair_03c5_from_03bd",
      "pair_03c2_from_03b9_1"}},
    {0x3BA, 2, {"penalty: arms away from the stem"}},
    {0x3BD, 1, {"pair_03c5_from_03bd", "pair_03c5_from_03bd reversed"}},
    {0x3BD, 2, {"penalty: two strokes not straight or apart"}},
    {0x3BE, 1, {"penalty: straight"}},
    {0x3BF,
     0,
     {"pair_03b4_from_03bf+pair_03b4_from_03c3", "pair_0394_from_03bf", "pair_03c3_from_039f_1",
      "pair_03c3_from_039f_2", "pair_03c3_from_039f_2 reversed"}},
    {0x3C0, 3, {"penalty: third stroke far from the first"}},
    {0x3C3, 0, {"pair_03b4_from_03c3", "pair_03bd_from_03c3"}},
    {0x3C4, 1, {"pair_0399_from_03c4_2"}},
    {0x3C4, 2, {"pair_0399_from_03c4_1", "pair_0399_from_03c4_1 on stroke 1"}},
    {0x3C5, 1, {"pair_03c5_from_03bd", "pair_03c5_from_03bd reversed", "pair_03bf_from_03c5"}},
    {0x3CC, 2, {"pair_03cd_from_03cc"}},
    {0x3CD, 2, {"pair_03cc_from_03cd", "pair_03ce_from_03cd", "pair_03af_from_03cd"}},
    {0x3CE, 2, {"penalty: straight", "pair_03cd_from_03ce"}},
};

// Latin branch: the plain-Latin pairs and the letters with a mark below.
// (The base-letter stage switches on base letters of any accent and reads
// its marks per base; it is measured but has no rows here.)
inline constexpr MarkRow kLatinMarkRows[] = {
    {'a', 1, {nullptr, nullptr, "pair_a_from_105_1"}},
    {'f', 2, {nullptr, nullptr, "pair_f_from_142_2"}},
    {'l', 1, {nullptr, "pair_l_from_13c_1"}},
    {'t', 2, {nullptr, nullptr, "pair_t_from_163_2"}},
    {'u', 1, {nullptr, nullptr, "pair_u_from_173_1"}},
    {0xDE, 2, {"pair_D_P_from_thorn_2", "confirm_thorn_circle_2", "pair_D_P_from_thorn_2"}},
    {0xDE, 1, {"pair_D_from_thorn_1", "pair_b_from_thorn_1", "pair_p_from_thorn_1"}},
    {0xFE, 2, {"pair_D_P_from_thorn_2", "confirm_thorn_circle_2", "pair_D_P_from_thorn_2"}},
    {0xFE, 1, {"pair_D_from_thorn_1", "pair_b_from_thorn_1", "pair_p_from_thorn_1"}},
    {0xE6, 1, {"pair_u_from_e6_1+pair_u_from_n_1"}},
    {0x141, 2, {"pair_t_from_141_2"}},
    {0x142, 2, {"pair_f_from_142_2"}},
    {0x13C, 1, {"pair_l_from_13c_1+pair_13c_from_12e_1", "pair_s_from_13c_1"}},
    {0x105, 1, {"pair_a_from_105_1+pair_u_from_a_1", "pair_173_from_105_1"}},
    {0x12E, 1, {"pair_l_from_12e_1+pair_13c_from_12e_1"}},
    {0x172, 1, {"pair_u_from_173_1+pair_u_from_a_1", "pair_173_from_105_1"}},
    {0x173, 1, {"pair_u_from_173_1+pair_u_from_a_1", "pair_173_from_105_1"}},
    {0xC7, 2, {"pair_c_from_a_1 on the body"}},
    {0xE7, 2, {"pair_c_from_a_1 on the body"}},
    {0x105, 2, {nullptr, "pair_a_from_u_1+pair_u_from_n_1 on the body", "pair_a_from_105_2"}},
    {0x122, 2, {"pair_a_from_G_1 on the body"}},
    {0x12E, 2, {nullptr, "pair_t_from_12e_2", "pair_13c_from_12e_2", "pair_I_from_12e_2"}},
    {0x12F, 2, {"pair_i_from_12f_2"}},
    {0x136, 3, {nullptr, "pair_K_from_R_2 on the body"}},
    {0x137, 3, {nullptr, "pair_K_from_R_2 on the body"}},
    {0x13B, 2, {"pair_L_from_C_1 on the body"}},
    {0x13C, 2, {"pair_s_from_l_1 on the body", "pair_13c_from_12e_2"}},
    {0x146, 2, {"pair_R_from_n_1 on the body", "pair_u_from_n_1 on the body"}},
    {0x146, 3, {"pair_R_from_n_2 on the body"}},
    {0x156, 2, {"pair_R_from_n_1 on the body"}},
    {0x156, 3, {"pair_R_from_n_2 on the body"}},
    {0x157, 2, {"pair_r_from_n_1 on the body"}},
    {0x162, 2, {"pair_T_from_162_2"}},
    {0x163, 2, {"pair_t_from_163_2"}},
    {0x172, 2, {"pair_u_from_n_1+pair_a_from_u_1 on the body"}},
    {0x173, 2, {"pair_u_from_n_1+pair_a_from_u_1 on the body"}},
};

// Cyrillic stage. The Ђ/Ћ/Б row reads mark 0x01 as "leave the letter alone";
// the penalties ("penalty: ...") shift the whole list.
inline constexpr MarkRow kCyrillicMarkRows[] = {
    {0x401, 3, {"pair_0407_from_0401"}},
    {0x407, 3, {"pair_0407_from_0401"}},
    {0x451, 3, {"pair_0407_from_0401"}},
    {0x457, 3, {"pair_0407_from_0401"}},
    {0x402, 3, {"none: pair_0402_from_040b_3 skipped", "pair_041f_from_045b"}},
    {0x40B, 3, {"none: pair_0402_from_040b_3 skipped", "pair_041f_from_045b"}},
    {0x411, 2, {"none: pair_0402_from_040b_2 skipped"}},
    {0x411, 3, {"none: pair_0402_from_040b_3 skipped", "pair_041f_from_045b"}},
    {0x404, 2, {"pair_0415_from_0404"}},
    {0x454, 2, {"pair_0415_from_0404"}},
    {0x406, 0, {"pair_0417_from_0408_0406", "pair_0406_from_0408"}},
    {0x408, 0, {"pair_0417_from_0408_0406", "pair_0406_from_0408"}},
    {0x456, 0, {"pair_0417_from_0408_0406", "pair_0406_from_0408"}},
    {0x458, 0, {"pair_0417_from_0408_0406", "pair_0406_from_0408"}},
    {0x409,
     2,
     {"penalty: stroke 1 starts at the end of stroke 0", "penalty: stroke 1 starts high"}},
    {0x409, 3, {"penalty: three strokes joined"}},
    {0x459,
     2,
     {"penalty: stroke 1 starts at the end of stroke 0", "penalty: stroke 1 starts high"}},
    {0x40A, 2, {"penalty: bar from the middle of the stem", "penalty: bar after the stem"}},
    {0x40A, 3, {"penalty: three strokes joined"}},
    {0x40A, 4, {"penalty: four strokes joined"}},
    {0x45A, 2, {"penalty: bar from the middle of the stem", "penalty: bar after the stem"}},
    {0x410, 3, {"pair_041d_from_0410", "pair_041f_from_041d"}},
    {0x413, 1, {"pair_0433_from_0427_1+pair_0447_from_0443_1"}},
    {0x433, 1, {"pair_0433_from_0427_1+pair_0447_from_0443_1"}},
    {0x415, 1, {"penalty: straight", "pair_0421_from_0415"}},
    {0x415, 2, {"pair_0415_from_0404"}},
    {0x416, 1, {"pair_0442_from_0436_1+pair_0442_from_0448_1", "pair_0436_from_0448_1"}},
    {0x436, 1, {"pair_0442_from_0436_1+pair_0442_from_0448_1", "pair_0436_from_0448_1"}},
    {0x417,
     1,
     {"pair_0408_from_0417", "pair_0434_from_0437+pair_0434_from_0443_1", "pair_0423_from_0437_1"}},
    {0x437,
     1,
     {"pair_0408_from_0417", "pair_0434_from_0437+pair_0434_from_0443_1", "pair_0423_from_0437_1"}},
    {0x418, 1, {"pair_0418_from_0426", "pair_0447_from_0438_1", "pair_0430_from_0438_1"}},
    {0x438, 1, {"pair_0418_from_0426", "pair_0447_from_0438_1", "pair_0430_from_0438_1"}},
    {0x41A, 1, {"IsTwist"}},
    {0x41A, 2, {"IsTwist"}},
    {0x43A, 1, {"IsTwist"}},
    {0x43A, 2, {"IsTwist"}},
    {0x41D, 3, {"pair_041d_from_0410", "pair_041f_from_041d"}},
    {0x43D, 3, {"pair_041d_from_0410", "pair_041f_from_041d"}},
    {0x41F, 2, {"pair_0433_from_0440_2"}},
    {0x43F, 2, {"pair_0433_from_0440_2"}},
    {0x420, 1, {"pair_0433_from_0440_1"}},
    {0x420, 2, {"pair_0433_from_0440_2"}},
    {0x440, 1, {"pair_0433_from_0440_1"}},
    {0x440, 2, {"pair_0433_from_0440_2"}},
    {0x421,
     1,
     {"penalty: straight", "pair_0441_from_0435_1", "pair_0421_from_0415", "pair_0430_from_0441"}},
    {0x441,
     1,
     {"penalty: straight", "pair_0441_from_0435_1", "pair_0421_from_0415", "pair_0430_from_0441"}},
    {0x422,
     1,
     {"pair_0433_from_0442_1", "pair_0442_from_0436_1+pair_0436_from_0448_1",
      "pair_0442_from_0448_1"}},
    {0x422, 2, {"pair_0413_from_0422"}},
    {0x442,
     1,
     {"pair_0433_from_0442_1", "pair_0442_from_0436_1+pair_0436_from_0448_1",
      "pair_0442_from_0448_1"}},
    {0x442, 2, {"pair_0413_from_0422"}},
    {0x423,
     1,
     {"pair_0434_from_0443_1+pair_0434_from_0437", "pair_0443_from_0446", "pair_0447_from_0443_1"}},
    {0x423, 2, {"confirm_04ae"}},
    {0x443,
     1,
     {"pair_0434_from_0443_1+pair_0434_from_0437", "pair_0443_from_0446", "pair_0447_from_0443_1"}},
    {0x443, 2, {"confirm_04ae"}},
    {0x425, 2, {"pair_0423_from_0425"}},
    {0x445, 2, {"pair_0423_from_0425"}},
    {0x426,
     1,
     {"pair_0418_from_0426 and the chain of its и tests", "confirm_043a_1",
      "pair_0443_from_0446+pair_0447_from_0443_1", "pair_0446_from_0447_1"}},
    {0x446,
     1,
     {"pair_0418_from_0426 and the chain of its и tests", "confirm_043a_1",
      "pair_0443_from_0446+pair_0447_from_0443_1", "pair_0446_from_0447_1"}},
    {0x427,
     1,
     {"pair_0433_from_0427_1", "pair_0446_from_0447_1", "pair_0447_from_0438_1+pair_0418_from_0426",
      "pair_0447_from_0443_1+pair_0443_from_0446", "pair_0446_from_0447_1"}},
    {0x447,
     1,
     {"pair_0433_from_0427_1", "pair_0446_from_0447_1", "pair_0447_from_0438_1+pair_0418_from_0426",
      "pair_0447_from_0443_1+pair_0443_from_0446", "pair_0446_from_0447_1"}},
    {0x428, 1, {"pair_0442_from_0448_1+pair_0442_from_0436_1", "pair_0436_from_0448_1"}},
    {0x428, 2, {"penalty: strokes apart", "penalty: strokes apart at the end"}},
    {0x428, 3, {"penalty: strokes apart"}},
    {0x448, 1, {"pair_0442_from_0448_1+pair_0442_from_0436_1", "pair_0436_from_0448_1"}},
    {0x448, 2, {"penalty: strokes apart", "penalty: strokes apart at the end"}},
    {0x42C, 1, {"pair_042c_from_044a_1"}},
    {0x42C, 2, {"pair_042c_from_044a_1"}},
    {0x44A, 1, {"pair_042c_from_044a_1"}},
    {0x44A, 2, {"pair_042c_from_044a_1"}},
    {0x430, 1, {"pair_0430_from_0438_1+pair_0438_from_043f_1"}},
    {0x430, 2, {"penalty: bowl and stem"}},
    {0x434,
     1,
     {"pair_0434_from_0443_1+pair_0443_from_0446", "pair_0434_from_0437+pair_0423_from_0437_1"}},
    {0x435, 1, {"pair_0441_from_0435_1"}},
    {0x455, 1, {"penalty: straight"}},
    {0x490, 1, {"penalty: straight"}},
    {0x491, 1, {"penalty: straight"}},
    {0x49A, 2, {"IsTwist"}},
    {0x49B, 2, {"IsTwist"}},
    {0x4A2, 3, {"IsTwist"}},
    {0x4A3, 3, {"IsTwist"}},
    {0x4AE, 0, {"confirm_04ae"}},
    {0x4AF, 0, {"confirm_04ae"}},
    {0x4D8, 1, {"IsZigzag"}},
    {0x4D9, 1, {"IsZigzag"}},
};

// The model set whose templates hold a code (ModelSetIndex): the sets'
// codes do not meet.
inline int SetOfCode(int code) {
  // Set 0 covers more than ASCII: the Latin-1 letters belong here too, so the row for 0xE6 and the
  // one for 'a' both give 0. A negative code would also end here, as there is no lower bound.
  if (code < 0x100) return 0;
  // Reached only for codes from 0x100 up, so this test stands for 0x100..0x17F: 0x105 and 0x173
  // give 1. The tests have to stay in ascending order; with the 0x400 test first, 0x105 would give
  // 2.
  if (code < 0x180) return 1;
  // Takes 0x180..0x3FF, a wider span than the Greek letters of the tables, which run from 0x386 to
  // 0x3CE. A code such as 0x180 also gives 2, so the answer names a set but does not prove that
  // the set holds the code.
  if (code < 0x400) return 2;
  // There is no upper bound: 0x401 and 0x4D9 give 3, and so does any larger code. The function
  // therefore returns 0..3 for every input and never the -1 that MarkTable uses for "no set".
  return 3;
}

// Each table names the model set whose templates carry its marks.
struct MarkTable {
  // This name tells the tables apart, since the set cannot: digits, lower-case letters, upper-case
  // letters and symbols all carry "Alnum".
  const char *group;
  // Has to be checked for null before it is used as text. The Latin table needs the null because
  // its rows fall into two sets: 'a' and 0xDE belong to set 0, 0x105 and 0x13C to set 1.
  const char *set;  // null: each row's code names its set (SetOfCode)
  // Goes together with set: a name comes with its index, null comes with -1. The -1 must not be
  // used as an index; take SetOfCode of the row's code instead, which gives 1 for the Latin row
  // 0x13C and 0 for 0xFE. In the tables with a fixed set, SetOfCode of each row agrees with the
  // value stored here.
  int setIndex;     // ModelSetIndex, -1 with no set
  // Points at one of the constexpr arrays above, which live as long as the program, so nothing is
  // owned or freed. The array has no closing row, so a walk has to stop at count.
  const MarkRow *rows;
  // Number of rows, not bytes. The initialisers divide the size of the array by the size of its
  // first element, which works only on the array itself; applied to the rows pointer, the same
  // expression would give a wrong number.
  size_t count;
};
// The way to reach every row without naming the arrays: walk the tables, then rows[0..count-1] of
// each. A new array stays out of such a walk until it has an entry here. Tables may share a code,
// and then their bits add up: for one-stroke 'a' the lower-case row reads 0x3B and the Latin row
// 0x04, both against set 0, so together they read 0x3F. The same holds for 'f', 'l', 't' and 'u',
// where the Latin row uses a bit that the lower-case row leaves null.
inline constexpr MarkTable kMarkTables[] = {
    {"digits", "Alnum", 0, kDigitMarkRows, sizeof(kDigitMarkRows) / sizeof(kDigitMarkRows[0])},
    {"lower-case letters", "Alnum", 0, kLowerMarkRows,
     sizeof(kLowerMarkRows) / sizeof(kLowerMarkRows[0])},
    {"upper-case letters", "Alnum", 0, kUpperMarkRows,
     sizeof(kUpperMarkRows) / sizeof(kUpperMarkRows[0])},
    {"symbols", "Alnum", 0, kSymbolMarkRows, sizeof(kSymbolMarkRows) / sizeof(kSymbolMarkRows[0])},
    {"Greek letters", "Greek", 2, kGreekMarkRows,
     sizeof(kGreekMarkRows) / sizeof(kGreekMarkRows[0])},
    {"Latin letters", nullptr, -1, kLatinMarkRows,
     sizeof(kLatinMarkRows) / sizeof(kLatinMarkRows[0])},
    {"Cyrillic letters", "Cyrillic", 3, kCyrillicMarkRows,
     sizeof(kCyrillicMarkRows) / sizeof(kCyrillicMarkRows[0])},
};

}  // namespace hwr

#endif
