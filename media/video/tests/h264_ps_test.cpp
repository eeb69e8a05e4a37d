// Parameter sets: the decoder's limits, replacement under an id, the
// High-profile extensions and the scaling-list syntax.
#include <gtest/gtest.h>

#include "h264_bits.h"
#include "s264td_ps.h"

namespace {

// Writes parameter sets bit by bit, parses them with the decoder's own functions and inspects the
// linked lists these keep. For sequence sets, SpsOpts holds the fields a test varies, sps_rbsp
// serialises them and parse_sps passes the bytes on together with the caller's list head. That
// head must start null and carries over between calls, which is how replacement under one id can
// be observed. Tests that build a list release it with the matching free_all function.
struct SpsOpts {
  int profile = 77, id = 0, w = 3, h = 2;
  bool matrix = false;  // High: seq_scaling_matrix_present_flag with list 0 given
  bool vui = false;
  int aspect_idc = 1;
};

// The syntax has no field markers, so the order and widths of these writes are what the parser
// relies on; one missing bit shifts everything after it.
std::vector<uint8_t> sps_rbsp(const SpsOpts &o) {
  Bits b;
  b.u(o.profile, 8).u(0, 8).u(30, 8).ue(o.id);
  // Only the High profiles carry these extra fields. Writing them for the default profile 77 would
  // make the parser read them as the fields that follow.
  if (o.profile >= 100) {
    b.ue(1).ue(0).ue(0).u(0, 1).u(o.matrix, 1);
    if (o.matrix) {
      b.u(1, 1);
      // Each delta is added to the previous value, which starts at 8: 8 + 8 = 16, then one more
      // each time up to 31. No value reaches 0, so all 16 deltas are read.
      for (int j = 0; j < 16; ++j) b.se(j == 0 ? 8 : 1);  // 16, 17, 18, ...
      // The other seven lists are marked absent, which completes the eight presence flags.
      for (int i = 1; i < 8; ++i) b.u(0, 1);
    }
  }
  b.ue(0).ue(0).ue(0).ue(1).u(0, 1).ue(o.w - 1).ue(o.h - 1).u(1, 1).u(1, 1).u(0, 1).u(o.vui, 1);
  if (o.vui) {
    b.u(1, 1).u(o.aspect_idc, 8);
    // Only aspect code 255 is followed by an explicit 16-bit width and height.
    if (o.aspect_idc == 255) b.u(0xFFFF, 16).u(0xFFFF, 16);
    b.u(0, 1).u(0, 1).u(0, 1).u(0, 1).u(0, 1).u(0, 1).u(0, 1).u(0, 1);
  }
  return b.trailing().bytes();
}

int parse_sps(const std::vector<uint8_t> &rbsp, s264td_sps **list) {
  s264td_bs bs;
  s264td_bs_init(&bs, rbsp.data(), static_cast<int>(rbsp.size()));
  return s264td_sps_nal(&bs, list);
}

TEST(H264ParamSets, ProfilesAndSizeLimits) {
  struct Case {
    SpsOpts o;
    int result;
  };
  SpsOpts main;
  SpsOpts extended = main;
  extended.profile = 88;
  SpsOpts wide = main;
  wide.w = 121;
  SpsOpts largest = main;
  largest.w = 120;
  largest.h = 68;
  SpsOpts tall = main;
  tall.h = 69;
  SpsOpts sar = main;
  sar.vui = true;
  sar.aspect_idc = 255;
  SpsOpts bad_idc = main;
  bad_idc.vui = true;
  bad_idc.aspect_idc = 17;
  // The limits are tested from both sides: 120x68 macroblocks pass, while a width of 121 or a
  // height of 69 fails. Aspect code 17 is refused although 255 is accepted.
  const Case cases[] = {{main, 0},  {extended, -1}, {wide, -1},   {largest, 0},
                        {tall, -1}, {sar, 0},       {bad_idc, -1}};
  for (const Case &c : cases) {
    s264td_sps *list = nullptr;
    EXPECT_EQ(parse_sps(sps_rbsp(c.o), &list), c.result)
        << "profile " << c.o.profile << " size " << c.o.w << "x" << c.o.h << " aspect "
        << c.o.aspect_idc;
    if (c.result == 0) {
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->pic_width_in_mbs_minus1 + 1, c.o.w);
      EXPECT_EQ(list->pic_height_in_map_units_minus1 + 1, c.o.h);
    }
    s264td_sps_free_all(&list);
  }
}

TEST(H264ParamSets, ReplacementUnderOneId) {
  s264td_sps *list = nullptr;
  SpsOpts high;
  high.profile = 100;
  high.id = 5;
  high.matrix = true;
  ASSERT_EQ(parse_sps(sps_rbsp(high), &list), 0);
  s264td_sps *s = s264td_sps_get(list, 5);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->seq_scaling_matrix_present_flag, 1);
  EXPECT_EQ(s->scaling4x4[0][0], 16);
  EXPECT_EQ(s->scaling4x4[0][1], 17);  // scan position 1 is raster 1
  EXPECT_EQ(s->scaling4x4[0][4], 18);  // scan position 2 is raster 4
  SpsOpts plain;
  plain.id = 5;
  ASSERT_EQ(parse_sps(sps_rbsp(plain), &list), 0);
  EXPECT_EQ(s264td_sps_get(list, 5)->seq_scaling_matrix_present_flag, 0);
  // A null next shows that the second set took the place of the first instead of being added
  // beside it.
  EXPECT_EQ(list->next, nullptr);
  // A set that fails to parse takes the stored one with it.
  SpsOpts broken = plain;
  // 200 macroblocks is over the width limit of 120, while the id is still 5.
  broken.w = 200;
  EXPECT_EQ(parse_sps(sps_rbsp(broken), &list), -1);
  EXPECT_EQ(s264td_sps_get(list, 5), nullptr);
  s264td_sps_free_all(&list);
}

TEST(H264ParamSets, PictureSetWithAndWithoutExtension) {
  auto pps = [](bool ext) {
    Bits b;
    b.ue(3).ue(0).u(1, 1).u(0, 1).ue(0).ue(0).ue(0).u(0, 1).u(0, 2).se(-4).se(0).se(-3);
    b.u(1, 1).u(0, 1).u(0, 1);
    // No earlier field announces the extension; the parser can tell it is there only from the data
    // left before the trailing bits.
    if (ext) b.u(1, 1).u(0, 1).se(7);
    return b.trailing().bytes();
  };
  for (bool ext : {false, true}) {
    std::vector<uint8_t> d = pps(ext);
    s264td_bs bs;
    s264td_bs_init(&bs, d.data(), static_cast<int>(d.size()));
    s264td_pps *list = nullptr;
    ASSERT_EQ(s264td_pps_nal(&bs, &list), 0);
    s264td_pps *p = s264td_pps_get(list, 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->entropy_coding_mode_flag, 1);
    EXPECT_EQ(p->pic_init_qp_minus26, -4);
    EXPECT_EQ(p->chroma_qp_index_offset, -3);
    EXPECT_EQ(p->transform_8x8_mode_flag, ext ? 1 : 0);
    EXPECT_EQ(p->pic_scaling_matrix_present_flag, 0);
    // Without the extension the second offset takes the value of the first, -3; with it, the coded
    // 7 is used.
    EXPECT_EQ(p->second_chroma_qp_index_offset, ext ? 7 : -3);
    s264td_pps_free_all(&list);
  }
}

TEST(H264ParamSets, ScalingListUseDefault) {
  // First delta -8: nextScale 0 at j = 0, so the default is meant and the
  // list holds 8 throughout.
  std::vector<uint8_t> d = Bits().se(-8).trailing().bytes();
  s264td_bs bs;
  s264td_bs_init(&bs, d.data(), static_cast<int>(d.size()));
  // Zeroed first, so the 8s found afterwards must have been written by the call.
  uint8_t list[64] = {};
  uint8_t use_default = 0;
  ASSERT_EQ(s264td_scaling_list_dec(&bs, list, 64, &use_default), 0);
  EXPECT_EQ(use_default, 1);
  for (uint8_t v : list) EXPECT_EQ(v, 8);
}

}  // namespace
