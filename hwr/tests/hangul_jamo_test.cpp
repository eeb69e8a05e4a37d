// Jamo recognition of a syllable over a fixture store whose models are the
// drawn jamo themselves: candidates and their lift, shared initials, no
// final after the last vowel stroke, split markers, and corrected records.
#include "hwr/hangul_jamo.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "hwr/alloc.h"
#include "hwr/hangul_code.h"
#include "hwr/hangul_prep.h"
#include "hwr/hangul_syllable.h"
#include "hwr/hangul_vsearch.h"
#include "ink_builder.h"
#include "jamo_fixture.h"

namespace hwr {
namespace {

constexpr uint16_t kG = 0x8400, kN = 0x9000, kA = 0x8040, kI = 0x8380;
const VRKRC kSyllable{10, 0x8, 0, 0, 0};

Stroke Giyeok() {
  Stroke s = Line(10, 15, 2, 0, 15);
  for (int i = 1; i <= 15; i++) s.emplace_back(38 - i, 15 + 2 * i);
  return s;
}
Stroke WideGiyeok() {
  Stroke s = Line(4, 12, 3, 0, 13);
  for (int i = 1; i <= 12; i++) s.emplace_back(40 - i, 12 + 3 * i);
  return s;
}

std::vector<Stroke> Ga() {
  return {Giyeok(), Line(52, 5, 0, 2, 34), Line(53, 36, 2, 0, 6)};
}

// Runs the stages before jamo recognition on a fresh copy of the ink.
bool Prepare(const std::vector<Stroke> &strokes, INKC *ink) {
  *ink = MakeInkC(strokes);
  memset(_udJungCand, 0, sizeof(_udJungCand));
  return PREP_Preprocessing(&kSyllable, ink) &&
         PREP_SameIntervalSampling(ink, &_udPrepData, &_udSampling) &&
         SRCH_SearchVowel(&kSyllable, &_udSampling);
}

// Adds the jamo of strokes [first, end) of the prepared ink as a model.
void AddModel(FixtureStore &store, int first, int end, int kind, int vowel, uint16_t code) {
  JASODATA j{};
  const int cls = CLAS_PreClassification(&_udPrepData, first, end, kind, vowel, &j);
  ASSERT_GE(cls, 0);
  store.Add(cls, code, 0, StrokesOf(j));
}

JUNGCAND *Find(int code) {
  for (int i = 0; i < _cJungCand; i++) {
    if ((_udJungCand[i].code & 0x3E0) == code) return &_udJungCand[i];
  }
  return nullptr;
}

class HangulJamo : public testing::Test {
 protected:
  void SetUp() override {
    INKC ink;
    ASSERT_TRUE(Prepare(Ga(), &ink));
    AddModel(store_, 0, 1, kJasoInitial, 0, kG);
    AddModel(store_, 1, 3, kJasoVowel, 64, kA);
    // Without a final the ㅣ reading takes the tick into its vowel: a ㅣ
    // model of two strokes, the second far from where ㅏ has its tick.
    INKC tickLow;
    std::vector<Stroke> low = Ga();
    low[2] = Line(30, 72, 2, 0, 6);
    ASSERT_TRUE(Prepare(low, &tickLow));
    AddModel(store_, 1, 3, kJasoVowel, 896, kI);
    ASSERT_TRUE(Prepare(Ga(), &tickLow));
    // A wider ㄱ, of the same class, under another code: the second candidate.
    INKC other;
    std::vector<Stroke> wide = Ga();
    wide[0] = WideGiyeok();
    ASSERT_TRUE(Prepare(wide, &other));
    AddModel(store_, 0, 1, kJasoInitial, 0, kN);
    store_.Install();
  }
  FixtureStore store_;
};

TEST_F(HangulJamo, SyllableGetsItsJamo) {
  INKC ink;
  ASSERT_TRUE(Prepare(Ga(), &ink));
  ASSERT_EQ(MAIN_JasoRecognition(&ink, &kSyllable), 1);
  const JUNGCAND *a = Find(64);
  ASSERT_NE(a, nullptr);
  EXPECT_LT(a->score, 300);
  EXPECT_EQ(a->cho[0].code, kG);
  // The perfect match is lifted to 31, the second by the same amount.
  EXPECT_EQ(a->cho[0].dist, 31);
  EXPECT_GT(a->cho[1].dist, 31);
  EXPECT_EQ(a->cho[1].code, kN);
  EXPECT_NE(a->choWidth, 0);
  // No stroke follows the vowel: no final.
  EXPECT_EQ(a->jongWidth, 0);
  EXPECT_EQ(a->jong[0].code, 0);
}

TEST_F(HangulJamo, SharedInitialIsRecognisedOnce) {
  INKC ink;
  ASSERT_TRUE(Prepare(Ga(), &ink));
  const JUNGCAND *a = Find(64), *i = Find(896);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(i, nullptr);
  ASSERT_EQ(a->lastChoPoint, i->lastChoPoint);
  // The work area, the two vowels and one initial.
  const uint32_t before = vrkAllocCount();
  ASSERT_EQ(MAIN_JasoRecognition(&ink, &kSyllable), 1);
  EXPECT_EQ(vrkAllocCount() - before, 4u);
  EXPECT_EQ(a->cho[0].code, i->cho[0].code);
  EXPECT_EQ(a->cho[0].dist, i->cho[0].dist);
}

TEST_F(HangulJamo, SplitHypothesisMatchesOnlyItsInitials) {
  INKC ink;
  ASSERT_TRUE(Prepare(Ga(), &ink));
  ASSERT_EQ(_udJungCand[0].code, 896);
  _udJungCand[0].code = 896 | 0xF;
  ASSERT_EQ(MAIN_JasoRecognition(&ink, &kSyllable), 1);
  EXPECT_EQ(_udJungCand[0].code, 896);
  EXPECT_EQ(_udJungCand[0].cho[0].dist, 300);  // no ㅂ, ㅋ or ㅃ among the models
  // Its failed initial is not handed on: the next reading matches its own.
  const JUNGCAND *a = Find(64);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->cho[0].code, kG);
}

TEST_F(HangulJamo, FailedWorkAreaEndsTheAttempt) {
  INKC ink;
  ASSERT_TRUE(Prepare(Ga(), &ink));
  const int32_t live = vrkAllocLive();
  for (uint32_t k = 1; k <= 4; k++) {
    ASSERT_TRUE(Prepare(Ga(), &ink));
    vrkAllocFailAt(k);
    const int r = MAIN_JasoRecognition(&ink, &kSyllable);
    vrkAllocFailAt(0);
    EXPECT_EQ(r, k == 1 ? 0 : 1) << k;
    EXPECT_EQ(vrkAllocLive(), live) << k;
  }
}

TEST(HangulRetouch, CutsTheSharedStroke) {
  // One stroke: an initial running into a vertical, then a final stroke.
  PREPDATA d{};
  const KPOINTB pts[] = {{5, 5}, {20, 5}, {20, 30}, {40, 0}, {40, 60}, {10, 65}, {50, 65}};
  for (int i = 0; i < 7; i++) {
    d.points[i] = pts[i];
    d.inkIndex[i] = static_cast<int16_t>(10 * i);
  }
  d.nStroke = 2;
  d.nPoint = 7;
  d.strokeStart[1] = 5;
  d.strokeStart[2] = 7;
  JUNGCAND h{};
  h.firstStroke = 0;
  h.lastStroke = 0;
  h.lastChoPoint = 2;
  h.firstPoint = 3;
  h.lastPoint = 4;
  h.firstJongPoint = 5;
  PREPDATA out;
  ASSERT_EQ(MAIN_RetouchPreprocessedData(&h, &d, &d, &out), 1);
  EXPECT_EQ(out.nStroke, 3);
  EXPECT_EQ(h.choStrokes, 1);
  EXPECT_EQ(h.jongFirstStroke, 2);
  EXPECT_EQ(out.strokeStart[1], 3);  // the initial ends at its cut point
  EXPECT_EQ(out.points[3].x, 40);    // the vowel opens at its start
  EXPECT_EQ(out.nPoint, 7);
}

TEST(HangulRetouch, OverflowDropsTheHypothesis) {
  // A record already full: the cuts would need a 101st point.
  PREPDATA d{};
  for (int i = 0; i < kPrepPoints; i++) {
    d.points[i] = {static_cast<uint8_t>(i * 5 % 70), static_cast<uint8_t>(i < 50 ? 10 : 40)};
    d.inkIndex[i] = static_cast<int16_t>(i);
  }
  d.nStroke = 2;
  d.nPoint = kPrepPoints;
  d.strokeStart[1] = 50;
  d.strokeStart[2] = kPrepPoints;
  JUNGCAND h{};
  h.lastStroke = 1;
  h.firstStroke = 0;
  h.lastChoPoint = 20;  // both cuts on one point: each adds a point
  h.firstPoint = 20;
  h.lastPoint = 80;
  h.firstJongPoint = 80;
  PREPDATA out;
  EXPECT_EQ(MAIN_RetouchPreprocessedData(&h, &d, &d, &out), 0);
  // Through the recognition: the hypothesis gets vowel score 300.
  _udPrepData = d;
  _udSampling = d;
  memset(_udJungCand, 0, sizeof(_udJungCand));
  _udJungCand[0] = h;
  _udJungCand[0].code = 64;
  _cJungCand = 1;
  INKC ink{};
  EXPECT_EQ(MAIN_JasoRecognition(&ink, &kSyllable), 1);
  EXPECT_EQ(_udJungCand[0].score, 300);
}

TEST(HangulRetouch, DenormalisedBoxes) {
  KRECT r{10, 10, 60, 60};
  MAIN_DeNormalizeRect(&r, 50);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.bottom, 30);
  EXPECT_EQ(r.left, 10);
  KRECT w{10, 10, 60, 60};
  MAIN_DeNormalizeRect(&w, 200);
  EXPECT_EQ(w.left, 5);
  EXPECT_EQ(w.right, 30);
  KRECT same{10, 10, 60, 60};
  MAIN_DeNormalizeRect(&same, 0);
  EXPECT_EQ(same.right, 60);
}

}  // namespace
}  // namespace hwr

namespace hwr {
namespace {

TEST(HangulLigature, CutPointsMoveAlongTheJoinedStroke) {
  // One stroke: a consonant's points, then six points down into ㅗ's bar.
  PREPDATA d{};
  const KPOINTB pts[] = {{10, 5},  {30, 5},  {30, 10}, {30, 20}, {30, 30}, {30, 40},
                         {30, 50}, {30, 60}, {10, 65}, {40, 65}, {70, 65}};
  for (int i = 0; i < 11; i++) d.points[i] = pts[i];
  d.nStroke = 2;
  d.nPoint = 11;
  d.strokeStart[1] = 8;
  d.strokeStart[2] = 11;
  PREP_SetSegmentType(&d);
  _udSampling = d;
  JUNGCAND o{};
  o.code = 384;
  o.firstStroke = 0;
  o.lastStroke = 1;
  o.firstPoint = 2;
  o.lastChoPoint = 2;
  o.lastPoint = 10;
  o.firstJongPoint = 11;
  LIGAT_RemoveLigarture(&o);
  EXPECT_EQ(o.firstPoint, 2 + 5 - 3);  // a run of five downward points from the cut
  // ㅓ: the initial ends where the vowel starts.
  JUNGCAND eo = o;
  eo.code = 192;
  eo.firstPoint = 4;
  eo.lastChoPoint = 4;
  LIGAT_RemoveLigarture(&eo);
  EXPECT_EQ(eo.lastChoPoint, 4);
  // A vowel starting its stroke is left alone.
  JUNGCAND whole = o;
  whole.firstPoint = 8;
  whole.lastChoPoint = 7;
  LIGAT_RemoveLigarture(&whole);
  EXPECT_EQ(whole.firstPoint, 8);
  EXPECT_EQ(whole.lastChoPoint, 7);
}

}  // namespace
}  // namespace hwr

namespace hwr {
namespace {

// A hypothesis of whole strokes with its jamo already recognised.
void OneHypothesis(int vowel, uint16_t cho, uint16_t jong) {
  memset(_udJungCand, 0, sizeof(_udJungCand));
  _udSampling = PREPDATA{};
  _udSampling.nStroke = 3;
  _udSampling.nPoint = 6;
  _udSampling.strokeStart[1] = 2;
  _udSampling.strokeStart[2] = 4;
  _udSampling.strokeStart[3] = 6;
  JUNGCAND &h = _udJungCand[0];
  h.code = static_cast<int16_t>(vowel);
  h.firstStroke = h.lastStroke = 1;
  h.firstPoint = 2;
  h.lastPoint = 3;
  h.score = 26;
  h.cho[0] = {cho, 0, 31};
  h.cho[1] = {0, 0, 300};
  h.choWidth = h.choHeight = 30;
  h.jungWidth = h.jungHeight = 30;
  if (jong != 0) {
    h.jong[0] = {jong, 0, 31};
    h.jong[1] = {0, 0, 300};
    h.jongWidth = h.jongHeight = 30;
  }
  _cJungCand = 1;
}

TEST(HangulSyllables, OnlyKsX1001SyllablesUnlessTheInternalCodeIsKept) {
  const VRKRC plain{10, 0x8, 0, 0, 0}, internal{10, 0x18, 0, 0, 0};
  OneHypothesis(384, 0xA000, 0xC400);  // ㄸ ㅗ ㅁ: 똠, outside KS X 1001
  MAIN_MakeResultListing(&plain, nullptr);
  EXPECT_EQ(_cHangulCount, 0);
  MAIN_MakeResultListing(&internal, nullptr);
  ASSERT_EQ(_cHangulCount, 1);
  EXPECT_EQ(_udHangulCand[0].code, 0xA191);
  OneHypothesis(384, 0x9C00, 0xC400);  // ㄷ ㅗ ㅁ: 돔
  HANGULOUT out{};
  MAIN_MakeResultListing(&plain, &out);
  ASSERT_EQ(_cHangulCount, 1);
  EXPECT_EQ(CODE_Ksa2Unicode(_udHangulCand[0].code), 0xB3D4);
  EXPECT_EQ(out.best.cho[0].code, 0x9C00);
}

TEST(HangulSyllables, FullListAndDistinctCandidates) {
  _cHangulCount = 0;
  for (int i = 0; i < kMaxHangulCand; i++)
    MAIN_InsertJohapResult(static_cast<uint16_t>(0x8441 + i), 10 + i);
  MAIN_InsertJohapResult(0x9000 | 0x40, 250);  // worse than all, still replaces the worst
  EXPECT_EQ(_cHangulCount, kMaxHangulCand);
  EXPECT_EQ(_udHangulCand[kMaxHangulCand - 1].code, 0x9040);
  // A repeated code appears once, at its better score, and uses up a turn.
  _cHangulCount = 0;
  MAIN_InsertJohapResult(0x8441, 20);
  MAIN_InsertJohapResult(0x8441, 10);
  MAIN_InsertJohapResult(0x8442, 30);
  RCRESULT r;
  const VRKRC two{2, 0x8, 0, 0, 0};
  MAIN_GetBestCandidate(&two, &r);
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.cand[0].dist, 10);
  _udHangulCand[0].score = 20;
  _udHangulCand[1].score = 10;
  _udHangulCand[2].score = 30;
  const VRKRC three{3, 0x8, 0, 0, 0};
  MAIN_GetBestCandidate(&three, &r);
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(r.cand[1].code, 0x8442);
}

TEST_F(HangulJamo, SyllableThroughTheEntryPoint) {
  INKC ink = MakeInkC(Ga());
  VRKRC rc{30, 0x8, 0, 0, 0};
  RCRESULT r;
  HANGULOUT out{};
  ASSERT_EQ(vrkRecognizeHangul(&rc, &ink, &r, &out), 1);
  EXPECT_EQ(rc.nCand, 20);  // lowered in place
  ASSERT_GE(r.count, 1);
  EXPECT_EQ(r.cand[0].code, 0xAC00);  // 가
  EXPECT_GT(r.cand[0].right, r.cand[0].left);
  EXPECT_GT(r.cand[0].bottom, r.cand[0].top);
  EXPECT_EQ(out.sampling, &_udSampling);
  EXPECT_EQ(out.best.code, 64);
  // KS X 1001 output of the same ink.
  INKC again = MakeInkC(Ga());
  VRKRC ksc{10, 0x0, 0, 0, 0};
  ASSERT_EQ(vrkRecognizeHangul(&ksc, &again, &r, nullptr), 1);
  EXPECT_EQ(r.cand[0].code, 0xB0A1);
}

TEST_F(HangulJamo, EveryAllocationFailedInTurn) {
  const int32_t live = vrkAllocLive();
  for (uint32_t k = 1; k <= 8; k++) {
    INKC ink = MakeInkC(Ga());
    VRKRC rc{10, 0x8, 0x3F8, 0, 0};
    RCRESULT r;
    vrkAllocFailAt(k);
    vrkRecognizeHangul(&rc, &ink, &r, nullptr);
    vrkAllocFailAt(0);
    EXPECT_EQ(vrkAllocLive(), live) << k;
  }
}

}  // namespace
}  // namespace hwr
