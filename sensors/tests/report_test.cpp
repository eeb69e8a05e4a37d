// The daemon's conversions into the library's sample and the report words.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ecs_daemon.h"

namespace {

// One g is 32768, which does not fit, so +1 g gives 32767 while -1 g fits exactly. 0.99999 g
// scales to 32767.67 and still gives 32767. NaN becomes 0, the infinities the two ends.
TEST(CompassConvert, AccelerationToQ15Saturates) {
  struct Case {
    float g;
    int16_t q;
  } cases[] = {{0.0f, 0},       {0.5f, 16384},   {-0.5f, -16384},   {1.0f, 32767},
               {1.5f, 32767},   {-1.0f, -32768}, {-7.0f, -32768},   {0.99999f, 32767},
               {-0.25f, -8192}, {NAN, 0},        {INFINITY, 32767}, {-INFINITY, -32768}};
  for (const Case &c : cases) EXPECT_EQ(ecs_g_to_q15(c.g), c.q) << c.g;
}

// A gauss is 4096 counts around a zero of 32768, cut down to a multiple of 8: 7.99 gauss scales to
// 65495.04 and gives 65488. The top value is 65528, the largest such multiple in 16 bits. NaN
// reads as zero field.
TEST(CompassConvert, FieldToSixteenBitsSaturates) {
  struct Case {
    float gauss;
    uint16_t v;
  } cases[] = {
      {0.0f, 32768},  {1.0f, 36864}, {-1.0f, 28672}, {0.25f, 33792},
      {7.99f, 65488}, {8.0f, 65528}, {50.0f, 65528}, {-8.0f, 0},
      {-9.5f, 0},     {-100.0f, 0},  {NAN, 32768},   {1.0f / 512, 32776},
  };
  for (const Case &c : cases) EXPECT_EQ(ecs_gauss_to_mag16(c.gauss), c.v) << c.gauss;
  EcsLibSample s;
  ecs_make_lib_sample(&s, 0.5f, -2.0f, 1.0f, 1.0f, -1.0f, 20.0f);
  EXPECT_EQ(s.acc[0], 16384);
  EXPECT_EQ(s.acc[1], -32768);
  EXPECT_EQ(s.acc[2], 32767);
  EXPECT_EQ(s.mag[0], 36864);
  EXPECT_EQ(s.mag[1], 28672);
  EXPECT_EQ(s.mag[2], 65528);
}

// Fractions are dropped towards zero. Values beyond 32 bits and NaN need their own handling,
// because a plain C++ cast of them is undefined.
TEST(CompassConvert, ReportWordsTruncateAndSaturate) {
  struct Case {
    float v;
    int32_t w;
  } cases[] = {{32768.0f, 32768},    {-1.9f, -1},        {1.9f, 1},
               {3e9f, INT32_MAX},    {-3e9f, INT32_MIN}, {NAN, 0},
               {INFINITY, INT32_MAX}};
  for (const Case &c : cases) EXPECT_EQ(ecs_report_word(c.v), c.w) << c.v;
}

// The pairs sit on both sides of each limit; full accuracy needs a quality of at least 86.
TEST(CompassConvert, AccuracyFromQuality) {
  struct Case {
    int q, acc;
  } cases[] = {{0, 0}, {25, 0}, {26, 1}, {50, 1}, {51, 2}, {85, 2}, {86, 3}, {100, 3}};
  for (const Case &c : cases) EXPECT_EQ(ecs_accuracy(c.q), c.acc) << c.q;
}

TEST(CompassConvert, UnusedHelpers) {
  struct Shift {
    int v, n;
  } shifts[] = {{0, 0}, {1, 15}, {0x4000, 1}, {0x4001, 0}, {3, 13}, {-5, 0}};
  // Counts the doublings until the value exceeds 0x4000: 3 needs 13 to reach 0x6000, and 0x4000
  // itself needs one. Zero and negative values give 0.
  for (const Shift &s : shifts) EXPECT_EQ(ecs_shift_count(s.v), s.n) << s.v;
  EXPECT_EQ(ecs_range_to_q15(200, 100, 100), 32767);
  // (150 - 100) / 100 is 0.5, or 16384.
  EXPECT_EQ(ecs_range_to_q15(150, 100, 100), 16384);
  EXPECT_EQ(ecs_range_to_q15(0, 100, 100), -32768);
  EXPECT_EQ(ecs_range_to_q15(5, 5, 0), 32767);  // no range: no division
}

}  // namespace
