// De-banded conversion to 16-bit RGB.
#include <gtest/gtest.h>

#include <vector>

#include "picture.h"
#include "qorvcmn/simgp_csc.h"
#include "qorvcmn/simgp_dither.h"
#include "yuv_pack.h"

namespace {

using namespace media_test;

// Checks the de-banding of an 8-bit plane and the conversion that applies it to luma on the way to
// 16-bit RGB or planar 4:2:0. The first tests call simgp_dit_8b directly and compare with pinned
// values or with the source. The conversion tests mostly build their expected result from
// simgp_csc and simgp_dit_8b, then compare it with simgp_csc_dither. Random pictures use fixed
// seeds, so a failure repeats with the same bytes.
TEST(Deband, FlatPlaneGetsTheSlopePattern) {
  std::vector<uint8_t> src(10 * 5, 128), dst(10 * 5, 0);
  // After the size come the source pitch and then the destination pitch, both 10 here because the
  // rows are packed.
  simgp_dit_8b(src.data(), 10, 5, 10, 10, dst.data());
  const std::vector<uint8_t> want[5] = {
      {128, 128, 128, 128, 128, 128, 128, 128, 128, 128},
      {128, 128, 128, 128, 126, 128, 130, 128, 126, 128},
      {128, 128, 127, 127, 131, 129, 125, 127, 130, 128},
      {128, 128, 129, 129, 125, 127, 131, 129, 126, 128},
      {128, 128, 127, 127, 129, 129, 127, 127, 128, 128},
  };
  for (int y = 0; y < 5; ++y)
    EXPECT_EQ(std::vector<uint8_t>(dst.begin() + y * 10, dst.begin() + y * 10 + 10), want[y]) << y;
}

// Being narrow (4x9) or low (9x2) is enough on its own to get a plain copy. The destination starts
// at 0, so a skipped write would not pass for a copied 128.
TEST(Deband, SmallPlanesAreCopiedUnchanged) {
  for (auto [w, h] : std::vector<std::pair<int, int>>{{4, 9}, {9, 2}, {1, 1}}) {
    std::vector<uint8_t> src(static_cast<size_t>(w) * h, 128), dst(src.size(), 0);
    simgp_dit_8b(src.data(), w, h, w, w, dst.data());
    EXPECT_EQ(src, dst) << w << "x" << h;
  }
}

TEST(DitherConvert, FlatPictureDiffersOnlyInTheDebandedLines) {
  Picture src(SIMGP_CS_YUV420, 16, 16), plain(SIMGP_CS_RGB565, 16, 16),
      dith(SIMGP_CS_RGB565, 16, 16);
  for (int i = 0; i < 3; ++i) std::fill(src.bytes(i).begin(), src.bytes(i).end(), 128);
  ASSERT_EQ(simgp_csc(src.dbuf(), plain.dbuf()), 0);
  ASSERT_EQ(simgp_csc_dither(src.dbuf(), dith.dbuf()), 0);
  for (int y = 0; y < 16; ++y) {
    // A line of 16 pixels at two bytes each is 32 bytes, so the padding after it stays out of the
    // comparison.
    const bool same = std::equal(plain.row(0, y), plain.row(0, y) + 32, dith.row(0, y));
    EXPECT_EQ(same, y == 0 || y >= 12) << "line " << y;
  }
}

TEST(DitherConvert, Codes) {
  Picture s(SIMGP_CS_YUV420, 8, 8), rgb(SIMGP_CS_RGB888, 8, 8), grey(SIMGP_CS_YUV400, 8, 8);
  Picture bgr(SIMGP_CS_BGR565, 8, 8), nv(SIMGP_CS_NV12, 8, 8), rgb565(SIMGP_CS_RGB565, 8, 8);
  EXPECT_EQ(simgp_csc_dither(s.dbuf(), rgb.dbuf()), SIMGP_ERR_UNSUPPORTED);
  EXPECT_EQ(simgp_csc_dither(grey.dbuf(), bgr.dbuf()), SIMGP_ERR_UNSUPPORTED);
  EXPECT_EQ(simgp_csc_dither(nv.dbuf(), rgb565.dbuf()), SIMGP_ERR_UNSUPPORTED);
}

TEST(DitherConvert, YuvToYuvDebandsTheLumaAndCopiesChroma) {
  Lcg rng(21);
  Picture s(SIMGP_CS_YUV420, 13, 9), d(SIMGP_CS_YUV420, 13, 9);
  fill_random(s, rng);
  // The plain conversion refuses equal formats, so the next call's success belongs to the
  // de-banding path alone.
  EXPECT_EQ(simgp_csc(s.dbuf(), d.dbuf()), SIMGP_ERR_FORMAT);
  ASSERT_EQ(simgp_csc_dither(s.dbuf(), d.dbuf()), 0);
  std::vector<uint8_t> luma(13 * 9);
  // For this output the luma is de-banded over its full 9 lines, without the 4-line cut of the RGB
  // path. The destination pitch of 13 packs the rows as content() returns them.
  simgp_dit_8b(s.dbuf()->plane[0], 13, 9, s.dbuf()->pitch[0], 13, luma.data());
  EXPECT_EQ(d.content(0), luma);
  EXPECT_EQ(d.content(1), s.content(1));
  EXPECT_EQ(d.content(2), s.content(2));
}

// The de-banded conversion equals the plain one of a source whose first
// H - 4 luma lines (all of them for grey) were de-banded first.
TEST(DitherConvert, EqualsPlainConversionOfTheDebandedLuma) {
  const int sources[] = {SIMGP_CS_YUV400, SIMGP_CS_YUV420, SIMGP_CS_YUV422N, SIMGP_CS_YUV444,
                         SIMGP_CS_YUV422W};
  for (int sf : sources)
    for (int df : {SIMGP_CS_RGB565, SIMGP_CS_BGR565})
      for (auto [w, h] :
           std::vector<std::pair<int, int>>{{16, 16}, {13, 9}, {4, 4}, {1, 7}, {9, 5}}) {
        // Grey to BGR565 is refused, as the Codes test shows, so there is no result to compare.
        if (sf == SIMGP_CS_YUV400 && df == SIMGP_CS_BGR565) continue;
        Lcg rng(static_cast<uint32_t>(sf * 31 + w * h));
        Picture s(sf, w, h), banded(sf, w, h), want(df, w, h), got(df, w, h);
        fill_random(s, rng);
        // The full copy comes first because the lines that are not de-banded, and the chroma, must
        // reach the plain conversion unchanged.
        for (size_t i = 0; i < s.plane_count(); ++i)
          banded.bytes(static_cast<int>(i)) = s.bytes(static_cast<int>(i));
        // For colour sources a height of 16 gives 12 lines, 9 gives 5, 5 gives 1 and 4 gives none;
        // in that last case the expected result is the plain conversion.
        const int lines = sf == SIMGP_CS_YUV400 ? h : (h > 4 ? h - 4 : 0);
        if (lines > 0)
          simgp_dit_8b(s.dbuf()->plane[0], w, lines, s.dbuf()->pitch[0], banded.dbuf()->pitch[0],
                       banded.dbuf()->plane[0]);
        ASSERT_EQ(simgp_csc(banded.dbuf(), want.dbuf()), 0);
        ASSERT_EQ(simgp_csc_dither(s.dbuf(), got.dbuf()), 0);
        EXPECT_EQ(got.content(0), want.content(0)) << sf << "->" << df << " " << w << "x" << h;
      }
}

TEST(DitherConvert, Yv12IsYuv420WithItsChromaPlanesExchanged) {
  Lcg rng(12);
  Picture yuv(SIMGP_CS_YUV420, 12, 10), yv12(SIMGP_CS_YV12, 12, 10);
  fill_random(yuv, rng);
  yv12.bytes(0) = yuv.bytes(0);
  yv12.bytes(1) = yuv.bytes(2);
  yv12.bytes(2) = yuv.bytes(1);
  for (int df : {SIMGP_CS_RGB565, SIMGP_CS_BGR565}) {
    Picture a(df, 12, 10), b(df, 12, 10);
    ASSERT_EQ(simgp_csc_dither(yuv.dbuf(), a.dbuf()), 0);
    ASSERT_EQ(simgp_csc_dither(yv12.dbuf(), b.dbuf()), 0);
    EXPECT_EQ(a.content(0), b.content(0));
  }
}

// The picture placed inside a larger caller's canvas: nothing outside the
// placed rectangle changes, however the destination pitch relates to it.
TEST(DitherConvert, WritesOnlyThePlacedPicture) {
  const int cw = 40, ch = 30, w = 20, h = 10, x0 = 5, y0 = 5;
  std::vector<uint8_t> canvas(static_cast<size_t>(cw) * ch * 2, kPad);
  Lcg rng(30);
  Picture s(SIMGP_CS_YUV420, w, h);
  fill_random(s, rng);
  // Zeroing the descriptor leaves the planes that RGB565 does not use with null pointers and zero
  // sizes.
  sthmbc_dbuf d{};
  d.format = SIMGP_CS_RGB565;
  d.width[0] = w;
  d.height[0] = h;
  d.pitch[0] = cw * 2;
  // The start is byte (5 * 40 + 5) * 2 = 410, while the pitch stays the canvas line of 80 bytes.
  d.plane[0] = canvas.data() + (static_cast<size_t>(y0) * cw + x0) * 2;
  ASSERT_EQ(simgp_csc_dither(s.dbuf(), &d), 0);
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw * 2; ++x) {
      const bool inside = y >= y0 && y < y0 + h && x >= 2 * x0 && x < 2 * (x0 + w);
      if (!inside) {
        ASSERT_EQ(canvas[static_cast<size_t>(y) * cw * 2 + x], kPad) << x << "," << y;
      }
    }
}

}  // namespace
