// The audio readers' buffered file access and time index: ring sizes, peeks
// and reads at the end of the data in each reader's copy, skips and set
// positions inside and outside the buffered range, and index lookups.
#include "sreaders/fal.h"

#include <gtest/gtest.h>

#include <functional>

#include "mem_ops.h"

namespace {
// The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 and byte 256 is
// 1. Bytes 8192 apart differ by 32 or 33, so data left over from an earlier turn of the ring shows
// up.
std::vector<uint8_t> counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return v;
}

struct copy_ops {
  const char *name;
  std::function<int(fal *, const mfal_ops *, int32_t)> create;
  std::function<uint32_t(fal *)> read4;
  bool keeps;  // read4 with fewer than 4 bytes consumes nothing
  // Handed to fal_create in the no-memory test, which expects the same value back.
  int nomem;
};

const copy_ops kCopies[] = {
    {"aac", saacf_fal_create, saacf_fal_read4, false, -1},
    {"amr", samrf_fal_create, samrf_fal_read4, false, -2},
    {"flac", sflacf_fal_create, sflacf_fal_read4, true, -2},
    {"mp3", smp123f_fal_create, smp123f_fal_read4, false, -1},
};

// The cases fit a power of two that holds the peek size plus 4096: 4096 + 4096 just fits 8192,
// while 4097 needs 8193 and so gets 16384. In the same way 12288 fits 16384 and 12289 does not.
TEST(Fal, RingSizeRule) {
  const struct {
    int32_t peek, size;
  } cases[] = {{1540, 8192},       {4096, 8192},   {4097, 16384},
               {8192 + 13, 16384}, {12288, 16384}, {12289, 32768}};
  for (const auto &c : cases) EXPECT_EQ(fal_ring_size(c.peek), c.size) << c.peek;
}

TEST(Fal, PeeksAndReadsAtTheEndOfAHundredBytes) {
  mem_source src(counting(100));
  fal f;
  ASSERT_EQ(smp123f_fal_create(&f, &src.ops, 4096), 0);
  EXPECT_EQ(f.size, 8192);
  // Builds the expected value with the first byte highest, the order in which peek4 must return
  // it.
  auto word = [&](int k) {
    return (uint32_t{src.bytes[k]} << 24) | (uint32_t{src.bytes[k + 1]} << 16) |
           (uint32_t{src.bytes[k + 2]} << 8) | src.bytes[k + 3];
  };
  // Four bytes are served while four are there: the last four at 96.
  EXPECT_EQ(smp123f_fal_peek4(&f, 95), word(95));
  EXPECT_EQ(smp123f_fal_peek4(&f, 96), word(96));
  // Bytes 97 to 99 exist but 100 does not, and a partial word must come back as 0.
  EXPECT_EQ(smp123f_fal_peek4(&f, 97), 0u);
  EXPECT_EQ(smp123f_fal_peek1(&f, 99), src.bytes[99]);
  EXPECT_EQ(smp123f_fal_peek1(&f, 100), 0u);
  // Starts at byte 0, which also shows that the peeks above consumed nothing.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(smp123f_fal_read1(&f), src.bytes[i]) << i;
  EXPECT_EQ(smp123f_fal_read1(&f), 0u);
  smp123f_fal_delete(&f);
  EXPECT_EQ(src.open_handles, 0);
}

// Eleven bytes are two full words and three left over. The third read4 returns 0 in each copy;
// after it the FLAC copy still hands out byte 8, while the others have used up the rest and give
// 0.
TEST(Fal, Read4WithThreeBytesLeftInEachCopy) {
  for (const copy_ops &c : kCopies) {
    mem_source src(counting(11));
    fal f;
    ASSERT_EQ(c.create(&f, &src.ops, 1540), 0) << c.name;
    ASSERT_NE(c.read4(&f), 0u);
    ASSERT_NE(c.read4(&f), 0u);
    EXPECT_EQ(c.read4(&f), 0u) << c.name;
    EXPECT_EQ(fal_read1(&f), c.keeps ? src.bytes[8] : 0u) << c.name;
    fal_delete(&f);
  }
}

TEST(Fal, NoMemoryCodesAndOpenFailure) {
  for (const copy_ops &c : kCopies) {
    mem_source src(counting(10));
    src.fail_at = 1;  // the open
    fal f;
    EXPECT_EQ(c.create(&f, &src.ops, 1540), -4) << c.name;
    // The largest peek size asks for a ring that cannot be had, so the code passed in must come
    // back. Neither failed create is followed by a delete, hence the handle check.
    EXPECT_EQ(fal_create(&f, &src.ops, INT32_MAX, c.nomem, 0), c.nomem) << c.name;
    EXPECT_EQ(src.open_handles, 0);
  }
}

TEST(Fal, SkipsAndPositions) {
  mem_source src(counting(50000));
  fal f;
  ASSERT_EQ(saacf_fal_create(&f, &src.ops, 1540), 0);
  // The skip is longer than the 8192-byte ring, so it cannot be served from buffered data alone.
  ASSERT_EQ(saacf_fal_skip(&f, 10000), 0);
  EXPECT_EQ(saacf_fal_read1(&f), src.bytes[10000]);
  int64_t pos;
  saacf_fal_getpos(&f, &pos);
  EXPECT_EQ(pos, 10001);
  saacf_fal_read4(&f);
  saacf_fal_getpos(&f, &pos);
  EXPECT_EQ(pos, 10005);
  // Into the buffered range (bytes not handed out yet): no read at all.
  uint8_t few[8];
  saacf_fal_read(&f, few, 8);
  // The position is 10013 by now: 10000 skipped, then 1, 4 and 8 bytes read. The target 12001 lies
  // 1988 bytes further on.
  int calls = src.calls;
  int64_t reads_before = src.bytes_read;
  int64_t ahead = 12001;
  saacf_fal_setpos(&f, &ahead);
  saacf_fal_getpos(&f, &pos);
  EXPECT_EQ(pos, 12001);
  EXPECT_EQ(src.bytes_read, reads_before);
  EXPECT_EQ(src.calls - calls, 2);  // the tells of setpos and getpos
  EXPECT_EQ(saacf_fal_peek1(&f, 0), src.bytes[12001]);
  // Far forward and back through the file.
  int64_t far = 45678;
  saacf_fal_setpos(&f, &far);
  EXPECT_EQ(saacf_fal_read1(&f), src.bytes[45678]);
  int64_t near = 12;
  saacf_fal_setpos(&f, &near);
  // 9000 bytes exceed the ring, so this one read has to refill it on the way and still join the
  // pieces without a gap.
  std::vector<uint8_t> run(9000);
  EXPECT_EQ(saacf_fal_read(&f, run.data(), 9000), 9000);
  EXPECT_TRUE(std::equal(run.begin(), run.end(), src.bytes.begin() + 12));
  saacf_fal_delete(&f);
}

TEST(Fal, PastTheEndLeavesAnEmptyRingAtTheEnd) {
  // The first round goes by setpos and the second by skip; both aim at 12000 in a 9000-byte file
  // and must stop at 9000.
  for (int via_skip = 0; via_skip < 2; ++via_skip) {
    mem_source src(counting(9000));
    fal f;
    ASSERT_EQ(samrf_fal_create(&f, &src.ops, 4096), 0);
    int64_t to = 12000;
    if (via_skip) {
      samrf_fal_skip(&f, 12000);
    } else {
      samrf_fal_setpos(&f, &to);
    }
    int64_t pos;
    samrf_fal_getpos(&f, &pos);
    EXPECT_EQ(pos, 9000);
    EXPECT_EQ(fal_avail(&f), 0);
    EXPECT_EQ(samrf_fal_read1(&f), 0u);
    EXPECT_EQ(samrf_fal_peek4(&f, 0), 0u);
    samrf_fal_delete(&f);
  }
}

TEST(Fal, SkipToAShortLastBlockReadsNoStaleBytes) {
  // The file ends 10 bytes into a block: a skip to its last byte hands out
  // that byte and then nothing.
  mem_source src(counting(4096 * 3 + 10));
  fal f;
  ASSERT_EQ(smp123f_fal_create(&f, &src.ops, 4096), 0);
  // The target is byte 12297, the tenth and last of the fourth block; the other 4086 places of
  // that block must not count as data.
  smp123f_fal_skip(&f, 4096 * 3 + 9);
  EXPECT_EQ(smp123f_fal_read1(&f), src.bytes[4096 * 3 + 9]);
  EXPECT_EQ(fal_avail(&f), 0);
  EXPECT_EQ(smp123f_fal_read1(&f), 0u);
  smp123f_fal_delete(&f);
}

TEST(Fal, CheckStrBytesPeekAndResize) {
  mem_source src(counting(30000));
  fal f;
  ASSERT_EQ(sflacf_fal_create(&f, &src.ops, 4096), 0);
  char want[4] = {static_cast<char>(src.bytes[0]), static_cast<char>(src.bytes[1]),
                  static_cast<char>(src.bytes[2]), 0};
  EXPECT_EQ(fal_check_str(&f, want, 3), 0);
  EXPECT_EQ(fal_check_str(&f, "zz", 2), -1);
  // A length of 0 matches whatever the data is. None of these checks consume bytes, since the skip
  // below still counts from 0.
  EXPECT_EQ(fal_check_str(&f, "", 0), 0);
  EXPECT_EQ(sflacf_fal_bytes_peek(&f), 8191 - 4095);
  sflacf_fal_skip(&f, 100);
  // Growing the ring must keep the position and the unread bytes: the next byte is still number
  // 100.
  ASSERT_EQ(sflacf_fal_resize_buf(&f, 8192 + 13), 0);
  EXPECT_EQ(f.size, 16384);
  EXPECT_EQ(sflacf_fal_read1(&f), src.bytes[100]);
  EXPECT_EQ(sflacf_fal_bytes_peek(&f), 16383);
  // 30000 bytes less the 101 already passed leaves 29899. The read asks for more and must stop at
  // the end of the data, which the vector fits exactly.
  std::vector<uint8_t> all(29899);
  EXPECT_EQ(sflacf_fal_read(&f, all.data(), 30000), 29899);
  EXPECT_TRUE(std::equal(all.begin(), all.end(), src.bytes.begin() + 101));
  sflacf_fal_delete(&f);
}

// The 129 entries fill a block of 128 and start a second one. A lookup gives the last entry at or
// before the time, so 64500 finds 64000 at position 640. A time before the first entry returns 0
// but still yields that entry, and an empty index returns -1.
TEST(TimeIndex, BlocksLookupsAndOrder) {
  sidx x;
  ASSERT_EQ(sidx_init(&x), 0);
  int64_t t, p;
  EXPECT_EQ(sidx_lookup(&x, 0, 0, &t, &p), -1);
  for (int i = 0; i < 129; ++i) ASSERT_EQ(sidx_add(&x, i * 1000, i * 10), 0);
  // Each add moves next_time on by one step, whatever time was passed in.
  EXPECT_EQ(x.next_time, 129LL * SIDX_STEP);
  EXPECT_EQ(sidx_count(&x), 129);
  EXPECT_EQ(x.first->count, 128);
  EXPECT_EQ(x.first->next, x.last);
  const struct {
    int64_t at, time;
    int found;
  } cases[] = {{-5, 0, 0},        {0, 0, 1},           {999, 0, 1},         {1000, 1000, 1},
               {64500, 64000, 1}, {127999, 127000, 1}, {128000, 128000, 1}, {999999, 128000, 1}};
  for (const auto &c : cases) {
    EXPECT_EQ(sidx_lookup(&x, c.at, 0, &t, &p), c.found) << c.at;
    EXPECT_EQ(t, c.time) << c.at;
    EXPECT_EQ(p, c.time / 100) << c.at;
  }
  // Unsigned order puts an all-ones time (a FLAC placeholder) last.
  sidx_add(&x, -1, 7);
  EXPECT_EQ(sidx_lookup(&x, 200000, 1, &t, &p), 1);
  EXPECT_EQ(t, 128000);
  sidx_free(&x);
  EXPECT_EQ(x.first, nullptr);
}

// The second product does not fit 64 bits, and its quotient ends in 839 only when the fraction is
// cut off, as rounding would give 840. A zero divisor must give 0 instead of trapping.
TEST(TimeIndex, MulDivWithoutOverflow) {
  const struct {
    int64_t a, b, c, want;
  } cases[] = {{1000000, 10240000000LL, 372LL * 44100, 624192329},
               {INT64_MAX, 255, 256, 9187343239835811839LL},
               {INT64_MAX, INT64_MAX, 1, INT64_MAX},
               {5, 0, 3, 0},
               {5, 3, 0, 0}};
  for (const auto &c : cases) EXPECT_EQ(sreader_muldiv(c.a, c.b, c.c), c.want) << c.a;
}
}  // namespace
