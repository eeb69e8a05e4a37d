// The Greek pairwise stage and its deciders, on small feature-point and ink
// fixtures.
#include <gtest/gtest.h>
#include <math.h>

#include "decider_fixtures.h"
#include "hwr/deciders.h"
#include "hwr/features.h"
#include "hwr/greek_deciders.h"

using namespace hwr;

namespace {

// A one-stroke Z: the top bar, the diagonal back to the left, the foot.
STROKEFET LetterZ() {
  return MakeFet({{0, 0},
                  {33, 0},
                  {66, 0},
                  {100, 0},
                  {75, 25},
                  {50, 50},
                  {25, 75},
                  {0, 100},
                  {25, 100},
                  {50, 100},
                  {75, 100},
                  {100, 100}});
}

// A V: down to a sharp point and up again.
STROKEFET LetterV() {
  return MakeFet({{0, 0},
                  {10, 20},
                  {20, 40},
                  {30, 60},
                  {40, 80},
                  {50, 100},
                  {60, 80},
                  {70, 60},
                  {80, 40},
                  {90, 20},
                  {95, 10},
                  {100, 0}});
}

// A circle from its top, counter-clockwise on the screen, closed.
STROKEFET Circle() {
  std::vector<std::pair<int, int>> p;
  for (int i = 0; i < 12; i++) {
    const double a = M_PI / 2 + i * 2 * M_PI / 11;
    p.emplace_back(static_cast<int>(lround(50 + 50 * cos(a))),
                   static_cast<int>(lround(50 - 50 * sin(a))));
  }
  return MakeFet(p);
}

// A w: two rounded valleys.
STROKEFET LetterW() {
  return MakeFet({{0, 10},
                  {5, 60},
                  {15, 95},
                  {30, 80},
                  {45, 40},
                  {50, 35},
                  {55, 40},
                  {70, 80},
                  {85, 95},
                  {95, 60},
                  {100, 30},
                  {100, 10}});
}

class GreekStage : public StageTest {
 protected:
  uint16_t Run(std::initializer_list<uint16_t> cands, int strokes, int marks, int d0 = 100) {
    SetCands(cands, d0);
    _cModelInfo[0] = static_cast<uint16_t>(marks);
    _cvtData.nStroke = static_cast<uint8_t>(strokes);
    EXPECT_EQ(GreekPairWiseRecognition(&ink_, fet_), 1);
    return _ucMinModels[0];
  }
  INKC ink_{};
};

TEST_F(GreekStage, IsTheEnginesGreekStage) {
  EXPECT_EQ(kEngineDeciders.greek, &GreekPairWiseRecognition);
}

TEST_F(GreekStage, ZetaAndTauMeetOnlyAsTheTwoBest) {
  // A straight stroke is tau's stem; a zigzag is a zeta.
  fet_[0] = StraightFet(50, 0, 50, 100);
  EXPECT_EQ(Run({kGrCapZeta, kGrTau}, 1, 0), kGrTau);
  EXPECT_EQ(Run({kGrCapZeta, kGrCapIota}, 1, 0), kGrCapZeta);
  fet_[0] = LetterZ();
  EXPECT_EQ(Run({kGrTau, kGrCapZeta}, 1, 0), kGrCapZeta);
  EXPECT_EQ(Run({kGrTau, kGrIota}, 1, 0), kGrTau);
  // With mark 1 the iota test runs first; a foot that turns left is an iota.
  EXPECT_EQ(Run({kGrTau, kGrCapZeta}, 1, 0x01), kGrCapIota);
}

TEST_F(GreekStage, PenaltiesAddUpAndKeepTheCode) {
  // Eta with four strokes whose posts stand apart: both marks add 1000.
  fet_[1] = StraightFet(10, 0, 10, 100);
  fet_[2] = StraightFet(50, 0, 50, 100);
  fet_[3] = StraightFet(90, 0, 90, 100);
  EXPECT_EQ(Run({kGrCapEtaTonos, kGrCapEta}, 4, 0x06), kGrCapEtaTonos);
  EXPECT_EQ(_unMinDist[0], 2100);
  // A bar from the second post to the third, all straight: no penalty.
  fet_[2] = StraightFet(10, 50, 90, 50);
  fet_[3] = StraightFet(90, 0, 90, 100);
  Run({kGrCapEtaTonos}, 4, 0x02);
  EXPECT_EQ(_unMinDist[0], 100);
  // Sigma checked for its middle point: a straight stroke has none.
  fet_[0] = StraightFet(50, 0, 50, 100);
  EXPECT_EQ(Run({kGrCapSigma, kGrEpsilon}, 1, 0x01), kGrCapSigma);
  EXPECT_EQ(_unMinDist[0], 600);
  // The sum is 16 bits wide and wraps.
  Run({kGrCapSigma}, 1, 0x01, 65300);
  EXPECT_EQ(_unMinDist[0], static_cast<uint16_t>(65300 + 500));
}

TEST_F(GreekStage, OmicronMarksInTheirOrder) {
  // A vertical stroke from the top: forwards no sigma, reversed a sigma
  // (its end lies far above its start).
  fet_[0] = StraightFet(50, 0, 50, 100);
  EXPECT_EQ(Run({kGrCapOmicron}, 1, 0x08), kGrCapOmicron);
  EXPECT_EQ(Run({kGrCapOmicron}, 1, 0x18), kGrSigma);
  EXPECT_EQ(Run({kGrOmicron}, 1, 0x10), kGrSigma);
  // A sharp point is a delta, and a decided delta ends the case before the
  // reversed test.
  fet_[0] = LetterV();
  EXPECT_EQ(Run({kGrCapOmicron}, 1, 0x12), kGrCapDelta);
  EXPECT_EQ(Run({kGrOmicron}, 1, 0x02), kGrCapDelta);
}

TEST_F(GreekStage, CasesOutsideTheirStrokeCountsChangeNothing) {
  struct Case {
    uint16_t top;
    int strokes, marks;
  } const cases[] = {
      {kGrCapKappa, 3, 0x01}, {kGrKappa, 1, 0x01}, {kGrCapMu, 2, 0x03},   {kGrPi, 2, 0x01},
      {kGrCapPhi, 2, 0x01},   {kGrOmega, 2, 0x00}, {kGrXi, 2, 0x01},      {kGrCapDelta, 2, 0x01},
      {kGrAlpha, 3, 0x01},    {kGrEta, 2, 0x0F},   {kGrEpsilon, 2, 0x0F}, {0x3C6, 1, 0x7F},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Run({c.top, kGrCapOmicron}, c.strokes, c.marks), c.top) << std::hex << c.top;
    EXPECT_EQ(_unMinDist[0], 100) << std::hex << c.top;
  }
}

TEST(GreekDeciders, PairsUnderTwoNamesAnswerAlike) {
  const STROKEFET shapes[] = {Circle(),
                              LetterV(),
                              LetterW(),
                              LetterZ(),
                              StraightFet(0, 50, 100, 50),
                              StraightFet(50, 0, 50, 100)};
  for (const STROKEFET &s : shapes) {
    STROKEFET fet[2] = {s, s};
    EXPECT_EQ(pair_03cc_from_03cd(fet), pair_03cd_from_03cc(fet));
    EXPECT_EQ(pair_03ce_from_03cd(fet), pair_03cd_from_03ce(fet));
  }
}

TEST(GreekDeciders, ShapeTable) {
  _pcvtData = &_cvtData;
  SetCands({kGrCapOmicron}, 100);
  static const STROKEFET circle[1] = {Circle()};
  static const STROKEFET v[1] = {LetterV()};
  static const STROKEFET w[1] = {LetterW()};
  static const STROKEFET stem[1] = {StraightFet(50, 0, 50, 100)};
  static const STROKEFET slant[1] = {StraightFet(30, 0, 60, 100)};
  ExpectDeciders({
      {"round: omicron, not delta", pair_0394_from_03bf, circle, kGrCapOmicron},
      {"sharp point: delta", pair_0394_from_03bf, v, kGrCapDelta},
      {"closed: the top code, not delta", pair_03b4_from_03bf, circle, kGrCapOmicron},
      {"open from top to bottom: delta", pair_03b4_from_03bf, stem, kGrDelta},
      {"upright: iota", pair_03bd_from_03b9, stem, kGrIota},
      {"ends 30 apart: nu", pair_03bd_from_03b9, slant, kGrNu},
      {"rounded valleys: omega", pair_039d_from_03c9, w, kGrOmega},
      {"no valley: the top code", pair_039d_from_03c9, stem, kGrCapOmicron},
      {"a straight stroke is no epsilon", pair_03c4_from_03b5, stem, kGrTau},
      {"v: open, not omicron", pair_03bf_from_03c5, v, kGrUpsilon},
  });
}

TEST(GreekDeciders, UndefinedPointsKeepTheTopCode) {
  _pcvtData = &_cvtData;
  SetCands({kGrSigma}, 100);
  // Every point on the left edge: no rightmost point to search from.
  STROKEFET edge[1] = {StraightFet(0, 0, 0, 100)};
  EXPECT_EQ(pair_03bd_from_03c3(edge), kGrSigma);
  edge[0] = StraightFet(0, 0, 100, 0);
  EXPECT_EQ(pair_03bd_from_03c3(edge), kGrSigma);
  // A valley with no later crest: omega or Nu cannot be told.
  STROKEFET valley[1] = {LetterV()};
  SetCands({kGrOmega}, 100);
  EXPECT_EQ(pair_039d_from_03c9(valley), kGrOmega);
}

TEST(GreekDeciders, AlphaTonosNeedsItsSecondStroke) {
  _pcvtData = &_cvtData;
  SetCands({kGrCapEtaTonos}, 100);
  STROKEFET fet[2] = {StraightFet(20, 0, 20, 100), StraightFet(30, 0, 30, 100)};
  _cvtData.nStroke = 2;
  EXPECT_EQ(pair_0386_from_0389(fet), kGrCapAlphaTonos);
  fet[1] = StraightFet(60, 0, 60, 100);
  EXPECT_EQ(pair_0386_from_0389(fet), kGrCapEtaTonos);
  // One stroke: the record behind it belongs to another character.
  _cvtData.nStroke = 1;
  fet[1] = StraightFet(30, 0, 30, 100);
  EXPECT_EQ(pair_0386_from_0389(fet), kGrCapEtaTonos);
}

TEST(GreekDeciders, CurveCrossing) {
  const KPOINTB run[3] = {{0, 0}, {50, 100}, {100, 0}};
  const KPOINTB line[2] = {{0, 50}, {110, 50}};
  KPOINTB at{};
  ASSERT_EQ(vrkGetTwoCurveIntersect(run, 3, line, 2, &at), 1);
  EXPECT_EQ(at.y, 50);
  EXPECT_EQ(at.x, 25);  // the first segment of the run that crosses
  const KPOINTB high[2] = {{0, 120}, {110, 120}};
  EXPECT_EQ(vrkGetTwoCurveIntersect(run, 3, high, 2, &at), 0);
  EXPECT_EQ(vrkGetTwoCurveIntersect(run, 1, line, 2, &at), 0);
}

// The delta/sigma test searches the ink between the places its feature
// points came from, all inside stroke 0: what follows the stroke (another
// stroke, the box fields behind the source indexes) never changes it.
TEST(GreekDeciders, DeltaSigmaSearchesStayInStrokeZero) {
  _pcvtData = &_cvtData;
  _cvtData = ENGDATA{};
  _cvtData.nStroke = 2;
  _cvtData.box.width = _cvtData.box.height = _cvtData.box.size = 100;
  // A sigma: a circle from its top and a tail to the right at the top, 36
  // ink points; the top lies late in the first few feature points.
  Stroke s0;
  for (int i = 0; i < 30; i++) {
    const double a = M_PI / 2 + i * 2 * M_PI / 29;
    s0.emplace_back(static_cast<int>(50 + 40 * cos(a)), static_cast<int>(60 - 40 * sin(a)));
  }
  for (int i = 1; i <= 6; i++) s0.emplace_back(50 + 8 * i, 20);
  for (int k = 0; k < 12; k++) _cvtData.stroke[0].srcIdx[k] = static_cast<int16_t>(k * 35 / 11);
  const INKC a = MakeInkC({s0, Line(0, 0, 4, 4, 20)});
  const int want = pair_03b4_from_03c3(&a, &_cvtData, kGrSigma);
  EXPECT_TRUE(want == kGrSigma || want == kGrDelta);
  const INKC b = MakeInkC({s0, Line(100, 100, -4, -4, 20)});
  _cvtData.stroke[0].box = ENGBOX{-300, -300, 300, 300, 0, 0, 1, 1, 1};
  EXPECT_EQ(pair_03b4_from_03c3(&b, &_cvtData, kGrSigma), want);
  // Source indexes past the stroke's end are read at its last point.
  for (int k = 6; k < 12; k++) _cvtData.stroke[0].srcIdx[k] = 500;
  const int clamped = pair_03b4_from_03c3(&b, &_cvtData, kGrSigma);
  EXPECT_TRUE(clamped == kGrSigma || clamped == kGrDelta);
  // No ink: undecided.
  const INKC none{};
  EXPECT_EQ(pair_03b4_from_03c3(&none, &_cvtData, kGrDelta), kGrDelta);
}

}  // namespace
