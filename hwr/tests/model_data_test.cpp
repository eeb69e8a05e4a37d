// The generated built-in model sets re-parsed: the tables agree with the
// streams, every record is well formed, the codes lie in each set's range
// and cover its letters, and the records callers know by heart are there.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "hwr/block.h"
#include "hwr/euro_ranges.h"
#include "hwr/matching.h"
#include "hwr/model_record.h"
#include "hwr/model_set.h"

using namespace hwr;

namespace {

struct Parsed {
  uint16_t code, info, number;
  int strokes;
  std::vector<uint16_t> masks;
  std::vector<uint8_t> points;
};

// Every record of a set; failures name the group and record.
std::vector<Parsed> Parse(const MODELSET &set) {
  std::vector<Parsed> out;
  const uint32_t header = set.wide ? 6 : 4;
  uint32_t expectedBase = 0;
  for (int g = 0; g < kModelGroups; g++) {
    SCOPED_TRACE(testing::Message() << "group " << g + 1);
    const uint32_t base = set.bases[g];
    EXPECT_LT(base, 65536u);
    EXPECT_EQ(base, expectedBase) << "groups follow one another";
    uint32_t at = base * 2;
    if (at + 2 > set.streamBytes) {
      ADD_FAILURE() << "group beyond the stream";
      return out;
    }
    EXPECT_EQ(ModelLoad16(set.stream + at), set.models[g]);
    at += 2;
    for (uint16_t m = 0; m < set.models[g]; m++) {
      Parsed r{};
      r.strokes = g + 1;
      if (at + header > set.streamBytes) {
        ADD_FAILURE() << "record " << m << " cut short";
        return out;
      }
      r.number = ModelLoad16(set.stream + at);
      r.code = set.wide ? ModelLoad16(set.stream + at + 2) : set.stream[at + 2];
      r.info = set.wide ? ModelLoad16(set.stream + at + 4) : set.stream[at + 3];
      at += header;
      for (int s = 0; s <= g; s++) {
        if (at + 4 + 24 > set.streamBytes) {
          ADD_FAILURE() << "stroke of record " << m << " cut short";
          return out;
        }
        EXPECT_EQ(ModelLoad16(set.stream + at), 24) << "record " << m << " has 12-point strokes";
        r.masks.push_back(ModelLoad16(set.stream + at + 2));
        r.points.insert(r.points.end(), set.stream + at + 4, set.stream + at + 28);
        at += 28;
      }
      EXPECT_EQ(r.number, m);
      out.push_back(r);
    }
    expectedBase = at / 2;
  }
  EXPECT_EQ(expectedBase * 2, set.streamBytes) << "nothing after the last group";
  return out;
}

std::set<uint16_t> Codes(const std::vector<Parsed> &records) {
  std::set<uint16_t> codes;
  for (const Parsed &r : records) codes.insert(r.code);
  return codes;
}

std::set<uint16_t> TableCodes(const EUROCODE *table, int n) {
  std::set<uint16_t> codes;
  for (int i = 0; i < n; i++) codes.insert(table[i].code);
  return codes;
}

void ExpectCovers(const std::set<uint16_t> &have, const std::set<uint16_t> &want) {
  for (uint16_t c : want) EXPECT_TRUE(have.count(c)) << "no template for code " << c;
}

const MODELSET &Set(int i) {
  return *g_builtinModelSets.sets[i];
}

TEST(BuiltinModels, Alnum) {
  const std::vector<Parsed> records = Parse(Set(MS_ALNUM));
  ASSERT_FALSE(records.empty());
  const Parsed &first = records[0];
  EXPECT_EQ(first.strokes, 1);
  EXPECT_EQ(first.code, 26);
  EXPECT_EQ(first.info, 0);
  EXPECT_EQ(first.masks[0], 0x8428);
  EXPECT_EQ(first.points, (std::vector<uint8_t>{10, 52, 26, 52, 32, 66, 37, 82, 44, 100, 51, 84,
                                                57, 68, 65, 53, 71, 39, 76, 25, 83, 10,  87, 0}));
  std::set<uint16_t> want{10, 26};
  for (uint16_t c = 33; c < 127; c++) want.insert(c);
  for (uint16_t c = 0xA1; c <= 0xFF; c++) want.insert(c);
  for (uint16_t c = 128; c <= 156; c++) {
    if (_latin1Symbol[c - 128] != 0x20) want.insert(c);
  }
  const std::set<uint16_t> have = Codes(records);
  ExpectCovers(have, want);
  for (uint16_t c : have) EXPECT_TRUE(want.count(c)) << "code " << c << " outside the set";
  // Shapes other codes share carry the mark that lets them stand in.
  for (const Parsed &r : records) {
    if (r.code == '0' || r.code == 'o' || r.code == 'O') {
      EXPECT_TRUE(r.info & 0x80) << r.code;
    }
  }
}

// A symbol written as the same shape as a commoner one carries copies of
// that one's templates, later in the group: the commoner symbol wins the
// tie, and where the place on the line tells them apart the position rules
// make it the look-alike.
TEST(BuiltinModels, LookAlikeSymbolsFollowTheirBase) {
  const std::vector<Parsed> records = Parse(Set(MS_ALNUM));
  const struct {
    uint16_t alike, base;
  } kPairs[] = {{'_', '-'}, {0xB7, '.'}, {136, '^'}, {152, '~'}, {146, '\''}, {0xAD, '-'}};
  for (const auto &p : kPairs) {
    SCOPED_TRACE(testing::Message() << "code " << p.alike);
    int copies = 0;
    for (size_t i = 0; i < records.size(); i++) {
      const Parsed &r = records[i];
      if (r.code != p.alike) continue;
      bool found = false;
      for (size_t j = 0; j < i && !found; j++) {
        const Parsed &b = records[j];
        found = b.code == p.base && b.strokes == r.strokes && b.points == r.points &&
                b.masks == r.masks;
      }
      EXPECT_TRUE(found) << "record " << r.number << " of " << r.strokes << " strokes";
      copies++;
    }
    EXPECT_GT(copies, 0);
  }
}

TEST(BuiltinModels, EuropeanSets) {
  struct Case {
    int set;
    uint16_t lo, hi;
    std::set<uint16_t> letters;
  } const cases[] = {
      {MS_LATINEXA, 0x0100, 0x01B0, TableCodes(_unLatinExA, 88)},
      {MS_GREEK, 0x0386, 0x03CE, TableCodes(_unGreek, 69)},
      {MS_CYRILLIC, 0x0401, 0x04E9, TableCodes(_unCyrillic, 112)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "set " << c.set);
    const std::vector<Parsed> records = Parse(Set(c.set));
    const std::set<uint16_t> have = Codes(records);
    ExpectCovers(have, c.letters);
    for (uint16_t code : have) EXPECT_TRUE(code >= c.lo && code <= c.hi) << code;
  }
  const std::vector<Parsed> cyrillic = Parse(Set(MS_CYRILLIC));
  ASSERT_FALSE(cyrillic.empty());
  EXPECT_EQ(cyrillic[0].strokes, 1);
  EXPECT_EQ(cyrillic[0].code, 0x0402);
  EXPECT_EQ(cyrillic[0].masks[0], 0x3856);
}

// Bits 8-11 of a wide template's information name the composition variant
// its strokes are written in: one the word recognisers' composition records
// know for its code, with as many strokes as the record's two parts. The
// print alpha (loop, then tail) and the Greek letters written tonos first
// carry theirs.
TEST(BuiltinModels, CompositionVariants) {
  std::set<std::pair<uint16_t, int>> carried;
  for (int set : {MS_LATINEXA, MS_GREEK, MS_CYRILLIC}) {
    for (const Parsed &r : Parse(Set(set))) {
      const int variant = (r.info >> 8) & 0xF;
      EXPECT_EQ(r.info & 0xF000, 0) << "code " << r.code;
      if (variant == 0) continue;
      bool known = false;
      for (const COMPINFO *c = _compInfo; c->code != 0; c++) {
        known |= c->code == r.code && c->variant == variant && c->left + c->right == r.strokes;
      }
      EXPECT_TRUE(known) << "code " << r.code << " variant " << variant << " of " << r.strokes
                         << " strokes";
      carried.insert({r.code, r.strokes});
    }
  }
  for (const auto &want :
       std::set<std::pair<uint16_t, int>>{{0x3B1, 2}, {0x389, 4}, {0x38A, 2}, {0x38E, 3}}) {
    EXPECT_TRUE(carried.count(want)) << "no variant template of code " << want.first;
  }
}

TEST(BuiltinModels, Gestures) {
  const std::vector<Parsed> records = Parse(Set(MS_GESTURE));
  const std::set<uint16_t> want{1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 31, 32};
  EXPECT_EQ(Codes(records), want);
  for (const Parsed &r : records) EXPECT_EQ(r.strokes, 1);
  for (int g = 1; g < kModelGroups; g++) EXPECT_EQ(Set(MS_GESTURE).models[g], 0);
}

}  // namespace
