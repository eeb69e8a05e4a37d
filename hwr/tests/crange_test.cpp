// Distance curves of the one-character results.
#include "hwr/crange.h"

#include <gtest/gtest.h>

using namespace hwr;

namespace {

TEST(Crange, CurvePoints) {
  struct Case {
    // The values on curve 1 fit straight pieces, rounded down: 126 lies halfway between 2 and 250,
    // and 30 + 7.5 gives 37. Above 1760 the result stays at 160.
    int curve, d, y;
  } cases[] = {{1, 0, 30},     {1, 2, 30},     {1, 250, 45},    {1, 126, 37}, {1, 1000, 100},
               {1, 1380, 130}, {1, 1760, 160}, {1, 5000, 160},  {6, 100, 30}, {6, 1700, 72},
               {0, 70, 71},    {0, 71, 72},    {13, 40000, 130}};
  for (const Case &c : cases)
    EXPECT_EQ(CRANGE_GetNormDist(c.curve, c.d), c.y) << c.curve << " " << c.d;
}

TEST(Crange, AlnumCurveByStrokeCount) {
  // Covers both sides of the range 1 to 5; 0, 6 and 9 strokes share curve 6.
  for (int strokes : {0, 1, 3, 5, 6, 9}) {
    RCRESULT r{};
    r.count = 2;
    r.cand[0].dist = 700;
    r.cand[1].dist = 3000;
    r.cand[2].dist = 700;  // outside the count
    ASSERT_EQ(CRANGE_ConvertAlnumDistance(&r, strokes), 1);
    const int curve = strokes >= 1 && strokes <= 5 ? strokes : 6;
    EXPECT_EQ(r.cand[0].dist, CRANGE_GetNormDist(curve, 700)) << strokes;
    // 3000 reaches the ceiling of 160 for each stroke count tried.
    EXPECT_EQ(r.cand[1].dist, 160);
    EXPECT_EQ(r.cand[2].dist, 700);
  }
  RCRESULT r{};
  EXPECT_EQ(CRANGE_ConvertDistance(&r, 14), 0);
}

}  // namespace
