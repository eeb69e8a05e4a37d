// Geometry helpers of the pairwise deciders.
#include "hwr/pair_geometry.h"

#include <gtest/gtest.h>
#include <math.h>

#include "hwr/features.h"
#include "ink_builder.h"

using namespace hwr;

namespace {

// Byte coordinates: values outside 0 to 255 would wrap in the cast.
KPOINTB B(int x, int y) {
  return KPOINTB{static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
}
KPOINT P(int x, int y) {
  return KPOINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

// Twelve points 33 degrees apart cover 11 * 33 = 363 degrees, just over a full turn. The sine is
// subtracted because y grows downwards, so rising angles run counterclockwise on the screen.
// Centre 50 and radius 40 keep the coordinates within a byte.
STROKEFET Circle(bool clockwise, int startDeg = 0) {
  std::vector<std::pair<int, int>> pts;
  for (int i = 0; i < 12; i++) {
    const double a = (startDeg + (clockwise ? -1 : 1) * i * 33) * M_PI / 180;
    pts.emplace_back(static_cast<int>(50 + 40 * cos(a)), static_cast<int>(50 - 40 * sin(a)));
  }
  return MakeFet(pts);
}

TEST(PairGeometry, SlopeDistances) {
  // p lies 10 right of r and 20 below it. The distances are 100 * 10 - slope * 20 across and -100
  // * 20 + slope * 10 down; slope 199 gives -2980 and -10. At 200 and -200 both functions return
  // 32767 instead of a distance.
  KPOINTB r = B(10, 10), p = B(20, 30);
  struct Case {
    int16_t slope;
    int x, y;
  } cases[] = {{0, 1000, -2000},
               {199, 1000 - 199 * 20, -2000 + 199 * 10},
               {200, 32767, 32767},
               {-200, 32767, 32767},
               {-50, 1000 + 50 * 20, -2000 - 500}};
  for (const Case &c : cases) {
    EXPECT_EQ(vrkGetXDist(c.slope, &r, &p), c.x) << c.slope;
    EXPECT_EQ(vrkGetYDist(c.slope, &r, &p), c.y) << c.slope;
  }
  KPOINT r16 = P(0, 0), far = P(30000, 0);
  EXPECT_EQ(vrkGetXDist16(0, &r16, &far), 32767);  // clamped
  KPOINTB r8 = B(0, 0), f8 = B(255, 0);
  EXPECT_EQ(vrkGetXDist(0, &r8, &f8), static_cast<int16_t>(25500));
  KPOINT a = P(0, 0), b = P(10, 20);
  // Slopes are in hundredths: 100 * 10 / 20 = 50 across and 100 * 20 / 10 = 200 down. A level
  // pair, whose height is zero, yields 0 and not a division by zero.
  EXPECT_EQ(vrkGetXDistSlope(&a, &b), 50);
  EXPECT_EQ(vrkGetYDistSlope(&a, &b), 200);
  KPOINT c = P(10, 0);
  EXPECT_EQ(vrkGetXDistSlope(&a, &c), 0);
}

TEST(PairGeometry, TurnSenseAndSections) {
  // The sign is that of a cross product with y pointing down. For p to q and the point (5, 5) it
  // is 10 * 5 - 0 * 5 = 50, so positive means right of the direction of travel; a point on the
  // line gives 0.
  KPOINTB p = B(0, 0), q = B(10, 0), below = B(5, 5), above = B(5, 0);
  EXPECT_GT(vrkRecClockwiseB(&p, &q, &below), 0);  // right of the direction on the screen
  KPOINTB far = B(5, 200);
  EXPECT_GT(vrkRecClockwiseB(&p, &q, &far), 0);
  KPOINTB left = B(5, 0);
  EXPECT_EQ(vrkRecClockwiseB(&p, &q, &left), 0);
  KPOINTB r = B(20, 10), s = B(0, 10), low = B(10, 20);
  EXPECT_LT(vrkRecClockwiseB(&r, &s, &low), 0);  // left of a leftward run lies below
  EXPECT_GT(vrkRecClockwiseB(&r, &s, &p), 0);
  KPOINT big1 = P(0, 0), big2 = P(1000, 0), big3 = P(0, 1000);
  // The product 1000 * 1000 exceeds 16 bits and must be held at 32767; wrapping could turn the
  // sign and with it the side.
  EXPECT_EQ(vrkRecClockwise(&big1, &big2, &big3), 32767);
  EXPECT_EQ(vrkIsInSection(&p, &q, &above), 1);
  EXPECT_EQ(vrkIsInSection(&q, &p, &below), 0);
}

TEST(PairGeometry, CrossingsAndIntersections) {
  // The two diagonals meet in the middle, at (5, 5). The cases after them separate lines that
  // merely share a direction from segments that touch, where an end point counts as a crossing.
  KPOINTB a1 = B(0, 0), a2 = B(10, 10), b1 = B(0, 10), b2 = B(10, 0);
  KPOINTB x;
  EXPECT_EQ(vrkIsCrossing(&a1, &a2, &b1, &b2), 1);
  ASSERT_EQ(vrkGetIntersectPt(&a1, &a2, &b1, &b2, &x), 1);
  EXPECT_EQ(x.x, 5);
  EXPECT_EQ(x.y, 5);
  KPOINTB c1 = B(0, 0), c2 = B(10, 0), c3 = B(20, 0), c4 = B(30, 0);
  EXPECT_EQ(vrkGetIntersectPt(&c1, &c2, &c3, &c4, &x), 0);  // collinear
  KPOINTB d1 = B(0, 5), d2 = B(10, 5);
  EXPECT_EQ(vrkGetIntersectPt(&c1, &c2, &d1, &d2, &x), 0);  // parallel
  EXPECT_EQ(vrkIsCrossing(&c1, &c2, &d1, &d2), 0);
  KPOINTB e1 = B(10, 0), e2 = B(10, 10);  // meets c1c2 at its end point
  EXPECT_EQ(vrkIsCrossing(&c1, &c2, &e1, &e2), 1);
  ASSERT_EQ(vrkGetIntersectPt(&c1, &c2, &e1, &e2, &x), 1);
  EXPECT_EQ(x.x, 10);
  EXPECT_EQ(x.y, 0);
  KPOINTB f1 = B(20, 5), f2 = B(20, -0 + 15);
  EXPECT_EQ(vrkGetIntersectPt(&c1, &c2, &f1, &f2, &x), 0);  // beyond the segment
  // Coordinates of 1000 make products too large for 16 bits, so the wide variant has to calculate
  // in a larger type.
  KPOINT g1 = P(0, 0), g2 = P(1000, 1000), g3 = P(0, 1000), g4 = P(1000, 0), gx;
  ASSERT_EQ(vrkGetIntersectPt16(&g1, &g2, &g3, &g4, &gx), 1);
  EXPECT_EQ(gx.x, 500);
}

TEST(PairGeometry, RectanglesAndFilters) {
  // The two middle values of a KRECT are its left and right edges, as the reordering of reversed
  // shows. The line at y 15 therefore crosses this square, while a lone point inside it does not
  // count.
  KRECT rect{10, 10, 20, 20};
  KRECT through{15, 0, 30, 15};  // horizontal at y 15 from x 0 to 30
  EXPECT_EQ(vrkRectInRect(&rect, &through), 1);
  // The rectangle is passed by pointer and its swapped edges are put in order for the caller too,
  // so the argument must be writable.
  KRECT reversed{5, 30, 0, 5};
  EXPECT_EQ(vrkRectInRect(&rect, &reversed), 0);
  EXPECT_EQ(reversed.left, 0);  // put in order in place
  EXPECT_EQ(reversed.right, 30);
  KRECT point{15, 12, 12, 15};
  EXPECT_EQ(vrkRectInRect(&rect, &point), 0);
  // The borders are excluded: x 10 lies on the left edge and is reported as outside.
  KPOINT in = P(15, 15), edge = P(10, 15);
  EXPECT_EQ(vrkPtInRect(&rect, &in), 1);
  EXPECT_EQ(vrkPtInRect(&rect, &edge), 0);
  // The zero points drop out of the weighted sum, leaving weight 10 for the point at 49 and 18 for
  // the one at 98, over a total of 49: (490 + 1764) / 49 = 46. The last point of the run comes
  // back unsmoothed, and an index at or past the count fails.
  KPOINT pts[] = {P(0, 0), P(49, 0), P(98, 49), P(0, 0), P(0, 0), P(7, 7)};
  KPOINT out;
  ASSERT_EQ(vrkGetFilteredPoint(pts, 6, 2, &out), 1);
  EXPECT_EQ(out.x, (10 * 49 + 18 * 98) / 49);
  EXPECT_EQ(out.y, 18 * 49 / 49);
  ASSERT_EQ(vrkGetFilteredPoint(pts, 6, 5, &out), 1);
  EXPECT_EQ(out.x, 7);
  EXPECT_EQ(vrkGetFilteredPoint(pts, 6, 6, &out), 0);
  EXPECT_EQ(vrkGetFilteredPoint(pts, 0, 0, &out), 0);
  // The middle point lies 5 away from the chord at x 0. The result is the squared distance, 25,
  // and at receives the index of that point.
  KPOINT bow[] = {P(0, 0), P(5, 10), P(0, 20)};
  int at = -1;
  EXPECT_EQ(vrkGetVariance(bow, 0, 2, &at), 25);
  EXPECT_EQ(at, 1);
}

TEST(PairGeometry, SquareRoot) {
  // The root is rounded down: 15 gives 3 and 99 gives 9. The largest 32-bit input must give 65535,
  // since the square of 65536 no longer fits in 32 bits.
  struct Case {
    uint32_t v, r;
  } cases[] = {{0, 0}, {1, 1}, {15, 3}, {16, 4}, {99, 9}, {0xFFFFFFFFu, 65535}, {1u << 30, 32768}};
  for (const Case &c : cases) EXPECT_EQ(vrkSqrtl(c.v), c.r) << c.v;
}

TEST(PairGeometry, Quadrants) {
  // A boundary angle belongs to the quadrant that begins there, so 90 is in 2. The value 360 is
  // not wrapped round to 0 and stays in 4.
  struct Case {
    unsigned a;
    int q;
  } cases[] = {{0, 1},   {89, 1},  {90, 2},  {179, 2}, {180, 3},
               {269, 3}, {270, 4}, {359, 4}, {360, 4}};
  for (const Case &c : cases) EXPECT_EQ(GetQuadrantInfo(c.a), c.q) << c.a;
}

TEST(PairGeometry, Bulges) {
  // With two points there is nothing between the ends of the chord, so the call fails. A straight
  // run, by contrast, succeeds for both sides with depth 0 and the first inner point.
  KPOINTB two[] = {B(0, 0), B(10, 0)};
  int idx = -1, depth = -1;
  EXPECT_EQ(vrkGetMaxCurvePointB(two, 0, 1, 1, &idx, &depth), 0);
  KPOINTB straight[] = {B(0, 0), B(5, 0), B(10, 0), B(15, 0)};
  ASSERT_EQ(vrkGetMaxCurvePointB(straight, 0, 3, 1, &idx, &depth), 1);
  EXPECT_EQ(idx, 1);
  EXPECT_EQ(depth, 0);
  ASSERT_EQ(vrkGetMaxCurvePointB(straight, 0, 3, 0, &idx, &depth), 1);
  EXPECT_EQ(idx, 1);
  EXPECT_EQ(depth, 0);
  // An arch above a chord drawn left to right.
  KPOINTB arch[] = {B(0, 20), B(10, 5), B(20, 0), B(30, 5), B(40, 20)};
  // The fourth argument selects the side of the chord. The chord runs at y 20 and the top of the
  // arch is at y 0, hence depth 20; asked for the other side, the same arch has no bulge.
  ASSERT_EQ(vrkGetMaxCurvePointB(arch, 0, 4, 1, &idx, &depth), 1);
  EXPECT_EQ(idx, 2);
  EXPECT_EQ(depth, 20);
  EXPECT_EQ(vrkGetMaxCurvePointB(arch, 0, 4, 0, &idx, &depth), 0);
  KPOINTB same[] = {B(3, 3), B(5, 5), B(3, 3)};
  EXPECT_EQ(vrkGetMaxCurvePointB(same, 0, 2, 1, &idx, &depth), 0);  // no chord
  KPOINT arch16[] = {P(0, 20), P(10, 5), P(20, 0), P(30, 5), P(40, 20)};
  // The index output may be null when just the depth is wanted.
  ASSERT_EQ(vrkGetMaxCurvePoint(arch16, 0, 4, 1, nullptr, &depth), 1);
  EXPECT_EQ(depth, 20);
}

TEST(PairGeometry, StraightAndCLikeShapes) {
  STROKEFET line = DiagonalFet();
  // The second argument is the tolerance: the diagonal passes at 1 but not at 0.
  EXPECT_EQ(vrkIsStraightLine(&line, 1), 1);
  EXPECT_EQ(vrkIsStraightLine(&line, 0), 0);
  // A "c" written from the top right round the left to the bottom right.
  STROKEFET c = MakeFet({{80, 10},
                         {60, 2},
                         {40, 0},
                         {20, 10},
                         {8, 30},
                         {5, 50},
                         {8, 70},
                         {20, 90},
                         {40, 100},
                         {60, 98},
                         {70, 95},
                         {80, 90}});
  EXPECT_EQ(PAIR_IsCLikeShape(c.points, 0, 11, 10), 1);
  STROKEFET reversed = c;
  // Reads from c, not from the array being written, so no point is overwritten before it is used.
  // The shape is the same, but drawn backwards it no longer counts as a "c".
  for (int i = 0; i < 12; i++) reversed.points[i] = c.points[11 - i];
  EXPECT_EQ(PAIR_IsCLikeShape(reversed.points, 0, 11, 10), 0);
  EXPECT_EQ(vrkIsStraightLine(&c, 10), 0);
  int side = -1;
  EXPECT_GT(EPAIR_GetMiddlePoint(&c, 0, 11, &side), 0);
  // Points 3 and 4 are neighbours, so there is no point between them to return.
  EXPECT_EQ(EPAIR_GetMiddlePoint(&c, 3, 4, &side), 0);
}

TEST(PairGeometry, CircularTracks) {
  STROKEFET ccw = Circle(false), cw = Circle(true);
  // 7 is neither of the two directions the call reports, 0 for counterclockwise and 1 for
  // clockwise, so it shows whether the output was written.
  int dir = 7;
  EXPECT_EQ(IsCircularTrackB(ccw.points, 0, 11, &dir, 1), 1);
  EXPECT_EQ(dir, 0);
  EXPECT_EQ(IsCircularTrackB(cw.points, 0, 11, &dir, 1), 1);
  EXPECT_EQ(dir, 1);
  dir = 7;
  // Turns steadily through a quarter circle and then runs straight down; one bend is not enough
  // for a circular track.
  STROKEFET bend = MakeFet({{0, 0},
                            {10, 0},
                            {20, 2},
                            {30, 6},
                            {40, 12},
                            {45, 20},
                            {48, 30},
                            {50, 40},
                            {50, 50},
                            {50, 60},
                            {50, 70},
                            {50, 80}});
  EXPECT_EQ(IsCircularTrackB(bend.points, 0, 11, &dir, 1), 0);
  EXPECT_EQ(dir, 7);  // left as it was
  EXPECT_EQ(IsCircularTrackB(cw.points, 0, 11, &dir, 5), 1);
  EXPECT_EQ(dir, 1);
  // Two neighbouring points are too short a run to be a track, even on a circle.
  EXPECT_EQ(IsCircularTrackB(cw.points, 5, 6, &dir, 1), 0);
  KPOINT cw16[12];
  for (int i = 0; i < 12; i++) cw16[i] = P(cw.points[i].x, cw.points[i].y);
  EXPECT_EQ(IsCircularTrack(cw16, 0, 11, &dir, 1), 1);
  EXPECT_EQ(dir, 1);
}

TEST(PairGeometry, CornersAndTangents) {
  // Two straight arms meet in a right angle at index 5.
  STROKEFET l = MakeFet({{0, 0},
                         {10, 0},
                         {20, 0},
                         {30, 0},
                         {40, 0},
                         {50, 0},
                         {50, 10},
                         {50, 20},
                         {50, 30},
                         {50, 40},
                         {50, 50},
                         {50, 60}});
  EXPECT_EQ(GetMinAngle(&l), 90);
  EXPECT_EQ(GetTangentCnt(&l, 0, 12), 9);  // every inner point but the corner
  // The straight inner points fall into runs of 4 before the corner and 5 after it. Neighbouring
  // pairs within them number 3 + 4 = 7.
  EXPECT_EQ(GetLinkedTangentCnt(&l, 0, 12), 7);
  KPOINT l16[12];
  for (int i = 0; i < 12; i++) l16[i] = P(l.points[i].x, l.points[i].y);
  int at = 0, value = 0;
  ASSERT_EQ(GetMinAngle4ManyPts(l16, 1, 11, &at, &value), 1);
  EXPECT_EQ(at, 5);
  EXPECT_EQ(value, 90);
  // An angle needs a point on either side, so the range may not begin at index 0.
  EXPECT_EQ(GetMinAngle4ManyPts(l16, 0, 11, &at, &value), 0);
}

TEST(PairGeometry, RunExtremes) {
  // Ties go to the earlier point: x 2 occurs at 1 and 2 and gives 1, y 9 occurs at 0 and 3 and
  // gives 0.
  KPOINTB run[] = {B(5, 9), B(2, 3), B(2, 1), B(8, 9)};
  int at = -1, v = -1;
  ASSERT_EQ(GetMinX4ManyPtsB(run, 0, 4, &at, &v), 1);
  EXPECT_EQ(at, 1);
  EXPECT_EQ(v, 2);
  ASSERT_EQ(GetMinY4ManyPts(run, 0, 4, &at, &v), 1);
  EXPECT_EQ(at, 2);
  ASSERT_EQ(GetMaxX4ManyPts(run, 0, 4, &at, &v), 1);
  EXPECT_EQ(at, 3);
  ASSERT_EQ(GetMaxY4ManyPts(run, 0, 4, &at, &v), 1);
  EXPECT_EQ(at, 0);
  // The end index is exclusive, so this run is empty. The call still returns 1, with index 11 and
  // value 32767, so success alone does not prove that a point was found.
  ASSERT_EQ(GetMinY4ManyPts(run, 2, 2, &at, &v), 1);
  EXPECT_EQ(at, 11);
  EXPECT_EQ(v, 32767);
  EXPECT_EQ(GetMaxY4ManyPts(run, 0, 4, nullptr, &v), 0);
  KPOINT run16[] = {P(5, 9), P(-2, 3)};
  ASSERT_EQ(GetMinX4ManyPts(run16, 0, 2, &at, &v), 1);
  EXPECT_EQ(v, -2);
}

TEST(PairGeometry, StrokeRanks) {
  // The ranking functions take the stroke count from this global, so it is changed below without
  // altering the array.
  _cvtData.nStroke = 2;
  _pcvtData = &_cvtData;
  STROKEFET fet[6] = {MakeFet({{0, 30}}), MakeFet({{0, 30}})};
  for (auto &f : fet) {
    // Spreads the single given point over all twelve places, so that leftover values cannot
    // influence the ranks.
    for (int i = 0; i < 12; i++) f.points[i] = f.points[0];
  }
  EXPECT_EQ(GetTopStrokeIdx2(fet, 2), 1);  // equal: the later stroke
  EXPECT_EQ(GetBotStrokeIdx(fet), 1);
  EXPECT_EQ(GetTopStrokeIdx2(fet, 1), 0);
  int a = -1, b = -1;
  ASSERT_EQ(GetTopTwoStrokeIdx(fet, &a, &b), 1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  _cvtData.nStroke = 3;
  fet[2] = fet[0];
  for (int i = 0; i < 12; i++) fet[2].points[i].y = 5;
  // One point pulled out to x 40 gives this stroke a length, while the other two stay at a single
  // spot.
  fet[2].points[3].x = 40;
  EXPECT_EQ(GetTopStrokeIdx(fet), 2);
  ASSERT_EQ(GetTopTwoStrokeIdx(fet, &a, &b), 1);
  // Stroke 2 is the highest, yet it arrives in the second output: the pair is not ordered by
  // height.
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 2);
  // The stroke was copied from one at y 30, so the 5 shows that the ranking calls refresh the
  // stored extents.
  EXPECT_EQ(fet[2].minY, 5);
  EXPECT_EQ(GetLongStrokeIdx(fet), 2);
  EXPECT_EQ(GetShortStrokeIdx(fet), 0);
  _cvtData.nStroke = 1;
  // With one stroke the call succeeds but leaves the second output alone; with none it fails.
  b = 42;
  ASSERT_EQ(GetTopTwoStrokeIdx(fet, &a, &b), 1);
  EXPECT_EQ(b, 42);
  _cvtData.nStroke = 0;
  EXPECT_EQ(GetTopTwoStrokeIdx(fet, &a, &b), 0);
}

TEST(PairGeometry, MinMaxFields) {
  // The repeated (4, 4) lies inside the other points and cannot be an extreme. Ties again go to
  // the earlier index, so the leftmost is 1 and the lowest is 0.
  STROKEFET f[1] = {MakeFet({{5, 9},
                             {2, 3},
                             {2, 1},
                             {8, 9},
                             {4, 4},
                             {4, 4},
                             {4, 4},
                             {4, 4},
                             {4, 4},
                             {4, 4},
                             {4, 4},
                             {4, 4}})};
  int a, b, c, d;
  GetMinMaxValue4OneStroke2(f, 0, &a, &b, &c, &d);
  EXPECT_EQ(f[0].minX, 2);
  EXPECT_EQ(f[0].maxX, 8);
  EXPECT_EQ(f[0].minY, 1);
  EXPECT_EQ(f[0].maxY, 9);
  EXPECT_EQ(f[0].topIdx, 2);
  EXPECT_EQ(f[0].botIdx, 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(d, 0);
}

TEST(PairGeometry, CandidateMembership) {
  ResetWorkArrays();
  // The arrays have just been reset, so 'q' stands in slot 4 alone and the reported index must be
  // 4.
  _ucMinModels[4] = 'q';
  int at = -1;
  EXPECT_EQ(InCands('q', &at), 1);
  EXPECT_EQ(at, 4);
  EXPECT_EQ(InCands('z', &at), 0);
  RCRESULT r{};
  // The search stops at count, so an empty result holds no code.
  EXPECT_EQ(InCandsResult(&r, 'q', &at), 0);
  r.count = 2;
  r.cand[1].code = 'q';
  EXPECT_EQ(InCandsResult(&r, 'q', &at), 1);
  EXPECT_EQ(at, 1);
}

TEST(PairGeometry, CrossingStrokes) {
  STROKEFET h = MakeFet({{0, 50},
                         {10, 50},
                         {20, 50},
                         {30, 50},
                         {40, 50},
                         {50, 50},
                         {60, 50},
                         {70, 50},
                         {80, 50},
                         {90, 50},
                         {95, 50},
                         {100, 50}});
  STROKEFET v = MakeFet({{50, 0},
                         {50, 10},
                         {50, 20},
                         {50, 30},
                         {50, 40},
                         {50, 45},
                         {50, 60},
                         {50, 70},
                         {50, 80},
                         {50, 90},
                         {50, 95},
                         {50, 100}});
  // Despite its name this line meets v, at (50, 90) near the lower end. The expected 0 shows that
  // meeting is not enough; the place along the stroke matters.
  STROKEFET apart = MakeFet({{0, 90},
                             {10, 90},
                             {20, 90},
                             {30, 90},
                             {40, 90},
                             {50, 90},
                             {60, 90},
                             {70, 90},
                             {80, 90},
                             {90, 90},
                             {95, 90},
                             {100, 90}});
  EXPECT_EQ(vrkIsCrossingStrokes(h.points, v.points, 1), 1);
  EXPECT_EQ(vrkIsCrossingStrokes(h.points, v.points, 0), 1);  // 50 lies 50 below v's top
  EXPECT_EQ(vrkIsCrossingStrokes(h.points, apart.points, 1), 0);
  // The raised bar still meets v, at (50, 5), but too close to its top to count when the last
  // argument is 0.
  STROKEFET hTop = h;
  for (auto &p : hTop.points) p.y = 5;
  EXPECT_EQ(vrkIsCrossingStrokes(hTop.points, v.points, 0), 0);
}

}  // namespace
