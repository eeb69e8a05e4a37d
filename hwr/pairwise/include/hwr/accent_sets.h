// The code sets behind the accent tests: one list of codes per accent type
// and the base-letter ranges, read by the accent tests in one routine.
#ifndef HWR_ACCENT_SETS_H
#define HWR_ACCENT_SETS_H

#include <stddef.h>
#include <stdint.h>

namespace hwr {

struct AccentSet {
  const uint16_t *codes;
  size_t count;
  int type;
};
// Grave, acute, circumflex, tilde, ring, dieresis, macron, caron, dot.
constexpr int kAccentSetCount = 9;
extern const AccentSet kAccentSets[kAccentSetCount];

struct BaseRange {
  uint16_t first, last;
  uint8_t base;
};
extern const BaseRange kBaseRanges[];
extern const size_t kBaseRangeCount;

}  // namespace hwr

#endif
