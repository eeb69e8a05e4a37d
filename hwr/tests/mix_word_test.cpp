// Hangul/Latin word arbitration: levels from mean distances, the layout of
// the Latin letters, the choice between the two readings with stand-in
// recognisers, and the merge of two candidate lists by level.
#include "hwr/mix_word.h"

#include <gtest/gtest.h>

#include <vector>

#include "hwr/alloc.h"
#include "hwr/sentence.h"

namespace hwr {
namespace {

TEST(MixWord, Levels) {
  const struct {
    uint16_t mean;
    int scale;
    int level;
  } cases[] = {
      {0, 32, 1},      {30, 32, 1},       {31, 32, 2},  {65, 32, 50},   {99, 32, 99},
      {100, 32, 100},  {4000, 32, 100},   {20, 448, 1}, {21, 448, 1},   {100, 448, 8},
      {560, 448, 50},  {1100, 448, 100},  {5174, 0, 1}, {17587, 0, 50}, {30000, 0, 100},
      {65535, 0, 100}, {65535, 448, 100}, {5175, 7, 1},
  };
  // The scale decides what a mean is worth: 100 is the worst level on 32 but level 8 on 448.
  // Scales 0 and 7 use a far wider span, where 5174 is still level 1.
  for (const auto &c : cases) {
    EXPECT_EQ(vrkGetConfidenceLevel(c.mean, c.scale), c.level) << c.mean << " on " << c.scale;
  }
}

// The arguments run left, right, top, bottom, but RCCAND is filled top, left, right, bottom.
RCRESULT Letter(int left, int right, int top, int bottom, int dist = 100) {
  RCRESULT r{};
  r.count = 1;
  r.cand[0] = RCCAND{'a',
                     static_cast<int16_t>(dist),
                     0,
                     static_cast<int16_t>(top),
                     static_cast<int16_t>(left),
                     static_cast<int16_t>(right),
                     static_cast<int16_t>(bottom)};
  return r;
}

TEST(MixWord, ArrangementOfLetters) {
  const struct {
    std::vector<RCRESULT> letters;
    int state;
    const char *what;
  } cases[] = {
      {{}, 0, "no letters"},
      {{Letter(0, 20, 0, 40)}, 1, "one letter"},
      {{Letter(0, 20, 0, 40), Letter(25, 45, 0, 40), Letter(50, 70, 0, 40)}, 1, "apart"},
      {{Letter(0, 20, 0, 40), Letter(20, 40, 0, 40)}, 5, "touching"},
      {{Letter(0, 20, 0, 40), Letter(10, 30, 0, 40)}, 0, "overlapping by half a letter"},
      {{Letter(0, 20, 0, 40), Letter(25, 45, 0, 15)}, 0, "one letter in the upper half"},
  };
  // Boxes that share an edge, 20 and 20, give state 5, while a gap of 5 gives 1. A single letter
  // counts as well arranged, no letters do not.
  for (const auto &c : cases) {
    EXPECT_EQ(vrkGetArrangeState(c.letters.data(), static_cast<int>(c.letters.size())), c.state)
        << c.what;
  }
}

// Stand-in readings: n positions of one distance, the mode seen recorded.
struct Reading {
  int n = 0;
  int dist = 0;
  uint16_t code = 'a';
  uint32_t seen = 0;
};
Reading g_latin, g_hangul;

// The letters are 20 wide and 10 apart, which is the well arranged layout. A negative max writes
// nothing.
int Fill(const Reading &r, RCRESULT *out, int max) {
  const int n = r.n < max ? r.n : max;
  for (int i = 0; i < n; i++) out[i] = Letter(30 * i, 30 * i + 20, 0, 40, r.dist);
  for (int i = 0; i < n; i++) out[i].cand[0].code = r.code;
  return n;
}
int Latin(VRKRC *c, VRKINK *, RCRESULT *out, int max) {
  g_latin.seen = c->recMode;
  return Fill(g_latin, out, max);
}
int Hangul(VRKRC *c, VRKINK *, RCRESULT *out, int max) {
  g_hangul.seen = c->recMode;
  return Fill(g_hangul, out, max);
}

class MixWordChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    g_wordRecognizers.runOn = Latin;
    g_wordRecognizers.hangulLine = Hangul;
  }
  void TearDown() override { g_wordRecognizers = kEngineWordRecognizers; }
  // The code of the first position chosen, 0 for none.
  uint16_t Choose(int nL, int dL, int nH, int dH, int max = 20, int *count = nullptr) {
    g_latin = {nL, dL, 'a', 0};
    g_hangul = {nH, dH, 0xAC00, 0};
    VRKRC rc{5, 0x30 | 0xC0 | RM_UNICODE, 0, 0, 0};
    VRKINK ink{};
    RCRESULT out[20] = {};
    const int n = MIX_WordRecognition(&rc, &ink, out, max);
    // This also runs when an allocation is made to fail, so the mode must be restored on that path
    // too.
    EXPECT_EQ(rc.recMode, 0x30u | 0xC0u | RM_UNICODE) << "the mode is restored";
    // Latin must run without the bits 0x30 and Hangul without 0xC0.
    EXPECT_EQ(g_latin.seen & 0x30, 0u);
    EXPECT_EQ(g_hangul.seen & 0xC0, 0u);
    if (count != nullptr) *count = n;
    return n > 0 ? out[0].cand[0].code : 0;
  }
};

TEST_F(MixWordChoice, TheMoreConfidentReadingWins) {
  const struct {
    int nL, dL, nH, dH;
    uint16_t chosen;
    const char *what;
  } cases[] = {
      {3, 100, 3, 90, 'a', "a Latin mean of 100 against a Hangul mean of 90"},
      {3, 900, 3, 40, 0xAC00, "a close Hangul reading against a poor Latin one"},
      {14, 5000, 2, 60, 0xAC00, "fourteen failed letters are no decent match"},
      {0, 0, 2, 99, 0xAC00, "Latin found nothing"},
      {2, 1000, 0, 0, 'a', "Hangul found nothing"},
      {0, 0, 0, 0, 0, "neither found anything"},
      {3, 20, 3, 30, 0xAC00, "both at their best: fairly confident Hangul and not clearly worse"},
  };
  // In the first case the Hangul mean is the smaller one and still loses: Latin 100 is level 8,
  // while Hangul 90 lies between level 50 and 99.
  for (const auto &c : cases) EXPECT_EQ(Choose(c.nL, c.dL, c.nH, c.dH), c.chosen) << c.what;
}

TEST_F(MixWordChoice, LayoutCorrectsTheLatinConfidence) {
  // Confidences 57 (Latin) and 59 (Hangul): letters that stand apart
  // (+5) let Latin win; the same distances with stacked letters (-20)
  // leave Hangul ahead.
  EXPECT_EQ(Choose(3, 492, 3, 59), 'a');
  // Boxes of no width, one unit apart, make the letters stacked. The wrapper calls Latin so that
  // the mode is still recorded.
  g_wordRecognizers.runOn = [](VRKRC *c, VRKINK *i, RCRESULT *out, int max) {
    const int n = Latin(c, i, out, max);
    for (int k = 0; k < n; k++)
      out[k].cand[0].left = out[k].cand[0].right = static_cast<int16_t>(10 + k);
    return n;
  };
  // Only the layout differs from the call above: 57 + 5 = 62 beats 59, but 57 - 20 = 37 does not.
  EXPECT_EQ(Choose(3, 492, 3, 59), 0xAC00);
}

TEST_F(MixWordChoice, CountsAndFailures) {
  int n = 0;
  Choose(6, 100, 0, 0, 4, &n);
  EXPECT_EQ(n, 4) << "never more than the maximum asked for";
  Choose(6, 100, 0, 0, -1, &n);
  EXPECT_EQ(n, 0);
  // Fails the first allocation, then the second. Each must give no result and leave the number of
  // live blocks as it was.
  for (uint32_t k = 1; k <= 2; k++) {
    const int32_t live = vrkAllocLive();
    vrkAllocFailAt(k);
    Choose(3, 100, 3, 90, 20, &n);
    vrkAllocFailAt(0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(vrkAllocLive(), live);
  }
}

RCRESULT Cands(std::vector<std::pair<uint16_t, int>> entries) {
  RCRESULT r{};
  for (auto [code, dist] : entries)
    r.cand[r.count++] = RCCAND{code, static_cast<int16_t>(dist), 0, 0, 0, 0, 0};
  return r;
}

TEST(MixWord, MergeByLevel) {
  // Latin distances 20, 560, 1100 become levels 1, 50, 100; Hangul 30, 65
  // become 1 and 50: each goes in front of the first greater level.
  RCRESULT list = Cands({{'a', 20}, {'b', 560}, {'c', 1100}});
  RCRESULT other = Cands({{0xAC00, 30}, {0xAC01, 65}});
  // Equal levels do not displace each other: 'a' and 0xAC00 are both at level 1, and the entry
  // already in the list stays in front.
  MergeRecogResults(20, &list, &other, 0);
  std::vector<uint16_t> codes;
  for (int k = 0; k < list.count; k++) codes.push_back(list.cand[k].code);
  EXPECT_EQ(codes, (std::vector<uint16_t>{'a', 0xAC00, 'b', 0xAC01, 'c'}));
  // A full list drops its last; what is above the last level is appended
  // while room lasts.
  RCRESULT full = Cands({{'a', 1}, {'b', 40}});
  RCRESULT more = Cands({{0xAC00, 20}, {0xAC01, 99}, {0xAC02, 99}});
  // Inserting 0xAC00 brings the list to its limit of 3, so neither entry at 99 finds room behind
  // 'b'.
  MergeRecogResults(3, &full, &more, 1);
  codes.clear();
  for (int k = 0; k < full.count; k++) codes.push_back(full.cand[k].code);
  EXPECT_EQ(codes, (std::vector<uint16_t>{'a', 0xAC00, 'b'}));
}

}  // namespace
}  // namespace hwr
