// The top codes and stroke counts on which the dispatch tables of the
// alphanumeric stage switch, with the decider each mark bit runs there:
// what the marks tool measures and what the coverage check holds the model
// data to.
#ifndef HWR_MARK_ROWS_H
#define HWR_MARK_ROWS_H

#include <stddef.h>
#include <stdint.h>

namespace hwr {

struct MarkRow {
  uint16_t code;
  uint8_t strokes;          // 0: any stroke count
  const char *deciders[7];  // per bit 0x01..0x40; null where the bit is unread
  uint8_t bits() const {
    uint8_t b = 0;
    for (int i = 0; i < 7; i++) {
      if (deciders[i] != nullptr) b = static_cast<uint8_t>(b | (1 << i));
    }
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

struct MarkTable {
  const char *group;
  const MarkRow *rows;
  size_t count;
};
inline constexpr MarkTable kMarkTables[] = {
    {"digits", kDigitMarkRows, sizeof(kDigitMarkRows) / sizeof(kDigitMarkRows[0])},
    {"lower-case letters", kLowerMarkRows, sizeof(kLowerMarkRows) / sizeof(kLowerMarkRows[0])},
    {"symbols", kSymbolMarkRows, sizeof(kSymbolMarkRows) / sizeof(kSymbolMarkRows[0])},
};

}  // namespace hwr

#endif
