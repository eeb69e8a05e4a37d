// The upper-case group and its deciders, on small feature-point fixtures.
#include <gtest/gtest.h>
#include <math.h>

#include "decider_fixtures.h"
#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"

using namespace hwr;

namespace {

// A W in one stroke: down, up, down, up.
STROKEFET LetterW() {
  return MakeFet({{0, 0},
                  {8, 50},
                  {16, 100},
                  {26, 60},
                  {36, 20},
                  {46, 60},
                  {56, 100},
                  {66, 60},
                  {76, 20},
                  {86, 10},
                  {93, 5},
                  {100, 0}});
}

class UpperGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    _pcvtData = &_cvtData;
    _bUnistroke = 0;
    rc_.recMode = RM_LETTERS;
    for (STROKEFET &f : fet_) f = StraightFet(50, 0, 50, 100);
  }
  uint16_t Run(int strokes, int marks) {
    _cvtData.nStroke = static_cast<uint8_t>(strokes);
    PairRec4GeneralEngUpper(&rc_, &ink_, fet_, strokes, marks);
    return _ucMinModels[0];
  }
  VRKRC rc_{};
  INKC ink_{};
  STROKEFET fet_[kMaxFetStrokes];
};

TEST_F(UpperGroup, DTwiceFailingTheCircleTestKeepsTheOrder) {
  // An O from its top has no straight vertical side: both circle tests fail.
  std::vector<std::pair<int, int>> round;
  for (int i = 0; i < 12; i++) {
    const double a = M_PI / 2 + i * 2 * M_PI / 11;
    round.emplace_back(static_cast<int>(50 + 30 * cos(a)), static_cast<int>(50 - 48 * sin(a)));
  }
  fet_[0] = MakeFet(round);
  ASSERT_EQ(confirm_circle_D(fet_, 0), 0);
  ASSERT_EQ(confirm_circle_D(fet_, 1), 0);
  SetCands({'D', 'O', '0'}, 100);
  EXPECT_EQ(Run(1, 0x06), 'D');
  EXPECT_EQ(_ucMinModels[1], 'O');
  SetCands({'D', 'O', '0'}, 100);
  EXPECT_EQ(Run(1, 0x02), 'O');
  EXPECT_EQ(_ucMinModels[1], 'D');
  // Without a round code among the candidates nothing is exchanged.
  SetCands({'D', 'P'}, 100);
  EXPECT_EQ(Run(1, 0x06), 'D');
}

TEST_F(UpperGroup, UAgainstVOnlyWithMarksExactly0x01) {
  // A V: tested against V with 0x01 it becomes V.
  fet_[0] = MakeFet({{10, 0},
                     {18, 20},
                     {26, 40},
                     {34, 60},
                     {42, 80},
                     {50, 100},
                     {58, 80},
                     {66, 60},
                     {74, 40},
                     {82, 20},
                     {90, 0},
                     {91, 0}});
  SetCands({'U', 'V'}, 100);
  EXPECT_EQ(Run(1, 0x01), 'V');
  // With 0x03 the V test does not run, the W test does (a V has too few
  // turns for a W).
  SetCands({'U', 'V'}, 100);
  EXPECT_EQ(Run(1, 0x03), 'U');
  fet_[0] = LetterW();
  SetCands({'U', 'W'}, 100);
  EXPECT_EQ(Run(1, 0x03), 'W');
}

TEST(UpperDeciders, Table) {
  const STROKEFET w = LetterW();
  const STROKEFET line = StraightFet(50, 0, 50, 100);
  // An S that starts wide to the right of its top.
  const STROKEFET s = LetterS();
  ExpectDeciders({
      {"U/W on a W", pair_U_from_W_1, &w, 'W'},
      {"U/W on a line", pair_U_from_W_1, &line, 'U'},
      {"J/S on a narrow start", pair_J_from_S_1, &line, 'J'},
      {"J/S on an S", pair_J_from_S_1, &s, 'S'},
  });
  // A straight side drawn down is the side of a D; from its top there is no
  // run to measure.
  EXPECT_EQ(confirm_circle_D(&line, 1), 1);
  EXPECT_EQ(confirm_circle_D(&line, 0), 0);
  EXPECT_EQ(confirm_circle_D(&line, 2), 0);
  STROKEFET three[kMaxFetStrokes] = {line, StraightFet(90, 0, 90, 100),
                                     StraightFet(50, 50, 90, 50)};
  EXPECT_EQ(PAIR_confirm_3stk_H(three), 0);
  EXPECT_EQ(pair_A_from_H_1(three), 'H');  // the second stem starts far right
  three[2] = s;
  EXPECT_EQ(PAIR_confirm_3stk_H(three), 1500);
  STROKEFET two[kMaxFetStrokes] = {line, StraightFet(55, 60, 90, 100)};
  EXPECT_EQ(pair_R_from_K_1(two), 'R');
  EXPECT_EQ(pair_H_from_R_3(two), 'H');
  two[1] = StraightFet(90, 0, 55, 50);
  EXPECT_EQ(pair_R_from_K_1(two), 'K');
  EXPECT_EQ(pair_H_from_R_3(two), 'R');
}

}  // namespace

namespace {

TEST(UpperDeciders, BowlHighOrLow) {
  _pcvtData = &_cvtData;
  SetCands({'D', 'b'}, 100);
  // Down the stem, then back up to the top: p; back up halfway: b.
  const STROKEFET p[1] = {MakeFet({{10, 0},
                                   {10, 20},
                                   {10, 40},
                                   {10, 60},
                                   {10, 80},
                                   {10, 100},
                                   {10, 60},
                                   {10, 20},
                                   {10, 5},
                                   {50, 10},
                                   {60, 30},
                                   {10, 50}})};
  const STROKEFET b[1] = {MakeFet({{10, 0},
                                   {10, 20},
                                   {10, 40},
                                   {10, 60},
                                   {10, 80},
                                   {10, 100},
                                   {10, 80},
                                   {10, 60},
                                   {40, 50},
                                   {60, 70},
                                   {50, 95},
                                   {10, 100}})};
  const STROKEFET low[1] = {StraightFet(10, 40, 10, 100)};
  ExpectDeciders({{"bowl at the top", confirmBbDp, p, 'p'},
                  {"bowl at the foot", confirmBbDp, b, 'b'},
                  {"starts low: the top code", confirmBbDp, low, 'D'}});
}

}  // namespace
