// YUV to RGB arithmetic (BT.601, limited range, integer), the line views of
// every YUV layout and the per-destination pixel writers.
#ifndef QORVCMN_SRC_CSC_YUV_H
#define QORVCMN_SRC_CSC_YUV_H

#include <cstddef>
#include <cstdint>

#include "rsz_kernel.h"

namespace scmn {

inline int clamp255(int v) {
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

struct Rgb {
  int r, g, b;
};

inline Rgb yuv_to_rgb(int y, int u, int v) {
  int l = 298 * (y - 16), d = u - 128, e = v - 128;
  return {clamp255((l + 409 * e + 128) >> 8), clamp255((l - 100 * d - 208 * e + 128) >> 8),
          clamp255((l + 516 * d + 128) >> 8)};
}

inline ptrdiff_t at(int line, int pitch) {
  return static_cast<ptrdiff_t>(line) * pitch;
}

// One picture line: luma sample x at y[x * ystep], its chroma at
// u[(x >> cshift) * cstep] and v[...].
struct YuvLine {
  const uint8_t *y;
  int ystep;
  const uint8_t *u;
  const uint8_t *v;
  int cshift;
  int cstep;
};

// Planar layouts: chroma planes ui and vi, chroma at (x >> hs, y >> vs).
template <int Ui, int Vi, int Hs, int Vs>
struct SrcPlanar {
  static YuvLine line(uint8_t *const *p, const int32_t *pitch, int y) {
    return {p[0] + at(y, pitch[0]),         1,  p[Ui] + at(y >> Vs, pitch[Ui]),
            p[Vi] + at(y >> Vs, pitch[Vi]), Hs, 1};
  }
};

// Semi-planar 4:2:0: plane 1 holds pairs, U first when UOff is 0.
template <int UOff>
struct SrcSemi {
  static YuvLine line(uint8_t *const *p, const int32_t *pitch, int y) {
    const uint8_t *c = p[1] + at(y >> 1, pitch[1]);
    return {p[0] + at(y, pitch[0]), 1, c + UOff, c + (1 - UOff), 1, 2};
  }
};

// Packed 4:2:2, 4 bytes per pixel pair.
template <int YOff, int UOff, int VOff>
struct SrcPacked {
  static YuvLine line(uint8_t *const *p, const int32_t *pitch, int y) {
    const uint8_t *b = p[0] + at(y, pitch[0]);
    return {b + YOff, 2, b + UOff, b + VOff, 1, 4};
  }
};

using SrcYuv420 = SrcPlanar<1, 2, 1, 1>;
using SrcYv12 = SrcPlanar<2, 1, 1, 1>;
using SrcYuv422n = SrcPlanar<1, 2, 1, 0>;
using SrcYuv444 = SrcPlanar<1, 2, 0, 0>;
using SrcYuv422w = SrcPlanar<1, 2, 0, 1>;
using SrcNv12 = SrcSemi<0>;
using SrcNv21 = SrcSemi<1>;
using SrcUyvy = SrcPacked<1, 0, 2>;
using SrcYuyv = SrcPacked<0, 1, 3>;

struct DstRgb565 {
  static constexpr int bpp = 2;
  static void put(uint8_t *o, int y, int u, int v) {
    Rgb c = yuv_to_rgb(y, u, v);
    put16(o, pack565(c.r, c.g, c.b));
  }
};
struct DstBgr565 {
  static constexpr int bpp = 2;
  static void put(uint8_t *o, int y, int u, int v) {
    Rgb c = yuv_to_rgb(y, u, v);
    put16(o, pack565(c.b, c.g, c.r));
  }
};
template <int R, int G, int B>
struct DstBytes3 {
  static constexpr int bpp = 3;
  static void put(uint8_t *o, int y, int u, int v) {
    Rgb c = yuv_to_rgb(y, u, v);
    o[R] = static_cast<uint8_t>(c.r);
    o[G] = static_cast<uint8_t>(c.g);
    o[B] = static_cast<uint8_t>(c.b);
  }
};
template <int R, int G, int B, int A>
struct DstBytes4 {
  static constexpr int bpp = 4;
  static void put(uint8_t *o, int y, int u, int v) {
    Rgb c = yuv_to_rgb(y, u, v);
    o[R] = static_cast<uint8_t>(c.r);
    o[G] = static_cast<uint8_t>(c.g);
    o[B] = static_cast<uint8_t>(c.b);
    o[A] = 255;
  }
};
using DstRgb888 = DstBytes3<0, 1, 2>;
using DstBgr888 = DstBytes3<2, 1, 0>;
using DstRgba8888 = DstBytes4<0, 1, 2, 3>;
using DstBgra8888 = DstBytes4<2, 1, 0, 3>;
using DstArgb8888 = DstBytes4<1, 2, 3, 0>;

// The coarser 6-bit-coefficient arithmetic of the NV21 to RGB565 path.
struct DstRgb565Coarse {
  static constexpr int bpp = 2;
  static int sat(int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); }
  static void put(uint8_t *o, int y, int u, int v) {
    int l = 75 * (y - 16) + 32, d = u - 128, e = v - 128;
    int r = sat((l + 102 * e) >> 9, 31);
    int g = sat((l - 52 * e - 25 * d) >> 8, 63);
    int b = sat((l + 129 * d) >> 9, 31);
    put16(o, static_cast<unsigned>((r << 11) | (g << 5) | b));
  }
};

template <class D>
void convert_line(const YuvLine &l, int width, uint8_t *out) {
  const uint8_t *y = l.y;
  for (int x = 0; x < width; ++x, y += l.ystep, out += D::bpp) {
    ptrdiff_t c = static_cast<ptrdiff_t>(x >> l.cshift) * l.cstep;
    D::put(out, *y, l.u[c], l.v[c]);
  }
}

template <class D, class S>
void convert_picture(uint8_t *const *sp, const int32_t *sw, const int32_t *sh,
                     const int32_t *spitch, const int32_t *dpitch, uint8_t *const *dp) {
  for (int y = 0; y < sh[0]; ++y)
    convert_line<D>(S::line(sp, spitch, y), sw[0], dp[0] + at(y, dpitch[0]));
}

inline void put_grey565(uint8_t *o, int g) {
  put16(o, static_cast<unsigned>(((g >> 3) << 11) | ((g >> 2) << 5) | (g >> 3)));
}

}  // namespace scmn

#endif
