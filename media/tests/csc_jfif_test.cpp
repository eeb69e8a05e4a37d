// Full-range (JFIF) conversion: levels, the standard's coefficients, chroma
// interpolated between its sample sites, every pair and size against a
// floating-point model, the dispatcher's codes and the de-banded variant.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "picture.h"
#include "qorvcmn/simgp_csc.h"
#include "qorvcmn/simgp_dither.h"
#include "yuv_pack.h"

namespace {

using namespace media_test;

struct PairCase {
  int src, dst;
};

const PairCase kPairs[] = {{1, 200}, {1, 201}, {1, 400}, {1, 401}, {1, 500}, {1, 501}, {1, 502},
                           {2, 200}, {2, 201}, {3, 200}, {3, 201}, {8, 200}, {8, 201}};

std::string name(const PairCase &c) {
  return std::to_string(c.src) + "->" + std::to_string(c.dst);
}

int clamp(double v) {
  const long r = std::lround(v);
  return r < 0 ? 0 : (r > 255 ? 255 : static_cast<int>(r));
}

// The conversion as the standard writes it, in doubles.
void model_rgb(double y, double cb, double cr, int out[3]) {
  out[0] = clamp(y + 1.402 * (cr - 128));
  out[1] = clamp(y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128));
  out[2] = clamp(y + 1.772 * (cb - 128));
}

// An 8-bit channel in the destination's own width (5 or 6 bits for 16-bit RGB).
int in_format(int dst, int channel, int v) {
  if (!is16(dst)) return v;
  return channel == 1 ? v >> 2 : v >> 3;
}

int channel(const Rgb8 &p, int i) {
  return i == 0 ? p.r : (i == 1 ? p.g : p.b);
}

TEST(CscJfif, LevelsAndColoursOfUniformPictures) {
  struct Colour {
    Yuv yuv;
    int r, g, b;
  } colours[] = {
      {{0, 128, 128}, 0, 0, 0},          // black stays black: no 16-235 expansion
      {{255, 128, 128}, 255, 255, 255},  // and white white
      {{16, 128, 128}, 16, 16, 16},     {{235, 128, 128}, 235, 235, 235},
      {{76, 85, 255}, 254, 0, 0},   // red as an encoder stores it
      {{150, 44, 21}, 0, 255, 1},   // green
      {{29, 255, 107}, 0, 0, 254},  // blue
      {{128, 160, 96}, 83, 140, 185},
  };
  for (const PairCase &c : kPairs)
    for (const Colour &k : colours) {
      Picture src(c.src, 6, 4), dst(c.dst, 6, 4);
      fill_yuv(
          src, 6, 4, [&](int, int) { return k.yuv.y; }, [&](int, int) { return k.yuv; });
      ASSERT_EQ(simgp_csc_jfif(src.dbuf(), dst.dbuf()), 0) << name(c);
      const int want[3] = {k.r, k.g, k.b};
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
          const Rgb8 got = read_rgb(dst, x, y);
          for (int i = 0; i < 3; ++i)
            ASSERT_EQ(channel(got, i), in_format(c.dst, i, want[i]))
                << name(c) << " Y " << k.yuv.y << " at " << x << "," << y << " channel " << i;
          if (got.a >= 0) {
            ASSERT_EQ(got.a, 255);
          }
        }
      EXPECT_TRUE(dst.padding_untouched()) << name(c);
    }
}

// Chroma sample site of a subsampled direction: sample i covers pixels 2i and
// 2i + 1, so it sits between them; a pixel takes 3/4 of its own sample and
// 1/4 of the next one on its side, the edge samples standing in for the
// missing ones.
double interpolated(const std::vector<int> &plane, int cw, int ch, int hs, int vs, int x, int y) {
  auto at = [&](int cx, int cy) {
    cx = cx < 0 ? 0 : (cx >= cw ? cw - 1 : cx);
    cy = cy < 0 ? 0 : (cy >= ch ? ch - 1 : cy);
    return static_cast<double>(plane[static_cast<size_t>(cy) * cw + cx]);
  };
  const int cx = x >> hs, cy = y >> vs;
  const int nx = hs ? ((x & 1) ? cx + 1 : cx - 1) : cx;
  const int ny = vs ? ((y & 1) ? cy + 1 : cy - 1) : cy;
  const double wx = hs ? 0.75 : 1.0, wy = vs ? 0.75 : 1.0;
  return wx * wy * at(cx, cy) + (1 - wx) * wy * at(nx, cy) + wx * (1 - wy) * at(cx, ny) +
         (1 - wx) * (1 - wy) * at(nx, ny);
}

TEST(CscJfif, EveryPairAndSizeFollowsTheModel) {
  const std::pair<int, int> sizes[] = {{1, 1}, {2, 1}, {1, 2}, {5, 3}, {7, 6}, {6, 1}, {33, 17}};
  for (const PairCase &c : kPairs)
    for (auto [w, h] : sizes) {
      const int hs = c.src == SIMGP_CS_YUV444 || c.src == SIMGP_CS_YUV422W ? 0 : 1;
      const int vs = c.src == SIMGP_CS_YUV420 || c.src == SIMGP_CS_YUV422W ? 1 : 0;
      const int cw = hs ? (w + 1) / 2 : w, ch = vs ? (h + 1) / 2 : h;
      Lcg rng(static_cast<uint32_t>(c.src * 977 + c.dst * 31 + w * 7 + h));
      std::vector<int> luma(static_cast<size_t>(w) * h), u(static_cast<size_t>(cw) * ch), v(u);
      for (int &s : luma) s = rng.byte();
      for (size_t i = 0; i < u.size(); ++i) u[i] = rng.byte(), v[i] = rng.byte();
      Picture src(c.src, w, h), dst(c.dst, w, h);
      fill_yuv(
          src, w, h, [&](int x, int y) { return luma[static_cast<size_t>(y) * w + x]; },
          [&](int x, int y) {
            return Yuv{0, u[static_cast<size_t>(y) * cw + x], v[static_cast<size_t>(y) * cw + x]};
          });
      ASSERT_EQ(simgp_csc_jfif(src.dbuf(), dst.dbuf()), 0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          int want[3];
          model_rgb(luma[static_cast<size_t>(y) * w + x], interpolated(u, cw, ch, hs, vs, x, y),
                    interpolated(v, cw, ch, hs, vs, x, y), want);
          const Rgb8 got = read_rgb(dst, x, y);
          for (int i = 0; i < 3; ++i) {
            // Integer rounding of the interpolation and of the products: at
            // most one level apart (one 5- or 6-bit step where truncated).
            const int diff = channel(got, i) - in_format(c.dst, i, want[i]);
            ASSERT_LE(std::abs(diff), 1)
                << name(c) << " " << w << "x" << h << " at " << x << "," << y << " ch " << i;
          }
        }
      EXPECT_TRUE(dst.padding_untouched()) << name(c) << " " << w << "x" << h;
    }
}

TEST(CscJfif, ChromaStepSpreadsOverThePixelsBesideIt) {
  // Cb 128 in chroma columns 0-1 and 168 in 2-3 of a 4:2:0 picture of grey
  // 128: pixels 3 and 4 sit a quarter of the way into the step.
  Picture src(SIMGP_CS_YUV420, 8, 2), dst(SIMGP_CS_RGB888, 8, 2);
  fill_yuv(
      src, 8, 2, [](int, int) { return 128; },
      [](int x, int) {
        return Yuv{0, x < 2 ? 128 : 168, 128};
      });
  ASSERT_EQ(simgp_csc_jfif(src.dbuf(), dst.dbuf()), 0);
  const int blue[8] = {128, 128, 128, 146, 181, 199, 199, 199};  // 128 + 1.772 (Cb - 128)
  for (int x = 0; x < 8; ++x) EXPECT_EQ(read_rgb(dst, x, 1).b, blue[x]) << x;
}

TEST(CscJfif, DispatcherCodes) {
  Picture a(SIMGP_CS_YUV420, 4, 4), b(SIMGP_CS_YUV420, 4, 4);
  EXPECT_EQ(simgp_csc_jfif(a.dbuf(), b.dbuf()), SIMGP_ERR_FORMAT);
  // Grey converts unexpanded, as the ordinary conversion does.
  Picture grey(SIMGP_CS_YUV400, 3, 1), g565(SIMGP_CS_RGB565, 3, 1);
  grey.at(0, 0, 0) = 128, grey.at(0, 1, 0) = 0, grey.at(0, 2, 0) = 255;
  ASSERT_EQ(simgp_csc_jfif(grey.dbuf(), g565.dbuf()), 0);
  EXPECT_EQ(get16(g565.row(0, 0)), 0x8410);
  EXPECT_EQ(get16(g565.row(0, 0) + 2), 0x0000);
  EXPECT_EQ(get16(g565.row(0, 0) + 4), 0xFFFF);
  // Layouts and pairs the ordinary conversion does not offer stay refused,
  // and RGB sources are not full-range YCbCr.
  const PairCase refused[] = {{2, 400}, {3, 400}, {8, 500},   {0, 201}, {0, 400},
                              {400, 1}, {6, 200}, {100, 200}, {1, 210}};
  for (const PairCase &c : refused) {
    Picture s(c.src, 2, 2), d(c.dst, 2, 2);
    EXPECT_EQ(simgp_csc_jfif(s.dbuf(), d.dbuf()), SIMGP_ERR_UNSUPPORTED) << name(c);
  }
  // Between YUV layouts the samples move as in the ordinary reshuffles.
  Lcg rng(3);
  for (const PairCase &c : {PairCase{1, 6}, PairCase{2, 1}, PairCase{1, 4}}) {
    Picture s(c.src, 6, 4), viaj(c.dst, 6, 4), plain(c.dst, 6, 4);
    fill_random(s, rng);
    ASSERT_EQ(simgp_csc_jfif(s.dbuf(), viaj.dbuf()), 0) << name(c);
    ASSERT_EQ(simgp_csc(s.dbuf(), plain.dbuf()), 0) << name(c);
    for (size_t i = 0; i < viaj.plane_count(); ++i) EXPECT_EQ(viaj.content(i), plain.content(i));
  }
}

TEST(CscJfifDither, DebandsAllButTheLastLinesOfTheFullRangeConversion) {
  for (int f : {SIMGP_CS_YUV420, SIMGP_CS_YUV422N, SIMGP_CS_YUV444, SIMGP_CS_YUV422W}) {
    for (int out : {SIMGP_CS_RGB565, SIMGP_CS_BGR565}) {
      Lcg rng(static_cast<uint32_t>(f + out));
      Picture src(f, 16, 16), plain(out, 16, 16), dith(out, 16, 16);
      fill_random(src, rng);
      for (uint8_t &b : src.bytes(0)) b = 128;  // flat luma: every de-banded line changes
      ASSERT_EQ(simgp_csc_jfif(src.dbuf(), plain.dbuf()), 0);
      ASSERT_EQ(simgp_csc_jfif_dither(src.dbuf(), dith.dbuf()), 0);
      for (int y = 0; y < 16; ++y) {
        const bool same = std::equal(plain.row(0, y), plain.row(0, y) + 32, dith.row(0, y));
        EXPECT_EQ(same, y == 0 || y >= 12) << f << "->" << out << " line " << y;
      }
      EXPECT_TRUE(dith.padding_untouched());
    }
  }
  Picture s(SIMGP_CS_YUV420, 8, 8), rgb(SIMGP_CS_RGB888, 8, 8), grey(SIMGP_CS_YUV400, 8, 8);
  Picture bgr(SIMGP_CS_BGR565, 8, 8), nv(SIMGP_CS_NV12, 8, 8), rgb565(SIMGP_CS_RGB565, 8, 8);
  EXPECT_EQ(simgp_csc_jfif_dither(s.dbuf(), rgb.dbuf()), SIMGP_ERR_UNSUPPORTED);
  EXPECT_EQ(simgp_csc_jfif_dither(grey.dbuf(), bgr.dbuf()), SIMGP_ERR_UNSUPPORTED);
  EXPECT_EQ(simgp_csc_jfif_dither(nv.dbuf(), rgb565.dbuf()), SIMGP_ERR_UNSUPPORTED);
  EXPECT_EQ(simgp_csc_jfif_dither(grey.dbuf(), rgb565.dbuf()), 0);
}

}  // namespace
