// The Hangul line recogniser: box shapes, the stroke-to-block test, blocks
// and their merges, code conversion of the positions written, and whole
// lines of fixture syllables, also with every allocation failed in turn.
#include <gtest/gtest.h>

#include <vector>

#include "hangul_line_fixture.h"
#include "hwr/alloc.h"
#include "hwr/hangul_code.h"
#include "hwr/hangul_sentence.h"
#include "hwr/sentence.h"
#include "ink_engine.h"

namespace hwr {
namespace {

constexpr uint32_t kSyl = 0x20 | RM_UNICODE;

std::vector<InkChar> Syllables() {
  std::vector<InkChar> chars;
  EXPECT_TRUE(LoadInkFile(HWR_TEST_DATA "/hangul_syllables.ink", &chars));
  return chars;
}

std::vector<uint16_t> Tops(const RCRESULT *r, int n) {
  std::vector<uint16_t> out;
  for (int i = 0; i < n; i++) out.push_back(r[i].count > 0 ? r[i].cand[0].code : 0);
  return out;
}

TEST(HangulLine, RecognisesWordsOfFixtureSyllables) {
  const std::vector<InkChar> chars = Syllables();
  ASSERT_EQ(chars.size(), 10u);
  InkChar line = LineOf(chars, {{0, 1, 2}, {3, 4}});
  VRKINK ink = VrkInkOf(line);
  VRKRC rc{5, kSyl | kModeWords, 0, 0, 0};
  RCRESULT out[20] = {};
  const int n = vrkRecognizeSentenceIn(&rc, &ink, out, 20);
  std::vector<uint16_t> got = Tops(out, n);
  std::vector<uint16_t> want = {
      static_cast<uint16_t>(chars[0].code), static_cast<uint16_t>(chars[1].code),
      static_cast<uint16_t>(chars[2].code), 32,
      static_cast<uint16_t>(chars[3].code), static_cast<uint16_t>(chars[4].code)};
  EXPECT_EQ(got, want);
}

KRECT Box(int top, int left, int right, int bottom) {
  return KRECT{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(right),
               static_cast<int16_t>(bottom)};
}

TEST(HangulLine, BoxShapes) {
  const struct {
    KRECT box;
    int shape;
  } cases[] = {
      {Box(0, 0, 40, 3), kShapeFlat},      // 41 x 4
      {Box(0, 0, 12, 3), kShapeNeither},   // 13 x 4: 39 is not above 40
      {Box(0, 0, 10, 10), kShapeNeither},  // square
      {Box(0, 0, 3, 40), kShapeTall},      // 4 x 41
      {Box(0, 0, 0, 0), kShapeNeither},    // one point
  };
  for (const auto &c : cases)
    EXPECT_EQ(WORD_DecideHV(c.box), c.shape) << c.box.right << "x" << c.box.bottom;
}

TEST(HangulLine, StrokeBelongsToBlock) {
  const VRKRC plain{5, kSyl, 0, 0, 0};
  const VRKRC mixing{5, kSyl, 0x1, 0, 0};
  const KRECT K = Box(0, 0, 40, 40);
  const struct {
    const VRKRC *rc;
    KRECT stroke;
    int contained;
    const char *what;
  } cases[] = {
      {&plain, Box(45, 5, 30, 60), 1, "below and starting inside the left edge"},
      {&plain, Box(45, -5, 30, 60), 1, "below and starting left of the block"},
      {&plain, Box(10, -3, 20, 30), 1, "starting left of the block"},
      {&plain, Box(10, 5, 45, 30), 1, "reaching in far enough from the right"},
      {&plain, Box(10, 38, 80, 30), 0, "only touching the right edge"},
      {&mixing, Box(10, 10, 15, 15), 0, "a small mark with the mixing options"},
      {&plain, Box(10, 10, 15, 15), 1, "a small mark inside"},
  };
  for (const auto &c : cases) EXPECT_EQ(WORD_Contain(c.rc, K, c.stroke), c.contained) << c.what;
  // A tall block refuses a stroke that starts in its upper three quarters
  // unless it starts left of the block.
  const KRECT tall = Box(0, 0, 10, 100);
  EXPECT_EQ(WORD_Contain(&plain, tall, Box(20, 5, 30, 40)), 0);
  EXPECT_EQ(WORD_Contain(&plain, tall, Box(90, -2, 30, 120)), 1);
}

// Blocks of strokes whose boxes the test sets directly.
struct Blocks {
  std::vector<std::pair<int, int>> ranges;  // [first, end)
  explicit Blocks(const std::vector<KRECT> &boxes, uint32_t mode = kSyl) {
    for (size_t k = 0; k < boxes.size() && k < kMaxWordStrokes; k++) _udRectBound[k] = boxes[k];
    VRKINK ink{};
    ink.nStroke = static_cast<int16_t>(boxes.size());
    VRKRC rc{5, mode, 0, 0, 0};
    int count = 0;
    BLK *list = WORD_BlockSegment(&rc, &ink, 3, 40, &count);
    for (BLK *b = list; b != nullptr; b = b->next) ranges.emplace_back(b->first, b->end);
    EXPECT_EQ(count, static_cast<int>(ranges.size()));
    WORD_FreeBlock(list);
  }
};

TEST(HangulLine, BlocksOfStrokes) {
  using R = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Blocks({Box(0, 0, 30, 40)}).ranges, (R{{0, 1}}));
  // Two syllables side by side; the second's strokes overlap each other.
  EXPECT_EQ(Blocks({Box(0, 0, 20, 40), Box(0, 15, 30, 40), Box(0, 60, 80, 40), Box(0, 70, 90, 40)})
                .ranges,
            (R{{0, 2}, {2, 4}}));
  // A stroke wholly above the one before starts a block.
  EXPECT_EQ(Blocks({Box(50, 0, 20, 90), Box(0, 60, 80, 40)}).ranges, (R{{0, 1}, {1, 2}}));
  // The look-ahead: a stroke apart on the right, then one that reaches
  // back into the block, join it with the strokes between.
  EXPECT_EQ(Blocks({Box(0, 0, 20, 40), Box(0, 30, 36, 40), Box(30, 2, 25, 40)}).ranges,
            (R{{0, 3}}));
  // Seventeen overlapping strokes: the seventeenth starts a block.
  std::vector<KRECT> many(17, Box(0, 0, 30, 30));
  EXPECT_EQ(Blocks(many).ranges, (R{{0, 16}, {16, 17}}));
  std::vector<KRECT> tooMany(100, Box(0, 0, 30, 30));
  EXPECT_TRUE(Blocks(tooMany).ranges.empty());
}

BLK MakeBlock(int first, int end, KRECT box, int16_t flag = 0) {
  return BLK{static_cast<int16_t>(first), static_cast<int16_t>(end), box, flag, nullptr};
}

TEST(HangulLine, BlockMergeChecks) {
  const VRKRC rc{5, kSyl, 0, 0, 0};
  const VRKRC lone{5, kSyl | 0x1, 0, 0, 0};
  const VRKRC mixing{5, kSyl, 0x2, 0, 0};
  const BLK a = MakeBlock(0, 1, Box(0, 0, 30, 40)), below = MakeBlock(1, 2, Box(45, 0, 30, 60));
  const BLK narrow = MakeBlock(0, 1, Box(0, 0, 5, 40)), wide = MakeBlock(1, 2, Box(0, 10, 40, 40));
  // The first pair merges a narrow first block, the last a narrow or lower
  // second one, the others only a second block wholly below the first.
  EXPECT_EQ(WORD_TwoBlockCheck(&rc, &narrow, &wide, 1, 0, 40, 40), 1);
  EXPECT_EQ(WORD_TwoBlockCheck(&rc, &wide, &narrow, 1, 0, 40, 40), 0);
  EXPECT_EQ(WORD_TwoBlockCheck(&rc, &wide, &narrow, 1, 2, 40, 40), 1);
  EXPECT_EQ(WORD_TwoBlockCheck(&rc, &wide, &narrow, 0, 1, 40, 40), 0);
  EXPECT_EQ(WORD_TwoBlockCheck(&rc, &a, &below, 0, 1, 40, 40), 1);
  // Lone jamo or the mixing options refuse every merge.
  EXPECT_EQ(WORD_TwoBlockCheck(&lone, &narrow, &wide, 1, 0, 40, 40), 0);
  EXPECT_EQ(WORD_TwoBlockCheck(&mixing, &a, &below, 0, 1, 40, 40), 0);
  // Three blocks: a flat middle block above its right neighbour's start.
  for (int k = 0; k < 3; k++) _udRectBound[k] = Box(0, 0, 0, 0);
  _udRectBound[0] = Box(0, 0, 20, 40);
  _udRectBound[1] = Box(42, 0, 30, 45);
  _udRectBound[2] = Box(0, 30, 50, 40);
  const BLK A = MakeBlock(0, 1, _udRectBound[0]), B = MakeBlock(1, 2, _udRectBound[1], kShapeFlat),
            C = MakeBlock(2, 3, _udRectBound[2]);
  EXPECT_EQ(WORD_ThreeBlockCheck(&rc, &A, &B, &C, 40, 40), 1);
  EXPECT_EQ(WORD_ThreeBlockCheck(&lone, &A, &B, &C, 40, 40), 0);
}

TEST(HangulLine, MergesInPlace) {
  const VRKRC rc{5, kSyl, 0, 0, 0};
  // A narrow first block beside a full one: the first pair merges.
  for (int k = 0; k < 2; k++) _udRectBound[k] = k == 0 ? Box(0, 0, 4, 40) : Box(0, 8, 40, 40);
  BLK *first = WORD_InsertBlock(nullptr, _udRectBound[0], 2, 0, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(WORD_InsertBlock(first, _udRectBound[1], 0, 1, 2), nullptr);
  EXPECT_EQ(WORD_MergeBasicBlock(&rc, first, 2, 40, 40, 40), 1);
  EXPECT_EQ(first->next, nullptr);
  EXPECT_EQ(first->end, 2);
  EXPECT_EQ(first->box.right, 40);
  EXPECT_EQ(first->flag, 0);
  WORD_FreeBlock(first);
}

TEST(HangulLine, ConvertsOnlyThePositionsWritten) {
  const VRKRC ksc{5, 0x20, 0, 0, 0};
  RCRESULT r[3] = {};
  for (auto &p : r) {
    p.count = 1;
    p.cand[0].code = 0xAC00;
  }
  r[1].cand[0].code = 32;
  WORD_ChangeHangulCode(&ksc, r, 2);
  EXPECT_EQ(r[0].cand[0].code, 0xB0A1);  // 가 in KS X 1001
  EXPECT_EQ(r[1].cand[0].code, 32);
  EXPECT_EQ(r[2].cand[0].code, 0xAC00);  // beyond the positions written
}

TEST(HangulLine, WordsLinesAndOptions) {
  const std::vector<InkChar> chars = Syllables();
  VRKINK ink = VrkInkOf(LineOf(chars, {{0, 1, 2}, {3, 4}}));
  RCRESULT out[20] = {};
  auto spaces = [&](uint32_t mode, uint32_t option, int *n) {
    VRKRC rc{5, mode, option, 0, 0};
    VRKINK copy = ink;
    *n = vrkRecognizeSentenceIn(&rc, &copy, out, 20);
    int s = 0;
    for (int i = 0; i < *n; i++) s += out[i].cand[0].code == 32 ? 1 : 0;
    return s;
  };
  int n = 0;
  EXPECT_EQ(spaces(kSyl, 0, &n), 0) << "without the word bit the line is one word";
  EXPECT_EQ(n, 5);
  EXPECT_EQ(spaces(kSyl | kModeWords, 0, &n), 1);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(spaces(kSyl | kModeWords, 0x1, &n), 0) << "the mixing segmentation gives no characters";
  EXPECT_EQ(n, 0);
  // One good syllable is never cut into words.
  VRKINK one = VrkInkOf(chars[2]);
  VRKRC rc{5, kSyl | kModeWords, 0, 0, 0};
  EXPECT_EQ(vrkRecognizeSentenceIn(&rc, &one, out, 20), 1);
  EXPECT_EQ(out[0].cand[0].code, chars[2].code);
  // The capacity cuts the positions, also right after the space.
  VRKINK copy = ink;
  EXPECT_EQ(vrkRecognizeSentenceIn(&rc, &copy, out, 4), 4);
  EXPECT_EQ(out[3].cand[0].code, 32);
}

TEST(HangulLine, OutputCodes) {
  const std::vector<InkChar> chars = Syllables();
  VRKINK ink = VrkInkOf(LineOf(chars, {{5, 6}}));
  RCRESULT out[20] = {};
  VRKRC ksc{5, 0x20, 0, 0, 0};
  const int n = vrkRecognizeSentenceIn(&ksc, &ink, out, 20);
  ASSERT_EQ(n, 2);
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(out[i].cand[0].code,
              CODE_UnicodeCodeChange(static_cast<uint16_t>(chars[5 + i].code), 0x20));
  }
}

TEST(HangulLine, EveryAllocationFailedInTurn) {
  const std::vector<InkChar> chars = Syllables();
  const VRKINK line = VrkInkOf(LineOf(chars, {{0, 1}, {7, 8, 9}}));
  for (uint32_t mode : {kSyl | kModeWords, kSyl | kModeWords | 0x10000001u}) {
    RCRESULT out[20] = {};
    VRKRC rc{5, mode, 0, 0, 0};
    VRKINK ink = line;
    const uint32_t before = vrkAllocCount();
    const int full = vrkRecognizeSentenceIn(&rc, &ink, out, 20);
    const uint32_t used = vrkAllocCount() - before;
    ASSERT_GT(used, 0u);
    ASSERT_GT(full, 0);
    for (uint32_t k = 1; k <= used; k++) {
      const int32_t live = vrkAllocLive();
      ink = line;
      vrkAllocFailAt(k);
      const int n = vrkRecognizeSentenceIn(&rc, &ink, out, 20);
      vrkAllocFailAt(0);
      EXPECT_EQ(vrkAllocLive(), live) << "allocation " << k;
      EXPECT_LE(n, 20);
    }
  }
}

}  // namespace
}  // namespace hwr
