// The alphanumeric pairwise stage: which class group runs for which mode,
// top code, stroke count and marks, and the stage's own deciders.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "decider_fixtures.h"
#include "hwr/accents.h"
#include "hwr/adapter.h"
#include "hwr/alnum_deciders.h"
#include "hwr/deciders.h"
#include "hwr/features.h"

using namespace hwr;

namespace {

// Log of the group calls in the order they were made, as name/strokes/marks separated by blanks.
// It is never cleared by the stage, so each check has to start from an empty log.
std::string g_calls;

// Adds one entry, with a blank in front unless it is the first. Two calls may read "case/1/1
// lower/1/1", so a single string comparison checks order, stroke count and marks together.
void Note(const char *name, int strokes, int marks) {
  if (!g_calls.empty()) g_calls += ' ';
  g_calls += name;
  g_calls += '/' + std::to_string(strokes) + '/' + std::to_string(marks);
}

// Like the other spies it answers 0 and leaves the candidates alone, so the groups that follow
// still see the top code the test has set.
int SpyLowUpper(const VRKRC *, const INKC *, STROKEFET *, int s, int m) {
  Note("case", s, m);
  return 0;
}
// The digit group takes no context, so its signature differs from that of the other spies.
int SpyNum(const INKC *, STROKEFET *, int s, int m) {
  Note("num", s, m);
  return 0;
}
int SpyUpper(const VRKRC *, const INKC *, STROKEFET *, int s, int m) {
  Note("upper", s, m);
  return 0;
}
int SpyLower(const VRKRC *, const INKC *, STROKEFET *, int s, int m) {
  Note("lower", s, m);
  return 0;
}
int SpySymbol(const VRKRC *, const INKC *, STROKEFET *, int s, int m) {
  Note("symbol", s, m);
  return 0;
}
int SpyNumSym(const VRKRC *, const INKC *, STROKEFET *, int s, int m) {
  Note("numsym", s, m);
  return 0;
}
// The initialisers go by position. Five of the six spies share one signature, so a swapped pair
// would still compile and the log would then name the wrong group.
const AlnumGroups kSpies = {SpyLowUpper, SpyNum, SpyUpper, SpyLower, SpySymbol, SpyNumSym};

// A c on a circle, counter-clockwise from its upper right.
STROKEFET RoundC() {
  std::vector<std::pair<int, int>> pts;
  // Twelve points spread over 270 degrees, from 45 to 315, about 24.5 degrees apart. The sine is
  // subtracted because y grows downwards, so the stroke starts near (81, 18), passes the left side
  // and ends near (81, 81), leaving the right side open.
  for (int i = 0; i < 12; i++) {
    const double a = (45 + i * 270.0 / 11) * M_PI / 180;
    pts.emplace_back(static_cast<int>(50 + 45 * cos(a)), static_cast<int>(50 - 45 * sin(a)));
  }
  return MakeFet(pts);
}

// A curve that is no straight line and no accent.
STROKEFET Curve() {
  return MakeFet({{10, 10},
                  {30, 5},
                  {50, 10},
                  {60, 30},
                  {55, 50},
                  {40, 60},
                  {30, 70},
                  {35, 85},
                  {50, 95},
                  {70, 90},
                  {80, 80},
                  {90, 70}});
}

class AlnumStage : public ::testing::Test {
 protected:
  // Puts the spies in place of the real groups and clears the globals that steer the stage. The
  // strokes are filled with a neutral curve because a straight one would make the stage wipe the
  // list before a group runs.
  void SetUp() override {
    g_alnumGroups = kSpies;
    g_calls.clear();
    _bUnistroke = 0;
    _nUserCharSet = 0;
    // The stage gets its stroke count through this pointer, and Top writes the count into
    // _cvtData, so the two must refer to the same object.
    _pcvtData = &_cvtData;
    for (STROKEFET &f : fet_) f = Curve();
  }
  // The real groups go back so that later tests in this program don't run against spies.
  // _pOrgInkData may point to ink_, which dies with the fixture, so it must not outlive the test.
  void TearDown() override {
    g_alnumGroups = kAlnumGroups;
    _bUnistroke = 0;
    _nUserCharSet = 0;
    _pOrgInkData = nullptr;
  }
  // Sets up the outcome of matching: two candidates at the same distance of 100, the model info of
  // the first one and the number of strokes. It has to be called again before each run that needs
  // a known list, since the stage may rewrite the candidates.
  void Top(uint16_t code, int strokes, uint16_t info, uint16_t second = 'z') {
    SetCands({code, second}, 100, 100);
    _cModelInfo[0] = info;
    _cvtData.nStroke = static_cast<uint8_t>(strokes);
  }
  // Leaves the candidates and strokes as they are, so a test changes them through Top and fet_
  // before the call. latin defaults to 0, meaning no Latin language is set.
  int Run(uint32_t mode, uint32_t latin = 0) {
    rc_.recMode = mode;
    rc_.latinLang = latin;
    return AlnumPairWiseRecognition(&rc_, &ink_, fet_);
  }
  VRKRC rc_{};
  INKC ink_{};
  STROKEFET fet_[kMaxFetStrokes];
};

TEST_F(AlnumStage, GroupOrder) {
  struct Case {
    const char *name;
    // Here 0x40 stands for capitals, 0x80 for small letters, 0x100 for digits and 0x200 for
    // symbols, so 0xC0 is both letter cases and 0x3C0 is all four.
    uint32_t mode;
    uint16_t top;
    int strokes;
    // Bit 0x80 is not passed on as a mark: 0x81 reaches the groups as 1. With no marks left, as in
    // 0x80 or 0x00, the stage stops after the case group, which then sees 0.
    uint16_t info;
    // Number of codes in the user character set. With one code set the case group is skipped
    // although both letter cases are allowed, and the small-letter group still runs.
    int userSet;
    const char *calls;
  } const cases[] = {
      {"both cases, small letter", 0xC0, 'a', 1, 0x01, 0, "case/1/1 lower/1/1"},
      {"both cases, capital", 0xC0, 'A', 1, 0x03, 0, "case/1/3 upper/1/3"},
      {"word 0x80 ends after the case group", 0xC0, 'a', 1, 0x80, 0, "case/1/0"},
      {"word 0 ends after the case group", 0xC0, 'a', 1, 0x00, 0, "case/1/0"},
      {"marks beside 0x80 go on", 0xC0, 'a', 1, 0x81, 0, "case/1/1 lower/1/1"},
      {"capitals alone", 0x40, 'a', 1, 0x01, 0, "upper/1/1"},
      {"small letters alone, u", 0x80, 'u', 1, 0x01, 0, "case/1/1 lower/1/1"},
      {"user character set", 0xC0, 'a', 1, 0x01, 1, "lower/1/1"},
      {"digits", 0x100, '3', 1, 0x01, 0, "num/1/1"},
      {"digits and symbols", 0x300, '(', 1, 0x02, 0, "num/1/2 symbol/1/2 numsym/1/2"},
      {"second symbol class", 0x2000000, '!', 2, 0x04, 0, "symbol/2/4"},
      {"digit under all classes", 0x3C0, '5', 1, 0x01, 0, "case/1/1 num/1/1 symbol/1/1 numsym/1/1"},
      {"U without letter classes", 0x100, 'U', 1, 0x01, 0, "case/1/1 num/1/1"},
      {"less-than sign stops", 0x80, '<', 1, 0x01, 0, ""},
      {"left square bracket stops", 0x40, '[', 1, 0x01, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by all rows, so the calls of the row before have to go first.
    g_calls.clear();
    _nUserCharSet = c.userSet;
    Top(c.top, c.strokes, c.info);
    Run(c.mode);
    EXPECT_EQ(g_calls, c.calls);
  }
}

TEST_F(AlnumStage, StraightStrokeIsNoCharacter) {
  // Replaces the neutral curve by a straight diagonal. An o can't be a straight line, so the stage
  // rejects the reading as a whole instead of choosing another candidate.
  fet_[0] = DiagonalFet();
  Top('o', 1, 0x01);
  EXPECT_EQ(Run(0xC0), 0);
  // The whole list is checked, not just the two entries that Top filled: codes go back to kNoCode
  // and distances to kNoMatch.
  for (int i = 0; i < kMaxCands; i++) {
    EXPECT_EQ(_ucMinModels[i], kNoCode);
    EXPECT_EQ(_unMinDist[i], kNoMatch);
  }
  EXPECT_EQ(g_calls, "");
  // A b with mark 0x01 goes to its own decider and is never wiped.
  Top('b', 1, 0x01);
  // The stroke is still the straight diagonal, so the different outcome comes from the top code b
  // alone. The list had to be set up again because the run before had wiped it.
  EXPECT_EQ(Run(0xC0), 1);
  EXPECT_NE(_ucMinModels[0], kNoCode);
}

TEST_F(AlnumStage, AccentedLetterOfLatin1Languages) {
  // A grave-like last stroke over an e that matching read as e with acute.
  fet_[1] = MakeFet({{10, 10},
                     {20, 20},
                     {30, 30},
                     {40, 40},
                     {50, 50},
                     {60, 60},
                     {70, 70},
                     {80, 80},
                     {85, 85},
                     {90, 90},
                     {95, 95},
                     {99, 99}});
  ink_ = MakeInkC({Line(10, 50, 5, 0, 10), Line(10, 0, 3, 3, 5)});
  // The original ink is reached through a global and not through the arguments of the stage, so it
  // has to point to the same strokes before the run. TearDown clears it.
  _pOrgInkData = &ink_;
  // The top code 0xE9 is e with acute, and the second candidate 0xE8 is e with grave, the reading
  // that fits the falling last stroke.
  Top(0xE9, 2, 0x01, 0xE8);
  EXPECT_EQ(Run(0xC0, 0x2), 1);  // a Latin-1-only language
  // The grave reading has become the top code. The stage answers 1 at this point and, as the empty
  // log shows, no class group runs afterwards.
  EXPECT_EQ(_ucMinModels[0], 0xE8);
  EXPECT_EQ(g_calls, "");
  // A language beyond Latin-1 leaves the accent to the Latin stage.
  Top(0xE9, 2, 0x01, 0xE8);
  // 0x3 adds bit 0 to the language word of the run before. That one bit is enough to leave the top
  // code at e with acute.
  Run(0xC0, 0x3);
  EXPECT_EQ(_ucMinModels[0], 0xE9);
  // With the unistroke flag the accent handling is skipped entirely.
  _bUnistroke = 1;
  // The run before was not checked for calls and may have filled the log, so it is emptied before
  // the calls are compared.
  g_calls.clear();
  Top(0xE9, 2, 0x01, 0xE8);
  Run(0xC0, 0x2);
  EXPECT_EQ(_ucMinModels[0], 0xE9);
  // Without the accent step the letter takes the normal route for both cases: the case group and
  // then the small-letter group, each with 2 strokes and mark 1.
  EXPECT_EQ(g_calls, "case/2/1 lower/2/1");
}

TEST_F(AlnumStage, TwoStrokeT) {
  // Stroke 0 (the higher start) reaches furthest right in its middle.
  fet_[0] = MakeFet({{10, 10},
                     {30, 10},
                     {50, 12},
                     {70, 20},
                     {80, 35},
                     {75, 50},
                     {60, 60},
                     {45, 65},
                     {30, 66},
                     {20, 64},
                     {10, 60},
                     {5, 58}});
  fet_[1] = MakeFet({{20, 30},
                     {30, 30},
                     {40, 30},
                     {50, 30},
                     {60, 30},
                     {70, 30},
                     {72, 30},
                     {74, 30},
                     {76, 30},
                     {78, 30},
                     {80, 30},
                     {82, 30}});
  Top('t', 2, 0x80);
  Run(0x80);
  EXPECT_EQ(_ucMinModels[0], 't');
  Top('t', 2, 0x80);
  // The strokes and the list are the same as in the first run. The added bit 0x100 allows digits,
  // and with it the shape is read as 5 instead of t.
  Run(0x180);
  EXPECT_EQ(_ucMinModels[0], '5');
}

TEST_F(AlnumStage, VBecomesXWhenTheStrokesEndApart) {
  fet_[0] = MakeFet({{10, 0}, {60, 100}});
  fet_[1] = MakeFet({{60, 0}, {10, 100}});
  // The case of the letter is kept: a capital V turns into a capital X and a small v into a small
  // x.
  for (auto [top, want] : {std::pair<uint16_t, uint16_t>{'V', 'X'}, {'v', 'x'}}) {
    Top(top, 2, 0x80);
    // Index 11 is the last of the twelve points. It moves the foot of the first stroke to x 90
    // while the second one ends at x 10, so the strokes finish 80 apart instead of meeting as in a
    // V.
    fet_[0].points[11] = KPOINTB{90, 100};
    fet_[1].points[11] = KPOINTB{10, 100};
    Run(0xC0);
    EXPECT_EQ(_ucMinModels[0], want);
  }
}

TEST(AlnumDeciders, KFromH) {
  // h: down the stem, back up and over the arch; k: the arm juts out right.
  // Written from the foot of the loop: up, down the stem, then the arch of
  // h or the loop of k that comes back to the stem before the leg.
  const STROKEFET h = MakeFet({{20, 95},
                               {25, 50},
                               {22, 0},
                               {20, 50},
                               {20, 100},
                               {25, 70},
                               {40, 50},
                               {55, 55},
                               {60, 70},
                               {60, 85},
                               {60, 100},
                               {62, 100}});
  // The two shapes share their stem and part at the arch. From the seventh point on, h runs
  // through x 40, 55, 60 and stays out on the right, while k runs through 45, 50 and back to 30
  // before its leg goes out to 65.
  const STROKEFET k = MakeFet({{20, 95},
                               {25, 50},
                               {22, 0},
                               {20, 50},
                               {20, 100},
                               {30, 65},
                               {45, 50},
                               {50, 60},
                               {30, 70},
                               {40, 80},
                               {55, 92},
                               {65, 100}});
  const STROKEFET down = MakeFet({{20, 0}, {20, 100}});
  // The deciders read the current top code from this global and not from an argument, so it must
  // be set before they are called.
  _ucMinModels[0] = 'h';
  EXPECT_EQ(pair_k_from_h(&h), 'h');
  EXPECT_EQ(pair_k_from_h(&k), 'k');
  // With k on top and a stroke that has no k shape, the answer k can only come from the candidate
  // list.
  _ucMinModels[0] = 'k';
  EXPECT_EQ(pair_k_from_h(&down), 'k');  // starts downwards: the top code
}

TEST(AlnumDeciders, RoundBracketAgainstOne) {
  const STROKEFET line = StraightFet(50, 0, 50, 100);
  const STROKEFET paren = MakeFet({{60, 0},
                                   {45, 10},
                                   {35, 20},
                                   {28, 35},
                                   {25, 50},
                                   {27, 60},
                                   {30, 70},
                                   {35, 80},
                                   {45, 90},
                                   {60, 100},
                                   {61, 100},
                                   {62, 100}});
  VRKRC rc{};
  _ucMinModels[0] = '(';
  struct Case {
    // For the straight stroke the mode picks the replacement: digits beside symbols (0x300) give
    // 1, and 0x2000200 gives a small l. With 0x200 alone the bracket stays. The curved stroke
    // stays a bracket even under 0x300.
    uint32_t mode;
    const STROKEFET *s;
    int want;
  } const cases[] = {
      {0x300, &line, '1'}, {0x4200, &line, '1'}, {0x2000200, &line, 'l'},
      {0x200, &line, '('}, {0x300, &paren, '('},
  };
  for (const Case &c : cases) {
    rc.recMode = c.mode;
    EXPECT_EQ(pair_1_from_RoundBracket(&rc, c.s), c.want) << std::hex << c.mode;
  }
}

TEST(AlnumDeciders, LessThanAgainstC) {
  // Two straight arms that meet in a sharp corner at (10, 50): x falls by 16 for every 10 in y and
  // then rises by the same step. The c below covers nearly the same box but bends all the way
  // round.
  const STROKEFET less = MakeFet({{90, 0},
                                  {74, 10},
                                  {58, 20},
                                  {42, 30},
                                  {26, 40},
                                  {10, 50},
                                  {26, 60},
                                  {42, 70},
                                  {58, 80},
                                  {74, 90},
                                  {90, 100},
                                  {91, 100}});
  const STROKEFET c = MakeFet({{90, 15},
                               {70, 2},
                               {45, 0},
                               {22, 10},
                               {8, 30},
                               {5, 50},
                               {8, 70},
                               {22, 90},
                               {45, 100},
                               {70, 98},
                               {85, 90},
                               {92, 82}});
  _ucMinModels[0] = '<';
  // The angle has to be tried first. The call for the c overwrites the top code, and after that
  // the check that an answer of < leaves the list alone would no longer mean anything.
  EXPECT_EQ(pair_c_C_smallLB(&less), '<');
  EXPECT_EQ(_ucMinModels[0], '<');
  EXPECT_EQ(pair_c_C_smallLB(&c), 'c');
  EXPECT_EQ(_ucMinModels[0], 'c');  // the decider writes c itself
}

TEST(AlnumDeciders, SquareBracketAgainstC) {
  const STROKEFET bracket = MakeFet({{80, 0},
                                     {50, 0},
                                     {20, 0},
                                     {20, 20},
                                     {20, 40},
                                     {20, 60},
                                     {20, 80},
                                     {20, 100},
                                     {50, 100},
                                     {80, 100},
                                     {81, 100},
                                     {82, 100}});
  _ucMinModels[0] = '[';
  // Runs before the round stroke for the same reason: pair_SquareLB_from_c writes the top code
  // itself when it decides for c, as the last check of this test shows.
  EXPECT_EQ(pair_SquareLB_from_c(&bracket), '[');
  EXPECT_EQ(_ucMinModels[0], '[');  // an answer [ is the caller's to apply
  EXPECT_EQ(pair_SquareLB_from_LoundLB(&bracket), '[');
  const STROKEFET c = RoundC();
  // The same round stroke gets a different answer from each decider, since each one knows just its
  // own pair: ( here and c in the next call.
  EXPECT_EQ(pair_SquareLB_from_LoundLB(&c), '(');
  EXPECT_EQ(pair_SquareLB_from_c(&c), 'c');
  EXPECT_EQ(_ucMinModels[0], 'c');
}

}  // namespace
