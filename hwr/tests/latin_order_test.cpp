// The order of the Latin branch: for each top code, stroke count and set of
// marks, which deciders and stages run (and with which code) and what the
// branch accepts, through stand-ins that answer as the case says.
#include <gtest/gtest.h>

#include "decider_fixtures.h"
#include "hwr/latin_deciders.h"
#include "spy_calls.h"

using namespace hwr;

namespace {

// A decider handed a code is noted with it; unscripted, it gives that code
// back.
int AnswerWith(const char *name, int code) {
  return Answer(CallWith(name, code), name, code);
}

LatinPairDeciders Spies() {
  LatinPairDeciders t = kLatinPairDeciders;
  t.accentStage = [](const INKC *, STROKEFET *, const VRKRC *) { Note("accent"); };
  HWR_SPY(t, pair_a_from_105_1);
  HWR_SPY(t, pair_u_from_173_1);
  HWR_SPY(t, pair_f_from_142_2);
  HWR_SPY(t, pair_l_from_13c_1);
  HWR_SPY(t, pair_t_from_163_2);
  HWR_SPY(t, pair_u_from_e6_1);
  HWR_SPY_LAST(t, pair_u_from_n_1, AnswerWith);
  HWR_SPY(t, pair_i_from_13a_2);
  HWR_SPY(t, pair_t_from_141_2);
  HWR_SPY_LAST(t, pair_D_P_from_thorn_2, AnswerWith);
  HWR_SPY(t, confirm_thorn_circle_2);
  HWR_SPY_LAST(t, pair_D_from_thorn_1, AnswerWith);
  HWR_SPY_LAST(t, pair_b_from_thorn_1, AnswerWith);
  HWR_SPY_LAST(t, pair_p_from_thorn_1, AnswerWith);
  HWR_SPY(t, pair_ed_from_13a_1);
  HWR_SPY_LAST(t, pair_013a_from_013e, AnswerWith);
  HWR_SPY_LAST(t, pair_0139_from_013d, AnswerWith);
  return t;
}

class LatinOrder : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    g_latinPairDeciders = Spies();
    g_latinStages = LatinStages{[](STROKEFET *, const VRKRC *, uint16_t) { Note("base"); },
                                [](const VRKRC *, STROKEFET *) { Note("cedilla"); }};
  }
  void TearDown() override {
    g_latinPairDeciders = kLatinPairDeciders;
    g_latinStages = kLatinStages;
  }
};

TEST_F(LatinOrder, DecidersAndStagesRunInTheirOrder) {
  struct Case {
    uint16_t top;
    int strokes, marks;
    std::map<std::string, int> answers;
    const char *calls;
    uint16_t want;  // the top code afterwards
  } const cases[] = {
      // Plain-Latin letters, each with its stroke count and mark; a letter
      // with a mark below goes on to the cedilla stage.
      {'a', 1, 4, {{"pair_a_from_105_1", 0x105}}, "pair_a_from_105_1 cedilla", 0x105},
      {'a', 1, 3, {}, "", 'a'},
      {'a', 2, 4, {}, "", 'a'},
      {'f', 2, 4, {{"pair_f_from_142_2", 0x142}}, "pair_f_from_142_2", 0x142},
      {'f', 1, 4, {}, "", 'f'},
      {'l', 1, 2, {{"pair_l_from_13c_1", 0x13C}}, "pair_l_from_13c_1 cedilla", 0x13C},
      {'t', 2, 4, {{"pair_t_from_163_2", 't'}}, "pair_t_from_163_2", 't'},
      {'t', 2, 1, {}, "", 't'},
      {'u', 1, 4, {{"pair_u_from_173_1", 0x173}}, "pair_u_from_173_1 cedilla", 0x173},
      // Thorn: two strokes by marks 1 or 4, else the bowl test of mark 2
      // (no bowl: the second candidate); one stroke through all three in
      // turn, each handed the answer before.
      {0xDE, 2, 4, {{"pair_D_P_from_thorn_2", 'D'}}, "pair_D_P_from_thorn_2(de)", 'D'},
      {0xFE, 2, 2, {}, "confirm_thorn_circle_2", 'p'},
      {0xFE, 2, 2, {{"confirm_thorn_circle_2", 1}}, "confirm_thorn_circle_2", 0xFE},
      {0xFE,
       1,
       7,
       {{"pair_D_from_thorn_1", 'D'}, {"pair_b_from_thorn_1", 'b'}, {"pair_p_from_thorn_1", 'p'}},
       "pair_D_from_thorn_1(fe) pair_b_from_thorn_1(44) pair_p_from_thorn_1(62)",
       'p'},
      {0xFE, 1, 2, {{"pair_b_from_thorn_1", 'b'}}, "pair_b_from_thorn_1(fe)", 'b'},
      {0xFE, 3, 7, {}, "", 0xFE},
      // æ: u is examined again against n. Letters without accents (þ, æ)
      // reach no accent stage.
      {0xE6,
       1,
       1,
       {{"pair_u_from_e6_1", 'u'}, {"pair_u_from_n_1", 'n'}},
       "pair_u_from_e6_1 pair_u_from_n_1(75)",
       'n'},
      {0xE6, 1, 1, {{"pair_u_from_e6_1", 0xE6}}, "pair_u_from_e6_1", 0xE6},
      // ĺ kept goes on through the accent stages, the size pair and the
      // acute/caron pair.
      {0x13A, 2, 0, {{"pair_i_from_13a_2", 'i'}}, "pair_i_from_13a_2", 'i'},
      {0x13A,
       2,
       0,
       {{"pair_i_from_13a_2", 0x13A}, {"pair_ed_from_13a_1", 0x13A}},
       "pair_i_from_13a_2 base accent pair_ed_from_13a_1 pair_013a_from_013e(13a)",
       0x13A},
      {0x141, 2, 1, {{"pair_t_from_141_2", 't'}}, "pair_t_from_141_2", 't'},
      {0x142, 2, 1, {{"pair_f_from_142_2", 'f'}}, "pair_f_from_142_2", 'f'},
      {0x142, 1, 1, {}, "", 0x142},
      // í read as ĺ by size is then a Latin Extended-A code.
      {0xED,
       2,
       0,
       {{"pair_ed_from_13a_1", 0x13A}, {"pair_013a_from_013e", 0x13E}},
       "base accent pair_ed_from_13a_1 pair_013a_from_013e(13a)",
       0x13E},
      {0xED, 1, 0, {}, "base accent", 0xED},
      {0x139,
       2,
       0,
       {{"pair_0139_from_013d", 0x13D}},
       "base accent pair_0139_from_013d(139)",
       0x13D},
      {0x139, 3, 0, {}, "base accent", 0x139},
      // Cedilla and ogonek letters go to their stage only.
      {0xE7, 1, 0, {}, "cedilla", 0xE7},
      {'e', 1, 0x7F, {}, "", 'e'},
  };
  VRKRC rc{};
  rc.latinLang = 0x7FBF7FFF;
  const INKC ink{};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.top << " " << c.strokes << " " << c.marks);
    g_calls.clear();
    g_answers = c.answers;
    SetCands({c.top, 'p'}, 100);
    _cModelInfo[0] = static_cast<uint16_t>(c.marks);
    _cvtData.nStroke = static_cast<uint8_t>(c.strokes);
    EXPECT_EQ(Eng_Latin1_EX_PairWiseRecognition(&ink, fet_, &rc), 1);
    EXPECT_EQ(g_calls, c.calls);
    EXPECT_EQ(_ucMinModels[0], c.want);
  }
}

}  // namespace
