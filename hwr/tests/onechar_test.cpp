// One-character recogniser over fixture model sets: ink checks, the gesture
// and dot short cuts, the model sets each language reaches, and the limits.
#include "hwr/onechar.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "hwr/crange.h"
#include "hwr/postproc.h"
#include "template_builder.h"

using namespace hwr;

namespace {

// The same strokes serve as ink and as template, so a match can be exact: the gesture test expects
// distance 0.
const Stroke kDash = Line(0, 50, 10, 0, 11);
const Stroke kBar = Line(50, 0, 0, 10, 11);

// Fixture that sets the globals the recogniser depends on and keeps the context, ink and result of
// the last call, so a test can examine them afterwards.
class OneCharTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    _rtWritingArea = KRECT{0, 0, 100, 100};
  }
  void TearDown() override {
    // The user set is global; left in place it would filter the results of later tests.
    _pwUserCharSet = nullptr;
    _nUserCharSet = 0;
    EngineTest::TearDown();
  }
  // Starts from a fresh context and an empty result, so calls within one test do not mix. The ink
  // is copied because the recogniser takes a pointer to ink it may change.
  int Recognize(const VRKINK &in, uint32_t mode, int nCand = 10, uint32_t latin = 0,
                uint32_t euro = 0) {
    ink_ = in;
    ctx_ = VRKRC{static_cast<int16_t>(nCand), mode, 0, latin, euro};
    result_ = RCRESULT{};
    return vrkRecognizeOneChar(&ctx_, &ink_, &result_);
  }
  bool Has(uint16_t code) const {
    for (int i = 0; i < result_.count; i++) {
      if (result_.cand[i].code == code) return true;
    }
    return false;
  }

  FixtureSets sets_;
  VRKINK ink_{};
  VRKRC ctx_{};
  RCRESULT result_{};
};

TEST_F(OneCharTest, TapIsADot) {
  // No template is put in place here, so the dot does not come from matching a model.
  EXPECT_EQ(Recognize(MakeInk({{{40, 60}}}), 0x1C0), 1);
  ASSERT_EQ(result_.count, 1);
  EXPECT_EQ(result_.cand[0].code, '.');
  EXPECT_EQ(result_.cand[0].dist, CRANGE_GetNormDist(1, 99));  // 99 on the one-stroke curve
  EXPECT_EQ(ctx_.recMode, 0x1C0u);                             // restored
}

TEST_F(OneCharTest, DotShortCutRespectsTheUserSet) {
  // Static because the global pointer keeps referring to it until TearDown clears it.
  static uint16_t set[] = {'a'};
  _pwUserCharSet = set;
  _nUserCharSet = 1;
  // The return value is 1 although the list is empty: '.' is not in the set. A caller has to look
  // at count as well.
  EXPECT_EQ(Recognize(MakeInk({{{40, 60}}}), 0x1C0), 1);
  EXPECT_EQ(result_.count, 0);
}

TEST_F(OneCharTest, ShortTapWithOnlyGesturesIsNothing) {
  sets_.Put(MS_GESTURE, false, {Template(32, {kDash})});
  EXPECT_EQ(Recognize(MakeInk({{{40, 60}}}), RM_GESTURE), 0);
  EXPECT_EQ(ctx_.recMode, RM_GESTURE);
}

TEST_F(OneCharTest, GestureShortCut) {
  // Both sets hold the same stroke. With gestures allowed, the gesture is returned alone; without
  // them, the same ink reads as '-'.
  sets_.Put(MS_GESTURE, false, {Template(32, {kDash})});
  sets_.Put(MS_ALNUM, false, {Template('-', {kDash})});
  EXPECT_EQ(Recognize(MakeInk({kDash}), RM_GESTURE | RM_SYMBOL), 1);
  ASSERT_EQ(result_.count, 1);
  EXPECT_EQ(result_.cand[0].code, 32);
  EXPECT_EQ(result_.cand[0].dist, 0);
  EXPECT_EQ(Recognize(MakeInk({kDash}), RM_SYMBOL), 1);
  EXPECT_EQ(result_.cand[0].code, '-');
}

TEST_F(OneCharTest, InkLimits) {
  // 100 strokes: one more than the ink's stroke table holds ends for.
  VRKINK many = MakeInk(std::vector<Stroke>(99, Stroke{{1, 1}, {2, 2}}));
  many.nStroke = 100;
  EXPECT_EQ(Recognize(many, 0x1C0), 0);
  // The ink starts at the permitted size and is then raised by one point. The stroke's end is
  // raised too, so that it agrees with nPoint.
  VRKINK big = MakeInk({Line(0, 0, 0, 0, kMaxInkPoints)});
  big.nPoint = kMaxInkPoints + 1;
  big.strokeStart[1] = big.nPoint;
  EXPECT_EQ(Recognize(big, 0x1C0), 0);
}

TEST_F(OneCharTest, AtMostTwentyCandidates) {
  std::vector<FixtureModel> models;
  // The 25 codes 'a' to 'y' share one shape and 30 are requested, so the cap on the list decides
  // the count.
  for (uint16_t c = 'a'; c < 'a' + 25; c++) models.push_back(Template(c, {kBar}));
  sets_.Put(MS_ALNUM, false, models);
  EXPECT_EQ(Recognize(MakeInk({kBar}), RM_LOWER, 30), 1);
  EXPECT_EQ(result_.count, kMaxCands);
}

TEST_F(OneCharTest, WideInkNeedsSymbols) {
  const Stroke wide = Line(0, 50, 30, 1, 11);
  sets_.Put(MS_ALNUM, false, {Template('-', {wide}), Template('a', {wide})});
  // The template for 'a' equals the ink exactly, yet letters alone give nothing for a shape this
  // wide.
  EXPECT_EQ(Recognize(MakeInk({wide}), RM_LETTERS), 0);
  EXPECT_EQ(Recognize(MakeInk({wide}), RM_LETTERS | RM_SYMBOL), 1);
  EXPECT_TRUE(Has('-'));
}

TEST_F(OneCharTest, ModelSetsByLanguage) {
  sets_.Put(MS_ALNUM, false, {Template('l', {kBar})});
  sets_.Put(MS_LATINEXA, true, {Template(0x013E, {kBar})});
  sets_.Put(MS_CYRILLIC, true, {Template(0x0406, {kBar})});
  sets_.Put(MS_GREEK, true, {Template(0x03B9, {kBar})});
  // One bar is stored under a different code in each set, so the codes found show which sets were
  // consulted. With Cyrillic on, 'l' and 0x013E stay out even though the Latin bits are set.
  struct Case {
    const char *name;
    uint32_t latin, euro;
    bool alnum, exA, cyrillic, greek;
  } const cases[] = {
      {"Latin", 0x7FFFFFFF, 0, true, true, false, false},
      {"Cyrillic and Latin", 0x7FFFFFFF, 0x1, false, false, true, false},
      {"Greek", 0, 0x4, false, false, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Recognize(MakeInk({kBar}), RM_LETTERS, 10, c.latin, c.euro);
    EXPECT_EQ(Has('l'), c.alnum);
    EXPECT_EQ(Has(0x013E), c.exA);
    EXPECT_EQ(Has(0x0406), c.cyrillic);
    EXPECT_EQ(Has(0x03B9), c.greek);
  }
}

TEST_F(OneCharTest, CyrillicCaseTwins) {
  VRKRC ctx{10, RM_LETTERS, 0, 0, 1};
  RCRESULT r{};
  r.count = 3;
  r.cand[0] = RCCAND{0x0416, 100, 1, 0, 0, 0, 0};
  r.cand[1] = RCCAND{'x', 200, 2, 0, 0, 0, 0};
  r.cand[2] = RCCAND{0x0436, 300, 3, 0, 0, 0, 0};
  // The twin 0x0436 is already listed in third place, so it moves up behind its capital and 'x'
  // drops back; the count stays 3.
  InsertCyrillicCaseTwins(&ctx, &r);
  ASSERT_EQ(r.count, 3);
  EXPECT_EQ(r.cand[1].code, 0x0436);
  EXPECT_EQ(r.cand[1].dist, 200);  // the place keeps its distance
  EXPECT_EQ(r.cand[2].code, 'x');
  // The shorter count hides the old third entry. The twin 0x0452 is now absent, so it is inserted
  // and the list grows to 3.
  r.count = 2;
  r.cand[0].code = 0x0402;
  r.cand[1].code = 'y';
  InsertCyrillicCaseTwins(&ctx, &r);
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(r.cand[1].code, 0x0452);
  EXPECT_EQ(r.cand[2].code, 'y');
  EXPECT_EQ(CyrillicCaseTwin(0x0491), 0x0490);
  EXPECT_EQ(CyrillicCaseTwin(0x0414), 0);
}

TEST_F(OneCharTest, FivePreferredAsS) {
  VRKRC ctx{10, 0x1C0, 0, 0, 0};
  RCRESULT r{};
  r.count = 1;
  r.cand[0] = RCCAND{'5', 100, 0, 0, 0, 0, 0};
  // A lone '5' is rewritten as 's'. When 'S' is already listed, the two change places instead,
  // while the distances stay with the ranks. With 2 as the last argument the order is kept.
  ChangeOrderDevPriority(&ctx, &r, 1);
  EXPECT_EQ(r.cand[0].code, 's');
  r.count = 2;
  r.cand[0].code = '5';
  r.cand[1] = RCCAND{'S', 200, 0, 0, 0, 0, 0};
  ChangeOrderDevPriority(&ctx, &r, 1);
  EXPECT_EQ(r.cand[0].code, 'S');
  EXPECT_EQ(r.cand[1].code, '5');
  EXPECT_EQ(r.cand[0].dist, 100);
  r.cand[0].code = '5';
  ChangeOrderDevPriority(&ctx, &r, 2);
  EXPECT_EQ(r.cand[0].code, '5');
}

TEST_F(OneCharTest, MixedClassMarks) {
  VRKRC ctx{10, 0x3C0, 0, 0, 0};
  // Returns 1 when it has set marks in option, and 0 with option untouched otherwise.
  EXPECT_EQ(SetOneCharMixedMode(&ctx), 1);
  EXPECT_EQ(ctx.option, 0x10u | 0x08 | 0x20 | 0x80);
  ctx = VRKRC{10, 0xC0, 0, 0, 0};
  EXPECT_EQ(SetOneCharMixedMode(&ctx), 0);
  EXPECT_EQ(ctx.option, 0u);
}

}  // namespace
