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
inline constexpr size_t kDigitMarkRowCount = sizeof(kDigitMarkRows) / sizeof(kDigitMarkRows[0]);

}  // namespace hwr

#endif
