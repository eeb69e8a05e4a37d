// Turning points of line ink: reversals on each axis, the bulge of a curve
// between two turns, and the kept points of whole strokes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hwr/sentence.h"
#include "ink_builder.h"

using namespace hwr;

namespace {

// Builds strokes from arcs and joined lines, runs them through WORD_Preprocessing and compares the
// points that survive in each stroke. Arc and Join make the input, and Kept cuts one stroke out of
// the flat output by its start indices. PREP_GetMiddlePoint is also tested alone: it gives the
// index of the point where a curve bulges, or 0 for none.
Stroke Arc(int cx, int cy, int r, int fromDeg, int toDeg, int step) {
  Stroke s;
  // The order of the two angles sets the direction, so step must be positive. Both ends are
  // included when step divides the span.
  for (int a = fromDeg; fromDeg < toDeg ? a <= toDeg : a >= toDeg;
       a += fromDeg < toDeg ? step : -step) {
    const double t = a * M_PI / 180.0;
    s.emplace_back(static_cast<int>(std::lround(cx + r * std::cos(t))),
                   static_cast<int>(std::lround(cy + r * std::sin(t))));
  }
  return s;
}

// The first point of b is dropped because it repeats the last of a; b must not be empty.
Stroke Join(Stroke a, const Stroke &b) {
  a.insert(a.end(), b.begin() + 1, b.end());
  return a;
}

// Stroke k ends where stroke k + 1 starts, so strokeStart needs one entry more than there are
// strokes.
std::vector<std::pair<int, int>> Kept(const VRKINK &out, int k) {
  std::vector<std::pair<int, int>> p;
  for (int i = out.strokeStart[k]; i < out.strokeStart[k + 1]; i++)
    p.emplace_back(out.points[i].x, out.points[i].y);
  return p;
}

}  // namespace

TEST(LineTurns, BulgeOfACurve) {
  VRKINK arc = MakeInk({Arc(50, 50, 40, 180, 360, 10)});
  // Steps of 10 degrees give 19 points; index 9 is at 270 degrees, (50, 10), which is 40 off the
  // chord.
  const int m = PREP_GetMiddlePoint(arc.points, 0, arc.nPoint - 1);
  EXPECT_EQ(m, 9) << "the bottom of a half circle";
  // The bend at (40, 0) lies about 5 off a chord about 81 long, some 6 %.
  VRKINK flat = MakeInk({Join(Line(0, 0, 4, 0, 11), Line(40, 0, 4, 1, 11))});
  EXPECT_EQ(PREP_GetMiddlePoint(flat.points, 0, flat.nPoint - 1), 0) << "within 17 % of the chord";
  EXPECT_EQ(PREP_GetMiddlePoint(flat.points, 3, 4), 0) << "no point between";
}

TEST(LineTurns, KeptPointsOfStrokes) {
  struct Case {
    const char *what;
    Stroke stroke;
    // Start and end are both kept, so a dot yields its point twice. A back step of 2 leaves no
    // trace on a level line, but with a drop of 2 the point (40, 0) stays.
    std::vector<std::pair<int, int>> kept;
  } cases[] = {
      {"straight", Line(0, 0, 3, 1, 20), {{0, 0}, {57, 19}}},
      {"corner", Join(Line(0, 0, 0, 5, 11), Line(0, 50, 5, 0, 9)), {{0, 0}, {0, 50}, {40, 50}}},
      {"v", Join(Line(0, 0, 2, 5, 11), Line(20, 50, 2, -5, 11)), {{0, 0}, {20, 50}, {40, 0}}},
      {"back step",
       Join(Join(Line(0, 0, 5, 0, 9), Line(40, 0, -1, 0, 3)), Line(38, 0, 5, 0, 5)),
       {{0, 0}, {58, 0}}},
      {"back step with a drop",
       Join(Join(Line(0, 0, 5, 0, 9), Line(40, 0, -1, 1, 3)), Line(38, 2, 5, 0, 5)),
       {{0, 0}, {40, 0}, {58, 2}}},
      {"dot", {{7, 7}}, {{7, 7}, {7, 7}}},
  };
  for (const Case &c : cases) {
    VRKINK ink = MakeInk({c.stroke});
    VRKINK out{};
    WORD_Preprocessing(&ink, &out);
    EXPECT_EQ(Kept(out, 0), c.kept) << c.what;
  }
}

TEST(LineTurns, CurvesKeepABulgeAndStrokesStayInOrder) {
  VRKINK ink = MakeInk(
      {Arc(50, 50, 40, 180, 360, 10), Line(200, 0, 0, 4, 10), Arc(300, 50, 30, 0, 180, 15)});
  VRKINK out{};
  WORD_Preprocessing(&ink, &out);
  ASSERT_EQ(out.nStroke, 3);
  EXPECT_EQ(out.strokeStart[0], 0);
  EXPECT_EQ(out.nPoint, out.strokeStart[3]);
  const auto half = Kept(out, 0);
  ASSERT_GE(half.size(), 3u) << "a half circle keeps a point on its curve";
  EXPECT_EQ(half.front(), std::make_pair(10, 50));
  EXPECT_EQ(half.back(), std::make_pair(90, 50));
  EXPECT_EQ(Kept(out, 1), (std::vector<std::pair<int, int>>{{200, 0}, {200, 36}}));
  EXPECT_EQ(Kept(out, 2).front(), std::make_pair(330, 50));
}
