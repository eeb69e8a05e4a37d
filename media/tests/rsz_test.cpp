// Picture resize, copy and the fused resize-and-convert.
#include <gtest/gtest.h>

#include <vector>

#include "picture.h"
#include "qorvcmn/scmn_irsz.h"
#include "qorvcmn/simgp_csc.h"
#include "qorvcmn/simgp_rsz.h"
#include "yuv_pack.h"

namespace {

using namespace media_test;

// One 8-bit plane resized through the incremental resizer's full mode.
std::vector<uint8_t> irsz_plane(Picture &p, int plane, int dw, int dh) {
  std::vector<uint8_t> out(static_cast<size_t>(dw) * dh);
  // Zeroed first, so parameters not set below are 0.
  ScmnIrszParam prm{};
  prm.format = SCMN_IRSZ_8B;
  prm.mode = SCMN_IRSZ_FULL;
  prm.src_width = p.dbuf()->width[plane];
  prm.src_height = p.dbuf()->height[plane];
  prm.src_pitch = p.dbuf()->pitch[plane];
  prm.dst_width = dw;
  prm.dst_height = dh;
  // The output is packed without padding, so it can be compared directly with a picture's content.
  prm.dst_pitch = dw;
  prm.dst = out.data();
  ScmnIrsz *h = scmn_irsz_create(&prm, nullptr);
  EXPECT_NE(h, nullptr);
  // The output address was handed over in the parameters at creation, so the vector must keep its
  // storage until this call is done.
  scmn_irsz(h, p.dbuf()->plane[plane], 0, 0);
  scmn_irsz_delete(h);
  return out;
}

TEST(PictureResize, Codes) {
  Picture a(SIMGP_CS_YUV420, 8, 8), b(SIMGP_CS_NV12, 4, 4);
  // Both layouts can be resized on their own; it is the mismatch that is refused.
  EXPECT_EQ(simgp_rsz(a.dbuf(), b.dbuf()), SIMGP_ERR_FORMAT);
  // Source and destination share the format but not the size, so real resampling is asked for.
  for (int f : {101, 100, 11, 210, 202, 504}) {
    Picture s(f, 8, 8), d(f, 4, 4);
    EXPECT_EQ(simgp_rsz(s.dbuf(), d.dbuf()), SIMGP_ERR_UNSUPPORTED) << f;
  }
  Picture s(SIMGP_CS_YUV420, 8, 8), d(SIMGP_CS_YUV420, 4, 4);
  std::vector<uint8_t> before = d.content(0);
  // Luma is still valid, and its content must stay as it was: all planes have to be checked before
  // the first one is written.
  d.dbuf()->width[1] = 0;
  EXPECT_EQ(simgp_rsz(s.dbuf(), d.dbuf()), SIMGP_ERR_SIZE);
  EXPECT_EQ(d.content(0), before);
}

TEST(PictureResize, SameSizeCopiesEveryPlane) {
  for (int f : {0, 1, 2, 3, 4, 5, 6, 7, 8, 200, 201, 400, 401, 500, 501, 502, 503}) {
    Lcg rng(static_cast<uint32_t>(f));
    Picture s(f, 7, 5), d(f, 7, 5);
    fill_random(s, rng);
    ASSERT_EQ(simgp_rsz(s.dbuf(), d.dbuf()), 0) << f;
    for (size_t i = 0; i < s.plane_count(); ++i)
      EXPECT_EQ(d.content(static_cast<int>(i)), s.content(static_cast<int>(i))) << f;
    EXPECT_TRUE(d.padding_untouched()) << f;
  }
}

TEST(PictureResize, EachPlaneWithItsOwnSteps) {
  Lcg rng(176);
  Picture s(SIMGP_CS_YUV420, 176, 144), d(SIMGP_CS_YUV420, 88, 72);
  fill_random(s, rng);
  ASSERT_EQ(simgp_rsz(s.dbuf(), d.dbuf()), 0);
  // The expected planes come from separate single-plane runs. Luma goes from 176x144 to 88x72,
  // chroma from 88x72 to 44x36.
  EXPECT_EQ(d.content(0), irsz_plane(s, 0, 88, 72));
  EXPECT_EQ(d.content(1), irsz_plane(s, 1, 44, 36));
  EXPECT_EQ(d.content(2), irsz_plane(s, 2, 44, 36));
  EXPECT_TRUE(d.padding_untouched());
}

TEST(PictureResize, InterleavedChromaKeepsItsPairs) {
  for (int f : {SIMGP_CS_NV12, SIMGP_CS_NV21}) {
    // The chroma planes hold 20x15 pairs and shrink to 9x6, both sides rounded up.
    Picture s(f, 40, 30), d(f, 17, 11);
    fill_yuv(
        s, 40, 30, [](int x, int) { return x; },
        [](int x, int y) {
          return Yuv{0, 6 * x + y, 255 - 6 * x - y};
        });
    ASSERT_EQ(simgp_rsz(s.dbuf(), d.dbuf()), 0);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 9; ++x) {
        // U and V add up to 255 in each source pair. Interpolation may truncate each of them,
        // which costs the sum at most 1; mixing the two components would move it much further.
        const int sum = d.at(1, 2 * x, y) + d.at(1, 2 * x + 1, y);
        EXPECT_TRUE(sum == 254 || sum == 255) << f << " pair " << x << "," << y << ": " << sum;
      }
  }
}

TEST(PictureResize, FiveSixFiveFieldsInterpolateAndTruncate) {
  auto resize565 = [](std::vector<uint16_t> words, int sw, int dw) {
    Picture s(SIMGP_CS_RGB565, sw, 1), d(SIMGP_CS_RGB565, dw, 1);
    for (int x = 0; x < sw; ++x) {
      // Pixels are stored low byte first, the order get16 reads them back in.
      s.row(0, 0)[2 * x] = static_cast<uint8_t>(words[x]);
      s.row(0, 0)[2 * x + 1] = static_cast<uint8_t>(words[x] >> 8);
    }
    EXPECT_EQ(simgp_rsz(s.dbuf(), d.dbuf()), 0);
    std::vector<uint16_t> out;
    for (int x = 0; x < dw; ++x) out.push_back(get16(d.row(0, 0) + 2 * x));
    return out;
  };
  // Equal neighbours must come out unchanged, with no loss from the weights.
  for (uint16_t w : resize565({0xFFFF, 0xFFFF, 0xFFFF}, 3, 5)) EXPECT_EQ(w, 0xFFFF);
  EXPECT_EQ(resize565({0x0001, 0x0003}, 2, 4)[2], 0x0002);  // eighth 4
  // Output pixel 2 lies halfway between the two sources. Blue 1 and 2 give 1.5, cut to 1.
  EXPECT_EQ(resize565({0x0001, 0x0002}, 2, 4)[2], 0x0001);
  // Red 31 and 0 give 15.5, cut to 15, which is 0x7800. Averaging the whole word would give 0x7C00
  // and spill into green.
  EXPECT_EQ(resize565({0xF800, 0x0000}, 2, 4)[2], 0x7800);
}

TEST(PictureResize, SingleSampleSourcesStayInside) {
  Picture col(SIMGP_CS_YUV400, 1, 5), wide(SIMGP_CS_YUV400, 3, 10);
  for (int y = 0; y < 5; ++y) col.at(0, 0, y) = static_cast<uint8_t>(50 * y);
  ASSERT_EQ(simgp_rsz(col.dbuf(), wide.dbuf()), 0);
  // A one-column source has no right neighbour. If the byte beyond it were blended in, the left
  // and right output columns would differ.
  for (int y = 0; y < 10; ++y) EXPECT_EQ(wide.at(0, 0, y), wide.at(0, 2, y));
  Picture one(SIMGP_CS_RGB888, 1, 1), big(SIMGP_CS_RGB888, 4, 3);
  one.row(0, 0)[0] = 9;
  one.row(0, 0)[1] = 8;
  one.row(0, 0)[2] = 7;
  ASSERT_EQ(simgp_rsz(one.dbuf(), big.dbuf()), 0);
  // Bytes 9 to 11 are the fourth and last pixel of the last row, farthest from the single source
  // pixel.
  EXPECT_EQ(big.row(0, 2)[9], 9);
  EXPECT_EQ(big.row(0, 2)[11], 7);
}

TEST(PictureCopy, CodesAndPlanes) {
  Picture a(SIMGP_CS_RGB888, 4, 4), b(SIMGP_CS_RGB888, 4, 4);
  // The plain copy refuses RGB888, although simgp_rsz accepts it.
  EXPECT_EQ(simgp_cpy(a.dbuf(), b.dbuf()), SIMGP_ERR_UNSUPPORTED);
  Picture t(SIMGP_CS_T64X32, 64, 32), t2(SIMGP_CS_T64X32, 64, 32);
  EXPECT_EQ(simgp_cpy(t.dbuf(), t2.dbuf()), SIMGP_ERR_UNSUPPORTED);
  Picture c(SIMGP_CS_RGB565, 4, 4);
  // RGB888 is not copied at all, yet the mismatch is reported, so formats are compared before
  // support is checked.
  EXPECT_EQ(simgp_cpy(a.dbuf(), c.dbuf()), SIMGP_ERR_FORMAT);
  // Format 210 can be copied, although the resize above refuses it.
  for (int f : {0, 1, 2, 3, 4, 5, 6, 7, 8, 200, 201, 210}) {
    Lcg rng(static_cast<uint32_t>(f + 7));
    Picture s(f, 9, 7), d(f, 9, 7);
    fill_random(s, rng);
    ASSERT_EQ(simgp_cpy(s.dbuf(), d.dbuf()), 0) << f;
    for (size_t i = 0; i < s.plane_count(); ++i)
      EXPECT_EQ(d.content(static_cast<int>(i)), s.content(static_cast<int>(i))) << f;
  }
  std::vector<uint8_t> src(64), dst(64, 0);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 3);
  simgp_cpy_ddd(src.data(), 16, 4, 16, 16, dst.data());
  EXPECT_EQ(src, dst);
}

TEST(FusedResizeConvert, EqualsResizeThenConvert) {
  const std::pair<int, int> sizes[][2] = {
      {{176, 144}, {88, 72}}, {{100, 50}, {40, 31}}, {{33, 21}, {64, 48}}, {{1, 1}, {4, 2}}};
  for (auto &sz : sizes) {
    auto [sw, sh] = sz[0];
    auto [dw, dh] = sz[1];
    Lcg rng(static_cast<uint32_t>(sw + dw));
    Picture s(SIMGP_CS_YUV420, sw, sh), mid(SIMGP_CS_YUV420, dw, dh);
    Picture fused(SIMGP_CS_RGB565, dw, dh), plain(SIMGP_CS_RGB565, dw, dh);
    fill_random(s, rng);
    // The fused path must round exactly as the two steps do, since the pixels are compared for
    // equality.
    ASSERT_EQ(simgp_rsz_csc(s.dbuf(), fused.dbuf()), 0);
    ASSERT_EQ(simgp_rsz(s.dbuf(), mid.dbuf()), 0);
    ASSERT_EQ(simgp_csc(mid.dbuf(), plain.dbuf()), 0);
    EXPECT_EQ(fused.content(0), plain.content(0)) << sw << "x" << sh << " -> " << dw << "x" << dh;
    // The tiled source of the same picture gives the same pixels.
    if (sw >= 2) {
      Picture tiled(SIMGP_CS_T64X32, sw, sh), fused_t(SIMGP_CS_RGB565, dw, dh);
      // The tiled source is converted from s, so both hold the same samples. The 1x1 picture is
      // left out.
      ASSERT_EQ(simgp_csc(s.dbuf(), tiled.dbuf()), 0);
      ASSERT_EQ(simgp_rsz_csc(tiled.dbuf(), fused_t.dbuf()), 0);
      EXPECT_EQ(fused_t.content(0), fused.content(0)) << sw << "x" << sh;
    }
  }
}

TEST(FusedResizeConvert, Codes) {
  Picture s(SIMGP_CS_YUV420, 8, 8), same(SIMGP_CS_YUV420, 4, 4), bgr(SIMGP_CS_BGR565, 4, 4);
  Picture nv(SIMGP_CS_NV12, 8, 8), rgb(SIMGP_CS_RGB565, 4, 4);
  EXPECT_EQ(simgp_rsz_csc(s.dbuf(), same.dbuf()), SIMGP_ERR_FORMAT);
  EXPECT_EQ(simgp_rsz_csc(s.dbuf(), bgr.dbuf()), SIMGP_ERR_UNSUPPORTED);
  EXPECT_EQ(simgp_rsz_csc(nv.dbuf(), rgb.dbuf()), SIMGP_ERR_UNSUPPORTED);
  // Changed only after the NV12 case has used this picture, so that case fails on its format and
  // not on a size.
  rgb.dbuf()->height[0] = 0;
  EXPECT_EQ(simgp_rsz_csc(s.dbuf(), rgb.dbuf()), SIMGP_ERR_SIZE);
}

}  // namespace
