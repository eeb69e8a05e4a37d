// Pairwise dispatch: which decider runs, and how a decision written into
// the work arrays reaches the candidate list.
#include "hwr/pairwise_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hwr/deciders.h"

using namespace hwr;

namespace {

// The third and fourth fields of an entry are both set to its starting index, so a test can tell
// after a move where an entry came from. Entries are written without a bounds check, so a caller
// must pass at most kMaxCands pairs.
RCRESULT List(const std::vector<std::pair<uint16_t, int>> &cands) {
  RCRESULT r{};
  r.count = static_cast<int16_t>(cands.size());
  for (size_t i = 0; i < cands.size(); i++) {
    r.cand[i] = RCCAND{cands[i].first,
                       static_cast<int16_t>(cands[i].second),
                       static_cast<uint16_t>(i),
                       static_cast<int16_t>(i),
                       0,
                       0,
                       0};
  }
  return r;
}

// Reads just the first count entries and keeps only code and distance, so a comparison through it
// says nothing about info or top; those need their own checks.
std::vector<std::pair<uint16_t, int>> Of(const RCRESULT &r) {
  std::vector<std::pair<uint16_t, int>> v;
  for (int i = 0; i < r.count; i++) v.emplace_back(r.cand[i].code, r.cand[i].dist);
  return v;
}

// Distances belong to ranks, not codes. Moving 'c' from rank 2 to the front of 10, 20, 30 leaves
// the distances 10, 20, 30 and shifts 'a' and 'b' down. An absent code takes the best distance
// too. If the list may still grow, the old last code gets a new rank at 80, which is 50 beyond the
// former last 30; if it already holds nCand entries, that code falls off. An empty list starts at
// 100.
TEST(MakeFirstCand, Table) {
  struct Case {
    const char *name;
    std::vector<std::pair<uint16_t, int>> before;
    uint16_t code;
    int nCand;
    std::vector<std::pair<uint16_t, int>> after;
  } const cases[] = {
      {"empty list", {}, 'x', 5, {{'x', 100}}},
      {"already first", {{'a', 10}, {'b', 20}}, 'a', 5, {{'a', 10}, {'b', 20}}},
      {"distances stay with ranks",
       {{'a', 10}, {'b', 20}, {'c', 30}},
       'c',
       5,
       {{'c', 10}, {'a', 20}, {'b', 30}}},
      {"absent, room to grow",
       {{'a', 10}, {'b', 20}, {'c', 30}},
       'z',
       5,
       {{'z', 10}, {'a', 20}, {'b', 30}, {'c', 80}}},
      {"absent, full to nCand",
       {{'a', 10}, {'b', 20}, {'c', 30}},
       'z',
       3,
       {{'z', 10}, {'a', 20}, {'b', 30}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RCRESULT r = List(c.before);
    MakeFirstCand(&r, c.code, c.nCand);
    EXPECT_EQ(Of(r), c.after);
  }
}

TEST(MakeFirstCand, MovedCandidateKeepsItsFieldsAndAFullListDropsTheLast) {
  RCRESULT r = List({{'a', 10}, {'b', 20}, {'c', 30}});
  MakeFirstCand(&r, 'c', 5);
  EXPECT_EQ(r.cand[0].info, 2);
  EXPECT_EQ(r.cand[0].top, 2);
  std::vector<std::pair<uint16_t, int>> full;
  // Codes rise by one and distances by 10 per rank. After 'z' goes in front, rank 19 holds the
  // code that was at 18 but keeps its own distance, 190. The nCand of 30 passed below does not
  // push count past kMaxCands.
  for (int i = 0; i < kMaxCands; i++) full.emplace_back('A' + i, 10 * i);
  r = List(full);
  MakeFirstCand(&r, 'z', 30);
  EXPECT_EQ(r.count, kMaxCands);
  EXPECT_EQ(r.cand[0].code, 'z');
  EXPECT_EQ(r.cand[0].info, 0);  // the old best's information
  EXPECT_EQ(r.cand[19].code, 'A' + 18);
  EXPECT_EQ(r.cand[19].dist, 190);
}

// Stand-in deciders: note which ran and write a decision.
std::string g_ran;
// Zero leaves the code in the work array as it was.
uint16_t g_newCode;
// Any negative value leaves the distance alone. Zero cannot serve for that, because it is a
// distance one of the rows really sets.
int g_newDist;

// Writes only slot 0 of the work arrays, the place of the best candidate, and appends to the log
// so that the order of calls shows as well as the set.
void Decide(const char *name) {
  g_ran += name;
  if (g_newCode != 0) _ucMinModels[0] = g_newCode;
  if (g_newDist >= 0) _unMinDist[0] = static_cast<uint16_t>(g_newDist);
}

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ran.clear();
    g_newCode = 0;
    g_newDist = -1;
    // The comma operator logs the call and then makes each lambda return 0. The last one only logs
    // "M" and never writes a decision.
    g_deciders = Deciders{[](const INKC *, STROKEFET *, const VRKRC *) { return Decide("L"), 0; },
                          [](const VRKRC *, const INKC *, STROKEFET *) { return Decide("C"), 0; },
                          [](const INKC *, STROKEFET *) { return Decide("G"), 0; },
                          [](const VRKRC *, const INKC *, STROKEFET *) { return Decide("A"), 0; },
                          [](const VRKRC *, const INKC *, ENGDATA *, STROKEFET *, RCRESULT *) {
                            return g_ran += "M", 0;
                          }};
  }
  void TearDown() override { g_deciders = kEngineDeciders; }

  // Copies the list into the work arrays first, so that slot 0 matches the best candidate unless a
  // decider changes it. Note the order: option is the last parameter here but comes before the two
  // language masks in VRKRC.
  int Run(RCRESULT *r, uint32_t mode, uint32_t latin, uint32_t euro, uint32_t option = 0) {
    ResetWorkArrays();
    for (int i = 0; i < r->count; i++) {
      _ucMinModels[i] = r->cand[i].code;
      _unMinDist[i] = static_cast<uint16_t>(r->cand[i].dist);
    }
    VRKRC ctx{10, mode, option, latin, euro};
    INKC ink{};
    STROKEFET fet[1]{};
    return PairWiseRecognizer(r, &ink, fet, &ctx);
  }
};

// The log must match exactly, so a row also proves which deciders stay out. With Latin bit 0x1 and
// Cyrillic bit 0x1 both set, best code 'a' gives "LA" and no "C"; with Latin bit 0x2, a Cyrillic
// best gives "LC" and no "A".
TEST_F(DispatchTest, DecidersRunByLanguageAndMode) {
  struct Case {
    const char *name;
    uint16_t best;
    uint32_t mode, latin, euro, option;
    const char *ran;
  } const cases[] = {
      {"alphanumerics only", 'a', 0xC0, 0, 0, 0, "A"},
      {"Latin languages first", 'a', 0xC0, 0x1, 0, 0, "LA"},
      {"Cyrillic best with Cyrillic letters", 0x0416, 0xC0, 0, 0x1, 0, "C"},
      {"Latin best with a Cyrillic language", 'a', 0xC0, 0x1, 0x1, 0, "LA"},
      {"Greek", 0x03B1, 0xC0, 0, 0x4, 0, "G"},
      {"Latin-1 stage even for Cyrillic", 0x0416, 0xC0, 0x2, 0x2, 0, "LC"},
      {"mixed classes add the shape penalty", 'a', 0x2C0, 0, 0, 0x10, "AM"},
      {"nothing selected", 'a', 0, 0, 0, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, not once per row, so the log has to be emptied here or the rows
    // would add up.
    g_ran.clear();
    RCRESULT r = List({{c.best, 100}, {'x', 200}});
    EXPECT_EQ(Run(&r, c.mode, c.latin, c.euro, c.option), 1);
    EXPECT_EQ(g_ran, c.ran);
  }
}

// Mode 0xC0 with Latin bit 0x1 runs "LA" for 'a', so the empty log here comes from the best code
// alone. The call returns 0 and leaves the list as it was.
TEST_F(DispatchTest, NoBestCodeRunsNoDecider) {
  for (uint16_t code : {uint16_t{5}, uint16_t{0}}) {
    RCRESULT r = List({{code, 100}, {'x', 200}});
    EXPECT_EQ(Run(&r, 0xC0, 1, 0), 0);
    EXPECT_EQ(g_ran, "");
    EXPECT_EQ(Of(r), (std::vector<std::pair<uint16_t, int>>{{code, 100}, {'x', 200}}));
  }
}

// A changed distance moves the whole list by the same amount. Going from 1000 to 700 takes 300 off
// each, giving 700, 900 and 4500. Going to 5200 adds 4200, and all three results are then held at
// 5000. A changed code moves to the front while the distances stay with their ranks.
TEST_F(DispatchTest, DecisionsApplied) {
  struct Case {
    const char *name;
    uint16_t code;
    int dist;
    std::vector<std::pair<uint16_t, int>> after;
  } const cases[] = {
      {"undecided", 0, -1, {{'o', 1000}, {'0', 1200}, {'Q', 4800}}},
      {"new best code", '0', -1, {{'0', 1000}, {'o', 1200}, {'Q', 4800}}},
      {"lowered by 300", 0, 700, {{'o', 700}, {'0', 900}, {'Q', 4500}}},
      {"lowered below 0", 0, 0, {{'o', 0}, {'0', 200}, {'Q', 3800}}},
      {"raised to 5200", 0, 5200, {{'o', 5000}, {'0', 5000}, {'Q', 5000}}},
      {"raised by 100", 0, 1100, {{'o', 1100}, {'0', 1300}, {'Q', 4900}}},
      {"code 5 is no decision", 5, -1, {{'o', 1000}, {'0', 1200}, {'Q', 4800}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    g_newCode = c.code;
    g_newDist = c.dist;
    RCRESULT r = List({{'o', 1000}, {'0', 1200}, {'Q', 4800}});
    Run(&r, 0xC0, 0, 0);
    EXPECT_EQ(Of(r), c.after);
  }
}

// The return value 1 means the dispatch ran, not that something was decided: the list comes back
// unchanged. The work arrays are filled by hand because this test does not use the fixture's Run.
TEST(EngineDeciders, AnswerUndecided) {
  RCRESULT r = List({{'o', 1000}, {'0', 1200}});
  ResetWorkArrays();
  _ucMinModels[0] = 'o';
  _unMinDist[0] = 1000;
  _ucMinModels[1] = '0';
  _unMinDist[1] = 1200;
  VRKRC ctx{10, 0x3C0, 0x3F8, 0x7FFFFFFF, 0x7};
  INKC ink{};
  STROKEFET fet[1]{};
  EXPECT_EQ(PairWiseRecognizer(&r, &ink, fet, &ctx), 1);
  EXPECT_EQ(Of(r), (std::vector<std::pair<uint16_t, int>>{{'o', 1000}, {'0', 1200}}));
}

}  // namespace
