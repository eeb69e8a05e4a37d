// Slice group maps of the seven types on small pictures, worked out by hand
// from the standard's rules.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "h264_bits.h"
#include "s264td_int.h"

namespace {

std::vector<uint16_t> map_of(const s264td_pps &pps, int w, int h, int cycle) {
  std::vector<uint16_t> m(w * h, 0xEEEE);
  EXPECT_EQ(s264td_fmo_build(&pps, w, h, cycle, m.data()), 0);
  return m;
}

s264td_pps groups(int n, int type) {
  s264td_pps p;
  memset(&p, 0, sizeof p);
  p.num_slice_groups_minus1 = static_cast<uint8_t>(n - 1);
  p.slice_group_map_type = static_cast<uint8_t>(type);
  return p;
}

TEST(H264SliceGroups, Interleaved) {
  s264td_pps p = groups(2, 0);
  p.run_length_minus1[0] = 2;
  p.run_length_minus1[1] = 1;
  EXPECT_EQ(map_of(p, 4, 3, 0), (std::vector<uint16_t>{0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0}));
  p.run_length_minus1[1] = 12;  // longer than the picture
  std::vector<uint16_t> m(12);
  EXPECT_EQ(s264td_fmo_build(&p, 4, 3, 0, m.data()), -1);
}

TEST(H264SliceGroups, Dispersed) {
  s264td_pps p = groups(2, 1);
  EXPECT_EQ(map_of(p, 4, 3, 0), (std::vector<uint16_t>{0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1}));
  p = groups(3, 1);
  EXPECT_EQ(map_of(p, 3, 2, 0), (std::vector<uint16_t>{0, 1, 2, 1, 2, 0}));
}

TEST(H264SliceGroups, ForegroundWithLeftOver) {
  s264td_pps p = groups(3, 2);
  p.top_left[0] = 5;  // (1,1)-(2,2) of a 4x4 picture
  p.bottom_right[0] = 10;
  p.top_left[1] = 0;  // (0,0)-(1,1), under group 0
  p.bottom_right[1] = 5;
  EXPECT_EQ(map_of(p, 4, 4, 0),
            (std::vector<uint16_t>{1, 1, 2, 2, 1, 0, 0, 2, 2, 0, 0, 2, 2, 2, 2, 2}));
  p.bottom_right[0] = 16;  // equal to the picture size
  std::vector<uint16_t> m(16);
  EXPECT_EQ(s264td_fmo_build(&p, 4, 4, 0, m.data()), -1);
}

TEST(H264SliceGroups, BoxOut) {
  s264td_pps p = groups(2, 3);
  // Spiral from (2,1) going left, then up, then right: 4 map units.
  EXPECT_EQ(map_of(p, 4, 3, 4), (std::vector<uint16_t>{1, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1}));
  // The other direction starts at (1,1) going right, then down.
  p.slice_group_change_direction_flag = 1;
  EXPECT_EQ(map_of(p, 4, 3, 4), (std::vector<uint16_t>{1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1}));
  // The whole picture.
  EXPECT_EQ(map_of(p, 4, 3, 100), std::vector<uint16_t>(12, 0));
}

TEST(H264SliceGroups, RasterAndWipe) {
  s264td_pps p = groups(2, 4);
  std::vector<uint16_t> m = map_of(p, 4, 4, 10);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i < 10 ? 0 : 1) << i;
  p.slice_group_change_direction_flag = 1;  // upper-left group is size - 10, numbered 1
  m = map_of(p, 4, 4, 10);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i < 6 ? 1 : 0) << i;
  p = groups(2, 5);
  m = map_of(p, 4, 4, 10);
  for (int i = 0; i < 16; ++i) {
    int k = (i % 4) * 4 + i / 4;  // count down the columns
    EXPECT_EQ(m[i], k < 10 ? 0 : 1) << i;
  }
  p.slice_group_change_rate_minus1 = 2;  // 3 map units a cycle
  m = map_of(p, 4, 4, 2);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 4) * 4 + i / 4 < 6 ? 0 : 1) << i;
}

TEST(H264SliceGroups, Explicit) {
  s264td_pps p = groups(3, 6);
  uint16_t ids[6] = {2, 0, 1, 1, 0, 2};
  p.slice_group_id = ids;
  p.pic_size_in_map_units_minus1 = 5;
  EXPECT_EQ(map_of(p, 3, 2, 0), (std::vector<uint16_t>{2, 0, 1, 1, 0, 2}));
  std::vector<uint16_t> m(8);
  EXPECT_EQ(s264td_fmo_build(&p, 4, 2, 0, m.data()), -1);  // sized for another picture
}

TEST(H264SliceGroups, ChangeCycleWidth) {
  // PicSizeInMapUnits 31, SliceGroupChangeRate 2: Ceil(Log2(15.5 + 1)) = 5 bits.
  s264td_sps sps;
  memset(&sps, 0, sizeof sps);
  sps.pic_width_in_mbs_minus1 = 30;
  s264td_pps p = groups(2, 4);
  p.slice_group_change_rate_minus1 = 1;
  std::vector<uint8_t> d = Bits().u(0x15, 5).u(1, 1).trailing().bytes();
  s264td_bs bs;
  s264td_bs_init(&bs, d.data(), static_cast<int>(d.size()));
  s264td_slice sl;
  memset(&sl, 0, sizeof sl);
  ASSERT_EQ(s264td_vld_head_slice_end(&bs, &sps, &p, &sl), 0);
  EXPECT_EQ(sl.slice_group_change_cycle, 0x15);
  EXPECT_EQ(s264td_bs_read1(&bs), 1u);
  // 32 units at rate 2: Ceil(Log2(17)) = 5 as well; 30 at rate 2: Ceil(Log2(16)) = 4.
  sps.pic_width_in_mbs_minus1 = 29;
  s264td_bs_init(&bs, d.data(), static_cast<int>(d.size()));
  ASSERT_EQ(s264td_vld_head_slice_end(&bs, &sps, &p, &sl), 0);
  EXPECT_EQ(sl.slice_group_change_cycle, 0x15 >> 1);
}

}  // namespace
