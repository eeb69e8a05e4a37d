// The Cyrillic pairwise stage and its deciders, on small feature-point,
// resampled-point and ink fixtures.
#include <gtest/gtest.h>

#include "decider_fixtures.h"
#include "hwr/cyrillic_deciders.h"
#include "hwr/deciders.h"
#include "hwr/features.h"

using namespace hwr;

namespace {

class CyrillicStage : public StageTest {
 protected:
  // Runs the stage with these candidates (their information 0x80 + rank)
  // and the top template's marks.
  uint16_t Run(std::initializer_list<uint16_t> cands, int strokes, int marks, int d0 = 100) {
    SetCands(cands, d0);
    for (int i = 1; i < kMaxCands; i++) _cModelInfo[i] = static_cast<uint16_t>(0x80 + i);
    _cModelInfo[0] = static_cast<uint16_t>(marks);
    _cvtData.nStroke = static_cast<uint8_t>(strokes);
    EXPECT_EQ(CyrillicPairWiseRecognition(&ctx_, &ink_, fet_), 1);
    return _ucMinModels[0];
  }
  // Resampled points of stroke s of the engine data.
  void SetResampled(int s, const std::vector<std::pair<int, int>> &pts) {
    ENGSTROKE &e = _cvtData.stroke[s];
    e.nPoint = static_cast<int16_t>(pts.size());
    for (size_t i = 0; i < pts.size(); i++) {
      e.points[i] = KPOINT{static_cast<int16_t>(pts[i].first), static_cast<int16_t>(pts[i].second)};
    }
  }
  VRKRC ctx_{};
  INKC ink_{};
};

TEST_F(CyrillicStage, IsTheEnginesCyrillicStage) {
  EXPECT_EQ(kEngineDeciders.cyrillic, &CyrillicPairWiseRecognition);
}

// A vertical stroke read as Я/Л is л (its end stays under its start, its
// next point is high): the decided code is adopted in the case the list
// holds, with that candidate's information, the distance untouched.
TEST_F(CyrillicStage, DecidedCodeIsAdoptedInTheCaseTheListHolds) {
  struct Case {
    const char *name;
    std::initializer_list<uint16_t> cands;
    uint16_t top;
    uint16_t info;
  } const cases[] = {
      {"lower case in the list", {0x42F, 0x436, 0x43B}, 0x43B, 0x82},
      {"only the other case in the list", {0x42F, 0x41B}, 0x41B, 0x81},
      {"the first of both cases", {0x44F, 0x41B, 0x43B}, 0x41B, 0x81},
      {"neither case in the list", {0x42F, 0x436}, 0x42F, 0x00},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Run(c.cands, 1, 0), c.top) << c.name;
    EXPECT_EQ(_cModelInfo[0], c.info) << c.name;
    EXPECT_EQ(_unMinDist[0], 100) << c.name;
  }
}

TEST_F(CyrillicStage, BeWithMarkOneIsLeftAlone) {
  fet_[1] = StraightFet(50, 0, 90, 0);
  fet_[2] = StraightFet(50, 50, 90, 60);
  for (int strokes = 1; strokes <= 3; strokes++) {
    EXPECT_EQ(Run({0x411, 0x402, 0x40B, 0x41F}, strokes, 0x03), 0x411) << strokes;
    EXPECT_EQ(_unMinDist[0], 100) << strokes;
  }
}

TEST_F(CyrillicStage, LjePenaltiesByTheJoinsOfItsStrokes) {
  // Three strokes apart: 1000, the code kept; joined: nothing.
  fet_[0] = StraightFet(10, 0, 10, 100);
  fet_[1] = StraightFet(60, 0, 60, 60);
  fet_[2] = StraightFet(70, 0, 70, 60);
  EXPECT_EQ(Run({0x409, 0x40A}, 3, 0x01), 0x409);
  EXPECT_EQ(_unMinDist[0], 1100);
  fet_[1] = StraightFet(15, 5, 15, 60);
  fet_[2] = StraightFet(20, 0, 40, 60);
  EXPECT_EQ(Run({0x409, 0x40A}, 3, 0x01), 0x409);
  EXPECT_EQ(_unMinDist[0], 100);
  // Without its mark the row adds nothing.
  fet_[1] = StraightFet(60, 0, 60, 60);
  Run({0x459}, 3, 0x02);
  EXPECT_EQ(_unMinDist[0], 100);
  // Two strokes whose second starts far right of the first's end.
  fet_[1] = StraightFet(80, 0, 80, 60);
  Run({0x459}, 2, 0x01);
  EXPECT_EQ(_unMinDist[0], 600);
}

TEST_F(CyrillicStage, StraightPenaltyIsASixteenBitSum) {
  Run({0x415, 0x421}, 1, 0x01);
  EXPECT_EQ(_unMinDist[0], 600);
  Run({0x455}, 1, 0x01, 65300);
  EXPECT_EQ(_unMinDist[0], static_cast<uint16_t>(65300 + 500));
  Run({0x490}, 1, 0x00);
  EXPECT_EQ(_unMinDist[0], 100);
}

TEST_F(CyrillicStage, NjeAndLjeByTheStartsOfTheirStrokes) {
  // Two strokes starting together: the low nibble 9 (Њ becomes Љ).
  fet_[0] = StraightFet(20, 0, 20, 100);
  fet_[1] = StraightFet(25, 5, 80, 100);
  EXPECT_EQ(Run({0x40A, 0x409}, 2, 0x00), 0x409);
  EXPECT_EQ(Run({0x45A, 0x459}, 2, 0x00), 0x459);
  // Apart: the code stays.
  fet_[1] = StraightFet(60, 0, 60, 100);
  EXPECT_EQ(Run({0x40A, 0x409}, 2, 0x00), 0x40A);
}

TEST_F(CyrillicStage, KhaAndKaWithTwoStrokes) {
  // Two crossing diagonals are х; with mark 1 the second one's foot
  // (reaching the bottom) keeps Х against У.
  fet_[0] = StraightFet(0, 0, 100, 100);
  fet_[1] = StraightFet(100, 0, 0, 100);
  EXPECT_EQ(Run({0x425, 0x41A, 0x423}, 2, 0x01), 0x425);
  fet_[1] = StraightFet(100, 0, 50, 50);
  EXPECT_EQ(Run({0x425, 0x41A, 0x423}, 2, 0x01), 0x423);
  // Outside its stroke count the row changes nothing.
  EXPECT_EQ(Run({0x425, 0x41A, 0x423}, 1, 0x01), 0x425);
}

TEST_F(CyrillicStage, RowsOutsideTheirStrokeCountsChangeNothing) {
  struct Case {
    uint16_t top;
    int strokes, marks;
  } const cases[] = {
      {0x416, 2, 0x03}, {0x417, 2, 0x07}, {0x418, 2, 0x07}, {0x421, 2, 0x0F},
      {0x426, 2, 0x0F}, {0x427, 2, 0x1F}, {0x410, 1, 0x03}, {0x429, 2, 0x01},
      {0x434, 2, 0x03}, {0x4D8, 2, 0x01}, {0x42C, 3, 0x01}, {0x44E, 1, 0x7F},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Run({c.top, 0x43E, 0x41E}, c.strokes, c.marks), c.top) << std::hex << c.top;
    EXPECT_EQ(_unMinDist[0], 100) << std::hex << c.top;
  }
}

// The edge cases of the deciders themselves.
TEST_F(CyrillicStage, DeciderEdgeCases) {
  SetCands({0x436}, 100);
  _cvtData.nStroke = 1;
  EXPECT_EQ(pair_0409_from_040a(fet_), 0x436) << "one stroke";
  EXPECT_EQ(pair_043f_from_0440_2(fet_), 0x436) << "top neither п nor П";
  // A З whose point after the top lies lower than its foot.
  STROKEFET low[1] = {StraightFet(50, 0, 50, 100)};
  low[0].points[1] = KPOINTB{50, 90};
  low[0].points[2] = KPOINTB{50, 95};
  EXPECT_EQ(pair_0408_from_0417(low), 0x408);
  // The lowest resampled point is the first: no zigzag.
  SetResampled(0, {{10, 90}, {80, 10}, {10, 20}, {80, 30}, {10, 40}, {80, 50}, {10, 60}});
  EXPECT_EQ(IsZigzag(&_cvtData), 0);
  SetResampled(0, {{10, 10}, {80, 20}, {10, 30}, {80, 40}, {10, 50}, {80, 60}, {50, 90}, {50, 0}});
  EXPECT_EQ(IsZigzag(&_cvtData), 1);
  // Two points are too few for Ү.
  SetResampled(0, {{0, 0}, {50, 100}});
  EXPECT_EQ(confirm_04ae(&_cvtData), 0);
  SetResampled(0, {{0, 0}, {20, 50}, {50, 100}, {60, 50}, {100, 0}});
  EXPECT_EQ(confirm_04ae(&_cvtData), 1);
}

TEST_F(CyrillicStage, TwistOfTheLastStroke) {
  _cvtData.nStroke = 2;
  // A tail that runs back up to the left.
  SetResampled(1, {{0, 0}, {20, 20}, {40, 40}, {60, 60}, {80, 80}, {70, 70}, {90, 95}});
  EXPECT_EQ(IsTwist(&_cvtData), 1);
  SetResampled(1, {{0, 0}, {20, 20}, {40, 40}, {60, 60}, {80, 80}, {90, 90}, {100, 100}});
  EXPECT_EQ(IsTwist(&_cvtData), 0);
}

TEST_F(CyrillicStage, ShapeTestsOnFeaturePoints) {
  SetCands({0x456}, 100);
  _cvtData.nStroke = 1;
  static const STROKEFET stem[1] = {StraightFet(50, 0, 50, 100)};
  // A stem with a hook to the left at its foot.
  static const STROKEFET hook[1] = {MakeFet({{60, 0},
                                             {60, 10},
                                             {60, 20},
                                             {60, 30},
                                             {60, 40},
                                             {60, 50},
                                             {60, 60},
                                             {60, 70},
                                             {60, 80},
                                             {55, 95},
                                             {40, 100},
                                             {30, 90}})};
  EXPECT_EQ(pair_0406_from_0408(stem), 0x456) << "stem: і";
  EXPECT_EQ(pair_0406_from_0408(hook), 0x458) << "hook: ј";
  EXPECT_EQ(PAIR_confirm_Hs_1stk(&stem[0]), 1) << "a straight stroke fits";
  EXPECT_EQ(pair_042c_from_044a_1(stem), 0x42C) << "first step upright: Ь";
  // The M-shaped landmarks cannot be found on a straight stroke: the ink
  // deciders give their defaults.
  EXPECT_EQ(pair_0442_from_0448_1(&ink_, &_cvtData, stem, 0x448), 0x448);
  EXPECT_EQ(pair_0436_from_0448_1(&ink_, &_cvtData, stem, 0x436), 0x436);
  EXPECT_EQ(pair_0442_from_0436_1(&ink_, &_cvtData, stem, 0x442), 0x442);
  // No ink at all: the ink deciders cannot measure and keep their default.
  EXPECT_EQ(pair_0434_from_0443_1(&ink_, &_cvtData, stem, 0x443), 0x443);
}

// Rules that reach the point before P0 read the record's own bytes there:
// its point-byte count (low byte as x), never memory before the record.
TEST_F(CyrillicStage, PointBeforeTheFirstIsTheRecordsByteCount) {
  STROKEFET em[1] = {MakeFet({{30, 0},
                              {20, 20},
                              {25, 40},
                              {30, 60},
                              {35, 80},
                              {40, 100},
                              {45, 80},
                              {50, 60},
                              {55, 40},
                              {60, 20},
                              {65, 10},
                              {70, 5}})};
  em[0].pointBytes = 24;  // 24 - 20 <= 10: м
  EXPECT_EQ(pair_044f_from_043c_1(em), 0x43C);
  em[0].pointBytes = 60;
  EXPECT_EQ(pair_044f_from_043c_1(em), 0x44F);
}

// Three bottoms and tops written as one stroke, its ink the feature points
// themselves. With the point left of the second rise on the line from the
// third top to the second bottom, the т/ж ratio of step 3 would divide by
// a zero turn: the decider gives its default instead.
TEST_F(CyrillicStage, CollinearTurnGivesTheDefault) {
  std::vector<std::pair<int, int>> pts = {{0, 0},  {25, 50}, {45, 100}, {40, 50},
                                          {30, 0}, {40, 50}, {50, 100}, {60, 50},
                                          {70, 0}, {80, 50}, {90, 90},  {100, 100}};
  auto run = [&] {
    STROKEFET fet[1] = {MakeFet(pts)};
    Stroke s(pts.begin(), pts.end());
    const INKC ink = MakeInkC({s});
    for (int k = 0; k < 12; k++) _cvtData.stroke[0].srcIdx[k] = static_cast<int16_t>(k);
    _cvtData.nStroke = 1;
    return pair_0442_from_0436_1(&ink, &_cvtData, fet, 0x1234);
  };
  EXPECT_EQ(run(), 0x1234);
  pts[3] = {41, 50};  // off the line: the ratio is measured, and is a ж
  EXPECT_EQ(run(), 0x436);
}

}  // namespace
