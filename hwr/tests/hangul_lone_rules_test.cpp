// The rules that re-decide a lone jamo's list: verdicts on drawn jamo,
// undecided answers where a landmark or a stroke is missing, the rescaling
// to the ink's aspect, and the rule sets moving an answer to the top of a
// list only when the list holds it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "hwr/hangul_code.h"
#include "hwr/hangul_lone.h"
#include "hwr/hangul_lone_pair.h"
#include "hwr/hangul_prep.h"
#include "hwr/preprocess.h"
#include "ink_builder.h"
#include "jamo_fixture.h"

namespace hwr {
namespace {

using namespace lone;

// A rule that hands this value back has made no choice of its own. It differs from the codes and
// defaults the rows below expect, so the two can't be mistaken for each other.
constexpr uint16_t kUndecided = 1;  // the code handed in where a rule takes one

// The segment types are derived from the points, so they are set last, once the strokes are in
// place. The constants below call this during static initialisation, so nothing it uses may rely
// on a global that another source file initialises at run time.
PREPDATA Rec(const std::vector<Pts> &strokes) {
  PREPDATA d = MakePrep(strokes);
  PREP_SetSegmentType(&d);
  return d;
}

KRECT BoxOf(const PREPDATA &p) {
  KRECT r;
  PREP_GetBoundingRectangleB(p.points, 0, p.nPoint, &r);
  return r;
}

// Longer side of the box, counting both end points: coordinates from 0 to 72 give 73, the same
// side the one-point and empty records are given by hand further down.
int Side(const PREPDATA &p) {
  const KRECT b = BoxOf(p);
  const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
  return w > h ? w : h;
}

// Drawn jamo, one or two of each pair a rule tells apart.
const PREPDATA kVowelA = Rec({Path({{30, 0}, {30, 72}}, 8), Path({{30, 34}, {60, 34}}, 8)});
// The stem ends on the bar at y 50, whereas ㅜ below has its stem start on the bar at y 20. The
// points are x, y with y growing downward.
const PREPDATA kVowelO = Rec({Path({{36, 10}, {36, 50}}, 8), Path({{0, 50}, {72, 50}}, 8)});
const PREPDATA kVowelEO = Rec({Path({{0, 34}, {40, 34}}, 8), Path({{40, 0}, {40, 72}}, 8)});
const PREPDATA kVowelU = Rec({Path({{0, 20}, {72, 20}}, 8), Path({{36, 20}, {36, 70}}, 8)});
const PREPDATA kVowelI = Rec({Path({{36, 0}, {36, 72}}, 8)});
// One stroke: the tick runs right to x 30, the pen climbs to the top at y 0 and then draws the
// vertical down. The rule sets below reuse it as a ㅣ with a bulge.
const PREPDATA kVowelEOJoined = Rec({Path({{0, 30}, {30, 36}, {36, 0}, {36, 72}}, 6)});
const PREPDATA kVowelE =
    Rec({Path({{0, 34}, {30, 34}}, 8), Path({{30, 0}, {30, 72}}, 8), Path({{60, 0}, {60, 72}}, 8)});
// The bar runs the full width and crosses the last vertical at x 60. The short form that follows
// stops at x 50, clear of its vertical at x 64.
const PREPDATA kVowelWI = Rec(
    {Path({{0, 40}, {72, 40}}, 8), Path({{36, 40}, {36, 72}}, 8), Path({{60, 0}, {60, 72}}, 8)});
const PREPDATA kVowelWIShort = Rec(
    {Path({{0, 20}, {50, 20}}, 8), Path({{25, 20}, {25, 60}}, 8), Path({{64, 0}, {64, 72}}, 8)});
const PREPDATA kVowelYEO =
    Rec({Path({{0, 24}, {40, 24}}, 8), Path({{0, 48}, {40, 48}}, 8), Path({{40, 0}, {40, 72}}, 8)});
const PREPDATA kVowelYU = Rec(
    {Path({{0, 20}, {72, 20}}, 8), Path({{24, 20}, {20, 70}}, 8), Path({{48, 20}, {50, 70}}, 8)});
// Two strokes, like ㅓ above, but the bar lies low at y 55 and stops at x 50, short of the vertical
// at x 60. The bar of ㅓ sits at y 34 and touches its vertical.
const PREPDATA kVowelUI = Rec({Path({{0, 55}, {50, 55}}, 8), Path({{60, 0}, {60, 72}}, 8)});
const PREPDATA kVowelAE = Rec(
    {Path({{20, 0}, {20, 72}}, 8), Path({{20, 34}, {40, 34}}, 8), Path({{50, 0}, {50, 72}}, 8)});
// It falls only 3 over a width of 72, which gives a box 73 wide and 4 high.
const PREPDATA kVowelEU = Rec({Path({{0, 30}, {72, 33}}, 6)});
// The pen goes down the stem, out to the left end of the bar, then back across to the right end,
// so the left half of the bar is passed twice.
const PREPDATA kVowelOJoined = Rec({Path({{36, 5}, {36, 50}, {5, 52}, {68, 52}}, 6)});
// The tick is drawn out to x 60 and back in the middle of the vertical, so a single stroke holds
// the whole vowel.
const PREPDATA kVowelAJoined = Rec({Path({{20, 0}, {20, 36}, {60, 38}, {20, 40}, {20, 72}}, 6)});
const PREPDATA kVowelUJoined = Rec({Path({{5, 20}, {65, 20}, {36, 22}, {36, 70}}, 6)});
// After the top bar the pen returns straight to the left side at y 10. In ㄹ below it first goes
// down the right side to y 30 and then comes back, and that extra corner is the difference between
// the two drawings.
const PREPDATA kConsD = Rec({Path({{5, 5}, {60, 5}, {8, 10}, {5, 60}, {65, 60}}, 6)});
const PREPDATA kConsR = Rec({Path({{5, 5}, {60, 5}, {60, 30}, {5, 30}, {5, 60}, {65, 60}}, 6)});
// The outline of the one-stroke ㄹ, cut at its left middle corner (5, 30) into two strokes.
const PREPDATA kConsR2 =
    Rec({Path({{5, 5}, {60, 5}, {60, 30}, {5, 30}}, 6), Path({{5, 30}, {5, 60}, {65, 60}}, 6)});
const PREPDATA kConsT = Rec({Path({{5, 5}, {60, 5}}, 6), Path({{5, 30}, {55, 30}}, 6),
                             Path({{5, 5}, {5, 60}, {65, 60}}, 6)});
// The second stroke starts at the right end of the middle bar, runs left, then down and along the
// base, so this ㅌ has two strokes instead of three.
const PREPDATA kConsT2 =
    Rec({Path({{5, 5}, {60, 5}}, 6), Path({{60, 30}, {5, 30}, {5, 60}, {65, 60}}, 6)});
const PREPDATA kConsN = Rec({Path({{5, 5}, {5, 65}, {65, 65}}, 6)});
const PREPDATA kConsG = Rec({Path({{5, 5}, {65, 5}, {60, 65}}, 6)});
// The corner of ㄱ with a bar inside it at y 35. Apart from the point spacing argument, the first
// stroke is the same path as ㄱ above.
const PREPDATA kConsK = Rec({Path({{5, 5}, {65, 5}, {60, 65}}, 8), Path({{5, 35}, {60, 35}}, 8)});
const PREPDATA kConsM = Rec({Path({{5, 5}, {5, 65}}, 8), Path({{5, 5}, {65, 5}, {65, 65}}, 8),
                             Path({{5, 65}, {65, 65}}, 8)});
const PREPDATA kConsS = Rec({Path({{36, 5}, {5, 65}, {36, 30}, {68, 65}}, 6)});
const PREPDATA kConsS2 = Rec({Path({{36, 5}, {5, 65}}, 6), Path({{30, 30}, {68, 65}}, 6)});
// Three strokes, the same number as ㅟ, so the stroke count alone can't separate the pair in the
// ㅊ/ㅟ rows.
const PREPDATA kConsC = Rec({Path({{30, 0}, {42, 8}}, 6), Path({{5, 20}, {65, 20}, {5, 65}}, 6),
                             Path({{36, 40}, {68, 65}}, 6)});
const PREPDATA kConsJ =
    Rec({Path({{5, 5}, {65, 5}}, 6), Path({{36, 5}, {5, 65}}, 6), Path({{36, 35}, {68, 65}}, 6)});
// The top bar and the left leg are one stroke here, which leaves two strokes in all.
const PREPDATA kConsJ2 = Rec({Path({{5, 5}, {65, 5}, {5, 65}}, 6), Path({{36, 35}, {68, 65}}, 6)});
// The pen returns along the bar from x 72 to x 24 and draws the first leg without lifting. That
// gives two strokes, to match the two-stroke ㅈ.
const PREPDATA kVowelYU2 =
    Rec({Path({{0, 20}, {72, 20}, {24, 20}, {20, 70}}, 6), Path({{48, 20}, {50, 70}}, 6)});
// The last stroke draws the right leg and then the base, left end first. The total stays at three
// strokes, as in ㅠ, and the base is what sets the two apart.
const PREPDATA kConsP = Rec({Path({{5, 5}, {65, 5}}, 6), Path({{24, 5}, {20, 60}}, 6),
                             Path({{48, 5}, {50, 60}, {5, 65}, {68, 65}}, 6)});

// Where a rule takes a code, the row hands in a different one from the answer it wants, so
// returning the input would fail. The exception is ㄱ/ㅓ/ㅜ on ㄱ, where the two are equal.
TEST(HangulLoneRules, VerdictsOnDrawnJamo) {
  const struct {
    const char *name;
    // The rules take different arguments, so each row wraps its call in a lambda with no
    // parameters. The drawn jamo are globals and need no capture. The calls run in the loop below,
    // not while the table is built.
    std::function<int()> rule;
    // Either a jamo code or, for rules that answer with a number, 1 for the consonant side of the
    // pair and 2 for the vowel side.
    int want;
  } rows[] = {
      {"ㅏ/ㅗ on ㅏ", [] { return PAIR_DistinctAA_OO(&kVowelA, kVO); }, kVA},
      {"ㅏ/ㅗ on ㅗ", [] { return PAIR_DistinctAA_OO(&kVowelO, kVA); }, kVO},
      {"ㅓ/ㅜ on ㅓ", [] { return PAIR_DistinctEO_UU(&kVowelEO, kVU); }, kVEO},
      {"ㅓ/ㅜ on ㅜ", [] { return PAIR_DistinctEO_UU(&kVowelU, kVEO); }, kVU},
      {"ㅓ/ㅣ on ㅣ", [] { return PAIR_DistinctEO_II(&kVowelI, BoxOf(kVowelI)); }, kVI},
      {"ㅓ/ㅣ on a joined ㅓ",
       [] { return PAIR_DistinctEO_II(&kVowelEOJoined, BoxOf(kVowelEOJoined)); }, kVEO},
      {"ㅟ/ㅔ on ㅟ", [] { return PAIR_DistinctUI_EOI(&kVowelWI); }, kVWI},
      {"ㅟ/ㅔ on ㅔ", [] { return PAIR_DistinctUI_EOI(&kVowelE); }, kVE},
      {"ㅟ/ㅕ on ㅟ", [] { return PAIR_DistinctUI_YEO(&kVowelWI); }, kVWI},
      {"ㅟ/ㅕ on ㅕ", [] { return PAIR_DistinctUI_YEO(&kVowelYEO); }, kVYEO},
      {"ㅟ/ㅠ on ㅟ", [] { return PAIR_DistinctUI_YU(&kVowelWIShort); }, kVWI},
      {"ㅟ/ㅠ on ㅠ", [] { return PAIR_DistinctUI_YU(&kVowelYU); }, kVYU},
      {"ㅓ/ㅢ on ㅢ", [] { return PAIR_DistinctEO_EUI(&kVowelUI); }, kVUI},
      {"ㅓ/ㅢ on ㅓ", [] { return PAIR_DistinctEO_EUI(&kVowelEO); }, kVEO},
      {"ㄷ/ㄹ on ㄷ", [] { return PAIR_DistinctDigut_Riul2(&kConsD, BoxOf(kConsD), kR); }, kD},
      {"ㄷ/ㄹ on ㄹ", [] { return PAIR_DistinctDigut_Riul2(&kConsR, BoxOf(kConsR), kD); }, kR},
      {"ㄹ/ㅌ on ㄹ", [] { return PAIR_DistinctRiul_Tiut(&kConsR2, BoxOf(kConsR2), kT); }, kR},
      {"ㄹ/ㅌ on ㅌ", [] { return PAIR_DistinctRiul_Tiut(&kConsT, BoxOf(kConsT), kR); }, kT},
      {"ㄴ/ㅏ/ㅗ on ㄴ", [] { return PAIR_DistinctAA_OO_NIUN(&kConsN, kVA); }, kN},
      {"ㄴ/ㅏ/ㅗ on ㅗ", [] { return PAIR_DistinctAA_OO_NIUN(&kVowelOJoined, kN); }, kVO},
      {"ㄴ/ㅏ/ㅗ on ㅏ", [] { return PAIR_DistinctAA_OO_NIUN(&kVowelAJoined, kN); }, kVA},
      {"ㄱ/ㅓ/ㅜ on ㄱ", [] { return PAIR_DistinctEO_UU_GIYUK(&kConsG, kG, Side(kConsG)); }, kG},
      {"ㄱ/ㅓ/ㅜ on ㅓ",
       [] { return PAIR_DistinctEO_UU_GIYUK(&kVowelEOJoined, kG, Side(kVowelEOJoined)); }, kVEO},
      {"ㄱ/ㅓ/ㅜ on ㅜ",
       [] { return PAIR_DistinctEO_UU_GIYUK(&kVowelUJoined, kG, Side(kVowelUJoined)); }, kVU},
      {"ㄴ/ㅡ on ㅡ", [] { return PAIR_DistinctNiun_EU(&kVowelEU, kN, Side(kVowelEU)); }, kVEU},
      {"ㄴ/ㅡ on ㄴ", [] { return PAIR_DistinctNiun_EU(&kConsN, kVEU, Side(kConsN)); }, kN},
      {"ㄱ/ㅡ on ㅡ", [] { return PAIR_DistinctGiyuk_EU(&kVowelEU, kG); }, kVEU},
      {"ㄱ/ㅡ on ㄱ", [] { return PAIR_DistinctGiyuk_EU(&kConsG, kVEU); }, kG},
      {"ㅅ/ㅗ in one stroke on ㅅ",
       [] { return PAIR_DistinctSIOT_OO_1Stk(&kConsS, kVO, Side(kConsS)); }, kS},
      {"ㅅ/ㅗ in one stroke on ㅗ",
       [] { return PAIR_DistinctSIOT_OO_1Stk(&kVowelOJoined, kS, Side(kVowelOJoined)); }, kVO},
      {"ㅅ/ㅗ in two strokes on ㅅ", [] { return PAIR_DistinctSIOT_OO_2Stk(&kConsS2, kVO); }, kS},
      {"ㅅ/ㅗ in two strokes on ㅗ", [] { return PAIR_DistinctSIOT_OO_2Stk(&kVowelO, kS); }, kVO},
      {"ㅊ/ㅟ on ㅊ", [] { return PAIR_DistinctCHIUT_UI(&kConsC); }, kC},
      {"ㅊ/ㅟ on ㅟ", [] { return PAIR_DistinctCHIUT_UI(&kVowelWI); }, kVWI},
      {"ㅈ/ㅠ in three strokes on ㅈ", [] { return PAIR_DistinctJIUT_YU(&kConsJ, kVYU); }, kJ},
      {"ㅈ/ㅠ in three strokes on ㅠ", [] { return PAIR_DistinctJIUT_YU(&kVowelYU, kJ); }, kVYU},
      {"ㅈ/ㅠ in two strokes on ㅈ", [] { return PAIR_DistinctJIUT_YU(&kConsJ2, kVYU); }, kJ},
      {"ㅈ/ㅠ in two strokes on ㅠ", [] { return PAIR_DistinctJIUT_YU(&kVowelYU2, kJ); }, kVYU},
      {"ㅍ/ㅠ on ㅍ", [] { return PAIR_DistinctPIUP_YU(&kConsP, kVYU); }, kP},
      {"ㅍ/ㅠ on ㅠ", [] { return PAIR_DistinctPIUP_YU(&kVowelYU, kP); }, kVYU},
      {"ㅅ/ㅏ on ㅏ", [] { return PAIR_DistinctSIOT_AA(&kVowelA); }, 2},
      {"ㅈ/ㅏ on ㅈ", [] { return PAIR_DistinctJIUT_AA(&kConsJ2); }, 1},
      {"ㅈ/ㅏ on ㅏ", [] { return PAIR_DistinctJIUT_AA(&kVowelA); }, 2},
      {"ㅋ/ㅏ on ㅋ", [] { return PAIR_DistinctKIUK_AA(&kConsK); }, 1},
      {"ㅋ/ㅏ on ㅏ", [] { return PAIR_DistinctKIUK_AA(&kVowelA); }, 2},
      {"ㅌ/ㅏ on ㅌ", [] { return PAIR_DistinctTIUT_AA(&kConsT2); }, 1},
      {"ㅌ/ㅕ on ㅌ", [] { return PAIR_DistinctTIUT_YEO(&kConsT); }, 1},
      {"ㅁ/ㅐ on ㅁ", [] { return PAIR_DistinctMIUM_AI(&kConsM); }, 1},
      {"ㅁ/ㅐ on ㅐ", [] { return PAIR_DistinctMIUM_AI(&kVowelAE); }, 2},
      {"ㄷ ㄹ/ㅣ on ㅣ", [] { return PAIR_DistinctDigut_Riul2_II(&kVowelI); }, 2},
      {"ㄷ ㄹ/ㅣ on ㄷ", [] { return PAIR_DistinctDigut_Riul2_II(&kConsD); }, 1},
      {"ㅡ/ㄷ ㄹ on ㅡ", [] { return PAIR_DistinctEU_DIGUT_RIUL(&kVowelEU); }, kVEU},
      {"ㅡ/ㄷ ㄹ on ㄹ", [] { return PAIR_DistinctEU_DIGUT_RIUL(&kConsR); }, kR},
  };
  for (const auto &r : rows) EXPECT_EQ(r.rule(), r.want) << r.name;
}

TEST(HangulLoneRules, MissingLandmarksAnswerUndecided) {
  // One point, and nothing at all: every rule answers undecided or its
  // stated default.
  const PREPDATA dot = Rec({{{30, 30}}});
  // Value-initialised, so it has no strokes and no points, and its segment types were never set.
  const PREPDATA empty{};
  // Both records share one table. Only the ㄷ ㄹ/ㅣ row expects different answers: 1 for the single
  // point and 0 for the empty record.
  for (const PREPDATA *p : {&dot, &empty}) {
    const KRECT box = BoxOf(*p);
    const struct {
      const char *name;
      // Unlike the table of verdicts above, the rules run while this one is being filled, so all
      // the answers exist before the first comparison. Rules that take no code show undecided as
      // 0.
      int got, want;
    } rows[] = {
        {"ㄷ/ㄹ", PAIR_DistinctDigut_Riul2(p, box, kUndecided), kUndecided},
        {"ㄹ/ㅌ", PAIR_DistinctRiul_Tiut(p, box, kUndecided), kUndecided},
        {"ㅏ/ㅗ", PAIR_DistinctAA_OO(p, kUndecided), kUndecided},
        {"ㅓ/ㅜ", PAIR_DistinctEO_UU(p, kUndecided), kUndecided},
        {"ㄴ/ㅏ/ㅗ", PAIR_DistinctAA_OO_NIUN(p, kUndecided), kUndecided},
        {"ㄱ/ㅓ/ㅜ", PAIR_DistinctEO_UU_GIYUK(p, kUndecided, 73), kUndecided},
        {"ㅅ/ㅗ, one stroke", PAIR_DistinctSIOT_OO_1Stk(p, kUndecided, 73), kUndecided},
        {"ㅅ/ㅗ, two strokes", PAIR_DistinctSIOT_OO_2Stk(p, kUndecided), kUndecided},
        {"ㅈ/ㅠ", PAIR_DistinctJIUT_YU(p, kUndecided), kUndecided},
        {"ㅍ/ㅠ", PAIR_DistinctPIUP_YU(p, kUndecided), kUndecided},
        {"ㄴ/ㅡ", PAIR_DistinctNiun_EU(p, kUndecided, 73), kUndecided},
        {"ㄱ/ㅡ", PAIR_DistinctGiyuk_EU(p, kUndecided), kUndecided},
        {"ㅌ/ㅏ", PAIR_DistinctTIUT_AA(p), 0},
        {"ㅁ/ㅐ", PAIR_DistinctMIUM_AI(p), 0},
        {"ㅊ/ㅟ", PAIR_DistinctCHIUT_UI(p), 0},
        {"ㄷ ㄹ/ㅣ", PAIR_DistinctDigut_Riul2_II(p), p == &dot ? 1 : 0},
        // The rules with a stated default.
        {"ㅓ/ㅣ", PAIR_DistinctEO_II(p, box), kVI},
        {"ㅟ/ㅠ", PAIR_DistinctUI_YU(p), kVWI},
        {"ㅟ/ㅔ", PAIR_DistinctUI_EOI(p), kVE},
        {"ㅓ/ㅢ", PAIR_DistinctEO_EUI(p), kVEO},
    };
    // The point count at the end of the message tells which of the two records failed.
    for (const auto &r : rows) EXPECT_EQ(r.got, r.want) << r.name << " on " << int(p->nPoint);
  }
  // Two strokes whose first is one point: the rules that read into the
  // first stroke's second point or its end stop there.
  const PREPDATA dotAndBar = Rec({{{30, 30}}, Path({{0, 40}, {60, 40}}, 8)});
  EXPECT_EQ(PAIR_DistinctSIOT_OO_2Stk(&dotAndBar, kUndecided), kUndecided);
  EXPECT_EQ(PAIR_DistinctJIUT_YU(&dotAndBar, kUndecided), kUndecided);
  EXPECT_EQ(PAIR_DistinctPIUP_YU(&dotAndBar, kUndecided), kUndecided);
  EXPECT_EQ(PAIR_DistinctRiul_Tiut(&dotAndBar, BoxOf(dotAndBar), kUndecided), kUndecided);
  RCRESULT list{};
  list.count = 1;
  list.cand[0] = {kS, 40, 1, 0, 0, 0, 0};
  Confirm_2stk_SIOT(&dotAndBar, &list);
  // With a first stroke of one point the check has no direction to judge, so the distance must
  // stay at 40.
  EXPECT_EQ(list.cand[0].dist, 40);
}

TEST(HangulLoneRules, RescalingTakesTheInksAspect) {
  // Points filling the frame, from ink twice as wide as high: the width
  // keeps its extent (less a truncation), the height halves.
  KPOINTB pts[] = {{0, 0}, {71, 0}, {71, 71}, {0, 71}};
  // The box is given as top, left, right, bottom: 50 to 249 makes it 200 wide and 100 to 199 makes
  // it 100 high.
  RestoreOrgXYScaleB(pts, 4, KRECT{100, 50, 249, 199});
  EXPECT_EQ(pts[2].x, 70);
  // Half of 71 is 35.5, and the fraction is dropped.
  EXPECT_EQ(pts[2].y, 35);
  EXPECT_EQ(pts[0].x, 0);
  // Ink of the points' own aspect leaves them as they are.
  KPOINT ink[] = {{3, 7}, {40, 20}};
  // This box is exactly that of the two points, x 3 to 40 and y 7 to 20, so no scaling is called
  // for.
  RestoreOrgXYScale(ink, 2, KRECT{7, 3, 40, 20});
  EXPECT_EQ(ink[1].x, 40);
  EXPECT_EQ(ink[1].y, 20);
}

// A lone jamo's list of the given codes, best first, as the rule sets see it.
RCRESULT List(std::vector<uint16_t> codes, uint16_t topInfo = 0) {
  // Distances rise by 10 with the rank: three codes get 30, 40 and 50. The number of codes isn't
  // checked against the size of the candidate array, so callers must keep the lists short.
  RCRESULT r{};
  for (uint16_t c : codes) {
    r.cand[r.count] = {c, static_cast<int16_t>(30 + 10 * r.count), 0, 0, 0, 0, 0};
    r.count++;
  }
  // Only the top candidate carries the mark; the others keep 0. Some rows below turn on it, such
  // as ㅌ read as ㄹ.
  r.cand[0].info = topInfo;
  return r;
}

// Installs a record as the resampled and the turning points of the jamo
// just recognised, and gives the ink of the same points with its box.
struct Jamo {
  INKC ink;
  KRECT box;
};
// The record goes into globals that outlast the call, so each case must install its own drawing
// before it runs a rule set. The box comes from the record's points, not from the ink made here.
Jamo Install(const PREPDATA &p) {
  _udSampling = p;
  _udPrepData = p;
  return Jamo{MakeInkC(StrokesOf(p)), BoxOf(p)};
}

// Which rule set a row runs: the lone consonant's, the lone vowel's, or the
// merged list's with the tops of the consonant and vowel lists.
enum class Set { kConsonant, kVowel, kMixed };

TEST(HangulLoneRuleSets, AnAnswerTheListHoldsGoesToTheTop) {
  const VRKRC rc{20, kModeLoneConsonant | kModeLoneVowel, 0, 0, 0};
  // It falls 10 over a width of 72, far from upright, though the lists below have ㅣ on top.
  const PREPDATA flatI = Rec({Path({{0, 30}, {72, 40}}, 6)});
  const struct {
    const char *name;
    const PREPDATA *drawn;
    Set set;
    // Passed on only for the merged list; rows for the other two sets leave both at 0.
    uint16_t consonant, vowel;  // of the merged list
    std::vector<uint16_t> list;
    uint16_t info;
    uint16_t top;
  } rows[] = {
      {"ㅣ written nearly flat, ㅡ listed", &flatI, Set::kVowel, 0, 0, {kVI, kVEU}, 0, kVEU},
      {"ㅣ written nearly flat, no ㅡ listed", &flatI, Set::kVowel, 0, 0, {kVI, kVEO}, 0, kVI},
      {"ㅣ with a bulge, variant mark set",
       &kVowelEOJoined,
       Set::kVowel,
       0,
       0,
       {kVI, kVU, kVEO},
       1,
       kVEO},
      {"ㅗ read as ㅏ", &kVowelO, Set::kVowel, 0, 0, {kVA, kVO}, 0, kVO},
      {"ㅕ read as ㅟ", &kVowelYEO, Set::kVowel, 0, 0, {kVYEO, kVWI}, 0, kVYEO},
      {"ㄹ read as ㄷ", &kConsR, Set::kConsonant, 0, 0, {kD, kR}, 0, kR},
      {"ㅌ read as ㄹ, variant mark set", &kConsT, Set::kConsonant, 0, 0, {kR, kT}, 1, kT},
      {"ㅌ read as ㄹ, no variant mark", &kConsT, Set::kConsonant, 0, 0, {kR, kT}, 0, kR},
      {"ㄴ read as ㅏ", &kConsN, Set::kMixed, kN, kVA, {kVA, kN}, 0, kN},
      {"ㅏ on top, ㄴ first, answered otherwise",
       &kVowelAJoined,
       Set::kMixed,
       kN,
       kVA,
       {kVA, kN},
       0,
       kVA},
      {"ㅟ on top with ㅊ and three strokes", &kConsC, Set::kMixed, kC, kVWI, {kVWI, kC}, 0, kC},
      {"ㅟ on top with ㅊ and two strokes", &kVowelUI, Set::kMixed, kC, kVWI, {kVWI, kC}, 0, kVWI},
      {"ㄱ read as ㅡ", &kConsG, Set::kMixed, kG, kVEU, {kVEU, kG}, 0, kG},
      {"ㅡ read as ㄹ", &kVowelEU, Set::kMixed, kR, kVEU, {kR, kVEU}, 0, kVEU},
      {"ㅗ read as ㅅ", &kVowelOJoined, Set::kMixed, kS, kVO, {kS, kVO}, 0, kVO},
      {"ㅋ read as ㅏ", &kConsK, Set::kMixed, kK, kVA, {kVA, kK}, 0, kK},
      {"ㅁ read as ㅐ", &kConsM, Set::kMixed, kM, kVAE, {kVAE, kM}, 0, kM},
  };
  for (const auto &r : rows) {
    const Jamo j = Install(*r.drawn);
    // The rule sets reorder the list in place, so each row builds a fresh one.
    RCRESULT list = List(r.list, r.info);
    switch (r.set) {
      case Set::kConsonant:
        PAIR_JasoConsonantRules(&rc, &list, &j.ink, j.box);
        break;
      case Set::kVowel:
        PAIR_JasoVowelRules(&rc, &list, &j.ink, j.box);
        break;
      case Set::kMixed:
        PAIR_JasoConsonantVowelRules(&rc, &list, r.consonant, r.vowel, 40, &j.ink, j.box);
        break;
    }
    EXPECT_EQ(list.cand[0].code, r.top) << r.name;
    // Codes trade places while distances stay put. For ㅗ read as ㅏ the list goes in as ㅏ 30, ㅗ 40,
    // and ㅗ comes out on top with 30.
    EXPECT_EQ(list.cand[0].dist, 30) << r.name;  // the distances stay with the ranks
    // An answer that isn't listed is never added: the flat ㅣ without ㅡ in its list keeps ㅣ on top
    // and still has two entries.
    EXPECT_EQ(list.count, static_cast<int>(r.list.size())) << r.name;
  }
}

TEST(HangulLoneRuleSets, TwoStrokeSiotThatLooksLikeAVowelLosesDistance) {
  // A first stroke that falls steeply leftward: every distance rises to put
  // the top at 100.
  const VRKRC rc{20, kModeLoneConsonant, 0, 0, 0};
  // The first stroke moves only 6 to the left while falling 72, close to the upright of a vowel.
  const PREPDATA steep = Rec({Path({{40, 0}, {34, 72}}, 8), Path({{36, 30}, {70, 70}}, 8)});
  const Jamo j = Install(steep);
  RCRESULT list = List({kS, kJ});
  // The helper leaves the mark at 0 by default, so it is set here before the rules run.
  list.cand[0].info = 1;
  PAIR_JasoConsonantRules(&rc, &list, &j.ink, j.box);
  EXPECT_EQ(list.cand[0].code, kS);
  // The top goes from 30 to 100, a rise of 70, and the second gets the same rise, from 40 to 110.
  // The order and the gap between them are kept.
  EXPECT_EQ(list.cand[0].dist, 100);
  EXPECT_EQ(list.cand[1].dist, 110);
}

TEST(HangulLoneRuleSets, KssmCodesMeetNoRule) {
  // With KSSM output a lone consonant's codes are in the final field: the
  // ㄷ/ㄹ rule does not run and the list keeps its order.
  const VRKRC rc{20, kModeKssm | kModeLoneConsonant, 0, 0, 0};
  const Jamo j = Install(kConsR);
  // In the table above the same drawing with ㄷ before ㄹ ends with ㄹ on top. Here the codes are
  // converted and the KSSM mode is set, so ㄷ must stay first.
  RCRESULT list = List({ConvertKSA_Consonant_ForKSSM(kD), ConvertKSA_Consonant_ForKSSM(kR)});
  PAIR_JasoConsonantRules(&rc, &list, &j.ink, j.box);
  EXPECT_EQ(list.cand[0].code, ConvertKSA_Consonant_ForKSSM(kD));
}

}  // namespace
}  // namespace hwr
