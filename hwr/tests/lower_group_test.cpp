// The lower-case group and its deciders, on small feature-point fixtures.
#include <gtest/gtest.h>

#include "decider_fixtures.h"
#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"

using namespace hwr;

namespace {

// An a: the bowl counter-clockwise from its top right, then the stem down.
STROKEFET LetterA() {
  return MakeFet({{70, 20},
                  {50, 5},
                  {25, 15},
                  {15, 45},
                  {25, 80},
                  {50, 95},
                  {68, 70},
                  {70, 40},
                  {70, 10},
                  {70, 50},
                  {72, 90},
                  {78, 100}});
}

// A stroke whose points are all one: no rise, no fall, no bottom but point 0.
STROKEFET Flat() {
  return MakeFet({{50, 50},
                  {50, 50},
                  {50, 50},
                  {50, 50},
                  {50, 50},
                  {50, 50},
                  {50, 50},
                  {50, 50},
                  {50, 50},
                  {50, 50},
                  {50, 50},
                  {50, 50}});
}

class LowerGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    _pcvtData = &_cvtData;
    for (STROKEFET &f : fet_) f = LetterA();
    rc_.recMode = RM_LOWER;
  }
  void Top(uint16_t code, uint16_t second, int d0, int d1) {
    SetCands({code, second}, d0, d1 - d0);
  }
  uint16_t Run(int strokes, int marks) {
    _cvtData.nStroke = static_cast<uint8_t>(strokes);
    PairRec4GeneralEngLower(&rc_, &ink_, fet_, strokes, marks);
    return _ucMinModels[0];
  }
  VRKRC rc_{};
  INKC ink_{};
  STROKEFET fet_[kMaxFetStrokes];
};

TEST_F(LowerGroup, DConfirmedFromALowersTheTopDistance) {
  // No bulge at the start: pair_d_from_a_1 answers d.
  fet_[0] = MakeFet({{50, 0},
                     {50, 9},
                     {50, 18},
                     {50, 27},
                     {45, 36},
                     {30, 45},
                     {20, 60},
                     {25, 80},
                     {40, 95},
                     {55, 90},
                     {60, 70},
                     {62, 100}});
  ASSERT_EQ(pair_d_from_a_1(fet_), 'd');
  for (auto [before, after] : {std::pair<int, int>{150, 0}, {450, 250}}) {
    Top('a', 'd', before, before + 100);
    EXPECT_EQ(Run(1, 0x10), 'd');
    EXPECT_EQ(_unMinDist[0], after);
  }
}

TEST_F(LowerGroup, GatesLeaveTheTopAlone) {
  struct Case {
    const char *name;
    uint16_t top, second;
    int gap, strokes, marks;
  } const cases[] = {
      {"r with u second", 'r', 'u', 10, 1, 0x03},
      {"r beyond the gap", 'r', 'n', 351, 1, 0x03},
      {"u beyond the gap", 'u', 'n', 351, 1, 0x03},
      {"v beyond the gap", 'v', 'r', 351, 1, 0x02},
      {"one-stroke f beyond the gap", 'f', 'g', 351, 1, 0x7F},
      {"i without j second", 'i', 'l', 10, 2, 0x7F},
      {"capital is no case here", 'A', 'a', 10, 1, 0x7F},
  };
  fet_[0] = Flat();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Top(c.top, c.second, 100, 100 + c.gap);
    EXPECT_EQ(Run(c.strokes, c.marks), c.top);
    EXPECT_EQ(_unMinDist[0], 100);
  }
}

TEST_F(LowerGroup, HWithMarksExactly0x10RunsOneDecider) {
  // An n-like h: the arch turns sharply, so pair_h_from_a_5 keeps h; with
  // 0x10 alone nothing else runs, with 0x12 pair_n_from_h_2 follows.
  fet_[0] = MakeFet({{20, 0},
                     {20, 30},
                     {20, 60},
                     {20, 100},
                     {20, 60},
                     {40, 40},
                     {60, 45},
                     {62, 60},
                     {62, 70},
                     {62, 80},
                     {62, 90},
                     {62, 100}});
  ASSERT_EQ(pair_h_from_a_5(fet_), 'h');
  ASSERT_EQ(pair_n_from_h_2(fet_), 'h');
  Top('h', 'n', 100, 200);
  EXPECT_EQ(Run(1, 0x10), 'h');
  // With 0x11 the b test runs behind it: the stroke ends above its lowest
  // point of 4..8, as a b does.
  Top('h', 'n', 100, 200);
  EXPECT_EQ(Run(1, 0x11), 'b');
}

TEST_F(LowerGroup, TwoStrokeTPenalties) {
  // The higher stroke ends in a hook down to the left: 500 when marked 0x01.
  fet_[0] = MakeFet({{50, 0},
                     {50, 10},
                     {50, 20},
                     {50, 30},
                     {50, 40},
                     {50, 50},
                     {50, 60},
                     {50, 70},
                     {50, 80},
                     {50, 90},
                     {40, 95},
                     {20, 100}});
  fet_[1] = MakeFet({{20, 30}, {80, 30}});
  ASSERT_EQ(PAIR_confirm_2stk_t_1(fet_), 500);
  Top('t', 'f', 65300, 65400);
  Run(2, 0x01);
  EXPECT_EQ(_unMinDist[0], 65535);  // saturates
  // The straightness penalty is a plain 16-bit sum.
  fet_[0] = LetterA();
  ASSERT_EQ(PAIR_confirm_2stk_t(fet_), 1000);
  Top('t', 'f', 65000, 65100);
  Run(2, 0x02);
  EXPECT_EQ(_unMinDist[0], (65000 + 1000) & 0xFFFF);
}

TEST(LowerDeciders, UnfilledPairwiseInkAnswersH) {
  INKC empty{};
  _ucMinModels[0] = 'k';
  EXPECT_EQ(pair_h_from_k(&empty), 'h');
  EXPECT_EQ(pair_h_from_k(&_pairInk), 'h');
}

TEST(LowerDeciders, PointIndexMinusOneReadsPointZero) {
  // No rise and no fall, and the bottom at point 0: the rules reach the
  // point before point 0, which is read as point 0.
  STROKEFET flat[kMaxFetStrokes] = {Flat()};
  EXPECT_EQ(pair_N_from_w_2(flat), 'w');  // turn 0 through three equal points
  EXPECT_EQ(pair_q_from_g_1(flat), 'q');
  STROKEFET rising[kMaxFetStrokes] = {MakeFet({{10, 100},
                                               {20, 90},
                                               {30, 80},
                                               {40, 70},
                                               {50, 60},
                                               {60, 50},
                                               {70, 40},
                                               {80, 30},
                                               {90, 20},
                                               {95, 10},
                                               {98, 5},
                                               {99, 0}})};
  EXPECT_EQ(pair_q_from_g_1(rising), 'q');
}

TEST(LowerDeciders, SharedWithTheLatinStage) {
  // A g whose bowl closes back at its start; an s that never comes back.
  const STROKEFET g = MakeFet({{60, 20},
                               {40, 10},
                               {25, 25},
                               {35, 40},
                               {58, 28},
                               {60, 22},
                               {62, 50},
                               {62, 80},
                               {55, 98},
                               {40, 100},
                               {30, 95},
                               {28, 90}});
  const STROKEFET s = LetterS();
  EXPECT_EQ(pair_g_from_s_1(&g), 'g');
  EXPECT_EQ(pair_g_from_s_1(&s), 's');
  // R against n in two strokes: a first stroke that runs more left than down
  // from its top gives no direction to measure: the fallback.
  STROKEFET two[kMaxFetStrokes] = {StraightFet(60, 0, 0, 30), LetterA()};
  EXPECT_EQ(pair_R_from_n_2(two, 'x'), 'x');
}

TEST(LowerDeciders, Table) {
  const STROKEFET a = LetterA();
  const STROKEFET hooked = MakeFet({{20, 20},
                                    {50, 20},
                                    {60, 40},
                                    {55, 60},
                                    {40, 80},
                                    {30, 95},
                                    {50, 90},
                                    {60, 70},
                                    {62, 50},
                                    {62, 70},
                                    {63, 90},
                                    {65, 100}});
  const STROKEFET m = MakeFet({{10, 100},
                               {10, 40},
                               {25, 20},
                               {35, 40},
                               {35, 100},
                               {35, 40},
                               {50, 20},
                               {65, 40},
                               {65, 70},
                               {65, 100},
                               {66, 100},
                               {67, 100}});
  const STROKEFET n = MakeFet({{10, 100},
                               {10, 70},
                               {10, 40},
                               {25, 20},
                               {45, 25},
                               {55, 40},
                               {57, 55},
                               {57, 70},
                               {57, 80},
                               {57, 90},
                               {57, 95},
                               {57, 100}});
  const STROKEFET s = LetterS();
  const STROKEFET c = MakeFet({{80, 10},
                               {50, 0},
                               {25, 10},
                               {12, 35},
                               {10, 55},
                               {15, 75},
                               {30, 95},
                               {55, 100},
                               {75, 92},
                               {80, 88},
                               {82, 86},
                               {84, 84}});
  ExpectDeciders({
      {"m/n on an m", pair_m_from_n_6, &m, 'm'},
      {"m/n on an n", pair_m_from_n_6, &n, 'n'},
      {"c/s on an s", pair_c_from_s_4, &s, 's'},
      {"c/s on a c", pair_c_from_s_4, &c, 'c'},
      {"p/r: ends far right", pair_p_from_r_1, &n, 'r'},
      {"p/n: ends far right", pair_p_from_n_1, &n, 'n'},
      {"d/a: a start without a bulge to its left", pair_d_from_a_1, &a, 'd'},
      {"d/a: a start bulging to its left", pair_d_from_a_1, &hooked, 'a'},
      {"c/o on a c", pair_c_from_o_2, &c, 'o'},
  });
  // i against j: the stroke that ends lower hooks back left only for j.
  STROKEFET two[kMaxFetStrokes] = {};
  two[0] = MakeFet({{50, 0},
                    {51, 1},
                    {52, 2},
                    {51, 3},
                    {50, 4},
                    {50, 5},
                    {50, 6},
                    {50, 7},
                    {50, 8},
                    {50, 9},
                    {50, 10},
                    {50, 11}});
  two[1] = MakeFet({{50, 30},
                    {50, 38},
                    {50, 46},
                    {50, 54},
                    {50, 62},
                    {50, 70},
                    {50, 78},
                    {48, 86},
                    {42, 92},
                    {34, 96},
                    {26, 98},
                    {20, 100}});
  EXPECT_EQ(pair_i_from_j_1(two), 'j');
  for (int k = 0; k < 12; k++) two[1].points[k] = KPOINTB{50, static_cast<uint8_t>(30 + 6 * k)};
  EXPECT_EQ(pair_i_from_j_1(two), 'i');
}

}  // namespace
