// The VC-1, DivX 3, WMV7 and WMV8 decoders reached through the front end's
// codec dispatcher by media type, with the modes the front end uses.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qorvcmn/scmn_mt.h"
#include "sthmb/sthmb_codec.h"

namespace {

std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Size header, optional codec private data, one length record.
std::vector<uint8_t> szhdr(int w, int h, const std::vector<uint8_t> &priv,
                           const std::vector<uint8_t> &frame) {
  std::vector<uint8_t> d = {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w),
                            static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h)};
  d.insert(d.end(), priv.begin(), priv.end());
  uint32_t n = static_cast<uint32_t>(frame.size());
  for (int i = 3; i >= 0; --i) d.push_back(static_cast<uint8_t>(n >> (8 * i)));
  d.insert(d.end(), frame.begin(), frame.end());
  return d;
}

TEST(VideoDispatch, EveryCodecWithItsMode) {
  const std::string dw = DIVX3_WMV_FIXTURES, vc1 = VC1_FIXTURES;
  std::vector<uint8_t> text = read_file(dw + "/wmv8_q5.slh"), slh;
  std::string hex(text.begin(), text.end());
  for (size_t i = 0; i + 1 < hex.size() && hex[i] != '\n'; i += 2)
    slh.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  struct Case {
    int type, mode;
    std::vector<uint8_t> au;
    int width, height;
  } cases[] = {
      {MT_VID_DIV3, 3, szhdr(176, 144, {}, read_file(dw + "/div3_q5.bin")), 176, 144},
      {MT_VID_WMV7, 3, szhdr(176, 144, {}, read_file(dw + "/wmv7_q5.bin")), 176, 144},
      {MT_VID_WMV8, 4, szhdr(176, 144, slh, read_file(dw + "/wmv8_q5.bin")), 176, 144},
      {MT_VID_VC1, 0, read_file(vc1 + "/odd_180x100.rcv"), 180, 100},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.type);
    int err = 1;
    sthmbcd *cd = sthmbcd_create(c.type, c.mode, &err);
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(err, 0);
    sthmbc_dbuf dst{};
    ASSERT_EQ(sthmbc_dbuf_alloc_yuv(64, 48, SIMGP_CS_YUV420, &dst), 0);
    bitb au{};
    au.data = c.au.data();
    au.length = static_cast<int64_t>(c.au.size());
    au.type = c.type;
    sthmbcd_info info{};
    sthmbcd_out out{};
    EXPECT_EQ(sthmbcd_decode(cd, &au, &info, &dst, &out), 0);
    EXPECT_EQ(out.frame_width, c.width);
    EXPECT_EQ(out.frame_height, c.height);
    // The picture is there: not the flat fill of an empty buffer.
    int lo = 255, hi = 0;
    for (int i = 0; i < 64 * 48; ++i) {
      int v = dst.plane[0][(i / 64) * dst.pitch[0] + i % 64];
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
    EXPECT_GT(hi - lo, 50);
    sthmbc_dbuf_free(&dst);
    sthmbcd_delete(cd);
    // Another mode is refused by the three that take one mode only.
    if (c.mode != 0) {
      EXPECT_EQ(sthmbcd_create(c.type, 0, &err), nullptr);
      EXPECT_EQ(err, -1);
    }
  }
}

}  // namespace
