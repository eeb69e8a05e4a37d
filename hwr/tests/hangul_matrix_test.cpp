// The character matrix of a Hangul word: the choice between the syllable
// and the lone-jamo reading of a span, the re-scoring of multi-block spans
// against their splits, and the matrix built over fixture syllables.
#include <gtest/gtest.h>

#include <vector>

#include "hangul_line_fixture.h"
#include "hwr/alloc.h"
#include "hwr/hangul_sentence.h"
#include "hwr/klib.h"
#include "hwr/preprocess.h"
#include "ink_engine.h"

namespace hwr {
namespace {

struct Reading {
  uint16_t code;
  int dist;
};

RCRESULT List(std::vector<Reading> readings, KRECT box = {0, 0, 0, 0}) {
  RCRESULT r{};
  for (const Reading &e : readings) {
    RCCAND &c = r.cand[r.count++];
    c.code = e.code;
    c.dist = static_cast<int16_t>(e.dist);
    c.top = box.top, c.left = box.left, c.right = box.right, c.bottom = box.bottom;
  }
  return r;
}

// A word of n blocks whose single-block and span cells the test fills.
struct Word {
  int n;
  std::vector<MCELL> cells;
  std::vector<RCRESULT> lists;
  explicit Word(int blocks) : n(blocks), cells(static_cast<size_t>((blocks + 1) * blocks)) {
    lists.reserve(cells.size());
  }
  MCELL *Set(int r, int c, std::vector<Reading> readings, KRECT box) {
    lists.push_back(List(readings, box));
    MCELL *m = &cells[static_cast<size_t>(r * n + c)];
    m->cands = &lists.back();
    m->dist = lists.back().cand[0].dist;
    return m;
  }
  MCELL *At(int r, int c) { return &cells[static_cast<size_t>(r * n + c)]; }
};

KRECT Box(int top, int left, int right, int bottom) {
  return KRECT{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(right),
               static_cast<int16_t>(bottom)};
}

void BlockBoxes(const VRKINK &ink, CFORM *form) {
  for (int k = 0; k < form->n; k++) {
    PREP_GetBoundingRectangle(ink.points, ink.strokeStart[form->bounds[k]],
                              ink.strokeStart[form->bounds[k + 1]], &form->boxes[k]);
  }
}

const VRKRC kRc{20, 0x20 | 0x10000001 | RM_UNICODE, 0, 0, 0};

TEST(HangulMatrix, CodeClassesAndLimits) {
  for (uint16_t c = 0x3131; c <= 0x3163; c++) {
    const bool doubled = c == 0x3132 || c == 0x3133 || c == 0x3135 || c == 0x3136 || c == 0x3138 ||
                         (c >= 0x313A && c <= 0x3140) || c == 0x3143 || c == 0x3144 ||
                         c == 0x3146 || c == 0x3149;
    EXPECT_EQ(IsDoubleConsonant(c), doubled ? 1 : 0) << std::hex << c;
  }
  EXPECT_EQ(IsDoubleConsonant(u'까'), 0);
  const struct {
    uint16_t code;
    int rank, limit;
  } limits[] = {{u'가', 70, 50}, {u'ㄱ', 70, 44}, {u'가', 96, 65}, {u'ㅏ', 96, 64}, {u'가', 50, 0}};
  for (const auto &l : limits) EXPECT_EQ(GetValidDistByRank(&kRc, l.code, l.rank), l.limit);
  EXPECT_EQ(SyllableVowel(u'괴'), 11);
  EXPECT_EQ(SyllableFinal(u'닭'), 9);
}

TEST(HangulMatrix, TwoBlockSpans) {
  // Two blocks far apart cost the sum of their parts as one span.
  {
    Word w(2);
    w.Set(0, 0, {{u'ㄱ', 20}}, Box(0, 0, 20, 40));
    w.Set(1, 1, {{u'ㅏ', 25}}, Box(0, 80, 90, 40));
    MCELL *C = w.Set(0, 1, {{u'가', 30}}, Box(0, 0, 90, 40));
    EXPECT_EQ(CalcTwoBlock(&kRc, C, w.At(0, 0), w.At(1, 1)), 45);
  }
  // ㄲ over two touching ㄱ blocks gets at most 2/5 of the parts' sum.
  {
    Word w(2);
    w.Set(0, 0, {{u'ㄱ', 30}}, Box(0, 0, 20, 40));
    w.Set(1, 1, {{u'ㄱ', 30}}, Box(0, 20, 40, 40));
    MCELL *C = w.Set(0, 1, {{u'ㄲ', 40}}, Box(0, 0, 40, 40));
    EXPECT_EQ(CalcTwoBlock(&kRc, C, w.At(0, 0), w.At(1, 1)), 2 * 60 / 5);
    // A good whole reading doubles its left part's distance, in the cell
    // and in its list.
    EXPECT_EQ(w.At(0, 0)->dist, 60);
    EXPECT_EQ(w.At(0, 0)->cands->cand[0].dist, 60);
    w.Set(0, 0, {{u'ㄱ', 30}}, Box(0, 0, 20, 40));
    WORD_MixJasoEmoProcess(&kRc, w.cells.data(), 2);
    EXPECT_EQ(w.At(0, 1)->dist, 24);
    EXPECT_EQ(w.At(0, 1)->cands->cand[0].dist, 24);
  }
  // An old distance above 70 is never lowered by the two-block rule.
  {
    Word w(2);
    w.Set(0, 0, {{u'ㄱ', 30}}, Box(0, 0, 20, 40));
    w.Set(1, 1, {{u'ㄱ', 30}}, Box(0, 20, 40, 40));
    w.Set(0, 1, {{u'ㄲ', 90}}, Box(0, 0, 40, 40));
    WORD_MixJasoEmoProcess(&kRc, w.cells.data(), 2);
    EXPECT_GE(w.At(0, 1)->dist, 90);
  }
  // A re-scored distance never exceeds 30000.
  {
    Word w(2);
    w.Set(0, 0, {{u'ㄱ', 20000}}, Box(0, 0, 20, 40));
    w.Set(1, 1, {{u'ㅏ', 20000}}, Box(0, 80, 90, 40));
    w.Set(0, 1, {{u'가', 30}}, Box(0, 0, 90, 40));
    WORD_MixJasoEmoProcess(&kRc, w.cells.data(), 2);
    EXPECT_EQ(w.At(0, 1)->dist, 30000);
  }
}

TEST(HangulMatrix, ThreeAndFourBlockSpans) {
  // A syllable over three blocks with a wide gap inside costs at least the
  // sum of its best split.
  Word w(4);
  w.Set(0, 0, {{u'ㄱ', 20}}, Box(0, 0, 10, 40));
  w.Set(1, 1, {{u'ㅏ', 20}}, Box(0, 60, 70, 40));
  w.Set(2, 2, {{u'ㄴ', 20}}, Box(0, 72, 90, 40));
  w.Set(3, 3, {{u'ㄴ', 20}}, Box(0, 92, 100, 40));
  w.Set(1, 2, {{u'난', 30}}, Box(0, 60, 90, 40));
  w.Set(0, 1, {{u'가', 30}}, Box(0, 0, 70, 40));
  w.Set(2, 3, {{u'ㄴ', 40}}, Box(0, 72, 100, 40));
  MCELL *C = w.Set(0, 2, {{u'간', 10}}, Box(0, 0, 90, 40));
  EXPECT_GE(CalcThreeBlock(&kRc, C, w.At(0, 0), w.At(1, 2), w.cells.data(), 4, 0), 50);
  // A doubled consonant over ㅂ and ㅅ blocks that touch: 2/9 of the sum.
  Word d(4);
  d.Set(0, 0, {{u'ㅂ', 20}}, Box(0, 0, 10, 40));
  d.Set(1, 1, {{u'ㅂ', 20}}, Box(0, 10, 20, 40));
  d.Set(2, 2, {{u'ㅅ', 20}}, Box(0, 20, 30, 40));
  d.Set(3, 3, {{u'ㅅ', 20}}, Box(0, 30, 40, 40));
  MCELL *A = d.Set(0, 1, {{u'ㅂ', 30}}, Box(0, 0, 20, 40));
  MCELL *B = d.Set(2, 3, {{u'ㅅ', 30}}, Box(0, 20, 40, 40));
  MCELL *W4 = d.Set(0, 3, {{u'ㅄ', 40}}, Box(0, 0, 40, 40));
  EXPECT_EQ(CalcFourBlock(&kRc, W4, A, B, d.cells.data(), 4, 0), 2 * 60 / 9);
}

TEST(HangulMatrix, ChoosingBetweenReadings) {
  // A span of one block with one stroke: a short vertical bar.
  VRKINK ink{};
  ink.nStroke = 1;
  for (int i = 0; i < 20; i++) ink.points[i] = {50, static_cast<int16_t>(10 + 4 * i)};
  ink.nPoint = 20;
  ink.strokeStart[1] = 20;
  INKC inkc{};
  ASSERT_TRUE(Ink2InkC(&inkc, &ink));
  const int16_t bounds[] = {0, 1};
  const KRECT tall = Box(10, 40, 60, 86);
  const MCELL *none = nullptr;
  RCRESULT out;
  const struct {
    std::vector<Reading> syllables, jamo;
    uint16_t top;  // 0: nothing kept
    const char *what;
  } cases[] = {
      {{{u'이', 40}}, {}, u'이', "no jamo reading keeps the syllable"},
      {{}, {{u'ㅣ', 20}}, u'ㅣ', "no syllable reading keeps the jamo"},
      {{{u'이', 60}}, {{u'ㅣ', 30}}, u'ㅣ', "a much closer jamo wins"},
      {{{u'이', 30}}, {{u'ㅣ', 60}}, u'이', "a much closer syllable wins"},
      {{{u'이', 40}}, {{u'ㅣ', 200}}, u'이', "a jamo beyond 118 is refused"},
      {{{'a', 100}}, {{u'ㅣ', 40}}, u'ㅣ', "a non-syllable top gives way to half its distance"},
      {{{'a', 60}}, {{u'ㅣ', 40}}, 'a', "and only to half"},
  };
  for (const auto &c : cases) {
    const RCRESULT S = List(c.syllables), J = List(c.jamo);
    FindBestCand(&out, tall, none, &ink, bounds, &inkc, &S, &J, 1, 0, 0, 40);
    EXPECT_EQ(out.count > 0 ? out.cand[0].code : 0, c.top) << c.what;
  }
  // A tiny span is no syllable, and a ㄱ in a tiny box is no jamo either.
  const KRECT tiny = Box(10, 40, 42, 12);
  const RCRESULT S = List({{u'가', 30}}), J = List({{u'ㄱ', 30}});
  FindBestCand(&out, tiny, none, &ink, bounds, &inkc, &S, &J, 1, 0, 0, 40);
  EXPECT_EQ(out.count, 0);
}

TEST(HangulMatrix, SpansOfAWord) {
  std::vector<InkChar> chars;
  ASSERT_TRUE(LoadInkFile(HWR_TEST_DATA "/hangul_syllables.ink", &chars));
  // Three blocks of one syllable each.
  InkChar line = LineOf(chars, {{2, 3, 9}});
  VRKINK ink = VrkInkOf(line);
  const int16_t a = 0, b = 7, c = 14, d = static_cast<int16_t>(ink.nStroke);
  for (const uint32_t mode : {0x20u | RM_UNICODE, 0x1u | 0x10000000u | RM_UNICODE}) {
    int16_t bounds[] = {a, b, c, d};
    KRECT boxes[3];
    CFORM form{3, bounds, boxes};
    BlockBoxes(ink, &form);
    VRKRC rc{5, mode, 0, 0, 0};
    MCELL *cells = WORD_CharacterSegmentation(&rc, &ink, &form, 60);
    ASSERT_NE(cells, nullptr);
    if (mode & 0x20) {
      ASSERT_NE(cells[2 * 3 + 2].cands, nullptr);
      EXPECT_EQ(cells[0].cands->cand[0].code, chars[2].code);
      EXPECT_EQ(cells[2 * 3 + 2].cands->cand[0].code, chars[9].code);
      // Every cell of the upper triangle has a list with the span's box.
      for (int r = 0; r < 3; r++) {
        for (int k = r; k < 3; k++) {
          ASSERT_NE(cells[r * 3 + k].cands, nullptr);
          KRECT span;
          GetBoundRect(&span, &form, r, k);
          EXPECT_EQ(cells[r * 3 + k].cands->cand[0].left, span.left);
        }
      }
    }
    for (int r = 0; r < 3; r++) {
      for (int k = r; k < 3; k++) vrkFree(cells[r * 3 + k].cands);
    }
    vrkFree(cells);
  }
  // Seventeen strokes in one block: never recognised, and nothing after it.
  InkChar heavy = LineOf(chars, {{2, 3, 2, 9}});
  VRKINK big = VrkInkOf(heavy);
  int16_t bounds[] = {0, 21, static_cast<int16_t>(big.nStroke)};
  KRECT boxes[2];
  CFORM form{2, bounds, boxes};
  BlockBoxes(big, &form);
  VRKRC rc{5, 0x20 | RM_UNICODE, 0, 0, 0};
  MCELL *cells = WORD_CharacterSegmentation(&rc, &big, &form, 60);
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells[0].dist, 30000);
  EXPECT_EQ(cells[1].dist, 30000);
  EXPECT_EQ(cells[1 * 2 + 1].cands, nullptr);
  for (int r = 0; r < 2; r++) {
    for (int k = r; k < 2; k++) vrkFree(cells[r * 2 + k].cands);
  }
  vrkFree(cells);
}

TEST(HangulMatrix, FiveBlockSpansAreNoLoneJamo) {
  std::vector<InkChar> chars;
  ASSERT_TRUE(LoadInkFile(HWR_TEST_DATA "/hangul_syllables.ink", &chars));
  VRKINK ink = VrkInkOf(LineOf(chars, {{0}}, 2));
  ASSERT_EQ(ink.nStroke, 3);
  // Five blocks cut from the three strokes' points would need the ink of
  // five strokes: split the first stroke into three.
  VRKINK five{};
  int p = 0;
  for (int k = 0; k < 3; k++) {
    const int from = ink.strokeStart[k], to = ink.strokeStart[k + 1];
    const int parts = k == 0 ? 3 : 1;
    for (int q = 0; q < parts; q++) {
      five.strokeStart[five.nStroke++] = static_cast<int16_t>(p);
      for (int i = from + (to - from) * q / parts; i < from + (to - from) * (q + 1) / parts; i++)
        five.points[p++] = ink.points[i];
    }
  }
  five.nPoint = static_cast<int16_t>(p);
  five.strokeStart[five.nStroke] = static_cast<int16_t>(p);
  int16_t bounds[] = {0, 1, 2, 3, 4, 5};
  KRECT boxes[5];
  CFORM form{5, bounds, boxes};
  BlockBoxes(five, &form);
  VRKRC rc{5, 0x1 | 0x10000000 | RM_UNICODE, 0, 0, 0};
  MCELL *cells = WORD_CharacterSegmentation(&rc, &five, &form, 60);
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells[0 * 5 + 4].dist, 30000);
  for (int r = 0; r < 5; r++) {
    for (int k = r; k < 5; k++) vrkFree(cells[r * 5 + k].cands);
  }
  vrkFree(cells);
}

}  // namespace
}  // namespace hwr
