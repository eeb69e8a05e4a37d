// The order of the Cyrillic stage: for each top code, stroke count and set
// of marks, which deciders run (and with which default) and what is
// adopted, through stand-ins that answer as the case says.
#include <gtest/gtest.h>

#include "decider_fixtures.h"
#include "hwr/cyrillic_deciders.h"
#include "spy_calls.h"

using namespace hwr;

namespace {

// A decider handed a default is noted with it; unscripted, it answers 0.
int AnswerWith(const char *name, int def) {
  // The default goes into the noted call, as in pair_0443_from_0446(446), while the scripted
  // answer is looked up by the bare name. A case can therefore check the default without having to
  // repeat it in its answers.
  return Answer(CallWith(name, def), name);
}

// Starts from a copy of the real table and replaces entries one by one. An entry that is not
// replaced would run the real decider and leave no note, so a decider added to the stage needs a
// line here too.
CyrillicDeciders Spies() {
  CyrillicDeciders t = kCyrillicDeciders;
  // Changes no points, it only leaves a note. The cases can then check where resampling happens
  // among the decider calls, which matters because the deciders after it are meant to see other
  // points than those before it.
  t.resample = [](const VRKRC *, const INKC *, bool) { Note("resample"); };
  HWR_SPY(t, pair_044f_from_043c_1);
  HWR_SPY(t, pair_043b_from_044f_1);
  // With Њ on top this runs before PAIR_confirm_Hs_1stk. Its answer changes the code, while a 0
  // from the second test adds 500 to the distance.
  HWR_SPY(t, pair_0409_from_040a);
  HWR_SPY(t, pair_0406_from_0408);
  // Reached from и, ц and ч. Under и, an answer of ч (0x447) ends the sequence, so
  // pair_0430_from_0438_1 is not called even though mark 4 is set and an answer is scripted for
  // it.
  HWR_SPY(t, pair_0447_from_0438_1);
  // An answer of П (0x41F) is final. With 0x45B the stage goes on to pair_0402_from_040b_3, which
  // then chooses among the remaining codes.
  HWR_SPY(t, pair_041f_from_045b);
  HWR_SPY(t, pair_041f_from_041d);
  // Serves both А and Н written with three strokes. Mark 1 brings in this test and mark 2
  // pair_041f_from_041d; with both marks this one runs first, and an answer of А (0x410) keeps the
  // other from running.
  HWR_SPY(t, pair_041d_from_0410);
  HWR_SPY(t, pair_0413_from_0422);
  // The two-stroke partner of pair_043f_from_0440_1. The stroke count picks the variant: 0x440
  // with two strokes comes here, with one stroke it goes to the other.
  HWR_SPY(t, pair_043f_from_0440_2);
  // An answer of 0x440 does not replace a capital 0x420 on top, since both are the same letter. It
  // still opens the way to pair_0433_from_0440_1 when mark 1 is set.
  HWR_SPY(t, pair_043f_from_0440_1);
  HWR_SPY(t, pair_0423_from_0437_1);
  HWR_SPY(t, pair_0421_from_0415);
  // Used from both sides: with 0x441 on top it can lead to 0x435, and with 0x435 on top back to
  // 0x441. An answer of 0x435 under С ends the sequence, so mark 4 has no further effect there.
  HWR_SPY(t, pair_0441_from_0435_1);
  HWR_SPY(t, pair_0430_from_0438_1);
  // Often the second link of a chain. Г goes to Ч through pair_0433_from_0427_1 and then comes
  // here, and ц does so after pair_0443_from_0446 has answered у.
  HWR_SPY(t, pair_0447_from_0443_1);
  // Takes a default as its last argument, so the note must show it. The default depends on the way
  // in: 443 from у, 446 from ц and from д, 447 from ч. Passing the wrong one would not show in the
  // scripted answer, only in the call text.
  HWR_SPY_LAST(t, pair_0443_from_0446, AnswerWith);
  HWR_SPY(t, pair_0408_from_0417);
  HWR_SPY(t, pair_0417_from_0408_0406);
  // Reached from Є with mark 1 and from Е with two strokes and mark 1, so one decider moves the
  // top code in either direction.
  HWR_SPY(t, pair_0415_from_0404);
  HWR_SPY(t, pair_0490_from_0403);
  HWR_SPY(t, pair_043a_from_0445_2);
  // К with two strokes is tested here, Х with two strokes by pair_043a_from_0445_2. If К is
  // confirmed and mark 1 is set, the points are resampled and IsTwist follows.
  HWR_SPY(t, pair_0445_from_043a_2);
  HWR_SPY(t, PAIR_confirm_Hs_1stk);
  // Keeping т (0x442) is not the end when mark 4 is set: pair_0442_from_0448_1 runs next and can
  // still turn it into ш (0x448).
  HWR_SPY(t, pair_0433_from_0442_1);
  HWR_SPY(t, pair_0407_from_0401);
  HWR_SPY(t, pair_0402_from_040b_2);
  HWR_SPY(t, pair_0402_from_040b_3);
  // Answers yes or no instead of a code. For К with one stroke, yes keeps the letter and, with
  // mark 1, leads on to IsTwist; no starts the chain through п, н, и and ц. For ц, yes makes the
  // top 0x43A.
  HWR_SPY(t, confirm_043a_1);
  HWR_SPY(t, pair_0433_from_0440_1);
  // Runs after pair_043f_from_0440_2 has answered р, and only with mark 1. Without the mark the
  // sequence for П ends at 0x440.
  HWR_SPY(t, pair_0433_from_0440_2);
  HWR_SPY(t, pair_0423_from_0425);
  HWR_SPY(t, pair_0430_from_0441);
  HWR_SPY(t, confirm_0436_0442_0448_0449_1);
  HWR_SPY(t, pair_042c_from_044a_1);
  // Yes or no, read in both directions: 1 turns К into 0x49A, and 0 takes 0x49A back to 0x41A and
  // 0x4A3 back to 0x43D. The cases expect a resampling before each call.
  HWR_SPY(t, IsTwist);
  // Here 1 speaks against the top code: 0x4D8 becomes 0x417. With two strokes the test is not
  // called at all.
  HWR_SPY(t, IsZigzag);
  // Decides between У and 0x4AE from either side: 1 moves 0x443 to 0x4AE, and 0 moves 0x4AE to
  // 0x423.
  HWR_SPY(t, confirm_04ae);
  HWR_SPY(t, pair_0433_from_0427_1);
  // Follows an answer of п for К and for ц, and an answer of и for а. In the case of а the points
  // are resampled just before this call and not at the start, because the first test runs on the
  // points as they were.
  HWR_SPY(t, pair_0438_from_043f_1);
  HWR_SPY(t, pair_043f_from_043d_1);
  // Mark 0x10 brings ч here and mark 8 brings ц here. With all five marks set on ч, this test runs
  // before pair_0447_from_0438_1, the one for mark 4, so the call order does not follow the order
  // of the bits.
  HWR_SPY(t, pair_0446_from_0447_1);
  // For И an answer of 0x426 is final and confirm_044b_1 is skipped; with 0x438 the points are
  // resampled again and the ы tests follow.
  HWR_SPY(t, pair_0418_from_0426);
  // A yes makes the top ы (0x44B), except that a capital 0x42B already on top stays as it is. A no
  // hands on to confirm_0438_043d_043f_044b_1 when the top is и, н or п.
  HWR_SPY(t, confirm_044b_1);
  // Answers with a code. н (0x43D) is adopted directly, while и (0x438) opens the tests against ч
  // and а, as far as their marks are set.
  HWR_SPY(t, confirm_0438_043d_043f_044b_1);
  // Receives 448 in each case that calls it, whether the top is ж, т or ш.
  HWR_SPY_LAST(t, pair_0442_from_0448_1, AnswerWith);
  // Receives 436 when ж or т leads here and 448 when ш does, so the default follows the way in and
  // not the decider.
  HWR_SPY_LAST(t, pair_0436_from_0448_1, AnswerWith);
  // Receives 436 with ж on top, but 442 with Т on top or after Ш has been answered as т.
  HWR_SPY_LAST(t, pair_0442_from_0436_1, AnswerWith);
  HWR_SPY(t, pair_0434_from_0437);
  // Paired with pair_0434_from_0437 in both orders: з asks that one first and this one second, у
  // the other way round. The default is the code the stage came from: 437 for з, 443 for у, 434
  // for д.
  HWR_SPY_LAST(t, pair_0434_from_0443_1, AnswerWith);
  return t;
}

// Swaps the table through which the stage calls its deciders, so the stage itself runs unchanged
// while each answer comes from the case.
class CyrillicOrder : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    g_cyrillicDeciders = Spies();
  }
  // Puts the real table back. It is global, so tests that run later in the same program would
  // otherwise get scripted answers.
  void TearDown() override { g_cyrillicDeciders = kCyrillicDeciders; }
};

// Bits of the marks word. They are combined with |, and each bit opens other tests depending on
// the top code.
constexpr int M1 = 0x01, M2 = 0x02, M4 = 0x04, M8 = 0x08, M10 = 0x10;

// Each case checks four things: the stage returns 1, the calls match in order and number, the
// right code ends on top, and the distance grows by exactly the penalty. The comments inside the
// table name the letter that a group of cases belongs to.
TEST_F(CyrillicOrder, DecidersRunInTheirRowsOrder) {
  struct Case {
    uint16_t top;
    int strokes, marks;
    // Holds only the answers that matter; a decider without an entry answers 0, which leaves the
    // top code alone or means no. Some cases script an answer for a decider that must not run, so
    // that a wrong call would also change the result.
    std::map<std::string, int> answers;
    // Names in call order, separated by blanks, with a default in hexadecimal in brackets. The
    // text is compared as a whole, so an extra, missing or swapped call fails, and an empty text
    // demands that nothing runs.
    const char *calls;
    uint16_t want;  // the top code afterwards
    int penalty;    // added to the top distance
  } const cases[] = {
      // Ё Ї: the dieresis test with mark 1 only.
      {0x401, 3, M1, {{"pair_0407_from_0401", 0x407}}, "pair_0407_from_0401", 0x407, 0},
      {0x457, 3, 0, {}, "", 0x457, 0},
      // Ђ Ћ Б: nothing with mark 1; by stroke count otherwise.
      {0x402, 2, 0, {{"pair_0402_from_040b_2", 0x40B}}, "pair_0402_from_040b_2", 0x40B, 0},
      {0x411, 3, M1 | M2, {}, "", 0x411, 0},
      {0x402,
       3,
       M2,
       {{"pair_041f_from_045b", 0x41F}, {"pair_0402_from_040b_3", 0x40B}},
       "pair_041f_from_045b",
       0x41F,
       0},
      {0x402,
       3,
       M2,
       {{"pair_041f_from_045b", 0x45B}, {"pair_0402_from_040b_3", 0x411}},
       "pair_041f_from_045b pair_0402_from_040b_3",
       0x411,
       0},
      {0x45B, 3, 0, {{"pair_0402_from_040b_3", 0x452}}, "pair_0402_from_040b_3", 0x452, 0},
      {0x402, 1, 0, {}, "", 0x402, 0},
      // Ѓ, Є.
      {0x453, 1, 0, {{"pair_0490_from_0403", 0x491}}, "pair_0490_from_0403", 0x491, 0},
      {0x404, 2, 0, {}, "", 0x404, 0},
      {0x404, 2, M1, {{"pair_0415_from_0404", 0x415}}, "pair_0415_from_0404", 0x415, 0},
      // І Ј: mark 2's answer wins over mark 1's.
      {0x406,
       1,
       M1 | M2,
       {{"pair_0417_from_0408_0406", 0x417}, {"pair_0406_from_0408", 0x408}},
       "pair_0417_from_0408_0406 pair_0406_from_0408",
       0x408,
       0},
      {0x456, 1, M1, {{"pair_0417_from_0408_0406", 0x437}}, "pair_0417_from_0408_0406", 0x437, 0},
      // Њ: its decider, then the stem test of the penalty.
      {0x40A,
       2,
       M1,
       {{"pair_0409_from_040a", 0x409}},
       "pair_0409_from_040a PAIR_confirm_Hs_1stk",
       0x409,
       500},
      {0x40A,
       2,
       M1,
       {{"PAIR_confirm_Hs_1stk", 1}},
       "pair_0409_from_040a PAIR_confirm_Hs_1stk",
       0x40A,
       0},
      // А with three strokes: А from the first test is adopted at once.
      {0x410,
       3,
       M1 | M2,
       {{"pair_041d_from_0410", 0x410}, {"pair_041f_from_041d", 0x41F}},
       "pair_041d_from_0410",
       0x410,
       0},
      {0x410,
       3,
       M1 | M2,
       {{"pair_041d_from_0410", 0x41D}, {"pair_041f_from_041d", 0x41F}},
       "pair_041d_from_0410 pair_041f_from_041d",
       0x41F,
       0},
      {0x410, 1, M1 | M2, {}, "", 0x410, 0},
      // Г: resampled, Ч handed on to the у test.
      {0x413,
       1,
       M1,
       {{"pair_0433_from_0427_1", 0x427}, {"pair_0447_from_0443_1", 0x443}},
       "resample pair_0433_from_0427_1 pair_0447_from_0443_1",
       0x443,
       0},
      {0x433, 1, 0, {}, "", 0x433, 0},
      // Е: the straight penalty (the stroke is a line), then С.
      {0x415, 1, M1 | M2, {{"pair_0421_from_0415", 0x421}}, "pair_0421_from_0415", 0x421, 500},
      {0x415, 2, M1, {{"pair_0415_from_0404", 0x404}}, "pair_0415_from_0404", 0x404, 0},
      // Ж.
      {0x416,
       1,
       M1,
       {{"pair_0442_from_0436_1", 0x442}, {"pair_0442_from_0448_1", 0x448}},
       "pair_0442_from_0436_1(436) pair_0442_from_0448_1(448)",
       0x448,
       0},
      {0x436,
       1,
       M1 | M2,
       {{"pair_0442_from_0436_1", 0x442}, {"pair_0442_from_0448_1", 0x442}},
       "pair_0442_from_0436_1(436) pair_0442_from_0448_1(448)",
       0x442,
       0},
      {0x436,
       1,
       M1 | M2,
       {{"pair_0442_from_0436_1", 0x436}, {"pair_0436_from_0448_1", 0x448}},
       "pair_0442_from_0436_1(436) pair_0436_from_0448_1(436)",
       0x448,
       0},
      {0x436, 1, M2, {{"pair_0436_from_0448_1", 0x436}}, "pair_0436_from_0448_1(436)", 0x436, 0},
      // З.
      {0x417,
       1,
       M1 | M2 | M4,
       {{"pair_0434_from_0437", 0x434},
        {"pair_0434_from_0443_1", 0x437},
        {"pair_0423_from_0437_1", 0x423}},
       "pair_0434_from_0437 pair_0434_from_0443_1(437) pair_0423_from_0437_1",
       0x423,
       0},
      {0x437, 1, M1, {{"pair_0408_from_0417", 0x408}}, "pair_0408_from_0417", 0x408, 0},
      {0x437,
       1,
       M2 | M4,
       {{"pair_0434_from_0437", 0x434}, {"pair_0434_from_0443_1", 0x434}},
       "pair_0434_from_0437 pair_0434_from_0443_1(437)",
       0x434,
       0},
      // И: ц from the first test skips the ы test.
      {0x418, 1, M1, {{"pair_0418_from_0426", 0x426}}, "resample pair_0418_from_0426", 0x426, 0},
      {0x418,
       1,
       M1 | M2 | M4,
       {{"pair_0418_from_0426", 0x438},
        {"confirm_0438_043d_043f_044b_1", 0x438},
        {"pair_0447_from_0438_1", 0x447},
        {"pair_0430_from_0438_1", 0x430}},
       "resample pair_0418_from_0426 resample confirm_044b_1 confirm_0438_043d_043f_044b_1 "
       "pair_0447_from_0438_1",
       0x447,
       0},
      {0x438, 1, 0, {{"confirm_044b_1", 1}}, "resample confirm_044b_1", 0x44B, 0},
      {0x438,
       1,
       M4,
       {{"confirm_0438_043d_043f_044b_1", 0x438}, {"pair_0430_from_0438_1", 0x430}},
       "resample confirm_044b_1 confirm_0438_043d_043f_044b_1 pair_0430_from_0438_1",
       0x430,
       0},
      // К with one stroke: н from the п/н test at once, else on to и and ц.
      {0x41A,
       1,
       0,
       {{"pair_043f_from_043d_1", 0x43D}, {"pair_0438_from_043f_1", 0x438}},
       "confirm_043a_1 resample pair_043f_from_043d_1",
       0x43D,
       0},
      {0x41A,
       1,
       0,
       {{"pair_043f_from_043d_1", 0x43F},
        {"pair_0438_from_043f_1", 0x438},
        {"pair_0418_from_0426", 0x446}},
       "confirm_043a_1 resample pair_043f_from_043d_1 pair_0438_from_043f_1 pair_0418_from_0426",
       0x446,
       0},
      {0x41A, 1, 0, {{"confirm_043a_1", 1}}, "confirm_043a_1", 0x41A, 0},
      {0x43A,
       1,
       M1,
       {{"confirm_043a_1", 1}, {"IsTwist", 1}},
       "confirm_043a_1 resample IsTwist",
       0x49A,
       0},
      {0x43A,
       2,
       M1,
       {{"pair_0445_from_043a_2", 0x43A}, {"IsTwist", 0}},
       "pair_0445_from_043a_2 resample IsTwist",
       0x43A,
       0},
      {0x43A, 2, 0, {{"pair_0445_from_043a_2", 0x445}}, "pair_0445_from_043a_2", 0x445, 0},
      {0x43A, 3, M1, {}, "", 0x43A, 0},
      // Л Я, М.
      {0x41B, 1, 0, {{"pair_043b_from_044f_1", 0x44F}}, "pair_043b_from_044f_1", 0x44F, 0},
      {0x43C, 1, 0, {{"pair_044f_from_043c_1", 0x44F}}, "pair_044f_from_043c_1", 0x44F, 0},
      // Н: the ы rule with one stroke; with three, А at once under mark 2.
      {0x41D,
       1,
       0,
       {{"confirm_0438_043d_043f_044b_1", 0x438}, {"pair_0430_from_0438_1", 0x430}},
       "resample confirm_044b_1 confirm_0438_043d_043f_044b_1 pair_0430_from_0438_1",
       0x430,
       0},
      {0x43D, 1, 0, {{"confirm_044b_1", 1}}, "resample confirm_044b_1", 0x44B, 0},
      {0x41D, 3, M1 | M2, {{"pair_041d_from_0410", 0x410}}, "pair_041d_from_0410", 0x410, 0},
      {0x41D,
       3,
       M1 | M2,
       {{"pair_041d_from_0410", 0x41D}, {"pair_041f_from_041d", 0x41F}},
       "pair_041d_from_0410 pair_041f_from_041d",
       0x41F,
       0},
      {0x41D, 3, M1, {{"pair_041d_from_0410", 0x410}}, "pair_041d_from_0410", 0x410, 0},
      {0x41D, 3, M2, {{"pair_041f_from_041d", 0x41F}}, "pair_041f_from_041d", 0x41F, 0},
      // П.
      {0x43F,
       1,
       0,
       {{"confirm_0438_043d_043f_044b_1", 0x43D}},
       "resample confirm_044b_1 confirm_0438_043d_043f_044b_1",
       0x43D,
       0},
      {0x41F,
       2,
       M1,
       {{"pair_043f_from_0440_2", 0x440}, {"pair_0433_from_0440_2", 0x413}},
       "pair_043f_from_0440_2 pair_0433_from_0440_2",
       0x413,
       0},
      {0x41F, 2, 0, {{"pair_043f_from_0440_2", 0x440}}, "pair_043f_from_0440_2", 0x440, 0},
      // Р.
      {0x420, 1, 0, {{"pair_043f_from_0440_1", 0x440}}, "pair_043f_from_0440_1", 0x420, 0},
      {0x420,
       1,
       M1,
       {{"pair_043f_from_0440_1", 0x440}, {"pair_0433_from_0440_1", 0x433}},
       "pair_043f_from_0440_1 pair_0433_from_0440_1",
       0x433,
       0},
      {0x440, 1, M1, {{"pair_043f_from_0440_1", 0x43F}}, "pair_043f_from_0440_1", 0x43F, 0},
      {0x440, 2, M1, {{"pair_043f_from_0440_2", 0x43F}}, "pair_043f_from_0440_2", 0x43F, 0},
      // С: а adopted at once under mark 1, with no straight penalty.
      {0x421,
       1,
       M1 | M2 | M4 | M8,
       {{"pair_0441_from_0435_1", 0x441},
        {"pair_0421_from_0415", 0x421},
        {"pair_0430_from_0441", 0x430}},
       "pair_0441_from_0435_1 pair_0421_from_0415 pair_0430_from_0441",
       0x430,
       0},
      {0x421, 1, M1, {}, "", 0x421, 500},
      {0x441, 1, M2 | M4, {{"pair_0441_from_0435_1", 0x435}}, "pair_0441_from_0435_1", 0x435, 0},
      // Т.
      {0x422,
       1,
       M1 | M2 | M4,
       {{"pair_0442_from_0436_1", 0x436}, {"pair_0436_from_0448_1", 0x436}},
       "pair_0442_from_0436_1(442) pair_0436_from_0448_1(436)",
       0x436,
       0},
      {0x442,
       1,
       M1 | M4,
       {{"pair_0433_from_0442_1", 0x442}, {"pair_0442_from_0448_1", 0x448}},
       "pair_0433_from_0442_1 pair_0442_from_0448_1(448)",
       0x448,
       0},
      {0x422, 2, M1, {{"pair_0413_from_0422", 0x413}}, "pair_0413_from_0422", 0x413, 0},
      {0x422, 3, M1, {}, "", 0x422, 0},
      // У.
      {0x423,
       1,
       M1 | M2 | M4,
       {{"pair_0434_from_0443_1", 0x434}, {"pair_0434_from_0437", 0x437}},
       "pair_0434_from_0443_1(443) pair_0434_from_0437",
       0x437,
       0},
      {0x443,
       1,
       M2 | M4,
       {{"pair_0443_from_0446", 0x443}, {"pair_0447_from_0443_1", 0x447}},
       "pair_0443_from_0446(443) pair_0447_from_0443_1",
       0x447,
       0},
      {0x443, 2, M1, {{"confirm_04ae", 1}}, "resample confirm_04ae", 0x4AE, 0},
      // Х.
      {0x425,
       2,
       M1,
       {{"pair_043a_from_0445_2", 0x445}, {"pair_0423_from_0425", 0x423}},
       "pair_043a_from_0445_2 pair_0423_from_0425",
       0x423,
       0},
      {0x445, 2, 0, {{"pair_043a_from_0445_2", 0x43A}}, "pair_043a_from_0445_2", 0x43A, 0},
      // Ц.
      {0x426,
       1,
       M2 | M4,
       {{"pair_0443_from_0446", 0x446}, {"confirm_043a_1", 1}},
       "pair_0443_from_0446(446) confirm_043a_1",
       0x43A,
       0},
      {0x446,
       1,
       M1 | M4,
       {{"pair_0443_from_0446", 0x443}, {"pair_0447_from_0443_1", 0x447}},
       "pair_0443_from_0446(446) pair_0447_from_0443_1",
       0x447,
       0},
      {0x446,
       1,
       M1 | M8,
       {{"pair_0418_from_0426", 0x438},
        {"pair_0447_from_0438_1", 0x438},
        {"pair_0430_from_0438_1", 0x438},
        {"pair_043f_from_043d_1", 0x43F},
        {"pair_0438_from_043f_1", 0x438}},
       "resample pair_0418_from_0426 pair_0447_from_0438_1 pair_0430_from_0438_1 "
       "pair_043f_from_043d_1 pair_0438_from_043f_1",
       0x438,
       0},
      {0x446, 1, M1, {{"pair_0418_from_0426", 0x446}}, "resample pair_0418_from_0426", 0x446, 0},
      {0x446,
       1,
       M8,
       {{"pair_0446_from_0447_1", 0x447}},
       "resample pair_0446_from_0447_1",
       0x447,
       0},
      // Ч: resampled for marks 1, 2, 4 and 0x10, not for 8 alone.
      {0x427,
       1,
       M1 | M2 | M4 | M8 | M10,
       {{"pair_0433_from_0427_1", 0x447},
        {"pair_0446_from_0447_1", 0x447},
        {"pair_0447_from_0438_1", 0x438},
        {"pair_0418_from_0426", 0x446}},
       "resample pair_0433_from_0427_1 pair_0446_from_0447_1 pair_0447_from_0438_1 "
       "pair_0418_from_0426",
       0x446,
       0},
      {0x447,
       1,
       M4,
       {{"pair_0447_from_0438_1", 0x447}},
       "resample pair_0447_from_0438_1",
       0x447,
       0},
      {0x447,
       1,
       M8,
       {{"pair_0447_from_0443_1", 0x443}, {"pair_0443_from_0446", 0x443}},
       "pair_0447_from_0443_1 pair_0443_from_0446(447)",
       0x443,
       0},
      {0x447,
       1,
       M10,
       {{"pair_0446_from_0447_1", 0x446}},
       "resample pair_0446_from_0447_1",
       0x446,
       0},
      // Ш.
      {0x428,
       1,
       M1,
       {{"pair_0442_from_0448_1", 0x442}, {"pair_0442_from_0436_1", 0x436}},
       "pair_0442_from_0448_1(448) pair_0442_from_0436_1(442)",
       0x436,
       0},
      {0x448,
       1,
       M1 | M2,
       {{"pair_0442_from_0448_1", 0x442}, {"pair_0442_from_0436_1", 0x442}},
       "pair_0442_from_0448_1(448) pair_0442_from_0436_1(442)",
       0x442,
       0},
      {0x448, 1, M2, {{"pair_0436_from_0448_1", 0x436}}, "pair_0436_from_0448_1(448)", 0x436, 0},
      // Щ, Ы, Ь ъ.
      {0x449,
       1,
       0,
       {{"confirm_0436_0442_0448_0449_1", 0x448}},
       "confirm_0436_0442_0448_0449_1",
       0x448,
       0},
      {0x42B, 1, 0, {{"confirm_044b_1", 1}}, "resample confirm_044b_1", 0x42B, 0},
      {0x42C, 2, M1, {{"pair_042c_from_044a_1", 0x44A}}, "pair_042c_from_044a_1", 0x44A, 0},
      {0x42C, 2, 0, {}, "", 0x42C, 0},
      // а: и handed on to the п test on resampled points; two strokes with
      // no bulge (a line) take 1000.
      {0x430,
       1,
       M1,
       {{"pair_0430_from_0438_1", 0x438}, {"pair_0438_from_043f_1", 0x43F}},
       "pair_0430_from_0438_1 resample pair_0438_from_043f_1",
       0x43F,
       0},
      {0x430, 2, M1, {}, "", 0x430, 1000},
      // д: з from mark 2 skips mark 1's test; у handed to ц's test.
      {0x434,
       1,
       M1 | M2,
       {{"pair_0434_from_0437", 0x437}, {"pair_0423_from_0437_1", 0x437}},
       "pair_0434_from_0437 pair_0423_from_0437_1",
       0x437,
       0},
      {0x434,
       1,
       M1,
       {{"pair_0434_from_0443_1", 0x443}, {"pair_0443_from_0446", 0x446}},
       "pair_0434_from_0443_1(434) pair_0443_from_0446(446)",
       0x446,
       0},
      // е, ѕ Ґ.
      {0x435, 1, M1, {{"pair_0441_from_0435_1", 0x441}}, "pair_0441_from_0435_1", 0x441, 0},
      {0x491, 1, M1, {}, "", 0x491, 500},
      // Қ, Ң, Ү, Ә on resampled points.
      {0x49A, 2, M1, {{"IsTwist", 0}}, "resample IsTwist", 0x41A, 0},
      {0x49B, 2, M1, {{"IsTwist", 1}}, "resample IsTwist", 0x49B, 0},
      {0x4A2, 3, 0, {}, "resample", 0x4A2, 0},
      {0x4A3, 3, M1, {{"IsTwist", 0}}, "resample IsTwist", 0x43D, 0},
      {0x4AE, 2, M1, {{"confirm_04ae", 0}}, "resample confirm_04ae", 0x423, 0},
      {0x4AF, 1, 0, {}, "resample", 0x4AF, 0},
      {0x4D8, 1, M1, {{"IsZigzag", 1}}, "resample IsZigzag", 0x417, 0},
      {0x4D9, 2, M1, {}, "", 0x4D9, 0},
  };
  // Both stay zero for the whole table: what tells the cases apart reaches the stage through the
  // shared arrays and the scripted answers.
  const VRKRC ctx{};
  const INKC ink{};
  for (const Case &c : cases) {
    // All cases fail at the same source lines, so the trace is what identifies the one at fault.
    // Its numbers are hexadecimal, the marks included.
    SCOPED_TRACE(testing::Message() << std::hex << c.top << " " << c.strokes << " " << c.marks);
    // The notes add up over calls, so they must be emptied before each case.
    g_calls.clear();
    // Replaces the whole map, so no answer from the case before is left over.
    g_answers = c.answers;
    // The wanted code starts in second place and must be brought to the front by the stage. Where
    // it equals the top code, the case checks that the top is left alone.
    SetCands({c.top, c.want}, 100);
    // The stage has no parameter for the marks; it takes them from the info word of the top
    // candidate, and the stroke count from _cvtData.
    _cModelInfo[0] = static_cast<uint16_t>(c.marks);
    _cvtData.nStroke = static_cast<uint8_t>(c.strokes);
    // 1 is expected even when no decider runs and nothing changes, so the result does not tell
    // whether the top code was replaced.
    EXPECT_EQ(CyrillicPairWiseRecognition(&ctx, &ink, fet_), 1);
    EXPECT_EQ(g_calls, c.calls);
    EXPECT_EQ(_ucMinModels[0], c.want);
    // Changing the code costs nothing by itself: the new top keeps the 100. Penalties come on top,
    // also after a change: Е that becomes С ends at 600, and а with two strokes and no bulge at
    // 1100.
    EXPECT_EQ(_unMinDist[0], 100 + c.penalty);
  }
}

}  // namespace
