// Accent types, base letters and the accent table against Unicode's
// decompositions; the candidate swaps and the shape tests of accent strokes.
#include "hwr/accents.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "hwr/features.h"
#include "ink_builder.h"

using namespace hwr;

namespace {

struct Nfd {
  uint16_t code;
  char base;
  uint16_t mark;
};
const Nfd kNfd[] = {
#include "accent_nfd.inc"
};

// Combining marks as the engine's accent types; cedilla and ogonek have none.
int TypeOfMark(uint16_t mark) {
  switch (mark) {
    case 0x0300:
      return kAccentGrave;
    case 0x0301:
      return kAccentAcute;
    case 0x0302:
      return kAccentCircumflex;
    case 0x0303:
      return kAccentTilde;
    case 0x0308:
    case 0x030B:
      return kAccentDieresis;
    case 0x030A:
      return kAccentRing;
    case 0x0304:
      return kAccentMacron;
    case 0x030C:
    case 0x0306:
      return kAccentCaron;
    case 0x0307:
      return kAccentDot;
    // A mark without a type also sets an expectation: the test then fails if the engine gives such
    // a letter any accent type, unless the letter is listed in kExceptions.
    default:
      return kAccentNone;
  }
}

// Matches the exact letter, so capital and small forms are separate rows; a letter outside the
// table gives kNoBase.
int BaseRow(char letter) {
  for (int b = 0; b < kBaseLetters; b++) {
    if (kAccentBaseLetter[b] == letter) return b;
  }
  return kNoBase;
}

// Where the engine departs from Unicode on purpose: {code, type, base}.
struct Exception {
  uint16_t code;
  int type, base;
  const char *why;
};
// These rows are not skipped but checked for exactly the type and base given, so a change in the
// engine's behaviour here fails the test too.
const Exception kExceptions[] = {
    {0x0123, kAccentAcute, 7, "g with cedilla is written with a mark above: typed acute"},
    {0x00FF, kAccentNone, 25, "y with dieresis has no accent type"},
    {0x011F, kAccentCaron, kNoBase, "g with breve stands in the table without a base"},
    {0x0130, kAccentNone, kNoBase, "capital I with dot stands in the table without a base"},
    {0x010E, kAccentCaron, kNoBase, "D with caron has no base"},
    {0x010F, kAccentCaron, kNoBase, "d with caron has no base"},
    {0x0178, kAccentDieresis, 24, "the table holds capital Y with dieresis as the internal 0x9F"},
};

TEST(AccentTables, AgreeWithUnicodeDecompositions) {
  std::map<uint16_t, const Exception *> exceptions;
  for (const Exception &e : kExceptions) exceptions[e.code] = &e;
  std::set<uint16_t> decomposed;
  for (const Nfd &n : kNfd) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << n.code);
    // Recorded before the exceptions branch off, because the reverse check at the end must find
    // those letters as well.
    decomposed.insert(n.code);
    if (auto e = exceptions.find(n.code); e != exceptions.end()) {
      EXPECT_EQ(GetAccentType(n.code), e->second->type) << e->second->why;
      EXPECT_EQ(GetBaseCode(n.code), e->second->base) << e->second->why;
      continue;
    }
    const int type = TypeOfMark(n.mark), base = BaseRow(n.base);
    // What the engine knows of a letter agrees with its decomposition; double
    // acute counts as dieresis and breve as caron.
    if (GetBaseCode(n.code) != kNoBase) {
      EXPECT_EQ(GetBaseCode(n.code), base);
    }
    if (GetAccentType(n.code) != kAccentNone) {
      EXPECT_EQ(GetAccentType(n.code), type);
    }
    // Once the table holds the letter, silence no longer passes: type, base and the way back from
    // both to the code must all agree. For U+00E9 that means acute, the row of e, and 0x00E9 again
    // from acute and 'e'.
    if (type != kAccentNone && base != kNoBase && _ucAccentTable[base][type] == n.code) {
      EXPECT_EQ(GetAccentType(n.code), type);
      EXPECT_EQ(GetBaseCode(n.code), base);
      EXPECT_EQ(GetCorrespondCode(type, static_cast<uint16_t>(n.base)), n.code);
    }
  }
  // Every letter of the table decomposes to its row and column, but for the
  // internal code of capital Y with dieresis and the plain i of the dot column.
  for (int b = 0; b < kBaseLetters; b++) {
    for (int t = 0; t < kAccentTypes; t++) {
      const uint16_t c = _ucAccentTable[b][t];
      // An entry of 0 is an empty cell, a pair of base and accent with no letter.
      if (c == 0 || c == 0x9F || c == 'i') continue;
      EXPECT_TRUE(decomposed.count(c)) << std::hex << c;
    }
  }
  // The loop above passes over 0x9F, so its type and row are pinned here.
  EXPECT_EQ(GetAccentType(0x9F), kAccentDieresis);
  EXPECT_EQ(GetBaseCode(0x9F), 24);
}

TEST(AccentTables, LookUps) {
  EXPECT_EQ(GetCorrespondCode(kAccentMacron, 'E'), 0x0112);
  EXPECT_EQ(GetCorrespondCode(kAccentCircumflex, 'C'), 0);
  EXPECT_EQ(GetCorrespondCode(9, 'E'), 0);
  // The base may itself carry an accent: e with grave asked for acute gives e with acute.
  EXPECT_EQ(GetCorrespondCode(kAccentAcute, 0x00E8), 0x00E9);
  EXPECT_EQ(GetAccentType(0x0151), kAccentDieresis);
  EXPECT_EQ(GetAccentType(0x0103), kAccentCaron);
  EXPECT_EQ(GetAccentType('a'), kAccentNone);
  EXPECT_EQ(GetBaseCode('a'), kNoBase);
  VRKRC rc{};
  // With every language bit set, no alternative can be missing merely because its language is off.
  rc.latinLang = 0xFFFFFFFF;
  rc.euroLang = 0xFFFFFFFF;
  // Base i with the dot: the first of 6, 1, 0, ... that exists.
  EXPECT_EQ(GetPossibleSimilarAccent(&rc, 9, kAccentDot), kAccentMacron);
  EXPECT_EQ(GetPossibleSimilarAccent(&rc, 28, kAccentDot), -1);
  EXPECT_EQ(GetPossibleSimilarAccent(&rc, 9, 9), -1);
  // T has only the caron: nothing else to try.
  EXPECT_EQ(GetPossibleSimilarAccent(&rc, 20, kAccentCaron), -1);
}

// Gives each test a known candidate list in the engine's globals, which would otherwise carry over
// from one test to the next.
class AccentSwaps : public ::testing::Test {
 protected:
  void SetUp() override { Fill({'a', 'b'}); }
  void Fill(std::initializer_list<uint16_t> codes) {
    // All ranks are cleared first, so that a short list ends in kNoCode and nothing of a longer,
    // earlier one remains behind it. A list may hold at most kMaxCands codes.
    for (int i = 0; i < kMaxCands; i++) {
      _ucMinModels[i] = kNoCode;
      _unMinDist[i] = kNoMatch;
      _cModelInfo[i] = 0;
    }
    int i = 0;
    for (uint16_t c : codes) {
      _ucMinModels[i] = c;
      // Distances run 100, 110, 120 by rank, all different, so a swap that moved them along with
      // the codes would show.
      _unMinDist[i] = static_cast<uint16_t>(100 + 10 * i);
      i++;
    }
  }
};

TEST_F(AccentSwaps, Table) {
  struct Case {
    const char *name;
    std::initializer_list<uint16_t> before;
    int type;       // SwapResult(type) when >= 0
    uint16_t code;  // else SwapResultByValue(code)
    std::vector<uint16_t> after;
  } const cases[] = {
      {"found: codes exchange", {'e', 'x', 0xE8}, kAccentGrave, 0, {0xE8, 'x', 'e'}},
      {"absent: unchanged", {'e', 'x'}, kAccentGrave, 0, {'e', 'x', kNoCode}},
      {"search ends at the code 5", {'e', kNoCode, 0xE8}, kAccentGrave, 0, {'e', kNoCode, 0xE8}},
      {"no such letter", {'C', 0x108}, kAccentCircumflex, 0, {'C', 0x108, kNoCode}},
      {"by value, present", {'a', 'b', 'c'}, -1, 'c', {'c', 'b', 'a'}},
      {"by value, absent drops the top", {'a', 'b'}, -1, 'z', {'z', 'b', kNoCode}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.before);
    // A case with a type of 0 or more goes by accent, and -1 marks a search by value. In the first
    // case the top 'e' with grave is 0xE8, found at rank 2, and the two trade places while 'x'
    // stays.
    if (c.type >= 0) {
      SwapResult(c.type);
    } else {
      SwapResultByValue(c.code);
    }
    // Only the first three ranks are compared, so shorter expected lists are filled up with
    // kNoCode.
    EXPECT_EQ(std::vector<uint16_t>(_ucMinModels, _ucMinModels + 3), c.after);
    EXPECT_EQ(_unMinDist[0], 100);  // distances stay with the ranks
  }
}

TEST_F(AccentSwaps, ByBaseNeedsTheLanguage) {
  VRKRC rc{};
  Fill({'e', 0xE9});
  // All language bits are still zero here, so the swap is refused although the wanted letter
  // stands at rank 1; with the bits set, the same call succeeds below.
  EXPECT_EQ(SwapResultByBase(&rc, 5, kAccentAcute), 0);
  EXPECT_EQ(SwapResultByBase(&rc, 2, kAccentGrave), 0);  // no C with grave
  rc.latinLang = 0xFFFFFFFF;
  EXPECT_EQ(SwapResultByBase(&rc, 5, kAccentAcute), 1);
  EXPECT_EQ(_ucMinModels[0], 0xE9);
  EXPECT_EQ(_ucMinModels[1], 'e');
}

STROKEFET Mark(std::vector<std::pair<int, int>> pts) {
  STROKEFET f = MakeFet(pts);
  // Two bytes per point, taken from the points given: six points make 12. This lets a mark be
  // shorter than a full stroke of twelve.
  f.pointBytes = static_cast<uint16_t>(2 * pts.size());
  return f;
}

TEST(AccentShapes, Table) {
  // Short marks as feature extraction leaves them (n points).
  const STROKEFET single = Mark({{50, 50}});
  // Y grows downwards, so the grave falls to the right and the acute to the left.
  const STROKEFET grave = Mark({{10, 10}, {20, 20}, {30, 30}, {40, 40}, {50, 50}, {60, 60}});
  const STROKEFET acute = Mark({{60, 10}, {50, 20}, {40, 30}, {30, 40}, {20, 50}, {10, 60}});
  const STROKEFET circ = Mark({{0, 60},
                               {10, 50},
                               {20, 40},
                               {30, 30},
                               {40, 20},
                               {50, 10},
                               {60, 20},
                               {70, 30},
                               {80, 40},
                               {90, 50},
                               {100, 60},
                               {110, 70}});
  const STROKEFET tilde =
      Mark({{0, 50}, {10, 40}, {20, 30}, {30, 40}, {40, 50}, {50, 60}, {60, 50}, {70, 40}});
  // The ring ends at (45, 2), close to its start at (50, 0), after going round.
  const STROKEFET ring =
      Mark({{50, 0}, {30, 10}, {25, 30}, {40, 50}, {60, 45}, {70, 25}, {55, 5}, {45, 2}});
  struct Case {
    const char *name;
    const STROKEFET *s;
    int grave, acute, circ, tilde, ring;
  } const cases[] = {
      {"single point", &single, 1, 1, 0, 0, 1},
      // The tests overlap; CheckAccentShape tries them in order.
      {"grave", &grave, 1, 0, 1, 0, 1},
      {"acute", &acute, 0, 1, 1, 0, 1},
      {"circumflex", &circ, 0, 0, 1, 0, 0},
      {"tilde", &tilde, 0, 0, 0, 1, 1},
      {"ring", &ring, 0, 0, 0, 0, 1},
  };
  // Each shape goes through all five tests on its own, which pins the overlaps as well: the grave
  // mark also passes as circumflex and ring, and only the order of trying tells them apart.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsGraveShape(c.s, 0), c.grave);
    EXPECT_EQ(IsAcuteShape(c.s, 0), c.acute);
    EXPECT_EQ(IsCircumflexShape(c.s, 0), c.circ);
    EXPECT_EQ(IsTildeShape(c.s, 0), c.tilde);
    EXPECT_EQ(IsRingShape(c.s, 0), c.ring);
  }
}

// Points the engine's global ink and engine data at members of the fixture, so the accent checks
// can read strokes built by the test.
class LowerI : public AccentSwaps {
 protected:
  void Ink(const std::vector<Stroke> &strokes) {
    ink_ = MakeInkC(strokes);
    _pOrgInkData = &ink_;
    eng_.nStroke = static_cast<uint8_t>(strokes.size());
    _pcvtData = &eng_;
  }
  // The globals must let go of the members before the fixture is destroyed, or a later test would
  // read freed data; _pcvtData goes back to the engine's own record.
  void TearDown() override {
    _pOrgInkData = nullptr;
    _pcvtData = &_cvtData;
  }
  INKC ink_{};
  ENGDATA eng_{};
};

TEST_F(LowerI, ConfirmLowerI) {
  struct Case {
    const char *name;
    std::initializer_list<uint16_t> cands;
    Stroke dot;
    int result;
    uint16_t top;
  } const cases[] = {
      {"small dot: i moves up", {0xEC, 'l', 'i'}, {{100, 10}, {104, 12}}, 1, 'i'},
      {"wide mark", {0xEC, 'i'}, {{100, 10}, {111, 12}}, 0, 0xEC},
      {"tall mark", {0xEC, 'i'}, {{100, 10}, {101, 17}}, 0, 0xEC},
      {"dieresis is not a lower i", {0xEF, 'i'}, {{100, 10}, {101, 11}}, 0, 0xEF},
      {"i stays", {'i', 0xEC}, {{100, 10}, {101, 11}}, 1, 'i'},
      {"search ends at the code 5", {0xED, kNoCode, 'i'}, {{100, 10}}, 1, 0xED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.cands);
    Ink({Line(100, 30, 0, 5, 10), c.dot});
    // The cases set the size limits from both sides: a mark 4 wide and 2 high passes, one 11 wide
    // or 7 high does not. A result of 1 does not promise an i on top: in the last case the i lies
    // behind kNoCode, and 0xED stays.
    EXPECT_EQ(ConfirmLower_i(), c.result);
    EXPECT_EQ(_ucMinModels[0], c.top);
  }
}

TEST_F(LowerI, EuropeanLowerI) {
  STROKEFET fet[kMaxFetStrokes] = {};
  fet[0] = MakeFet({{50, 10}, {50, 100}});
  // A wide accent over the stem, written last, ending above the stem's end.
  fet[1] = MakeFet({{20, 0},
                    {30, 3},
                    {40, 6},
                    {50, 9},
                    {60, 12},
                    {70, 15},
                    {75, 16},
                    {80, 17},
                    {85, 18},
                    {90, 19},
                    {95, 20},
                    {99, 21}});
  Fill({0xED, 'i'});
  Ink({Line(100, 30, 0, 5, 10), Line(80, 0, 4, 2, 8)});
  // The accent's features span x from 20 to 99, far too wide for a dot, and its ink lies above the
  // stem's end, so the letter is not a plain i.
  EXPECT_EQ(ConfirmEuropeanLower_i(fet), 0);
  // The same mark ending below the stem's end is no accent.
  Ink({Line(100, 30, 0, 5, 10), Line(80, 70, 4, 2, 8)});
  // Only the ink has changed since the last check, so the different answer must come from the
  // mark's height there and not from its features.
  EXPECT_EQ(ConfirmEuropeanLower_i(fet), 1);
  // A narrow mark is the dot.
  fet[1] = MakeFet({{50, 0},
                    {51, 1},
                    {52, 2},
                    {53, 3},
                    {54, 4},
                    {55, 5},
                    {55, 6},
                    {55, 7},
                    {55, 8},
                    {55, 9},
                    {55, 10},
                    {55, 11}});
  Ink({Line(100, 30, 0, 5, 10), Line(80, 0, 4, 2, 8)});
  // The ink is back in the first position and the features are now only 5 wide, from 50 to 55, so
  // here the width alone turns the answer to 1.
  EXPECT_EQ(ConfirmEuropeanLower_i(fet), 1);
}

}  // namespace
