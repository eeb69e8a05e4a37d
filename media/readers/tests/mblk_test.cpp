// Chunked element list: block boundaries, the block index and the tie rules
// of the two-level search.
#include "sreaders/mblk.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {
// Owns a chunked list in which element i has the key i * step and the position i, so an expected
// search result can be worked out from the key alone.
struct list {
  mblk l{};
  explicit list(int n, int64_t step = 10) {
    sflvd_mblk_ctor(&l, sizeof(mblk_seek_elem));
    for (int i = 0; i < n; ++i) {
      mblk_seek_elem e{i * step, i};
      EXPECT_EQ(sflvd_mblk_elem_add(&l, &e), 0);
    }
  }
  ~list() { sflvd_mblk_dtor(&l); }
  // Positions start at 0, so -1 can stand for a miss without ambiguity.
  int64_t find(int64_t key) const {
    auto *e = static_cast<mblk_seek_elem *>(sflvd_mblk_elem_find(&l, &key, sflvd_mblk_seek_cmp));
    return e != nullptr ? e->pos : -1;
  }
};

TEST(Mblk, TheTwoHundredFiftySixthElementOpensASecondBlock) {
  list a(255);
  EXPECT_EQ(a.l.block_count, 1);
  EXPECT_EQ(sflvd_mblk_upd_meta(&a.l, sflvd_mblk_seek_key), 0);
  // With a single block the update succeeds but builds no index, so a null index is a normal
  // state.
  EXPECT_EQ(a.l.index, nullptr);
  list b(256);
  EXPECT_EQ(b.l.block_count, 2);
  EXPECT_EQ(sflvd_mblk_upd_meta(&b.l, sflvd_mblk_seek_key), 0);
  mblk_index *first = b.l.index;
  // An index is built once: a second update is refused and leaves the existing one in place.
  EXPECT_EQ(sflvd_mblk_upd_meta(&b.l, sflvd_mblk_seek_key), -3);
  EXPECT_EQ(b.l.index, first);
  mblk ogg{};
  soggd_mblk_ctor(&ogg, 16);
  for (int i = 0; i < 300; ++i) {
    mblk_seek_elem e{i, i};
    soggd_mblk_elem_add(&ogg, &e);
  }
  EXPECT_EQ(soggd_mblk_upd_meta(&ogg, sflvd_mblk_seek_key), 0);
  // The Ogg variant refuses the repeat as well, but with -1 where the FLV one gives -3.
  EXPECT_EQ(soggd_mblk_upd_meta(&ogg, sflvd_mblk_seek_key), -1);
  soggd_mblk_dtor(&ogg);
}

TEST(Mblk, FindAcrossBlocks) {
  // Keys run from 0 to 5990, and with 255 elements to a block the three blocks start at keys 0,
  // 2550 and 5100.
  list a(600);
  ASSERT_EQ(sflvd_mblk_upd_meta(&a.l, sflvd_mblk_seek_key), 0);
  struct {
    int64_t key;
    int64_t pos;
  } cases[] = {
      {-1, -1},      // below the first time: nothing
      {0, 0},        // first
      {15, 1},       // between two elements: the earlier
      {2544, 254},   // between the last of block 0 and the first of block 1
      {2550, 255},   // exactly the first of block 1
      {5990, 598},   // equal to the last: the probe stops on the one before
      {5995, 599},   // past the last time
      {99999, 599},  // above the last: the last
  };
  for (auto &c : cases) EXPECT_EQ(a.find(c.key), c.pos) << c.key;
}

TEST(Mblk, IterationNthAndDestroy) {
  list a(300);
  ASSERT_EQ(sflvd_mblk_upd_meta(&a.l, sflvd_mblk_seek_key), 0);
  mblk_iter it;
  int n = 0;
  for (void *e = sflvd_mblk_elem_first(&a.l, &it); e != nullptr;
       e = sflvd_mblk_elem_next(&a.l, &it)) {
    EXPECT_EQ(static_cast<mblk_seek_elem *>(e)->pos, n);
    ++n;
  }
  EXPECT_EQ(n, 300);
  // Running off the end clears the iterator's block.
  EXPECT_EQ(it.block, nullptr);
  EXPECT_EQ(static_cast<mblk_seek_elem *>(sflvd_mblk_elem_nth(&a.l, 256))->pos, 256);
  EXPECT_EQ(sflvd_mblk_elem_nth(&a.l, 300), nullptr);
  EXPECT_EQ(sflvd_mblk_elem_cnt(&a.l), 300);
  list empty(0);
  EXPECT_EQ(sflvd_mblk_elem_first(&empty.l, &it), nullptr);
  // Destroying twice must be harmless, because the destructor of list adds a third call when the
  // test ends.
  sflvd_mblk_dtor(&a.l);
  sflvd_mblk_dtor(&a.l);
  EXPECT_EQ(a.l.first, nullptr);
}

// Comparing instead of subtracting avoids overflow for ints far apart.
int cmp_int(const void *k, const void *e, const void *) {
  int a = *static_cast<const int *>(k), b = *static_cast<const int *>(e);
  return a < b ? -1 : a > b ? 1 : 0;
}

// The search returns the equal element it meets first, here the one in the middle of the array,
// and not the first or last of the run. Unlike the list search, it needs an exact match: 4 lies
// above every element and gives null.
TEST(Bsearch, ProbeOrderDecidesAmongEqualElements) {
  int v[] = {1, 2, 2, 2, 3};
  int key = 2;
  EXPECT_EQ(static_cast<int *>(sflvd_bsearch(v, 5, sizeof(int), &key, cmp_int, nullptr)), v + 2);
  key = 4;
  EXPECT_EQ(sflvd_bsearch(v, 5, sizeof(int), &key, cmp_int, nullptr), nullptr);
  EXPECT_EQ(sflvd_bsearch(v, 0, sizeof(int), &key, cmp_int, nullptr), nullptr);
}
}  // namespace

namespace {
// The key is the first four bytes of the element, copied out so that the element needs no
// particular alignment.
int cmp_u32(const void *key, const void *elem, const void *) {
  uint32_t k = *static_cast<const uint32_t *>(key), e;
  memcpy(&e, elem, 4);
  return k < e ? -1 : k > e ? 1 : 0;
}

// Accepts bytes until the budget is used up; a count below n tells the dump that the sink is full.
int take_bytes(const void *, int n, void *user) {
  int *budget = static_cast<int *>(user);
  int took = n < *budget ? n : *budget;
  *budget -= took;
  return took;
}

TEST(Mp4Mblk, UnsignedKeysWalksBothWaysAndDump) {
  smp4f_mblk l;
  smp4f_mblk_ctor(&l, 8);
  // Element i holds the key 0x80000000 + 2i and the value i. As signed numbers these keys would be
  // negative.
  for (uint32_t i = 0; i < 1100; ++i) {
    uint32_t e[2] = {0x80000000u + i * 2, i};
    ASSERT_EQ(smp4f_mblk_elem_add(&l, e), 0);
  }
  // 1100 elements of 8 bytes each.
  EXPECT_EQ(smp4f_mblk_datasize(&l), 8800);
  ASSERT_EQ(smp4f_mblk_upd_meta(&l), 0);
  EXPECT_EQ(smp4f_mblk_upd_meta(&l), -1);
  uint32_t key = 0x80000000u + 1000 * 2;  // above INT32_MAX: compared unsigned
  auto *hit = static_cast<uint32_t *>(smp4f_mblk_elem_find(&l, &key, cmp_u32));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit[1], 1000u);
  mblk_iter it;
  int n = 0;
  for (void *e = smp4f_mblk_elem_last(&l, &it); e != nullptr; e = smp4f_mblk_elem_prev(&l, &it)) {
    // Walking backwards, step n must meet value 1099 - n, across the block boundaries too.
    EXPECT_EQ(static_cast<uint32_t *>(e)[1], 1099u - static_cast<uint32_t>(n));
    ++n;
  }
  EXPECT_EQ(n, 1100);
  // The budget is 4083 bytes: 4080 take the first 510 elements and 3 are left. The dump returns
  // 510, so a block cut short adds nothing to the count.
  int budget = 8 * 510 + 3;  // the first block whole, part of the second
  EXPECT_EQ(smp4f_mblk_dump(&l, take_bytes, &budget), 510);
  smp4f_mblk_dtor(&l);
  smp4f_mblk_dtor(&l);
}
}  // namespace
