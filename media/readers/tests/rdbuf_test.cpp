// Read buffer bit and byte reads, and the byte-order helpers.
#include "sreaders/rdbuf.h"

#include <gtest/gtest.h>

#include "mem_ops.h"

namespace {
// Checks the buffer reader on small byte arrays whose results can be worked out by hand, then on
// in-memory sources. This helper borrows the array without copying it, so the array must outlive
// the record, and bit_offset starts at zero. Reads in a test share one record, so each expectation
// depends on the position left by the reads before it.
sflvd_rdbuf over(uint8_t *p, int n) {
  sflvd_rdbuf rb{};
  rb.start = rb.cursor = p;
  rb.end = p + n;
  rb.size = n;
  return rb;
}

TEST(Rdbuf, BitFieldsAcrossBytesThenByteBoundary) {
  uint8_t d[3] = {0xAB, 0xCD, 0xEF};
  sflvd_rdbuf rb = over(d, 3);
  uint32_t a, b;
  ASSERT_EQ(sflvd_rdbuf_bits(&rb, 4, &a), 0);
  ASSERT_EQ(sflvd_rdbuf_bits(&rb, 12, &b), 0);
  EXPECT_EQ(a, 0xAu);
  EXPECT_EQ(b, 0xBCDu);
  EXPECT_EQ(rb.cursor, d + 2);
  EXPECT_EQ(rb.bit_offset, 0);
  // One byte more than remains: fails, consumes nothing.
  EXPECT_EQ(sflvd_rdbuf_bits(&rb, 9, &a), -1);
  // Nine bits were wanted with eight left; the cursor has to stay put for 0xEF to be readable
  // below.
  EXPECT_EQ(rb.cursor, d + 2);
  ASSERT_EQ(sflvd_rdbuf_bits(&rb, 8, &a), 0);
  EXPECT_EQ(a, 0xEFu);
  EXPECT_EQ(sflvd_rdbuf_bits(&rb, 1, nullptr), -1);
}

TEST(Rdbuf, ThirtyTwoBitsAtAnOffset) {
  uint8_t d[5] = {0x7F, 0xFF, 0xFF, 0xFF, 0x80};
  sflvd_rdbuf rb = over(d, 5);
  uint32_t v;
  ASSERT_EQ(sflvd_rdbuf_bits(&rb, 1, &v), 0);
  // Seven bits left in 0x7F, 24 from the next three bytes and the top bit of 0x80 make up the 32,
  // so this read touches five bytes.
  ASSERT_EQ(sflvd_rdbuf_bits(&rb, 32, &v), 0);
  EXPECT_EQ(v, 0xFFFFFFFFu);
}

TEST(Rdbuf, IntegersStringsReadAndRewind) {
  uint8_t d[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x00, 0x02, 'h', 'i', 0xFF, 0xFF, 0x00};
  sflvd_rdbuf rb = over(d, sizeof d);
  uint16_t s;
  uint32_t v;
  ASSERT_EQ(sflvd_rdbuf_int16(&rb, &s), 0);
  EXPECT_EQ(s, 0x0102);
  ASSERT_EQ(sflvd_rdbuf_int24(&rb, &v), 0);
  EXPECT_EQ(v, 0x030405u);
  ASSERT_EQ(sflvd_rdbuf_read(&rb, nullptr, 1), 0);  // NULL destination skips
  char str[4];
  int16_t len = 0;
  ASSERT_EQ(sflvd_rdbuf_ecma_str(&rb, str, &len, 4), 0);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(str[0], 'h');
  EXPECT_EQ(sflvd_rdbuf_ecma_str(&rb, str, &len, 4), -1);  // length -1
  sflvd_rdbuf_rewind(&rb, 100);
  EXPECT_EQ(rb.cursor, d);
  sflvd_rdbuf_rewind(&rb, 0);
  EXPECT_EQ(rb.cursor, d);
  // From offset 8 the bytes 'h' and 'i' form a length of 0x6869, over the limit of 1. Five bytes
  // remaining afterwards shows that the failed read restored the cursor.
  rb.cursor = d + 8;
  EXPECT_EQ(sflvd_rdbuf_ecma_str(&rb, str, &len, 1), -1);  // longer than max
  EXPECT_EQ(sflvd_rdbuf_remained(&rb), 5);
  EXPECT_EQ(sflvd_rdbuf_int32(&rb, &v), 0);
  EXPECT_EQ(sflvd_rdbuf_int32(&rb, &v), -1);
  EXPECT_EQ(sflvd_rdbuf_eob(&rb), 0);
  EXPECT_EQ(sflvd_rdbuf_byte(&rb, reinterpret_cast<uint8_t *>(str)), 0);
  EXPECT_EQ(sflvd_rdbuf_eob(&rb), 1);
  EXPECT_EQ(sflvd_rdbuf_cur(&rb), nullptr);
}

TEST(Rdbuf, ShortInitLeavesAZeroedRecordThatFailsEveryRead) {
  mem_source src({1, 2, 3});
  void *h = src.ops.open(&src.ops, 0);
  uint8_t buf[8];
  sflvd_rdbuf rb{};
  EXPECT_EQ(sflvd_rdbuf_init(&rb, buf, 8, &src.ops, h, 1), 1);
  uint8_t b;
  EXPECT_EQ(sflvd_rdbuf_byte(&rb, &b), -1);
  EXPECT_EQ(sflvd_rdbuf_bits(&rb, 1, nullptr), -1);
  src.ops.close(h);

  smp4fd_rdbuf big{};
  mem_source large(std::vector<uint8_t>(2000, 7));
  h = large.ops.open(&large.ops, 0);
  ASSERT_EQ(smp4fd_rdbuf_init(&big, 1500, &large.ops, h, 1), 0);  // heap window
  EXPECT_EQ(sflvd_rdbuf_remained(&big.rb), 1500);
  // The handle keeps its position between the two calls, so this one starts after the first 1500
  // of the 2000 bytes.
  EXPECT_EQ(smp4fd_rdbuf_init(&big, 1500, &large.ops, h, 1), 1);  // only 500 left
  EXPECT_EQ(big.heap, nullptr);
  smp4fd_rdbuf_deinit(&big);
  large.ops.close(h);
}

TEST(Conv, ReversesAndConvertsTimes) {
  uint8_t b[3] = {1, 2, 3};
  sflv_conv_u24(b);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b[2], 1);
  uint8_t q[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  sflv_conv(q, 8);
  EXPECT_EQ(q[0], 8);
  EXPECT_EQ(sflv_conv_time(3, 2), 15000000u);
  // A zero rate is treated as 1, giving 5 times 10000000.
  EXPECT_EQ(sflv_conv_time(5, 0), 50000000u);
  // An hour at 90 kHz for 2^40 ticks does not wrap.
  EXPECT_EQ(sflv_conv_time(uint64_t{1} << 40, 1u << 20), (uint64_t{1} << 20) * 10000000u);
}
}  // namespace
