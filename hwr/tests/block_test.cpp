// The block word recogniser: box relations and their penalties, the
// constant tables, the segmentation matrix and the piece, composition,
// mark, digit and dot rules through a span step that gives fixed
// candidates per block span, word cutting, allocation failures.
#include "hwr/block.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "hwr/alloc.h"
#include "hwr/nbest.h"
#include "hwr/preprocess.h"
#include "hwr/sentence.h"
#include "ink_builder.h"

using namespace hwr;

namespace {

// A candidate without its box, which FixedSpan takes from the ink it is given.
struct Cand {
  uint16_t code;
  int16_t dist;
  uint16_t info;
};
// Keys are the first and last block, both inclusive. The table is global because the span step is
// a plain function pointer and cannot carry state of its own.
std::map<std::pair<int, int>, std::vector<Cand>> g_spans;
std::vector<std::pair<int, int>> g_asked;

// Spans are named by their blocks within the word.
int FixedSpan(VRKRC *, const INKC *inkc, const CFORM *, int i, int j, RCRESULT *r) {
  // The call is noted before the lookup, so spans without candidates count as asked too. The tests
  // on which spans are tried depend on this.
  g_asked.emplace_back(i, j);
  *r = RCRESULT{};
  auto it = g_spans.find({i, j});
  if (it == g_spans.end()) return 0;
  KRECT box;
  PREP_GetBoundingRectangle(inkc->points, 0, inkc->nPoint, &box);
  for (const Cand &c : it->second) {
    // Every candidate gets the bounding box of the points handed in. Nothing checks the capacity
    // of the list, so table entries have to stay short.
    r->cand[r->count++] = RCCAND{c.code, c.dist, c.info, box.top, box.left, box.right, box.bottom};
  }
  return r->count;
}

// A vertical bar 40 high at x, or a box stroke from x to x + w.
Stroke Bar(int x, int y = 0, int h = 40) {
  // Eleven points with a step of h / 10 cover the height h, so h should be a multiple of 10. Below
  // 10 the step would be 0 and the bar would shrink to a point.
  return Line(x, y, 0, h / 10, 11);
}
Stroke Box(int x, int w, int y = 0, int h = 40) {
  // The last point stops one short of the start, so the outline is nearly closed but has no
  // repeated point.
  return Stroke{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y + 1}};
}
Stroke Dot(int x, int y) {
  return Stroke{{x, y}, {x + 2, y + 1}};
}

// Owns the blocks, the form and the cells of one segmented word. The destructor frees form and
// cells together through a temporary MATRIX and the blocks on their own, so a Word must not be
// copied.
struct Word {
  VRKINK ink;
  BLK *blocks = nullptr;
  CFORM *form = nullptr;
  MCELL *cells = nullptr;
  int n = 0;
  int size = 0;
  ~Word() {
    MATRIX m{static_cast<int16_t>(n), form, cells};
    WORD_FreeMATRIXLST(&m, 1);
    WORD_FreeBlock(blocks);
  }
  // The cells form an n by n table with the first block as row and the last block as column. A
  // span that was not read, or whose reading was dropped, has a null list.
  const RCRESULT *At(int i, int j) const { return cells[i * n + j].cands; }
  // -1 stands for a cell without a list, which lets a test expect that a reading is gone.
  int16_t Best(int i, int j) const {
    const RCRESULT *r = At(i, j);
    return r == nullptr ? -1 : r->cand[0].dist;
  }
};

class BlockTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_spans.clear();
    g_asked.clear();
    // The engine calls the span step through this global pointer, so the fixed candidates also
    // apply when a test goes through whole-word recognition or the public interface. TearDown puts
    // the real step back for the tests that follow.
    g_blockSpan = FixedSpan;
    ctx_ = VRKRC{};
    ctx_.nCand = 5;
    ctx_.recMode = RM_LOWER | RM_UPPER;
  }
  void TearDown() override {
    g_blockSpan = BlockRecognizeSpan;
    EngineTest::TearDown();
  }

  // The matrix of one word of these strokes, size given or estimated.
  void Fill(Word &w, const std::vector<Stroke> &strokes, int size = 40) {
    w.ink = MakeInk(strokes);
    // The stroke boxes go into a global array. The two size results are declined, because the
    // character size used here is the argument.
    WORD_CharSizeEstimation(_udRectBound, &w.ink, nullptr, nullptr);
    int count = 0;
    w.blocks = ARUNON_BlockSegment(&ctx_, &w.ink, 0, 0, &count);
    // A failed assertion leaves only this helper, not the calling test. The members of w are
    // filled one by one, so its destructor can still release what was built so far.
    ASSERT_NE(w.blocks, nullptr);
    w.n = count;
    w.size = size;
    w.form = WORD_Blklist2cForm(w.blocks, count);
    w.cells = ARUNON_CharacterSegmentation(&ctx_, &w.ink, w.form, size);
    ASSERT_NE(w.cells, nullptr);
  }

  std::u16string Recognize(const std::vector<Stroke> &strokes, int maxPositions = 20) {
    VRKINK ink = MakeInk(strokes);
    // out_ has 20 entries, so maxPositions must not be larger. The lists stay in out_ after the
    // call for closer checks, while the string holds just the best code of each position, spaces
    // between words included.
    n_ = ARUNON_WordRecognition(&ctx_, &ink, out_, maxPositions);
    std::u16string s;
    for (int i = 0; i < n_; i++) s.push_back(static_cast<char16_t>(out_[i].cand[0].code));
    return s;
  }

  VRKRC ctx_{};
  RCRESULT out_[20] = {};
  int n_ = 0;
};

}  // namespace

TEST(BlockTables, CountsAndEnds) {
  struct Table {
    const ATTRIB *t;
    int rows;
  } tables[] = {{_partAttribTbl, 26},           {_mergedAttribTbl, 30},
                {_partAttrib_Cyrillic_Tbl, 23}, {_mergedAttrib_Cyrillic_Tbl, 21},
                {_partAttrib_Greek_Tbl, 13},    {_mergedAttrib_Greek_Tbl, 9}};
  for (const Table &t : tables) {
    // The tables end at a row with code 0, and a lookup without a length needs that row to stop.
    int n = 0;
    while (t.t[n].code != 0) n++;
    EXPECT_EQ(n, t.rows);
  }
  int rows = 0;
  while (_compInfo[rows].code != 0) rows++;
  EXPECT_EQ(rows, kCompInfoRows);
  int found = 0;
  EXPECT_EQ(ARUNON_GetAttrib(_mergedAttribTbl, 0x11E, &found), 0x80000000u);
  EXPECT_EQ(found, 1);
  // A missing code returns 0, which could also be a real attribute, so found is what tells the two
  // apart.
  EXPECT_EQ(ARUNON_GetAttrib(_partAttribTbl, 'q', &found), 0u);
  EXPECT_EQ(found, 0);
}

TEST(BlockRelation, OverlapsEnclosureAndPenalties) {
  struct Case {
    KRECT a, b;
    // Bits 0x1 and 0x2 mean overlap in x and in y. 0x10 and 0x20 say that A encloses B in x and in
    // y, 0x40 and 0x80 that B encloses A. The mixed case is 0x63: B is wider (0x40), A is taller
    // (0x20), and both overlaps hold. Enclosure needs both ends strictly inside.
    uint32_t rel;
    int xo, yo, dx, dy;
  } cases[] = {
      {{0, 0, 10, 10}, {0, 20, 30, 10}, 0x2, -9, 11, 20, 0},  // side by side
      {{0, 0, 10, 10}, {20, 0, 10, 30}, 0x1, 11, -9, 0, 20},  // stacked
      {{0, 0, 10, 10}, {5, 5, 20, 20}, 0x3, 6, 6, 7, 7},      // corners overlap
      {{2, 2, 8, 8}, {0, 0, 10, 10}, 0xC3, 7, 7, 0, 0},       // B holds A
      {{0, 2, 8, 10}, {2, 0, 10, 8}, 0x63, 7, 7, 0, 0},       // B wider, A taller
      {{0, 0, 10, 10}, {2, 2, 8, 8}, 0x33, 7, 7, 0, 0},       // A holds B
      {{0, 0, 10, 10}, {0, 2, 8, 10}, 0x13, 7, 11, 0, 0},     // equal tops: no y enclosure
  };
  for (const Case &c : cases) {
    uint32_t rel = 0;
    int xo = 0, yo = 0, dx = 0, dy = 0;
    // Overlaps count inclusive columns and rows, and go negative for a gap: right edge 10 against
    // left edge 20 gives 10 - 20 + 1 = -9. dx and dy are the distances between the box centres, as
    // in 25 - 5 = 20.
    WORD_BlockRelation(&c.a, &c.b, &rel, &xo, &yo, &dx, &dy);
    EXPECT_EQ(rel, c.rel) << c.b.left << " " << c.b.top;
    EXPECT_EQ(xo, c.xo);
    EXPECT_EQ(yo, c.yo);
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
  }
  struct Attach {
    int gap;  // empty columns between the boxes (negative: overlap)
    int threshold;
    bool applied;
  } attach[] = {{3, -4, true}, {4, -4, false}, {0, 0, true}, {1, 0, false}, {-3, -8, true}};
  for (const Attach &a : attach) {
    // The left box ends at column 10, so a left edge of 11 + gap leaves exactly gap empty columns.
    // With threshold -4, three empty columns still attach and four do not; with 0, boxes side by
    // side attach and one empty column is too many.
    const KRECT l{0, 0, 10, 40}, r{0, static_cast<int16_t>(11 + a.gap), 40, 40};
    RCRESULT res{};
    res.count = 2;
    res.cand[0] = RCCAND{'o', 300, 0, 0, 0, 0, 0};
    res.cand[1] = RCCAND{'a', 400, 0, 0, 0, 0, 0};
    EXPECT_EQ(WORD_AttachBlk(&r, &l, &res, a.threshold, 5000), a.applied ? 1 : 0) << a.gap;
    EXPECT_EQ(res.cand[0].dist, a.applied ? 5000 : 300) << "5000 sets the best only";
    EXPECT_EQ(res.cand[1].dist, 400);
    // This call works on the list the first one left. Where the penalty applies, the second
    // candidate goes from 400 to 500, which shows that 100 reaches the whole list.
    EXPECT_EQ(WORD_AttachBlk(&r, &l, &res, a.threshold, 100), a.applied ? 1 : 0);
    EXPECT_EQ(res.cand[1].dist, a.applied ? 500 : 400) << "other penalties are added to all";
  }
  // The wide form: apart within the threshold gives 50 only for a wide gap.
  RCRESULT res{};
  res.count = 1;
  res.cand[0] = RCCAND{'o', 300, 0, 0, 0, 0, 0};
  // far leaves 9 empty columns after l, while touching overlaps it. So far is within -20 and pays
  // the mild 50, is outside -5 and pays nothing, and touching gets the full 5000.
  const KRECT l{0, 0, 10, 40}, far{0, 20, 40, 40}, touching{0, 5, 40, 40};
  EXPECT_EQ(WORD_AttachBlk_WIDE(&far, &l, &res, -20, 5000), 1);
  EXPECT_EQ(res.cand[0].dist, 350);
  EXPECT_EQ(WORD_AttachBlk_WIDE(&far, &l, &res, -5, 5000), 0);
  EXPECT_EQ(res.cand[0].dist, 350);
  EXPECT_EQ(WORD_AttachBlk_WIDE(&touching, &l, &res, -10, 5000), 1);
  EXPECT_EQ(res.cand[0].dist, 5000);
  // Width overlap: percent of either box's width.
  res.cand[0].dist = 300;
  // The shared columns 90 to 99 are only 10 percent of the wide box but the whole of the narrow
  // one. The edge box below shares a single column, about 1 percent of either width, which is
  // under the limit of 10.
  const KRECT wide{0, 0, 99, 40}, narrow{0, 90, 99, 40};
  EXPECT_EQ(WORD_WidthOverlapPenalty(&wide, &narrow, &res, 10, 5000), 1) << "all of the narrow one";
  const KRECT edge{0, 99, 200, 40};
  res.cand[0].dist = 300;
  EXPECT_EQ(WORD_WidthOverlapPenalty(&wide, &edge, &res, 10, 5000), 0);
  EXPECT_EQ(WORD_GetRectWidth(&wide), 100);
  EXPECT_EQ(WORD_GetRectHeight(&wide), 41);
  const uint16_t list[] = {'a', 'b', 0, 'c'};
  EXPECT_EQ(ARUNON_IsContainCh(list, 4, 'b'), 1);
  EXPECT_EQ(ARUNON_IsContainCh(list, 4, 'c'), 0) << "the list ends at its 0";
}

TEST_F(BlockTest, SpansUpToSixStrokesAndEmptyRows) {
  std::vector<Stroke> s;
  for (int k = 0; k < 8; k++) s.push_back(Bar(30 * k));
  for (int k = 0; k < 8; k++) g_spans[{k, k}] = {{'l', 300, 0}};
  Word w;
  Fill(w, s);
  EXPECT_EQ(w.n, 8) << "one block per stroke";
  for (auto [i, j] : g_asked) EXPECT_LE(j - i + 1, kMaxSpanStrokes) << i << " " << j;
  // Eight blocks have 8, 7, 6, 5, 4 and 3 spans of one to six blocks, 33 in all. All of them are
  // asked because every single block has a reading, so no start is skipped.
  EXPECT_EQ(g_asked.size(), 8u * 6 - 15) << "every span of 1 to 6 blocks";
  // Nothing ends at block 2: nothing may start at block 3.
  g_spans.erase({2, 2});
  g_asked.clear();
  Word v;
  Fill(v, s);
  for (auto [i, j] : g_asked) EXPECT_NE(i, 3) << j;
  EXPECT_EQ(v.At(3, 3), nullptr);
  // Nothing ends at block 3 either, yet block 4 is read again: one unreadable block does not end
  // the segmentation of the word.
  EXPECT_EQ(v.At(4, 4)->cand[0].code, 'l');
}

TEST_F(BlockTest, SpanCorrections) {
  struct Case {
    const char *what;
    std::vector<Stroke> strokes;
    // The readings the span step gives before any correction. A distance is divided by the number
    // of strokes in its span, so 400 over two strokes becomes 200 when nothing else applies.
    std::map<std::pair<int, int>, std::vector<Cand>> spans;
    uint32_t mode, latin, euro;
    int i, j;
    // The expected best distance of cell (i, j) after all corrections. The zero over its neighbour
    // goes from 300 to 900 and the touching 7 to 600. The letter Ш with a wrong left part has 200
    // as its share and 1000 on top, and the Greek pair likewise 150 and 1000. The cedilla stroke
    // rises by 600 to 900; from 4500 the same 600 would pass 5000, and its cell is expected to be
    // empty.
    int16_t best;
  } cases[] = {
      {"a bar reads no better than 80",
       {Bar(0)},
       {{{0, 0}, {{'1', 50, 0}}}},
       0x1C0,
       0,
       0,
       0,
       0,
       80},
      {"a span's distance is shared by its strokes",
       {Bar(0), Bar(30)},
       {{{0, 1}, {{'H', 400, 0}}}},
       0xC0,
       0,
       0,
       0,
       1,
       200},
      // l then o: a p of both makes the o impossible within 3 empty columns.
      {"o right after l",
       {Bar(0), Box(4, 20)},
       {{{0, 0}, {{'l', 300, 0}}}, {{1, 1}, {{'o', 300, 0}}}, {{0, 1}, {{'p', 400, 0}}}},
       0xC0,
       0,
       0,
       1,
       1,
       5000},
      {"o apart from l",
       {Bar(0), Box(5, 20)},
       {{{0, 0}, {{'l', 300, 0}}}, {{1, 1}, {{'o', 300, 0}}}, {{0, 1}, {{'p', 400, 0}}}},
       0xC0,
       0,
       0,
       1,
       1,
       300},
      {"a bar over its neighbour",
       {Box(0, 20), Bar(10)},
       {{{0, 0}, {{'c', 300, 0}}}, {{1, 1}, {{'I', 300, 0}}}},
       0xC0,
       0,
       0,
       1,
       1,
       5000},
      {"a digit 0 over its neighbour",
       {Box(0, 20), Box(1, 20)},
       {{{0, 0}, {{'0', 300, 0}}}, {{1, 1}, {{'0', 300, 0}}}},
       0x100,
       0,
       0,
       1,
       1,
       900},
      {"a digit 0 apart",
       {Box(0, 20), Box(40, 20)},
       {{{0, 0}, {{'0', 300, 0}}}, {{1, 1}, {{'0', 300, 0}}}},
       0x100,
       0,
       0,
       1,
       1,
       300},
      {"a 7 touching on its left",
       {Bar(0), Box(2, 20)},
       {{{0, 0}, {{'1', 300, 0}}}, {{1, 1}, {{'7', 300, 0}}}},
       0x100,
       0,
       0,
       1,
       1,
       600},
      // Cyrillic Ш drawn as И then С (variant 2): the left part must read И.
      {"Ш whose left part is a confident г",
       {Bar(0), Bar(30)},
       {{{0, 0}, {{0x433, 500, 0}}}, {{1, 1}, {{0x441, 500, 0}}}, {{0, 1}, {{0x428, 400, 0x200}}}},
       0xC0,
       0,
       1,
       0,
       1,
       1200},
      {"Ш whose left part reads poorly",
       {Bar(0), Bar(30)},
       {{{0, 0}, {{0x433, 800, 0}}}, {{1, 1}, {{0x441, 500, 0}}}, {{0, 1}, {{0x428, 400, 0x200}}}},
       0xC0,
       0,
       1,
       0,
       1,
       200},
      {"Ш whose parts are И and С",
       {Bar(0), Bar(30)},
       {{{0, 0}, {{0x418, 500, 0}}}, {{1, 1}, {{0x441, 500, 0}}}, {{0, 1}, {{0x428, 400, 0x200}}}},
       0xC0,
       0,
       1,
       0,
       1,
       200},
      {"Ш of another variant",
       {Bar(0), Bar(30)},
       {{{0, 0}, {{0x433, 500, 0}}}, {{1, 1}, {{0x441, 500, 0}}}, {{0, 1}, {{0x428, 400, 0x300}}}},
       0xC0,
       0,
       1,
       0,
       1,
       200},
      // Greek Ί: the loose record wants its right part to read Ι well.
      {"Ί whose right part is no iota",
       {Dot(0, 0), Bar(10)},
       {{{1, 1}, {{'o', 300, 0}}}, {{0, 1}, {{0x38A, 300, 0x100}}}},
       0xC0,
       0,
       4,
       0,
       1,
       1150},
      // A mark under a letter with a cedilla form, and one above any letter.
      {"cedilla under c",
       {Box(0, 30), Bar(10, 45, 10)},
       {{{0, 0}, {{'c', 300, 0}}}, {{1, 1}, {{'j', 300, 0}}}},
       0xC0,
       0x7FFFFFFF,
       0,
       1,
       1,
       900},
      {"a cedilla that no longer reads as a letter",
       {Box(0, 30), Bar(10, 45, 10)},
       {{{0, 0}, {{'c', 300, 0}}}, {{1, 1}, {{'j', 4500, 0}}}},
       0xC0,
       0x7FFFFFFF,
       0,
       1,
       1,
       -1},
      {"a stroke under c without the languages",
       {Box(0, 30), Bar(10, 45, 10)},
       {{{0, 0}, {{'c', 300, 0}}}, {{1, 1}, {{'j', 300, 0}}}},
       0xC0,
       0,
       0,
       1,
       1,
       300},
      {"a mark above the next letter",
       {Bar(10, 0, 10), Box(0, 30, 20, 40)},
       {{{0, 0}, {{'l', 300, 0}}}, {{1, 1}, {{'o', 300, 0}}}},
       0xC0,
       0,
       0,
       0,
       0,
       900},
  };
  for (const Case &c : cases) {
    // The table is replaced and all three language settings are written in each round, so no case
    // inherits anything from the one before. Each Word is freed at the end of its round.
    g_spans = c.spans;
    ctx_.recMode = c.mode;
    ctx_.latinLang = c.latin;
    ctx_.euroLang = c.euro;
    Word w;
    Fill(w, c.strokes);
    EXPECT_EQ(w.Best(c.i, c.j), c.best) << c.what;
  }
}

TEST_F(BlockTest, LWithKIsAnM) {
  // The span step offers B for the pair, so an M in that cell can only come from the rule under
  // test.
  g_spans = {{{0, 0}, {{'l', 300, 0}}}, {{1, 1}, {{'k', 300, 0}}}, {{0, 1}, {{'B', 400, 0}}}};
  Word w;
  // The box starts two empty columns after the bar, close enough for the two to be taken as one
  // letter. The k alone is then ruled out with 5000.
  Fill(w, {Bar(0), Box(3, 20)});
  EXPECT_EQ(w.Best(1, 1), 5000);
  EXPECT_EQ(w.At(0, 1)->cand[0].code, 'M');
}

TEST_F(BlockTest, Dots) {
  // The word's first stroke, when dot-sized, is a dot; one close to the
  // letter before it costs 300 more; a mark wholly above the letter
  // before is no full stop.
  g_spans = {{{0, 0}, {{'l', 300, 0}}}, {{1, 1}, {{'x', 300, 0}}}};
  Word first;
  // The table reads the first block as l and has no full stop anywhere, so each '.' in this test
  // comes from the dot rule. A dot costs 200.
  Fill(first, {Dot(0, 38), Bar(30)});
  EXPECT_EQ(first.At(0, 0)->cand[0].code, '.');
  EXPECT_EQ(first.Best(0, 0), 200);
  Word near;
  // The dot starts two empty columns after the bar, which adds 300 to the 200 of a dot. Twenty
  // columns away it costs 200 again.
  Fill(near, {Bar(0), Dot(3, 38)});
  EXPECT_EQ(near.At(1, 1)->cand[0].code, '.');
  EXPECT_EQ(near.Best(1, 1), 500);
  Word apart;
  Fill(apart, {Bar(0), Dot(20, 38)});
  EXPECT_EQ(apart.Best(1, 1), 200);
  Word above;
  // The bar runs from 20 to 60 and the dot lies at 5 and 6, entirely above it, so the table's x
  // stays until symbols are switched on below.
  Fill(above, {Bar(0, 20), Dot(20, 5)});
  EXPECT_EQ(above.At(1, 1)->cand[0].code, 'x');
  ctx_.recMode |= RM_SYMBOL;
  Word symbols;
  Fill(symbols, {Bar(0, 20), Dot(20, 5)});
  EXPECT_EQ(symbols.At(1, 1)->cand[0].code, '.') << "with symbols every dot-sized stroke is one";
}

TEST_F(BlockTest, WordsAndPositions) {
  // Two words of bars 10 apart with a wide gap; each bar reads 'l', the
  // first pair of bars of a word 'H' (better per stroke).
  std::vector<Stroke> s;
  for (int k = 0; k < 4; k++) s.push_back(Bar(10 * k));
  for (int k = 0; k < 2; k++) s.push_back(Bar(300 + 10 * k));
  for (int k = 0; k < 6; k++) g_spans[{k, k}] = {{'l', 300, 0}};
  // H over two bars costs 400 / 2 = 200 per stroke against 300 for each l, so the pair wins
  // wherever a word begins.
  g_spans[{0, 1}] = {{'H', 400, 0}};
  EXPECT_EQ(Recognize(s), u"Hllll") << "without the word bit one word";
  ctx_.recMode |= 0x400000;
  // Blocks are counted from 0 in each word, so the entry for blocks 0 and 1 now matches in the
  // second word as well and its two bars turn into H.
  EXPECT_EQ(Recognize(s), u"Hll H");
  EXPECT_EQ(out_[3].count, 1);
  // The space is a position of its own with one candidate, and its box starts in the column after
  // the letter before it.
  EXPECT_EQ(out_[3].cand[0].left, out_[2].cand[0].right + 1);
  EXPECT_EQ(Recognize(s, 4), u"Hll ") << "the capacity cuts after the space";
  // More than 20 words: the rest is not recognised.
  std::vector<Stroke> many;
  for (int k = 0; k < 22; k++) many.push_back(Bar(200 * k));
  g_spans = {{{0, 0}, {{'l', 300, 0}}}};
  // The earlier calls of this test have filled the record, and the count below is meant for this
  // ink alone.
  g_asked.clear();
  EXPECT_EQ(Recognize(many).size(), 20u) << "10 words and their spaces fill 20 positions";
  EXPECT_EQ(_nWordCount, kMaxLineWords);
  // Each word is one block and so asks for one span. The count shows that all words up to the
  // limit are recognised, although the output has room for only half of them.
  EXPECT_EQ(g_asked.size(), static_cast<size_t>(kMaxLineWords));
}

TEST_F(BlockTest, ThroughThePublicInterface) {
  // Three bars as three letters with 3, 2 and 3 candidates: two strings,
  // one per candidate rank.
  g_spans = {{{0, 0}, {{'l', 300, 0}, {'1', 350, 0}, {'7', 400, 0}}},
             {{1, 1}, {{'t', 300, 0}, {'f', 350, 0}}},
             {{2, 2}, {{'i', 300, 0}, {'j', 350, 0}, {'l', 400, 0}}}};
  ASSERT_EQ(KHWRCreate(), 0);
  int type = 1, cands = 5;
  KHWR_MODE modes[2] = {{0, 0x8}, {122, 0}};
  ASSERT_EQ(KHWRSetAttribute(&type, modes, 2, &cands), 0);
  for (int k = 0; k < 3; k++) {
    // The points go in one at a time and a stroke counts only once it is ended, so three bars
    // become three blocks.
    for (auto [x, y] : Bar(10 * k)) ASSERT_EQ(KHWRAddPoint(x, y), 0);
    ASSERT_EQ(KHWREndStroke(), 0);
  }
  uint16_t *result = nullptr;
  ASSERT_EQ(KHWRecognize(&result), 0);
  ASSERT_NE(result, nullptr);
  // cands goes in as 5 and holds 2 after recognition: the lists have 3, 2 and 3 entries, and a
  // string needs a candidate of its rank at every position.
  EXPECT_EQ(cands, 2);
  // The strings follow each other, each closed by a 0. The third candidates 7 and l do not appear,
  // because t has only one alternative.
  const std::vector<uint16_t> want = {'l', 't', 'i', 0, '1', 'f', 'j', 0};
  EXPECT_EQ(std::vector<uint16_t>(result, result + want.size()), want);
}

TEST_F(BlockTest, EveryAllocationFailedInTurn) {
  // The real span step is used here so that its own allocations are among those made to fail.
  g_blockSpan = BlockRecognizeSpan;
  ctx_.recMode |= 0x400000 | RM_DIGIT;
  std::vector<Stroke> s = {Bar(0), Box(20, 20), Dot(50, 38), Bar(200), Box(230, 25)};
  // k has no fixed upper end. The loop runs until a pass makes fewer than k allocations, which
  // means that each one has failed once; that last pass, with no failure, is checked for leaks
  // too.
  for (uint32_t k = 1;; k++) {
    const int32_t live = vrkAllocLive();
    vrkAllocFailAt(k);
    const uint32_t before = vrkAllocCount();
    Recognize(s);
    const bool reached = vrkAllocCount() - before >= k;
    vrkAllocFailAt(0);
    EXPECT_EQ(vrkAllocLive(), live) << "failure " << k;
    if (!reached) break;
  }
  // The matrix and its lists over many words, through the span step.
  g_blockSpan = FixedSpan;
  for (int k = 0; k < 5; k++) g_spans[{k, k}] = {{'l', 300, 0}};
  g_spans[{0, 1}] = {{'H', 400, 0}};
  const int32_t live = vrkAllocLive();
  // Each pass overwrites the same output, so even one block lost per word would show in the live
  // count at the end.
  for (int i = 0; i < 10000; i++) Recognize(s);
  EXPECT_EQ(vrkAllocLive(), live) << "no growth over many words";
}
