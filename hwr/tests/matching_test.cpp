// Template matching over small fixture model sets.
#include "hwr/matching.h"

#include <gtest/gtest.h>

#include "hwr/adapter.h"
#include "hwr/features.h"
#include "hwr_testing/model_fixture.h"
#include "ink_builder.h"

using namespace hwr;

namespace {

using Pts = std::vector<std::pair<int, int>>;

// Runs the matcher over small model sets built in memory, with distances that can be worked out by
// hand. A template is mostly the ink's own shape shifted sideways by dx, so each point lies dx*dx
// away and so does the mean: a shift of 3 gives 9. Match passes one stroke group of a fixture to
// newTestLetter, and Items reduces the result to codes and distances. The user character set and
// the last best list are globals of the matcher, so the fixture class clears the user set around
// each test.
std::vector<uint8_t> Bytes(const Pts &pts) {
  std::vector<uint8_t> b;
  for (auto [x, y] : pts) {
    b.push_back(static_cast<uint8_t>(x));
    b.push_back(static_cast<uint8_t>(y));
  }
  return b;
}

// Bytes narrows each coordinate to 8 bits and the shapes reach 100, so a shift above 155 would
// wrap.
Pts Shift(const Pts &pts, int dx) {
  Pts out = pts;
  for (auto &p : out) p.first += dx;
  return out;
}

// A "v" whose second half goes back up, and a straight falling stroke.
const Pts kVee = {{0, 0},   {10, 20}, {20, 40}, {30, 60}, {40, 80}, {50, 100},
                  {60, 80}, {70, 60}, {80, 40}, {90, 20}, {95, 10}, {100, 0}};
const Pts kFall = {{0, 0},   {9, 9},   {18, 18}, {27, 27}, {36, 36}, {45, 45},
                   {54, 54}, {63, 63}, {72, 72}, {81, 81}, {90, 90}, {100, 100}};

// The default mask 0x1111 lies within the 0xFFFF that Model gives, so pre-classification skips
// nothing unless a test sets its own masks.
STROKEFET Fet(const Pts &pts, uint16_t mask = 0x1111) {
  STROKEFET f = MakeFet(pts);
  f.mask = mask;
  return f;
}

FixtureModel Model(uint16_t code, uint16_t info, const Pts &pts, uint16_t mask = 0xFFFF) {
  return FixtureModel{code, info, {FixtureStroke{mask, Bytes(pts)}}};
}

// In the mode, 0x40 admits capitals, 0x80 small letters, 0x100 digits and 0x200 symbols, while 0x8
// asks for Unicode codes. 0xC8 is therefore letters of both cases, in Unicode.
VRKRC Ctx(uint32_t mode, int cand = 20, uint32_t latin = 0, uint32_t euro = 0) {
  VRKRC c{};
  c.nCand = static_cast<int16_t>(cand);
  c.recMode = mode;
  c.latinLang = latin;
  c.euroLang = euro;
  return c;
}

class MatchingTest : public ::testing::Test {
 protected:
  // A user set left by an earlier test would narrow the candidates here and turn off code sharing.
  void SetUp() override { MFreeUserCharSet(); }
  void TearDown() override {
    MFreeUserCharSet();
    vrkSetModelSets(nullptr);
  }

  // The number of strokes picks the group and indexes bases and models, so fet must hold 1 to 6
  // strokes.
  RCRESULT Match(const VRKRC &ctx, const std::vector<STROKEFET> &fet, const FixtureSet &set) {
    RCRESULT r{};
    const int strokes = static_cast<int>(fet.size());
    const MODELSET *ms = set.set();
    // The added word skips the group's record count, so records points at the first record.
    const uint8_t *records = ms->stream + (ms->bases[strokes - 1] + 1) * 2;
    newTestLetter(&ctx, fet.data(), strokes, ms->models[strokes - 1], &r, ms->wide, records,
                  ms->stream + ms->streamBytes);
    return r;
  }

  static std::vector<std::pair<uint16_t, int>> Items(const RCRESULT &r) {
    std::vector<std::pair<uint16_t, int>> v;
    for (int i = 0; i < r.count; i++) v.emplace_back(r.cand[i].code, r.cand[i].dist);
    return v;
  }
};

using CandList = std::vector<std::pair<uint16_t, int>>;

// The two 'a' templates lie at 36 and 4; only the 4 is listed, and it brings the information value
// 2 of its own template.
TEST_F(MatchingTest, OneEntryPerCodeWithItsBestDistance) {
  FixtureSet set(false, {Model('a', 1, Shift(kVee, 6)), Model('b', 0, Shift(kVee, 4)),
                         Model('a', 2, Shift(kVee, 2)), Model('c', 0, Shift(kVee, 4))});
  RCRESULT r = Match(Ctx(0xC8), {Fet(kVee)}, set);
  EXPECT_EQ(Items(r),
            (CandList{{'a', 4}, {'b', 16}, {'c', 16}}));  // equal distances keep their order
  EXPECT_EQ(r.cand[0].info, 2);
  EXPECT_EQ(_ucMinModels[0], 'a');
  EXPECT_EQ(_unMinDist[3], kNoMatch);
}

// Against the straight stroke the 'v' template is an exact match but is reported at 200, so 'u' at
// 9 goes ahead. When the stroke turns back up, the same code keeps its distance of 0.
TEST_F(MatchingTest, StraightVeeTakesThePenalty) {
  FixtureSet set(false, {Model('v', 0, kFall), Model('u', 0, Shift(kFall, 3))});
  RCRESULT r = Match(Ctx(0xC8), {Fet(kFall)}, set);
  EXPECT_EQ(Items(r), (CandList{{'u', 9}, {'v', 200}}));
  RCRESULT turning = Match(Ctx(0xC8), {Fet(kVee)}, FixtureSet(false, {Model('v', 0, kVee)}));
  EXPECT_EQ(Items(turning), (CandList{{'v', 0}}));
}

// With capitals alone only the '0' template marked 0x80 is listed, as 'O'; the unmarked '0' and
// '1' give nothing. With digits both '0' templates count, and the nearer one supplies the 0.
TEST_F(MatchingTest, CapitalsOnlyShareTheZeroShape) {
  FixtureSet set(false,
                 {Model('0', 0x80, kVee), Model('0', 0, Shift(kVee, 1)), Model('1', 0, kVee)});
  EXPECT_EQ(Items(Match(Ctx(0x48), {Fet(kVee)}, set)), (CandList{{'O', 0}}));
  EXPECT_EQ(Items(Match(Ctx(0x88), {Fet(kVee)}, set)), (CandList{{'o', 0}}));
  EXPECT_EQ(Items(Match(Ctx(0x108), {Fet(kVee)}, set)), (CandList{{'0', 0}, {'1', 0}}));
}

TEST_F(MatchingTest, SharedCodesTable) {
  struct Case {
    uint32_t classes;
    uint16_t info, code, expect;
  } cases[] = {
      {0x40, 0x80, '0', 'O'},       {0x40, 0x80, '1', 'I'},       {0x40, 0x80, 'w', 'W'},
      {0x40, 0x80, 0x00E7, 0x00C7}, {0x40, 0x80, 0x00F5, 0x00D5}, {0x40, 0x80, 'a', 'a'},
      {0x80, 0x80, '0', 'o'},       {0x80, 0x80, '1', 'l'},       {0x80, 0x80, 'K', 'k'},
      {0x80, 0x80, 'U', 'U'},       {0x80, 0x80, 0x00DC, 0x00FC}, {0x100, 0x80, 'O', '0'},
      {0x100, 0x80, 'l', '1'},      {0x100, 0x80, 'I', '1'},      {0xC0, 0x80, '0', 'o'},
      {0xC0, 0x80, '1', '1'},       {0x40, 0, 'u', 'U'},          {0x40, 0, 'l', 'I'},
      {0x40, 0, 'o', 'o'},          {0x80, 0, 'J', 'j'},          {0x80, 0, 'P', 'P'},
      {0x140, 0x80, '0', '0'},
  };
  // The return value tells whether the code was replaced. Some codes change case even without bit
  // 0x80, such as 'u' to 'U', while 'o' and 'P' stay as they are. With both letter cases on, '0'
  // becomes 'o' but '1' stays.
  for (const Case &c : cases) {
    VRKRC ctx = Ctx(c.classes | 0x8);
    uint16_t code = c.code;
    EXPECT_EQ(GetSharedModel(&ctx, &code, c.info), c.expect != c.code ? 1 : 0) << c.code;
    EXPECT_EQ(code, c.expect) << std::hex << c.classes << " " << c.code;
  }
  const uint16_t user[] = {'O'};
  ASSERT_EQ(MSetUserCharSet(user, 1), 0);
  VRKRC ctx = Ctx(0x48);
  uint16_t code = '0';
  EXPECT_EQ(GetSharedModel(&ctx, &code, 0x80), 0);  // never with a user set
}

TEST_F(MatchingTest, LanguageFilter) {
  FixtureSet set(false, {Model(0xE9, 0, kVee), Model('e', 0, Shift(kVee, 2))});
  EXPECT_EQ(Items(Match(Ctx(0xC8), {Fet(kVee)}, set)), (CandList{{'e', 4}}));
  EXPECT_EQ(Items(Match(Ctx(0xC8, 20, 0x7FFFFFFF), {Fet(kVee)}, set)),
            (CandList{{0xE9, 0}, {'e', 4}}));
  // A shared template falls back on its other case when only that is a letter
  // of the selected languages.
  FixtureSet caps(false, {Model(0xDA, 0x80, kVee)});  // Ú
  EXPECT_EQ(Items(Match(Ctx(0xC8, 20, 0x40000000), {Fet(kVee)}, caps)), (CandList{{0xFA, 0}}));
  // Without bit 0x80 there is no second case to fall back on, so the template is dropped.
  FixtureSet plain(false, {Model(0xDA, 0, kVee)});
  EXPECT_TRUE(Items(Match(Ctx(0xC8, 20, 0x40000000), {Fet(kVee)}, plain)).empty());
}

TEST_F(MatchingTest, FilteringRemovesAndShifts) {
  VRKRC ctx = Ctx(0xC8, 20, 0x1);
  uint16_t codes[20], dists[20], info[20];
  for (int i = 0; i < 20; i++) {
    codes[i] = kNoCode;
    dists[i] = kNoMatch;
    info[i] = 0;
  }
  const uint16_t in[] = {0xE9, 0x0416, 'a', 0x00D0, 'b'};
  for (int i = 0; i < 5; i++) {
    codes[i] = in[i];
    dists[i] = static_cast<uint16_t>(10 * i);
  }
  // Two of the five entries go, 0x0416 and 0x00D0. The others move up together with their
  // distances, so 'a' arrives in slot 1 with the 20 it had in slot 2, and the end of the list is
  // refilled with code 0 and kNoMatch.
  EuroCharFilteringByLang(&ctx, codes, dists, info);
  EXPECT_EQ(codes[0], 0xE9);  // é is used by language 1
  EXPECT_EQ(codes[1], 'a');
  EXPECT_EQ(dists[1], 20);
  EXPECT_EQ(codes[2], 'b');
  EXPECT_EQ(codes[3], kNoCode);
  EXPECT_EQ(codes[19], 0);
  EXPECT_EQ(dists[19], kNoMatch);
}

// The squared distance averages about 48302 here. The template is not listed as a very poor
// candidate: the count stays 0 and the first slot reads kNoCode.
TEST_F(MatchingTest, NoMatchNeverEntersTheList) {
  Pts far(12, {200, 200});
  FixtureSet set(false, {Model('a', 0, far)});
  RCRESULT r = Match(Ctx(0xC8), {Fet(kVee)}, set);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.cand[0].code, kNoCode);
  EXPECT_EQ(_unMinDist[0], kNoMatch);
}

// The mode includes symbols, so '.' passes the class filter. What rules it out is the length: 2
// bytes of ink points against the template's 24.
TEST_F(MatchingTest, OnePointStrokeMatchesNothing) {
  FixtureSet set(false, {Model('.', 0, kVee)});
  STROKEFET dot = Fet({{50, 50}});
  dot.pointBytes = 2;
  EXPECT_EQ(Match(Ctx(0x2C8), {dot}, set).count, 0);
}

// 0x1010 & 0x0F0F is 0, so 'a' is never listed although its points match exactly; 0x1010 & 0xF0F0
// keeps both bits and 'b' is compared.
TEST_F(MatchingTest, PreClassMasksSkipModels) {
  FixtureSet set(false, {Model('a', 0, kVee, 0x0F0F), Model('b', 0, Shift(kVee, 2), 0xF0F0)});
  EXPECT_EQ(Items(Match(Ctx(0xC8), {Fet(kVee, 0x1010)}, set)), (CandList{{'b', 4}}));
  const uint16_t in[2] = {0x8421, 0x0001}, model[2] = {0xFFFF, 0x0003}, tight[2] = {0x8421, 0x0002};
  EXPECT_EQ(TestPreClass(in, model, 2), 1);
  // One failing stroke is enough: the first pair agrees, but 0x0001 & 0x0002 is 0.
  EXPECT_EQ(TestPreClass(in, tight, 2), 0);
}

TEST_F(MatchingTest, CandidateCountAndClasses) {
  FixtureSet set(false, {Model('a', 0, kVee), Model('B', 0, Shift(kVee, 1)),
                         Model('3', 0, Shift(kVee, 2)), Model('#', 0, Shift(kVee, 3))});
  // The count cuts the list after the nearest two; a count of 0 leaves it empty.
  EXPECT_EQ(Items(Match(Ctx(0x3C8, 2), {Fet(kVee)}, set)), (CandList{{'a', 0}, {'B', 1}}));
  EXPECT_TRUE(Items(Match(Ctx(0x3C8, 0), {Fet(kVee)}, set)).empty());
  EXPECT_EQ(Items(Match(Ctx(0x108), {Fet(kVee)}, set)), (CandList{{'3', 4}}));
  EXPECT_EQ(Items(Match(Ctx(0x208), {Fet(kVee)}, set)), (CandList{{'#', 9}}));
}

TEST_F(MatchingTest, InternalSymbolsBecomeUnicode) {
  FixtureSet set(false,
                 {Model(128, 0, kVee), Model(10, 0, Shift(kVee, 1)), Model(26, 0, Shift(kVee, 2))});
  EXPECT_EQ(Items(Match(Ctx(0x208), {Fet(kVee)}, set)),
            (CandList{{0x20AC, 0}, {0x20A9, 1}, {0x221A, 4}}));
  EXPECT_EQ(_ucMinModels[0], 0x20AC);
  // Without 0x8 the codes 128 and 10 stay internal, but 26 still comes out as 0x221A.
  EXPECT_EQ(Items(Match(Ctx(0x200), {Fet(kVee)}, set)), (CandList{{128, 0}, {10, 1}, {0x221A, 4}}));
}

// The user set holds only small letters, so it limits that class alone: 'b' goes, while 'B' and
// '7' pass as if no set were there.
TEST_F(MatchingTest, UserSetNarrowsTheClassesItTouches) {
  const uint16_t user[] = {'a', 'c'};
  ASSERT_EQ(MSetUserCharSet(user, 2), 0);
  FixtureSet set(
      false, {Model('a', 0, kVee), Model('b', 0, kVee), Model('B', 0, kVee), Model('7', 0, kVee)});
  EXPECT_EQ(Items(Match(Ctx(0x1C8), {Fet(kVee)}, set)), (CandList{{'a', 0}, {'B', 0}, {'7', 0}}));
}

// Stroke distances add up: 0 for the first stroke and 2*2 for the second make 4. The one-stroke
// record sits in another group and is not scanned. Wide records keep 16 bits of information, hence
// 0x302.
TEST_F(MatchingTest, WideRecordsAndSeveralStrokes) {
  FixtureModel two{
      0x0416, 0x302, {FixtureStroke{0xFFFF, Bytes(kVee)}, FixtureStroke{0xFFFF, Bytes(kFall)}}};
  FixtureModel other{
      0x0436,
      0x101,
      {FixtureStroke{0xFFFF, Bytes(kVee)}, FixtureStroke{0xFFFF, Bytes(Shift(kFall, 2))}}};
  FixtureSet set(true, {two, other, Model(0x0410, 0, kVee)});
  RCRESULT r = Match(Ctx(0xC8, 20, 0, 0x1), {Fet(kVee), Fet(kFall)}, set);
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(r.cand[0].code, 0x0416);
  EXPECT_EQ(r.cand[0].info, 0x302);
  EXPECT_EQ(r.cand[1].code, 0x0436);
  EXPECT_EQ(r.cand[1].dist, 4);
}

TEST_F(MatchingTest, StrokeCountsOutsideTheSets) {
  FixtureSet set(false, {Model('a', 0, kVee)});
  RCRESULT r{};
  // A stale count shows that the early return still empties the result.
  r.count = 3;
  VRKRC ctx = Ctx(0xC8);
  STROKEFET fet[7] = {};
  EXPECT_EQ(
      newTestLetter(&ctx, fet, 0, 1, &r, 0, set.set()->stream, set.set()->stream + set.bytes()), 0);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(
      newTestLetter(&ctx, fet, 7, 1, &r, 0, set.set()->stream, set.set()->stream + set.bytes()), 0);
}

// The damaged record is the exact match 'b'. The scan stops before it but keeps what it has found,
// 'a' at 1.
TEST_F(MatchingTest, TruncatedStreamStopsTheScan) {
  FixtureSet set(false, {Model('a', 0, Shift(kVee, 1)), Model('b', 0, kVee)});
  set.stream().resize(set.base(1) * 2u - 1);  // the group's last record loses a byte
  set.Refresh();
  EXPECT_EQ(Items(Match(Ctx(0xC8), {Fet(kVee)}, set)), (CandList{{'a', 1}}));
}

TEST_F(MatchingTest, Distances) {
  STROKEFET f = Fet(kVee);
  std::vector<uint8_t> same = Bytes(kVee), off = Bytes(Shift(kVee, 3));
  EXPECT_EQ(newGetPrimitiveDist(&f, same.data(), 24), 0);
  // The mean is rounded by adding half the number of points: (108 + 6) / 12 is 9 in integers.
  EXPECT_EQ(newGetPrimitiveDist(&f, off.data(), 24), (12 * 9 + 6) / 12);
  // Each point is 2 * 255 * 255 = 130050 away, more than 16 bits hold, so the result is kNoMatch
  // and not a wrapped small number.
  std::vector<uint8_t> far(24, 255);
  STROKEFET zero = Fet(Pts(12, {0, 0}));
  EXPECT_EQ(newGetPrimitiveDist(&zero, far.data(), 24), kNoMatch);
  STROKEFET dot = Fet({{10, 10}});
  dot.pointBytes = 2;
  const uint8_t one[2] = {13, 14};
  // For a single point the sum 9 + 16 = 25 is halved with rounding, giving 13.
  EXPECT_EQ(newGetPrimitiveDist(&dot, one, 2), (1 + 25) / 2);
  STROKEFET two[2] = {Fet(kVee), Fet(kVee)};
  std::vector<uint8_t> rec = {};
  for (int s = 0; s < 2; s++) {
    // Only later strokes carry their length and mask in the buffer. The first stroke's length is
    // an argument and the pointer starts at its points.
    if (s) rec.insert(rec.end(), {24, 0, 0xFF, 0xFF});
    std::vector<uint8_t> b = Bytes(Shift(kVee, 3));
    rec.insert(rec.end(), b.begin(), b.end());
  }
  EXPECT_EQ(newEvalMatching(two, 2, rec.data(), 24), 2 * 9);
  EXPECT_EQ(newEvalMatching(two, 0, rec.data(), 24), 0);
  // The first stroke's length, 2, disagrees with the 24 bytes of ink. Below, the second stroke
  // disagrees with the length stored in the buffer; either one voids the whole match.
  EXPECT_EQ(newEvalMatching(two, 2, rec.data(), 2), kNoMatch);
  two[1].pointBytes = 2;
  EXPECT_EQ(newEvalMatching(two, 2, rec.data(), 24), kNoMatch);
}

TEST_F(MatchingTest, ClassFilter) {
  struct Case {
    uint32_t mode, option, euro;
    uint16_t code;
    int same;
  } cases[] = {
      {0x400, 0, 0, 1, 1},        {0x400, 0, 0, 2, 0},       {0x20000, 0, 0, 0x2192, 1},
      {0x40, 0, 0, 0x0436, 0},    {0x40, 0, 0x1, 0x0436, 1}, {0x40, 0, 0x4, 0x03B1, 1},
      {0x100, 0, 0x4, 0x03B1, 0}, {0x40, 0, 0, 0x00C9, 1},   {0x80, 0, 0, 0x00C9, 0},
      {0x200, 0, 0, 0xA1, 1},     {0x200, 0x80, 0, 0xA1, 0}, {0x200, 0x80, 0, '!', 1},
      {0x2000000, 0, 0, '!', 0},  {0x100, 0, 0, '5', 1},
  };
  // Cyrillic and Greek letters need their bit in euroLang and a letter class, but their case is
  // not checked: small 0x0436 passes with capitals alone, whereas Latin 0x00C9 fails with small
  // letters alone. Option 0x80 narrows the symbols, keeping '!' and dropping 0xA1.
  for (const Case &c : cases) {
    VRKRC ctx = Ctx(c.mode);
    ctx.option = c.option;
    ctx.euroLang = c.euro;
    EXPECT_EQ(IsSameModeChar(&ctx, c.code), c.same) << std::hex << c.mode << " " << c.code;
  }
}

// Choosing a Latin language can also take a code away: 0x00D7 passes with none chosen, but fails
// once the table is consulted and has no entry for it. 0x2020 still passes.
TEST_F(MatchingTest, MatchingEuroLang) {
  VRKRC none = Ctx(0xC8);
  EXPECT_EQ(MatchingEuroLang(&none, 'a'), 1);
  EXPECT_EQ(MatchingEuroLang(&none, 0x00E9), 0);
  EXPECT_EQ(MatchingEuroLang(&none, 0x00D7), 1);  // a symbol, not a letter
  VRKRC latin = Ctx(0xC8, 20, 0x1);
  EXPECT_EQ(MatchingEuroLang(&latin, 0x00E9), 1);
  EXPECT_EQ(MatchingEuroLang(&latin, 0x00D7), 0);  // in the range, without an entry
  EXPECT_EQ(MatchingEuroLang(&latin, 0x2020), 1);
  EXPECT_EQ(MatchingEuroLang(&latin, 0x0436), 0);
}

}  // namespace
