// The NAL reader: emulation prevention, NAL ends, Exp-Golomb codes and the
// RBSP end tests.
#include <gtest/gtest.h>

#include <vector>

#include "s264td_bs.h"

namespace {

std::vector<uint32_t> bytes_read(std::vector<uint8_t> data, int n) {
  s264td_bs bs;
  s264td_bs_init(&bs, data.data(), static_cast<int>(data.size()));
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(s264td_bs_read(&bs, 8));
  return out;
}

TEST(H264Bits, DropsEmulationPreventionBytes) {
  EXPECT_EQ(bytes_read({0x00, 0x00, 0x03, 0x01, 0x7F}, 4), (std::vector<uint32_t>{0, 0, 1, 0x7F}));
  EXPECT_EQ(bytes_read({0x00, 0x00, 0x03, 0x03, 0x7F}, 4), (std::vector<uint32_t>{0, 0, 3, 0x7F}));
  // A 03 after a single zero is data.
  EXPECT_EQ(bytes_read({0x00, 0x03, 0x00, 0x00, 0x03, 0x00, 0x05}, 5),
            (std::vector<uint32_t>{0, 3, 0, 0, 0}));
}

// Runs of bytes without a zero are taken into the reader's cache as they
// stand, the others byte by byte: NAL units thick with zero runs and
// emulation prevention bytes at every offset read as their RBSP, whatever
// the widths of the reads.
TEST(H264Bits, ReadsTheRbspOfNalUnitsWithManyZeroRuns) {
  for (uint32_t seed : {1u, 7u, 12345u, 0xBEEFu}) {
    uint32_t x = seed;
    auto next = [&x]() {
      x = x * 1103515245u + 12345u;
      return x >> 16;
    };
    std::vector<uint8_t> nal, rbsp;
    int zeros = 0;
    while (nal.size() < 400) {
      uint32_t r = next() % 8;
      uint8_t b = r < 3 ? 0x00 : r == 3 ? 0x03 : r == 4 ? 0x01 : static_cast<uint8_t>(next());
      if (zeros >= 2 && b <= 0x03) {
        nal.push_back(0x03);  // emulation prevention
        zeros = 0;
      }
      nal.push_back(b);
      rbsp.push_back(b);
      zeros = b == 0 ? zeros + 1 : 0;
    }
    nal.push_back(0x80);
    rbsp.push_back(0x80);
    s264td_bs bs;
    s264td_bs_init(&bs, nal.data(), static_cast<int>(nal.size()));
    size_t bit = 0;
    for (int i = 0; bit + 25 <= 8 * rbsp.size(); ++i) {
      int n = 1 + (i * 7) % 25;
      uint32_t want = 0;
      for (int k = 0; k < n; ++k, ++bit)
        want = (want << 1) | ((rbsp[bit >> 3] >> (7 - (bit & 7))) & 1);
      ASSERT_EQ(s264td_bs_read(&bs, n), want) << "seed " << seed << " bit " << bit;
    }
    EXPECT_EQ(bs.over, 0);
  }
}

TEST(H264Bits, NalUnitEndsBeforeTheNextStartCode) {
  const uint8_t four[] = {0x65, 0x88, 0x00, 0x00, 0x00, 0x01, 0x41};
  const uint8_t three[] = {0x65, 0x88, 0x80, 0x00, 0x00, 0x01, 0x41};
  const uint8_t none[] = {0x65, 0x00, 0x00, 0x03, 0x01};
  EXPECT_EQ(s264td_bs_nal_len(four, sizeof four), 2);
  EXPECT_EQ(s264td_bs_nal_len(three, sizeof three), 3);
  EXPECT_EQ(s264td_bs_nal_len(none, sizeof none), 5);
  const uint8_t lead[] = {0x00, 0x00, 0x00, 0x01, 0x67};
  EXPECT_EQ(s264td_bs_annexb_to_ebsp(lead, sizeof lead), 4);
  EXPECT_EQ(s264td_bs_annexb_to_ebsp(lead + 3, 2), -1);
}

TEST(H264Bits, ExpGolombCodes) {
  // 1 | 010 | 00111 | se(3) = 00100 | se(4) = 00101 | stop bit
  std::vector<uint8_t> d = {0xA3, 0x90, 0xB0};
  s264td_bs bs;
  s264td_bs_init(&bs, d.data(), static_cast<int>(d.size()));
  EXPECT_EQ(s264td_bs_read_ue(&bs), 0);
  EXPECT_EQ(s264td_bs_read_ue(&bs), 1);
  EXPECT_EQ(s264td_bs_read_ue(&bs), 6);
  EXPECT_EQ(s264td_bs_read_se(&bs), 2);
  EXPECT_EQ(s264td_bs_read_se(&bs), -2);
}

TEST(H264Bits, LongCodesAreBounded) {
  // 31 zeros then a 1 and 31 bits: the longest code taken.
  std::vector<uint8_t> d(9, 0);
  d[3] = 0x01;
  d[4] = d[5] = d[6] = d[7] = 0xFF;
  s264td_bs bs;
  s264td_bs_init(&bs, d.data(), static_cast<int>(d.size()));
  EXPECT_EQ(s264td_bs_read_ue(&bs), -1);
  // 30 zeros: code number 2^30 - 1 + suffix.
  std::vector<uint8_t> e = {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x80};
  s264td_bs_init(&bs, e.data(), static_cast<int>(e.size()));
  EXPECT_EQ(s264td_bs_read_ue(&bs), (1 << 30) - 1);
  // Nothing but zeros up to the end fails instead of looping.
  std::vector<uint8_t> z(64, 0);
  s264td_bs_init(&bs, z.data(), static_cast<int>(z.size()));
  EXPECT_EQ(s264td_bs_read_ue(&bs), -1);
}

TEST(H264Bits, MoreRbspDataAndTrailingBits) {
  std::vector<uint8_t> d = {0xFF, 0x80};
  s264td_bs bs;
  s264td_bs_init(&bs, d.data(), 2);
  EXPECT_EQ(s264td_bs_is_more_rbsp_data(&bs), 1);
  s264td_bs_skip(&bs, 7);
  EXPECT_EQ(s264td_bs_is_more_rbsp_data(&bs), 1);
  s264td_bs_skip(&bs, 1);
  EXPECT_EQ(s264td_bs_is_more_rbsp_data(&bs), 0);
  EXPECT_EQ(s264td_bs_read_rbsp_trailing_bits(&bs), 0);
  // The last byte holds data besides the stop bit: still more data, also
  // when the reader stands one byte before it.
  std::vector<uint8_t> e = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xC0, 0x00};
  s264td_bs_init(&bs, e.data(), static_cast<int>(e.size()));
  s264td_bs_skip(&bs, 32);
  s264td_bs_skip(&bs, 8);
  EXPECT_EQ(s264td_bs_is_more_rbsp_data(&bs), 1);
  s264td_bs_skip(&bs, 1);
  EXPECT_EQ(s264td_bs_is_more_rbsp_data(&bs), 0);
  // A stop bit followed by a one is no trailing bits.
  std::vector<uint8_t> f = {0xC0};
  s264td_bs_init(&bs, f.data(), 1);
  EXPECT_EQ(s264td_bs_read_rbsp_trailing_bits(&bs), -1);
}

TEST(H264Bits, ReadsPastTheEndAreFlagged) {
  std::vector<uint8_t> d = {0xAB};
  s264td_bs bs;
  s264td_bs_init(&bs, d.data(), 1);
  EXPECT_EQ(s264td_bs_read(&bs, 8), 0xABu);
  EXPECT_EQ(bs.over, 0);
  EXPECT_EQ(s264td_bs_read(&bs, 1), 0u);
  EXPECT_EQ(bs.over, 1);
}

}  // namespace
