// The lone-jamo recogniser: consonants and vowels written alone, the limits
// of its stroke ranges, the KSSM form of a lone consonant, its list
// insertion and vowel confirmation, and the attribute ids of the interface.
#include "hwr/hangul_lone.h"

#include <gtest/gtest.h>

#include <vector>

#include "hwr/alloc.h"
#include "hwr/hangul_code.h"
#include "hwr/hangul_prep.h"
#include "ink_engine.h"
#include "jamo_fixture.h"
#include "khwr.h"

namespace hwr {
namespace {

// Drives the lone-jamo recogniser with recorded ink and with strokes written out by hand, and
// checks both which candidates come back and in what order. Recorded characters are converted to
// the engine's ink form and passed with a mode word that picks consonants, vowels or both. The
// candidate list and the vowel check are also tested directly, without any recognition. The last
// two tests repeat the recorded characters through the public interface, and then check that a
// failed allocation leaves the live count unchanged.
std::vector<InkChar> Fixture() {
  std::vector<InkChar> chars;
  EXPECT_TRUE(LoadInkFile(HWR_TEST_DATA "/hangul_jamo.ink", &chars));
  return chars;
}

VRKINK Ink(const InkChar &c) {
  return VrkInkOf(c);
}

// The result refers into the caller's vector, which must outlive it and must not be empty: a code
// that is absent records a failure but still yields the first character.
const InkChar &Find(const std::vector<InkChar> &chars, int code) {
  for (const InkChar &c : chars) {
    if (c.code == code) return c;
  }
  ADD_FAILURE() << std::hex << code;
  return chars[0];
}

constexpr uint32_t kBoth = kModeLoneConsonant | kModeLoneVowel;

TEST(HangulLone, JamoInUnicode) {
  INKC work;
  for (const InkChar &c : Fixture()) {
    const VRKINK ink = Ink(c);
    VRKRC rc{5, kModeUnicode | kBoth, 0, 0, 0};
    RCRESULT r;
    ASSERT_EQ(vrkRecognizeHangulJasoIn(&rc, &ink, 0, ink.nStroke, &work, &r), 1)
        << std::hex << c.code;
    EXPECT_EQ(r.cand[0].code, c.code);
    EXPECT_LE(r.count, 5);
    // Candidates run from the smallest distance up; equal neighbours are allowed.
    for (int i = 1; i < r.count; i++) EXPECT_LE(r.cand[i - 1].dist, r.cand[i].dist);
    // Asked for consonants only, a vowel finds none of its own kind.
    VRKRC cons{5, kModeUnicode | kModeLoneConsonant, 0, 0, 0};
    // 0x314F is ㅏ, the first vowel of the Unicode compatibility jamo; the consonants 0x3131 to
    // 0x314E lie below it.
    const bool vowel = c.code >= 0x314F;
    // Finding nothing is a valid answer for a vowel here, so the kind is checked only when
    // candidates exist.
    if (vrkRecognizeHangulJasoIn(&cons, &ink, 0, ink.nStroke, &work, &r)) {
      for (int i = 0; i < r.count; i++) EXPECT_LT(r.cand[i].code, 0x314F);
    }
    VRKRC vow{5, kModeUnicode | kModeLoneVowel, 0, 0, 0};
    if (vrkRecognizeHangulJasoIn(&vow, &ink, 0, ink.nStroke, &work, &r)) {
      for (int i = 0; i < r.count; i++) EXPECT_GE(r.cand[i].code, 0x314F);
      // Consonant ink may resemble some vowel, so the exact code is required only of vowel ink.
      if (vowel) {
        EXPECT_EQ(r.cand[0].code, c.code);
      }
    }
  }
}

TEST(HangulLone, StrokeLimitsAndEmptyRanges) {
  // Nine strokes give no consonant, six no vowel; an empty range nothing.
  InkChar many;
  // Vertical bars 12 apart, from x = 10 to x = 106.
  for (int k = 0; k < 9; k++) many.strokes.push_back({{10 + 12 * k, 10}, {10 + 12 * k, 60}});
  const VRKINK nine = Ink(many);
  INKC work;
  RCRESULT r;
  VRKRC cons{5, kModeUnicode | kModeLoneConsonant, 0, 0, 0},
      vow{5, kModeUnicode | kModeLoneVowel, 0, 0, 0};
  EXPECT_EQ(vrkRecognizeJasoConsonant(&cons, &nine, 0, 9, &work, &r, KRECT{}), 0);
  // The same ink serves the vowel limit, because the range 0 to 6 takes just its first six bars.
  EXPECT_EQ(vrkRecognizeJasoVowel(&vow, &nine, 0, 6, &work, &r, kMaxCands, KRECT{}), 0);
  EXPECT_EQ(vrkRecognizeHangulJasoIn(&cons, &nine, 3, 3, &work, &r), 0);
  EXPECT_EQ(vrkRecognizeHangulJaso(&cons, &nine, &r), 0);
}

TEST(HangulLone, KssmFormOfALoneConsonant) {
  const std::vector<InkChar> chars = Fixture();
  INKC work;
  RCRESULT r;
  // KSSM packs a set top bit and three five-bit fields. 0x8442 holds 1, 2, 2: empty initial, empty
  // vowel, ㄱ as final. 0x9841 holds 6, 2, 1: ㄸ as initial, since ㄸ cannot end a syllable, with
  // vowel and final empty.
  struct Case {
    int unicode;
    uint16_t kssm;
  } cases[] = {{0x3131, 0x8442}, {0x3138, 0x9841}};
  for (const Case &c : cases) {
    const VRKINK ink = Ink(Find(chars, c.unicode));
    VRKRC rc{5, kModeKssm | kModeLoneConsonant, 0, 0, 0};
    ASSERT_EQ(vrkRecognizeHangulJasoIn(&rc, &ink, 0, ink.nStroke, &work, &r), 1);
    EXPECT_EQ(r.cand[0].code, c.kssm) << std::hex << c.unicode;
  }
}

TEST(HangulLone, CandidateInsertion) {
  RCRESULT r{};
  // The last argument is the capacity, and the list stays sorted by distance: 50 then 40 gives b,
  // a.
  vrkAddCandToResult(&r, 'a', 50, 0, 3);
  vrkAddCandToResult(&r, 'b', 40, 0, 3);
  vrkAddCandToResult(&r, 'a', 60, 1, 3);  // a worse repeat changes nothing
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(r.cand[0].code, 'b');
  EXPECT_EQ(r.cand[1].dist, 50);
  // The old entry for a goes and the new one moves ahead of b, giving a 30, b 40.
  vrkAddCandToResult(&r, 'a', 30, 2, 3);  // a better one replaces the entry
  EXPECT_EQ(r.cand[0].code, 'a');
  EXPECT_EQ(r.cand[0].info, 2);
  vrkAddCandToResult(&r, 'c', 70, 0, 3);
  vrkAddCandToResult(&r, 'd', 80, 0, 3);  // full and no better than the last
  ASSERT_EQ(r.count, 3);
  EXPECT_EQ(r.cand[2].code, 'c');
  // c at 70 drops out and d lands between its neighbours: a 30, d 35, b 40.
  vrkAddCandToResult(&r, 'd', 35, 0, 3);  // better than the last: takes its place
  EXPECT_EQ(r.cand[1].code, 'd');
  EXPECT_EQ(r.cand[2].code, 'b');
}

TEST(HangulLone, VowelConfirmation) {
  const VRKRC rc{5, kModeUnicode, 0, 0, 0};
  // Bits 5 to 9 of the code hold the vowel number: 2 for 0x8040, 6 for 0x80C0, 12 for 0x8180. Each
  // refused row keeps the stem of the accepted one and moves only the bar, for example from y = 30
  // to y = 50 for eo.
  struct Case {
    const char *name;
    uint16_t code;
    std::vector<Pts> strokes;
    int want;
  } cases[] = {
      {"a", 0x8040, {{{30, 0}, {30, 70}}, {{32, 30}, {60, 30}}}, 1},
      {"a, bar low and left", 0x8040, {{{30, 0}, {30, 70}}, {{20, 65}, {60, 65}}}, 0},
      {"eo", 0x80C0, {{{0, 30}, {30, 30}}, {{30, 0}, {30, 70}}}, 1},
      {"eo, bar low", 0x80C0, {{{0, 50}, {30, 50}}, {{30, 0}, {30, 70}}}, 0},
      {"o", 0x8180, {{{30, 20}, {30, 50}}, {{0, 50}, {60, 50}}}, 1},
  };
  for (const Case &c : cases) {
    const PREPDATA prep = MakePrep(c.strokes);
    EXPECT_EQ(ConfirmJungsungJaso(&rc, c.code, &prep), c.want) << c.name;
  }
}

TEST(HangulLone, AttributeIdsThroughTheInterface) {
  ASSERT_EQ(KHWRCreate(), 0);
  ASSERT_EQ(KHWRSetWritingArea(0, 0, 480, 480, 30), 0);
  for (const InkChar &c : Fixture()) {
    int type = 0, cands = 5;
    KHWR_MODE modes[] = {{101, 0x400 | 0x1000}};
    ASSERT_EQ(KHWRSetAttribute(&type, modes, 1, &cands), 0);
    for (const auto &s : c.strokes) {
      for (auto [x, y] : s) KHWRAddPoint(x, y);
      KHWREndStroke();
    }
    uint16_t *result = nullptr;
    ASSERT_EQ(KHWRecognize(&result), 0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result[0], c.code);
    // Clears the strokes so that the next character is not recognised together with this one.
    KHWRInkClear();
  }
  EXPECT_EQ(KHWRClose(), 0);
}

TEST(HangulLone, EveryAllocationFailedInTurn) {
  const VRKINK ink = Ink(Fixture()[0]);
  INKC work;
  RCRESULT r;
  const int32_t live = vrkAllocLive();
  // Each round makes a different allocation fail, so the cleanup is exercised from successive
  // points of the call.
  for (uint32_t k = 1; k <= 8; k++) {
    vrkAllocFailAt(k);
    VRKRC rc{5, kModeUnicode | kBoth, 0, 0, 0};
    // The return value is ignored on purpose: only the balance of allocations matters here.
    vrkRecognizeHangulJasoIn(&rc, &ink, 0, ink.nStroke, &work, &r);
    vrkAllocFailAt(0);
    EXPECT_EQ(vrkAllocLive(), live) << k;
  }
}

}  // namespace
}  // namespace hwr
