// Cyrillic deciders on letters drawn as polylines: each rule answers its own
// letter on a plain written form of it.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "decider_fixtures.h"
#include "hwr/cyrillic_deciders.h"

using namespace hwr;

namespace {

using Poly = std::vector<std::pair<int, int>>;

// n points evenly along the polyline, its ends included.
Poly Along(const Poly &v, int n) {
  std::vector<double> at(1, 0);
  for (size_t i = 1; i < v.size(); i++) {
    at.push_back(at.back() + hypot(v[i].first - v[i - 1].first, v[i].second - v[i - 1].second));
  }
  Poly out;
  size_t seg = 1;
  for (int k = 0; k < n; k++) {
    const double d = at.back() * k / (n - 1);
    while (seg + 1 < v.size() && at[seg] < d) seg++;
    const double len = at[seg] - at[seg - 1];
    const double t = len > 0 ? (d - at[seg - 1]) / len : 0;
    out.emplace_back(
        static_cast<int>(lround(v[seg - 1].first + t * (v[seg].first - v[seg - 1].first))),
        static_cast<int>(lround(v[seg - 1].second + t * (v[seg].second - v[seg - 1].second))));
  }
  return out;
}

STROKEFET Fet(const Poly &v) {
  return MakeFet(Along(v, 12));
}

// The letter's strokes as feature records and as 24 resampled points per
// stroke in the engine data.
struct Letter {
  explicit Letter(std::initializer_list<Poly> strokes) {
    data.box.width = data.box.height = data.box.size = 100;
    int s = 0;
    for (const Poly &p : strokes) {
      fet[s] = Fet(p);
      const Poly r = Along(p, 24);
      data.stroke[s].nPoint = 24;
      for (int k = 0; k < 24; k++) {
        data.stroke[s].points[k] =
            KPOINT{static_cast<int16_t>(r[k].first), static_cast<int16_t>(r[k].second)};
      }
      s++;
    }
    data.nStroke = static_cast<uint8_t>(s);
  }
  // A one-stroke letter whose feature points are these twelve.
  static Letter Exact(const Poly &points) {
    Letter l({points});
    l.fet[0] = MakeFet(points);
    return l;
  }
  STROKEFET fet[kMaxFetStrokes]{};
  ENGDATA data{};
};

// Letters written the common way (y grows downwards), one stroke each.
Letter kChe({{{10, 0}, {12, 45}, {30, 55}, {85, 50}, {88, 0}, {88, 100}}});
Letter kI({{{10, 0}, {10, 100}, {88, 0}, {88, 100}}});
Letter kU({{{10, 0}, {45, 55}, {85, 0}, {60, 60}, {40, 100}, {20, 92}}});
Letter kEs({{{85, 15}, {55, 2}, {25, 8}, {8, 40}, {10, 70}, {30, 95}, {60, 100}, {88, 85}}});
Letter kIe(
    {{{10, 55}, {85, 50}, {80, 15}, {50, 3}, {18, 20}, {10, 55}, {25, 90}, {55, 100}, {88, 88}}});
Letter kZe(
    {{{15, 12}, {45, 2}, {72, 10}, {75, 30}, {45, 48}, {78, 62}, {80, 85}, {50, 100}, {15, 90}}});
Letter kA(
    {{{80, 25}, {50, 5}, {20, 30}, {12, 65}, {35, 98}, {70, 75}, {82, 20}, {85, 80}, {95, 100}}});
Letter kEr({{{10, 0}, {10, 100}, {10, 10}, {55, 5}, {75, 25}, {60, 50}, {10, 50}}});
Letter kPe({{{10, 0}, {10, 100}, {15, 20}, {50, 5}, {85, 15}, {90, 100}}});
// The same п with feature points on its two feet.
Letter kPeFeet = Letter::Exact({{10, 0},
                                {10, 50},
                                {10, 100},
                                {12, 60},
                                {15, 25},
                                {30, 8},
                                {50, 3},
                                {70, 8},
                                {85, 25},
                                {88, 60},
                                {90, 85},
                                {90, 100}});
Letter kGe({{{85, 5}, {12, 8}, {10, 100}}});
Letter kEn({{{10, 0}, {10, 100}, {10, 50}, {88, 50}, {88, 0}, {88, 100}}});
Letter kYeru({{{10, 0}, {10, 100}, {50, 80}, {10, 55}, {70, 0}, {72, 100}}});
Letter kJe({{{60, 0}, {60, 80}, {45, 100}, {25, 90}}});
Letter kKa({{{10, 0}, {10, 100}, {10, 55}, {70, 5}, {25, 55}, {80, 100}}});
// Down and up three times, the last foot at y = foot: higher (ш) or lower
// (щ) than the middle one.
Letter ThreeFeet(int foot) {
  return Letter::Exact({{10, 0},
                        {12, 50},
                        {15, 95},
                        {30, 65},
                        {34, 5},
                        {40, 50},
                        {50, 95},
                        {57, 50},
                        {65, 5},
                        {72, 5 + (foot - 5) * 3 / 8},
                        {78, 5 + (foot - 5) * 5 / 8},
                        {85, foot}});
}
Letter kSha = ThreeFeet(85);
Letter kShcha = ThreeFeet(100);
// A к turning up to the right at the foot of its stem.
Letter kKaTurn = Letter::Exact({{10, 0},
                                {10, 35},
                                {10, 70},
                                {10, 100},
                                {20, 70},
                                {45, 35},
                                {70, 5},
                                {50, 30},
                                {30, 50},
                                {45, 65},
                                {65, 85},
                                {80, 100}});

// т as one stroke: the bar from the right, back to the middle, the stem;
// г written from its foot, and cursive with a round top.
Letter kTeOne({{{88, 0}, {10, 0}, {50, 0}, {50, 100}}});
Letter kGeFromFoot({{{10, 100}, {10, 0}, {90, 0}}});
Letter kGeCursive({{{20, 30}, {40, 5}, {60, 10}, {50, 40}, {30, 100}}});
// Down and up twice from the top and down again: the last leg bows back
// to the left (Ж) or runs on beside the middle one (т).
Letter TwoArches(std::pair<int, int> p9, std::pair<int, int> p10, std::pair<int, int> p11) {
  return Letter::Exact({{5, 0},
                        {10, 50},
                        {15, 100},
                        {22, 50},
                        {30, 0},
                        {38, 50},
                        {45, 100},
                        {52, 50},
                        {60, 0},
                        p9,
                        p10,
                        p11});
}
Letter kZheArches = TwoArches({50, 50}, {65, 95}, {72, 100});
Letter kTeArches = TwoArches({67, 50}, {74, 95}, {76, 100});
// ц whose tail hooks back to the left; Е as one stroke turning in at its
// middle.
Letter kTse(
    {{{10, 0}, {12, 75}, {25, 80}, {60, 75}, {70, 0}, {70, 80}, {80, 82}, {82, 92}, {75, 100}}});
Letter kIe1({{{85, 10}, {30, 5}, {10, 25}, {40, 50}, {10, 70}, {25, 95}, {85, 95}}});

// Two and three strokes.
Letter kPe3({{{10, 0}, {10, 100}}, {{10, 0}, {90, 0}}, {{90, 0}, {90, 100}}});
Letter kEn3({{{10, 0}, {10, 100}}, {{10, 50}, {90, 50}}, {{90, 0}, {90, 100}}});
Letter kA3({{{50, 0}, {10, 100}}, {{50, 0}, {90, 100}}, {{30, 60}, {70, 60}}});
Letter kTshe3({{{20, 0}, {20, 100}}, {{5, 20}, {45, 20}}, {{20, 50}, {50, 40}, {60, 100}}});
Letter kGe2({{{10, 0}, {90, 0}}, {{10, 0}, {10, 100}}});
Letter kTe2({{{10, 0}, {90, 0}}, {{50, 0}, {50, 100}}});
Letter kEr2({{{10, 5}, {10, 100}}, {{10, 5}, {60, 5}, {75, 25}, {60, 45}, {10, 45}}});
Letter kIe2({{{90, 0}, {10, 0}, {10, 100}, {90, 100}}, {{10, 50}, {70, 50}}});
Letter kYe2({{{85, 15}, {55, 2}, {25, 8}, {8, 40}, {10, 70}, {30, 95}, {60, 100}, {88, 85}},
             {{10, 50}, {60, 50}}});
Letter kGje2({{{80, 30}, {20, 30}, {20, 100}}, {{45, 10}, {60, 0}}});
Letter kGhe2({{{80, 20}, {20, 20}, {20, 100}}, {{80, 20}, {80, 0}}});
Letter kHa2({{{10, 0}, {90, 100}}, {{90, 0}, {10, 100}}});
Letter kHaBow({{{10, 0}, {45, 25}, {55, 50}, {45, 75}, {10, 100}}, {{90, 0}, {10, 100}}});
Letter kKa2({{{10, 0}, {10, 100}}, {{80, 0}, {12, 50}, {80, 100}}});

// Two dots over a body: Ё's body turns in and out (written last or first),
// Ї's is a stem.
Letter kYo({{{30, 0}, {31, 2}},
            {{60, 0}, {61, 2}},
            {{80, 20}, {20, 20}, {12, 40}, {50, 60}, {12, 80}, {20, 100}, {85, 100}}});
Letter kYoBodyFirst({{{80, 20}, {20, 20}, {12, 40}, {50, 60}, {12, 80}, {20, 100}, {85, 100}},
                     {{30, 0}, {31, 2}},
                     {{60, 0}, {61, 2}}});
Letter kYi({{{30, 0}, {31, 2}}, {{60, 0}, {61, 2}}, {{45, 20}, {45, 100}}});
// A bar over a stem with an arch (Ћ), an arch ending in a hook (Ђ), a bowl
// at the foot (Б); the stem and its arch written as one stroke or as two.
Letter kTshe2({{{10, 10}, {60, 10}},
               {{30, 0}, {30, 100}, {30, 50}, {55, 40}, {75, 55}, {78, 100}}});
Letter kDje2({{{10, 10}, {60, 10}},
              {{30, 0}, {30, 100}, {30, 50}, {55, 40}, {75, 55}, {78, 85}, {70, 100}, {58, 95}}});
Letter kBe2({{{30, 5}, {80, 5}}, {{30, 5}, {30, 100}, {70, 100}, {82, 78}, {65, 55}, {30, 55}}});
Letter kTshe3b({{{10, 10}, {60, 10}},
                {{30, 0}, {30, 100}},
                {{30, 50}, {55, 40}, {75, 55}, {78, 100}}});
Letter kDje3({{{10, 10}, {60, 10}},
              {{30, 0}, {30, 100}},
              {{30, 50}, {55, 40}, {75, 55}, {78, 85}, {70, 100}, {58, 95}}});
Letter kBe3({{{30, 5}, {80, 5}},
             {{30, 5}, {30, 100}},
             {{30, 55}, {65, 55}, {82, 78}, {70, 100}, {30, 100}}});

// Stroke 0 written as dense ink, its feature points taken from it.
struct InkLetter {
  // Stroke 0 as 101 ink points of y = f(u), x from 10 to 90, with feature
  // points at the given parameters.
  template <typename F>
  InkLetter(F f, std::initializer_list<int> at) {
    data.box.width = data.box.height = data.box.size = 100;
    data.nStroke = 1;
    Stroke s;
    for (int i = 0; i <= 100; i++)
      s.emplace_back(10 + 80 * i / 100, static_cast<int>(lround(f(i / 100.0))));
    ink = MakeInkC({s});
    Poly pts;
    int k = 0;
    for (int i : at) {
      pts.push_back(s[i]);
      data.stroke[0].srcIdx[k++] = static_cast<int16_t>(i);
    }
    fet[0] = MakeFet(pts);
  }
  // Stroke 0 as 111 ink points along the polyline, every tenth a feature
  // point.
  explicit InkLetter(const Poly &v) {
    data.box.width = data.box.height = data.box.size = 100;
    data.nStroke = 1;
    const Poly s = Along(v, 111);
    ink = MakeInkC({Stroke(s.begin(), s.end())});
    Poly pts;
    for (int k = 0; k < 12; k++) {
      pts.push_back(s[10 * k]);
      data.stroke[0].srcIdx[k] = static_cast<int16_t>(10 * k);
    }
    fet[0] = MakeFet(pts);
  }
  INKC ink{};
  ENGDATA data{};
  STROKEFET fet[kMaxFetStrokes]{};
};
// A decider's answer on a letter, by the decider's kind.
template <typename Decider, typename L>
struct ShapeCase {
  const char *name;
  Decider decider;
  L *letter;
  int want;
};
using FetCase = ShapeCase<int (*)(const STROKEFET *), Letter>;
using DataCase = ShapeCase<int (*)(const ENGDATA *), Letter>;
using InkCase =
    ShapeCase<int (*)(const INKC *, const ENGDATA *, const STROKEFET *, int), InkLetter>;

// Runs each case with its letter's engine data in place.
template <typename Case, size_t N, typename Run>
void ExpectCases(const Case (&cases)[N], Run run) {
  for (const Case &c : cases) {
    _pcvtData = &c.letter->data;
    EXPECT_EQ(run(c), c.want) << c.name;
  }
}

class CyrillicShapes : public ::testing::Test {
 protected:
  void SetUp() override { SetCands({0x1234}, 100); }
  void TearDown() override { _pcvtData = nullptr; }
};

TEST_F(CyrillicShapes, OnFeaturePoints) {
  const FetCase cases[] = {
      {"ч: first bottom half way down", pair_0447_from_0438_1, &kChe, 0x447},
      {"и: both bottoms on the line", pair_0447_from_0438_1, &kI, 0x438},
      {"а: a bowl before the stem", pair_0430_from_0438_1, &kA, 0x430},
      {"и: a stem and a diagonal", pair_0430_from_0438_1, &kI, 0x438},
      {"с: an open arc", pair_0441_from_0435_1, &kEs, 0x441},
      {"е: a bar closed into a loop", pair_0441_from_0435_1, &kIe, 0x435},
      {"С: no inward bulge", pair_0421_from_0415, &kEs, 0x421},
      {"Е: the middle turns in", pair_0421_from_0415, &kIe1, 0x415},
      {"У: a cup at the top", pair_0423_from_0437_1, &kU, 0x423},
      {"з: two bows", pair_0423_from_0437_1, &kZe, 0x437},
      {"ч: its stem runs to the bottom", pair_0447_from_0443_1, &kChe, 0x447},
      {"у: its tail turns back", pair_0447_from_0443_1, &kU, 0x443},
      {"З: bows to the right", pair_0408_from_0417, &kZe, 0x417},
      {"Ј: a stem with a hook", pair_0408_from_0417, &kJe, 0x408},
      {"З among Ј and І", pair_0417_from_0408_0406, &kZe, 0x417},
      {"no left turn: the top code", pair_0417_from_0408_0406, &kJe, 0x1234},
      {"р: the bowl closes at half height", pair_043f_from_0440_1, &kEr, 0x440},
      {"п: feet on one line", pair_043f_from_0440_1, &kPeFeet, 0x43F},
      {"р: the right leg ends lowest", pair_043f_from_0440_1, &kPe, 0x440},
      {"р against г", pair_0433_from_0440_1, &kEr, 0x440},
      {"г: its bar on one line", pair_0433_from_0440_1, &kGeFromFoot, 0x433},
      {"т: the bar reaches left of the start", pair_0433_from_0442_1, &kTeOne, 0x442},
      {"г: a round top", pair_0433_from_0442_1, &kGeCursive, 0x433},
      {"Ж: the last leg bows back", pair_0436_from_0442_1, &kZheArches, 0x416},
      {"т: the last leg runs on", pair_0436_from_0442_1, &kTeArches, 0x442},
      {"а: a bowl against с", pair_0430_from_0441, &kA, 0x430},
      {"с: no bowl, the top code", pair_0430_from_0441, &kEs, 0x1234},
      {"к", confirm_043a_1, &kKa, 1},
      {"н is no к", confirm_043a_1, &kEn, 0},
      {"и is no к", confirm_043a_1, &kI, 0},
      {"ш: the last foot higher", confirm_0436_0442_0448_0449_1, &kSha, 0x448},
      {"щ: the last foot lower", confirm_0436_0442_0448_0449_1, &kShcha, 0x449},
  };
  ExpectCases(cases, [](const FetCase &c) { return c.decider(c.letter->fet); });
  // у against ц with its default.
  _pcvtData = &kU.data;
  EXPECT_EQ(pair_0443_from_0446(kU.fet, 0x446), 0x443) << "у";
  _pcvtData = &kTse.data;
  EXPECT_EQ(pair_0443_from_0446(kTse.fet, 0x443), 0x446) << "ц";
}

TEST_F(CyrillicShapes, OnResampledPoints) {
  const DataCase cases[] = {
      {"и: no bulge between its bottoms", pair_0438_from_043f_1, &kI, 0x438},
      {"п: a round top", pair_0438_from_043f_1, &kPe, 0x43F},
      {"н: a bar at half height", pair_043f_from_043d_1, &kEn, 0x43D},
      {"п: no bar", pair_043f_from_043d_1, &kPe, 0x43F},
      {"Ч: a bowl left of the stem", pair_0433_from_0427_1, &kChe, 0x427},
      {"г: a plain bar", pair_0433_from_0427_1, &kGe, 0x433},
      {"ч: a stem straight down", pair_0446_from_0447_1, &kChe, 0x447},
      {"ц: a hooked tail", pair_0446_from_0447_1, &kTse, 0x446},
      {"ц against и", pair_0418_from_0426, &kTse, 0x446},
      {"и: a diagonal to the stem", pair_0418_from_0426, &kI, 0x438},
      {"ы", confirm_044b_1, &kYeru, 1},
      {"и is no ы", confirm_044b_1, &kI, 0},
      {"н is no ы", confirm_044b_1, &kEn, 0},
  };
  ExpectCases(cases, [](const DataCase &c) { return c.decider(&c.letter->data); });
  // к, н, п or и, by the turn at the first bottom and the tests above.
  const struct {
    Letter *letter;
    int want;
  } four[] = {{&kKaTurn, 0x43A}, {&kEn, 0x43D}, {&kPe, 0x43F}, {&kI, 0x438}};
  for (const auto &c : four) {
    _pcvtData = &c.letter->data;
    EXPECT_EQ(confirm_0438_043d_043f_044b_1(&c.letter->data, c.letter->fet), c.want)
        << std::hex << c.want;
  }
}

TEST_F(CyrillicShapes, OnSeveralStrokes) {
  const FetCase cases[] = {
      {"П: the right stem starts at the bar", pair_041f_from_045b, &kPe3, 0x41F},
      {"ћ: its arch starts below the bar", pair_041f_from_045b, &kTshe3, 0x45B},
      {"П: the bar ends on the right stem", pair_041f_from_041d, &kPe3, 0x41F},
      {"Н: the bar at half height", pair_041f_from_041d, &kEn3, 0x41D},
      {"Н: the legs apart at the top", pair_041d_from_0410, &kEn3, 0x41D},
      {"А: the legs meet at the top", pair_041d_from_0410, &kA3, 0x410},
      {"Г: the stem under the bar's end", pair_0413_from_0422, &kGe2, 0x413},
      {"Т: the stem under the middle", pair_0413_from_0422, &kTe2, 0x1234},
      {"Е: straight runs", pair_0415_from_0404, &kIe2, 0x415},
      {"Є: an arc", pair_0415_from_0404, &kYe2, 0x404},
      {"Ґ: the tick rises from the bar", pair_0490_from_0403, &kGhe2, 0x490},
      {"Ѓ: the accent stands apart", pair_0490_from_0403, &kGje2, 0x1234},
      {"х: the strokes cross", pair_043a_from_0445_2, &kHa2, 0x445},
      {"к: a stem beside the arms", pair_043a_from_0445_2, &kKa2, 0x43A},
      {"к against х", pair_0445_from_043a_2, &kKa2, 0x43A},
      {"х: a bowed first stroke", pair_0445_from_043a_2, &kHaBow, 0x445},
      {"р: a bowl at the top", pair_0433_from_0440_2, &kEr2, 0x440},
      {"Г: a plain bar", pair_0433_from_0440_2, &kGe2, 0x413},
      {"Ё", pair_0407_from_0401, &kYo, 0x401},
      {"Ё, its body first", pair_0407_from_0401, &kYoBodyFirst, 0x401},
      {"Ї", pair_0407_from_0401, &kYi, 0x407},
      {"Ћ, two strokes", pair_0402_from_040b_2, &kTshe2, 0x40B},
      {"Ђ, two strokes", pair_0402_from_040b_2, &kDje2, 0x402},
      {"Б, two strokes", pair_0402_from_040b_2, &kBe2, 0x411},
      {"Ћ, three strokes", pair_0402_from_040b_3, &kTshe3b, 0x40B},
      {"Ђ, three strokes", pair_0402_from_040b_3, &kDje3, 0x402},
      {"Б, three strokes", pair_0402_from_040b_3, &kBe3, 0x411},
  };
  ExpectCases(cases, [](const FetCase &c) { return c.decider(c.letter->fet); });
}

// Zigzags of three tops and three bottoms from the top left: round bottoms
// and sharp tops (ш), round tops and sharp bottoms (т).
const std::initializer_list<int> kAtExtremes = {0, 10, 20, 30, 40, 50, 60, 70, 80, 87, 94, 100};
double RoundBottoms(double u) {
  return 100 * fabs(sin(2.5 * M_PI * u));
}
double RoundTops(double u) {
  return 100 - 100 * fabs(sin(2.5 * M_PI * (u + 0.2)));
}
// Round tops from the bottom left: no M.
double RoundTopsFromBelow(double u) {
  return 100 - 100 * fabs(sin(2.5 * M_PI * u));
}

TEST_F(CyrillicShapes, OnTheInk) {
  InkLetter sha(RoundBottoms, kAtExtremes), te(RoundTops, kAtExtremes),
      fromBelow(RoundTopsFromBelow, kAtExtremes);
  InkLetter ze(
      {{15, 12}, {45, 2}, {72, 10}, {75, 30}, {45, 48}, {78, 62}, {80, 85}, {50, 100}, {15, 90}});
  InkLetter de({{75, 25},
                {45, 15},
                {20, 35},
                {25, 60},
                {55, 62},
                {75, 25},
                {72, 75},
                {55, 100},
                {35, 92},
                {50, 72},
                {90, 60}});
  InkLetter u({{10, 20},
               {20, 50},
               {40, 55},
               {60, 40},
               {65, 20},
               {65, 80},
               {50, 100},
               {35, 90},
               {45, 70},
               {85, 55}});
  // The six landmarks: the start, the bottoms and tops between (a bottom
  // taken at its upper left by the search at 150 degrees) and the end.
  int idx[6] = {};
  EXPECT_EQ(GetFetIdxsLikeM(&sha.ink, &sha.data, sha.fet, idx), 1);
  EXPECT_EQ(std::vector<int>(idx, idx + 6), (std::vector<int>{0, 19, 40, 59, 80, 99}));
  EXPECT_EQ(GetFetIdxsLikeM(&fromBelow.ink, &fromBelow.data, fromBelow.fet, idx), 0);
  const InkCase cases[] = {
      {"ш: round bottoms", pair_0442_from_0448_1, &sha, 0x448},
      {"т: round tops", pair_0442_from_0448_1, &te, 0x442},
      {"no M: the default", pair_0442_from_0448_1, &fromBelow, 0x1234},
      {"ш against ж", pair_0436_from_0448_1, &sha, 0x448},
      {"д: a bowl and a looped tail", pair_0434_from_0443_1, &de, 0x434},
      {"у: a cup and a looped tail", pair_0434_from_0443_1, &u, 0x443},
  };
  ExpectCases(cases, [](const InkCase &c) {
    return c.decider(&c.letter->ink, &c.letter->data, c.letter->fet, 0x1234);
  });
  // з bows clockwise from its start, д's bowl turns the other way.
  EXPECT_EQ(pair_0434_from_0437(&ze.ink, &ze.data, ze.fet), 0x437);
  EXPECT_EQ(pair_0434_from_0437(&de.ink, &de.data, de.fet), 0x434);
}

}  // namespace
