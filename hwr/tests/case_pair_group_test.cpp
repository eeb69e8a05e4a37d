// The case-pair group and its deciders, on small feature-point fixtures.
#include <gtest/gtest.h>

#include "decider_fixtures.h"
#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"

using namespace hwr;

namespace {

// Gives each test the path of one group call: Top fills the shared candidate arrays, Run lets the
// group change them and hands back the top code. The distance has to be read from _unMinDist
// afterwards.
class CasePairGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    _pcvtData = &_cvtData;
    _bUnistroke = 0;
    rc_.recMode = RM_LETTERS;
    // Each stroke starts as the same straight line, so a test replaces only the strokes whose
    // shape matters to it.
    for (STROKEFET &f : fet_) f = StraightFet(10, 10, 90, 90);
  }
  void Top(std::initializer_list<uint16_t> codes, int d0) { SetCands(codes, d0); }
  uint16_t Run(int strokes, int marks) {
    // The stroke count reaches the group both through the shared data and as an argument; setting
    // both here keeps them equal.
    _cvtData.nStroke = static_cast<uint8_t>(strokes);
    PairRec4GeneralEngLowUpper(&rc_, &ink_, fet_, strokes, marks);
    return _ucMinModels[0];
  }
  VRKRC rc_{};
  INKC ink_{};
  STROKEFET fet_[kMaxFetStrokes];
};

TEST_F(CasePairGroup, FourStrokeWNeedsDistance500) {
  // Wider than tall, with one curved stroke.
  _cvtData.box.width = 100;
  // The box is 100 by 60 for the first two runs. Only the width changes later, which is enough to
  // turn the answer from W to M.
  _cvtData.box.height = 60;
  // The stroke runs down to (50,50) and back up; its end point is repeated to fill the twelve
  // points.
  fet_[2] = MakeFet({{10, 10},
                     {30, 40},
                     {50, 50},
                     {70, 40},
                     {90, 10},
                     {90, 10},
                     {90, 10},
                     {90, 10},
                     {90, 10},
                     {90, 10},
                     {90, 10},
                     {90, 10}});
  Top({'W', 'w'}, 499);
  // 499 is the last distance at which W is kept; from 500 on the top entry is emptied.
  EXPECT_EQ(Run(4, 0), 'W');
  Top({'W', 'w'}, 500);
  EXPECT_EQ(Run(4, 0), kNoCode);
  // Taller than wide it is an M, which the group leaves to matching.
  _cvtData.box.width = 50;
  EXPECT_EQ(confirm_MW4(fet_), 'M');
  Top({'W', 'w'}, 500);
  EXPECT_EQ(Run(4, 0), 'W');
}

TEST_F(CasePairGroup, UWithoutWNearbyIsLeftAlone) {
  Top({'U', 'u', 'v', 'V', 'n'}, 100);
  // The fifth candidate is n here, so even with marks 0x7F the top stays.
  EXPECT_EQ(Run(1, 0x7F), 'U');
  // With w at rank 4 the w test runs: a stroke with no middle top is u.
  Top({'U', 'u', 'v', 'V', 'w'}, 100);
  // The marks are 0, so here it is the candidate list that brings the w test in. Its small u
  // answer leaves the capital on top.
  EXPECT_EQ(Run(1, 0), 'U');
}

TEST_F(CasePairGroup, MarkedRowsRunOnlyWithTheirMark) {
  // A stroke from the left edge: the L test answers L; a straight stroke
  // the U/V test reads as v.
  fet_[0] = StraightFet(0, 0, 0, 100);
  // Checked first, so that a wrong fixture stops the test here and is not taken for a fault in the
  // group's routing.
  ASSERT_EQ(pair_L_from_C_1(fet_, 'c'), 'L');
  // Taken from the decider itself: the table below then checks when the decider is called, not how
  // it judges the stroke.
  const uint16_t vAnswer = static_cast<uint16_t>(pair_U_from_V_1(fet_));
  // Marks are either one bit alone or 0x7F without that bit: 0x7E lacks bit 1 and 0x7B lacks bit
  // 4. The same U/V decider hangs on bit 1 when v is on top and on bit 4 when u is.
  struct Case {
    std::initializer_list<uint16_t> cands;
    int marks;
    uint16_t want;
  } const cases[] = {
      {{'c', 'C'}, 0x00, 'c'},     {{'c', 'C'}, 0x7E, 'c'},     {{'c', 'C'}, 0x01, 'L'},
      {{'v', 'u'}, 0x7E, 'v'},     {{'v', 'u'}, 0x01, vAnswer}, {{'u', 'v'}, 0x7B, 'u'},
      {{'u', 'v'}, 0x04, vAnswer},
  };
  for (const Case &c : cases) {
    Top(c.cands, 100);
    EXPECT_EQ(Run(1, c.marks), c.want) << static_cast<char>(*c.cands.begin()) << " " << c.marks;
  }
}

TEST_F(CasePairGroup, HTakenForBGrowsTheDistance) {
  // The stroke ends well left of its rightmost late point: b.
  fet_[0] = MakeFet({{20, 0},
                     {20, 30},
                     {20, 60},
                     {20, 100},
                     {20, 70},
                     {40, 50},
                     {60, 55},
                     {65, 70},
                     {60, 90},
                     {40, 100},
                     {30, 98},
                     {22, 95}});
  ASSERT_EQ(PAIR_b_from_h_4(fet_), 'b');
  Top({'h', 'b'}, 300);
  EXPECT_EQ(Run(1, 0x08), 'b');
  // The change to b costs 125 here: 300 becomes 425.
  EXPECT_EQ(_unMinDist[0], 425);
  // 65500 + 125 is 65625, which would wrap to 89 in 16 bits and make a poor match look excellent.
  // The sum must stop at 65535.
  Top({'h', 'b'}, 65500);
  Run(1, 0x08);
  EXPECT_EQ(_unMinDist[0], 65535);
}

// Calls the deciders directly, without candidates or marks, on four clear shapes. In these points
// y grows downwards.
TEST(CasePairDeciders, Table) {
  // Two straight flanks meet at (50,100), each moving 8 across for 20 down or up.
  const STROKEFET v = MakeFet({{10, 0},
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
  // Upright sides at x 10 and 90 with a round bottom between them, in contrast to the slanted
  // flanks of the v.
  const STROKEFET u = MakeFet({{10, 0},
                               {10, 30},
                               {10, 60},
                               {20, 85},
                               {35, 98},
                               {50, 100},
                               {65, 98},
                               {80, 85},
                               {90, 60},
                               {90, 30},
                               {90, 0},
                               {90, 1}});
  // Two bottoms at y 100 with a middle top at (40,40), the feature that sets w apart from u.
  const STROKEFET w = MakeFet({{0, 0},
                               {10, 50},
                               {20, 100},
                               {30, 70},
                               {40, 40},
                               {50, 70},
                               {60, 100},
                               {70, 70},
                               {80, 40},
                               {90, 20},
                               {95, 10},
                               {100, 0}});
  // The stroke drops at x 10 and then runs along the bottom to x 100, so it ends far to the right
  // of its corner.
  const STROKEFET L = MakeFet({{10, 0},
                               {10, 25},
                               {10, 50},
                               {10, 75},
                               {10, 100},
                               {30, 100},
                               {50, 100},
                               {70, 100},
                               {80, 100},
                               {90, 100},
                               {95, 100},
                               {100, 100}});
  ExpectDeciders({
      {"U/V on a v", pair_U_from_V_1, &v, 'v'},
      {"U/V on a U", pair_U_from_V_1, &u, 'U'},
      {"n/D ending right of its bottom", pair_n_from_D, &L, 'n'},
  });
  // These deciders take an array of strokes; only the first is filled and the others stay zero.
  STROKEFET one[kMaxFetStrokes] = {w};
  EXPECT_EQ(pair_w_from_u_1(nullptr, one), 'w');
  one[0] = u;
  EXPECT_EQ(pair_w_from_u_1(nullptr, one), 'u');
  one[0] = L;
  EXPECT_EQ(pair_L_from_C_1(one, 'c'), 'L');
}

}  // namespace
