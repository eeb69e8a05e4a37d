// European letter ranges and the language test of a code.
#include "hwr/euro_ranges.h"

#include <gtest/gtest.h>

using namespace hwr;

namespace {

// Checks the European letter tables from three sides: the range a code falls in, the table entry
// that holds it, and whether a context's language masks admit it. Langs builds a zeroed context
// with just the two masks set, so the validity cases depend on nothing else in it. The table test
// sends each entry through both lookups, so an entry they cannot reach fails there.
VRKRC Langs(uint32_t latin, uint32_t euro) {
  VRKRC rc{};
  rc.latinLang = latin;
  rc.euroLang = euro;
  return rc;
}

TEST(EuroRanges, TablesAreSortedAndCounted) {
  const int counts[] = {62, 88, 69, 112, 0};
  for (int r = 0; r < 5; r++) {
    const EUROCODEINFO &info = _stEuroCodeInfo[r];
    ASSERT_EQ(info.count, counts[r]);
    for (int i = 0; i < info.count; i++) {
      EXPECT_EQ(FindEuroCodeRange(info.table[i].code), r);
      if (i > 0) {
        // Strictly ascending: a duplicate code fails as well as a misplaced one.
        EXPECT_LT(info.table[i - 1].code, info.table[i].code);
      }
      EXPECT_EQ(FindEuroCode(info.table[i].code), &info.table[i]);
    }
  }
  EXPECT_EQ(_stEuroCodeInfo[4].table, nullptr);
}

// Both edges of the ranges are probed: 0x01B0 is still in range 1, while 0x01B1 gives 4, the
// answer for a code outside the four tables.
TEST(EuroRanges, Ranges) {
  struct Case {
    uint16_t code;
    int range;
  } cases[] = {{0x00BF, 4}, {0x00C0, 0}, {0x00FF, 0}, {0x0100, 1}, {0x01B0, 1},
               {0x01B1, 4}, {0x0385, 4}, {0x0386, 2}, {0x03CE, 2}, {0x0400, 4},
               {0x0401, 3}, {0x04E9, 3}, {0x04EA, 4}, {'A', 4}};
  for (const Case &c : cases) EXPECT_EQ(FindEuroCodeRange(c.code), c.range) << std::hex << c.code;
}

// Being inside a range is not enough. 0x0387 lies between the Greek codes 0x0386 and 0x03CE, yet
// is refused with the Greek bit 0x4 set. Case matters too: bit 0x2 admits 0x00FF, but 0x0178 is
// refused under 0x182856C2, which contains that bit.
TEST(EuroRanges, ValidityByLanguage) {
  struct Case {
    uint16_t code;
    uint32_t latin, euro;
    int valid;
  } cases[] = {
      {'a', 0, 0, 1},
      {'7', 0, 0, 1},
      {'~', 0, 0, 1},
      {0, 0xFFFFFFFF, 0xFFFFFFFF, 0},
      {5, 0xFFFFFFFF, 0xFFFFFFFF, 0},
      {127, 0xFFFFFFFF, 0, 0},
      {0x00D7, 0x7FFFFFFF, 0, 0},
      {0x00F7, 0x7FFFFFFF, 0, 0},
      {0x0178, 0x20, 0, 1},
      {0x0178, 0x182856C2, 0, 0},
      {0x00FF, 0x2, 0, 1},
      {0x00FF, 0x20, 0, 1},
      {0x00FF, 0x1, 0, 0},
      {0x00FA, 0x40000000, 0, 1},
      {0x00DA, 0x40000000, 0, 0},
      {0x00F3, 0x40000000, 0, 1},
      {0x00D3, 0x40000000, 0, 0},
      {0x00E7, 0x2, 0, 1},
      {0x00C7, 0x2, 0, 0},
      {0x00E7, 0x10000, 0, 1},
      {0x00C7, 0x10000, 0, 0},
      {0x03B1, 0, 0x4, 1},
      {0x03B1, 0x7FFFFFFF, 0x3FB, 0},
      {0x0386, 0, 0x4, 1},
      {0x0387, 0, 0x4, 0},
      {0x03A2, 0, 0x4, 0},
      {0x0416, 0, 0x200, 1},
      {0x0436, 0, 0x200, 0},
      {0x00E9, 0, 0, 0},
      {0x0430, 0, 0, 0},
      {0x01B1, 0x7FFFFFFF, 0x7FFFFFFF, 0},
      {0x04EA, 0x7FFFFFFF, 0x7FFFFFFF, 0},
      {0x0120, 0x7FFFFFFF, 0, 0},
      {0x0121, 0x20000, 0, 1},
  };
  for (const Case &c : cases) {
    VRKRC rc = Langs(c.latin, c.euro);
    EXPECT_EQ(vrkIsValidEuroAlpha(&rc, c.code), c.valid)
        << std::hex << c.code << " latin " << c.latin << " euro " << c.euro;
  }
}

TEST(EuroRanges, CapitalFlags) {
  EXPECT_EQ(FindEuroCode(0x00DF)->capital, 0);  // ß
  EXPECT_EQ(FindEuroCode(0x0121)->capital, 0);  // ġ
  EXPECT_EQ(FindEuroCode(0x0178)->capital, 1);  // Ÿ
  EXPECT_EQ(FindEuroCode(0x0410)->capital, 1);
  EXPECT_EQ(FindEuroCode(0x03C2)->capital, 0);
}

}  // namespace
