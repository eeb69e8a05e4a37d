// The Latin branch of the pairwise stage and the accent shape pairs, on
// small feature-point fixtures and engine-data boxes.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include "decider_fixtures.h"
#include "hwr/accents.h"
#include "hwr/api_state.h"
#include "hwr/base_letters.h"
#include "hwr/deciders.h"
#include "hwr/euro_ranges.h"
#include "hwr/features.h"
#include "hwr/latin_deciders.h"

using namespace hwr;

namespace {

// The languages that use every one of the codes.
uint32_t LangsOf(std::initializer_list<uint16_t> codes) {
  uint32_t m = 0xFFFFFFFFu;
  for (uint16_t c : codes) m &= FindEuroCode(c)->latinMask;
  return m;
}
// A caret: up to a peak in the middle and down again; a vee the other way.
STROKEFET Caret() {
  std::vector<std::pair<int, int>> p;
  for (int k = 0; k < 12; k++) p.emplace_back(k * 100 / 11, 5 + 5 * abs(2 * k - 11));
  return MakeFet(p);
}

STROKEFET Vee() {
  std::vector<std::pair<int, int>> p;
  for (int k = 0; k < 12; k++) p.emplace_back(k * 100 / 11, 65 - 5 * abs(2 * k - 11));
  return MakeFet(p);
}

STROKEFET Ring() {
  std::vector<std::pair<int, int>> p;
  for (int i = 0; i < 12; i++) {
    const double a = M_PI / 2 + i * 2 * M_PI / 11;
    p.emplace_back(static_cast<int>(lround(50 + 40 * cos(a))),
                   static_cast<int>(lround(50 - 40 * sin(a))));
  }
  return MakeFet(p);
}

class LatinBranch : public ::testing::Test {
 protected:
  void SetUp() override {
    _pcvtData = &_cvtData;
    _cvtData = ENGDATA{};
    for (STROKEFET &f : fet_) f = StraightFet(50, 0, 50, 100);
    saved_ = _rtWritingArea;
  }
  void TearDown() override { _rtWritingArea = saved_; }
  // Stroke k's box in ink units.
  void Box(int k, int left, int top, int right, int bottom) {
    ENGBOX &b = _cvtData.stroke[k].box;
    b = ENGBOX{};
    b.left = static_cast<int16_t>(left);
    b.top = static_cast<int16_t>(top);
    b.right = static_cast<int16_t>(right);
    b.bottom = static_cast<int16_t>(bottom);
    SetBoxDerived(&b);
  }
  uint16_t Run(std::initializer_list<uint16_t> cands, int strokes, int marks) {
    SetCands(cands, 100);
    _cModelInfo[0] = static_cast<uint16_t>(marks);
    _cvtData.nStroke = static_cast<uint8_t>(strokes);
    EXPECT_EQ(Eng_Latin1_EX_PairWiseRecognition(&ink_, fet_, &rc_), 1);
    return _ucMinModels[0];
  }
  VRKRC rc_{};
  INKC ink_{};
  STROKEFET fet_[kMaxFetStrokes];
  KRECT saved_{};
};

TEST_F(LatinBranch, IsTheEnginesLatinStage) {
  EXPECT_EQ(kEngineDeciders.latin1, &Eng_Latin1_EX_PairWiseRecognition);
}

TEST_F(LatinBranch, AsciiDecisionClearsTheMarks) {
  // A stroke-L whose first stroke is a plain stem reads as t; the marks of
  // the Ł template mean nothing to the t.
  rc_.latinLang = LangsOf({0x141});
  fet_[1] = StraightFet(20, 40, 80, 40);
  EXPECT_EQ(Run({0x141, 't'}, 2, 0x41), 't');
  EXPECT_EQ(_cModelInfo[0], 0);
  // Without the mark the case does not apply.
  EXPECT_EQ(Run({0x141, 't'}, 2, 0x40), 0x141);
  EXPECT_EQ(_cModelInfo[0], 0x40);
}

TEST_F(LatinBranch, LettersTheLanguagesDoNotUseAreRefused) {
  // ĺ with a dot for its mark: an i, always admitted.
  rc_.latinLang = LangsOf({0x13A});
  fet_[0] = StraightFet(50, 0, 51, 1);
  fet_[1] = StraightFet(50, 30, 50, 100);
  Box(0, 50, 0, 51, 1);
  Box(1, 40, 30, 60, 100);
  EXPECT_EQ(Run({0x13A}, 2, 0), 'i');
  // í against ĺ by size; ĺ refused by a language without it.
  fet_[0] = StraightFet(60, 0, 40, 20);
  Box(0, 40, 0, 60, 20);
  Box(1, 45, 24, 55, 34);
  _rtWritingArea = KRECT{0, 0, 100, 14};
  rc_.latinLang = LangsOf({0xED, 0x13A});
  EXPECT_EQ(Run({0xED}, 2, 0), 0x13A);
  _rtWritingArea = KRECT{0, 0, 100, 99};
  EXPECT_EQ(Run({0x13A}, 2, 0), 0xED);
  _rtWritingArea = KRECT{0, 0, 100, 14};
  rc_.latinLang = LangsOf({0xED}) & ~LangsOf({0x13A});
  ASSERT_NE(rc_.latinLang, 0u);
  EXPECT_EQ(Run({0xED}, 2, 0), 0xED);
}

TEST_F(LatinBranch, ThornCases) {
  // Two strokes, mark 2, no closed bowl: the second code.
  rc_.latinLang = LangsOf({0xFE});
  fet_[1] = StraightFet(50, 10, 90, 50);
  EXPECT_EQ(Run({0xFE, 'p'}, 2, 0x02), 'p');
  EXPECT_EQ(Thorn_Pairwise(0xFE, 3, 0x07, fet_), 0xFE);
  // One stroke from top to bottom passes all three deciders: the last
  // answer stands.
  EXPECT_EQ(Thorn_Pairwise(0xFE, 1, 0x01, fet_), 'D');
  EXPECT_EQ(Thorn_Pairwise(0xFE, 1, 0x07, fet_), 'p');
}

TEST_F(LatinBranch, LWithMarkNeedsTwoStrokes) {
  rc_.latinLang = LangsOf({0x139, 0x13D});
  EXPECT_EQ(Run({0x139, 0x13D}, 3, 0x7F), 0x139);
  EXPECT_EQ(LatinExAPairWiseRecognition(&rc_, &ink_, fet_), 1);
  EXPECT_EQ(_ucMinModels[0], 0x139);
}

TEST_F(LatinBranch, DieresisAgainstDoubleAcuteBySize) {
  rc_.latinLang = LangsOf({0xFC, 0x171});
  ASSERT_NE(rc_.latinLang, 0u);
  fet_[0] = StraightFet(30, 0, 31, 1);
  fet_[1] = StraightFet(70, 0, 71, 1);
  fet_[2] = StraightFet(50, 30, 50, 100);
  Box(0, 30, 0, 34, 4);
  Box(1, 70, 0, 74, 4);
  Box(2, 20, 30, 80, 130);
  EXPECT_EQ(Run({0xFC}, 3, 0), 0xFC);
  Box(1, 70, 0, 100, 25);  // larger than a fifth of the body
  EXPECT_EQ(Run({0xFC}, 3, 0), 0x171);
  rc_.latinLang = LangsOf({0xFC}) & ~LangsOf({0x171});
  EXPECT_EQ(Run({0xFC}, 3, 0), 0xFC);
  // Two strokes: not examined.
  rc_.latinLang = LangsOf({0xFC, 0x171});
  EXPECT_EQ(Run({0xFC}, 2, 0), 0xFC);
}

TEST_F(LatinBranch, APointForAnAccentIsADot) {
  rc_.latinLang = LangsOf({0xE9, 0x117});
  ASSERT_NE(rc_.latinLang, 0u);
  fet_[0] = StraightFet(50, 0, 50, 1);
  fet_[1] = StraightFet(50, 40, 50, 100);
  Box(0, 50, 0, 51, 1);
  Box(1, 30, 40, 70, 100);
  EXPECT_EQ(Run({0xE9}, 2, 0), 0x117);
  // The languages without the dotted letter: the acute trials go on.
  rc_.latinLang = LangsOf({0xE9}) & ~LangsOf({0x117});
  ASSERT_NE(rc_.latinLang, 0u);
  EXPECT_NE(Run({0xE9}, 2, 0), 0x117);
}

TEST_F(LatinBranch, BaseLettersUnderTheAccent) {
  // ò whose body's start lies high (mark 8) is an è; with mark 4 as well
  // the body's end decides for G, which overrides it.
  rc_.latinLang = LangsOf({0xF2, 0xE8});
  ASSERT_NE(rc_.latinLang, 0u);
  fet_[0] = StraightFet(40, 0, 60, 10);
  fet_[1] = StraightFet(50, 30, 50, 100);
  Box(0, 40, 0, 60, 10);
  Box(1, 30, 30, 70, 100);
  EXPECT_EQ(Run({0xF2}, 2, 0x08), 0xE8);
  EXPECT_NE(Run({0xF2}, 2, 0x0C), 0xE8);
  // Written in one stroke, accent and letter together: not examined.
  EXPECT_EQ(Run({0xF2}, 1, 0x08), 0xF2);
}

TEST(BaseLetters, NewBaseTakesTheMostAlikeAccent) {
  _pcvtData = &_cvtData;
  VRKRC rc{};
  // n has no dieresis; the first accent of the dieresis order that it has
  // is the tilde.
  rc.latinLang = LangsOf({0xFC, 0xF1});
  ASSERT_NE(rc.latinLang, 0u);
  SetCands({0xFC}, 100);
  EXPECT_EQ(ChangeBaseByRegion(&rc, 13), 1);
  EXPECT_EQ(_ucMinModels[0], 0xF1);
  rc.latinLang = LangsOf({0xFC}) & ~LangsOf({0xF1});
  SetCands({0xFC}, 100);
  ChangeBaseByRegion(&rc, 13);
  EXPECT_NE(_ucMinModels[0], 0xF1);
}

TEST(BaseLetters, BodyLeavesOutExactlyTheMarks) {
  // Mark, body, mark: the body keeps the stroke written between the marks.
  const STROKEFET fet[3] = {StraightFet(30, 0, 31, 1), StraightFet(50, 20, 50, 100),
                            StraightFet(70, 0, 71, 1)};
  STROKEFET body[kMaxBodyStrokes];
  ASSERT_EQ(ExtractBody(fet, 3, 0, 2, body), 1);
  EXPECT_GT(body[0].points[11].y, 95);
  EXPECT_EQ(body[0].points[0].y, 0);  // re-normalised over its own box
  EXPECT_EQ(body[1].points[0].x, 0);  // the rest zeroed
  EXPECT_EQ(ExtractBody(fet, 3, 0, 0, body), 2);
  EXPECT_EQ(ExtractBody(fet, 1, 0, 0, body), 0);
}

TEST(BaseLetters, RFromLGivesItsCodeOnAFlatLeg) {
  // A leg along the bottom: no slope to measure the r's arm against.
  const STROKEFET flat[1] = {MakeFet({{0, 80},
                                      {10, 80},
                                      {20, 80},
                                      {30, 80},
                                      {40, 80},
                                      {50, 80},
                                      {60, 80},
                                      {70, 70},
                                      {80, 60},
                                      {90, 50},
                                      {95, 45},
                                      {100, 40}})};
  EXPECT_EQ(pair_r_from_L(flat, 'x'), 'x');
  // A stem straight down and a foot to the right: an L.
  const STROKEFET ell[1] = {MakeFet({{0, 0},
                                     {0, 20},
                                     {0, 40},
                                     {0, 60},
                                     {0, 80},
                                     {0, 100},
                                     {20, 100},
                                     {40, 100},
                                     {60, 100},
                                     {80, 100},
                                     {90, 100},
                                     {100, 100}})};
  EXPECT_EQ(pair_r_from_L(ell, 'x'), 'L');
}

// The stages in their order: each sees the top code the one before left.
std::vector<std::pair<char, uint16_t>> g_stageCalls;
uint16_t g_baseMovesTo = 0;
void SpyBase(STROKEFET *, const VRKRC *, uint16_t marks) {
  g_stageCalls.push_back({'b', _ucMinModels[0]});
  EXPECT_EQ(marks, _cModelInfo[0]);
  if (g_baseMovesTo != 0) _ucMinModels[0] = g_baseMovesTo;
}
void SpyCedilla(const VRKRC *, STROKEFET *) {
  g_stageCalls.push_back({'c', _ucMinModels[0]});
}

TEST_F(LatinBranch, StagesRunInTheirOrder) {
  g_latinStages = LatinStages{SpyBase, SpyCedilla};
  rc_.latinLang = 0x7FBF7FFF;
  struct Case {
    uint16_t top;
    uint16_t baseMovesTo;
    std::vector<std::pair<char, uint16_t>> calls;
  } const cases[] = {
      {'e', 0, {}},              // not an accented letter
      {0xE9, 0, {{'b', 0xE9}}},  // accented: base stage
      {0xE7, 0, {{'c', 0xE7}}},  // marked below, no accent above
      {0x105, 0, {{'c', 0x105}}},
      {0xE1, 0x105, {{'b', 0xE1}, {'c', 0x105}}},  // the cedilla stage sees the new base
      {0x141, 0, {}},                              // Ł: neither
  };
  for (const Case &c : cases) {
    g_stageCalls.clear();
    g_baseMovesTo = c.baseMovesTo;
    Run({c.top}, 2, 0x10);
    EXPECT_EQ(g_stageCalls, c.calls) << std::hex << c.top;
  }
  g_latinStages = kLatinStages;
}

TEST_F(LatinBranch, CedillaCases) {
  // Dot first, body second: no stroke follows the lowest one, į stays.
  rc_.latinLang = LangsOf({0x12F});
  fet_[0] = StraightFet(50, 0, 51, 1);
  fet_[1] = StraightFet(50, 30, 50, 100);
  fet_[2] = MakeFet({{50, 0},
                     {50, 20},
                     {50, 40},
                     {50, 60},
                     {50, 80},
                     {50, 90},
                     {50, 95},
                     {50, 100},
                     {45, 100},
                     {40, 95},
                     {38, 90},
                     {40, 85}});
  SetCands({0x12F}, 100);
  _cvtData.nStroke = 2;
  EXPECT_EQ(pair_i_from_12f_2(fet_), 0x12F);
  // Two-stroke ą with marks 2 and 4: the mark-size test has the last word
  // (a mark whose foot is level with the body's: a plain a).
  rc_.latinLang = LangsOf({0x105});
  fet_[0] = StraightFet(50, 0, 50, 100);
  fet_[1] = StraightFet(60, 90, 70, 100);
  EXPECT_EQ(Run({0x105}, 2, 0x06), 'a');
  EXPECT_EQ(_cModelInfo[0], 0);
  // Ķ against Ŗ needs three strokes.
  rc_.latinLang = LangsOf({0x137, 0x156});
  EXPECT_EQ(Run({0x137}, 2, 0x02), 0x137);
  // ç read as ą is refused by languages without ą.
  rc_.latinLang = LangsOf({0xE7}) & ~LangsOf({0x105});
  ASSERT_NE(rc_.latinLang, 0u);
  EXPECT_EQ(Run({0xE7}, 2, 0x01), 0xE7);
}

TEST(AccentPairs, ShapeDeciders) {
  const STROKEFET flat[1] = {StraightFet(0, 50, 100, 50)};
  const STROKEFET slash[1] = {StraightFet(80, 0, 20, 60)};
  const STROKEFET backslash[1] = {StraightFet(20, 0, 80, 60)};
  const STROKEFET caret[1] = {Caret()};
  const STROKEFET vee[1] = {Vee()};
  const STROKEFET ring[1] = {Ring()};
  struct Case {
    const char *name;
    int (*decider)(const STROKEFET *, int);
    const STROKEFET *fet;
    int want;
  } const cases[] = {
      {"flat: macron, not acute", pair_macron_from_acute, flat, kAccentMacron},
      {"slash: acute, not macron", pair_acute_from_macron, slash, kAccentAcute},
      {"flat: macron, not acute", pair_acute_from_macron, flat, kAccentMacron},
      {"backslash: grave, not macron", pair_grave_from_macron, backslash, kAccentGrave},
      {"slash drawn down-left: acute", pair_acute_from_grave, slash, kAccentAcute},
      {"caret: circumflex", pair_circumflex_from_macron, caret, kAccentCircumflex},
      {"flat: macron, not circumflex", pair_circumflex_from_macron, flat, kAccentMacron},
      {"flat: macron, not caron", pair_macron_from_caron, flat, kAccentMacron},
      {"vee: caron", pair_macron_from_caron, vee, kAccentCaron},
      {"vee: caron, not circumflex", pair_caron_from_circumflex, vee, kAccentCaron},
      {"caret: circumflex, not caron", pair_caron_from_circumflex, caret, kAccentCircumflex},
      {"closed: ring", pair_ring_from_caron, ring, kAccentRing},
      {"open vee: caron, not ring", pair_ring_from_caron, vee, kAccentCaron},
      {"straight: acute, not caron", pair_caron_from_acute, slash, kAccentAcute},
      {"ring without a caret: ring", pair_circumflex_from_ring, ring, kAccentRing},
      {"caret: circumflex, not ring", pair_circumflex_from_ring, caret, kAccentCircumflex},
      {"straight: acute, not circumflex", pair_circumflex_from_acute, slash, kAccentAcute},
  };
  for (const Case &c : cases) EXPECT_EQ(c.decider(c.fet, 0), c.want) << c.name;
}

TEST(AccentPairs, ShapeOfOneStroke) {
  const AccentShape flat = GetAccentShapeInfo(StraightFet(0, 50, 100, 50));
  EXPECT_EQ(flat.angle, 0);
  EXPECT_EQ(flat.depth, 0);
  EXPECT_EQ(flat.bow, 0);
  const AccentShape caret = GetAccentShapeInfo(Caret());
  EXPECT_EQ(caret.bow, 5);
  EXPECT_GT(caret.depth, 40);
  EXPECT_EQ(GetFeatureMaxSize(Caret()), 101);
  EXPECT_EQ(GetFeatureMaxSize(StraightFet(5, 5, 5, 5)), 1);
  EXPECT_EQ(GetDoubleAccentCode(23, 0), 0xFC);
  EXPECT_EQ(GetDoubleAccentCode(23, 1), 0x171);
  EXPECT_EQ(GetDoubleAccentCode(1, 1), 0);
}

TEST(LatinCurve, BowAndSide) {
  const STROKEFET caret = Caret(), vee = Vee(), flat = StraightFet(0, 50, 100, 50);
  int depth = 0, index = 0, side = 0;
  ASSERT_EQ(GetCurveInfo(caret.points, 0, 11, &depth, &index, &side), 1);
  EXPECT_EQ(index, 5);
  const int caretSide = side;
  ASSERT_EQ(GetCurveInfo(vee.points, 0, 11, &depth, &index, &side), 1);
  EXPECT_NE(side, caretSide);
  // No side to a straight run, no room between the ends, no outputs.
  EXPECT_EQ(GetCurveInfo(flat.points, 0, 11, &depth, &index, &side), 0);
  EXPECT_EQ(GetCurveInfo(caret.points, 4, 5, &depth, &index, &side), 0);
  EXPECT_EQ(GetCurveInfo(caret.points, 0, 11, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(GetCurveInfo(nullptr, 0, 11, &depth, &index, &side), 0);
}

TEST(LatinLetters, MarkedLetters) {
  for (uint16_t c : {0xC7, 0x105, 0x12F, 0x163, 0x173}) EXPECT_EQ(HasLatinCedilla(c), 1) << c;
  for (uint16_t c : {0x123, 0x63, 0xC8, 0x174}) EXPECT_EQ(HasLatinCedilla(c), 0) << c;
}

}  // namespace
