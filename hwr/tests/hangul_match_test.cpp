// Jamo matching over fixture model stores: classification, the skip tests
// and point-count filter, the elastic distance, the match list and the check
// of doubled consonants by their halves.
#include "hwr/hangul_match.h"

#include <gtest/gtest.h>

#include <vector>

#include "hwr/alloc.h"
#include "hwr/hangul_code.h"
#include "hwr/hangul_prep.h"
#include "jamo_fixture.h"

namespace hwr {
namespace {

Pts Line(int x0, int y0, int dx, int dy, int n) {
  Pts p;
  for (int i = 0; i < n; i++) p.emplace_back(x0 + i * dx, y0 + i * dy);
  return p;
}

JASODATA Jamo(uint8_t kind, const std::vector<Pts> &strokes) {
  JASODATA j{};
  j.kind = kind;
  int n = 0;
  for (size_t k = 0; k < strokes.size(); k++) {
    j.strokeStart[k] = static_cast<uint8_t>(n);
    for (auto [x, y] : strokes[k])
      j.points[n++] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
  }
  j.nStroke = static_cast<uint8_t>(strokes.size());
  j.strokeStart[strokes.size()] = static_cast<uint8_t>(n);
  j.nPoint = static_cast<uint8_t>(n);
  return j;
}

std::vector<JAMOCAND> TakeAll(int strokes) {
  std::vector<JAMOCAND> out;
  JAMOCAND c;
  while (MATCH_GetBestMatch(&c, strokes)) out.push_back(c);
  return out;
}

const VRKRC kSyllable{10, 0x8, 0, 0, 0};
const VRKRC kAnyFinal{10, 0x18, 0, 0, 0};
constexpr uint16_t kGiyeok = 0x8400, kNieun = 0x9000, kSsangGiyeok = 0x8800;

TEST(HangulMatch, Geometry) {
  const struct {
    int dx, dy, angle;
  } dirs[] = {{10, 0, 0}, {10, 10, 45}, {0, 10, 90}, {-10, 0, 180}, {0, -10, 270}, {10, -1, 355}};
  for (const auto &d : dirs) EXPECT_EQ(HMATCH_FowlerAngle(5, 5, 5 + d.dx, 5 + d.dy), d.angle);
  const uint32_t squares[] = {0, 1, 3, 4, 99, 100, 65535, 4000000000u};
  const int roots[] = {0, 1, 1, 2, 9, 10, 255, 63245};
  for (int i = 0; i < 8; i++) EXPECT_EQ(MATCH_Sqrt(squares[i]), roots[i]) << squares[i];
  // Reversals of one coordinate: a zigzag turns twice, small steps back do not count.
  const uint8_t zig[] = {0, 40, 40, 0, 0, 40};
  const uint8_t tremor[] = {0, 10, 8, 20, 18, 30};
  EXPECT_EQ(CLAS_GetTurnCount(zig, 6, 1), 2);
  EXPECT_EQ(CLAS_GetTurnCount(tremor, 6, 1), 0);
  EXPECT_EQ(CLAS_GetTurnCount(zig, 2, 1), 0);
}

TEST(HangulMatch, Classes) {
  PREPDATA d{};
  d.nStroke = 2;
  d.nPoint = 5;
  d.strokeStart[1] = 2;
  d.strokeStart[2] = 5;
  const KPOINTB pts[] = {{30, 10}, {32, 60}, {10, 20}, {60, 20}, {60, 60}};
  for (int i = 0; i < 5; i++) d.points[i] = pts[i];
  JASODATA j{};
  // A lone vertical stroke of any vowel type: class 381 + 3 + type.
  for (int code : {64, 384, 416}) {
    EXPECT_EQ(CLAS_PreClassification(&d, 0, 1, kJasoVowel, code, &j),
              381 + 3 + CLAS_GetJungsungType(code));
    EXPECT_EQ(j.kind, CLAS_GetJungsungType(code));
  }
  // ㄱ as a final: right, then down, no reversal. Both strokes as an initial:
  // x goes right, back left and right again (one counted turn), y twice.
  EXPECT_EQ(CLAS_PreClassification(&d, 1, 2, kJasoFinal, 0, &j), 0);
  EXPECT_EQ(j.kind, kJasoFinal);
  EXPECT_EQ(CLAS_PreClassification(&d, 0, 2, kJasoInitial, 0, &j), 48 + 2 + 6 * 1);
  EXPECT_EQ(CLAS_PreClassification(&d, 0, 2, 6, 0, &j), -1);
  EXPECT_EQ(CLAS_StrokesOfClass(48 * 7 + 47), 8);
  EXPECT_EQ(CLAS_StrokesOfClass(384), 1);
  EXPECT_EQ(CLAS_StrokesOfClass(398), 5);
}

TEST(HangulMatch, ElasticDistanceGrowsWithTheOffset) {
  MatchWork *w = MATCH_NewWork();
  ASSERT_NE(w, nullptr);
  std::vector<KPOINTB> model, near, far;
  for (int i = 0; i < 8; i++) {
    model.push_back({static_cast<uint8_t>(5 * i), static_cast<uint8_t>(10 + (i > 4 ? 3 * i : 0))});
    near.push_back({static_cast<uint8_t>(5 * i + 2), model.back().y});
    far.push_back({static_cast<uint8_t>(5 * i + 6), model.back().y});
  }
  EXPECT_EQ(MATCH_Elastic_Ang_P05(w, model.data(), 8, model.data(), 8, kJasoFinal), 0);
  const int dn = MATCH_Elastic_Ang_P05(w, model.data(), 8, near.data(), 8, kJasoFinal);
  const int df = MATCH_Elastic_Ang_P05(w, model.data(), 8, far.data(), 8, kJasoFinal);
  EXPECT_GT(dn, 0);
  EXPECT_GT(df, dn);
  // Fewer input points than the band admits: no path.
  EXPECT_EQ(MATCH_Elastic_Ang_P05(w, model.data(), 8, near.data(), 2, kJasoFinal), 600);
  MATCH_FreeWork(w);
}

TEST(HangulMatch, ModelLoop) {
  FixtureStore store;
  const Pts corner = [] {
    Pts p = Line(2, 2, 5, 0, 8);
    for (int i = 1; i <= 5; i++) p.emplace_back(37, 2 + 5 * i);
    return p;
  }();
  store.Add(0, kGiyeok, 0, {corner});
  Pts shifted = corner;
  for (auto &[x, y] : shifted) x += 4;
  store.Add(0, kNieun, 0, {shifted});               // a second code, a worse match
  store.Add(0, 0x8C00, 0, {corner});                // ㄳ, a cluster
  store.Add(0, kGiyeok, 1, {Line(2, 2, 5, 0, 3)});  // far too few points
  store.Install();
  JASODATA j = Jamo(kJasoInitial, {corner});
  ASSERT_EQ(MATCH_ModelMatching(&kSyllable, 0, &j, 64), 1);
  std::vector<JAMOCAND> c = TakeAll(1);
  ASSERT_EQ(c.size(), 2u);  // the cluster cannot begin a syllable
  EXPECT_EQ(c[0].code, kGiyeok);
  EXPECT_EQ(c[0].info, 0);  // the three-point model was skipped, not kept
  EXPECT_EQ(c[1].code, kNieun);
  EXPECT_LT(c[0].dist, c[1].dist);
  JAMOCAND none;
  EXPECT_EQ(MATCH_GetBestMatch(&none, 1), 0);
  EXPECT_EQ(none.dist, kJamoNoMatch);
  // A split hypothesis matches only ㅂ, ㅋ and ㅃ.
  ASSERT_EQ(MATCH_ModelMatching(&kSyllable, 0, &j, 192 | 0xF), 1);
  EXPECT_TRUE(TakeAll(1).empty());
  // No class, a class of other stroke count: nothing.
  EXPECT_EQ(MATCH_ModelMatching(&kSyllable, -1, &j, 64), 0);
  EXPECT_EQ(MATCH_ModelMatching(&kSyllable, 48, &j, 64), 0);
}

TEST(HangulMatch, FinalsFollowTheVowel) {
  // Find a final that no syllable of KS X 1001 puts after ㅗ.
  const int slot = 12;
  int forbidden = 0;
  for (int c = 1; c <= 30 && forbidden == 0; c++) {
    if (!_cJJMatrix[slot][c]) forbidden = c;
  }
  ASSERT_NE(forbidden, 0);
  FixtureStore store;
  const Pts stroke = Line(2, 2, 4, 2, 10);
  store.Add(0, static_cast<uint16_t>(0x8000 | forbidden << 10), 0, {stroke});
  store.Add(0, kGiyeok, 0, {stroke});
  store.Install();
  JASODATA j = Jamo(kJasoFinal, {stroke});
  MATCH_ModelMatching(&kSyllable, 0, &j, slot << 5);
  EXPECT_EQ(TakeAll(1).size(), 1u);
  MATCH_ModelMatching(&kAnyFinal, 0, &j, slot << 5);
  EXPECT_EQ(TakeAll(1).size(), 2u);
}

TEST(HangulMatch, MatchListKeepsOneEntryPerCode) {
  FixtureStore store;
  const Pts stroke = Line(2, 2, 4, 2, 10);
  for (int i = 0; i < 45; i++) store.Add(0, static_cast<uint16_t>(0x8400 + i), 0, {stroke});
  store.Install();
  JASODATA j = Jamo(kJasoFinal, {stroke});
  MATCH_ModelMatching(&kAnyFinal, 0, &j, 0);
  EXPECT_EQ(_nMatchNum, kMaxMatchList);
  EXPECT_EQ(TakeAll(1).size(), static_cast<size_t>(kMaxMatchList));

  // Equal distances: the model with more points stays and is taken first.
  std::vector<uint8_t> a = {12, 0, 0, 0x00, 0x84, 0, 0, 0, 2, 1, 1, 2, 2};
  std::vector<uint8_t> b = {14, 0, 0, 0x00, 0x84, 1, 0, 0, 3, 1, 1, 2, 2, 3, 3};
  std::vector<uint8_t> c = {14, 0, 0, 0x00, 0x90, 2, 0, 0, 3, 1, 1, 2, 2, 3, 3};
  _nMatchNum = 0;
  MATCH_PutMatchResult(50, a.data());
  MATCH_PutMatchResult(50, b.data());
  MATCH_PutMatchResult(40, a.data());
  ASSERT_EQ(_nMatchNum, 1);
  EXPECT_EQ(_udMatchList[0].model, a.data());  // the lower distance wins outright
  MATCH_PutMatchResult(40, b.data());
  EXPECT_EQ(_udMatchList[0].model, b.data());
  MATCH_PutMatchResult(40, c.data());
  JAMOCAND first;
  ASSERT_EQ(MATCH_GetBestMatch(&first, 1), 1);
  EXPECT_EQ(first.code, 0x8400);
}

TEST(HangulMatch, PointCountFilterAndBrokenRecords) {
  FixtureStore store;
  store.Add(0, kGiyeok, 0, {Line(2, 2, 4, 0, 10)});
  store.Install();
  JASODATA three = Jamo(kJasoFinal, {Line(2, 2, 18, 0, 3)});
  MATCH_ModelMatching(&kAnyFinal, 0, &three, 0);
  EXPECT_EQ(_nMatchNum, 0);  // 10 > 3 x 3 - 2
  JASODATA four = Jamo(kJasoFinal, {Line(2, 2, 12, 0, 4)});
  MATCH_ModelMatching(&kAnyFinal, 0, &four, 0);
  EXPECT_EQ(_nMatchNum, 1);
  // A record longer than its class, a point count beyond the record.
  store.Bytes()[0] = 200;
  MATCH_ModelMatching(&kAnyFinal, 0, &four, 0);
  EXPECT_EQ(_nMatchNum, 0);
  store.Bytes()[0] = 28;
  store.Bytes()[8] = 30;
  MATCH_ModelMatching(&kAnyFinal, 0, &four, 0);
  EXPECT_EQ(_nMatchNum, 0);
}

TEST(HangulMatch, FailedAllocationLeavesNoCandidates) {
  FixtureStore store;
  const Pts stroke = Line(2, 2, 4, 2, 10);
  store.Add(0, kGiyeok, 0, {stroke});
  store.Install();
  JASODATA j = Jamo(kJasoFinal, {stroke});
  const int32_t live = vrkAllocLive();
  vrkAllocFailAt(1);
  EXPECT_EQ(MATCH_ModelMatching(&kAnyFinal, 0, &j, 0), 0);
  vrkAllocFailAt(0);
  EXPECT_EQ(_nMatchNum, 0);
  EXPECT_EQ(vrkAllocLive(), live);
}

TEST(HangulMatch, DoubledConsonantNeedsItsHalves) {
  // ㄲ drawn as two ㄱ side by side, and two strokes that are no ㄱ.
  PREPDATA twoG{}, twoBars{};
  const KPOINTB g[] = {{0, 0}, {25, 0}, {25, 40}, {35, 0}, {60, 0}, {60, 40}};
  const KPOINTB bars[] = {{0, 20}, {10, 20}, {25, 20}, {35, 20}, {45, 20}, {60, 20}};
  for (PREPDATA *d : {&twoG, &twoBars}) {
    d->nStroke = 2;
    d->nPoint = 6;
    d->strokeStart[1] = 3;
    d->strokeStart[2] = 6;
  }
  for (int i = 0; i < 6; i++) {
    twoG.points[i] = g[i];
    twoBars.points[i] = bars[i];
  }
  FixtureStore store;
  store.Add(0, kGiyeok, 0, {{{0, 0}, {41, 0}, {41, 28}}});
  store.Add(0, kNieun, 0, {{{0, 0}, {0, 28}, {41, 28}}});
  store.Install();
  JUNGCAND h{};
  h.code = 64;
  h.choStrokes = 2;
  JASODATA work{};
  const struct {
    PREPDATA *d;
    int penalty;
  } rows[] = {{&twoG, 0}, {&twoBars, 40}};
  for (const auto &r : rows) {
    JAMOCAND cands[2] = {{kSsangGiyeok, 0x4000, 20}, {kGiyeok, 0, 30}};
    MATCH_ConfirmCompositeJaso(&kSyllable, cands, 2, r.d, &h, &work);
    EXPECT_EQ(cands[0].dist, 20 + r.penalty);
    EXPECT_EQ(cands[1].dist, 30 + r.penalty);
  }
  // Only a doubled consonant marked as drawn in two parts is checked.
  JAMOCAND plain[1] = {{kSsangGiyeok, 0, 20}};
  MATCH_ConfirmCompositeJaso(&kSyllable, plain, 1, &twoBars, &h, &work);
  EXPECT_EQ(plain[0].dist, 20);
  EXPECT_TRUE(MATCH_IsPartialCode(0xE400, 0xE000));  // ㅈ is half of ㅉ
  EXPECT_FALSE(MATCH_IsPartialCode(0xE400, 0x8400));
}

}  // namespace
}  // namespace hwr
