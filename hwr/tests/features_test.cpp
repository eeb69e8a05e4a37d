// Engine data and stroke features of one character.
#include "hwr/features.h"

#include <gtest/gtest.h>

#include "ink_builder.h"

using namespace hwr;

namespace {

// Takes small inks through the first steps of recognition: raw points become engine data with
// boxes, and engine data becomes stroke records of up to twelve points in a common frame. Build
// runs both steps for a test, and Ctx supplies the mode bits that decide whether dots are
// accepted. Other tests fill stroke records by hand to check the class mask, turn counts and body
// extraction without going through the ink. The last one resamples an ink directly.
VRKRC Ctx(uint32_t recMode) {
  VRKRC c{};
  c.nCand = 10;
  c.recMode = recMode;
  return c;
}

struct Built {
  int ok;
  ENGDATA eng;
  STROKEFET fet[6];
};

// Returns the same static record on each call, so a pointer from an earlier Build shows the newest
// ink; read one result before building the next. The record is zeroed first, and when Ink2engData
// refuses the ink the features stay zero.
Built *Build(const std::vector<Stroke> &strokes, uint32_t recMode = 0xC8) {
  static Built b;
  b = Built{};
  INKC ink = MakeInkC(strokes);
  VRKRC ctx = Ctx(recMode);
  b.ok = Ink2engData(&ctx, &ink, &b.eng);
  if (b.ok) GetFeature(&b.eng, b.fet);
  return &b;
}

// The limits are tested on both sides: six strokes pass and seven do not, 498 points pass and 499
// do not. Six is also the number of stroke records in Built.
TEST(EngData, RefusesLargeInks) {
  EXPECT_EQ(Build(std::vector<Stroke>(7, Line(0, 0, 5, 5, 4)))->ok, 0);
  EXPECT_EQ(Build(std::vector<Stroke>(6, Line(0, 0, 5, 5, 4)))->ok, 1);
  EXPECT_EQ(Build({Line(0, 0, 1, 1, 499)})->ok, 0);
  EXPECT_EQ(Build({Line(0, 0, 1, 1, 498)})->ok, 1);
  EXPECT_EQ(Build({})->ok, 0);
}

TEST(EngData, DotsAreRefusedOnlyInLetterMode) {
  std::vector<Stroke> dots = {{{10, 10}, {12, 11}}, {{30, 10}}};
  EXPECT_EQ(Build(dots, 0xC8)->ok, 0);
  EXPECT_EQ(Build(dots, 0x2C8)->ok, 1);      // symbols selected
  EXPECT_EQ(Build(dots, 0x20000C8)->ok, 1);  // second symbol class
  EXPECT_EQ(Build(dots, 0x108)->ok, 1);      // digits only
  // One stroke longer than a dot is enough for letter mode to accept the ink.
  std::vector<Stroke> dotAndLine = {{{10, 10}}, Line(0, 20, 10, 0, 5)};
  EXPECT_EQ(Build(dotAndLine, 0xC8)->ok, 1);
}

// The second stroke runs from y 180 to 180 + 8 * 10 = 260. The joint box is therefore 40 wide and
// 80 high, its size is the longer side, 80, and its centre x is (100 + 140) / 2 = 120.
TEST(EngData, Boxes) {
  Built *b = Build({Line(100, 200, 10, 0, 5), Line(120, 180, 0, 10, 9)});
  ASSERT_EQ(b->ok, 1);
  const ENGBOX &s0 = b->eng.stroke[0].box;
  EXPECT_EQ(s0.left, 100);
  EXPECT_EQ(s0.right, 140);
  EXPECT_EQ(s0.height, 1);  // at least 1
  EXPECT_EQ(s0.size, 40);
  const ENGBOX &all = b->eng.box;
  EXPECT_EQ(all.left, 100);
  EXPECT_EQ(all.top, 180);
  EXPECT_EQ(all.right, 140);
  EXPECT_EQ(all.bottom, 260);
  EXPECT_EQ(all.cx, 120);
  EXPECT_EQ(all.size, 80);
}

// The shorter side is centred, not stretched: with no width at all, x lands on 50, the middle of
// the frame.
TEST(Features, LongerSideSpansTheFrame) {
  Built *b = Build({Line(100, 200, 0, 10, 21)});  // vertical, 200 tall, 0 wide
  ASSERT_EQ(b->ok, 1);
  EXPECT_EQ(b->fet[0].points[0].y, 0);
  EXPECT_EQ(b->fet[0].points[11].y, 100);
  EXPECT_EQ(b->fet[0].points[5].x, 50);
}

TEST(Features, DirectionCodes) {
  struct Case {
    Stroke stroke;
    int code;
  } cases[] = {
      {Line(0, 50, 10, 0, 11), 0},     // left to right
      {Line(100, 50, -10, 0, 11), 2},  // right to left
      {Line(50, 0, 0, 10, 11), 3},     // downwards
      {Line(50, 100, 0, -10, 11), 1},  // upwards
  };
  for (const Case &c : cases) {
    Built *b = Build({c.stroke});
    ASSERT_EQ(b->ok, 1);
    EXPECT_EQ(GetDirS2E(&b->fet[0]), c.code);
    // The direction owns the top four bits of the mask, one bit for each code.
    EXPECT_EQ(b->fet[0].mask & 0xF000, _unBitOp[c.code]);
  }
}

TEST(Features, MaskOfTheSquareRootTemplate) {
  STROKEFET f = MakeFet({{10, 52},
                         {26, 52},
                         {32, 66},
                         {37, 82},
                         {44, 100},
                         {51, 84},
                         {57, 68},
                         {65, 53},
                         {71, 39},
                         {76, 25},
                         {83, 10},
                         {87, 0}});
  // Four groups of four bits, one bit set in each: direction, start position, end position,
  // downward runs. Here y falls and rises again around one downward run, so the last group gets
  // bucket 0 and the mask ends in 8.
  const uint16_t mask =
      static_cast<uint16_t>(_unBitOp[GetDirS2E(&f)] | _unBitOp[4 + GetPosSpt(&f)] |
                            _unBitOp[8 + GetPosEpt(&f)] | _unBitOp[12 + GetNumDown(&f)]);
  EXPECT_EQ(mask, 0x8428);
  // Both position groups start full and the outer two already hold their final values. The
  // expected result shows that the position bits are replaced, not merely added to.
  f.mask = 0x8FF8;
  CalcPositionPreclass(&f);
  EXPECT_EQ(f.mask, 0x8428);
}

// The bucket is the run count less one, but not below 0, so no run and one run share bucket 0.
// Flat steps start no run: in the third case the rises to 50, 50, 50 and 10 make four runs, bucket
// 3, the last bit of its group.
TEST(Features, DownwardRunBuckets) {
  struct Case {
    std::vector<int> ys;
    int runs, bucket;
  } cases[] = {
      {{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}, 1, 0},
      {{0, 50, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0}, 2, 1},
      {{0, 50, 0, 50, 0, 50, 0, 0, 0, 0, 0, 10}, 4, 3},
      {{50, 40, 30, 20, 10, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
  };
  for (const Case &c : cases) {
    std::vector<std::pair<int, int>> pts;
    for (size_t i = 0; i < c.ys.size(); i++) pts.emplace_back(static_cast<int>(i) * 5, c.ys[i]);
    STROKEFET f = MakeFet(pts);
    EXPECT_EQ(NumDownStroke(&f, 0, 12), c.runs);
    EXPECT_EQ(GetNumDown(&f), c.bucket);
  }
}

TEST(Features, OnePointStroke) {
  Built *b = Build({Line(0, 0, 10, 10, 8), {{40, 40}}}, 0x2C8);
  ASSERT_EQ(b->ok, 1);
  // Two bytes for each point: twelve points make 24, and a single point makes 2.
  EXPECT_EQ(b->fet[0].pointBytes, 24);
  EXPECT_EQ(b->fet[1].pointBytes, 2);
  EXPECT_EQ(IsShortStroke(b->fet, 1), 1);
  EXPECT_EQ(IsShortStroke(b->fet, 0), 0);
}

TEST(Features, TurnsAndStraightness) {
  STROKEFET v = MakeFet({{0, 0},
                         {10, 20},
                         {20, 40},
                         {30, 60},
                         {40, 80},
                         {50, 100},
                         {60, 80},
                         {70, 60},
                         {80, 40},
                         {90, 20},
                         {95, 10},
                         {100, 0}});
  EXPECT_EQ(GetYTurnCount(&v), 1);
  EXPECT_EQ(IsStraightLineX(&v, 5), 0);
  STROKEFET slope = DiagonalFet();
  EXPECT_EQ(GetYTurnCount(&slope), 0);
  EXPECT_EQ(IsStraightLineX(&slope, 5), 1);
  EXPECT_EQ(IsStraightLineY(&slope, 5), 1);
  // Cuts the record to one point while the other eleven stay in the array.
  slope.pointBytes = 2;
  EXPECT_EQ(GetYTurnCount(&slope), 0);
}

TEST(Features, FetSizeNormalize) {
  // The expected values fit the field order top, left, right, bottom. The 50 rows are centred in
  // the 100 of the frame, so the top row, y 10, moves to (100 - 50) / 2 = 25. For the tall box the
  // margin (100 - 25) / 2 is cut to 37.
  KRECT wide{10, 0, 99, 59};  // 100 wide, 50 high
  KPOINTB p = FetSizeNormalize(&wide, KPOINTB{99, 10});
  EXPECT_EQ(p.x, 99);
  EXPECT_EQ(p.y, 25);
  KRECT tall{0, 0, 24, 99};
  p = FetSizeNormalize(&tall, KPOINTB{0, 99});
  EXPECT_EQ(p.x, 37);
  EXPECT_EQ(p.y, 99);
}

// The last two arguments are the first and last stroke to remove, both included. What is left is
// scaled anew to a frame ending at 99, so x 100 becomes 99. Removing every stroke, a reversed or
// outside range, null input and more than six strokes all return 0.
TEST(Features, ExtractBodyRemovesTheNamedStrokes) {
  STROKEFET fet[3] = {MakeFet({{0, 0}, {0, 100}}), MakeFet({{50, 0}, {50, 10}}),
                      MakeFet({{100, 0}, {100, 100}})};
  for (auto &f : fet) f.pointBytes = 4;
  STROKEFET out[6];
  EXPECT_EQ(ExtractBodyFet(fet, 3, out, 1, 1), 2);
  EXPECT_EQ(out[0].points[0].x, 0);
  EXPECT_EQ(out[1].points[0].x, 99);
  EXPECT_EQ(ExtractBodyFet(fet, 3, out, 0, 2), 0);
  EXPECT_EQ(ExtractBodyFet(fet, 3, out, 2, 1), 0);
  EXPECT_EQ(ExtractBodyFet(fet, 3, out, 3, 3), 0);
  EXPECT_EQ(ExtractBodyFet(nullptr, 3, out, 0, 0), 0);
  EXPECT_EQ(ExtractBodyFet(fet, 7, out, 0, 0), 0);
}

// The line's x runs from 100 to 277, so its centre, 188.5, becomes 188. That leaves 88 on the left
// and 89 on the right, which is why the first point lands on 1 while the last reaches 100.
TEST(Features, ResampleInkToTwentyFourPoints) {
  INKC ink = MakeInkC({Line(100, 100, 3, 1, 60)});
  VRKRC ctx = Ctx(0xC8);
  ENGDATA *e = new ENGDATA{};
  ASSERT_EQ(ResampleInk(&ctx, &ink, e, 24), 1);
  EXPECT_EQ(e->stroke[0].nPoint, 24);
  EXPECT_EQ(e->stroke[0].points[0].x, 1);  // the centre is truncated
  EXPECT_EQ(e->stroke[0].points[23].x, 100);
  EXPECT_EQ(ResampleInk(&ctx, &ink, e, 25), 0);
  delete e;
}

}  // namespace
