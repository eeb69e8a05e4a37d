// RGB to YUV and RGB to RGB565 conversions.
#include "csc_yuv.h"
#include "qorvcmn/simgp_csc.h"

using namespace scmn;

namespace {

// Converts 16, 24 and 32-bit RGB lines to 4:2:0 YUV or to RGB565 with integer arithmetic. A reader
// type turns the bytes of one pixel into an Rgb, and a chroma type decides where a U and V sample
// are stored; rgb_to_yuv combines the two at compile time, while rgb_to_565 needs only a reader.
// Luma is written for the whole picture first, then a second pass rereads the source for chroma,
// so the destination must not overlap the source.
struct ReadRgb565 {
  static constexpr int bpp = 2;
  static Rgb get(const uint8_t *p) {
    // The fields are shifted up with their low bits left zero, so 0xFFFF reads as 248, 252, 248
    // and its luma comes out as 231, not 235.
    unsigned w = get16(p);
    return {static_cast<int>((w >> 11) << 3), static_cast<int>(((w >> 5) & 0x3F) << 2),
            static_cast<int>((w & 0x1F) << 3)};
  }
};
// R, G and B are byte positions within a pixel and N is the step to the next one; with N = 4 the
// fourth byte is skipped, which drops alpha.
template <int R, int G, int B, int N>
struct ReadBytes {
  static constexpr int bpp = N;
  static Rgb get(const uint8_t *p) { return {p[R], p[G], p[B]}; }
};
using ReadRgb888 = ReadBytes<0, 1, 2, 3>;
using ReadBgr888 = ReadBytes<2, 1, 0, 3>;
using ReadRgba8888 = ReadBytes<0, 1, 2, 4>;

// Clamping the top is enough: for channels of 0..255 the weights keep luma within 16..235 and
// chroma within 16..240, so no negative value arrives.
inline uint8_t sat_hi(int v) {
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// Chroma placement: planar into planes Ui and Vi, or pairs in plane 1.
template <int Ui, int Vi>
struct ChromaPlanar {
  static void put(uint8_t *const *p, const int32_t *pitch, int i, int j, uint8_t u, uint8_t v) {
    p[Ui][at(j, pitch[Ui]) + i] = u;
    p[Vi][at(j, pitch[Vi]) + i] = v;
  }
};
template <int UOff>
struct ChromaPairs {
  static void put(uint8_t *const *p, const int32_t *pitch, int i, int j, uint8_t u, uint8_t v) {
    uint8_t *c = p[1] + at(j, pitch[1]) + 2 * i;
    c[UOff] = u;
    // 1 - UOff is the other byte of the pair, so UOff must be 0 or 1.
    c[1 - UOff] = v;
  }
};

template <class R, class C>
void rgb_to_yuv(uint8_t *const *sp, const int32_t *sw, const int32_t *sh, const int32_t *spitch,
                const int32_t *dpitch, uint8_t *const *dp) {
  const int w = sw[0], h = sh[0];
  for (int y = 0; y < h; ++y) {
    const uint8_t *s = sp[0] + at(y, spitch[0]);
    uint8_t *o = dp[0] + at(y, dpitch[0]);
    for (int x = 0; x < w; ++x) {
      Rgb c = R::get(s + x * R::bpp);
      // Unlike the chroma sums, this one has no rounding half: white gives 56100 >> 8 = 219, plus
      // 16 is 235.
      o[x] = sat_hi(((66 * c.r + 129 * c.g + 25 * c.b) >> 8) + 16);
    }
  }
  // One chroma sample per complete 2x2 block, from its top-left pixel.
  for (int j = 0; j < h / 2; ++j) {
    const uint8_t *s = sp[0] + at(2 * j, spitch[0]);
    for (int i = 0; i < w / 2; ++i) {
      Rgb c = R::get(s + 2 * i * R::bpp);
      // The shift must round down for negative sums: pure red gives -9562 >> 8 = -38, so U is 90,
      // while V is 112 + 128 = 240.
      uint8_t u = sat_hi(((-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8) + 128);
      uint8_t v = sat_hi(((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8) + 128);
      C::put(dp, dpitch, i, j, u, v);
    }
  }
}

template <class R>
void rgb_to_565(uint8_t *const *sp, const int32_t *sw, const int32_t *sh, const int32_t *spitch,
                const int32_t *dpitch, uint8_t *const *dp) {
  for (int y = 0; y < sh[0]; ++y) {
    const uint8_t *s = sp[0] + at(y, spitch[0]);
    uint8_t *o = dp[0] + at(y, dpitch[0]);
    for (int x = 0; x < sw[0]; ++x) {
      Rgb c = R::get(s + x * R::bpp);
      put16(o + 2 * x, pack565(static_cast<unsigned>(c.r), static_cast<unsigned>(c.g),
                               static_cast<unsigned>(c.b)));
    }
  }
}

using ToYuv420 = ChromaPlanar<1, 2>;
using ToYv12 = ChromaPlanar<2, 1>;
using ToNv12 = ChromaPairs<0>;
using ToNv21 = ChromaPairs<1>;

}  // namespace

#define SIMGP_CSC_RGB(name, fn)                                            \
  void simgp_csc_##name(SIMGP_CSC_ARGS) {                                  \
    fn(src_plane, src_width, src_height, src_pitch, dst_pitch, dst_plane); \
  }

extern "C" {
// The parentheses around the function keep the comma in its template arguments from splitting the
// macro argument.
SIMGP_CSC_RGB(rgb565_to_yuv420, (rgb_to_yuv<ReadRgb565, ToYuv420>))
SIMGP_CSC_RGB(rgb565_to_yv12, (rgb_to_yuv<ReadRgb565, ToYv12>))
SIMGP_CSC_RGB(rgb565_to_nv12, (rgb_to_yuv<ReadRgb565, ToNv12>))
SIMGP_CSC_RGB(rgb565_to_nv21, (rgb_to_yuv<ReadRgb565, ToNv21>))
SIMGP_CSC_RGB(rgb888_to_yuv420, (rgb_to_yuv<ReadRgb888, ToYuv420>))
SIMGP_CSC_RGB(rgb888_to_yv12, (rgb_to_yuv<ReadRgb888, ToYv12>))
SIMGP_CSC_RGB(rgb888_to_nv12, (rgb_to_yuv<ReadRgb888, ToNv12>))
SIMGP_CSC_RGB(rgb888_to_nv21, (rgb_to_yuv<ReadRgb888, ToNv21>))
SIMGP_CSC_RGB(bgr888_to_yuv420, (rgb_to_yuv<ReadBgr888, ToYuv420>))
SIMGP_CSC_RGB(bgr888_to_yv12, (rgb_to_yuv<ReadBgr888, ToYv12>))
SIMGP_CSC_RGB(rgb888_to_rgb565, rgb_to_565<ReadRgb888>)
SIMGP_CSC_RGB(rgba8888_to_rgb565, rgb_to_565<ReadRgba8888>)
}
