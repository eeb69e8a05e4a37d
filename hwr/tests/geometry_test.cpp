// Angles, distances and the line, corner and hook searches of the ink
// geometry.
#include "hwr/geometry.h"

#include <gtest/gtest.h>

#include "ink_builder.h"

using namespace hwr;

namespace {

// Checks the integer ink geometry against exact expected values, from angle tables through
// directions and distances to searches along a stroke. Two helpers build points with 16-bit and
// with byte coordinates, and several case tables run through both forms, which must agree. Screen
// y grows downwards, so a segment going up has direction 90 and one going down 270. The searches
// return a status or an angle and write the index they chose through a pointer.
KPOINT P(int x, int y) {
  return KPOINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}
KPOINTB B(int x, int y) {
  return KPOINTB{static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
}

TEST(Geometry, TablesAsTyped) {
  EXPECT_EQ(_nTanValue[45], 100);
  EXPECT_EQ(_nTanValue[44], 96);
  EXPECT_EQ(_nCosValue[0], 100);
  EXPECT_EQ(_nCosValue[44], 71);
  EXPECT_EQ(_cCos[12], 49);  // not cos(60) x 100
  // Index 17 is 85 degrees in steps of 5, and 1143 is the value at which newGetTanAng goes over
  // from 85 to 90.
  EXPECT_EQ(_nTan[17], 1143);
}

TEST(Geometry, FoldsAndSlopes) {
  // The index is the angle's distance to the nearest axis, so 60 folds to 30 and 260 to 10. The
  // slope's size is 100 times the tangent of that folded angle, which is why 60 gives -57 and not
  // -173.
  struct Case {
    int a, idx, slope, ok;
  } cases[] = {{0, 0, 0, 1},     {30, 30, -57, 1}, {45, 45, -100, 1}, {60, 30, -57, 1},
               {100, 10, 17, 1}, {150, 30, 57, 1}, {200, 20, -36, 1}, {260, 10, -17, 1},
               {300, 30, 57, 1}, {359, 1, 1, 1},   {360, 0, 99, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(DegToTblIdx(c.a), c.idx) << c.a;
    // Preset to 99 so that the row for 360 shows a refused angle leaving the output untouched.
    int slope = 99;
    EXPECT_EQ(DegToSlope(c.a, &slope), c.ok) << c.a;
    EXPECT_EQ(slope, c.slope) << c.a;
  }
  EXPECT_EQ(DegToSlope(10, nullptr), 0);
  EXPECT_EQ(GetTanAngPrecise(0), 0);
  EXPECT_EQ(GetTanAngPrecise(57), 30);
  EXPECT_EQ(GetTanAngPrecise(101), 45);
  EXPECT_EQ(newGetTanAng(3), 0);
  EXPECT_EQ(newGetTanAng(4), 5);
  EXPECT_EQ(newGetTanAng(1142), 85);
  EXPECT_EQ(newGetTanAng(1143), 90);
}

TEST(Geometry, DirectionsBetweenPoints) {
  // The coarse form works in steps of 5 and can return 360: from (0,0) to (30,1) the slope is 100
  // * 1 / 30 = 3, which newGetTanAng turns into 0, and 360 - 0 is not folded back to 0.
  struct Case {
    int px, py, qx, qy, precise, coarse;
  } cases[] = {
      {10, 10, 10, 10, 0, 0},   {0, 0, 10, 0, 0, 0},      {10, 0, 0, 0, 180, 180},
      {0, 10, 0, 0, 90, 90},    {0, 0, 0, 10, 270, 270},  {0, 10, 10, 0, 45, 45},
      {10, 10, 0, 0, 135, 135}, {10, 0, 0, 10, 225, 225}, {0, 0, 10, 10, 315, 315},
      {0, 10, 10, 4, 31, 30},   {0, 20, 4, 0, 78, 80},    {0, 0, 30, 1, 358, 360},
  };
  for (const Case &c : cases) {
    KPOINTB p = B(c.px, c.py), q = B(c.qx, c.qy);
    KPOINT p16 = P(c.px, c.py), q16 = P(c.qx, c.qy);
    EXPECT_EQ(GetTwoPtAnglePreciseB(&p, &q), c.precise) << c.qx << "," << c.qy;
    EXPECT_EQ(newGetTwoPtAngleB(&p, &q), c.coarse) << c.qx << "," << c.qy;
    EXPECT_EQ(newGetTwoPtAngle(&p16, &q16), c.coarse) << c.qx << "," << c.qy;
  }
}

// With dx 1 and dy 400 the scaled slope is 40000, more than a signed 16-bit value holds, so the
// arithmetic needs a wider type.
TEST(Geometry, LongNearlyVerticalSegmentsDoNotWrap) {
  KPOINT p = P(0, 500), q = P(1, 100);
  EXPECT_EQ(newGetTwoPtAngle(&p, &q), 90);
  KPOINT a = P(0, 0), b = P(1, 400);
  EXPECT_EQ(newGetPointDist(&a, &b), 400);
}

// The sign does not tell the side of the turn: right then down and up then right are both
// clockwise, yet give 90 and -90. A segment of length zero gives 0.
TEST(Geometry, Turns) {
  struct Case {
    KPOINT p, q, r;
    int turn;
  } cases[] = {
      {P(0, 0), P(10, 0), P(10, 10), 90},   // right, then down
      {P(0, 10), P(10, 10), P(10, 0), 90},  // right, then up
      {P(0, 10), P(0, 0), P(10, 0), -90},   // up, then right
      {P(0, 0), P(10, 0), P(0, 0), 180},    // doubling back
      {P(0, 0), P(0, 0), P(10, 0), 0},     {P(0, 0), P(5, 0), P(10, 0), 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(newGetThreePtAngle(&c.p, &c.q, &c.r), c.turn);
    KPOINTB p = B(c.p.x, c.p.y), q = B(c.q.x, c.q.y), r = B(c.r.x, c.r.y);
    EXPECT_EQ(newGetThreePtAngleB(&p, &q, &r), c.turn);
  }
}

TEST(Geometry, PointDistances) {
  // Distances are estimates, not rounded roots: the 3-4 triangle gives 4 instead of 5.
  struct Case {
    int x1, y1, x2, y2, dist;
  } cases[] = {{0, 0, 3, 4, 4},    {0, 0, 0, 7, 7},     {9, 0, 0, 0, 9},
               {0, 0, 10, 10, 14}, {0, 0, 100, 1, 100}, {0, 0, 1, 100, 100}};
  for (const Case &c : cases) {
    KPOINT p = P(c.x1, c.y1), q = P(c.x2, c.y2);
    KPOINTB pb = B(c.x1, c.y1), qb = B(c.x2, c.y2);
    EXPECT_EQ(newGetPointDist(&p, &q), c.dist) << c.x2 << "," << c.y2;
    EXPECT_EQ(newGetPointDistB(&pb, &qb), c.dist);
  }
  KPOINT p = P(0, 0), q = P(10, 0), out;
  // The point lies 3 back from the second point towards the first, 10 - 3 = 7. With both ends
  // equal there is no direction to follow, and the point itself comes back.
  newFindInnerPoint(&p, &q, &out, 3);
  EXPECT_EQ(out.x, 7);
  EXPECT_EQ(out.y, 0);
  newFindInnerPoint(&q, &q, &out, 3);
  EXPECT_EQ(out.x, 10);
}

TEST(Geometry, LineDistanceAndFarthestPoint) {
  KPOINTB ref = B(0, 50);
  KPOINTB pts[] = {B(0, 50), B(10, 45), B(20, 30), B(30, 30), B(40, 48), B(50, 50)};
  EXPECT_EQ(GetPtLineDist(0, &ref, &pts[2]), 20);
  // An angle of 360 is out of range, as in DegToSlope, and yields 0, so a result of 0 does not
  // prove that the point is on the line.
  EXPECT_EQ(GetPtLineDist(360, &ref, &pts[2]), 0);
  EXPECT_EQ(GetPtLineDist(0, nullptr, &pts[2]), 0);
  int dist = 0, index = 0;
  ASSERT_EQ(GetMaxDistSlope(pts, 0, 5, &ref, 0, 1, &dist, &index), 1);
  EXPECT_EQ(index, 2);  // ties keep the earlier point
  EXPECT_EQ(dist, 20);
  ASSERT_EQ(GetMaxDistSlope(pts, 0, 5, &ref, 0, 0, nullptr, &index), 1);
  EXPECT_EQ(index, 0);
  // The distance output may be null, as the call above shows, but without an index output as well
  // the search reports failure.
  EXPECT_EQ(GetMaxDistSlope(pts, 0, 5, &ref, 0, 1, nullptr, nullptr), 0);
  KPOINT p16[] = {P(0, 50), P(10, 45), P(20, 30), P(30, 30), P(40, 48), P(50, 50)};
  KPOINT ref16 = P(0, 50);
  ASSERT_EQ(GetMaxDistSlope16(p16, 0, 5, &ref16, 0, 1, &dist, &index), 1);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(dist, 20);
}

// Distances here run 0, 10, 20, 20, 10, 0. The peak is the last point of the plateau, index 3,
// where GetMaxDistSlope keeps the first of equal points. A distance that never falls again has no
// peak, and the call returns 0.
TEST(Geometry, PeakAfterAPlateau) {
  KPOINTB ref = B(0, 50);
  KPOINTB rising[] = {B(0, 50), B(10, 40), B(20, 30), B(30, 30), B(40, 40), B(50, 50)};
  int dist = 0, index = 0;
  ASSERT_EQ(GetPeakIdxSlope(rising, 0, 5, &ref, 0, 1, &dist, &index), 1);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(dist, 20);
  KPOINTB monotone[] = {B(0, 50), B(10, 40), B(20, 30), B(30, 20)};
  EXPECT_EQ(GetPeakIdxSlope(monotone, 0, 3, &ref, 0, 1, &dist, &index), 0);
  EXPECT_EQ(GetPeakIdxSlope(monotone, 0, 1, &ref, 0, 1, &dist, &index), 0);
  KPOINTB valley[] = {B(0, 30), B(10, 40), B(20, 50), B(30, 40)};
  ASSERT_EQ(GetPeakIdxSlope(valley, 0, 3, &ref, 0, 0, &dist, &index), 1);
  EXPECT_EQ(index, 2);
}

TEST(Geometry, SharpestTurn) {
  KPOINT l[] = {P(0, 0), P(10, 0), P(20, 0), P(20, 10), P(20, 20)};
  int len = 0, at = 0;
  EXPECT_EQ(newGetMaxAngle(0, 4, l, &len, &at), 90);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(len, 20);
  KPOINT gentle[] = {P(0, 0), P(10, 0), P(20, 5), P(30, 10)};
  // The bend at point 1 is too slight to count, yet the index and the length along the path up to
  // it are still written. Test the returned angle before using them.
  EXPECT_EQ(newGetMaxAngle(0, 3, gentle, &len, &at), 0);
  EXPECT_EQ(at, 1);
  EXPECT_EQ(len, 10);
}

TEST(Geometry, Hooks) {
  // A hook at point 2 and another at point 9 on an otherwise straight run.
  STROKEFET f = MakeFet({{0, 10},
                         {10, 10},
                         {20, 10},
                         {20, 20},
                         {20, 30},
                         {20, 40},
                         {20, 50},
                         {20, 60},
                         {20, 70},
                         {20, 80},
                         {30, 80},
                         {40, 80}});
  int at = -1;
  EXPECT_EQ(FindStartHookByAng(&f, 5, &at, 60), 1);
  EXPECT_EQ(at, 2);
  // A return of 1 means that the search ran, not that it met a hook. No turn lies within this
  // limit, so the index falls back to the first point, as the end search below falls back to the
  // last, 11.
  EXPECT_EQ(FindStartHookByAng(&f, 1, &at, 60), 1);
  EXPECT_EQ(at, 0);
  EXPECT_EQ(FindEndHookByAng(&f, 5, &at, 60), 1);
  EXPECT_EQ(at, 9);
  EXPECT_EQ(FindEndHookByAng(&f, 10, &at, 60), 1);
  EXPECT_EQ(at, 11);
  EXPECT_EQ(FindEndHookByAng(&f, 0, &at, 60), 1);  // stops at point 1
  EXPECT_EQ(at, 9);
  // A limit equal to the last point's index is refused.
  EXPECT_EQ(FindStartHookByAng(&f, 11, &at, 60), 0);
  EXPECT_EQ(FindEndHookByAng(nullptr, 3, &at, 60), 0);
}

}  // namespace
