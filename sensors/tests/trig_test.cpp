// The library's fixed-point trigonometry: its fixed points exactly, and
// every angle within a small error of the true function.
#include <gtest/gtest.h>

#include <cmath>

#include "rsk_internal.h"

namespace {

// Angles count 65536 to a turn and ratios 32768 to 1.0. So asin 0.5, 30 degrees, is 65536 / 12 =
// 5461.3, expected as 5461, and 180 degrees wraps to -32768 in 16 bits. The "atan2 min" case
// covers -32768, whose negation does not fit in 16 bits.
TEST(CompassTrig, EdgeValuesAreExact) {
  struct Case {
    const char *what;
    int got, want;
  } cases[] = {
      {"sin 45", rsk_sin(0x2000), 23170},
      {"sin 90", rsk_sin(0x4000), 32766},
      {"sin 270", rsk_sin(0xc000), -32766},
      {"asin 0.5", rsk_asin(16384), 5461},
      {"asin -0.5", rsk_asin(-16384), -5461},
      {"asin -1", rsk_asin(-32768), -16384},
      {"atan2 45", rsk_atan2(100, 100), 8192},
      {"atan2 180", rsk_atan2(0, -100), -32768},
      {"atan2 -90", rsk_atan2(-100, 0), -16384},
      {"atan2 135", rsk_atan2(1000, -1000), 24576},
      {"atan2 0", rsk_atan2(0, 100), 0},
      {"atan2 90", rsk_atan2(100, 0), 16384},
      {"cos 0", rsk_cos(0), rsk_sin(0x4000)},
      {"acos 0.5", rsk_acos(16384), 0x4000 - 5461},
      {"atan2 min", rsk_atan2(-32768, -32768), rsk_atan2(-32767, -32767)},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(CompassTrig, TracksTheTrueFunctionsOverTheirRange) {
  const double unit = 2 * M_PI / 65536;
  for (int a = -32768; a < 32768; a += 97)
    ASSERT_NEAR(rsk_sin(static_cast<uint16_t>(a)) / 32768.0, sin(a * unit), 4e-4) << a;
  for (int s = -32767; s < 32768; s += 89)
    ASSERT_NEAR(rsk_asin(static_cast<int16_t>(s)) * unit, asin(s / 32768.0), 0.2 * M_PI / 180) << s;
  for (int k = 0; k < 3600; k += 7) {
    double th = k * M_PI / 1800;
    int16_t y = static_cast<int16_t>(12000 * sin(th)), x = static_cast<int16_t>(12000 * cos(th));
    // The reference takes the truncated y and x, so their rounding is not charged to the library.
    // The remainder folds whole turns: -180 against 180 degrees counts as 0, not 360.
    double e = remainder(rsk_atan2(y, x) * unit - atan2(y, x), 2 * M_PI);
    ASSERT_LT(fabs(e), 0.05 * M_PI / 180) << k;
  }
}

}  // namespace
