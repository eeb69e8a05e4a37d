// The mixed Hangul/Latin confirmation: when it runs, how an answer moves to
// the top, and the rules on small inks of the shapes they tell apart.
#include "hwr/hangul_mix.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "hwr/hangul_code.h"

namespace hwr {
namespace {

using Stroke = std::vector<std::pair<int, int>>;

INKC Ink(const std::vector<Stroke> &strokes) {
  INKC ink{};
  int n = 0;
  for (size_t k = 0; k < strokes.size(); k++) {
    ink.strokeStart[k] = static_cast<int16_t>(n);
    for (auto [x, y] : strokes[k])
      ink.points[n++] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
  }
  ink.nStroke = static_cast<int16_t>(strokes.size());
  ink.strokeStart[strokes.size()] = static_cast<int16_t>(n);
  ink.nPoint = static_cast<int16_t>(n);
  return ink;
}

RCRESULT List(std::vector<std::pair<uint16_t, int>> cands) {
  RCRESULT r{};
  for (auto [code, dist] : cands) {
    RCCAND &c = r.cand[r.count++];
    c.code = code;
    c.dist = static_cast<int16_t>(dist);
  }
  return r;
}

constexpr uint16_t kNi = 0xB2C8, kDi = 0xB514, kGeu = 0xADF8, kO = 0xC624;
const VRKRC kUnicode{10, kModeUnicode | 0x20 | 0xC0, 0, 0, 0};

// Two crossing strokes of equal width: an x whichever list it comes with.
const std::vector<Stroke> kCross = {{{0, 0}, {10, 10}, {20, 20}}, {{20, 0}, {10, 10}, {0, 20}}};

TEST(HangulMix, RunsOnlyForMixedListsAtMiddlingDistances) {
  struct Case {
    int top;
    bool hangul, letter;
    int want;
  } cases[] = {
      {40, true, true, 0}, {41, true, true, 1},  {70, true, true, 1},
      {71, true, true, 0}, {50, false, true, 0}, {50, true, false, 0},
  };
  for (const Case &c : cases) {
    std::vector<std::pair<uint16_t, int>> l = {{c.hangul ? kO : '0', c.top}};
    l.push_back({c.letter ? static_cast<uint16_t>('x') : static_cast<uint16_t>('1'), c.top + 5});
    const RCRESULT r = List(l);
    EXPECT_EQ(FindSimialMixed(&kUnicode, &r), c.want) << c.top;
  }
  // Only the candidates the context asks for are looked at.
  const RCRESULT r = List({{kO, 50}, {'0', 52}, {'x', 53}});
  const VRKRC two{2, kUnicode.recMode, 0, 0, 0};
  EXPECT_EQ(FindSimialMixed(&two, &r), 0);
}

TEST(HangulMix, AnswerTakesTheTopCodeOnly) {
  INKC ink = Ink(kCross);
  struct Case {
    std::vector<std::pair<uint16_t, int>> list;
    uint16_t top;
  } cases[] = {
      // The preferred letter within 14 of the top changes places by code.
      {{{kDi, 50}, {'x', 60}}, 'x'},
      // Candidate 1 more than 14 above the top: nothing moves.
      {{{kDi, 50}, {'x', 65}}, kDi},
      // Either case of the letter counts for the two-stroke rules.
      {{{kDi, 50}, {'X', 52}}, 'X'},
  };
  for (const Case &c : cases) {
    RCRESULT r = List(c.list);
    SimiarMixPairwise(&kUnicode, &ink, &r);
    EXPECT_EQ(r.cand[0].code, c.top);
    EXPECT_EQ(r.cand[0].dist, 50);
    EXPECT_EQ(r.cand[1].dist, c.list[1].second);
  }
}

TEST(HangulMix, RuleAnsweringTheTopMovesItsOtherCase) {
  // A one-stroke 'g': its rule reaches no decision, which stands for 'g'
  // itself, and the one-stroke rules fold the candidate's case only.
  INKC ink = Ink({{{10, 0}, {0, 5}, {10, 10}, {10, 30}, {0, 30}}});
  RCRESULT r = List({{'g', 50}, {kGeu, 55}, {'G', 60}});
  SimiarMixPairwise(&kUnicode, &ink, &r);
  EXPECT_EQ(r.cand[0].code, 'G');
  EXPECT_EQ(r.cand[2].code, 'g');
}

TEST(HangulMix, HangulAnswersAreInternalCodesInTheOutputCode) {
  EXPECT_EQ(CODE_Ksa2Unicode(kKsaNi), kNi);
  EXPECT_EQ(CODE_Ksa2Unicode(kKsaDi), kDi);
  EXPECT_EQ(CODE_Ksa2Unicode(kKsaGeu), kGeu);
  EXPECT_EQ(CODE_Ksa2Unicode(kKsaO), kO);
  // 디 in one stroke: across, back and down from the start's height.
  const INKC di = Ink({{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {20, 0}, {10, 0}, {0, 2}, {0, 20}}});
  const RCRESULT none = List({{kDi, 50}});
  EXPECT_EQ(confirm_han_di_eng_a(&di, &none), kKsaDi);
  // A 'u' read as 니 first: the rule's 'u' comes to the top.
  const INKC u = Ink({{{0, 0}, {0, 25}, {5, 30}, {15, 30}, {20, 25}, {20, 0}, {20, 30}}});
  RCRESULT r = List({{kNi, 50}, {'u', 55}});
  EXPECT_EQ(confirm_han_ni_eng_nua(&u, &r), 'u');
  SimiarMixPairwise(&kUnicode, &u, &r);
  EXPECT_EQ(r.cand[0].code, 'u');
  EXPECT_EQ(r.cand[1].code, kNi);
  // Outside Unicode output the Hangul tops are read by their internal codes
  // and a Hangul answer comes back in the output code.
  const VRKRC ksc{10, 0x20 | 0xC0, 0, 0, 0};
  const INKC oh =
      Ink({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {{5, 10}, {5, 15}, {0, 15}, {10, 15}}});
  RCRESULT k = List({{'Q', 50}, {CODE_Ksa2Ksc(kKsaO, ksc.recMode), 55}});
  EXPECT_EQ(MixedPairTwoStroke(&ksc, &oh, &k), 'x');
  RCRESULT o = List({{kKsaO, 50}, {'Q', 55}});
  EXPECT_EQ(MixedPairTwoStroke(&ksc, &oh, &o), kKsaO);
}

TEST(HangulMix, Rules) {
  struct Case {
    const char *name;
    uint16_t (*rule)(const INKC *);
    std::vector<Stroke> ink;
    uint16_t want;
  } cases[] = {
      // 오 against Q: the second stroke starts at the base (오) or high.
      {"oh",
       confirm_han_oh_eng_Q,
       {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {{5, 10}, {5, 15}, {0, 15}, {10, 15}}},
       kKsaO},
      {"Q",
       confirm_han_oh_eng_Q,
       {{{0, 0}, {0, 30}, {30, 30}, {30, 0}, {0, 0}}, {{15, 15}, {25, 25}, {35, 35}}},
       'Q'},
      // Two strokes side by side of different widths are no x.
      {"apart", confirm_eng_x_from_han, {{{0, 0}, {2, 20}}, {{10, 0}, {30, 20}, {31, 21}}}, 0},
      {"x", confirm_eng_x_from_han, kCross, 'x'},
      // 그 against z: a z's bottom turns sharply back to the right.
      {"z", confirm_han_g_eng_z, {{{0, 0}, {30, 0}, {0, 30}, {30, 30}}}, 'z'},
      // No leftward step, or no point far enough right on a side: 그.
      {"no left step", confirm_han_g_eng_z, {{{0, 0}, {10, 0}, {20, 5}}}, kKsaGeu},
      {"no point after", confirm_han_g_eng_z, {{{0, 0}, {20, 0}, {10, 10}, {11, 20}}}, kKsaGeu},
      // 그 against e: without a return to the right the stroke is 그.
      {"geu", confirm_han_g_eng_e, {{{0, 0}, {20, 0}, {10, 10}, {5, 20}}}, kKsaGeu},
      {"q", confirm_g_q_8, kCross, 0},
  };
  for (const Case &c : cases) {
    const INKC ink = Ink(c.ink);
    EXPECT_EQ(c.rule(&ink), c.want) << c.name;
  }
  // Lines: slope in tenths, vertical lines at 32767; offsets from a line.
  EXPECT_EQ(get_10slope_in_2points({0, 0}, {10, 20}), 20);
  EXPECT_EQ(get_10slope_in_2points({5, 0}, {5, 20}), 32767);
  EXPECT_EQ(get_xdiff_from_line(20, {10, 10}, {0, 0}), 5);
  EXPECT_EQ(get_xdiff_from_line(0, {10, 10}, {3, 7}), 7);
}

TEST(HangulMix, NiAgainstNUA) {
  // Votes that tie give no answer.
  const INKC ni = Ink({{{0, 0}, {0, 30}, {5, 30}, {20, 0}, {20, 10}, {20, 40}}});
  const RCRESULT r = List({{kNi, 50}, {'n', 52}});
  EXPECT_EQ(confirm_han_ni_eng_nua(&ni, &r), 0);
  // A stroke that never rises answers nothing.
  const INKC flat = Ink({{{0, 0}, {10, 10}, {20, 20}}});
  EXPECT_EQ(confirm_han_ni_eng_nua(&flat, &r), 0);
  EXPECT_EQ(is_include_confuse(&r, kNi, 'N'), 1);
  EXPECT_EQ(is_include_confuse(&r, kNi, 'u'), 0);
}

}  // namespace
}  // namespace hwr
