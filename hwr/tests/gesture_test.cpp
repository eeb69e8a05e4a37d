// Gesture recogniser: ranking thresholds, the user-set and delete rules and
// the shape checks, over fixture gesture sets.
#include "hwr/gesture.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "template_builder.h"

using namespace hwr;

namespace {

// Runs single strokes against small template sets and checks which gesture code is accepted, with
// 0 for none. The stroke builders give 12 points each, and a template is the same stroke moved
// down by a chosen amount, so its distance is known in advance. Ranking goes through
// newTestGesture, shape rules through GestureConfirm and the isGesture tests, and the stroke count
// through vrkRecognizeGesture. The user set and the box are globals that a test must set before
// the call.
STROKEFET FetOf(const std::vector<std::pair<int, int>> &points) {
  STROKEFET f = MakeFet(points);
  f.mask = 0;
  return f;
}

STROKEFET Horizontal(int wobble = 0) {
  std::vector<std::pair<int, int>> p;
  for (int i = 0; i < 12; i++) p.emplace_back(i * 9, 50 + (i % 2 ? wobble : -wobble));
  return FetOf(p);
}

STROKEFET ZigZag() {
  std::vector<std::pair<int, int>> p;
  // Each step goes 33 right or 27 left while y falls steadily by 9, so the stroke reverses at
  // every inner point.
  const int xs[] = {0, 30, 0, 30, 0, 30, 0, 30, 0, 30, 0, 30};
  for (int i = 0; i < 12; i++) p.emplace_back(xs[i] + 3 * i, i * 9);
  return FetOf(p);
}

// Up to the top at point 6 and down again; `lefts` steps before the top go
// left.
STROKEFET Caret(int lefts) {
  std::vector<std::pair<int, int>> p;
  int x = 0;
  for (int i = 0; i < 12; i++) {
    const bool left = i >= 4 && i < 4 + lefts;
    x += left ? -4 : 8;
    p.emplace_back(x + 20, i <= 6 ? 100 - i * 16 : 4 + (i - 6) * 16);
  }
  return FetOf(p);
}

// A down stroke turning left at point 7.
STROKEFET Corner() {
  std::vector<std::pair<int, int>> p;
  for (int i = 0; i < 12; i++)
    p.emplace_back(i <= 7 ? 90 : 90 - (i - 7) * 20, i <= 7 ? i * 12 : 84);
  return FetOf(p);
}

// Takes the stroke by value, so the caller's copy stays in place as the input. The largest y used
// is 117 for a caret and 123 for a zig-zag, so the byte does not wrap.
FixtureModel Shifted(uint16_t code, STROKEFET fet, int dy, uint16_t info = 0) {
  for (KPOINTB &p : fet.points) p.y = static_cast<uint8_t>(p.y + dy);
  return FetTemplate(code, fet, info);
}

class GestureTest : public EngineTest {
 protected:
  // The user set is global and would otherwise change what later tests accept.
  void TearDown() override {
    _pwUserCharSet = nullptr;
    _nUserCharSet = 0;
    EngineTest::TearDown();
  }

  // Returns the accepted code or 0, and the ranked candidates go to the list. The template set
  // lives only for this call.
  int Test(const std::vector<FixtureModel> &models, const STROKEFET &fet, RCRESULT *list) {
    FixtureSet set(false, models);
    const uint8_t *group = set.set()->stream + 2;
    VRKRC ctx{};
    ctx.nCand = 5;
    ctx.recMode = RM_GESTURE;
    return newTestGesture(&ctx, &fet, 1, group, set.set()->stream + set.bytes(),
                          set.set()->models[0], list, 0);
  }
};

struct RankCase {
  const char *name;
  uint16_t code;
  STROKEFET fet;
  int dy;  // the distance is dy squared
  bool inUserSet;
  int expected;
};

TEST_F(GestureTest, RankingAndAcceptance) {
  // The rows bracket two limits. A plain match passes at 17 * 17 = 289 and fails at 576, where
  // membership in the user set or a real zig-zag still rescues it. At 40 * 40 = 1600 even the user
  // set does not help.
  const RankCase cases[] = {
      {"close match accepted", 32, Horizontal(), 17, false, 32},
      {"distance 576 refused", 32, Horizontal(), 24, false, 0},
      {"distance 576 in the user set", 32, Horizontal(), 24, true, 32},
      {"distance 576 zig-zag is delete", 12, ZigZag(), 24, false, 12},
      {"code 11 never reported", 11, Horizontal(), 0, false, 0},
      {"caret at 289 going right", 4, Caret(0), 17, false, 4},
      {"caret at 289 with two steps left", 4, Caret(2), 17, false, 0},
      {"beyond the ranking limit", 32, Horizontal(), 40, true, 0},
  };
  for (const RankCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Static because the global pointer keeps referring to it after the loop body ends, until
    // TearDown clears it.
    static uint16_t user[1];
    user[0] = c.code;
    _pwUserCharSet = c.inUserSet ? user : nullptr;
    _nUserCharSet = c.inUserSet ? 1 : 0;
    RCRESULT list{};
    EXPECT_EQ(Test({Shifted(c.code, c.fet, c.dy)}, c.fet, &list), c.expected);
  }
}

TEST_F(GestureTest, BestTwoDistinctGesturesListed) {
  RCRESULT list{};
  const STROKEFET fet = Horizontal();
  // Distances are 100, 25, 9 and 400. Code 32 appears once, with its better 9, and code 9 is left
  // out although the context asks for five candidates.
  EXPECT_EQ(
      Test({Shifted(8, fet, 10), Shifted(32, fet, 5), Shifted(32, fet, 3), Shifted(9, fet, 20)},
           fet, &list),
      32);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.cand[0].code, 32);
  EXPECT_EQ(list.cand[0].dist, 9);
  EXPECT_EQ(list.cand[1].code, 8);
  EXPECT_EQ(list.cand[1].dist, 100);
}

TEST_F(GestureTest, ShapeChecks) {
  struct Case {
    const char *name;
    uint16_t code;
    uint16_t info;
    STROKEFET fet;
    int boxHeight;
    bool confirmed;
  } const cases[] = {
      {"straight line right", 32, 0, Horizontal(), 40, true},
      {"line wobbling by 10", 32, 0, Horizontal(5), 40, false},
      {"line wobbling by 10 left", 8, 0, Horizontal(5), 40, false},
      {"wobble in a flat box", 32, 0, Horizontal(5), 6, true},
      {"enter corner", 13, 0, Corner(), 40, true},
      {"straight line is no enter", 13, 0, Horizontal(), 40, false},
      {"other codes always", 5, 0, Horizontal(5), 40, true},
      {"no gesture", 0, 0, Horizontal(), 40, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The check reads the box from this global. The same line wobbling by 10 fails at height 40
    // and passes at height 6, so the height must be set for each row.
    _cvtData.box.top = 0;
    _cvtData.box.bottom = static_cast<int16_t>(c.boxHeight);
    EXPECT_EQ(GestureConfirm(c.code, c.info, &c.fet) != 0, c.confirmed);
  }
}

TEST_F(GestureTest, TwoStrokesAreNeverAGesture) {
  FixtureSets sets;
  // The second template matches the two-stroke ink exactly, so the 0 expected below comes from the
  // stroke count and not from a lack of templates. The one-stroke call first shows that the set
  // works.
  sets.Put(MS_GESTURE, false,
           {Template(32, {Line(0, 50, 10, 0, 11)}),
            Template(12, {Line(0, 50, 10, 0, 11), Line(0, 60, 10, 0, 11)})});
  VRKRC ctx{};
  ctx.nCand = 5;
  ctx.recMode = RM_GESTURE;
  INKC one = MakeInkC({Line(0, 50, 10, 0, 11)});
  EXPECT_EQ(vrkRecognizeGesture(&ctx, &one, nullptr), 32);
  INKC two = MakeInkC({Line(0, 50, 10, 0, 11), Line(0, 60, 10, 0, 11)});
  EXPECT_EQ(vrkRecognizeGesture(&ctx, &two, nullptr), 0);
}

TEST_F(GestureTest, DeleteAndCaretShapeTests) {
  // The temporary stroke lives until the end of the full expression, long enough for the call to
  // use its address.
  EXPECT_TRUE(isGestureDelete(&static_cast<const STROKEFET &>(ZigZag())));
  const STROKEFET h = Horizontal();
  EXPECT_FALSE(isGestureDelete(&h));
  const STROKEFET c0 = Caret(0), c1 = Caret(1), c2 = Caret(2);
  EXPECT_TRUE(isGestureUser1(&c0));
  // One step to the left before the top is tolerated and two are not, the same rule that refuses
  // code 4 in the ranking cases.
  EXPECT_TRUE(isGestureUser1(&c1));
  EXPECT_FALSE(isGestureUser1(&c2));
}

}  // namespace
