// Accord of a syllable hypothesis's consonants with its vowel: overlaps,
// the crossing of a vowel's bar, the cap on the initial's distance, and the
// final below and right of the vowel.
#include "hwr/hangul_accord.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "hwr/hangul_prep.h"
#include "jamo_fixture.h"

namespace hwr {
namespace {

JUNGCAND Hypothesis(int vowel, std::vector<std::pair<int, int>> runs) {
  JUNGCAND h{};
  h.code = static_cast<int16_t>(vowel);
  h.nRun = static_cast<int16_t>(runs.size());
  for (size_t k = 0; k < runs.size(); k++) {
    h.runFirst[k] = static_cast<int16_t>(runs[k].first);
    h.runLast[k] = static_cast<int16_t>(runs[k].second);
  }
  return h;
}

constexpr uint16_t kG = 0x8400, kN = 0x9000, kM = 0xC400;

TEST(HangulAccord, InitialOverlapByVowel) {
  const struct {
    const char *name;
    int vowel;
    int overlap;  // Kb.right - Vb.left
    int score, g, m, n;
  } rows[] = {
      {"ㅏ, overlap 4", 64, 4, 4, 4, 4, 0},       {"ㅏ, overlap 2", 64, 2, 0, 0, 0, 0},
      {"ㅓ, a third of 21", 192, 21, 0, 2, 7, 0}, {"ㅓ, a third of 12", 192, 12, 0, 0, 4, 0},
      {"ㅓ, a third of 6", 192, 6, 0, 0, 0, 0},   {"ㅡ has no side box", 832, 20, 0, 0, 0, 0},
  };
  _udSampling = MakePrep({{{0, 0}, {70, 70}}});
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    JUNGCAND h = Hypothesis(r.vowel, {{0, 1}});
    h.cho[0] = {kG, 0, 50};
    h.cho[1] = {kM, 0, 60};
    const KRECT kb{10, 0, static_cast<int16_t>(40 + r.overlap), 60};
    const KRECT vb{0, 40, 50, 70};
    PAIR_CheckCJOverlap(nullptr, &h, 2, kb, vb);
    EXPECT_EQ(h.score, r.score);
    EXPECT_EQ(h.cho[0].dist, 50 + r.g);
    EXPECT_EQ(h.cho[1].dist, 60 + r.m);
    // ㄴ may reach into a vowel on its right.
    JUNGCAND nieun = Hypothesis(r.vowel, {{0, 1}});
    nieun.cho[0] = {kN, 0, 50};
    PAIR_CheckCJOverlap(nullptr, &nieun, 1, kb, vb);
    EXPECT_EQ(nieun.cho[0].dist, 50 + r.n);
  }
}

TEST(HangulAccord, WithoutCandidatesOnlyTheVowelScoreRises) {
  JUNGCAND h = Hypothesis(64, {{0, 1}});
  PAIR_CheckCJOverlap(nullptr, &h, 0, KRECT{10, 0, 50, 60}, KRECT{0, 40, 50, 70});
  EXPECT_EQ(h.score, 10);
  EXPECT_EQ(h.cho[0].dist, 0);
}

TEST(HangulAccord, InitialThroughTheBarOfEu) {
  // ㅅ whose lowest point dips below the bar of ㅡ.
  PREPDATA prep = MakePrep({{{30, 0}, {10, 35}}, {{30, 20}, {50, 36}}, {{0, 40}, {70, 40}}});
  _udSampling = prep;
  for (int below : {0, 1}) {
    prep.points[1].y = static_cast<uint8_t>(below ? 50 : 35);
    _udSampling = prep;
    JUNGCAND h = Hypothesis(832, {{4, 5}});
    h.choStrokes = 2;
    h.jongFirstStroke = 3;
    h.firstPoint = 4;
    h.lastChoPoint = 3;
    h.cho[0] = {0xD400, 0, 40};  // ㅅ may reach below: no candidate penalty
    h.cho[1] = {kG, 0, 60};
    PAIR_ConfirmJungAccordCho(&prep, &h);
    EXPECT_EQ(h.score, below ? 20 : 0);
    EXPECT_EQ(h.cho[0].dist, 40);
    EXPECT_EQ(h.cho[1].dist, 60);  // ㄱ may reach into a vowel below too
  }
}

TEST(HangulAccord, FirstInitialIsCappedAt300) {
  PREPDATA prep =
      MakePrep({{{0, 10}, {65, 10}, {65, 60}}, {{40, 0}, {40, 70}}, {{41, 35}, {60, 35}}});
  _udSampling = prep;
  JUNGCAND h = Hypothesis(64, {{3, 4}, {5, 6}});
  h.choStrokes = 1;
  h.jongFirstStroke = 3;
  h.firstPoint = 3;
  h.cho[0] = {kM, 0, 290};
  PAIR_ConfirmJungAccordCho(&prep, &h);
  EXPECT_EQ(h.score, 25);  // ㅁ reaches 25 into the ㅏ
  EXPECT_EQ(h.cho[0].dist, 300);
}

TEST(HangulAccord, FinalBelowTheVowel) {
  // 고 with a final whose top rises above the bar, and 가 with a final that
  // climbs into the vowel's box and runs out to its right.
  const struct {
    const char *name;
    int vowel;
    std::vector<Pts> strokes;
    std::pair<int, int> bar;
    int score, g, n;
  } rows[] = {
      {"ㅗ, final under the bar",
       384,
       {{{10, 0}, {40, 0}},
        {{35, 10}, {35, 30}},
        {{5, 35}, {65, 35}},
        {{10, 45}, {60, 45}, {60, 70}}},
       {4, 5},
       0,
       0,
       0},
      {"ㅗ, final over the bar",
       384,
       {{{10, 0}, {40, 0}},
        {{35, 10}, {35, 30}},
        {{5, 35}, {65, 35}},
        {{10, 25}, {60, 45}, {60, 70}}},
       {4, 5},
       20,
       20,
       14},
      {"ㅏ, final into and right of the vowel",
       64,
       {{{0, 0}, {30, 0}, {30, 30}},
        {{40, 0}, {40, 50}},
        {{41, 25}, {55, 25}},
        {{10, 40}, {70, 40}, {70, 70}}},
       {3, 4},
       0,
       5 + 7,
       7 - 6},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    PREPDATA prep = MakePrep(r.strokes);
    _udSampling = prep;
    JUNGCAND h = Hypothesis(r.vowel, {{prep.strokeStart[1], prep.strokeStart[1] + 1}, r.bar});
    h.choStrokes = 1;
    h.jongFirstStroke = 3;
    h.firstJongPoint = prep.strokeStart[3];
    h.jong[0] = {kG, 0, 40};
    h.jong[1] = {kN, 0, 50};
    PAIR_ConfirmJongAccordJung(&prep, &h);
    EXPECT_EQ(h.score, r.score);
    EXPECT_EQ(h.jong[0].dist, 40 + r.g);
    EXPECT_EQ(h.jong[1].dist, 50 + r.n);
  }
}

TEST(HangulAccord, DigutRiulUndecided) {
  PREPDATA prep = MakePrep({{{0, 0}, {40, 0}}});
  EXPECT_EQ(PAIR_DistinctDigut_Riul(&prep, nullptr, 0, 0x2400), 0);  // too few points
  EXPECT_EQ(PAIR_DistinctDigut_Riul(&prep, nullptr, 1, 0x2400), 0);  // no such stroke
}

}  // namespace
}  // namespace hwr
