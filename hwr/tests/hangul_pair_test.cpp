// The consonant pair rules: verdicts on drawn consonants, their application
// to the four-entry candidate list, and undecided answers where a rule's
// landmarks are missing.
#include "hwr/hangul_pair.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "hwr/hangul_prep.h"
#include "jamo_fixture.h"

namespace hwr {
namespace {

constexpr uint16_t kG = 0x8400, kGG = 0x8800, kN = 0x9000, kD = 0x9C00, kR = 0xA400, kS = 0xD400,
                   kJ = 0xE000;

JASODATA Jamo(const std::vector<Pts> &strokes) {
  PREPDATA d = MakePrep(strokes);
  PREP_SetSegmentType(&d);
  JASODATA j{};
  PREP_CopyChosungSameInterval(&d, d.nPoint, &j);
  return j;
}

TEST(HangulPairRules, GiyeokAgainstNieun) {
  const JASODATA g = Jamo({Path({{2, 2}, {40, 2}, {38, 28}}, 8)});
  const JASODATA n = Jamo({Path({{2, 2}, {4, 27}, {40, 27}}, 8)});
  EXPECT_EQ(PAIR_DistinctGiyuk_Niun(&g, kN) & 0xFC1F, kG);
  EXPECT_EQ(PAIR_DistinctGiyuk_Niun(&n, kG) & 0xFC1F, kN);
  // Through the list: the drawn shape wins over the matcher's order.
  JAMOCAND cands[4] = {{kN, 0, 40}, {kG, 0, 50}, {kR, 0, 90}, {0, 0, 300}};
  PAIR_ConsonantRules(nullptr, nullptr, &g, cands, 0);
  EXPECT_EQ(cands[0].code, kG);
  EXPECT_EQ(cands[0].dist, 40);
  EXPECT_EQ(cands[1].code, kN);
}

TEST(HangulPairRules, SiotAgainstJieut) {
  const JASODATA siot = Jamo({Path({{20, 2}, {4, 28}}, 8), Path({{18, 12}, {38, 28}}, 8)});
  const JASODATA jieut = Jamo({Path({{2, 2}, {38, 2}, {6, 28}}, 8), Path({{20, 14}, {38, 28}}, 8)});
  EXPECT_EQ(PAIR_DistinctSiot_Jiut(&siot, kJ), kS | kDecisive);
  EXPECT_EQ(PAIR_DistinctSiot_Jiut(&jieut, kS), kJ | kDecisive);
}

TEST(HangulPairRules, VerdictsOnTheList) {
  // A marked verdict confirming the code at the rank moves nothing and
  // penalises the other code of the pair once.
  JAMOCAND a[4] = {{kG, 0, 40}, {kN, 0, 50}, {kN, 0, 60}, {kR, 0, 70}};
  uint8_t done[4] = {0, 0, 0, 0};
  int count = 4;
  PAIR_MakeGoodCand(a, &count, 0, kG, kN, done);
  EXPECT_EQ(a[0].code, kG);
  EXPECT_EQ(a[1].dist, 70);
  EXPECT_EQ(a[2].dist, 80);
  PAIR_MakeGoodCand(a, &count, 0, kG, kN, done);
  EXPECT_EQ(a[1].dist, 70);  // done already
  // An unmarked verdict for the code in place changes nothing.
  JAMOCAND b[4] = {{kG, 0, 40}, {kN, 0, 50}, {0, 0, 300}, {0, 0, 300}};
  uint8_t d2[4] = {0, 0, 0, 0};
  count = 2;
  PAIR_MakeGoodCand(b, &count, 0, kG, 0, d2);
  EXPECT_EQ(b[1].dist, 50);
  // A code further down moves up and takes the rank's distance.
  PAIR_MakeGoodCand(b, &count, 0, kN, 0, d2);
  EXPECT_EQ(b[0].code, kN);
  EXPECT_EQ(b[0].dist, 40);
  EXPECT_EQ(b[1].code, kG);
  EXPECT_EQ(b[1].dist, 40);
  // A code absent from a full list enters with model info 0; the fourth is lost.
  JAMOCAND c[4] = {{kD, 7, 40}, {kR, 7, 50}, {kG, 7, 60}, {kN, 7, 70}};
  uint8_t d3[4] = {0, 0, 0, 0};
  count = 4;
  PAIR_MakeGoodCand(c, &count, 1, kJ, 0, d3);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(c[1].code, kJ);
  EXPECT_EQ(c[1].info, 0);
  EXPECT_EQ(c[1].dist, 50);
  EXPECT_EQ(c[2].code, kR);
  EXPECT_EQ(c[3].code, kG);
}

TEST(HangulPairRules, WhichRanksAreExamined) {
  const JASODATA g = Jamo({Path({{2, 2}, {40, 2}, {38, 28}}, 8)});
  // Rank 1 (ㄴ above ㄱ) is examined only when it lies less than 36 behind.
  for (int gap : {35, 36}) {
    JAMOCAND cands[4] = {
        {kD, 0, 40}, {kN, 0, static_cast<int16_t>(40 + gap)}, {kG, 0, 90}, {0, 0, 300}};
    PAIR_ConsonantRules(nullptr, nullptr, &g, cands, 0);
    EXPECT_EQ(cands[1].code, gap < 36 ? kG : kN) << gap;
  }
  // A list whose first entry is no match is left alone.
  JAMOCAND none[4] = {{kN, 0, 300}, {kG, 0, 310}, {0, 0, 300}, {0, 0, 300}};
  PAIR_ConsonantRules(nullptr, nullptr, &g, none, 0);
  EXPECT_EQ(none[0].code, kN);
  EXPECT_EQ(none[1].dist, 310);
}

TEST(HangulPairRules, TooShortStrokesAnswerUndecided) {
  const JASODATA dot = Jamo({{{5, 5}}});
  const JASODATA twoDots = Jamo({{{5, 5}}, {{9, 9}}});
  EXPECT_EQ(PAIR_DistinctGiyuk_Niun(&dot, kN), kN);
  EXPECT_EQ(PAIR_PairRIUL_GIYUK(&dot, kR), kR);
  EXPECT_EQ(PAIR_DistinctSiot_Jiut(&twoDots, kS), kS);
  EXPECT_EQ(PAIR_PairRIUL_TIUT(nullptr, &twoDots, kR), kR);
  EXPECT_EQ(PAIR_PairMIUM_BIUP_1(nullptr, &dot, 0xC400), 0xC400);
  EXPECT_EQ(PAIR_PairMIUM_BIUP_2(nullptr, &dot, 0xC800), 0xC800);
  EXPECT_EQ(PAIR_DistinctGG1Jiut2(&dot), 0);
  PREPDATA one{};
  one.nStroke = 1;
  one.nPoint = 1;
  one.strokeStart[1] = 1;
  _pudPdata = &one;
  EXPECT_EQ(PAIR_DistinctJiut1GG2(0), 0);  // no second stroke
  EXPECT_EQ(PAIR_newDistinctDigut_Riul(0, kD), kD);
  // Through the list nothing changes.
  JAMOCAND cands[4] = {{kR, 1, 40}, {0xF000, 0, 50}, {0, 0, 300}, {0, 0, 300}};
  PAIR_ConsonantRules(nullptr, &one, &twoDots, cands, 0);
  EXPECT_EQ(cands[0].code, kR);
  EXPECT_EQ(cands[1].dist, 50);
}

}  // namespace
}  // namespace hwr
