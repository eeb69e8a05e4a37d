// The symbol group and its deciders, on small feature-point fixtures.
#include <gtest/gtest.h>

#include "decider_fixtures.h"
#include "hwr/alnum_deciders.h"
#include "hwr/features.h"

using namespace hwr;

namespace {

// Drives PairRec4GeneralSpec with a candidate list and feature points chosen by each case, then
// reads the outcome from the global arrays _ucMinModels and _unMinDist. SetUp points the engine's
// globals at data the test controls, and Run records the stroke count there before the call. The
// group rewrites the candidate list in place, so SetCands has to come before each new Run. The
// last test leaves the fixture out and calls single deciders directly on hand-made strokes.
class SymbolGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    _pcvtData = &_cvtData;
    rc_.recMode = RM_SYMBOL;
    // Every slot starts as the same upright post, so a case that sets no features of its own tests
    // one, three or four plain posts.
    for (STROKEFET &f : fet_) f = StraightFet(50, 0, 50, 100);
    // A short ink: the comma test sees a small mark.
    ink_ = MakeInkC({Line(100, 100, 0, 2, 10)});
    _pOrgInkData = &ink_;
  }
  // ink_ dies with the fixture, so the global pointer is cleared before it can dangle.
  void TearDown() override { _pOrgInkData = nullptr; }
  int Run(int strokes, int marks) {
    // The stroke count reaches the group twice, through this global and as an argument; both must
    // agree.
    _cvtData.nStroke = static_cast<uint8_t>(strokes);
    return PairRec4GeneralSpec(&rc_, &ink_, fet_, strokes, marks);
  }
  VRKRC rc_{};
  INKC ink_{};
  STROKEFET fet_[kMaxFetStrokes];
};

TEST_F(SymbolGroup, SharpByItsStrokes) {
  SetCands({'#', '+'}, 300);
  // With three strokes, plain posts are enough for a sharp, and its distance drops from 300 to 16.
  Run(3, 0);
  EXPECT_EQ(_ucMinModels[0], '#');
  EXPECT_EQ(_unMinDist[0], 16);
  // Four posts: no sharp, the distance stays.
  SetCands({'#', '+'}, 300);
  Run(4, 0);
  EXPECT_EQ(_ucMinModels[0], kNoCode);
  EXPECT_EQ(_unMinDist[0], 300);
  // Two bars across two posts.
  fet_[0] = StraightFet(35, 0, 30, 100);
  fet_[1] = StraightFet(70, 0, 65, 100);
  fet_[2] = StraightFet(10, 30, 90, 30);
  fet_[3] = StraightFet(10, 70, 90, 70);
  SetCands({'#', '+'}, 300);
  Run(4, 0);
  EXPECT_EQ(_ucMinModels[0], '#');
  EXPECT_EQ(_unMinDist[0], 16);
  // Three bars and one post.
  fet_[1] = StraightFet(10, 50, 90, 50);
  // Only fet_[1] has changed; the other three strokes carry over from the case above.
  SetCands({'#', '+'}, 300);
  Run(4, 0);
  EXPECT_EQ(_ucMinModels[0], kNoCode);
}

TEST_F(SymbolGroup, Table) {
  struct Case {
    const char *name;
    std::initializer_list<uint16_t> cands;
    // d0 is the distance given to SetCands. For the small ) a start of 300 ends at 100, while a
    // start of 200 stays 200 and does not fall to 0.
    int d0, strokes, marks;
    uint32_t mode;
    uint16_t top;
    // A negative value leaves the distance unchecked.
    int dist;
  } const cases[] = {
      {"straight ( without the bar among the candidates",
       {'(', 'l'},
       300,
       1,
       0,
       RM_SYMBOL,
       '(',
       -1},
      {"straight ( with the bar among them", {'(', 'l', 0x7C}, 300, 1, 0, RM_SYMBOL, 0x7C, -1},
      {"/ in the digits-and-symbols mode", {'/', '1'}, 300, 1, 0x0C, RM_DIGSYM, '/', 300},
      {"small ) keeps its code, 200 nearer", {')', 'l'}, 300, 1, 0, RM_SYMBOL, ')', 100},
      {"small ) at 200 stays", {')', 'l'}, 200, 1, 0, RM_SYMBOL, ')', 200},
      {"inverted question mark refused: the second", {0xBF, 'x'}, 300, 2, 0, RM_SYMBOL, 'x', -1},
      {"backslash refused: no character", {'\\', 'l'}, 300, 1, 0, RM_SYMBOL, kNoCode, kNoMatch},
      {"dash without mark 0x01", {'-', '~'}, 300, 1, 0, RM_SYMBOL, '-', 300},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    rc_.recMode = c.mode;
    SetCands(c.cands, c.d0);
    // The result is 1 even where the code is refused and the top becomes kNoCode; 0 is the answer
    // for a code the group does not handle.
    EXPECT_EQ(Run(c.strokes, c.marks), 1);
    EXPECT_EQ(_ucMinModels[0], c.top);
    if (c.dist >= 0) {
      EXPECT_EQ(_unMinDist[0], c.dist);
    }
  }
}

TEST_F(SymbolGroup, DashTests) {
  fet_[0] = StraightFet(0, 50, 100, 50);
  SetCands({'-', '~'}, 300);
  Run(1, 0x01);
  EXPECT_EQ(_ucMinModels[0], '-');  // level: no wave, no peak
  // One peak: y falls from 80 to 0 at x 50 and climbs back. The answer ^ is not among the
  // candidates, so the group can put in a code of its own.
  fet_[0] = MakeFet({{0, 80},
                     {10, 64},
                     {20, 48},
                     {30, 32},
                     {40, 16},
                     {50, 0},
                     {60, 16},
                     {70, 32},
                     {80, 48},
                     {90, 64},
                     {100, 80},
                     {100, 80}});
  SetCands({'-', '~'}, 300);
  Run(1, 0x01);
  EXPECT_EQ(_ucMinModels[0], '^');
  // A wave turns twice, at y 30 and again at y 65, where the peak above turned once.
  fet_[0] = MakeFet({{0, 50},
                     {10, 35},
                     {20, 30},
                     {30, 35},
                     {40, 50},
                     {50, 60},
                     {60, 65},
                     {70, 60},
                     {80, 50},
                     {90, 40},
                     {95, 38},
                     {100, 40}});
  SetCands({'-', '~'}, 300);
  Run(1, 0x01);
  EXPECT_EQ(_ucMinModels[0], '~');
}

TEST_F(SymbolGroup, OtherCodesAreNotHandled) {
  SetCands({'a', '('}, 300);
  // The first candidate decides: a ( in second place does not bring the group in, even with the
  // seven low mark bits set.
  EXPECT_EQ(Run(1, 0x7F), 0);
  EXPECT_EQ(_ucMinModels[0], 'a');
}

TEST(SymbolDeciders, MarksAndBars) {
  STROKEFET two[kMaxFetStrokes] = {StraightFet(50, 0, 50, 60), StraightFet(50, 90, 50, 95)};
  _ucMinModels[0] = '!';
  // A bar of 60 above a mark of 5 stays an exclamation mark for both deciders.
  EXPECT_EQ(pair_colon_from_emark(two), '!');
  EXPECT_EQ(pair_brokenbar_from_emark(two), '!');
  two[1] = StraightFet(50, 50, 50, 100);
  EXPECT_EQ(pair_brokenbar_from_emark(two), 0xA6);
  // Only the upper stroke shrinks, from 60 to 10; the lower one is still 50 long, and the colon is
  // chosen all the same.
  two[0] = StraightFet(50, 0, 50, 10);
  EXPECT_EQ(pair_colon_from_emark(two), ':');
  const STROKEFET hook = MakeFet({{20, 20},
                                  {40, 0},
                                  {70, 5},
                                  {80, 25},
                                  {60, 45},
                                  {50, 60},
                                  {50, 65},
                                  {50, 68},
                                  {50, 70},
                                  {50, 72},
                                  {50, 73},
                                  {50, 74}});
  // The hook's foot ends at y 74 and the dot lies below it at 95.
  STROKEFET question[kMaxFetStrokes] = {hook, StraightFet(50, 95, 51, 96)};
  EXPECT_EQ(confirm_symbol_question(question), '?');
  question[1] = StraightFet(50, 20, 51, 21);  // the dot above the hook's foot
  EXPECT_EQ(confirm_symbol_question(question), kNoCode);
}

}  // namespace
