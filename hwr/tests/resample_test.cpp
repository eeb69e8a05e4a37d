// Compact ink copies and the resampling of strokes that keeps corners.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "hwr/preprocess.h"
#include "ink_builder.h"

using namespace hwr;

namespace {

// Returns a pointer to one static object, so each call overwrites the data of the one before;
// finish with one result before building the next.
ENGDATA *Eng(const std::vector<Stroke> &strokes) {
  static ENGDATA e;
  e = ENGDATA{};
  e.nStroke = static_cast<uint8_t>(strokes.size());
  for (size_t k = 0; k < strokes.size(); k++) {
    e.stroke[k].nPoint = static_cast<int16_t>(strokes[k].size());
    for (size_t i = 0; i < strokes[k].size(); i++) {
      e.stroke[k].points[i] = KPOINT{static_cast<int16_t>(strokes[k][i].first),
                                     static_cast<int16_t>(strokes[k][i].second)};
    }
  }
  return &e;
}

TEST(Resample, OnePointBecomesTwelveCopies) {
  ENGDATA *e = Eng({{{7, 9}}});
  newPreprocessing(e);
  ASSERT_EQ(e->stroke[0].nPoint, 12);
  for (int i = 0; i < 12; i++) {
    EXPECT_EQ(e->stroke[0].points[i].x, 7) << i;
    EXPECT_EQ(e->stroke[0].points[i].y, 9) << i;
  }
  // The copies are numbered 0 to 11 although the source has one point, so in this case srcIdx must
  // not be used to index the source stroke.
  EXPECT_EQ(e->stroke[0].srcIdx[11], 11);
}

TEST(Resample, StraightStrokeIsSpacedEvenly) {
  for (int n : {12, 23, 40, 111}) {
    ENGDATA *e = Eng({Line(0, 5, 1, 0, n)});  // length n-1 along x
    newPreprocessing(e);
    const ENGSTROKE &s = e->stroke[0];
    ASSERT_EQ(s.nPoint, 12);
    EXPECT_EQ(s.points[0].x, 0);
    EXPECT_EQ(s.points[11].x, n - 1);
    // Twelve points leave eleven gaps. For n = 40 the gap is 39 / 11, about 3.5, which whole
    // coordinates cannot hold, hence the tolerance of 1.
    const double gap = (n - 1) / 11.0;
    for (int i = 1; i < 12; i++) {
      EXPECT_EQ(s.points[i].y, 5);
      EXPECT_NEAR(s.points[i].x - s.points[i - 1].x, gap, 1.0) << n << " at " << i;
      EXPECT_GE(s.srcIdx[i], s.srcIdx[i - 1]);
    }
  }
}

// The stroke is 200 long, so even spacing of 200 / 11 would put points at about 90.9 and 109.1 and
// step over the corner at 100. Finding it shows that it was kept on purpose. The horizontal part
// fills indices 0 to 9, so the corner is source point 10.
TEST(Resample, CornerOfAnLIsKept) {
  Stroke l = Line(0, 0, 10, 0, 10);       // (0,0) .. (90,0)
  Stroke down = Line(100, 0, 0, 10, 11);  // (100,0) .. (100,100)
  l.insert(l.end(), down.begin(), down.end());
  ENGDATA *e = Eng({l});
  newPreprocessing(e);
  const ENGSTROKE &s = e->stroke[0];
  int corner = -1;
  for (int i = 0; i < 12; i++) {
    if (s.points[i].x == 100 && s.points[i].y == 0) corner = i;
  }
  // ASSERT rather than EXPECT, because corner is used as an index below and would be -1 if the
  // point were missing.
  ASSERT_GE(corner, 2) << "corner point missing";
  EXPECT_LE(corner, 9);
  EXPECT_EQ(s.srcIdx[corner], 10);
  EXPECT_EQ(s.points[11].y, 100);
}

TEST(Resample, NegativeCoordinatesAndDegenerateStrokes) {
  // The second stroke is 30 copies of one point. Its length is 0, so there is no distance to space
  // the points by, yet it must still give its own position.
  ENGDATA *e = Eng({{{-5, 3}, {-2, -8}, {4, 4}}, Stroke(30, {6, 6})});
  newPreprocessing(e);
  for (int i = 0; i < 12; i++) {
    EXPECT_GE(e->stroke[0].points[i].x, 0);
    EXPECT_GE(e->stroke[0].points[i].y, 0);
    EXPECT_EQ(e->stroke[1].points[i].x, 6);
  }
  EXPECT_EQ(e->stroke[0].points[11].x, 4);
}

TEST(Resample, CustomCount) {
  ENGDATA *e = Eng({Line(0, 0, 2, 2, 50)});
  // The caller supplies the working space, sized here for the largest count accepted: 24 works,
  // while 25 or a null buffer is refused with 0.
  KPOINT work[24];
  ASSERT_EQ(CustomSimplyLine(e, 24, work), 1);
  ASSERT_EQ(e->stroke[0].nPoint, 24);
  EXPECT_EQ(e->stroke[0].points[23].x, 98);
  for (int i = 1; i < 24; i++) EXPECT_GE(e->stroke[0].points[i].x, e->stroke[0].points[i - 1].x);
  EXPECT_EQ(CustomSimplyLine(e, 25, work), 0);
  EXPECT_EQ(CustomSimplyLine(e, 12, nullptr), 0);
}

// The input has x at 0 or 50 and y up to 59 * 3 = 177, so a resampled point beyond these would lie
// outside the stroke.
TEST(Resample, ZigzagsStayInsideTheStroke) {
  Stroke z;
  for (int i = 0; i < 60; i++) z.emplace_back((i % 2) * 50, i * 3);
  ENGDATA *e = Eng({z});
  newPreprocessing(e);
  for (int i = 0; i < 12; i++) {
    EXPECT_GE(e->stroke[0].points[i].x, 0);
    EXPECT_LE(e->stroke[0].points[i].x, 50);
    EXPECT_LE(e->stroke[0].points[i].y, 177);
  }
}

TEST(InkC, StrokeAndPointLimits) {
  std::vector<Stroke> strokes(21, Stroke{{1, 1}, {2, 2}});
  VRKINK ink = MakeInk(strokes);
  INKC c{};
  EXPECT_EQ(Ink2InkC(&c, &ink), 1);
  EXPECT_EQ(c.nStroke, 21);
  // strokeStart has one entry more than there are strokes; the last is the total, 21 * 2 = 42. A
  // 22nd stroke is refused below, as are 501 points where 500 still fit.
  EXPECT_EQ(c.strokeStart[21], 42);
  strokes.push_back(Stroke{{3, 3}});
  ink = MakeInk(strokes);
  EXPECT_EQ(Ink2InkC(&c, &ink), 0);
  ink = MakeInk({Line(0, 0, 1, 0, 500)});
  EXPECT_EQ(Ink2InkC(&c, &ink), 1);
  ink = MakeInk({Line(0, 0, 1, 0, 501)});
  EXPECT_EQ(Ink2InkC(&c, &ink), 0);
}

// The end stroke is exclusive. The source starts are 0, 2, 3, 6; copying strokes 1 and 2 takes 2,
// 3, 6 and subtracts 2, giving 0, 1, 4. An empty range, a range past the last stroke, ink without
// points and a start index beyond the points each answer 0.
TEST(InkC, PartialCopyIsRebased) {
  VRKINK ink = MakeInk({{{1, 1}, {2, 2}}, {{3, 3}}, {{4, 4}, {5, 5}, {6, 6}}});
  INKC c{};
  ASSERT_EQ(Ink2InkC2(&ink, 1, 3, &c), 1);
  EXPECT_EQ(c.nStroke, 2);
  EXPECT_EQ(c.nPoint, 4);
  EXPECT_EQ(c.strokeStart[0], 0);
  EXPECT_EQ(c.strokeStart[1], 1);
  EXPECT_EQ(c.strokeStart[2], 4);
  EXPECT_EQ(c.points[0].x, 3);
  EXPECT_EQ(Ink2InkC2(&ink, 1, 1, &c), 0);
  EXPECT_EQ(Ink2InkC2(&ink, 2, 4, &c), 0);
  VRKINK empty = MakeInk({{}, {}});
  EXPECT_EQ(Ink2InkC2(&empty, 0, 2, &c), 0);
  VRKINK bad = ink;
  bad.strokeStart[2] = 900;
  EXPECT_EQ(Ink2InkC2(&bad, 0, 3, &c), 0);
}

TEST(InkC, BoundingRectangles) {
  KPOINT p[] = {{5, 9}, {2, 12}, {8, 1}};
  KRECT r;
  PREP_GetBoundingRectangle(p, 0, 3, &r);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.right, 8);
  EXPECT_EQ(r.bottom, 12);
  // The end index is exclusive, so this range is empty and the rectangle stays at its starting
  // values, with left and top greater than right and bottom. A caller must not take it for a real
  // box.
  PREP_GetBoundingRectangle(p, 1, 1, &r);
  EXPECT_EQ(r.top, 32767);
  EXPECT_EQ(r.left, 32767);
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(r.bottom, 0);
  KPOINTB b[] = {{5, 9}, {2, 12}};
  PREP_GetBoundingRectangleB(b, 0, 2, &r);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 12);
}

}  // namespace
