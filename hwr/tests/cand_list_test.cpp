// Candidate-list operations shared by the recognisers.
#include <gtest/gtest.h>

#include "hwr/records.h"

using namespace hwr;

namespace {

// The count doubles as the write index and is not checked against the array, so the given list
// must fit it.
RCRESULT Make(std::initializer_list<std::pair<uint16_t, int16_t>> cands) {
  RCRESULT r{};
  for (auto [code, dist] : cands) {
    r.cand[r.count].code = code;
    r.cand[r.count].dist = dist;
    // The info is derived from the code ('a' gives 1097), so a test can tell whether it moved
    // together with its code.
    r.cand[r.count].info = static_cast<uint16_t>(code + 1000);
    r.count++;
  }
  return r;
}

// Reads only the entries inside the count, so leftovers behind it do not take part in a
// comparison.
std::vector<std::pair<uint16_t, int16_t>> Items(const RCRESULT &r) {
  std::vector<std::pair<uint16_t, int16_t>> v;
  for (int i = 0; i < r.count; i++) v.emplace_back(r.cand[i].code, r.cand[i].dist);
  return v;
}

using V = std::vector<std::pair<uint16_t, int16_t>>;

TEST(CandList, SortIsStableOnSignedDistances) {
  // Equal distances come in pairs to show stability. Compared as unsigned, -5 would be 65531 and
  // sort last.
  RCRESULT r = Make({{'a', 30}, {'b', -5}, {'c', 30}, {'d', 10}, {'e', 10}});
  vrkSortCandidate(r.cand, r.count);
  EXPECT_EQ(Items(r), (V{{'b', -5}, {'d', 10}, {'e', 10}, {'a', 30}, {'c', 30}}));
  RCRESULT one = Make({{'z', 3}});
  vrkSortCandidate(one.cand, 1);
  EXPECT_EQ(one.cand[0].code, 'z');
}

TEST(CandList, RemoveOneAndDuplicates) {
  RCRESULT r = Make({{'a', 1}, {'b', 2}, {'a', 3}, {'c', 4}, {'b', 5}, {'a', 6}});
  EXPECT_EQ(RemoveOneCand(&r, 1), 5);
  EXPECT_EQ(Items(r), (V{{'a', 1}, {'a', 3}, {'c', 4}, {'b', 5}, {'a', 6}}));
  EXPECT_EQ(RemoveOneCand(&r, 9), 5);  // outside the list: nothing
  // The first entry of a code survives: 'a' at distance 1 stays, those at 3 and 6 go.
  EXPECT_EQ(RemoveDupCands(&r), 3);
  EXPECT_EQ(Items(r), (V{{'a', 1}, {'c', 4}, {'b', 5}}));
}

TEST(CandList, MergeKeepsTheBestOfEachCode) {
  // Code 0 has the smallest distance of all, yet it must not come out of the merge.
  RCRESULT a = Make({{'a', 50}, {'b', 20}, {0, 1}});
  RCRESULT b = Make({{'b', 10}, {'c', 30}, {'a', 60}});
  EXPECT_EQ(mergeVrkResult(&a, &b), 3);
  EXPECT_EQ(Items(a), (V{{'b', 10}, {'c', 30}, {'a', 50}}));
  // The merge fills a and the shared result arrays alike; the row behind the last result holds the
  // empty values.
  EXPECT_EQ(_ucMinModels[0], 'b');
  EXPECT_EQ(_unMinDist[1], 30);
  EXPECT_EQ(_cModelInfo[2], 'a' + 1000);
  EXPECT_EQ(_ucMinModels[3], kNoCode);
  EXPECT_EQ(_unMinDist[3], kNoMatch);
  EXPECT_EQ(_cModelInfo[3], 0);
}

TEST(CandList, MergeOfFullListsMayShrink) {
  RCRESULT a{}, b{};
  for (int i = 0; i < kMaxCands; i++) {
    a.cand[i] = RCCAND{static_cast<uint16_t>('A' + i), static_cast<int16_t>(2 * i), 0, 0, 0, 0, 0};
    b.cand[i] =
        RCCAND{static_cast<uint16_t>('A' + i), static_cast<int16_t>(2 * i + 1), 0, 0, 0, 0, 0};
  }
  a.count = b.count = kMaxCands;
  // The distances kept are 0 to 19, which codes 'A' to 'J' share as 2i and 2i+1. Cutting comes
  // before removing duplicates, so later codes do not move up.
  EXPECT_EQ(mergeVrkResult(&a, &b), 10);  // the 20 best are 10 codes twice
  EXPECT_EQ(a.cand[9].code, 'A' + 9);
}

TEST(CandList, AddResScore) {
  RCRESULT r = Make({{'a', 100}, {'b', 4000}, {'c', 4900}});
  vrkAddResScore(&r, 200);
  // 4900 + 200 = 5100 is too far and drops out, while 4200 stays.
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.cand[0].dist, 300);
  EXPECT_EQ(r.cand[1].dist, 4200);
  EXPECT_EQ(r.cand[2].code, kNoCode);  // left in place, outside the count
  EXPECT_EQ(r.cand[2].dist, kNoMatch);
  RCRESULT s = Make({{'a', 100}, {'b', 4000}});
  vrkAddResScore(&s, -500);
  // 100 - 500 is clamped to 0 instead of going negative.
  EXPECT_EQ(s.cand[0].dist, 0);
  EXPECT_EQ(s.cand[1].dist, 3500);
}

TEST(CandList, RecogModeWord) {
  EXPECT_EQ(vrkSetRecogMode(0x1234u), 0x1234u);
  EXPECT_EQ(vrkGetRecogMode(), 0x1234u);
}

TEST(CandList, SetBoundRect) {
  ENGDATA *e = new ENGDATA{};
  e->box.top = 1;
  e->box.left = 2;
  e->box.right = 3;
  e->box.bottom = 4;
  RCRESULT r{};
  SetBoundRect(&r, e);
  // The count is 0 here, so the box is written to entries whether or not they are in use.
  EXPECT_EQ(r.cand[19].top, 1);
  EXPECT_EQ(r.cand[0].left, 2);
  EXPECT_EQ(r.cand[5].right, 3);
  EXPECT_EQ(r.cand[7].bottom, 4);
  delete e;
}

}  // namespace
