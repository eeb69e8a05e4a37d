// Sentence recognition: routing by mode, line and word separation on
// geometric fixtures with stand-in word recognisers, spaces and line
// breaks, the position bound, the stroke-start checks, allocation failures
// and the layout through the public interface.
#include "hwr/sentence.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine_fixture.h"
#include "hwr/alloc.h"
#include "hwr/word_seg.h"
#include "ink_builder.h"

using namespace hwr;

namespace {

// What the stand-in word recognisers saw and answer.
struct Calls {
  std::vector<char> route;   // 'r' run-on, 'b' block, 'm' mixed, 'h' Hangul line
  std::vector<int> strokes;  // strokes of each word handed over
  std::vector<int> firstX;   // x of the word's first point
  std::vector<uint32_t> modes;
  int perWord = 1;
};
Calls g_calls;

int Answer(char route, VRKRC *ctx, VRKINK *ink, RCRESULT *results, int maxPositions) {
  g_calls.route.push_back(route);
  g_calls.strokes.push_back(ink->nStroke);
  g_calls.firstX.push_back(ink->points[0].x);
  g_calls.modes.push_back(ctx->recMode);
  int n = 0;
  for (; n < g_calls.perWord && n < maxPositions; n++) {
    results[n] = RCRESULT{};
    results[n].count = 1;
    results[n].cand[0] =
        RCCAND{static_cast<uint16_t>('a' + g_calls.route.size() - 1), 100, 0, 0, 0, 0, 0};
  }
  return n;
}
int RunOn(VRKRC *c, VRKINK *i, RCRESULT *r, int m) {
  return Answer('r', c, i, r, m);
}
int Block(VRKRC *c, VRKINK *i, RCRESULT *r, int m) {
  return Answer('b', c, i, r, m);
}
int Mixed(VRKRC *c, VRKINK *i, RCRESULT *r, int m) {
  return Answer('m', c, i, r, m);
}
int HangulLine(VRKRC *c, VRKINK *i, RCRESULT *r, int m) {
  return Answer('h', c, i, r, m);
}

// A printed-looking letter: a box of four straight strokes, size 40; the
// tops of neighbouring letters differ a little, as written ones do.
void Letter(std::vector<Stroke> &ink, int x, int y) {
  y += static_cast<int>(ink.size() / 4 % 4) * 3;
  ink.push_back(Line(x, y, 0, 4, 11));
  ink.push_back(Line(x, y, 4, 0, 8));
  ink.push_back(Line(x + 28, y, 0, 4, 11));
  ink.push_back(Line(x, y + 40, 4, 0, 8));
}

// Letters of one row: each word is a list of letter counts, with letter
// gaps of 12 and word gaps of `gap`.
std::vector<Stroke> Row(const std::vector<int> &words, int gap, int y = 0, int x = 0) {
  std::vector<Stroke> ink;
  for (size_t w = 0; w < words.size(); w++) {
    for (int k = 0; k < words[w]; k++) {
      Letter(ink, x, y);
      x += 40;
    }
    x += gap - 12;
  }
  return ink;
}

std::vector<uint16_t> Codes(const RCRESULT *r, int n) {
  std::vector<uint16_t> c;
  for (int i = 0; i < n; i++) c.push_back(r[i].cand[0].code);
  return c;
}

class SentenceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_calls = Calls{};
    g_wordRecognizers =
        WordRecognizers{RunOn, Block, Mixed, HangulLine, kEngineWordRecognizers.syllable};
  }
  void TearDown() override {
    g_wordRecognizers = kEngineWordRecognizers;
    EngineTest::TearDown();
  }

  int Recognize(uint32_t mode, uint32_t option, std::vector<Stroke> strokes,
                int maxPositions = 20) {
    VRKRC ctx{};
    ctx.nCand = 5;
    ctx.recMode = mode;
    ctx.option = option;
    VRKINK ink = MakeInk(strokes);
    return vrkRecognizeSentence(&ctx, &ink, out_, maxPositions);
  }

  RCRESULT out_[20] = {};
};

constexpr uint32_t kLower = 0x80, kWords = 0x400000, kLines = 0x800000;

}  // namespace

TEST_F(SentenceTest, RoutesByMode) {
  struct Case {
    uint32_t mode;
    uint32_t option;
    uint32_t euro;
    char route;
  } cases[] = {
      {0x30 | kLower, 0, 0, 'm'},    // Hangul with letters: by word, arbitration per word
      {0x30 | 0x100, 0, 0, 'r'},     // Hangul with digits: by word, run-on
      {kWords | kLower, 4, 0, 'r'},  // words with letters: by word, whatever the option
      {kWords | 0x200, 0, 0, 'r'},   // words of symbols: run-on
      {kWords | 0x200, 4, 0, 'b'},   // ... or block
      {0x200, 0, 0, 'r'},            // symbols
      {0x200 | kLower, 4, 0, 'b'},
      {0x20 | kLower, 0, 0, 'm'},
      {kLower, 0, 0, 'b'},  // letters without symbols: block
      {0x100, 4, 0, 'b'},
      {0x30, 0, 0, 'h'},  // Hangul only
      {0, 0, 0, 'h'},
      {0, 0, 0x4, 'r'},  // Greek without classes
  };
  for (const Case &c : cases) {
    g_calls = Calls{};
    VRKRC ctx{};
    ctx.recMode = c.mode;
    ctx.option = c.option;
    ctx.euroLang = c.euro;
    VRKINK ink = MakeInk(Row({2}, 0));
    EXPECT_EQ(vrkRecognizeSentence(&ctx, &ink, out_, 20), 1) << std::hex << c.mode;
    ASSERT_EQ(g_calls.route.size(), 1u) << std::hex << c.mode;
    EXPECT_EQ(g_calls.route[0], c.route) << std::hex << c.mode << " option " << c.option;
  }
}

TEST_F(SentenceTest, WordsAreSplitAtWideGaps) {
  struct Case {
    std::vector<int> words;
    int gap;
    std::vector<int> strokes;  // strokes per word handed over
  } cases[] = {
      {{3, 2}, 60, {12, 8}}, {{2, 2, 3}, 70, {8, 8, 12}},
      {{3, 2}, 30, {20}},     // narrower than the minimum gap of 28 bins
      {{1, 4}, 60, {4, 16}},  // the gap lies before N/5: still a split
      {{5}, 0, {20}},
  };
  for (const Case &c : cases) {
    g_calls = Calls{};
    const int n = Recognize(kWords | kLower, 0, Row(c.words, c.gap));
    EXPECT_EQ(g_calls.strokes, c.strokes) << c.words.size() << " words, gap " << c.gap;
    std::vector<uint16_t> want;
    for (size_t w = 0; w < c.strokes.size(); w++) {
      if (w > 0) want.push_back(' ');
      want.push_back(static_cast<uint16_t>('a' + w));
    }
    EXPECT_EQ(Codes(out_, n), want);
  }
  g_calls = Calls{};
  Recognize(kLower | 0x30, 0, Row({3, 2}, 60));
  EXPECT_EQ(g_calls.strokes, (std::vector<int>{20})) << "without the words bit a line is one word";
}

TEST_F(SentenceTest, LinesAreSplitAtValleys) {
  std::vector<Stroke> ink = Row({3, 2}, 60, 0);
  for (const Stroke &s : Row({2, 3}, 60, 90)) ink.push_back(s);
  int n = Recognize(kWords | kLines | kLower, 0, ink);
  EXPECT_EQ(g_calls.strokes, (std::vector<int>{12, 8, 8, 12}));
  EXPECT_EQ(Codes(out_, n), (std::vector<uint16_t>{'a', ' ', 'b', ' ', 'c', ' ', 'd'}));
  g_calls = Calls{};
  n = Recognize(kWords | kLower, 0, ink);
  EXPECT_EQ(g_calls.strokes.size(), 1u)
      << "without the lines bit both rows are one line, whose gaps do not line up";
  g_calls = Calls{};
  Recognize(kLines | kLower | 0x30, 0, ink);
  EXPECT_EQ(g_calls.strokes, (std::vector<int>{20, 20}))
      << "lines without words: one word per line";
  g_calls = Calls{};
  Recognize(kLines | kWords | kLower, 0, Row({3, 2}, 60));
  EXPECT_EQ(g_calls.strokes.size(), 2u) << "one row is one line";
}

TEST_F(SentenceTest, PositionsAreBoundedAndSpacesStopAfterEighteen) {
  struct Case {
    int perWord;
    int maxPositions;
    int filled;
    int words;
  } cases[] = {
      {5, 20, 20, 4},  // 5 + 1 + 5 + 1 + 5 + 1 + 2: more than 18, the rest is skipped
      {4, 20, 19, 4},  // 4 + 1 + 4 + 1 + 4 + 1 + 4 = 19: no space after 19
      {1, 3, 3, 2},    // the caller's maximum bounds every write, spaces too
      {1, 2, 1, 1},    // no space without room for a word behind it
      {6, 40, 20, 3},
  };
  for (const Case &c : cases) {
    g_calls = Calls{};
    g_calls.perWord = c.perWord;
    const int n = Recognize(kWords | kLower, 0, Row({1, 1, 1, 1, 1, 1}, 60), c.maxPositions);
    EXPECT_EQ(n, c.filled) << c.perWord << " per word, maximum " << c.maxPositions;
    EXPECT_EQ(static_cast<int>(g_calls.strokes.size()), c.words);
    EXPECT_NE(out_[n - 1].cand[0].code, ' ') << "no trailing space";
  }
}

TEST_F(SentenceTest, InkChecksAndStrokeStartRepair) {
  VRKRC ctx{};
  ctx.recMode = kLower;
  ctx.nCand = 30;
  VRKINK ink = MakeInk(Row({1}, 0));
  EXPECT_EQ(vrkRecognizeSentence(&ctx, &ink, out_, 0), 0);
  EXPECT_EQ(vrkRecognizeSentence(nullptr, &ink, out_, 5), 0);
  ink.strokeStart[ink.nStroke] = static_cast<int16_t>(ink.nPoint - 3);
  EXPECT_EQ(vrkRecognizeSentence(&ctx, &ink, out_, 5), 1);
  EXPECT_EQ(ink.strokeStart[ink.nStroke], ink.nPoint) << "a short end is repaired";
  EXPECT_EQ(ctx.nCand, 20);
  ink.strokeStart[ink.nStroke - 1] = ink.nPoint;
  ink.strokeStart[ink.nStroke] = 0;
  EXPECT_EQ(vrkRecognizeSentence(&ctx, &ink, out_, 5), 0) << "an empty last stroke";
  VRKINK big = MakeInk(Row({1}, 0));
  big.nStroke = 100;
  EXPECT_EQ(vrkRecognizeSentence(&ctx, &big, out_, 5), 0);
  VRKINK bad = MakeInk(Row({2}, 0));
  bad.strokeStart[3] = 5;
  EXPECT_EQ(vrkRecognizeSentence(&ctx, &bad, out_, 5), 0) << "stroke starts must rise";
}

TEST_F(SentenceTest, EveryAllocationFailedInTurn) {
  std::vector<Stroke> ink = Row({3, 2}, 60, 0);
  for (const Stroke &s : Row({2, 3}, 60, 90)) ink.push_back(s);
  for (uint32_t mode : {kWords | kLower, kWords | kLines | kLower, kLines | kLower | 0x30}) {
    const int32_t live = vrkAllocLive();
    for (uint32_t k = 1;; k++) {
      vrkAllocFailAt(k);
      const uint32_t before = vrkAllocCount();
      Recognize(mode, 0, ink);
      const bool reached = vrkAllocCount() - before >= k;
      vrkAllocFailAt(0);
      EXPECT_EQ(vrkAllocLive(), live) << std::hex << mode << " failure " << std::dec << k;
      if (!reached) break;
    }
  }
}

TEST_F(SentenceTest, ManyWordsWithoutAllocationGrowth) {
  const std::vector<Stroke> ink = Row({2, 3}, 60);
  const int32_t live = vrkAllocLive();
  for (int i = 0; i < 10000; i++) Recognize(kWords | kLower, 0, ink);
  EXPECT_EQ(vrkAllocLive(), live);
}

TEST(SentenceSeparators, MedianFilterAndSort) {
  // A spike narrower than three bins vanishes; the median of bins k..k+4
  // lands on bin k + 1.
  const int16_t src[] = {0, 0, 0, 0, 5, 5, 0, 0, 0, 0};
  int16_t dst[10];
  for (int i = 0; i < 10; i++) dst[i] = src[i];
  median_filter_buff(dst, src, 10, 5);
  for (int i = 0; i < 10; i++) EXPECT_EQ(dst[i], 0) << i;
  const int16_t wide[] = {0, 0, 6, 6, 6, 6, 0, 0};
  int16_t out[8];
  for (int i = 0; i < 8; i++) out[i] = wide[i];
  median_filter_buff(out, wide, 8, 5);
  EXPECT_EQ((std::vector<int16_t>(out, out + 8)), (std::vector<int16_t>{0, 6, 6, 6, 6, 6, 0, 0}));
  int values[] = {5, 1, 4, 1, 5, 9, 2, 6, 5, 3};
  EXPECT_EQ(median(values, 9), 4);
  for (int i = 1; i < 10; i++) EXPECT_LE(values[i - 1], values[i]);
}

TEST(SentenceSeparators, BoundariesWithoutStrokesAreRemoved) {
  // Three rows give two boundaries; stroke boxes that all lie in the top
  // row reach neither. The zero-filled entry the second one leaves is
  // removed, so the list names strokes of the ink only.
  std::vector<Stroke> rows;
  for (int r = 0; r < 3; r++) {
    for (const Stroke &s : Row({3}, 0, 100 * r)) rows.push_back(s);
  }
  VRKINK ink = MakeInk(rows);
  KRECT rects[kMaxWordStrokes] = {};
  for (int s = 0; s < ink.nStroke; s++)
    rects[s] = KRECT{0, static_cast<int16_t>(s), static_cast<int16_t>(s + 1), 40};
  VRKRC ctx{};
  ctx.recMode = kLines;
  int16_t *lines = nullptr;
  ASSERT_EQ(GetLineSeparate(&ctx, &ink, rects, &lines, 34), 1);
  EXPECT_EQ(lines[0], 0);
  EXPECT_EQ(lines[1], ink.nStroke);
  vrkFree(lines);
  // With the true boxes: the gap below the first row starts before N/5,
  // where the scan begins, so only the second gap splits.
  WORD_CharSizeEstimation(rects, &ink, nullptr, nullptr);
  EXPECT_EQ(GetLineSeparate(&ctx, &ink, rects, &lines, 34), 2);
  EXPECT_EQ(lines[1], 24);
  vrkFree(lines);
}

TEST(SentenceSeparators, ClearedLineStartsLeaveARisingList) {
  // Six rows give lines from the second row on; the last stroke of each of
  // the last two lines gets a box reaching above its cut, which clears
  // both lines' starts. The list keeps rising: the lines' strokes join
  // the line before, and no line starts again at stroke 0.
  std::vector<Stroke> rows;
  for (int r = 0; r < 6; r++) {
    for (const Stroke &s : Row({3}, 0, 100 * r)) rows.push_back(s);
  }
  VRKINK ink = MakeInk(rows);
  KRECT rects[kMaxWordStrokes] = {};
  WORD_CharSizeEstimation(rects, &ink, nullptr, nullptr);
  VRKRC ctx{};
  ctx.recMode = kLines;
  int16_t *lines = nullptr;
  const int before = GetLineSeparate(&ctx, &ink, rects, &lines, 34);
  ASSERT_GE(before, 4);
  std::vector<int16_t> whole(lines, lines + before + 1);
  vrkFree(lines);
  for (int l : {before - 2, before - 1}) rects[whole[l + 1] - 1].top = 0;
  const int n = GetLineSeparate(&ctx, &ink, rects, &lines, 34);
  std::vector<int16_t> want(whole.begin(), whole.end() - 3);
  want.push_back(ink.nStroke);
  EXPECT_EQ(std::vector<int16_t>(lines, lines + n + 1), want);
  vrkFree(lines);
}

TEST(SentenceSeparators, InkRangesAndEmptyWordLists) {
  VRKINK src = MakeInk({Line(0, 0, 1, 0, 3), Line(10, 0, 1, 0, 4), Line(20, 0, 1, 0, 2)});
  VRKINK dst = MakeInk({Line(5, 5, 1, 1, 7)});
  ASSERT_EQ(SeparateInkIndex(&dst, &src, 1, 3), 1);
  EXPECT_EQ(dst.nStroke, 2);
  EXPECT_EQ(dst.nPoint, 6);
  EXPECT_EQ(dst.strokeStart[0], 0);
  EXPECT_EQ(dst.strokeStart[2], 6);
  EXPECT_EQ(dst.points[0].x, 10);
  EXPECT_EQ(dst.points[6].x, 0) << "the rest is cleared";
  EXPECT_EQ(SeparateInkIndex(&dst, &src, 2, 2), 0);
  EXPECT_EQ(dst.nStroke, 2) << "untouched";
  int16_t *words = nullptr;
  KRECT rects[kMaxWordStrokes] = {};
  ASSERT_EQ(GetSpaceSeparate(&src, 3, 1, rects, 20, &words), 1);
  EXPECT_EQ(words[0], 3);
  vrkFree(words);
}

TEST(SentenceHelpers, StrokesOfCompactInk) {
  INKC ink =
      MakeInkC({Line(0, 0, 1, 0, 3), {{20, 20}}, Line(22, 20, 1, 0, 3), {{40, 40}, {41, 40}}});
  INKC one{};
  ASSERT_EQ(GetNthInkData(&ink, &one, 2), 1);
  EXPECT_EQ(one.nStroke, 1);
  EXPECT_EQ(one.nPoint, 3);
  EXPECT_EQ(one.points[0].x, 22);
  EXPECT_EQ(GetNthInkData(&ink, &one, 4), 0);
  uint8_t dots[8] = {};
  ASSERT_EQ(GetIndexOfDotStrokes(&ink, dots, 7), 4) << "every stroke here is dot-sized";
  uint8_t adj[8] = {};
  ASSERT_EQ(GetIndexOfAdjStrokes(&ink, adj, 10), 1);
  EXPECT_EQ(adj[0], 2) << "stroke 2 starts 2 units after stroke 1";
  uint8_t join[] = {1, 3};
  ConnectNthStrokeToPreStroke(&ink, join, 2);
  EXPECT_EQ(ink.nStroke, 2);
  EXPECT_EQ(ink.strokeStart[1], 4);
  INKC r = MakeInkC({Line(0, 0, 1, 0, 3), {{20, 20}}, Line(4, 0, 1, 0, 3)});
  uint8_t drop[] = {0, 1};
  RemoveNthStrokeFromInk(&r, drop, 2);
  EXPECT_EQ(r.nStroke, 1);
  EXPECT_EQ(r.nPoint, 3);
  EXPECT_EQ(r.points[0].x, 4);
  EXPECT_EQ(r.strokeStart[1], 3);
}

TEST(SentenceHelpers, DotsRemovedFromResults) {
  RCRESULT res[4] = {};
  const uint16_t codes[] = {'a', '.', '.', 'b'};
  for (int i = 0; i < 4; i++) {
    res[i].count = 1;
    res[i].cand[0].code = codes[i];
  }
  EXPECT_EQ(RemoveDotsFromResult(0, res, 4), 0);
  EXPECT_EQ(RemoveDotsFromResult(1, res, 4), 1);
  EXPECT_EQ(Codes(res, 4), (std::vector<uint16_t>{'a', 'b', kNoCode, kNoCode}));
  EXPECT_EQ(res[3].count, 0);
  EXPECT_EQ(res[3].cand[19].dist, kNoMatch);
}

TEST_F(SentenceTest, WordsThroughThePublicInterface) {
  g_calls.perWord = 2;
  ASSERT_EQ(KHWRCreate(), 0);
  int type = 1, cands = 3;
  KHWR_MODE modes[2] = {{0, 0x8}, {101, 0x10}};
  ASSERT_EQ(KHWRSetAttribute(&type, modes, 2, &cands), 0);
  for (const Stroke &s : Row({2, 1}, 60)) {
    for (auto [x, y] : s) ASSERT_EQ(KHWRAddPoint(x, y), 0);
    ASSERT_EQ(KHWREndStroke(), 0);
  }
  uint16_t *result = nullptr;
  ASSERT_EQ(KHWRecognize(&result), 0);
  ASSERT_NE(result, nullptr);
  // Every position has one candidate: one string of the word, the space
  // and the next word.
  const std::vector<uint16_t> want = {'a', 'a', ' ', 'b', 'b', 0};
  EXPECT_EQ(std::vector<uint16_t>(result, result + want.size()), want);
  EXPECT_EQ(cands, 1);
  EXPECT_EQ(g_calls.modes[0] & (kWords | kLower), kWords | kLower);
}
