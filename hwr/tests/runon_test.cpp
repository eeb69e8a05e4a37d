// The run-on word recogniser: the context automaton, and the path search
// through a letter step that gives fixed candidates per stroke run (ties,
// the letter cap, row rotation, forbidden transitions, the distance floor
// and packing).
#include "hwr/runon.h"

#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "hwr/alloc.h"
#include "hwr/features.h"
#include "hwr/preprocess.h"
#include "ink_builder.h"

using namespace hwr;

namespace {

// Candidates per stroke run [first, end); runs not listed give nothing.
std::map<std::pair<int, int>, std::vector<std::pair<uint16_t, int>>> g_runs;
// Log of the runs the path search asked about, in call order, including those g_runs doesn't list.
// Tests read it to prove that a run was never tried, which the resulting string alone can't show.
std::vector<std::pair<int, int>> g_asked;

// Stands in for the letter step. It looks up the stroke run in g_runs and ignores the ink's shape,
// so a test sets each letter's distance exactly. An unlisted run returns 0 with every candidate
// slot already emptied.
int FixedLetters(VRKRC *ctx, INKC *inkc, RUNONPATH *cands, const VRKINK *, int first, int end) {
  g_asked.emplace_back(first, end);
  KRECT box;
  PREP_GetBoundingRectangle(inkc->points, 0, inkc->nPoint, &box);
  // No box is written into the candidates here, so the current bound is the only geometry this
  // step hands on.
  RUNON_SetCurrentBound(&box);
  const int n = ctx->nCand;
  for (int i = 0; i < n; i++) cands[i].code = kNoCode, cands[i].dist = kNoMatch;
  auto it = g_runs.find({first, end});
  if (it == g_runs.end()) return 0;
  // A list shorter than nCand leaves the remaining slots at kNoCode and kNoMatch; a longer one is
  // cut off.
  for (int i = 0; i < n && i < static_cast<int>(it->second.size()); i++) {
    cands[i].code = it->second[i].first;
    cands[i].dist = it->second[i].second;
  }
  return 1;
}

// Strokes of one row, 40 high, 30 apart.
VRKINK Strokes(int n) {
  std::vector<Stroke> s;
  for (int i = 0; i < n; i++) s.push_back(Line(30 * i, 0, 0, 4, 11));
  return MakeInk(s);
}

// Swaps the global step table for one with fixed letters, so that the strings depend on g_runs,
// the context and the search only. The log and the candidates are emptied for each test.
class RunOnTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_runs.clear();
    g_asked.clear();
    // The path search alone: no regulation, no word post-processing.
    g_runOnSteps =
        RunOnSteps{FixedLetters, [](VRKRC *, const INKC *, const VRKINK *, const RUNONRUN *) {},
                   [](VRKRC *, const VRKINK *, int) {}};
  }
  void TearDown() override {
    // The table is global: without this, tests that run later in the same process would still get
    // FixedLetters.
    g_runOnSteps = kEngineRunOnSteps;
    EngineTest::TearDown();
  }

  // Recognises a word of the given number of strokes and returns the first candidate of each
  // position. The context is new on each call, but out_ is not cleared between calls.
  std::u16string Run(int strokes, int maxPositions = 20, uint32_t mode = 0xC0) {
    VRKRC ctx{};
    ctx.nCand = 5;
    ctx.recMode = mode;
    VRKINK ink = Strokes(strokes);
    n_ = RUNON_WordRecognition(&ctx, &ink, out_, maxPositions);
    std::u16string s;
    for (int i = 0; i < n_; i++) s.push_back(static_cast<char16_t>(out_[i].cand[0].code));
    return s;
  }

  RCRESULT out_[20] = {};
  int n_ = 0;
};

}  // namespace

// Each case is one step: state, code and stroke count give the next state or kForbidden. The
// stroke count can decide the step: from state 0 a '5' in one stroke leads to 6, in two strokes to
// 3. kNoCode leaves state 9 as it is, and state 26, one past the last, is forbidden.
TEST(RunOnContext, AutomatonTable) {
  EXPECT_EQ(kContextRows, 22);
  int states = 0;
  for (const ContextRow &r : _runonContext) states += r.nStates;
  EXPECT_EQ(states, 26) << "states 0 to 25, each in one row";
  struct Case {
    uint16_t state;
    uint16_t code;
    int strokes;
    int32_t next;
  } cases[] = {
      {0, 'a', 1, 1},   {0, 'A', 1, 2},          {0, '3', 1, 3},           {0, 'c', 1, 4},
      {0, 'n', 1, 5},   {0, '!', 1, 6},          {1, 'A', 1, kForbidden},  {1, 'I', 1, kForbidden},
      {1, '4', 1, 7},   {7, 'a', 1, kForbidden}, {2, 'a', 1, 8},           {8, 'B', 1, kForbidden},
      {11, 'u', 1, 11}, {13, '8', 1, 10},        {17, 'x', 1, 17},         {19, 'q', 1, 1},
      {1, '.', 1, 1},   {9, kNoCode, 1, 9},      {26, 'a', 1, kForbidden}, {0, '5', 1, 6},
      {0, '5', 2, 3},   {0, 'z', 2, 4},          {0, 'n', 2, 1},           {0, 'g', 1, 1},
      {0, 'l', 1, 1},   {0, 'o', 1, 6},          {3, 'e', 1, 14},          {25, 'y', 1, 25},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(RUNON_CheckContext(c.state, c.code, c.strokes), c.next)
        << c.state << " " << static_cast<char>(c.code) << " " << c.strokes;
  }
  EXPECT_EQ(RUNON_GetCharType('K'), 53);
  EXPECT_EQ(RUNON_GetCharType('9'), 54);
  EXPECT_EQ(RUNON_GetCharType('S'), 55);
}

// Distances add up along a path: 'a' and 'b' cost 100 + 100 = 200, so 'x' over both strokes wins
// at 150 and only ties at 200.
TEST_F(RunOnTest, BestStringAndTies) {
  g_runs = {{{0, 1}, {{'a', 100}}}, {{1, 2}, {{'b', 100}}}, {{0, 2}, {{'x', 150}}}};
  EXPECT_EQ(Run(2), u"x");
  EXPECT_EQ(out_[0].cand[0].dist, 150);
  EXPECT_EQ(out_[1].count, 0) << "the position after the last letter is emptied";
  g_runs[{0, 2}] = {{'x', 200}};
  EXPECT_EQ(Run(2), u"ab") << "equal distances keep the older path";
}

TEST_F(RunOnTest, ForbiddenTransitionsAndTheFloor) {
  g_runs = {{{0, 1}, {{'a', 30}, {'e', 50}}}, {{1, 2}, {{'B', 100}, {'b', 300}}}};
  EXPECT_EQ(Run(2), u"ab") << "a capital after a small letter cannot extend the path";
  // With the floor applied, "oB" costs 134 + 100 = 234, against 99 + 300 = 399 for "ab". Before
  // this change 'B' could follow neither 'a' nor 'e', so the dearer 'b' had to be taken.
  g_runs[{0, 1}] = {{'a', 30}, {'o', 50}};
  EXPECT_EQ(Run(2), u"oB") << "o is no small letter for the context";
  g_runs = {{{0, 1}, {{'a', 30}, {'o', 50}, {'e', 200}}}};
  EXPECT_EQ(Run(1), u"a");
  // The floor: 30 becomes 99, then 50 becomes 134; 200 is already above.
  const int want[] = {99, 134, 200};
  // The path rows keep their contents after the call, so the raised distances can be read here,
  // while out_ below still shows 30 for the same letter.
  for (int i = 0; i < 3; i++) EXPECT_EQ(_pppRes[0][i]->dist, want[i]) << i;
  // Packing takes the letter's own distances, with the other candidates.
  EXPECT_EQ(out_[0].count, 3);
  EXPECT_EQ(out_[0].cand[0].dist, 30);
  EXPECT_EQ(out_[0].cand[2].code, 'e');
}

TEST_F(RunOnTest, RowsRotateAndRunsStopAtSixStrokes) {
  // Pairs of strokes read as 'o'; single strokes as a poor 'l'.
  for (int s = 0; s < 8; s++) g_runs[{s, s + 1}] = {{'l', 900}};
  // Four pairs cost 400 against 7200 for eight single strokes. Pair i holds the strokes at x = 60i
  // and 60i + 30, which gives the box edges checked below.
  for (int s = 0; s < 8; s += 2) g_runs[{s, s + 2}] = {{'o', 100}};
  EXPECT_EQ(Run(8), u"oooo");
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(out_[i].cand[0].left, 60 * i);
    EXPECT_EQ(out_[i].cand[0].right, 60 * i + 30);
  }
  g_asked.clear();
  // Stroke 8 has no candidates in any run, so the string is ignored and only the runs asked for
  // matter.
  Run(9);
  for (auto [a, b] : g_asked) EXPECT_LE(b - a, kMaxRunStrokes);
}

// Only single strokes have candidates, so 25 strokes would need 25 letters. The search returns the
// first 19 instead of failing.
TEST_F(RunOnTest, StringsStopAtNineteenLetters) {
  for (int s = 0; s < 25; s++) g_runs[{s, s + 1}] = {{'m', 100}};
  EXPECT_EQ(Run(25), std::u16string(19, u'm'));
  EXPECT_EQ(Run(25, 5).size(), 5u) << "bounded by the maximum asked for";
}

TEST_F(RunOnTest, NoPathGivesNothing) {
  g_runs = {{{0, 1}, {{'a', 100}}}};
  // Stroke 1 has no reading, alone or with stroke 0, so no path reaches the end of the ink. The
  // 'a' that covers the first stroke is not returned as a partial word.
  EXPECT_EQ(Run(2), u"");
  EXPECT_EQ(out_[0].count, 0);
  EXPECT_EQ(out_[0].cand[0].code, kNoCode);
  EXPECT_EQ(Run(2, 20, 0x180 | 0x200), u"") << "letters with symbols need the run-on symbol bit";
}

// g_runs is empty for the first call, so its one result can't come from the letter step. With bit
// 0x10000 set, the same ink goes through that step and comes back as 'o'.
TEST_F(RunOnTest, WholeWordDot) {
  VRKRC ctx{};
  ctx.nCand = 5;
  ctx.recMode = 0xC0;
  VRKINK dot = MakeInk({{{10, 10}, {12, 11}}});
  ASSERT_EQ(RUNON_WordRecognition(&ctx, &dot, out_, 20), 1);
  EXPECT_EQ(out_[0].cand[0].dist, 99);
  ctx.recMode = 0xC0 | 0x10000;
  g_runs = {{{0, 1}, {{'o', 100}}}};
  ASSERT_EQ(RUNON_WordRecognition(&ctx, &dot, out_, 20), 1);
  EXPECT_EQ(out_[0].cand[0].code, 'o') << "dots disabled";
}

TEST_F(RunOnTest, RunsTooLongForTheCompactInkAreNoLetters) {
  VRKRC ctx{};
  ctx.nCand = 5;
  ctx.recMode = 0xC0;
  // Two strokes of 300 points: each fits the compact ink, both together
  // do not, so the pair is no letter hypothesis.
  VRKINK two = MakeInk({Line(0, 0, 0, 1, 300), Line(40, 0, 0, 1, 300)});
  // If the pair were tried, 'u' would beat the two 'l' with their total of 200, so the result
  // shows the pair was left out.
  g_runs = {{{0, 1}, {{'l', 100}}}, {{1, 2}, {{'l', 100}}}, {{0, 2}, {{'u', 10}}}};
  ASSERT_EQ(RUNON_WordRecognition(&ctx, &two, out_, 20), 2);
  EXPECT_EQ(out_[1].cand[0].code, 'l');
  for (auto [a, b] : g_asked) EXPECT_NE(b - a, 2);
  // A stroke that fits no run leaves the word without a path.
  VRKINK big = MakeInk({Line(0, 0, 0, 1, 40), Line(40, 0, 0, 1, 600)});
  EXPECT_EQ(RUNON_WordRecognition(&ctx, &big, out_, 20), 0);
}

namespace {

// Puts one string into row 0 of the path rows: its letters, one stroke
// each unless given.
void SetString(const char *codes, std::vector<int> strokes = {}) {
  RUNON_AllocResult();
  RUNON_InitResult(0, kRunOnRows - 1);
  RUNONPATH &p = *_pppRes[0][0];
  int i = 0;
  for (; codes[i]; i++) {
    p.codes[i] = static_cast<uint8_t>(codes[i]);
    p.strokes[i] = static_cast<uint8_t>(i < static_cast<int>(strokes.size()) ? strokes[i] : 1);
  }
  p.codes[i] = 0;
}

std::string String() {
  std::string s;
  for (int i = 0; i < 20 && _pppRes[0][0]->codes[i] != 0; i++)
    s.push_back(static_cast<char>(_pppRes[0][0]->codes[i]));
  return s;
}

}  // namespace

// The pattern number is also the index into split where the change of class is stored: "ab34"
// gives pattern 7 and split[7] = 2, the position of the first digit. The array must therefore be
// longer than the highest pattern number, here 14.
TEST(RunOnPost, PatternsOfStrings) {
  struct Case {
    const char *codes;
    int pattern;
    int split;
  } cases[] = {
      {"abd", 1, 0}, {"ABD", 2, 0}, {"Abd", 8, 0}, {"348", 3, 0}, {"ab34", 7, 2}, {"34ab", 14, 2},
  };
  for (const Case &c : cases) {
    SetString(c.codes);
    int16_t split[16] = {};
    const int n = static_cast<int>(strlen(c.codes));
    EXPECT_EQ(RUNON_GetPostPssInfo(split, 0, n), c.pattern) << c.codes;
    if (c.split) {
      EXPECT_EQ(split[c.pattern], c.split) << c.codes;
    }
  }
  SetString("n");
  EXPECT_EQ(RUNON_SetPostPssMode('n', 0, 0, 3), 50) << "a one-stroke n at the start";
  EXPECT_EQ(RUNON_SetPostPssMode('n', 0, 1, 3), 54);
  EXPECT_EQ(RUNON_SetPostPssMode(0xF6, 0, 1, 3), 53);
  EXPECT_EQ(RUNON_SetPostPssMode(0xE9, 0, 1, 3), 50);
  EXPECT_EQ(RUNON_SetPostPssMode(0x141, 0, 1, 3), 51);
}

// The digit table also looks at stroke counts: 'z' becomes '2' when written in one stroke but
// stays 'z' in two, as the last letter of "lOsbnz" shows.
TEST(RunOnPost, ConversionTables) {
  struct Case {
    void (*convert)(int, int, int);
    const char *from, *to;
    std::vector<int> strokes;
  } cases[] = {
      {RUNON_IntoLower, "1ZB7OT", "lzbnot", {}},
      {RUNON_IntoUpper, "ilgoay", "IISOAY", {}},
      {RUNON_IntoDigit, "lOsbnz", "10567z", {1, 1, 1, 1, 1, 2}},
      {RUNON_IntoDigit, "zqe", "299", {}},
  };
  for (const Case &c : cases) {
    SetString(c.from, c.strokes);
    c.convert(0, 0, static_cast<int>(strlen(c.from)));
    EXPECT_EQ(String(), c.to) << c.from;
  }
}

// Letter i owns stroke i, since SetString gives each letter one stroke. A stroke from 30 to 50
// gets 20 / 2 + 1 = 11 points in steps of 2, so it ends exactly on its bottom; heights must be
// even for that.
TEST(RunOnPost, LetterHeightsAgainstTheWord) {
  VRKRC ctx{};
  ctx.nCand = 1;
  ctx.recMode = 0xC0;
  struct Case {
    const char *codes;
    std::vector<std::pair<int, int>> tops;  // top, bottom of each one-stroke letter
    const char *want;
  } cases[] = {
      {"cat", {{0, 50}, {30, 50}, {10, 50}}, "Cat"},  // a tall first letter of a shared shape
      {"cat", {{30, 50}, {30, 50}, {10, 50}}, "cat"},
      {"BUS", {{0, 40}, {20, 40}, {20, 40}}, "Bus"},  // all capitals, the second starts low
      {"BUS", {{0, 40}, {0, 40}, {0, 40}}, "BUS"},
  };
  for (const Case &c : cases) {
    std::vector<Stroke> strokes;
    for (size_t i = 0; i < c.tops.size(); i++)
      strokes.push_back(Line(30 * static_cast<int>(i), c.tops[i].first, 1, 2,
                             (c.tops[i].second - c.tops[i].first) / 2 + 1));
    VRKINK ink = MakeInk(strokes);
    SetString(c.codes);
    RUNON_PostProcessing(&ctx, &ink);
    EXPECT_EQ(String(), c.want) << c.codes;
  }
}

// Fails allocation 1, then 2, and so on, until a call makes fewer than k allocations and so runs
// through undisturbed. After each round the number of live blocks must be what it was before.
TEST_F(RunOnTest, EveryAllocationFailedInTurn) {
  // The engine's own steps on a word with a dot after a letter, so the dot
  // test reads the letter before it.
  g_runOnSteps = kEngineRunOnSteps;
  VRKRC ctx{};
  ctx.nCand = 5;
  ctx.recMode = 0xC0;
  VRKINK ink = MakeInk({Line(0, 0, 0, 4, 11), Line(20, 10, 2, 3, 11), {{40, 38}, {42, 39}}});
  const uint32_t first = vrkAllocCount();
  RUNON_WordRecognition(&ctx, &ink, out_, 20);
  ASSERT_GT(vrkAllocCount(), first) << "the word allocates";
  for (uint32_t k = 1;; k++) {
    const int32_t live = vrkAllocLive();
    vrkAllocFailAt(k);
    const uint32_t before = vrkAllocCount();
    RUNON_WordRecognition(&ctx, &ink, out_, 20);
    const bool reached = vrkAllocCount() - before >= k;
    // Disarmed before the check, so a pending failure can't strike a later allocation.
    vrkAllocFailAt(0);
    EXPECT_EQ(vrkAllocLive(), live) << "failure " << k;
    if (!reached) break;
  }
}
