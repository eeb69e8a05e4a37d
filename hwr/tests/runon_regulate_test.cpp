// The run-on regulators on fixtures of 1 to 4 strokes: crossing and
// touching strokes confirmed, stacked loops made an 8, bars beside other
// strokes penalised, marks flagged with the paths that took them as
// letters cancelled, quotes and commas by size and position; and the shape
// tests and tables they read.
#include "hwr/runon_regulate.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine_fixture.h"
#include "hwr/api_state.h"
#include "hwr/features.h"
#include "hwr/onechar.h"
#include "hwr/preprocess.h"
#include "hwr/runon.h"
#include "ink_builder.h"

using namespace hwr;

namespace {

Stroke VBar(int x, int y0, int y1) {
  return Line(x, y0, 0, (y1 - y0) / 10, 11);
}
Stroke HBar(int x0, int x1, int y) {
  return Line(x0, y, (x1 - x0) / 10, 0, 11);
}
Stroke Loop(int x, int y, int r) {
  return Stroke{{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}, {x, y - r + 1}};
}

class RegulateTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RUNON_AllocResult();
    RUNON_InitResult(0, kRunOnRows - 1);
    for (int16_t &f : _runonDiacritic) f = 0;
    _pcvtData = &_cvtData;
    ctx_ = VRKRC{};
    ctx_.nCand = 5;
    ctx_.recMode = RM_LETTERS;
  }
  void TearDown() override {
    _rtWritingArea = KRECT{0, 0, 100, 100};
    EngineTest::TearDown();
  }

  // The run of strokes [e - k, e] of the word with best candidate (c, d)
  // and a second one; engine data and features as recognition leaves them.
  void Prepare(const std::vector<Stroke> &word, int e, int k, uint16_t c, int d) {
    ink_ = MakeInk(word);
    ASSERT_TRUE(Ink2InkC2(&ink_, e - k, e + 1, &_udInkC));
    ASSERT_TRUE(Ink2engData(&ctx_, &_udInkC, &_cvtData));
    GetFeature(&_cvtData, _pFet);
    for (RUNONPATH &r : _curRes) r.code = kNoCode, r.dist = kNoMatch;
    _curRes[0].code = c;
    _curRes[0].dist = d;
    _curRes[1].code = 'z';
    _curRes[1].dist = d + 100;
    run_ = RUNONRUN{};
    run_.e = e;
    run_.k = k;
    run_.prevCode = ' ';
    run_.wordHeight = RUNON_GetMaxHeight(&ink_);
  }

  // Row of the paths that end at stroke e: its best path gets the string.
  void PathEndingAt(int e, std::vector<uint16_t> codes, int32_t dist = 300) {
    RUNONPATH &p = *_pppRes[e < kRunOnRows - 1 ? e : kRunOnRows - 1][0];
    p = RUNONPATH{};
    for (size_t i = 0; i < codes.size(); i++) p.codes[i] = codes[i], p.strokes[i] = 1;
    p.dist = dist;
  }

  VRKRC ctx_{};
  VRKINK ink_{};
  RUNONRUN run_{};
};

}  // namespace

TEST(RunOnShapes, OverlapGapsAndTables) {
  struct Rate {
    int a1, b1, a2, b2, rate;
  } rates[] = {{0, 9, 10, 19, 0}, {0, 9, 5, 14, 50},       {0, 99, 20, 29, 100},
               {0, 9, 9, 30, 10}, {0, 999, 500, 1999, 50}, {0, 9999, 5000, 19999, 50},
               {0, 10, -5, 2, 37}};
  for (const Rate &r : rates) {
    EXPECT_EQ(RUNON_GetOverlapRate(r.a1, r.b1, r.a2, r.b2), r.rate) << r.a1 << " " << r.b2;
  }
  const KRECT top{0, 0, 20, 18}, bottom{22, 2, 22, 40}, beside{22, 30, 50, 40};
  EXPECT_EQ(RUNON_IsOverlapVertical(&top, &bottom), 1);
  EXPECT_EQ(RUNON_IsOverlapVertical(&top, &beside), 0);
  const VRKINK ink = MakeInk({VBar(0, 0, 40), VBar(10, 0, 40), VBar(40, 0, 40)});
  EXPECT_EQ(Get2strokeGap(&ink, 0, 1), 9);
  EXPECT_EQ(Get2strokeGap(&ink, 1, 1), 0);
  EXPECT_EQ(Get2strokeGap(&ink, -1, 1), 32767);
  EXPECT_EQ(Get2strokeGap(&ink, 0, 3), 32767) << "an index equal to the stroke count";
  EXPECT_EQ(RUNON_HasExternalConnection(1, 0, &ink, 8), 1);
  EXPECT_EQ(RUNON_HasExternalConnection(1, 0, &ink, 7), 0);
  EXPECT_EQ(RUNON_HasExternalConnection(2, 0, &ink, 28), 1);
  int rows = 0;
  while (CyrilDecisionInfo[rows].code != kNoCode) rows++;
  EXPECT_EQ(rows, 9);
  rows = 0;
  while (_latinCedilla[rows][0] != 0) rows++;
  EXPECT_EQ(rows, kLatinCedillaPairs);
  EXPECT_EQ(RUNON_GetPossibility(RUNON_GetDecisionInfo(0x411, 2), 4), 2);
  EXPECT_EQ(RUNON_GetPossibility(RUNON_GetDecisionInfo(0x411, 2), 5), 1);
  EXPECT_EQ(RUNON_GetPossibility(RUNON_GetDecisionInfo(0x402, 2), 4), 0);
  EXPECT_EQ(RUNON_GetDecisionInfo(0x411, 3), nullptr);
  EXPECT_EQ(RUNON_GetMaxUmlautNum(0x3B9), 3);
  EXPECT_EQ(RUNON_GetMaxUmlautNum(0x435), 2);
  EXPECT_EQ(RUNON_GetMaxUmlautNum(0x438), 1);
  EXPECT_EQ(RUNON_GetMaxUmlautNum('a'), 0);
  EXPECT_EQ(RUNON_IsUmlautChar(0x3AC), 1);
  EXPECT_EQ(RUNON_IsUmlautChar(0x439), 1);
  EXPECT_EQ(RUNON_IsUmlautChar(0x438), 0);
  // Ш and ш: the parts must be read in the order of the variant.
  struct Comp {
    uint16_t prev, cur, code, info;
    int ok;
  } comps[] = {{0x441, 0x438, 0x448, 0x100, 1}, {0x438, 0x441, 0x448, 0x100, 0},
               {0x438, 0x441, 0x428, 0x200, 1}, {0x441, 0x441, 0x428, 0x200, 0},
               {0x441, 0x441, 0x428, 0, 1},     {0x441, 0x441, 0x430, 0x100, 1}};
  for (const Comp &c : comps) {
    EXPECT_EQ(RUNON_CyrillicIsCompositable(c.prev, c.cur, c.code, c.info), c.ok) << c.info;
  }
}

TEST_F(RegulateTest, AlphanumericRules) {
  struct Case {
    const char *what;
    std::vector<Stroke> word;
    int e, k;
    uint16_t c;
    int d;
    int32_t want;
  } cases[] = {
      {"a t whose bar crosses its stem", {VBar(20, 0, 40), HBar(0, 40, 10)}, 1, 1, 't', 500, 32},
      {"a t whose bar misses the stem", {VBar(20, 0, 40), HBar(30, 60, 10)}, 1, 1, 't', 500, 500},
      {"a t too poor to confirm", {VBar(20, 0, 40), HBar(0, 40, 10)}, 1, 1, 't', 1100, 1100},
      {"a D whose bow starts at the stem", {VBar(0, 0, 40), Loop(10, 20, 12)}, 1, 1, 'D', 600, 32},
      {"a D whose bow is apart", {VBar(0, 0, 40), Loop(30, 20, 12)}, 1, 1, 'D', 600, 600},
      {"an X of two crossing strokes",
       {Line(0, 0, 4, 4, 11), Line(40, 0, -4, 4, 11)},
       1,
       1,
       'X',
       700,
       32},
      {"one stroke is never crossed", {VBar(20, 0, 40)}, 0, 0, 't', 500, 500},
  };
  for (const Case &c : cases) {
    Prepare(c.word, c.e, c.k, c.c, c.d);
    RUNON_AlnumDistRegulation(&ctx_, &_udInkC, &run_);
    EXPECT_EQ(_curRes[0].dist, c.want) << c.what;
    EXPECT_EQ(_curRes[1].dist, c.d + 100) << c.what << ": the others stay";
  }
  // A 0 over a 0: the pair is an 8.
  Prepare({Loop(20, 10, 9), Loop(20, 32, 10)}, 1, 1, 'B', 900);
  run_.prevCode = '0';
  run_.prevSingleCode = '0';
  run_.prevSingleBox = KRECT{1, 11, 29, 19};
  run_.singleBox = KRECT{22, 10, 30, 42};
  RUNON_AlnumDistRegulation(&ctx_, &_udInkC, &run_);
  EXPECT_EQ(_curRes[0].code, '8');
  EXPECT_EQ(_curRes[0].dist, 32);
  EXPECT_EQ(_curRes[1].code, 'B') << "the old best moves behind";
}

TEST_F(RegulateTest, BarsBesideOtherStrokes) {
  // A lone bar with a stroke within H / 20 + 1 is a piece of that letter.
  struct Case {
    const char *what;
    uint32_t latin, euro;
    uint16_t c;
    int neighbourX;
    int32_t want;
  } cases[] = {
      {"Latin l touching", 0x1, 0, 'l', 31, 600},
      {"Latin l apart", 0x1, 0, 'l', 60, 300},
      {"Latin I at the gap's edge", 0x1, 0, 'I', 34, 600},
      {"Latin I beyond it", 0x1, 0, 'I', 35, 300},
      {"Cyrillic і touching", 0, 0x1, 0x456, 31, 700},
      {"Cyrillic і apart", 0, 0x1, 0x456, 60, 300},
      {"Greek ι touching", 0, 0x4, 0x3B9, 31, 600},
  };
  for (const Case &c : cases) {
    ctx_.latinLang = c.latin;
    ctx_.euroLang = c.euro;
    Prepare({VBar(30, 0, 40), VBar(c.neighbourX, 0, 40)}, 0, 0, c.c, 300);
    RUNON_Regulate(&ctx_, &_udInkC, &ink_, &run_);
    EXPECT_EQ(_curRes[0].dist, c.want) << c.what;
  }
  // A letter of one short stroke in a tall word is a piece too.
  ctx_.latinLang = 0x1;
  ctx_.euroLang = 0;
  Prepare({VBar(0, 0, 80), HBar(20, 30, 40)}, 1, 0, 'c', 300);
  RUNON_LatinDistRegulation(&ctx_, &ink_, &run_);
  EXPECT_EQ(_curRes[0].dist, 900);
}

TEST_F(RegulateTest, MarksAreFlaggedAndTheirPathsCancelled) {
  ctx_.euroLang = 0x1;
  // The mark of й written first, then и below it; the mark alone was
  // taken as a letter ending at stroke 0.
  const std::vector<Stroke> word = {HBar(8, 18, 0), Line(0, 10, 2, 3, 11)};
  PathEndingAt(0, {'-'});
  _pppRes[0][1]->codes[0] = '-';
  _pppRes[0][1]->strokes[0] = 1;
  _pppRes[0][1]->dist = 400;
  Prepare(word, 1, 0, 0x438, 300);
  RUNON_ConfirmUmlautChar(&ctx_, &_udInkC, &ink_, &run_);
  EXPECT_EQ(_runonDiacritic[0], 1);
  EXPECT_EQ(_pppRes[0][0]->dist, kFreshDist) << "paths through the mark alone are gone";
  EXPECT_EQ(_pppRes[0][1]->dist, kFreshDist);
  // Written after the letter, the mark is flagged for the strokes to come.
  for (int16_t &f : _runonDiacritic) f = 0;
  Prepare({Line(0, 10, 2, 3, 11), HBar(8, 18, 0)}, 0, 0, 0x438, 300);
  RUNON_ConfirmUmlautChar(&ctx_, &_udInkC, &ink_, &run_);
  EXPECT_EQ(_runonDiacritic[1], 1);
  // A stroke beside the letter is no mark; the whole word is never looked at.
  for (int16_t &f : _runonDiacritic) f = 0;
  Prepare({Line(0, 10, 2, 3, 11), VBar(40, 10, 40)}, 0, 0, 0x438, 300);
  RUNON_ConfirmUmlautChar(&ctx_, &_udInkC, &ink_, &run_);
  EXPECT_EQ(_runonDiacritic[1], 0);
  Prepare({HBar(8, 18, 0), Line(0, 10, 2, 3, 11)}, 1, 1, 0x438, 300);
  RUNON_ConfirmUmlautChar(&ctx_, &_udInkC, &ink_, &run_);
  EXPECT_EQ(_runonDiacritic[0], 0);
  // A Greek tonos before an iota, on its left.
  ctx_.euroLang = 0x4;
  for (int16_t &f : _runonDiacritic) f = 0;
  Prepare({Line(0, 0, 1, 1, 3), VBar(10, 10, 40)}, 1, 0, 0x3B9, 300);
  RUNON_ConfirmUmlautChar(&ctx_, &_udInkC, &ink_, &run_);
  EXPECT_EQ(_runonDiacritic[0], 1);
}

TEST_F(RegulateTest, SymbolsBySizeAndPosition) {
  ctx_.recMode = RM_LETTERS | RM_SYMBOL;
  _rtWritingArea = KRECT{0, 0, 400, 100};
  // Two short marks high in the word after two apostrophes: a quote.
  const std::vector<Stroke> quote = {VBar(0, 0, 40), VBar(20, 0, 40), VBar(40, 0, 5),
                                     VBar(44, 0, 5)};
  Prepare(quote, 3, 1, 0x22, 600);
  PathEndingAt(3, {'l', 'l', 0x27, 0x27});
  RUNON_SymbolDistRegulation(&ctx_, &_udInkC, &ink_, &run_);
  EXPECT_EQ(_curRes[0].dist, 32);
  Prepare(quote, 3, 1, 0x22, 600);
  PathEndingAt(3, {'l', 'l', 'l'});
  RUNON_SymbolDistRegulation(&ctx_, &_udInkC, &ink_, &run_);
  EXPECT_EQ(_curRes[0].dist, 300) << "without the apostrophes it is halved";
  // A small comma: high it is an apostrophe with symbols, low a comma.
  const std::vector<Stroke> high = {VBar(0, 0, 40), VBar(20, 0, 4)};
  Prepare(high, 1, 0, ',', 400);
  RUNON_SymbolDistRegulation(&ctx_, &_udInkC, &ink_, &run_);
  EXPECT_EQ(_curRes[0].code, 0x27);
  EXPECT_EQ(_curRes[1].code, ',');
  ctx_.recMode = RM_LETTERS | RM_SYMBOL2;
  Prepare(high, 1, 0, ',', 400);
  RUNON_SymbolDistRegulation(&ctx_, &_udInkC, &ink_, &run_);
  EXPECT_EQ(_curRes[0].code, ',') << "without the symbol bit it stays";
  ctx_.recMode = RM_LETTERS | RM_SYMBOL;
  Prepare({VBar(0, 0, 40), VBar(20, 36, 40)}, 1, 0, 0x27, 400);
  RUNON_SymbolDistRegulation(&ctx_, &_udInkC, &ink_, &run_);
  EXPECT_EQ(_curRes[0].code, ',') << "a low small apostrophe is a comma";
  // A hyphen on the base line of the word is an underscore.
  Prepare({VBar(0, 0, 40), VBar(20, 0, 40), Stroke{{40, 38}, {50, 39}, {60, 40}}}, 2, 0, '-', 400);
  RUNON_SymbolDistRegulation(&ctx_, &_udInkC, &ink_, &run_);
  EXPECT_EQ(_curRes[0].code, '_');
}
