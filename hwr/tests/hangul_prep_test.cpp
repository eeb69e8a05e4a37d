// Hangul preprocessing: the angle helpers, scaling into the frame, kept
// points, hooks, equal-interval resampling and segment types, jamo frames.
#include "hwr/hangul_prep.h"
#include "hwr/sentence.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "hwr/hangul_angles.h"
#include "ink_builder.h"
#include "jamo_fixture.h"

namespace hwr {
namespace {

VRKRC Mode(uint32_t recMode) {
  VRKRC rc{};
  rc.nCand = 10;
  rc.recMode = recMode;
  return rc;
}

// The kept or resampled points of stroke k of a record.
Pts StrokePoints(const PREPDATA &d, int k) {
  Pts out;
  for (int i = d.strokeStart[k]; i < d.strokeStart[k + 1]; i++) {
    out.emplace_back(d.points[i].x, d.points[i].y);
  }
  return out;
}

TEST(HangulAngles, DirectionsAndTurns) {
  const struct {
    int qx, qy, angle;
  } rows[] = {{10, 0, 0},    {0, -10, 90},  {-10, 0, 180},  {0, 10, 270},
              {10, -10, 45}, {10, 10, 315}, {-10, -3, 165}, {0, 0, 270}};
  for (const auto &r : rows) {
    const KPOINTB p{20, 20}, q{static_cast<uint8_t>(20 + r.qx), static_cast<uint8_t>(20 + r.qy)};
    const KPOINT p16{200, 200},
        q16{static_cast<int16_t>(200 + 10 * r.qx), static_cast<int16_t>(200 + 10 * r.qy)};
    EXPECT_EQ(PAIR_TwoPtAngle(&p, &q, 1), r.angle) << r.qx << "," << r.qy;
    EXPECT_EQ(PAIR_TwoPtAngle(&p16, &q16, 2), r.angle) << r.qx << "," << r.qy;
  }
  const KPOINTB a{0, 0}, b{10, 0};
  EXPECT_EQ(PAIR_TwoPtAngle(&a, &b, 3), 270);
  const KPOINTB o{10, 10}, right{20, 10}, below{10, 20}, up{10, 0};
  EXPECT_EQ(PAIR_DirectionAngle(&below, &o, &right), 90);  // arrivals from below and from the right
  EXPECT_EQ(PAIR_DirectionAngle(&right, &o, &below), 270);
  EXPECT_EQ(PAIR_ThreePtAngleB(&a, &b, &b), 0);
  const KPOINTB c{10, 0}, d{20, 0}, left{0, 0};
  EXPECT_EQ(PAIR_ThreePtAngleB(&left, &c, &d), 0);
  EXPECT_EQ(PAIR_ThreePtAngleB(&up, &o, &right), 90);
}

TEST(HangulAngles, BetweenAngleAtACorner) {
  // A stroke going right, then turning down at point 10.
  Stroke s = Line(0, 20, 2, 0, 11);
  for (int i = 1; i <= 8; i++) s.emplace_back(20, 20 + 2 * i);
  INKC ink = MakeInkC({s});
  EXPECT_EQ(PAIR_BetweenAngle(&ink, 0, 10), 90);
  EXPECT_EQ(PAIR_BetweenAngle(&ink, 0, 0), 0);   // no point behind
  EXPECT_EQ(PAIR_BetweenAngle(&ink, 1, 10), 0);  // no such stroke
}

TEST(HangulPrep, NormalisationByMode) {
  // One slightly slanted vertical stroke, 5 wide and 100 high.
  Stroke s;
  for (int i = 0; i < 100; i++) s.emplace_back(100 + i / 20, 50 + i);
  INKC lone = MakeInkC({s}), other = MakeInkC({s});
  const VRKRC loneMode = Mode(0x10000000), syllable = Mode(0x10);
  ASSERT_EQ(PREP_Preprocessing(&loneMode, &lone), 1);
  EXPECT_EQ(_udPrepData.aspect, 0);
  EXPECT_EQ(lone.points[99].x, 4 * 72 / 100);
  EXPECT_EQ(lone.points[99].y, 99 * 72 / 100);
  ASSERT_EQ(PREP_Preprocessing(&syllable, &other), 1);
  EXPECT_EQ(_udPrepData.aspect, 100 * 100 / 5);
  EXPECT_EQ(other.points[99].x, 4 * 72 / 5);
  EXPECT_EQ(other.points[99].y, 71);
  EXPECT_EQ(_cMinWLength, 7);  // 288 / 5 held within 4..7
  EXPECT_EQ(_cMinHLength, 4);
  EXPECT_EQ(_pudNormal, &other);
}

TEST(HangulPrep, KeptPointsOfSimpleStrokes) {
  const VRKRC rc = Mode(0x10);
  // A dot, a horizontal stroke with a tremor of 3, a vertical line.
  Stroke tremor;
  for (int i = 0; i <= 35; i++) tremor.emplace_back(2 * i, 30 + (i % 2) * 3);
  INKC ink = MakeInkC({{{10, 60}}, tremor, Line(35, 0, 0, 1, 72), {{40, 40}, {60, 40}}});
  ASSERT_EQ(PREP_Preprocessing(&rc, &ink), 1);
  ASSERT_EQ(_udPrepData.nStroke, 4);
  EXPECT_EQ(StrokePoints(_udPrepData, 0), (Pts{{10, 60}, {10, 60}}));
  EXPECT_EQ(StrokePoints(_udPrepData, 1), (Pts{{0, 30}, {70, 33}}));
  EXPECT_EQ(StrokePoints(_udPrepData, 2), (Pts{{35, 0}, {35, 71}}));
  EXPECT_EQ(StrokePoints(_udPrepData, 3), (Pts{{40, 40}, {60, 40}}));
  EXPECT_EQ(_udPrepData.nPoint, 8);
  EXPECT_EQ(_udPrepData.inkIndex[3], 1 + 35);  // the tremor's last ink point
}

TEST(HangulPrep, CornerAndBulgeAreKept) {
  const VRKRC rc = Mode(0x10);
  // ㄱ: right, then down (x scaled by 72 / 69); and an L that never
  // reverses in x or y, whose corner only the bulge search keeps.
  Stroke corner = Line(0, 0, 4, 0, 18);
  for (int i = 1; i <= 18; i++) corner.emplace_back(68, 4 * i);
  Stroke arc;
  for (int i = 0; i <= 20; i++)
    arc.emplace_back(i < 10 ? 10 : 10 + 2 * (i - 10), 40 + (i < 10 ? 2 * i : 20));
  INKC ink = MakeInkC({corner, arc});
  ASSERT_EQ(PREP_Preprocessing(&rc, &ink), 1);
  EXPECT_EQ(StrokePoints(_udPrepData, 0), (Pts{{0, 0}, {70, 0}, {70, 71}}));
  const Pts a = StrokePoints(_udPrepData, 1);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[1].first, ink.points[ink.strokeStart[1] + 10].x);
}

TEST(HangulPrep, Bulge) {
  const KPOINT chord[] = {{0, 0}, {50, 17}, {100, 0}};
  const KPOINT flat[] = {{0, 0}, {50, 16}, {100, 0}};
  EXPECT_EQ(PREP_GetMiddlePoint(chord, 0, 2), 1);  // 17 % of the chord
  EXPECT_EQ(PREP_GetMiddlePoint(flat, 0, 2), 0);
  EXPECT_EQ(PREP_GetMiddlePoint(chord, 0, 1), 0);  // nothing between
}

TEST(HangulPrep, Hooks) {
  const struct {
    const char *name;
    std::vector<Pts> in, out;
  } rows[] = {
      {"start hook before a rightward bar",
       {{{14, 12}, {10, 10}, {60, 10}, {60, 60}}},
       {{{10, 10}, {60, 10}, {60, 60}}}},
      {"end hook after a rightward bar", {{{10, 10}, {60, 10}, {55, 11}}}, {{{10, 10}, {60, 10}}}},
      {"a corner is no hook", {{{10, 10}, {60, 10}, {60, 60}}}, {{{10, 10}, {60, 10}, {60, 60}}}},
      {"two points are never tested",
       {{{14, 12}, {10, 10}}, {{5, 5}, {50, 5}, {45, 6}}},
       {{{14, 12}, {10, 10}}, {{5, 5}, {50, 5}}}},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    PREPDATA d = MakePrep(r.in);
    PREP_RemoveHook(&d);
    ASSERT_EQ(d.nStroke, r.out.size());
    int n = 0;
    for (size_t k = 0; k < r.out.size(); k++) {
      EXPECT_EQ(StrokePoints(d, static_cast<int>(k)), r.out[k]);
      n += static_cast<int>(r.out[k].size());
    }
    EXPECT_EQ(d.nPoint, n);
  }
}

TEST(HangulPrep, OverflowAndBadInkFail) {
  const VRKRC rc = Mode(0x10);
  // One stroke reversing in x at every point reaches 100 turns.
  Stroke zig;
  for (int i = 0; i < 120; i++) zig.emplace_back(i % 2 ? 30 : 0, i);
  INKC turns = MakeInkC({zig});
  EXPECT_EQ(PREP_Preprocessing(&rc, &turns), 0);
  // Three strokes of 40 turns each keep more than 100 points.
  Stroke part;
  for (int i = 0; i < 40; i++) part.emplace_back(i % 2 ? 30 : 0, 3 * i);
  INKC kept = MakeInkC({part, part, part});
  EXPECT_EQ(PREP_Preprocessing(&rc, &kept), 0);
  INKC none{};
  EXPECT_EQ(PREP_Preprocessing(&rc, &none), 0);
  INKC empty = MakeInkC({{{1, 1}, {5, 5}}, {{9, 9}}});
  empty.strokeStart[1] = 0;  // a stroke without points
  EXPECT_EQ(PREP_Preprocessing(&rc, &empty), 0);
}

TEST(HangulPrep, ResamplingFillsLongPieces) {
  // Kept points 20 apart on an ink that has a point at every unit.
  INKC ink = MakeInkC({Line(10, 30, 1, 0, 21)});
  PREPDATA kept{};
  kept.nStroke = 1;
  kept.nPoint = 2;
  kept.strokeStart[1] = 2;
  kept.points[0] = {10, 30};
  kept.points[1] = {30, 30};
  kept.inkIndex[1] = 20;
  PREPDATA out;
  ASSERT_EQ(PREP_SameIntervalSampling(&ink, &kept, &out), 1);
  EXPECT_EQ(StrokePoints(out, 0), (Pts{{10, 30}, {19, 30}, {30, 30}}));
  EXPECT_EQ(out.inkIndex[1], 9);
  EXPECT_EQ(out.segType[0], kSegHoriz);
  EXPECT_EQ(out.segType[2], kSegNone);
}

TEST(HangulPrep, ResamplingSkipsAndMergesClosePoints) {
  INKC ink = MakeInkC({Line(0, 0, 1, 1, 40)});
  // Points 3 apart: every second one survives; the last replaces one close to it.
  PREPDATA kept = MakePrep({{{0, 0}, {3, 3}, {6, 6}, {9, 9}, {12, 12}, {14, 14}}});
  PREPDATA out;
  ASSERT_EQ(PREP_SameIntervalSampling(&ink, &kept, &out), 1);
  EXPECT_EQ(StrokePoints(out, 0), (Pts{{0, 0}, {6, 6}, {14, 14}}));
}

TEST(HangulPrep, SegmentTypes) {
  PREPDATA d = MakePrep({{{0, 0}, {10, 0}, {10, 10}, {8, 11}},
                         {{0, 0}, {10, 2}},
                         {{0, 0}, {2, 10}},
                         {{10, 10}, {20, 16}},
                         {{60, 10}, {70, 16}}});
  PREP_SetSegmentType(&d);
  const uint8_t expected[] = {kSegHoriz, kSegVert, kSegNone,  kSegNone, kSegHoriz, kSegNone,
                              kSegVert,  kSegNone, kSegSlant, kSegNone, kSegHoriz, kSegNone};
  for (int i = 0; i < d.nPoint; i++) EXPECT_EQ(d.segType[i], expected[i]) << i;
}

TEST(HangulPrep, JamoRecords) {
  // A thin vertical vowel keeps its proportions: 42 / h on both axes.
  PREPDATA d = MakePrep({{{30, 10}, {32, 40}}, {{50, 20}, {60, 20}}});
  JASODATA j{};
  j.kind = kJasoVertVowel;
  ASSERT_EQ(PREP_NormalizeJaso(&d, 0, 1, &j), 1);
  EXPECT_EQ(_cJasoWidth, 3);
  EXPECT_EQ(_cJasoHeight, 31);
  EXPECT_EQ(j.points[1].x, 2 * 42 / 31);
  EXPECT_EQ(j.points[1].y, 30 * 42 / 31);
  // Any other jamo fills its frame.
  j.kind = kJasoFinal;
  ASSERT_EQ(PREP_NormalizeJaso(&d, 0, 2, &j), 1);
  EXPECT_EQ(j.nStroke, 2);
  EXPECT_EQ(j.strokeStart[1], 2);
  EXPECT_EQ(j.points[3].x, 30 * 42 / 31);
  EXPECT_EQ(j.points[0].y, 0);
  j.kind = kJasoVowel;  // no frame of its own
  EXPECT_EQ(PREP_NormalizeJaso(&d, 0, 1, &j), 0);

  // The first n resampled points as an initial.
  ASSERT_EQ(PREP_CopyChosungSameInterval(&d, 3, &j), 1);
  EXPECT_EQ(j.kind, kJasoInitial);
  EXPECT_EQ(j.nStroke, 2);
  EXPECT_EQ(j.strokeStart[2], 3);
  EXPECT_EQ(PREP_CopyChosungSameInterval(&d, 0, &j), 0);
  EXPECT_EQ(PREP_CopyChosungSameInterval(&d, 41, &j), 0);

  // Jamo resampling holds at most 40 points.
  INKC ink = MakeInkC({Line(0, 0, 1, 0, 72), Line(0, 10, 1, 0, 72)});
  PREPDATA longStrokes = MakePrep({{{0, 0}, {71, 0}}, {{0, 10}, {71, 10}}});
  longStrokes.inkIndex[1] = 71;
  longStrokes.inkIndex[2] = 72;
  longStrokes.inkIndex[3] = 143;
  JASODATA jamo{};
  ASSERT_EQ(PREP_SameIntervalJasoSampling(&ink, &longStrokes, 1, 2, &jamo), 1);
  EXPECT_EQ(jamo.nStroke, 1);
  EXPECT_EQ(jamo.nPoint, 9);
  EXPECT_EQ(jamo.segType[0], kSegHoriz);
  PREPDATA many = MakePrep({{{0, 0}, {71, 0}},
                            {{0, 10}, {71, 10}},
                            {{0, 20}, {71, 20}},
                            {{0, 30}, {71, 30}},
                            {{0, 40}, {71, 40}}});
  INKC inks = MakeInkC({Line(0, 0, 1, 0, 72), Line(0, 10, 1, 0, 72), Line(0, 20, 1, 0, 72),
                        Line(0, 30, 1, 0, 72), Line(0, 40, 1, 0, 72)});
  for (int k = 0; k < 5; k++) {
    many.inkIndex[2 * k] = static_cast<int16_t>(72 * k);
    many.inkIndex[2 * k + 1] = static_cast<int16_t>(72 * k + 71);
  }
  EXPECT_EQ(PREP_SameIntervalJasoSampling(&inks, &many, 0, 5, &jamo), 0);  // 45 points
  EXPECT_EQ(PREP_SameIntervalJasoSampling(&inks, &many, 0, 4, &jamo), 1);
}

TEST(HangulPrep, StraightLineTests) {
  const KPOINT straight[] = {{0, 0}, {10, 1}, {20, 3}, {30, 4}};
  const KPOINT wavy[] = {{0, 0}, {10, 8}, {20, 0}, {30, 8}};
  EXPECT_EQ(IsStraightLineX_Normal(straight, 4, 2), 1);
  EXPECT_EQ(IsStraightLineX_Normal(wavy, 4, 2), 0);
  EXPECT_EQ(IsStraightLineY_Normal(wavy, 4, 2), 1);
  EXPECT_EQ(IsStraightLineX_Normal(wavy, 2, 2), 1);
}

}  // namespace
}  // namespace hwr
