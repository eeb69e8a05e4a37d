// Post-processing: symbols by position, case by size, superscript digits,
// the case asked for, over a writing area of 0..100.
#include "hwr/postproc.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "hwr/api_state.h"
#include "ink_builder.h"

using namespace hwr;

namespace {

// Distances run 100, 200, 300 in list order, so an entry's distance also shows the rank it started
// from.
RCRESULT List(std::initializer_list<uint16_t> codes) {
  RCRESULT r{};
  int16_t d = 100;
  for (uint16_t c : codes) {
    r.cand[r.count++] = RCCAND{c, d, 0, 0, 0, 0, 0};
    d = static_cast<int16_t>(d + 100);
  }
  return r;
}

// A vertical stroke from y0 to y1 at x 50.
INKC Vertical(int y0, int y1) {
  // Integer division rounds the step down, so the stroke reaches y1 only when the span is a
  // multiple of 10. Vertical(5, 40) steps by 3 and ends at 35.
  return MakeInkC({Line(50, y0, 0, (y1 - y0) / 10, 11)});
}

class PostprocTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    _rtWritingArea = KRECT{0, 0, 100, 100};
    _sizeRate = 40;
  }
  // The mode is kept both in the context and in the global _nOrgRecMode, and this sets the two
  // alike. A second call also changes the global for contexts made earlier.
  VRKRC Ctx(uint32_t mode, uint32_t latin = 0x7FFFFFFF) {
    _nOrgRecMode = mode;
    return VRKRC{10, mode, 0, latin, 0};
  }
};

TEST_F(PostprocTest, SymbolOfLocation) {
  struct Case {
    const char *name;
    uint16_t code;
    KRECT box;  // top, left, right, bottom
    uint32_t mode;
    // Zero means keep the code, kNoCode means drop it, and any other value is the code to use
    // instead.
    uint16_t expected;
  } const cases[] = {
      {"tall apostrophe dropped", '\'', {10, 50, 52, 60}, RM_SYMBOL, kNoCode},
      {"tall l stays", 'l', {10, 50, 52, 60}, RM_SYMBOL, 0},
      {"short stroke near the top", '1', {5, 50, 52, 20}, RM_SYMBOL, '\''},
      {"short stroke near the bottom", '1', {80, 50, 52, 95}, RM_SYMBOL, ','},
      {"short stroke without symbols", '1', {80, 50, 52, 95}, RM_LETTERS, 0},
      {"open bracket up high", '(', {5, 50, 52, 20}, RM_SYMBOL, '\''},
      {"dash in the lowest third", '-', {90, 10, 60, 92}, RM_SYMBOL, '_'},
      {"dash in the middle", '-', {50, 10, 60, 52}, RM_SYMBOL, 0},
      {"backslash up high", '\\', {5, 50, 52, 20}, RM_SYMBOL, '`'},
      {"tall grave", '`', {0, 50, 60, 70}, RM_SYMBOL, '\\'},
      {"letters untouched", 'a', {0, 0, 10, 10}, RM_SYMBOL, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    VRKRC ctx = Ctx(c.mode);
    EXPECT_EQ(vrkSymbolOfLocation(&ctx, c.code, &c.box, &_rtWritingArea), c.expected);
  }
  VRKRC ctx = Ctx(RM_SYMBOL);
  const KRECT small{80, 50, 52, 95};
  // Rows 0 to 13 make an area 14 high. The same box and code gave ',' over the full area, so the 0
  // here comes from the small area.
  const KRECT area14{0, 0, 100, 13};
  EXPECT_EQ(vrkSymbolOfLocation(&ctx, '1', &small, &area14), 0);
}

// The tall apostrophe is moved behind 'l' rather than removed. When position gives a new symbol,
// as with '1' low or high in the area, that symbol takes the first place.
TEST_F(PostprocTest, ConfirmSymbolByLocation) {
  VRKRC ctx = Ctx(RM_SYMBOL | RM_LETTERS);
  RCRESULT r = List({'\'', 'l'});
  INKC tall = Vertical(10, 70);
  ConfirmSymbolByLocation(&ctx, &r, &tall);
  EXPECT_EQ(r.cand[0].code, 'l');
  EXPECT_EQ(r.cand[1].code, '\'');
  r = List({'1', 'l'});
  INKC low = Vertical(80, 90);
  ConfirmSymbolByLocation(&ctx, &r, &low);
  EXPECT_EQ(r.cand[0].code, ',');
  r = List({'1', 'l'});
  INKC high = Vertical(5, 15);
  ConfirmSymbolByLocation(&ctx, &r, &high);
  EXPECT_EQ(r.cand[0].code, '\'');
}

// Over the 0 to 100 area, a height of 60 makes 'o' a capital and 20 makes 'O' small. In the
// 14-high area 'o' stays small although the stroke fills most of it.
TEST_F(PostprocTest, CaseBySize) {
  struct Case {
    const char *name;
    uint16_t code;
    int height;
    KRECT area;
    uint16_t expected;
  } const cases[] = {
      {"tall o", 'o', 60, {0, 0, 100, 100}, 'O'},
      {"short O", 'O', 20, {0, 0, 100, 100}, 'o'},
      {"a has no same-shape capital", 'a', 60, {0, 0, 100, 100}, 'a'},
      {"area 14 high", 'o', 10, {0, 0, 100, 13}, 'o'},
      {"tall thorn is small", 0x00FE, 60, {0, 0, 100, 100}, 0x00FE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    _rtWritingArea = c.area;
    VRKRC ctx = Ctx(RM_LETTERS);
    RCRESULT r = List({c.code});
    INKC ink = Vertical(0, c.height);
    ConfirmCharBySize(&ctx, &ink, &r);
    EXPECT_EQ(r.cand[0].code, c.expected);
  }
}

TEST_F(PostprocTest, UpperLowerConfirmation) {
  // One case asked for: every candidate converted.
  VRKRC ctx = Ctx(RM_UPPER);
  // The same 14-high area for which CaseBySize expects no change by size.
  _rtWritingArea = KRECT{0, 0, 100, 13};
  INKC ink = Vertical(0, 10);
  // Converting gives A, B, B; the repeated B is dropped, which leaves two.
  RCRESULT r = List({'a', 'b', 'B'});
  ConfirmUpperLowerCode(&ctx, &ink, &r, nullptr);
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(r.cand[0].code, 'A');
  EXPECT_EQ(r.cand[1].code, 'B');
  // Both cases: the capital twin offered at rank 1 with the best distance.
  ctx = Ctx(RM_LETTERS);
  // The capital is inserted, so the list grows to four and 'a' moves to rank 2. It takes the 100
  // of 'o', not a worse distance.
  r = List({'o', 'a', 'e'});
  ConfirmUpperLowerCode(&ctx, &ink, &r, nullptr);
  ASSERT_EQ(r.count, 4);
  EXPECT_EQ(r.cand[1].code, 'O');
  EXPECT_EQ(r.cand[1].dist, 100);
  EXPECT_EQ(r.cand[2].code, 'a');
  // Here the capital is already in the list at rank 2, so it moves up to rank 1 and the count
  // stays at three.
  r = List({'o', 'a', 'O'});
  ConfirmUpperLowerCode(&ctx, &ink, &r, nullptr);
  ASSERT_EQ(r.count, 3);
  EXPECT_EQ(r.cand[1].code, 'O');
  EXPECT_EQ(r.cand[2].code, 'a');
  // Starts at 7 so that the 0 expected below proves that the call writes it even for an empty
  // list.
  int out = 7;
  r = List({});
  ConfirmUpperLowerCode(&ctx, &ink, &r, &out);
  EXPECT_EQ(out, 0);
}

TEST_F(PostprocTest, SuperscriptDigits) {
  VRKRC ctx = Ctx(RM_DIGIT | RM_SYMBOL);
  INKC up = Vertical(5, 40), down = Vertical(60, 95);
  RCRESULT r = List({'2', 0x00B2});
  CHAR_NumPostProcessing(&ctx, &up, nullptr, &r);
  EXPECT_EQ(r.cand[0].code, 0x00B2);
  EXPECT_EQ(r.cand[0].dist, 200);  // whole entries swap
  r = List({0x00B2, '2'});
  CHAR_NumPostProcessing(&ctx, &down, nullptr, &r);
  EXPECT_EQ(r.cand[0].code, '2');
  // Without RM_SYMBOL the raised ink no longer brings the superscript forward, and three entries
  // come back as two.
  ctx = Ctx(RM_DIGIT);
  r = List({'2', 0x00B2, '2'});
  CHAR_NumPostProcessing(&ctx, &up, nullptr, &r);
  EXPECT_EQ(r.cand[0].code, '2');
  EXPECT_EQ(r.count, 2);
}

// A stroke of several points must be both small and badly matched. The tiny one spans 9 units each
// way and passes at 1200 but not at 900, and one spanning 27 fails even at 1200. A single point is
// a dot even at distance 0, and two strokes are not a dot.
TEST_F(PostprocTest, DotConfirmation) {
  struct Case {
    const char *name;
    INKC ink;
    int distance;
    bool dot;
  } const cases[] = {
      {"one point", MakeInkC({{{10, 10}}}), 0, true},
      {"tiny and poorly matched", MakeInkC({Line(10, 10, 1, 1, 10)}), 1200, true},
      {"tiny but well matched", MakeInkC({Line(10, 10, 1, 1, 10)}), 900, false},
      {"large", MakeInkC({Line(10, 10, 3, 3, 10)}), 1200, false},
      {"two strokes", MakeInkC({{{10, 10}}, {{12, 12}}}), 1200, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsDotPostConfirm(&c.ink, c.distance) != 0, c.dot);
  }
  VRKRC ctx = Ctx(RM_LETTERS);
  RCRESULT r = List({'i'});
  // High enough for the tiny stroke to count as badly matched. The letter is then not just moved
  // down: the list is cut to a lone '.' at 99.
  r.cand[0].dist = 1500;
  int found = 0;
  INKC tiny = MakeInkC({Line(50, 50, 1, 1, 10)});
  EXPECT_EQ(CHAR_EngPostProcessing(&ctx, nullptr, &r, nullptr, &tiny, &found), 1);
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.cand[0].code, '.');
  EXPECT_EQ(r.cand[0].dist, 99);
}

// U+3161 is the Hangul vowel written as one horizontal bar, the same shape as a dash. The vowel
// comes from rank 2 to the front, the dash takes its place, and found reports it.
TEST_F(PostprocTest, HangulVowelAgainstDash) {
  VRKRC ctx = Ctx(0x10000000 | RM_SYMBOL);
  RCRESULT r = List({'-', 'a', 0x3161});
  INKC wide = MakeInkC({Line(0, 50, 9, 0, 11)});
  int found = 0;
  CHAR_HanPostProcessing(&ctx, nullptr, &r, nullptr, &wide, &found);
  EXPECT_EQ(r.cand[0].code, 0x3161);
  EXPECT_EQ(r.cand[2].code, '-');
  EXPECT_EQ(found, 1);
}

// Positions left without a candidate from the set are closed up: of a, x, y, b only a and b
// remain, so 'b' moves from position 3 to 1 and position 3 ends empty. The second call shows that
// a null context is accepted.
TEST_F(PostprocTest, UserSetOverPositions) {
  static uint16_t set[] = {'a', 'b'};
  _pwUserCharSet = set;
  _nUserCharSet = 2;
  RCRESULT rs[4] = {List({'a'}), List({'x'}), List({'y'}), List({'b'})};
  VRKRC ctx = Ctx(RM_LETTERS);
  EXPECT_EQ(RemoveMismatchCandidateInUserSet(&ctx, rs, 4), 2);
  EXPECT_EQ(rs[1].cand[0].code, 'b');
  EXPECT_EQ(rs[3].count, 0);
  EXPECT_EQ(RemoveMismatchCandidateInUserSet(nullptr, rs, 2), 2);
  // The set is global, so it must be cleared here or it would still be in force for later tests.
  // The checks above are EXPECTs, which do not return early, so these lines are reached.
  _pwUserCharSet = nullptr;
  _nUserCharSet = 0;
}

// The first three calls work on the same list in turn, so each starts from the case left by the
// one before. A mode without a case bit changes nothing.
TEST_F(PostprocTest, ChangeCodeByMode) {
  RCRESULT r = List({'a', 'B'});
  ChangeCodeByRecogMode(&r, RM_UPPER);
  EXPECT_EQ(r.cand[0].code, 'A');
  ChangeCodeByRecogMode(&r, RM_LOWER);
  EXPECT_EQ(r.cand[1].code, 'b');
  ChangeCodeByRecogMode(&r, RM_SYMBOL | RM_UPPER);
  EXPECT_EQ(r.cand[0].code, 'A');
  r = List({'a'});
  ChangeCodeByRecogMode(&r, RM_SYMBOL);
  EXPECT_EQ(r.cand[0].code, 'a');
}

}  // namespace
