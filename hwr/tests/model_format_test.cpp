// Model-set layout: group bases and stream sizes of sets with the built-in
// model counts, and the table that tests swap.
#include <gtest/gtest.h>

#include "hwr/model_set.h"
#include "hwr_testing/model_fixture.h"

using namespace hwr;

namespace {

// Pins the byte layout of a model set and the lookup of a stroke group in it. FixtureSet builds
// streams from record counts alone or from given strokes, and the tests compare bases, sizes and
// single bytes with known numbers. The last test swaps a fixture into the global model table,
// reads groups through GetCurModelInfo, damages the stream and puts the built-in table back.
struct Layout {
  const char *name;
  bool wide;
  std::array<uint16_t, 6> counts;
  std::array<uint16_t, 6> bases;
  uint32_t bytes;
};

// A group takes 2 bytes for its count plus its records: Alnum's first is 2 + 647 * 32 = 20706
// bytes, so the second starts at word 10353. Counting words keeps the bases within 16 bits: 64211
// fits, its byte offset 128422 would not.
const Layout kLayouts[] = {
    {"Alnum", false, {647, 730, 405, 199, 36, 26}, {0, 10353, 32254, 50075, 61618, 64211}, 132896},
    {"LatinExA", true, {29, 854, 366, 186, 31, 0}, {0, 494, 26969, 43440, 54415, 56679}, 113360},
    {"Greek", true, {403, 473, 345, 275, 72, 0}, {0, 6852, 21516, 37042, 53268, 58525}, 117052},
    {"Cyrillic", true, {661, 587, 443, 142, 45, 3}, {0, 11238, 29436, 49372, 57751, 61037}, 122598},
};

TEST(ModelFormat, GroupBasesAndStreamSizes) {
  for (const Layout &l : kLayouts) {
    SCOPED_TRACE(l.name);
    FixtureSet set(l.wide, l.counts);
    for (int g = 0; g < 6; g++) EXPECT_EQ(set.base(g), l.bases[g]) << g;
    EXPECT_EQ(set.bytes(), l.bytes);
  }
}

TEST(ModelFormat, GestureSetEndsAfterItsSecondGroup) {
  // 2 + 63 * 32 = 2018 bytes end at word 1009. An empty group still holds its count, so each later
  // base grows by one word.
  FixtureSet set(false, std::array<uint16_t, 6>{63, 0, 0, 0, 0, 0});
  EXPECT_EQ(set.base(1), 1009);
  EXPECT_EQ(set.base(2), 1010);
  EXPECT_EQ(set.base(3), 1011);
  EXPECT_EQ(set.base(2) * 2u, 2020u);  // the stream holds groups 1 and 2 only
}

TEST(ModelFormat, RecordSizes) {
  // A narrow header is 4 bytes, a wide one 6, and each stroke adds 28: 4 + 6 * 28 = 172.
  EXPECT_EQ(ModelRecordBytes(false, 1), 32u);
  EXPECT_EQ(ModelRecordBytes(false, 6), 172u);
  EXPECT_EQ(ModelRecordBytes(true, 1), 34u);
  EXPECT_EQ(ModelRecordBytes(true, 5), 146u);
}

TEST(ModelFormat, TelltaleRecordLayout) {
  FixtureModel root{
      26, 0, {FixtureStroke{0x8428, {10, 52, 26, 52, 32, 66, 37, 82, 44, 100, 51, 84,
                                     57, 68, 65, 53, 71, 39, 76, 25, 83, 10,  87, 0}}}};
  FixtureSet set(false, {root});
  const uint8_t *s = set.set()->stream;
  // In order: group count 1, record number 0, code 26, information 0, length 24, mask 0x8428 with
  // its low byte first, then the first point.
  const uint8_t expect[] = {1, 0, 0, 0, 26, 0, 24, 0, 0x28, 0x84, 10, 52};
  for (size_t i = 0; i < sizeof expect; i++) EXPECT_EQ(s[i], expect[i]) << i;
}

TEST(ModelFormat, SwappableTableAndGroupLookup) {
  FixtureSet alnum(false, std::array<uint16_t, 6>{3, 2, 0, 0, 0, 1});
  ModelSetTable table = g_builtinModelSets;
  table.sets[MS_ALNUM] = alnum.set();
  vrkSetModelSets(&table);
  const uint8_t *stream = nullptr;
  uint32_t offset = 0;
  uint16_t count = 0;
  ASSERT_EQ(GetCurModelInfo(MS_ALNUM, nullptr, &stream, &offset, &count, 2), 1);
  EXPECT_EQ(stream, alnum.set()->stream);
  // The offset points past the group's count, at its first record.
  EXPECT_EQ(offset, (alnum.base(1) + 1u) * 2u);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(GetCurModelInfo(MS_ALNUM, nullptr, &stream, &offset, &count, 6), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(GetCurModelInfo(MS_ALNUM, nullptr, &stream, &offset, &count, 0), 0);
  EXPECT_EQ(GetCurModelInfo(MS_ALNUM, nullptr, &stream, &offset, &count, 7), 0);
  // The gesture set is in the table, yet this lookup does not serve it.
  EXPECT_EQ(GetCurModelInfo(MS_GESTURE, nullptr, &stream, &offset, &count, 1), 0);
  // A group count that disagrees with the table, or lies past the stream, holds nothing.
  alnum.stream()[alnum.base(1) * 2] = 9;
  ASSERT_EQ(GetCurModelInfo(MS_ALNUM, nullptr, &stream, &offset, &count, 2), 1);
  EXPECT_EQ(count, 0);
  // Cuts the stream right before the sixth group's count. The call still returns 1, and only the
  // count of 0 tells that nothing is there.
  alnum.stream().resize(alnum.base(5) * 2u);
  alnum.Refresh();
  ASSERT_EQ(GetCurModelInfo(MS_ALNUM, nullptr, &stream, &offset, &count, 6), 1);
  EXPECT_EQ(count, 0);
  // The swapped table refers to the local fixture, so it must be replaced before that goes out of
  // scope.
  vrkSetModelSets(nullptr);
  ASSERT_EQ(GetCurModelInfo(MS_ALNUM, nullptr, &stream, &offset, &count, 1), 1);
  EXPECT_EQ(stream, g_builtinModelSets.sets[MS_ALNUM]->stream);
  EXPECT_EQ(count, g_builtinModelSets.sets[MS_ALNUM]->models[0]);
}

}  // namespace
