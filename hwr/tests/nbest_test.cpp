// N-best path search and the line result: the search against every path of
// small matrices, the second-path preference, the single-path request, the
// search list order, allocation failures and the line layout.
#include "hwr/nbest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "hwr/alloc.h"

using namespace hwr;

namespace {

// A word matrix over n blocks whose spans have the given distances
// (kNoSpan: no candidate list, or with empty an empty one at 30000 as the
// Hangul matrix leaves a span that reads as nothing); the lists are owned
// here.
struct Word {
  // The block count is also the stride: the span from block r to block c sits at r * n + c in both
  // vectors.
  int n;
  // Holds one row more than the n rows filled below. The cells point into lists, so lists must
  // keep its size, and a copied Word would still point at the lists of its source.
  std::vector<MCELL> cells;
  std::vector<RCRESULT> lists;
  explicit Word(const std::vector<std::vector<int>> &d, bool empty = false)
      : n(static_cast<int>(d.size())), cells((n + 1) * n), lists(n * n) {
    // The row is the first block of a span and the column its last, so the places left of the
    // diagonal stand for no span and stay as constructed.
    for (int r = 0; r < n; r++) {
      for (int c = r; c < n; c++) {
        MCELL &m = cells[r * n + c];
        m.dist = static_cast<int16_t>(d[r][c]);
        RCRESULT &l = lists[r * n + c];
        if (d[r][c] == kNoSpan) {
          l.cand[0].dist = kNoSpan;
          if (empty) m.cands = &l;
          continue;
        }
        l.count = 1;
        // The code names the span: block 1 alone gives 'a' + 8 + 1 = 'j', block 0 alone gives 'a'.
        // The line tests recognise the chosen path by these codes.
        l.cand[0] =
            RCCAND{static_cast<uint16_t>('a' + r * 8 + c), static_cast<int16_t>(d[r][c]),    0, 0,
                   static_cast<int16_t>(10 * r),           static_cast<int16_t>(10 * c + 8), 20};
        m.cands = &l;
      }
    }
    WORD_CalcCharAccDist(cells.data(), n);
  }
};

// One path of the exhaustive walk, with its spans as inclusive pairs of first and last block. The
// score is ten times the mean span distance, capped at 32767.
struct PathInfo {
  int score;
  std::vector<std::pair<int, int>> spans;
};

// Every path of the word whose spans exist and whose running sum stays
// within the search's limit; with skips, a path passes over a block at
// which no span starts.
std::vector<PathInfo> AllPaths(const std::vector<std::vector<int>> &d, bool skips = false) {
  const int n = static_cast<int>(d.size());
  std::vector<PathInfo> out;
  std::vector<std::pair<int, int>> spans;
  auto starts = [&](int a) {
    for (int j = a; j < n; j++) {
      if (d[a][j] != kNoSpan) return true;
    }
    return false;
  };
  // Depth-first walk, held in a std::function because it calls itself. Here a is the next block to
  // cover and sum the distance so far; both are passed by value, so just the shared spans vector
  // has to be undone after each branch.
  std::function<void(int, int)> walk = [&](int a, int sum) {
    while (skips && a < n && !starts(a)) a++;
    if (a == n) {
      // When skipping has passed over all the blocks, no span was taken. That is not a path, and
      // the division by seg below would be by zero.
      if (spans.empty()) return;
      const int seg = static_cast<int>(spans.size());
      // Integer division drops the fraction: 40 and 30 over two spans give 70 * 10 / 2 = 350. A
      // lone span of 16000 gives 160000 and is held at 32767.
      out.push_back(PathInfo{std::min(32767, sum * 10 / seg), spans});
      return;
    }
    for (int j = a; j < n; j++) {
      // The running sum may reach kNoSpan but not pass it. With the limit at 30000, a second span
      // of 16000 would make 32000, so that branch ends there.
      if (d[a][j] == kNoSpan || sum + d[a][j] > kNoSpan) continue;
      spans.emplace_back(a, j);
      walk(j + 1, sum + d[a][j]);
      spans.pop_back();
    }
  };
  walk(0, 0);
  return out;
}

// The nodes form a ring, so the walk ends on meeting the first node again, not on null. The bound
// of 64 stops it if the ring does not lead back. The caller must pass a node, as it is read before
// any test.
std::vector<std::pair<int, int>> Spans(const BSEGMENT *first) {
  std::vector<std::pair<int, int>> s;
  const BSEGMENT *node = first;
  do {
    s.emplace_back(node->first, node->last);
    node = node->next;
  } while (node != first && s.size() < 64);
  return s;
}

// Adds the raw distances, neither scaled nor capped, so that a score can be recomputed from the
// spans the search returned.
int Sum(const std::vector<std::vector<int>> &d, const std::vector<std::pair<int, int>> &spans) {
  int sum = 0;
  for (auto [a, b] : spans) sum += d[a][b];
  return sum;
}

}  // namespace

// Compares 800 matrices, 200 for each size from 1 to 4, with the exhaustive walk. Four blocks can
// be cut in 2 * 2 * 2 = 8 ways, which keeps the walk short. The fixed seed makes a failing trial
// repeatable.
TEST(NBestSearch, MatchesAllPathsOfSmallMatrices) {
  std::mt19937 rng(7);
  VRKRC ctx{};
  int skipped = 0;
  for (int n = 1; n <= 4; n++) {
    for (int trial = 0; trial < 200; trial++) {
      std::vector<std::vector<int>> d(n, std::vector<int>(n, 0));
      for (int r = 0; r < n; r++) {
        for (int c = r; c < n; c++) {
          // One roll in eight removes the span, one makes it so dear that two of them break the
          // sum limit, and the others stay below 400.
          const int roll = static_cast<int>(rng() % 8);
          d[r][c] = roll == 0 ? kNoSpan : (roll == 1 ? 16000 : static_cast<int>(rng() % 400));
        }
      }
      Word w(d);
      // Taken after the word is built, so the comparison at the end of the trial covers just the
      // search and its release.
      const int32_t live = vrkAllocLive();
      PATHENTRY *paths = WORD_FindNthPath(&ctx, w.cells.data(), nullptr, n, kPathsPerWord);
      ASSERT_NE(paths, nullptr);
      std::vector<PathInfo> all = AllPaths(d);
      std::vector<int> want;
      // No complete path: the word is read around the blocks at which no
      // span starts; with none of those either, the accumulated-distance
      // path stands in.
      const bool skips = all.empty();
      if (skips) all = AllPaths(d, true);
      // Scores are collected rather than spans, because paths with equal scores may be returned in
      // either order.
      for (const PathInfo &p : all) want.push_back(p.score);
      std::sort(want.begin(), want.end());
      if (all.empty()) {
        ASSERT_NE(paths[0].first, nullptr);
        EXPECT_EQ(paths[1].first, nullptr);
      } else {
        skipped += skips;
        // With at most 8 paths the search collects every one of them.
        const size_t kept = std::min<size_t>(all.size(), kPathsPerWord);
        std::vector<int> got;
        for (size_t i = 0; i < kept; i++) {
          ASSERT_NE(paths[i].first, nullptr) << "path " << i;
          const auto spans = Spans(paths[i].first);
          const int seg = static_cast<int>(spans.size());
          // Recomputed from the path's own spans, so a score that belongs to another path is
          // noticed even when it occurs in the expected list.
          EXPECT_EQ(paths[i].score, std::min(32767, Sum(d, spans) * 10 / seg));
          if (!skips) {
            EXPECT_EQ(spans.front().first, 0);
            EXPECT_EQ(spans.back().second, n - 1);
          }
          for (size_t k = 1; k < spans.size(); k++) EXPECT_GT(spans[k].first, spans[k - 1].second);
          got.push_back(paths[i].score);
        }
        // A null first marks the end of the results. The array therefore needs a place beyond the
        // paths found, even if they number kPathsPerWord.
        EXPECT_EQ(paths[kept].first, nullptr);
        // The first two may change places when the second has fewer characters.
        if (kept >= 2 && got[0] > got[1]) std::swap(got[0], got[1]);
        // The expected scores are in ascending order, so cutting the tail leaves the best ones.
        want.resize(kept);
        EXPECT_EQ(got, want) << "n " << n << " trial " << trial;
      }
      WORD_FreeBSEGMENTlst(paths, kPathsPerWord);
      EXPECT_EQ(vrkAllocLive(), live);
    }
  }
  // Guards the test itself: if a change of seed or odds produced no word with a skipped block,
  // that branch would silently go unchecked.
  EXPECT_GT(skipped, 0) << "the matrices include words read around a block";
}

TEST(NBestSearch, WordReadAroundABlockNothingReads) {
  constexpr int X = kNoSpan;
  using Spans_ = std::vector<std::pair<int, int>>;
  // Zeros below the diagonal are filler. In the fourth case block 0 alone would score 100 and the
  // pair 2000, yet the pair is expected, because a complete path rules out skipping.
  const struct {
    std::vector<std::vector<int>> d;
    Spans_ best;
    const char *what;
  } cases[] = {
      {{{40, X, X}, {0, X, X}, {0, 0, 50}}, {{0, 0}, {2, 2}}, "a middle block"},
      {{{X, X}, {0, 30}}, {{1, 1}}, "the first block"},
      {{{30, X}, {0, X}}, {{0, 0}}, "the last block"},
      {{{10, 200}, {0, X}}, {{0, 1}}, "a word with a complete path is not read around a block"},
      {{{X, X}, {0, X}}, {{0, 0}, {1, 1}}, "no block: the accumulated-distance path"},
  };
  VRKRC ctx{};
  for (const auto &c : cases) {
    Word w(c.d);
    PATHENTRY *paths = WORD_FindNthPath(&ctx, w.cells.data(), nullptr, w.n, kPathsPerWord);
    ASSERT_NE(paths, nullptr);
    ASSERT_NE(paths[0].first, nullptr) << c.what;
    EXPECT_EQ(Spans(paths[0].first), c.best) << c.what;
    WORD_FreeBSEGMENTlst(paths, kPathsPerWord);
  }
}

TEST(NBestSearch, NearlyAsGoodPathWithFewerCharactersComesFirst) {
  // Six single blocks of 40 (score 400) against one pair and four singles
  // (score 412 or 416); every other span is impossible.
  for (auto [pair, swapped] : {std::pair{46, true}, std::pair{48, false}}) {
    std::vector<std::vector<int>> d(6, std::vector<int>(6, kNoSpan));
    for (int i = 0; i < 6; i++) d[i][i] = 40;
    // The path with the pair sums to 46 + 4 * 40 = 206 or to 208 over five spans. Together the two
    // values pin the margin: 412 still goes ahead of 400, 416 does not.
    d[0][1] = pair;
    Word w(d);
    // Under the second mode value the preference is off, so even the path at 412 stays behind the
    // one at 400.
    for (uint32_t mode : {0u, 0x30u | 0x10000001u}) {
      VRKRC ctx{};
      ctx.recMode = mode;
      PATHENTRY *paths = WORD_FindNthPath(&ctx, w.cells.data(), nullptr, 6, kPathsPerWord);
      ASSERT_NE(paths, nullptr);
      const bool fewerFirst = Spans(paths[0].first).size() == 5;
      EXPECT_EQ(fewerFirst, swapped && mode == 0) << "pair " << pair << " mode " << mode;
      WORD_FreeBSEGMENTlst(paths, kPathsPerWord);
    }
  }
}

TEST(NBestSearch, OneBlockAndSinglePathRequest) {
  // One span of 70 scores 70 * 10 / 1 = 700; with the mode set further down, its single character
  // adds 8.
  Word one(std::vector<std::vector<int>>{{70}});
  VRKRC ctx{};
  PATHENTRY *p = WORD_FindNthPath(&ctx, one.cells.data(), nullptr, 1, kPathsPerWord);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0].score, 700);
  WORD_FreeBSEGMENTlst(p, kPathsPerWord);
  ctx.recMode = 0x30 | 0x1;  // jamo level 2: 8 per character
  p = WORD_FindNthPath(&ctx, one.cells.data(), nullptr, 1, kPathsPerWord);
  EXPECT_EQ(p[0].score, 708);
  WORD_FreeBSEGMENTlst(p, kPathsPerWord);

  Word w({{50, 90, 300}, {0, 50, 80}, {0, 0, 60}});
  ctx.recMode = 0;
  p = WORD_FindNthPath(&ctx, w.cells.data(), nullptr, 3, 1);
  ASSERT_NE(p, nullptr);
  const auto spans = Spans(p[0].first);
  // g is the row chosen for the last column, that is, the first block of the closing span. The
  // single path must end in that cell and take its score from the cell's dist over seg.
  const int g = WORD_GetRowNthgrade(w.cells.data(), 2, 1, 3);
  EXPECT_EQ(spans.back(), std::make_pair(g, 2));
  const MCELL &last = w.cells[g * 3 + 2];
  EXPECT_EQ(p[0].score, last.dist / last.seg);
  EXPECT_EQ(p[1].first, nullptr);
  WORD_FreeBSEGMENTlst(p, 1);
  EXPECT_EQ(WORD_FindNthPath(&ctx, nullptr, nullptr, 3, 7), nullptr);
}

TEST(NBestSearch, SearchListKeepsArrivalOrderAndItsLength) {
  auto entry = [](int dist, int seg) {
    // Entry and path node come from the library's allocators, since WORD_FreeCANDSTR releases the
    // list at the end.
    CANDSTR *e = static_cast<CANDSTR *>(vrkAlloc(sizeof(CANDSTR)));
    *e = CANDSTR{0, static_cast<int16_t>(dist), static_cast<int16_t>(seg), nullptr, nullptr};
    e->path = WORD_InsertBSEGMENT(nullptr, 0, 0, nullptr);
    return e;
  };
  CANDSTR *list = nullptr;
  // The sort key is dist / seg, here 50, 50, 30 and 50, so c moves to the front and the other
  // three tie.
  CANDSTR *a = entry(100, 2), *b = entry(50, 1), *c = entry(30, 1), *d = entry(150, 3);
  for (CANDSTR *e : {a, b, c, d}) list = WORD_InsertionSort(list, e);
  std::vector<CANDSTR *> order;
  for (CANDSTR *e = list; e != nullptr; e = e->next) order.push_back(e);
  EXPECT_EQ(order, (std::vector<CANDSTR *>{c, a, b, d})) << "equal keys 50 keep arrival order";
  // Keys 1000 to 1119 are worse than those already listed, so these entries belong at the tail and
  // press against the length limit.
  for (int i = 0; i < 120; i++) list = WORD_InsertionSort(list, entry(1000 + i, 1));
  int length = 0;
  for (CANDSTR *e = list; e != nullptr; e = e->next) length++;
  EXPECT_LE(length, kMaxSearchList + 1);
  EXPECT_EQ(WORD_FreeCANDSTR(list), 1);
  // An empty list reports the largest 16-bit value, not 0.
  EXPECT_EQ(WORD_GetNCLinCANDSTR(nullptr), 32767);
}

TEST(NBestSearch, EveryAllocationFailedInTurn) {
  std::vector<std::vector<int>> d = {
      {40, 60, 90, 200}, {0, 30, 70, 100}, {0, 0, 45, 50}, {0, 0, 0, 20}};
  Word w(d);
  VRKRC ctx{};
  ctx.recMode = 0xC0;
  const int32_t live = vrkAllocLive();
  // Round k makes the k-th allocation of the search fail. The loop ends with the first round in
  // which the search needs fewer than k allocations, so that last run is one without a failure.
  for (uint32_t k = 1;; k++) {
    vrkAllocFailAt(k);
    const uint32_t before = vrkAllocCount();
    PATHENTRY *p = WORD_FindNthPath(&ctx, w.cells.data(), nullptr, 4, kPathsPerWord);
    const bool reached = vrkAllocCount() - before >= k;
    vrkAllocFailAt(0);
    // The result is passed on unchecked, whatever a failed search returned; the live count must
    // then be back at its start, so partly built paths may not be left behind.
    WORD_FreeBSEGMENTlst(p, kPathsPerWord);
    EXPECT_EQ(vrkAllocLive(), live) << "failure " << k;
    if (!reached) break;
  }
}

TEST(NBestLine, WordsSpacesAndCapacity) {
  // In b the two single blocks score (20 + 40) * 10 / 2 = 300 against 600 for the pair, so the
  // word reads as 'a', 'j'.
  Word a(std::vector<std::vector<int>>{{10}}), b({{20, 60}, {0, 40}}),
      c(std::vector<std::vector<int>>{{50}});
  MATRIX list[3] = {
      {1, nullptr, a.cells.data()}, {2, nullptr, b.cells.data()}, {1, nullptr, c.cells.data()}};
  VRKRC ctx{};
  // The capacity cuts the line wherever it falls: 2 and 5 leave a space as the last entry, with no
  // word after it.
  struct Case {
    int capacity;
    std::vector<uint16_t> codes;
  } cases[] = {
      {20, {'a', ' ', 'a', 'j', ' ', 'a'}},
      {3, {'a', ' ', 'a'}},
      {2, {'a', ' '}},
      {5, {'a', ' ', 'a', 'j', ' '}},
  };
  for (const Case &cs : cases) {
    RCRESULT out[20] = {};
    const int n = WORD_MATRIX2RCRESULT(&ctx, list, 3, out, cs.capacity);
    std::vector<uint16_t> codes;
    for (int i = 0; i < n; i++) codes.push_back(out[i].cand[0].code);
    EXPECT_EQ(codes, cs.codes) << "capacity " << cs.capacity;
    // A space has no ink of its own; its box is made from the character before, from one to two
    // units past the right edge.
    if (n >= 2) {
      EXPECT_EQ(out[1].count, 1);
      EXPECT_EQ(out[1].cand[0].left, out[0].cand[0].right + 1);
      EXPECT_EQ(out[1].cand[0].right, out[0].cand[0].right + 2);
    }
    // The call leaves each word's paths in the global _pudBSegment. They are released in each
    // round, before the next call fills it again.
    for (int i = 0; i < 3; i++) WORD_FreeBSEGMENTlst(_pudBSegment[i], kPathsPerWord);
  }
}

TEST(NBestLine, SpansAndWordsThatReadAsNothing) {
  // Three words; a cell that reads as nothing holds an empty list at 30000,
  // as the matrix leaves it. Such a span or word is left out, the rest of
  // the line stands, and spaces stand only between words written.
  constexpr int X = kNoSpan;
  // unread counts blocks, not words: the third case loses both blocks of the middle word, giving
  // 2, and has one space between its neighbours. The last case loses 1 + 2 + 1 = 4 and writes
  // nothing.
  const struct {
    std::vector<std::vector<int>> a, b, c;
    std::vector<uint16_t> codes;
    int unread;
  } cases[] = {
      {{{10}}, {{20, 60}, {0, 40}}, {{50}}, {'a', ' ', 'a', 'j', ' ', 'a'}, 0},
      {{{10}}, {{X, X}, {0, 40}}, {{50}}, {'a', ' ', 'j', ' ', 'a'}, 1},
      {{{10}}, {{X, X}, {0, X}}, {{50}}, {'a', ' ', 'a'}, 2},
      {{{X}}, {{20, X}, {0, 40}}, {{X}}, {'a', 'j'}, 2},
      {{{X}}, {{X, X}, {0, X}}, {{X}}, {}, 4},
  };
  VRKRC ctx{};
  for (const auto &c : cases) {
    Word a(c.a, true), b(c.b, true), w3(c.c, true);
    MATRIX list[3] = {{static_cast<int16_t>(a.n), nullptr, a.cells.data()},
                      {static_cast<int16_t>(b.n), nullptr, b.cells.data()},
                      {static_cast<int16_t>(w3.n), nullptr, w3.cells.data()}};
    RCRESULT out[20] = {};
    const int n = WORD_MATRIX2RCRESULT(&ctx, list, 3, out, 20);
    std::vector<uint16_t> codes;
    for (int i = 0; i < n; i++) codes.push_back(out[i].cand[0].code);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(_nUnreadBlocks, c.unread);
    for (int i = 0; i < 3; i++) WORD_FreeBSEGMENTlst(_pudBSegment[i], kPathsPerWord);
  }
}

TEST(NBestLine, LoneJamoPenaltyAndEmoticons) {
  // Builds a path with one single-block span per code. The nodes point into lists, so it is sized
  // before the first address is taken and must outlive the path.
  auto path = [](std::vector<uint16_t> codes, std::vector<RCRESULT> &lists) {
    lists.resize(codes.size());
    BSEGMENT *last = nullptr;
    for (size_t i = 0; i < codes.size(); i++) {
      lists[i].count = 1;
      lists[i].cand[0].code = codes[i];
      last = WORD_InsertBSEGMENT(last, static_cast<int>(i), static_cast<int>(i), &lists[i]);
    }
    return CANDSTR{static_cast<int16_t>(codes.size()), 0, static_cast<int16_t>(codes.size()), last,
                   nullptr};
  };
  VRKRC ctx{};
  struct Case {
    std::vector<uint16_t> codes;
    int index;
    int score;
  } cases[] = {
      {{'a', 'b'}, 0, 100},                  // nothing lone
      {{0x3131, 0x314F}, 0, 193},            // a lone consonant and a lone vowel: x 279/200 twice
      {{0x3131, 0x3131, 'a', 'b'}, 0, 102},  // a consonant run broken before the end
      {{0x3131, 0x314F}, 1, 32767},          // worse than the kept best
      {{0x3131, 0x3133}, 0, 100},            // a run of two consonants
  };
  for (const Case &c : cases) {
    std::vector<RCRESULT> lists;
    CANDSTR e = path(c.codes, lists);
    // The second case traces as 100 * 279 / 200 = 139, then 139 * 279 / 200 = 193, with the
    // fraction dropped at each step.
    EXPECT_EQ(CalcJasoEmoPath(&ctx, &e, 100, c.index), c.score) << c.codes.size() << " codes";
    WORD_FreeBSEGMENT(e.path);
  }
  const uint16_t smile[] = {0x28, 0x5E, 0x5E, 0x29};
  // The return value is a row index, so 0 is a match and -1 means none. The two inner codes match
  // a row of their own, while the first three match nothing.
  EXPECT_EQ(CheckEmoticonSet(nullptr, smile, 4), 1);
  EXPECT_EQ(CheckEmoticonSet(nullptr, smile + 1, 2), 0);
  EXPECT_EQ(CheckEmoticonSet(nullptr, smile, 3), -1);
  const uint16_t cry[] = {0x28, 0x3160, 0x2E, 0x3160, 0x29};
  EXPECT_EQ(CheckEmoticonSet(nullptr, cry, 5), 17) << "the table holds all 18 rows";
}
