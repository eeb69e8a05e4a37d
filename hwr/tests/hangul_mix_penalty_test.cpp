// The shape penalty on letter, digit and symbol tops: it runs only for a
// marked top of its table in the option bits of its row, and raises every
// distance of the list by what the top's strokes miss of its shape.
#include <gtest/gtest.h>

#include <vector>

#include "hwr/deciders.h"
#include "hwr/features.h"
#include "hwr/hangul_mix.h"
#include "ink_builder.h"

namespace hwr {
namespace {

using Pts12 = std::vector<std::pair<int, int>>;

// Twelve points evenly from a to b.
Pts12 Straight(int ax, int ay, int bx, int by) {
  Pts12 p;
  for (int i = 0; i < 12; i++) p.emplace_back(ax + (bx - ax) * i / 11, ay + (by - ay) * i / 11);
  return p;
}
// Twelve points along a half circle from (x, top) to (x, top + 2r), bulging
// to the right (dir 1) or the left (dir -1).
Pts12 Arc(int x, int top, int r, int dir) {
  static const int kSin[12] = {0, 28, 54, 75, 91, 99, 99, 91, 75, 54, 28, 0};
  static const int kCos[12] = {100, 96, 84, 65, 41, 14, -14, -41, -65, -84, -96, -100};
  Pts12 p;
  for (int i = 0; i < 12; i++)
    p.emplace_back(x + dir * r * kSin[i] / 100, top + r - r * kCos[i] / 100);
  return p;
}
// A '3' in one stroke: two bumps to the right meeting in the middle.
Pts12 Three() {
  return {{10, 5},  {30, 2},  {42, 10}, {38, 22}, {24, 30}, {22, 31},
          {38, 36}, {46, 48}, {40, 60}, {28, 66}, {14, 64}, {6, 58}};
}

struct Case {
  const char *name;
  uint16_t top;
  uint16_t info;
  uint32_t option;
  std::vector<Pts12> strokes;
  int penalty;
};

int Penalise(const Case &c, RCRESULT *list) {
  static STROKEFET fet[kMaxFetStrokes];
  static ENGDATA eng;
  for (size_t k = 0; k < c.strokes.size(); k++) fet[k] = MakeFet(c.strokes[k]);
  eng.nStroke = static_cast<uint8_t>(c.strokes.size());
  _pcvtData = &eng;
  std::vector<Stroke> ink;
  for (const Pts12 &s : c.strokes) ink.push_back(Stroke(s.begin(), s.end()));
  const INKC inkc = MakeInkC(ink);
  const VRKRC rc{10, 0xC0, c.option, 0, 0};
  *list = RCRESULT{};
  list->count = 3;
  list->cand[0] = {c.top, 40, c.info, 0, 0, 0, 0};
  list->cand[1] = {'o', 60, 0, 0, 0, 0, 0};
  list->cand[2] = {'0', 4900, 0, 0, 0, 0, 0};
  return MIXPAIR_AddShapePenalty(&rc, &inkc, &eng, fet, list);
}

TEST(HangulMixPenalty, MarkedTopsOfTheTable) {
  constexpr uint16_t kMark = 0x40;
  const Case cases[] = {
      {"l straight", 'l', kMark, 0x20, {Straight(30, 0, 31, 70)}, 0},
      {"l bowed", 'l', kMark, 0x20, {Arc(20, 0, 35, 1)}, 200},
      {"l bowed, no mark", 'l', 0, 0x20, {Arc(20, 0, 35, 1)}, 0},
      {"l bowed, other option", 'l', kMark, 0x80, {Arc(20, 0, 35, 1)}, 0},
      {"l bowed, two strokes", 'l', kMark, 0x20, {Arc(20, 0, 35, 1), Straight(0, 80, 40, 80)}, 0},
      {"3 with its middle", '3', kMark, 0x08, {Three()}, 0},
      {"3 straight", '3', kMark, 0x08, {Straight(10, 0, 40, 70)}, 200},
      {"1 down", '1', kMark, 0x80, {Straight(30, 0, 31, 70)}, 0},
      {"1 across", '1', kMark, 0x80, {Straight(0, 30, 70, 31)}, 400},
      {"b with the variant bit", 'b', kMark | 0x2, 0x20, {Straight(30, 0, 31, 70)}, 200},
      {"b without it", 'b', kMark, 0x20, {Straight(30, 0, 31, 70)}, 0},
      {"G with the variant bit", 'G', kMark | 0x10, 0x20, {Arc(40, 0, 35, -1)}, 200},
      {"x crossing straight",
       'x',
       kMark,
       0x20,
       {Straight(0, 0, 60, 60), Straight(60, 0, 0, 60)},
       400},
      {"x second stroke bowed", 'x', kMark, 0x20, {Straight(0, 0, 60, 60), Arc(30, 0, 30, -1)}, 0},
      {"H three bowed strokes",
       'H',
       kMark,
       0,
       {Arc(5, 0, 35, 1), Arc(60, 0, 35, -1), Straight(5, 35, 60, 35)},
       800},
      {"5 with its belly", '5', kMark, 0x20, {Arc(10, 20, 25, 1), Straight(10, 5, 50, 5)}, 0},
      {"5 flat", '5', kMark, 0x20, {Straight(10, 20, 11, 70), Straight(10, 5, 50, 5)}, 400},
  };
  for (const Case &c : cases) {
    RCRESULT list;
    EXPECT_EQ(Penalise(c, &list), c.penalty) << c.name;
    EXPECT_EQ(list.cand[0].code, c.top) << c.name;
    EXPECT_EQ(list.cand[0].dist, 40 + c.penalty) << c.name;
    EXPECT_EQ(list.cand[1].dist, 60 + c.penalty) << c.name;
    // A candidate pushed past 5000 drops out of the list.
    EXPECT_EQ(list.cand[2].code, c.penalty > 100 ? kNoCode : '0') << c.name;
  }
}

TEST(HangulMixPenalty, NothingForEmptyOrUnknownTops) {
  const Case empty{"no character", kNoCode, 0x40, 0x20, {Arc(20, 0, 35, 1)}, 0};
  RCRESULT list;
  EXPECT_EQ(Penalise(empty, &list), 0);
  EXPECT_EQ(list.cand[1].dist, 60);
  const Case other{"a top outside the table", 'k', 0x40, 0x20, {Arc(20, 0, 35, 1)}, 0};
  EXPECT_EQ(Penalise(other, &list), 0);
  list.count = 0;
  const VRKRC rc{10, 0xC0, 0x20, 0, 0};
  const INKC inkc{};
  STROKEFET fet[kMaxFetStrokes] = {};
  EXPECT_EQ(MIXPAIR_AddShapePenalty(&rc, &inkc, nullptr, fet, &list), 0);
}

TEST(HangulMixPenalty, EngineTableRunsThePenalty) {
  EXPECT_EQ(kEngineDeciders.mixPenalty, &MIXPAIR_AddShapePenalty);
}

}  // namespace
}  // namespace hwr
