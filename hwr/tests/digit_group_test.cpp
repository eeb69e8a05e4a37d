// The digit group and its deciders, on small feature-point fixtures.
#include <gtest/gtest.h>
#include <math.h>

#include "decider_fixtures.h"
#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"

using namespace hwr;

namespace {

// An o written counter-clockwise from its top, closing on itself.
STROKEFET Zero() {
  std::vector<std::pair<int, int>> pts;
  for (int i = 0; i < 12; i++) {
    const double a = M_PI / 2 + i * 2 * M_PI / 11;
    pts.emplace_back(static_cast<int>(50 + 30 * cos(a)), static_cast<int>(50 - 48 * sin(a)));
  }
  return MakeFet(pts);
}

// An 8 from the right of its top: up over the top to the left, down through the
// waist, round the bottom and up through the waist again.
STROKEFET Eight() {
  std::vector<std::pair<int, int>> pts;
  for (int i = 0; i < 12; i++) {
    const double t = -0.5 + i * (2 * M_PI - 0.4) / 11;
    pts.emplace_back(static_cast<int>(50 - 30 * sin(2 * t)), static_cast<int>(50 - 48 * cos(t)));
  }
  return MakeFet(pts);
}

STROKEFET Vertical() {
  return StraightFet(50, 0, 50, 100);
}

// A nine: the bowl counter-clockwise from its right, then the stem.
STROKEFET Nine() {
  return MakeFet({{70, 25},
                  {55, 10},
                  {35, 12},
                  {25, 28},
                  {35, 42},
                  {55, 44},
                  {70, 30},
                  {70, 45},
                  {69, 60},
                  {68, 75},
                  {67, 88},
                  {66, 100}});
}

class DigitGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    _pcvtData = &_cvtData;
    _cvtData.nStroke = 1;
    for (STROKEFET &f : fet_) f = Vertical();
  }
  void Top(uint16_t code, uint16_t second, int d0, int d1) {
    SetCands({code, second}, d0, d1 - d0);
  }
  uint16_t Run(int strokes, int marks) {
    _cvtData.nStroke = static_cast<uint8_t>(strokes);
    PairRec4GeneralNum(&ink_, fet_, strokes, marks);
    return _ucMinModels[0];
  }
  INKC ink_{};
  STROKEFET fet_[kMaxFetStrokes];
};

TEST_F(DigitGroup, Rows) {
  struct Case {
    const char *name;
    uint16_t top, second;
    int d0, d1, strokes, marks;
    STROKEFET stroke;
    uint16_t want;
  } const cases[] = {
      {"0 with 8 second, gap 399: the 0/8 decider", '0', '8', 100, 499, 1, 0x01, Eight(), '8'},
      {"0 with 8 second, gap 400: only the 4 test", '0', '8', 100, 500, 1, 0x01, Eight(), '0'},
      {"8 without 0x02 and 0x04 on an o: no character", '8', '0', 100, 200, 1, 0x01, Zero(),
       kNoCode},
      {"8 without 0x02 and 0x04 on an 8 stays", '8', '0', 100, 200, 1, 0x01, Eight(), '8'},
      {"a letter is not a digit", 'a', '8', 100, 200, 1, 0x7F, Eight(), 'a'},
      {"1 at distance 499 meets the 9 test", '1', '9', 499, 600, 1, 0x10, Nine(), '9'},
      {"1 at distance 500 does not", '1', '9', 500, 600, 1, 0x10, Nine(), '1'},
      {"1 with mark 0x20 and a small gap takes the second", '1', '7', 100, 149, 1, 0x20, Nine(),
       '7'},
      {"6 with mark 0x01 closing low: 0", '6', '0', 100, 200, 1, 0x01, Zero(), '0'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Top(c.top, c.second, c.d0, c.d1);
    fet_[0] = c.stroke;
    EXPECT_EQ(Run(c.strokes, c.marks), c.want);
  }
}

TEST_F(DigitGroup, TwoFailingItsTurnTakesTheSecond) {
  // Point 3 turns counter-clockwise on the screen.
  fet_[0] = MakeFet({{10, 20},
                     {20, 10},
                     {10, 50},
                     {20, 50},
                     {30, 40},
                     {40, 60},
                     {30, 70},
                     {20, 80},
                     {10, 90},
                     {30, 90},
                     {50, 90},
                     {70, 90}});
  ASSERT_LT(SenseOf(fet_[0], 2, 3, 4), 0);
  Top('2', 'z', 100, 200);
  EXPECT_EQ(Run(1, 0x03), 'z');  // and mark 0x02 is not tested
  Top('2', '2', 100, 200);
  Run(1, 0x01);
  EXPECT_EQ(_ucMinModels[0], '2');
}

TEST(DigitDeciders, ZeroAgainstFourVerticalStep) {
  // A one-stroke 4: from the right, left along the bar, up to the top and
  // straight down the stem.
  STROKEFET four = MakeFet({{90, 60},
                            {70, 60},
                            {50, 60},
                            {30, 60},
                            {10, 60},
                            {30, 30},
                            {50, 0},
                            {50, 20},
                            {50, 40},
                            {50, 60},
                            {50, 80},
                            {50, 100}});
  // The step out of the top is vertical: undecided, the code handed over.
  for (uint16_t top : {uint16_t{'0'}, uint16_t{'8'}}) {
    _ucMinModels[0] = top;
    EXPECT_EQ(pair_4_from_0_2(&four), top);
  }
  four.points[7] = KPOINTB{52, 20};
  four.points[8] = KPOINTB{52, 40};
  four.points[9] = KPOINTB{52, 60};
  EXPECT_EQ(pair_4_from_0_2(&four), '4');
  // The same step vertical into the top.
  four.points[5] = KPOINTB{50, 30};
  four.points[4] = KPOINTB{10, 60};
  EXPECT_EQ(pair_4_from_0_2(&four), _ucMinModels[0]);
}

TEST(DigitDeciders, NeverRisingStrokeReadsPointZeroBeforeItsStart) {
  // y never decreases: the rise search finds nothing and its turn reads
  // point 0 in place of the point before the stroke.
  const STROKEFET s = MakeFet({{50, 0},
                               {40, 10},
                               {32, 20},
                               {28, 30},
                               {27, 40},
                               {28, 50},
                               {32, 60},
                               {40, 70},
                               {50, 80},
                               {60, 88},
                               {70, 95},
                               {75, 100}});
  EXPECT_EQ(pair_1_from_6_2(&s), '1');
}

TEST(DigitDeciders, Table) {
  STROKEFET two[kMaxFetStrokes] = {};
  const STROKEFET nine = Nine(), zero = Zero(), eight = Eight(), line = Vertical();
  const STROKEFET three = MakeFet({{20, 25},
                                   {40, 5},
                                   {65, 5},
                                   {70, 28},
                                   {45, 45},
                                   {30, 48},
                                   {50, 52},
                                   {72, 65},
                                   {74, 82},
                                   {60, 97},
                                   {40, 100},
                                   {20, 92}});
  const STROKEFET seven = MakeFet({{10, 0},
                                   {30, 0},
                                   {50, 0},
                                   {70, 0},
                                   {90, 0},
                                   {80, 20},
                                   {70, 40},
                                   {60, 60},
                                   {50, 80},
                                   {45, 90},
                                   {40, 100},
                                   {39, 100}});
  ExpectDeciders({
      {"0/8 on an o", pair_0_from_8_2, &zero, '0'},
      {"0/8 on an 8", pair_0_from_8_2, &eight, '8'},
      {"shape of 8 on an 8", confirm_numeric_8, &eight, '8'},
      {"3/1 on a line", pair_3_from_1, &line, '1'},
      {"3/1 on a 3", pair_3_from_1, &three, '3'},
      {"9/3 on a 3", pair_9_from_3_1, &three, '3'},
      {"9/3 on a 9", pair_9_from_3_1, &nine, '9'},
      {"1/9 on a line", pair_1_from_9_1, &line, '1'},
      {"1/9 on a 9", pair_1_from_9_1, &nine, '9'},
      {"0/6 on an o", pair_0_from_6_1, &zero, '0'},
      {"1/7 on a 7", pair_1_from_7_4, &seven, '7'},
      {"9/7 on a 7", pair_9_from_7_1, &seven, '7'},
      {"1/6 on a line", pair_1_from_6_2, &line, '1'},
      {"5/3 with a flat start", pair_37_from_5_1, &seven, '5'},
      {"5/3 on a 3", pair_37_from_5_1, &three, '3'},
  });
  // Two strokes: a 5's body and then its bar from the body's start; a 7's
  // bar and then its stem from the bar's end.
  two[0] = MakeFet({{20, 0},
                    {20, 20},
                    {20, 40},
                    {40, 35},
                    {60, 45},
                    {70, 60},
                    {68, 75},
                    {60, 90},
                    {45, 100},
                    {30, 98},
                    {20, 95},
                    {15, 90}});
  two[1] = MakeFet({{20, 0},
                    {30, 0},
                    {40, 0},
                    {50, 0},
                    {60, 0},
                    {70, 0},
                    {72, 0},
                    {74, 0},
                    {76, 0},
                    {78, 0},
                    {80, 0},
                    {82, 0}});
  EXPECT_EQ(pair_37_from_5_2(two), '5');
  two[0] = two[1];
  two[0].points[0] = KPOINTB{10, 0};
  two[1] = MakeFet({{82, 0}, {40, 100}});
  EXPECT_EQ(pair_37_from_5_2(two), '7');
  // The first stroke's ends lie far apart: 1 (or 4), not a closed 8.
  EXPECT_EQ(pair_8_from_1_20(two), '1');
  EXPECT_EQ(pair_8_from_4_4(two), '4');
  two[0] = Zero();
  EXPECT_EQ(pair_8_from_1_20(two), '8');
}

}  // namespace
