// The WMV8 decoder's sequence and picture headers, X8 routing, slices, loop
// filter and sub-block transforms.
#include <gtest/gtest.h>

#include "divx3_wmv7_test_util.h"

using namespace dwtest;

namespace {

// The sequence header with its slice count (bits 9-7) replaced.
std::vector<uint8_t> with_slices(std::vector<uint8_t> slh, int n) {
  uint32_t v = (slh[0] << 24) | (slh[1] << 16) | (slh[2] << 8) | slh[3];
  v = (v & ~(7u << 7)) | (static_cast<uint32_t>(n) << 7);
  for (int i = 0; i < 4; ++i) slh[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  return slh;
}

std::vector<uint8_t> with_flag(std::vector<uint8_t> slh, int bit, bool on) {
  uint32_t v = (slh[0] << 24) | (slh[1] << 16) | (slh[2] << 8) | slh[3];
  v = on ? v | (1u << bit) : v & ~(1u << bit);
  for (int i = 0; i < 4; ++i) slh[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  return slh;
}

// The frame with bit `at` (from the first, MSB first) removed or set.
std::vector<uint8_t> without_bit(const std::vector<uint8_t> &f, size_t at) {
  std::vector<uint8_t> out(f.size(), 0);
  for (size_t i = 0, o = 0; i < f.size() * 8; ++i) {
    if (i == at) continue;
    if ((f[i / 8] >> (7 - i % 8)) & 1) out[o / 8] |= static_cast<uint8_t>(0x80 >> (o % 8));
    ++o;
  }
  return out;
}

std::vector<uint8_t> with_bit(std::vector<uint8_t> f, size_t at, int v) {
  f[at / 8] = static_cast<uint8_t>((f[at / 8] & ~(0x80 >> (at % 8))) | (v ? 0x80 >> (at % 8) : 0));
  return f;
}

constexpr int X8_ALLOWED = 12, LOOP = 14;
constexpr size_t X8_BIT = 13;  // after type, the seven-bit field and the quantiser

TEST(Wmv8Layers, CreateMode) {
  for (int mode : {0, 3, 5}) {
    int err = 0;
    EXPECT_EQ(swmv8td_create(mode, &err), nullptr);
    EXPECT_EQ(err, -1);
  }
}

TEST(Wmv8Layers, SliceCounts) {
  std::vector<uint8_t> f = read_file("wmv8_q5.bin"), slh = slh_of("wmv8_q5");
  Decoder one(2);
  ASSERT_EQ(one.decode(access_unit(176, 144, {f}, with_slices(slh, 1))), 0);
  std::vector<uint8_t> want = planes(&*one.operator->(), 176, 144);
  for (int n : {2, 7}) {
    SCOPED_TRACE(n);
    Decoder d(2);
    ASSERT_EQ(d.decode(access_unit(176, 144, {f}, with_slices(slh, n))), 0);
    EXPECT_EQ(d->rows_per_slice, 9 / n);
    EXPECT_EQ(planes(&*d.operator->(), 176, 144), want);
  }
  Decoder none(2);
  EXPECT_EQ(none.decode(access_unit(176, 144, {f}, with_slices(slh, 0))), -6);
}

TEST(Wmv8Layers, X8Routing) {
  std::vector<uint8_t> f = read_file("wmv8_q5.bin"), slh = slh_of("wmv8_q5");
  ASSERT_TRUE(slh[2] & 0x10);  // ffmpeg's streams allow X8
  Decoder a(2), b(2), c(2);
  ASSERT_EQ(a.decode(access_unit(176, 144, {f}, slh)), 0);
  // Without X8 allowed the picture has no X8 bit.
  ASSERT_EQ(
      b.decode(access_unit(176, 144, {without_bit(f, X8_BIT)}, with_flag(slh, X8_ALLOWED, false))),
      0);
  EXPECT_EQ(planes(&*a.operator->(), 176, 144), planes(&*b.operator->(), 176, 144));
  // An X8 picture goes to the X8 mode; without X8 allowed its X8 bit is
  // read as the next field of a macroblock picture.
  std::vector<uint8_t> x8 = read_file("x8_q5.bin"), x8_slh = slh_of("x8_q5");
  ASSERT_EQ(c.decode(access_unit(176, 144, {x8}, x8_slh)), 0);
  EXPECT_EQ(c->x8, 1);
  Decoder mb(2);
  mb.decode(access_unit(176, 144, {x8}, with_flag(x8_slh, X8_ALLOWED, false)));
  EXPECT_EQ(mb->x8, 0);
  EXPECT_EQ(mb->head.per_mb_table, 1);  // the X8 bit
}

TEST(Wmv8Layers, Refusals) {
  std::vector<uint8_t> f = read_file("wmv8_q5.bin"), slh = slh_of("wmv8_q5");
  std::vector<uint8_t> q0 = f;
  q0[1] &= 0x07;  // quantiser bits 8-12
  struct Case {
    const char *what;
    std::vector<uint8_t> data;
    int rc;
  } cases[] = {
      {"7 bytes", {0, 176, 0, 144, 1, 2, 3}, -7},
      {"headers only", {0, 176, 0, 144, slh[0], slh[1], slh[2], slh[3]}, -7},
      {"inter picture", access_unit(176, 144, {with_bit(f, 0, 1)}, slh), -6},
      {"quantiser 0", access_unit(176, 144, {q0}, slh), -6},
      {"width 0", access_unit(0, 144, {f}, slh), -6},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    Decoder d(2);
    EXPECT_EQ(d.decode(c.data), c.rc);
  }
}

TEST(Wmv8Layers, SequenceHeaderReadAtEveryDecode) {
  std::vector<uint8_t> f = read_file("wmv8_loop_q5.bin"), slh = slh_of("wmv8_loop_q5");
  Decoder d(2), fresh(2);
  ASSERT_EQ(d.decode(access_unit(176, 144, {f}, slh)), 0);
  EXPECT_EQ(d->slh_loopfilter, 1);
  std::vector<uint8_t> off = with_flag(slh, LOOP, false);
  ASSERT_EQ(d.decode(access_unit(176, 144, {f}, off)), 0);
  EXPECT_EQ(d->slh_loopfilter, 0);
  ASSERT_EQ(fresh.decode(access_unit(176, 144, {f}, off)), 0);
  EXPECT_EQ(planes(&*d.operator->(), 176, 144), planes(&*fresh.operator->(), 176, 144));
}

TEST(Wmv8Filter, EdgeLines) {
  struct Case {
    const char *what;
    uint8_t p[8];
    int quant;
    uint8_t p3, p4;
  } cases[] = {
      {"step of 10 at q 4", {50, 50, 50, 50, 60, 60, 60, 60}, 4, 50, 60},
      {"step of 10 at q 6", {50, 50, 50, 50, 60, 60, 60, 60}, 6, 52, 58},
      {"step of 1: d is 0", {50, 50, 50, 50, 51, 51, 51, 51}, 31, 50, 51},
      {"falling step", {90, 90, 90, 90, 80, 80, 80, 80}, 8, 88, 82},
      {"busy sides", {10, 90, 10, 50, 60, 90, 10, 90}, 31, 50, 60},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t row[8];
    memcpy(row, c.p, 8);
    swmv8t_df_ver(row + 4, c.quant, 8, 1);
    EXPECT_EQ(row[3], c.p3);
    EXPECT_EQ(row[4], c.p4);
    uint8_t col[8 * 2];
    for (int i = 0; i < 8; ++i) col[2 * i] = c.p[i];
    swmv8t_df_hor(col + 8, c.quant, 2, 1);
    EXPECT_EQ(col[6], c.p3);
    EXPECT_EQ(col[8], c.p4);
  }
}

TEST(Wmv8Transform, SubBlocksOfADc) {
  // A DC of 64 through the 8x4 halves: rows give 64 << 3 = 512 each, the
  // 4-point columns (1448 x 512 + 0x8000) >> 16 = 11.
  int16_t b[16 * 8] = {0};
  b[0] = 64;
  swmv8t_idct8x4(b);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_EQ(b[16 * r + c], 11) << r << "," << c;
  int16_t d[16 * 8] = {0};
  d[0] = 64;
  swmv8t_idct4x8(d);
  // Rows: (1448 x 64 + 64) >> 7 = 724 in row 0; columns: (724 + 32) >> 6 = 11.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(d[16 * r + c], 11) << r << "," << c;
}

}  // namespace
