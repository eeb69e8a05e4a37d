// Colour-space conversion: dispatcher codes, the fixed colours, chroma siting
// of every layout, RGB to YUV, plane reshuffles and the tiled layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture.h"
#include "qorvcmn/simgp_csc.h"
#include "yuv_pack.h"

namespace {

using namespace media_test;

// Small pictures are filled, converted with simgp_csc and compared with fixed colours, with 1 x 1
// conversions or with the samples they were made from. The table of pairs drives the YUV to RGB
// tests: flat colours show the arithmetic and random pictures show which chroma sample each pixel
// uses. The opposite direction goes through rgb_to_yuv, which hands back one U, V order whatever
// the layout. Reshuffles are compared through luma and chroma420, which flatten each 4:2:0 layout
// into the same sample order. The tile offsets those two rely on have tests of their own further
// down.
struct PairCase {
  int src, dst;
};

// Every YUV to RGB pair the dispatcher offers.
const PairCase kYuvToRgb[] = {
    {1, 200},   {1, 201},   {1, 400},   {1, 401},   {1, 500},   {1, 501},   {1, 502},
    {2, 200},   {2, 201},   {3, 200},   {3, 201},   {4, 200},   {4, 201},   {4, 400},
    {6, 200},   {6, 201},   {6, 400},   {7, 200},   {7, 201},   {7, 400},   {8, 200},
    {8, 201},   {11, 200},  {11, 501},  {100, 200}, {100, 201}, {100, 400}, {100, 401},
    {100, 500}, {100, 501}, {100, 502}, {101, 200}, {101, 400},
};

std::string name(const PairCase &c) {
  return std::to_string(c.src) + "->" + std::to_string(c.dst);
}

// One uniform picture of the colour, converted; every pixel must be `want`.
void expect_uniform(const PairCase &c, Yuv colour, Rgb8 want, int w = 6, int h = 4) {
  // The default 6 x 4 size gives complete 2 x 2 blocks, so each chroma sample is shared by whole
  // blocks of pixels.
  Picture src(c.src, w, h), dst(c.dst, w, h);
  fill_yuv(
      src, w, h, [&](int, int) { return colour.y; }, [&](int, int) { return colour; });
  // A failed ASSERT leaves only this helper; the calling test goes on with its next colour or
  // pair.
  ASSERT_EQ(simgp_csc(src.dbuf(), dst.dbuf()), 0) << name(c);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb8 got = read_rgb(dst, x, y);
      ASSERT_EQ(got.r, want.r) << name(c) << " at " << x << "," << y;
      ASSERT_EQ(got.g, want.g) << name(c);
      ASSERT_EQ(got.b, want.b) << name(c);
      // A negative alpha marks a format without an alpha channel. Where there is one it must be
      // opaque; want.a is not looked at.
      if (got.a >= 0) {
        ASSERT_EQ(got.a, 255) << name(c);
      }
    }
  }
  EXPECT_TRUE(dst.padding_untouched()) << name(c);
}

// Gives the colour as read_rgb reports it for the format. Grey 214 becomes 26, 53, 26 in a 16-bit
// format, since 214 >> 3 is 26 and 214 >> 2 is 53.
Rgb8 in_format(int dst, int r, int g, int b) {
  if (is16(dst)) return {r >> 3, g >> 2, b >> 3, -1};
  return {r, g, b, 255};
}

// Luma 16 and 235 are the black and white levels of limited-range video, so they must reach
// exactly 0 and 255.
TEST(CscColours, BlackWhiteRedAcrossEveryPair) {
  for (const PairCase &c : kYuvToRgb) {
    expect_uniform(c, {16, 128, 128}, in_format(c.dst, 0, 0, 0));
    expect_uniform(c, {235, 128, 128}, in_format(c.dst, 255, 255, 255));
    expect_uniform(c, {81, 90, 240}, in_format(c.dst, 255, 0, 0));
  }
}

TEST(CscColours, GreyTwoHundredAndTheCoarseNv21Path) {
  for (const PairCase &c : kYuvToRgb) {
    if (c.src == SIMGP_CS_NV21 && c.dst == SIMGP_CS_RGB565) continue;
    // Luma 200 expands to (200 - 16) * 255 / 219, about 214. The word 0xD6BA holds the fields 26,
    // 53 and 26, the same values that truncating 214 gives.
    Rgb8 want = c.dst == SIMGP_CS_RGB565 || c.dst == SIMGP_CS_BGR565
                    ? Rgb8{0xD6BA >> 11, (0xD6BA >> 5) & 63, 0xD6BA & 31, -1}
                    : in_format(c.dst, 214, 214, 214);
    expect_uniform(c, {200, 128, 128}, want);
  }
  // The coarser arithmetic lands one step higher in every field: 0xDEDB holds 27, 54 and 27 where
  // the other pairs give 26, 53 and 26.
  expect_uniform({7, 200}, {200, 128, 128}, {0xDEDB >> 11, (0xDEDB >> 5) & 63, 0xDEDB & 31, -1});
}

// Looks at raw bytes instead of going through read_rgb, so a channel order mistaken in the same
// way by converter and reader can't hide.
TEST(CscColours, PackingOfRed) {
  Picture src(SIMGP_CS_YUV420, 2, 2);
  fill_yuv(
      src, 2, 2, [](int, int) { return 81; },
      [](int, int) {
        return Yuv{0, 90, 240};
      });
  // The 16-bit words are stored low byte first: red is 0xF800 in RGB565, hence 00 F8, and 0x001F
  // in BGR565, hence 1F 00. The 32-bit names give the order of the bytes in memory.
  const std::pair<int, std::vector<uint8_t>> cases[] = {
      {SIMGP_CS_RGB565, {0x00, 0xF8}},         {SIMGP_CS_BGR565, {0x1F, 0x00}},
      {SIMGP_CS_RGBA8888, {0xFF, 0, 0, 0xFF}}, {SIMGP_CS_ARGB8888, {0xFF, 0xFF, 0, 0}},
      {SIMGP_CS_BGRA8888, {0, 0, 0xFF, 0xFF}}, {SIMGP_CS_BGR888, {0, 0, 0xFF}},
  };
  for (const auto &c : cases) {
    Picture dst(c.first, 2, 2);
    ASSERT_EQ(simgp_csc(src.dbuf(), dst.dbuf()), 0);
    EXPECT_EQ(std::vector<uint8_t>(dst.row(0, 0), dst.row(0, 0) + c.second.size()), c.second)
        << c.first;
  }
}

TEST(CscGrey, UsesTheGreyValueUnexpanded) {
  Picture src(SIMGP_CS_YUV400, 3, 2), dst(SIMGP_CS_RGB565, 3, 2);
  fill_yuv(
      src, 3, 2, [](int x, int) { return x == 0 ? 128 : (x == 1 ? 255 : 0); },
      [](int, int) { return Yuv{}; });
  ASSERT_EQ(simgp_csc(src.dbuf(), dst.dbuf()), 0);
  // Grey 128 gives the fields 16, 32 and 16, that is 0x8000 + 0x0400 + 0x0010 = 0x8410.
  EXPECT_EQ(get16(dst.row(0, 0)), 0x8410);
  EXPECT_EQ(get16(dst.row(0, 1) + 2), 0xFFFF);
  EXPECT_EQ(get16(dst.row(0, 1) + 4), 0x0000);
  // Grey is offered to RGB565 but not to its BGR twin, so this pair must be refused.
  Picture bgr(SIMGP_CS_BGR565, 3, 2);
  EXPECT_EQ(simgp_csc(src.dbuf(), bgr.dbuf()), SIMGP_ERR_UNSUPPORTED);
}

TEST(CscDispatch, SameFormatAndUnofferedPairs) {
  Picture a(SIMGP_CS_YUV420, 4, 4), b(SIMGP_CS_YUV420, 4, 4), yv16(SIMGP_CS_YV16, 4, 4);
  std::vector<uint8_t> before = b.content(0);
  // Equal formats have an error code of their own, distinct from that of an unoffered pair, and
  // the destination must stay as it was.
  EXPECT_EQ(simgp_csc(a.dbuf(), b.dbuf()), SIMGP_ERR_FORMAT);
  EXPECT_EQ(b.content(0), before);
  EXPECT_EQ(simgp_csc(a.dbuf(), yv16.dbuf()), SIMGP_ERR_UNSUPPORTED);
  // Being offered one way says nothing about the other: 1 to 201 and 1 to 500 convert, while 201
  // to 1 and 500 to 1 are refused.
  const PairCase refused[] = {{110, 200}, {210, 1}, {1, 210}, {1, 110},   {101, 201},
                              {3, 400},   {5, 200}, {500, 1}, {401, 200}, {201, 1}};
  for (const PairCase &c : refused) {
    Picture s(c.src, 2, 2), d(c.dst, 2, 2);
    EXPECT_EQ(simgp_csc(s.dbuf(), d.dbuf()), SIMGP_ERR_UNSUPPORTED) << name(c);
  }
}

// Each output pixel equals the 1 x 1 conversion of its own luma with the
// chroma sample its layout sites it on; odd sizes cover the lone last
// column and line.
TEST(CscSiting, EveryPairUsesItsOwnChromaSample) {
  const std::pair<int, int> sizes[] = {{5, 3}, {7, 6}, {1, 1}, {1, 5}, {6, 1}, {130, 67}};
  for (const PairCase &c : kYuvToRgb)
    for (auto [w, h] : sizes) {
      if (c.src == SIMGP_CS_T64X32 && w < 64 && w > 1) continue;  // covered by the larger size
      // The seed depends only on the pair and the width, so a failing case repeats with the same
      // samples.
      Lcg rng(static_cast<uint32_t>(c.src * 1000 + c.dst + w));
      std::vector<int> luma(static_cast<size_t>(w) * h);
      for (int &v : luma) v = rng.byte();
      // One column and one line larger than the picture, which is enough for every sampling,
      // including full-size chroma. The stride is therefore w + 1, as used in C below.
      std::vector<Yuv> chroma(static_cast<size_t>(w + 1) * (h + 1));
      for (Yuv &v : chroma) v = {0, rng.byte(), rng.byte()};
      auto Y = [&](int x, int y) { return luma[static_cast<size_t>(y) * w + x]; };
      auto C = [&](int x, int y) { return chroma[static_cast<size_t>(y) * (w + 1) + x]; };
      Picture src(c.src, w, h), dst(c.dst, w, h);
      fill_yuv(src, w, h, Y, C);
      ASSERT_EQ(simgp_csc(src.dbuf(), dst.dbuf()), 0);
      // The NV21 to RGB565 path has its own arithmetic: its 1 x 1 reference is itself.
      const int ref_src =
          (c.src == SIMGP_CS_NV21 && c.dst == SIMGP_CS_RGB565) ? c.src : SIMGP_CS_YUV420;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          int cx, cy;
          // Gives the position, in the coordinates fill_yuv passes to C, of the chroma sample that
          // this layout assigns to the pixel.
          chroma_of(c.src, x, y, &cx, &cy);
          // A single pixel leaves no choice of chroma sample, so a difference points to siting and
          // not to arithmetic. YUV420 can serve as the source for all pairs because it is offered
          // to every RGB format in the table.
          Picture one(ref_src, 1, 1), px(c.dst, 1, 1);
          fill_yuv(
              one, 1, 1, [&](int, int) { return Y(x, y); }, [&](int, int) { return C(cx, cy); });
          ASSERT_EQ(simgp_csc(one.dbuf(), px.dbuf()), 0);
          Rgb8 want = read_rgb(px, 0, 0), got = read_rgb(dst, x, y);
          ASSERT_TRUE(want.r == got.r && want.g == got.g && want.b == got.b && want.a == got.a)
              << name(c) << " " << w << "x" << h << " pixel " << x << "," << y;
        }
      ASSERT_TRUE(dst.padding_untouched()) << name(c);
    }
}

// The result for one flat block, in Y, U, V order whatever layout it was read from.
struct Yuv3 {
  int y, u, v;
};

// Converts one flat colour and returns its samples. The picture is 2 x 2 because chroma is written
// for complete blocks only; a 1 x 1 picture would leave it unset. Source formats other than the
// three handled below are not painted.
Yuv3 rgb_to_yuv(int src_format, int r, int g, int b, int dst_format) {
  Picture s(src_format, 2, 2), d(dst_format, 2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      uint8_t *o = s.row(0, y);
      if (src_format == SIMGP_CS_RGB888) {
        o[3 * x] = r;
        o[3 * x + 1] = g;
        o[3 * x + 2] = b;
      }
      if (src_format == SIMGP_CS_BGR888) {
        o[3 * x] = b;
        o[3 * x + 1] = g;
        o[3 * x + 2] = r;
      }
      if (src_format == SIMGP_CS_RGB565) {
        unsigned w = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        o[2 * x] = w & 0xFF;
        o[2 * x + 1] = w >> 8;
      }
    }
  // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
  EXPECT_EQ(simgp_csc(s.dbuf(), d.dbuf()), 0);
  const sthmbc_dbuf *o = d.dbuf();
  // YV12 keeps V in plane 1 and U in plane 2; the interleaved formats share plane 1, with U first
  // in NV12 and V first in the default case.
  switch (dst_format) {
    case SIMGP_CS_YUV420:
      return {o->plane[0][0], o->plane[1][0], o->plane[2][0]};
    case SIMGP_CS_YV12:
      return {o->plane[0][0], o->plane[2][0], o->plane[1][0]};
    case SIMGP_CS_NV12:
      return {o->plane[0][0], o->plane[1][0], o->plane[1][1]};
    default:
      return {o->plane[0][0], o->plane[1][1], o->plane[1][0]};
  }
}

TEST(CscToYuv, PrimariesAndGreysInEveryLayout) {
  struct Case {
    int r, g, b;
    Yuv3 want;
  };
  // These are matched exactly, without the tolerance of the reference test. White gives luma 235
  // and black 16, and neutral colours have both chroma values at 128.
  const Case cases[] = {{255, 0, 0, {81, 90, 240}},
                        {0, 255, 0, {144, 54, 34}},
                        {0, 0, 255, {40, 240, 110}},
                        {255, 255, 255, {235, 128, 128}},
                        {0, 0, 0, {16, 128, 128}}};
  const std::pair<int, int> pairs[] = {{400, 1}, {400, 4}, {400, 6}, {400, 7}, {401, 1}, {401, 4}};
  for (auto [s, d] : pairs)
    for (const Case &c : cases) {
      Yuv3 got = rgb_to_yuv(s, c.r, c.g, c.b, d);
      EXPECT_EQ(got.y, c.want.y) << s << "->" << d << " " << c.r << "," << c.g << "," << c.b;
      EXPECT_EQ(got.u, c.want.u) << s << "->" << d;
      EXPECT_EQ(got.v, c.want.v) << s << "->" << d;
    }
  // A 5-6-5 source widens its fields with zero low bits.
  for (int d : {1, 4, 6, 7}) {
    // 248 and 252 are the largest values the fields can widen to: 31 << 3 and 63 << 2. Packing
    // loses nothing from them, so the 24-bit source must give the same result.
    Yuv3 a = rgb_to_yuv(SIMGP_CS_RGB565, 248, 252, 248, d), b = rgb_to_yuv(400, 248, 252, 248, d);
    EXPECT_TRUE(a.y == b.y && a.u == b.u && a.v == b.v) << d;
    // 255 packs into the same full fields, so it converts like 248, 252, 248 and not like the
    // 24-bit white.
    Yuv3 c = rgb_to_yuv(SIMGP_CS_RGB565, 255, 255, 255, d);
    EXPECT_EQ(c.y, b.y) << d;
  }
}

// The three ramps make each pixel of a block differ in some channel, which tells the top left
// pixel from an average. None of them leaves the 0 to 255 range, so the casts don't wrap.
TEST(CscToYuv, ChromaFromTopLeftOfCompleteBlocksOnly) {
  Picture s(SIMGP_CS_RGB888, 5, 5), d(SIMGP_CS_YUV420, 5, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      uint8_t *o = s.row(0, y) + 3 * x;
      o[0] = static_cast<uint8_t>(40 * x);
      o[1] = static_cast<uint8_t>(50 * y);
      o[2] = static_cast<uint8_t>(255 - 30 * x);
    }
  ASSERT_EQ(simgp_csc(s.dbuf(), d.dbuf()), 0);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // The chroma planes are 3 x 3, but a 5 x 5 picture has just 2 x 2 complete blocks. The third
      // column and line must keep the fill value the picture started with.
      if (i == 2 || j == 2) {
        EXPECT_EQ(d.at(1, i, j), kPad) << i << "," << j;
        EXPECT_EQ(d.at(2, i, j), kPad);
        continue;
      }
      // Block (i, j) takes the pixel at (2i, 2j). For (1, 1) that is 80, 100, 195, whereas an
      // average over the block would be 100, 125, 180.
      Yuv3 want = rgb_to_yuv(400, 40 * 2 * i, 50 * 2 * j, 255 - 60 * i, 1);
      EXPECT_EQ(d.at(1, i, j), want.u) << i << "," << j;
      EXPECT_EQ(d.at(2, i, j), want.v) << i << "," << j;
    }
}

TEST(CscToRgb565, TruncatesAndDropsAlpha) {
  Picture rgb(SIMGP_CS_RGB888, 2, 1), rgba(SIMGP_CS_RGBA8888, 2, 1);
  const uint8_t px[] = {0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF};
  std::copy_n(px, 6, rgb.row(0, 0));
  // The alpha values 0x00 and 0x80 would darken the pixels if they were blended in; the words must
  // equal those of the source without alpha.
  const uint8_t pxa[] = {0x12, 0x34, 0x56, 0x00, 0xFF, 0xFF, 0xFF, 0x80};
  std::copy_n(pxa, 8, rgba.row(0, 0));
  for (Picture *s : {&rgb, &rgba}) {
    Picture d(SIMGP_CS_RGB565, 2, 1);
    ASSERT_EQ(simgp_csc(s->dbuf(), d.dbuf()), 0);
    EXPECT_EQ(get16(d.row(0, 0)), 0x11AA);
    EXPECT_EQ(get16(d.row(0, 0) + 2), 0xFFFF);
  }
}

// Chroma planes of a 4:2:0 picture, read back through the layout.
std::vector<uint8_t> chroma420(Picture &p, int w, int h) {
  std::vector<uint8_t> out;
  // Sizes round up to take in the sample of an odd last column or line. In the loops below c is 0
  // for U and 1 for V, so the result is the whole U plane followed by the whole V plane.
  const int cw = (w + 1) / 2, ch = (h + 1) / 2, f = p.format();
  for (int c = 0; c < 2; ++c)
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) {
        switch (f) {
          case SIMGP_CS_YUV420:
            out.push_back(p.at(1 + c, x, y));
            break;
          case SIMGP_CS_YV12:
            out.push_back(p.at(2 - c, x, y));
            break;
          case SIMGP_CS_NV12:
            out.push_back(p.at(1, 2 * x + c, y));
            break;
          case SIMGP_CS_NV21:
            out.push_back(p.at(1, 2 * x + 1 - c, y));
            break;
          default:
            // Tiled chroma holds interleaved pairs and is addressed as a plane of its own with ch
            // lines. The height matters, because the order of the tiles depends on it.
            out.push_back(p.dbuf()->plane[1][simgp_get_tile_offset(w, ch, 2 * x + c, y)]);
        }
      }
  return out;
}

// Lists the visible samples line by line, without padding, so tiled and linear pictures can be
// compared directly.
std::vector<uint8_t> luma(Picture &p, int w, int h) {
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out.push_back(p.format() == SIMGP_CS_T64X32
                        ? p.dbuf()->plane[0][simgp_get_tile_offset(w, h, x, y)]
                        : p.at(0, x, y));
  return out;
}

TEST(CscReshuffle, FourTwoZeroLayoutsKeepEverySample) {
  const std::pair<int, int> sizes[] = {{6, 4}, {7, 5}, {1, 1}, {200, 100}, {257, 33}, {128, 64}};
  for (auto [w, h] : sizes) {
    Lcg rng(static_cast<uint32_t>(w * h));
    Picture src(SIMGP_CS_YUV420, w, h);
    fill_random(src, rng);
    // Taken from the source once; each route must reproduce these after the first step and again
    // after the second.
    const std::vector<uint8_t> y0 = luma(src, w, h), c0 = chroma420(src, w, h);
    // YV12 has no way back to YUV420 among the offered pairs: 0 marks no return.
    const std::pair<int, int> routes[] = {{4, 0}, {6, 1}, {7, 1}, {11, 1}, {11, 6}, {6, 4}, {7, 4}};
    for (auto [mid, back] : routes) {
      // Routes without a return still build b, as format 1, but leave it unused.
      Picture m(mid, w, h), b(back == 0 ? 1 : back, w, h);
      ASSERT_EQ(simgp_csc(src.dbuf(), m.dbuf()), 0);
      EXPECT_EQ(luma(m, w, h), y0) << w << "x" << h << " via " << mid;
      EXPECT_EQ(chroma420(m, w, h), c0) << w << "x" << h << " via " << mid;
      if (back == 0) continue;
      ASSERT_EQ(simgp_csc(m.dbuf(), b.dbuf()), 0) << mid << "->" << back;
      EXPECT_EQ(luma(b, w, h), y0) << mid << "->" << back;
      EXPECT_EQ(chroma420(b, w, h), c0) << w << "x" << h << " " << mid << "->" << back;
      EXPECT_TRUE(b.padding_untouched());
    }
  }
}

TEST(CscReshuffle, FourTwoTwoChromaLinesDoubledAndHalved) {
  const int w = 6, h = 5;
  Lcg rng(3);
  Picture src(SIMGP_CS_YUV420, w, h), wide(SIMGP_CS_YUV422N, w, h);
  fill_random(src, rng);
  ASSERT_EQ(simgp_csc(src.dbuf(), wide.dbuf()), 0);
  for (int c = 1; c <= 2; ++c)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(wide.at(c, x, y), src.at(c, x, y / 2)) << y;
  // Back to 4:2:0 keeps lines 0, 2, 4, in either order of the chroma planes.
  Picture yv16(SIMGP_CS_YV16, w, h);
  fill_random(yv16, rng);
  const std::pair<Picture *, int> sources[] = {{&wide, 2}, {&yv16, 5}};
  for (auto [s, sf] : sources)
    for (int df : {SIMGP_CS_YUV420, SIMGP_CS_YV12}) {
      Picture d(df, w, h);
      ASSERT_EQ(simgp_csc(s->dbuf(), d.dbuf()), 0);
      for (int k = 0; k < 3; ++k)
        for (int x = 0; x < 3; ++x) {
          // Plane number of U on each side: 1 in formats 2 and 1, 2 in the formats that store V
          // first. Since the chroma planes are 1 and 2, 3 minus it is the plane of V.
          const int su = sf == 2 ? 1 : 2, du = df == 1 ? 1 : 2;
          EXPECT_EQ(d.at(du, x, k), s->at(su, x, 2 * k)) << sf << "->" << df;
          EXPECT_EQ(d.at(3 - du, x, k), s->at(3 - su, x, 2 * k)) << sf << "->" << df;
        }
      EXPECT_EQ(d.content(0), s->content(0));
    }
}

TEST(CscReshuffle, ReductionInPlaceKeepsTheRightLines) {
  std::vector<uint8_t> plane(4 * 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 4; ++x) plane[y * 4 + x] = static_cast<uint8_t>(10 * y + x);
  simgp_csc_1x2_to_1x1(plane.data(), 4, 9, 4, 4, plane.data());
  for (int k = 0; k < 5; ++k)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(plane[k * 4 + x], 20 * k + x) << k;
}

TEST(CscTiles, OffsetTable) {
  struct Case {
    int w, h, x, y, off;
  };
  // A tile is 64 x 32, or 2048 bytes, and is stored line by line inside: (5, 3) is 3 * 64 + 5 =
  // 197. In two full rows of tiles, columns 0 and 1 take places 0, 1 above 2, 3, and columns 2 and
  // 3 take 6, 7 above 4, 5, so x = 128 starts at 6 * 2048 = 12288. A row of tiles without a
  // partner runs straight on, which puts the same x at 4096 when the height is 32.
  const Case cases[] = {
      {128, 64, 0, 0, 0},      {128, 64, 64, 0, 2048},   {128, 64, 0, 32, 4096},
      {128, 64, 64, 32, 6144}, {256, 64, 128, 0, 12288}, {256, 32, 128, 0, 4096},
      {256, 96, 0, 64, 16384}, {128, 64, 5, 3, 197},     {256, 64, 128, 32, 8192},
      {256, 32, 192, 0, 6144}, {256, 32, 64, 0, 2048},
  };
  for (const Case &c : cases)
    EXPECT_EQ(simgp_get_tile_offset(c.w, c.h, c.x, c.y), c.off)
        << c.w << "x" << c.h << " at " << c.x << "," << c.y;
}

TEST(CscTiles, EveryOffsetOfAPlaneIsDistinctAndInside) {
  for (auto [w, h] :
       std::vector<std::pair<int, int>>{{128, 64}, {200, 100}, {256, 32}, {70, 33}, {384, 160}}) {
    // Upper bound of the plane: the width rounds up to 128 and the height to 64, and each such
    // area is four tiles or 8192 bytes. A 200 x 100 plane gets 2 * 8192 * 2 = 32768.
    const int groups = (w + 127) / 128, size = groups * 8192 * ((h + 63) / 64);
    std::vector<bool> seen(static_cast<size_t>(size));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int o = simgp_get_tile_offset(w, h, x, y);
        ASSERT_TRUE(o >= 0 && o < size) << w << "x" << h << " " << x << "," << y;
        // Two pixels with the same offset would overwrite each other in a tiled picture.
        ASSERT_FALSE(seen[static_cast<size_t>(o)]) << w << "x" << h << " " << x << "," << y;
        seen[static_cast<size_t>(o)] = true;
      }
  }
}

TEST(CscTiles, TiledToRgbEqualsPlanarToRgb) {
  for (auto [w, h] : std::vector<std::pair<int, int>>{{200, 100}, {64, 32}, {257, 33}}) {
    Lcg rng(static_cast<uint32_t>(w));
    Picture planar(SIMGP_CS_YUV420, w, h), tiled(SIMGP_CS_T64X32, w, h);
    fill_random(planar, rng);
    // The tiled source comes from the converter itself, so an offset mistake made in both
    // directions would cancel out here; the offset table above guards against that.
    ASSERT_EQ(simgp_csc(planar.dbuf(), tiled.dbuf()), 0);
    for (int df : {SIMGP_CS_RGB565, SIMGP_CS_BGRA8888}) {
      Picture a(df, w, h), b(df, w, h);
      ASSERT_EQ(simgp_csc(planar.dbuf(), a.dbuf()), 0);
      ASSERT_EQ(simgp_csc(tiled.dbuf(), b.dbuf()), 0);
      EXPECT_EQ(a.content(0), b.content(0)) << w << "x" << h << " to " << df;
    }
  }
}

TEST(CscCopies, SixteenBitCopyRoundsPitchesDown) {
  std::vector<uint8_t> src(3 * 9), dst(3 * 7, 0);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i);
  simgp_cpy_16b(src.data(), 2, 3, 9, 7, dst.data());  // pitches 8 and 6
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst[y * 6 + x], src[y * 8 + x]) << y;
  std::vector<uint8_t> a(12), b(12, 0);
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i + 1);
  simgp_cpy_8b(a.data(), 4, 3, 4, 4, b.data());
  EXPECT_EQ(a, b);
  std::vector<uint8_t> c(2 * 3 * 4 + 1, 0);
  // The 24-bit copy keeps an odd pitch as it is: the second output line starts at byte 7 and holds
  // source byte 6.
  simgp_cpy_24b(a.data(), 2, 2, 6, 7, c.data());
  EXPECT_EQ(c[7], a[6]);
  std::vector<uint8_t> d(12, 0);
  simgp_cpy_32b(a.data(), 3, 1, 12, 12, d.data());
  EXPECT_EQ(a, d);
}

}  // namespace
