// The vowel search: syllables drawn as ink give hypotheses of their vowel
// with the consonant cut points, and the run table, its expansion and the
// search tree keep their limits.
#include "hwr/hangul_vsearch.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "hwr/hangul_prep.h"
#include "ink_builder.h"

namespace hwr {
namespace {

constexpr uint32_t kSyllable = 0x10, kLoneVowel = 0x10000000;

// ㄱ as an initial beside a vertical vowel, and above a horizontal one.
Stroke GiyeokBeside() {
  Stroke s = Line(10, 15, 2, 0, 15);
  for (int i = 1; i <= 15; i++) s.emplace_back(38 - i, 15 + 2 * i);
  return s;
}
Stroke GiyeokAbove() {
  Stroke s = Line(15, 8, 3, 0, 15);
  for (int i = 1; i <= 8; i++) s.emplace_back(57, 8 + 2 * i);
  return s;
}
Stroke NieunBelow() {
  Stroke s = Line(20, 50, 0, 2, 10);
  for (int i = 1; i < 15; i++) s.emplace_back(20 + 3 * i, 68);
  return s;
}

// A bar over the initial into the top of a vertical, in one stroke.
Stroke LeadIn() {
  Stroke s = Line(22, 2, 3, 0, 11);
  for (int i = 1; i <= 17; i++) s.emplace_back(52, 2 + 4 * i);
  return s;
}

struct Search {
  int result;
  std::set<int> codes;
};

Search SearchInk(std::vector<Stroke> strokes, uint32_t mode) {
  INKC ink = MakeInkC(strokes);
  VRKRC rc{};
  rc.recMode = mode;
  if (!PREP_Preprocessing(&rc, &ink) ||
      !PREP_SameIntervalSampling(&ink, &_udPrepData, &_udSampling)) {
    return {-1, {}};
  }
  Search s{SRCH_SearchVowel(&rc, &_udSampling), {}};
  for (int i = 0; i < _cJungCand; i++) s.codes.insert(_udJungCand[i].code);
  return s;
}

const JUNGCAND *Find(int code) {
  for (int i = 0; i < _cJungCand; i++) {
    if (_udJungCand[i].code == code) return &_udJungCand[i];
  }
  return nullptr;
}

TEST(HangulVowelSearch, SyllablesGiveTheirVowel) {
  const struct {
    const char *name;
    std::vector<Stroke> strokes;
    int vowel;
  } rows[] = {
      {"ga", {GiyeokBeside(), Line(52, 5, 0, 2, 34), Line(53, 36, 2, 0, 6)}, 64},
      {"gi", {GiyeokBeside(), Line(55, 5, 0, 2, 34)}, 896},
      {"geo", {GiyeokBeside(), Line(30, 35, 2, 0, 8), Line(55, 5, 0, 2, 34)}, 192},
      {"go", {GiyeokAbove(), Line(36, 40, 0, 2, 8), Line(5, 56, 3, 0, 21)}, 384},
      {"gu", {GiyeokAbove(), Line(5, 40, 3, 0, 21), Line(36, 42, 0, 2, 14)}, 608},
      {"geu", {GiyeokAbove(), Line(5, 50, 3, 0, 21)}, 832},
      {"gan", {GiyeokBeside(), Line(52, 5, 0, 2, 20), Line(53, 22, 2, 0, 6), NieunBelow()}, 64},
      // Short bars that resample to two points: the tick of ㅏ starting on
      // the vertical, the stem of ㅜ, the ticks of ㅑ.
      {"ga, short tick", {GiyeokBeside(), Line(52, 5, 0, 2, 34), Line(52, 30, 4, 0, 3)}, 64},
      {"gu, short stem", {GiyeokAbove(), Line(5, 40, 3, 0, 21), Line(36, 41, 0, 4, 3)}, 608},
      {"gya, short ticks",
       {GiyeokBeside(), Line(52, 5, 0, 2, 34), Line(52, 22, 4, 0, 3), Line(52, 44, 4, 0, 3)},
       128},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    const Search s = SearchInk(r.strokes, kSyllable);
    EXPECT_EQ(s.result, 1);
    EXPECT_TRUE(s.codes.count(r.vowel));
  }
}

TEST(HangulVowelSearch, CutPointsOfTheConsonants) {
  // 가: the initial is the first stroke, no final follows.
  SearchInk({GiyeokBeside(), Line(52, 5, 0, 2, 34), Line(53, 36, 2, 0, 6)}, kSyllable);
  const JUNGCAND *a = Find(64);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->firstStroke, 1);
  EXPECT_EQ(a->lastStroke, 2);
  EXPECT_EQ(a->lastChoPoint, _udSampling.strokeStart[1] - 1);
  EXPECT_EQ(a->firstJongPoint, _udSampling.nPoint);
  EXPECT_EQ(a->nRun, 2);
  // 간: the final begins with the stroke after the vowel.
  SearchInk({GiyeokBeside(), Line(52, 5, 0, 2, 20), Line(53, 22, 2, 0, 6), NieunBelow()},
            kSyllable);
  a = Find(64);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->firstJongPoint, _udSampling.strokeStart[3]);
  EXPECT_EQ(a->lastPoint, _udSampling.strokeStart[3] - 1);
  // 가 with its vertical entered from a bar over the initial: ㅏ also as a
  // chain of three runs, the vertical starting where the bar ends.
  SearchInk({GiyeokBeside(), LeadIn(), Line(52, 30, 4, 0, 3)}, kSyllable);
  bool threeRuns = false;
  for (int i = 0; i < _cJungCand; i++) {
    threeRuns = threeRuns || (_udJungCand[i].code == 64 && _udJungCand[i].nRun == 3);
  }
  EXPECT_TRUE(threeRuns);
}

TEST(HangulVowelSearch, LoneVowelNeedsNoConsonant) {
  const Search lone = SearchInk({Line(5, 50, 3, 0, 21)}, kLoneVowel);
  EXPECT_EQ(lone.codes, std::set<int>{832});
  const Search syllable = SearchInk({Line(5, 50, 3, 0, 21)}, kSyllable);
  EXPECT_EQ(syllable.result, 1);
  EXPECT_TRUE(syllable.codes.empty());  // a vowel of a syllable starts at point 3 or later
}

// A record of resampled points with the given segment types, one stroke per
// vector, points stepping right and down.
PREPDATA Typed(const std::vector<std::vector<uint8_t>> &strokes) {
  PREPDATA d{};
  int n = 0, x = 5, y = 5;
  for (size_t k = 0; k < strokes.size(); k++) {
    d.strokeStart[k] = static_cast<int8_t>(n);
    for (uint8_t t : strokes[k]) {
      d.points[n] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
      d.segType[n++] = t;
      x = (x + 1) % 70;
      y = (y + 1) % 70;
    }
  }
  d.nStroke = static_cast<uint8_t>(strokes.size());
  d.strokeStart[strokes.size()] = static_cast<int8_t>(n);
  d.nPoint = static_cast<uint8_t>(n);
  return d;
}

TEST(HangulVowelSearch, RunsAndTheirLimits) {
  // A slanted two-point stroke offers both a horizontal and a vertical run.
  PREPDATA d = Typed({{1, 1, 1, 0}, {3, 0}, {2, 2, 0}});
  ASSERT_EQ(SRCH_PutHVSegment(&d), 1);
  // A run ends where its last segment ends.
  ASSERT_EQ(_cHVsegment, 4);
  EXPECT_EQ(_udHVsegment[0].first, 0);
  EXPECT_EQ(_udHVsegment[0].last, 3);
  EXPECT_EQ(_udHVsegment[1].type, kSegHoriz);
  EXPECT_EQ(_udHVsegment[1].last, 5);
  EXPECT_EQ(_udHVsegment[2].type, kSegVert);
  EXPECT_EQ(_udHVsegment[2].first, 4);
  EXPECT_EQ(_udHVsegment[2].last, 5);
  EXPECT_EQ(_udHVsegment[3].stroke, 2);
  EXPECT_EQ(_udHVsegment[3].last, 8);
  // Fifty runs overflow the table: alternate types make runs of one point.
  std::vector<uint8_t> many;
  for (int i = 0; i < 60; i++) many.push_back(i % 2 ? kSegVert : kSegHoriz);
  many.push_back(0);
  PREPDATA full = Typed({many});
  const VRKRC rc{10, kSyllable, 0, 0, 0};
  EXPECT_EQ(SRCH_SearchVowel(&rc, &full), 0);
}

TEST(HangulVowelSearch, BentVerticalOffersAShortAndAFullRun) {
  PREPDATA d{};
  const KPOINTB pts[] = {{10, 5},  {20, 5},  {30, 10}, {40, 20}, {40, 30}, {40, 40}, {40, 50},
                         {33, 57}, {26, 64}, {20, 70}, {50, 50}, {60, 50}, {70, 50}};
  for (int i = 0; i < 13; i++) d.points[i] = pts[i];
  d.nStroke = 3;
  d.nPoint = 13;
  d.strokeStart[1] = 3;
  d.strokeStart[2] = 10;
  d.strokeStart[3] = 13;
  PREP_SetSegmentType(&d);
  ASSERT_EQ(SRCH_PutHVSegment(&d), 1);
  SRCH_ExpandHVSegment(&d);
  ASSERT_GE(_cHVsegment, 3);
  int at = -1;
  for (int i = 0; i < _cHVsegment; i++) {
    if (_udHVsegment[i].type == kSegVert && _udHVsegment[i].first == 3) {
      at = i;
      break;
    }
  }
  ASSERT_GE(at, 0);
  EXPECT_EQ(_udHVsegment[at].last, 6);  // cut at the bend
  EXPECT_EQ(_udHVsegment[at + 1].first, 3);
  EXPECT_EQ(_udHVsegment[at + 1].last, 9);
  EXPECT_EQ(_udHVsegment[at + 1].index, at + 1);
}

TEST(HangulVowelSearch, TreeOfEightyNodesFails) {
  // Single-point runs apart by untyped segments, after three points of an
  // initial: one root grows 77 nodes with eleven runs, and more than 80 with
  // one run more.
  const std::vector<uint8_t> runs = {1, 2, 2, 2, 1, 1, 1, 2, 2, 2, 2, 2};
  auto record = [&](size_t n) {
    std::vector<uint8_t> types = {0, 0, 0};
    for (size_t i = 0; i < n; i++) {
      types.push_back(runs[i]);
      types.push_back(0);
    }
    return Typed({types});
  };
  const VRKRC rc{10, kSyllable, 0, 0, 0};
  PREPDATA fits = record(11), overflows = record(12);
  EXPECT_EQ(SRCH_SearchVowel(&rc, &fits), 1);
  EXPECT_EQ(SRCH_SearchVowel(&rc, &overflows), 0);
}

}  // namespace
}  // namespace hwr
