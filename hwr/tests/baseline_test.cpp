// Base-line post-processing: the offset-class and same-shape tables, the
// fit tests, the least-squares line against a floating-point fit, and the
// re-ranking of same-shape candidates in words.
#include "hwr/baseline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "hwr/alloc.h"
#include "hwr/nbest.h"

using namespace hwr;

namespace {

// The arguments follow the field order of KRECT, which puts right before bottom, and they are
// narrowed, so coordinates have to fit 16 bits. Edges are inclusive: top 10 with bottom 29 is 20
// high.
KRECT Box(int top, int left, int right, int bottom) {
  return KRECT{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(right),
               static_cast<int16_t>(bottom)};
}

// The best path of a word of single-block characters, each with its box
// and candidate list.
struct PathWord {
  // The path segments keep pointers to these lists, and form points into bounds and boxes. The
  // lists are therefore sized once in the constructor, and a PathWord must not be copied or have
  // its vectors resized afterwards.
  std::vector<RCRESULT> lists;
  std::vector<int16_t> bounds;
  std::vector<KRECT> boxes;
  CFORM form{};
  UDPATH paths[kMaxFoundPaths] = {};
  BSEGMENT *last = nullptr;

  PathWord(const std::vector<std::vector<std::pair<uint16_t, int>>> &cands,
           const std::vector<KRECT> &b)
      : lists(cands.size()), boxes(b) {
    // There is one bound more than there are characters, so three characters give 0, 1, 2, 3. form
    // takes the array's address only after this loop, because push_back may move the array.
    for (size_t i = 0; i <= cands.size(); i++) bounds.push_back(static_cast<int16_t>(i));
    form = CFORM{static_cast<int16_t>(cands.size()), bounds.data(), boxes.data()};
    for (size_t i = 0; i < cands.size(); i++) {
      lists[i].count = static_cast<int16_t>(cands[i].size());
      for (size_t k = 0; k < cands[i].size(); k++) {
        lists[i].cand[k] = RCCAND{cands[i][k].first,
                                  static_cast<int16_t>(cands[i][k].second),
                                  static_cast<uint16_t>(k + 1),
                                  b[i].top,
                                  b[i].left,
                                  b[i].right,
                                  b[i].bottom};
      }
      // Each insertion returns the new tail. The list is circular, so last->next is the first
      // segment once the loop is done, and that is where the path starts.
      last = WORD_InsertBSEGMENT(last, static_cast<int>(i), static_cast<int>(i), &lists[i]);
    }
    paths[0] = UDPATH{last->next, static_cast<int16_t>(cands.size()), 0};
  }
  ~PathWord() { WORD_FreeBSEGMENT(last); }

  // The post-processing changes the candidate lists in place, so tests look at lists after the
  // call. The tests below expect 1 for a path that was worked through and 0 for one that was given
  // up.
  int Run(uint32_t mode) {
    VRKRC ctx{};
    ctx.nCand = 10;
    ctx.recMode = mode;
    return ARPOST_BaseLinePostProcess(&ctx, paths, 1, &form);
  }
};

}  // namespace

TEST(OffsetTables, CountsOrderAndClasses) {
  const int offsets[] = {35, 32, 59, 22, 47};
  for (int t = 0; t < 5; t++) {
    EXPECT_EQ(kOffsetTables[t].count, offsets[t]) << "offset table " << t;
    for (int i = 1; i < kOffsetTables[t].count; i++) {
      // The comparison is strict, so a code listed twice in one table fails too.
      EXPECT_LT(kOffsetTables[t].rows[i - 1].code, kOffsetTables[t].rows[i].code);
    }
  }
  const int shapes[] = {112, 94, 23};
  for (int t = 0; t < 3; t++)
    EXPECT_EQ(kShapeTables[t].count, shapes[t]) << "same-shape table " << t;
  struct Case {
    uint16_t code;
    int cls;
  } cases[] = {{'a', 1},    {'g', 2},    {'j', 3},    {'t', 4},    {0xC0, 5},   {'0', 6},
               {'+', 8},    {',', 9},    {'.', 10},   {'_', 11},   {'~', 12},   {'-', 13},
               {'^', 14},   {'`', 15},   {'A', 0},    {0x0131, 1}, {0x03AE, 3}, {0x0419, 5},
               {0x045B, 1}, {0x0491, 0}, {0x3131, 0}, {0x03C9, 1}, {0x0162, 3}};
  for (const Case &c : cases)
    EXPECT_EQ(AOFFSET_GetOffsetOfCode(c.code), c.cls) << std::hex << c.code;
}

TEST(OffsetTables, BasePositions) {
  const KRECT box = Box(10, 0, 20, 29);  // h = 20, w = 20
  struct Case {
    uint16_t code;
    int y, body;
  } cases[] = {{'A', 29, 20}, {'a', 29, 40}, {'g', 19, 20}, {'j', 22, 13}, {'t', 29, 25},
               {'0', 34, 25}, {'+', 39, 40}, {',', 19, 60}, {'.', 19, 1},  {'_', 19, 30},
               {'-', 49, 30}, {'^', 57, 47}, {'`', 60, 50}};
  // With bottom 29 and height 20, 'a' keeps 29 as its base line and doubles the height to 40,
  // while 'g' lifts the base line by half the height to 19 and keeps 20. x is the middle of left 0
  // and right 20, whatever the code.
  for (const Case &c : cases) {
    BASEPOS p{};
    ASSERT_EQ(AOFFSET_GetBasePosition(c.code, &box, &p), 1);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.baseY, c.y) << c.code;
    EXPECT_EQ(p.bodyH, c.body) << c.code;
  }
  // This box is 5 high. The comma in the larger box gets three times the height, 60 for 20, but
  // here 21 is expected rather than 15, so the body height does not simply scale down with a small
  // box.
  const KRECT small = Box(10, 0, 4, 14);
  BASEPOS p{};
  AOFFSET_GetBasePosition(',', &small, &p);
  EXPECT_EQ(p.bodyH, 21);
  // Code 0 has no position. The return value tells this, so a caller has to check it before using
  // the record.
  EXPECT_EQ(AOFFSET_GetBasePosition(0, &box, &p), 0);
}

TEST(OffsetTables, FitTests) {
  VRKRC ctx{};
  ctx.recMode = 0x2C0;
  RCRESULT none{};
  // Base line 100, body height 40: X1 = 61, X2 = 41, X3 = 88.
  struct Case {
    uint16_t code, alt;
    KRECT box;
    // 0 means the alternative fits and 2 that it does not. The boxes sit close to each limit: for
    // c to C the limit is 100 + 4 * 61 = 344, so top 68 passes with 340 and top 70 fails with 350.
    // For C to c it is 100 + 2 * 41 = 222, met exactly by top 74 and missed by 73 with 219. For
    // the dash, 100 - 40 / 3 is 87, which the top must exceed.
    int result;
  } cases[] = {
      {'c', 'C', Box(68, 0, 20, 100), 0},                                      // 5T <= Y + 4 X1
      {'c', 'C', Box(70, 0, 20, 100), 2}, {'p', 'P', Box(70, 0, 20, 110), 0},  // 4T <= Y + 3 X1
      {'p', 'P', Box(71, 0, 20, 110), 2}, {'C', 'c', Box(74, 0, 20, 100), 0},  // 3T >= Y + 2 X1
      {'C', 'c', Box(73, 0, 20, 100), 2}, {'-', '_', Box(88, 0, 20, 88), 0},   // T > Y - H / 3
      {'-', '_', Box(87, 0, 20, 88), 2},  {'_', '-', Box(70, 0, 20, 87), 0},   // Bo <= Y - H / 3
      {'c', 'x', Box(68, 0, 20, 100), 2},                                      // no such row
  };
  for (const Case &c : cases) {
    EXPECT_EQ(AOFFSET_GetShiftMethod(&ctx, &none, c.code, c.alt, 40, 100, &c.box), c.result)
        << std::hex << c.code << ">" << c.alt << " top " << std::dec << c.box.top;
  }
  ctx.recMode = 0x80;
  // The same box gave 0 in the first case above, so only the mode can turn the answer into 2.
  const KRECT tall = Box(68, 0, 20, 100);
  EXPECT_EQ(AOFFSET_GetShiftMethod(&ctx, &none, 'c', 'C', 40, 100, &tall), 2)
      << "capitals not asked for";
}

TEST(OffsetTables, SameShapeIterationFollowsModeAndCandidates) {
  VRKRC ctx{};
  ctx.recMode = 0xC0;
  RCRESULT list{};
  list.count = 3;
  // The distances matter for the option tested below: the apostrophe lies 800 behind the slash,
  // far more than 80.
  list.cand[0] = RCCAND{'/', 100, 0, 0, 0, 0, 0};
  list.cand[1] = RCCAND{'\'', 900, 0, 0, 0, 0, 0};
  list.cand[2] = RCCAND{'e', 950, 0, 0, 0, 0, 0};
  EXPECT_EQ(AOFFSET_GetFirstSameShapeCode(&ctx, '/', &list), 0) << "symbols not asked for";
  ctx.recMode = 0x2C0;
  EXPECT_EQ(AOFFSET_GetFirstSameShapeCode(&ctx, '/', &list), '\'') << "comma is not in the list";
  // The next-code call takes no position, so it carries on from the preceding first-code call and
  // has to follow it for the same code.
  EXPECT_EQ(AOFFSET_GetNextSameShapeCode(&ctx, '/', &list), 0);
  ctx.option = 0x8;
  EXPECT_EQ(AOFFSET_GetFirstSameShapeCode(&ctx, '/', &list), 0)
      << "beyond the close-candidate limit 80";
  ctx.option = 0;
  EXPECT_EQ(AOFFSET_GetNumSameShapeCode(&ctx, 'l', &list), 2)
      << "l: the small letters share a class, the apostrophe has its own";
  // The only change for c is the mode: without the capitals its partner C does not count, and
  // nothing is left.
  ctx.recMode = 0x80;
  EXPECT_EQ(AOFFSET_GetNumSameShapeCode(&ctx, 'c', &list), 0);
}

TEST(BaseLineFit, MatchesFloatingPointLeastSquares) {
  std::mt19937 rng(142);
  // The seed is fixed, so a failing trial number can be run again. Odd trials spread the points
  // widely to reach the scaled branch, and even trials use narrow steps.
  for (int trial = 0; trial < 500; trial++) {
    const int m = 2 + static_cast<int>(rng() % 12);
    const bool wide = trial % 2 == 1;
    std::vector<int16_t> xs, ys;
    const double slope = (static_cast<int>(rng() % 41) - 20) / 100.0;
    int x = static_cast<int>(rng() % 100);
    for (int i = 0; i < m; i++) {
      // Each step is at least 5, so the x values rise strictly. The code below relies on this: the
      // first and last points are the x extent, and the divisor of the slope cannot be zero.
      x += 5 + static_cast<int>(rng() % (wide ? 120 : 15));
      xs.push_back(static_cast<int16_t>(x));
      ys.push_back(static_cast<int16_t>(300 + slope * x + static_cast<int>(rng() % 7) - 3));
    }
    // The three numbers are the coefficients of line[0] * x + line[1] * y + line[2] = 0, hence the
    // check that line[1] is not zero before y is solved for.
    int32_t line[3];
    ARPOST_FitBaseLine(xs.data(), ys.data(), m, line);
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < m; i++)
      sx += xs[i], sy += ys[i], sxx += 1.0 * xs[i] * xs[i], sxy += 1.0 * xs[i] * ys[i];
    const double b = (m * sxy - sx * sy) / (m * sxx - sx * sx);
    const double a = (sy - b * sx) / m;
    ASSERT_NE(line[1], 0);
    // The same fit in floating point on the scaled points with their
    // integer means: the integer line may differ by its own truncations.
    const int minX = xs[0], maxX = xs[m - 1];
    const int minY = *std::min_element(ys.begin(), ys.end()),
              maxY = *std::max_element(ys.begin(), ys.end());
    const int w = maxX - minX + 1, v = maxY - minY + 1;
    // Small extents stay unscaled. Otherwise the longer side is brought to about 200: a width of
    // 601 gives scale 300, and the last offset 600 becomes 600 * 100 / 300 = 200.
    const int scale = (w <= 200 && v <= 200) ? 100 : std::max(w, v) / 2;
    double qx = 0, qy = 0, qxx = 0, qxy = 0;
    for (int i = 0; i < m; i++) {
      // The division is done in integers before the conversion to double. Dividing as doubles
      // would lose the truncation that this reference has to share with the tested code.
      const double x1 = (xs[i] - minX) * 100 / scale, y1 = (ys[i] - minY) * 100 / scale;
      qx += x1, qy += y1, qxx += x1 * x1, qxy += x1 * y1;
    }
    const double mx = std::floor(qx / m), my = std::floor(qy / m);
    const double fa = qxy - m * mx * my, fb = m * mx * mx - qxx;
    // Multiplying the scaled equation by scale / 100 and moving the origin back to minX and minY
    // leaves fa and fb as they are, so only the constant term changes.
    const double fk = scale * (my * qxx - mx * qxy) / 100 - fa * minX - fb * minY;
    // Against the exact least-squares line the integer means cost up to a
    // tenth of the slope range; a wrong sign or term costs far more.
    const double unit = scale / 100.0;
    for (int x2 : {minX, (minX + maxX) / 2, maxX}) {
      const double got = (-static_cast<double>(line[0]) * x2 - line[2]) / line[1];
      // This bound is tight because both lines use the same truncated points and means. The next
      // one, against the exact fit, is loose and grows with the scale: 30 units unscaled, 90 at
      // scale 300.
      EXPECT_NEAR(got, (-fa * x2 - fk) / fb, 1.0) << "trial " << trial << " m " << m;
      EXPECT_NEAR(got, a + b * x2, unit * 30) << "trial " << trial << " m " << m;
    }
  }
}

TEST(BaseLinePost, TallSmallLetterBecomesCapital) {
  // The c is 41 high on the same bottom line as an a of 21, too tall for a small letter. C is not
  // among its candidates, so it has to be inserted, which takes the count from 2 to 3.
  PathWord w({{{'c', 100}, {'e', 300}}, {{'a', 120}}, {{'t', 90}}},
             {Box(20, 0, 20, 60), Box(40, 30, 50, 60), Box(20, 60, 70, 60)});
  EXPECT_EQ(w.Run(0xC0), 1);
  EXPECT_EQ(w.lists[0].cand[0].code, 'C');
  EXPECT_EQ(w.lists[0].cand[0].dist, 100) << "keeps the old first distance";
  EXPECT_EQ(w.lists[0].cand[1].code, 'c');
  EXPECT_EQ(w.lists[0].count, 3);
  EXPECT_EQ(w.lists[1].cand[0].code, 'a');

  // Only the top of the c differs from the word above: at 40 it is as high as the a.
  PathWord low({{{'c', 100}, {'e', 300}}, {{'a', 120}}, {{'t', 90}}},
               {Box(40, 0, 20, 60), Box(40, 30, 50, 60), Box(20, 60, 70, 60)});
  low.Run(0xC0);
  EXPECT_EQ(low.lists[0].cand[0].code, 'c') << "a small c stays small";
}

TEST(BaseLinePost, SingleClassWordsAndLongPathsStay) {
  // The u is 41 high between two n of 21, yet it stays first, and its candidate U keeps distance
  // 200.
  PathWord nun({{{'n', 100}}, {{'u', 100}, {'U', 200}}, {{'n', 100}}},
               {Box(40, 0, 20, 60), Box(20, 30, 50, 60), Box(40, 60, 80, 60)});
  EXPECT_EQ(nun.Run(0x80), 1);
  EXPECT_EQ(nun.lists[1].cand[0].code, 'u');
  EXPECT_EQ(nun.lists[1].cand[1].dist, 200);

  // At 21 characters the path is refused as a whole, so the return value is 0 and the list is
  // untouched.
  std::vector<std::vector<std::pair<uint16_t, int>>> cands(21, {{'c', 100}});
  std::vector<KRECT> boxes;
  for (int i = 0; i < 21; i++) boxes.push_back(Box(0, 30 * i, 30 * i + 20, 60));
  PathWord longer(cands, boxes);
  EXPECT_EQ(longer.Run(0xC0), 0);
  EXPECT_EQ(longer.lists[0].cand[0].code, 'c');
}

TEST(BaseLinePost, HighStrokeMarksTheApostropheClass) {
  // The second box ends at 20, well above the a that starts at 40. The slash and the l each pay 25
  // for that while the apostrophe pays nothing, but 125 is still less than 150, so the order
  // stays.
  PathWord w({{{'a', 120}}, {{'/', 100}, {'\'', 150}, {'l', 200}}},
             {Box(40, 0, 20, 60), Box(10, 30, 34, 20)});
  EXPECT_EQ(w.Run(0x2C0), 1);
  const RCRESULT &l = w.lists[1];
  EXPECT_EQ(l.cand[0].code, '/');
  EXPECT_EQ(l.cand[0].dist, 125);
  EXPECT_EQ(l.cand[1].code, '\'');
  EXPECT_EQ(l.cand[1].dist, 150);
  EXPECT_EQ(l.cand[2].dist, 225);
}

TEST(BaseLinePost, AmbiguityTests) {
  UDPATH paths[1] = {{nullptr, 2, 0}};
  auto rec = [](int cls, int x, int y, int h) {
    return BASEPOS{cls, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(h)};
  };
  struct Case {
    // A record left as {} counts as absent. Class 0 alone does not mark it, since real records
    // here have class 0 too.
    std::vector<BASEPOS> records;  // 2 rows of 2
    int pos, size;
  } cases[] = {
      // No row settles anything.
      {{rec(1, 5, 60, 40), rec(0, 5, 61, 20), rec(1, 30, 60, 40), rec(0, 31, 70, 20)}, 1, 1},
      // The first row's records share the position, the second's the height.
      {{rec(1, 5, 60, 40), rec(0, 5, 60, 20), rec(1, 30, 60, 40), rec(0, 31, 70, 40)}, 0, 0},
      // A row with a single record settles both.
      {{rec(1, 5, 60, 40), {}, rec(1, 30, 60, 40), rec(0, 31, 70, 20)}, 0, 0},
      // A row without records is skipped.
      {{{}, {}, rec(1, 30, 60, 40), rec(0, 31, 70, 20)}, 1, 1},
  };
  // Both tests start from ambiguous and look for one row that settles the matter: equal y values
  // for the position, equal heights for the size. In the second case row one has 60 and 60, and
  // row two has heights 40 and 40.
  for (const Case &c : cases) {
    EXPECT_EQ(ARPOST_HasPosAmbiguity(paths, c.records.data(), 2), c.pos);
    EXPECT_EQ(ARPOST_HasSizeAmbiguity(paths, c.records.data(), 2), c.size);
  }
  // seg is the number of characters in the path. With none there are no rows to read, so the null
  // records are not touched and the answer stays ambiguous.
  paths[0].seg = 0;
  EXPECT_EQ(ARPOST_HasPosAmbiguity(paths, nullptr, 2), 1);
}

TEST(BaseLinePost, AllocationFailureLeavesListsAlone) {
  PathWord w({{{'c', 100}}, {{'a', 120}}, {{'t', 90}}},
             {Box(20, 0, 20, 60), Box(40, 30, 50, 60), Box(20, 60, 70, 60)});
  // The failure is armed only after the word is built, so it hits the post-processing and not the
  // segments of the path. With these boxes the c would otherwise become C, as in the first test of
  // this group.
  vrkAllocFailAt(1);
  EXPECT_EQ(w.Run(0xC0), 0);
  vrkAllocFailAt(0);
  EXPECT_EQ(w.lists[0].cand[0].code, 'c');
}
