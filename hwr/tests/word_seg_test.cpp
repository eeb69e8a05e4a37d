// Word segmentation tools: stroke boxes, block merging, gap thresholds,
// word cutting, connected blocks and the best-split accumulation of the
// segmentation matrix against an exhaustive search.
#include "hwr/word_seg.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "hwr/alloc.h"
#include "ink_builder.h"

using namespace hwr;

namespace {

// Exercises word segmentation on made-up boxes: merging strokes into a block, finding the gap
// threshold, cutting a block list into words, and choosing the best split from a matrix of span
// distances. Box takes its edges as top, left, right, bottom; Row lays boxes on a line and Blocks
// turns them into a linked list. A matrix for n blocks is a flat array of n + 1 rows of n cells,
// where the row is the first block of a span and the column its last. The extra row holds the best
// splits. Tests that make allocations fail set a global switch and must put it back to 0.
KRECT Box(int top, int left, int right, int bottom) {
  return KRECT{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(right),
               static_cast<int16_t>(bottom)};
}

// A block list of boxes of one stroke each; freed with the test.
struct Blocks {
  BLK *head = nullptr;
  explicit Blocks(const std::vector<KRECT> &boxes) {
    BLK *last = nullptr;
    int16_t s = 0;
    for (const KRECT &b : boxes) {
      // Block i covers stroke i alone, so the first field of a block also tells its place in the
      // list.
      last = WORD_InsertBlock(last, b, 0, s, static_cast<int16_t>(s + 1));
      if (head == nullptr) head = last;
      s++;
    }
  }
  // The struct owns the whole list; a copy would free the same head again.
  ~Blocks() { WORD_FreeBlock(head); }
};

// Boxes 20 wide and 40 high along one line with the given gaps.
std::vector<KRECT> Row(const std::vector<int> &gaps) {
  std::vector<KRECT> r;
  int x = 0;
  r.push_back(Box(0, x, x + 20, 40));
  for (int g : gaps) {
    // A gap runs from one right edge to the next left edge, and a negative one makes the boxes
    // overlap. Gaps 2, 10, 30 put the left edges at 0, 22, 52 and 102.
    x += 20 + g;
    r.push_back(Box(0, x, x + 20, 40));
  }
  return r;
}

}  // namespace

TEST(WordBoxes, StrokeBoxesAndLargestSize) {
  VRKINK ink = MakeInk({Line(10, 10, 1, 0, 31), Line(50, 0, 0, 2, 26)});
  KRECT boxes[kMaxWordStrokes];
  int16_t w = 0, h = 0;
  WORD_CharSizeEstimation(boxes, &ink, &w, &h);
  // Width and height are separate maxima: 30 comes from the level stroke, 50 from the upright one.
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 50);
  EXPECT_EQ(boxes[1].top, 0);
  EXPECT_EQ(boxes[1].bottom, 50);
  EXPECT_EQ(boxes[2].right, 0) << "boxes past the strokes are cleared";
  VRKINK empty{};
  WORD_CharSizeEstimation(boxes, &empty, &w, &h);
  // Without strokes the maxima stay at the lowest int16_t, so the result is no usable size.
  EXPECT_EQ(w, -32768);
  EXPECT_EQ(h, -32768);
}

TEST(WordBoxes, MakeRectRefusesLineChangeOnlyInLineMode) {
  const KRECT block = Box(0, 100, 120, 40);
  const KRECT stroke = Box(50, 10, 30, 90);  // 2 x (120 - 10) > 3 x 40
  // The line test refuses only with mode bit 0x800000, keep 0 and a height above 0. Each of the
  // last three rows lifts one of these conditions, and the merge goes through.
  struct Case {
    uint32_t mode;
    int keep;
    int height;
    int merges;
  } cases[] = {{0x800000, 0, 40, 0}, {0x800000, 1, 40, 1}, {0, 0, 40, 1}, {0x800000, 0, 0, 1}};
  for (const Case &c : cases) {
    VRKRC ctx{};
    ctx.recMode = c.mode;
    KRECT r = block;
    // The union is not too wide and the stroke not too far left for the
    // other tests; only the line test can refuse it.
    const int got = WORD_MakeRect(&ctx, &r, Box(50, 60, 80, 90), c.height, c.keep) &&
                    WORD_MakeRect(&ctx, &r, stroke, c.height, c.keep);
    EXPECT_EQ(got, c.merges) << c.mode << " keep " << c.keep;
  }
  VRKRC ctx{};
  KRECT r = Box(0, 0, 10, 10);
  EXPECT_EQ(WORD_MakeRect(&ctx, &r, Box(0, 40, 50, 10), 0, 0), 0) << "union wider than 3 heights";
  EXPECT_EQ(r.right, 10) << "refused boxes stay";
}

TEST(WordGaps, Thresholds) {
  struct Case {
    std::vector<int> gaps;
    int size;
    // 32767 is the largest int16_t and stands for no word gap found. Gaps of 12 at size 30 would
    // give 11, which is raised to 2 x 30 / 3 = 20; gaps of 40 and 42 at size 30 count as 30 and
    // give 29.
    int threshold;
  } cases[] = {
      {{30, 30, 30}, 40, 29},          // equal gaps: g - 1
      {{12, 12, 12}, 30, 20},          // ... but at least 2S / 3
      {{10, 10}, 40, 32767},           // largest below S / 3
      {{}, 40, 32767},                 // one block
      {{0, -5, 0}, 40, 32767},         // touching and overlapping blocks
      {{1, 1, 1}, 3, 2},               // all gaps 1: the largest value
      {{4, 4, 40, 5, 4, 42}, 30, 29},  // word gaps clamped to S
  };
  for (const Case &c : cases) {
    Blocks b(Row(c.gaps));
    EXPECT_EQ(WORD_AverageHorizontalGap(b.head, c.size), c.threshold) << c.gaps.size() << " gaps";
  }
  EXPECT_EQ(WORD_AverageHorizontalGap(nullptr, 40), 0);
  Blocks b(Row({30, 30}));
  // The list is built before the failure is armed, since its blocks are allocated too. A failed
  // allocation gives the same answer as no word gap.
  vrkAllocFailAt(1);
  EXPECT_EQ(WORD_AverageHorizontalGap(b.head, 40), 32767);
  vrkAllocFailAt(0);
}

TEST(WordGaps, AverageSizes) {
  Blocks b({Box(0, 0, 10, 40), Box(0, 20, 50, 10), Box(0, 60, 62, 16)});
  // Heights 40 and 16 exceed half the reference of 30 and 10 does not. Their mean, 28, is averaged
  // with 40 once more, giving 34.
  EXPECT_EQ(WORD_AverageHeight(b.head, 30), (40 + (40 + 16) / 2) / 2);
  EXPECT_EQ(WORD_AverageHeight(b.head, 100), 66) << "no block above half the reference";
  // Widths 10 and 30 average to 20; the block 2 wide is left out.
  EXPECT_EQ(WORD_AverageWidth(b.head, 10), 20);
  EXPECT_EQ(WORD_AverageWidth(b.head, 40), 40) << "none wide enough";
  EXPECT_EQ(WORD_AverageWidth(nullptr, 10), 0);
  int16_t c[2] = {1, 40};
  const int16_t v[] = {1, 2, 3, 30, 40};
  // The centres go in as starting values and come back as the means of their groups: 1, 2, 3 and
  // 30, 40.
  WORD_K_Means(c, v, 5);
  EXPECT_EQ(c[0], 2);
  EXPECT_EQ(c[1], 35);
}

TEST(WordCutting, GapsLineChangesAndFiftyBlocks) {
  VRKRC ctx{};
  Blocks b(Row({5, 5, 40, 5}));
  int16_t n = 0;
  // The gap of 40 exceeds the threshold of 20, so the word ends after three blocks. The return
  // value is the first block of the next word, or null at the end of the list, where n is still
  // set.
  BLK *next = WORD_GetNextBlockSegment(&ctx, b.head, &n, 20, 30);
  EXPECT_EQ(n, 3);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->first, 3);
  EXPECT_EQ(WORD_GetNextBlockSegment(&ctx, next, &n, 20, 30), nullptr);
  EXPECT_EQ(n, 2);

  std::vector<int> touching(60, 0);
  Blocks many(Row(touching));
  next = WORD_GetNextBlockSegment(&ctx, many.head, &n, 20, 30);
  EXPECT_EQ(n, 50);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->first, 50) << "the 51st block begins a new word";

  Blocks lines({Box(0, 0, 20, 40), Box(0, 25, 45, 40), Box(60, 0, 20, 100)});
  // With a threshold of 100 no gap can cut here, which leaves the line change as the only reason.
  next = WORD_GetNextBlockSegment(&ctx, lines.head, &n, 100, 20);
  EXPECT_EQ(n, 2) << "a block far back to the left starts a new line";
  ctx.option = 0x4;
  // Going left, the gaps are 100 - 80 = 20 and 60 - 20 = 40; only the second exceeds 30.
  Blocks rtl({Box(0, 100, 120, 40), Box(0, 60, 80, 40), Box(0, 0, 20, 40)});
  WORD_GetNextBlockSegment(&ctx, rtl.head, &n, 30, 20);
  EXPECT_EQ(n, 2) << "right to left, gaps are measured leftwards";
}

TEST(WordForms, FormBoundsAndConnectedBlocks) {
  Blocks b(Row({2, 10, 30}));
  CFORM *form = WORD_Blklist2cForm(b.head, 4);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->n, 4);
  EXPECT_EQ(form->bounds[0], 0);
  EXPECT_EQ(form->bounds[4], 4);
  KRECT r;
  // Both ends of the range are included: block 1 starts at 22 and block 2 ends at 72.
  GetBoundRect(&r, form, 1, 2);
  EXPECT_EQ(r.left, 22);
  EXPECT_EQ(r.right, 72);
  // A range with its ends reversed holds no block and gives a box whose top lies below its bottom.
  GetBoundRect(&r, form, 2, 1);
  EXPECT_EQ(r.top, 32767);
  EXPECT_EQ(r.bottom, 0);
  EXPECT_EQ(WORD_IsConnectedBlk(form, 0, 3, 1000, 0, 6), 0) << "the whole word has no neighbours";
  EXPECT_EQ(WORD_IsConnectedBlk(form, 0, 0, 0, 0, 6), 0) << "edges 2 apart leave one blank column";
  EXPECT_EQ(WORD_IsConnectedBlk(form, 0, 0, 1, 0, 6), 1);
  // Block 1 has 1 blank column on its left and 9 on its right, so with a limit of 1 the answer
  // depends on the side asked for.
  EXPECT_EQ(WORD_IsConnectedBlk(form, 1, 1, 1, 1, 6), 0)
      << "right side only: the left block is skipped";
  EXPECT_EQ(WORD_IsConnectedBlk(form, 1, 1, 1, 2, 6), 1);
  EXPECT_EQ(WORD_IsConnectedBlk(form, 3, 3, 40, 0, 1), 0) << "no stroke budget for a neighbour";
  WORD_FreeCFORM(form);
  // Each of the first three allocations fails in turn. The form must come back null with the live
  // count unchanged, so whatever was already allocated has to be released.
  for (uint32_t k = 1; k <= 3; k++) {
    vrkAllocFailAt(k);
    const int32_t live = vrkAllocLive();
    EXPECT_EQ(WORD_Blklist2cForm(b.head, 4), nullptr);
    EXPECT_EQ(vrkAllocLive(), live);
  }
  vrkAllocFailAt(0);
}

namespace {

// A segmentation of a prefix: the first block of its last span, the sum of its span distances and
// the number of spans.
struct Split {
  int start;
  int sum;
  int seg;
};

// Mean distance per span in tenths, cut to an integer: a sum of 100 over 3 spans gives 333.
int Key(int sum, int seg) {
  return sum * 10 / seg;
}

// The best segmentation of blocks 0..t whose spans are chosen prefix by
// prefix, found by trying every last span on top of the best of the rest:
// this visits all 2^t segmentations.
Split BestPrefix(const std::vector<std::vector<int>> &d, int t) {
  Split best{0, d[0][t], 1};
  for (int r = 1; r <= t; r++) {
    const Split rest = BestPrefix(d, r - 1);
    // Sums stop at 32767, as they must fit the int16_t distance of a cell.
    const int sum = std::min(32767, d[r][t] + rest.sum);
    const int seg = rest.seg + 1;
    // The strict comparison keeps the smaller start on a tie. The test compares starts exactly, so
    // the engine has to break ties the same way.
    if (Key(sum, seg) < Key(best.sum, best.seg)) best = Split{r, sum, seg};
  }
  return best;
}

}  // namespace

TEST(WordMatrix, BestSplitsMatchExhaustiveSearch) {
  std::mt19937 rng(41);
  for (int n = 1; n <= 8; n++) {
    for (int trial = 0; trial < 60; trial++) {
      std::vector<std::vector<int>> d(n, std::vector<int>(n, 0));
      std::vector<MCELL> cells((n + 1) * n);
      for (int r = 0; r < n; r++) {
        for (int c = r; c < n; c++) {
          const int roll = static_cast<int>(rng() % 10);
          // About one span in ten is kNoSpan and one in ten 5000; seven spans of 5000 already pass
          // 32767 and reach the limit on sums.
          d[r][c] = roll == 0 ? kNoSpan : (roll == 1 ? 5000 : static_cast<int>(rng() % 900));
          cells[r * n + c].dist = static_cast<int16_t>(d[r][c]);
        }
      }
      // The call replaces distances in cells with accumulated sums, so the search below works from
      // the untouched copy in d.
      WORD_CalcCharAccDist(cells.data(), n);
      for (int t = 0; t < n; t++) {
        const Split want = BestPrefix(d, t);
        ASSERT_EQ(WORD_GetRowNthgrade(cells.data(), t, 1, n), want.start)
            << "n " << n << " t " << t;
        const MCELL &c = cells[want.start * n + t];
        EXPECT_EQ(c.dist, want.sum);
        EXPECT_EQ(c.seg, want.seg);
        EXPECT_EQ(WORD_GetNblk(cells.data(), t, 1, n), want.seg);
      }
    }
  }
}

TEST(WordMatrix, OneBlockAndCellHelpers) {
  MCELL cells[2] = {};
  cells[0].dist = 70;
  WORD_CalcCharAccDist(cells, 1);
  EXPECT_EQ(cells[0].seg, 1);
  EXPECT_EQ(cells[1].seg, 0) << "best split 0 stored in row n";
  MCELL grid[12] = {};
  WORD_FillUnknown(grid, 1, 3);
  EXPECT_EQ(grid[4].dist, kNoSpan);
  EXPECT_EQ(grid[5].dist, kNoSpan);
  EXPECT_EQ(grid[3].dist, 0) << "cells left of the diagonal stay";
  grid[1].dist = 45;
  // The distance 45 comes back as 450, the same tenths as in Key; with 1 as the fifth argument it
  // comes back plain.
  EXPECT_EQ(WORD_GetCLinMCELL(grid, 0, 1, 3, 0, nullptr), 450);
  EXPECT_EQ(grid[1].seg, 1);
  EXPECT_EQ(WORD_GetCLinMCELL(grid, 0, 1, 3, 1, nullptr), 45);
}

TEST(WordMatrix, DivideDistanceShiftsTheList) {
  RCRESULT r{};
  r.count = 2;
  r.cand[0] = RCCAND{'a', 300, 0, 0, 0, 0, 0};
  r.cand[1] = RCCAND{'o', 360, 0, 0, 0, 0, 0};
  // The best distance is divided, 300 / 3 = 100, and the others move down by the same 200, so the
  // differences between candidates survive.
  WORD_DivideDistance(&r, 3);
  EXPECT_EQ(r.cand[0].dist, 100);
  EXPECT_EQ(r.cand[1].dist, 160);
}

TEST(WordMatrix, FreeListReleasesCellsAndForms) {
  // Counted before the list is built, hence the three blocks on top at the end.
  const int32_t live = vrkAllocLive();
  Blocks b(Row({2, 2}));
  MATRIX list[2] = {};
  for (MATRIX &m : list) {
    m.n = 3;
    m.form = WORD_Blklist2cForm(b.head, 3);
    // Twelve cells are the n + 1 rows of n for n = 3.
    m.cells = static_cast<MCELL *>(vrkAlloc(sizeof(MCELL) * 12));
    for (int i = 0; i < 12; i++) m.cells[i] = MCELL{nullptr, 0, 0};
    m.cells[1].cands = static_cast<RCRESULT *>(vrkAlloc(sizeof(RCRESULT)));
  }
  WORD_FreeMATRIXLST(list, 2);
  EXPECT_EQ(list[0].cells, nullptr);
  EXPECT_EQ(vrkAllocLive(), live + 3) << "only the three blocks remain";
}
