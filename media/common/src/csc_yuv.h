// YUV to RGB arithmetic (BT.601, limited range, integer), the line views of
// every YUV layout and the per-destination pixel writers.
#ifndef QORVCMN_SRC_CSC_YUV_H
#define QORVCMN_SRC_CSC_YUV_H

#include <cstddef>
#include <cstdint>

#include "rsz_kernel.h"

namespace scmn {

constexpr int clamp255(int v) {
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

struct Rgb {
  int r, g, b;
};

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

// Chroma contributions shared by the pixels of one chroma sample.
struct ChromaTerms {
  int r, g, b;
};
inline ChromaTerms chroma_terms(int u, int v) {
  const int d = u - 128, e = v - 128;
  return {409 * e + 128, -100 * d - 208 * e + 128, 516 * d + 128};
}
// Saturation to 0..255 by table for every sum the 8-bit arithmetic can reach
// ((298 (y - 16) + chroma term) >> 8 lies within -277..534).
struct Clip8 {
  static constexpr int kBase = 384;
  uint8_t v[1024] = {};
  constexpr Clip8() {
    for (int i = 0; i < 1024; ++i) v[i] = static_cast<uint8_t>(clamp255(i - kBase));
  }
  int operator()(int x) const { return v[x + kBase]; }
};
inline constexpr Clip8 kClip8{};

inline Rgb terms_to_rgb(int y, const ChromaTerms &t) {
  const int l = 298 * (y - 16);
  return {kClip8((l + t.r) >> 8), kClip8((l + t.g) >> 8), kClip8((l + t.b) >> 8)};
}

// Writers: terms(u, v) once per chroma sample, put(out, y, terms) per pixel.
template <class Pack>
struct Dst8bitCoeff {
  static constexpr int bpp = Pack::bpp;
  using Terms = ChromaTerms;
  static Terms terms(int u, int v) { return chroma_terms(u, v); }
  static void put(uint8_t *o, int y, const Terms &t) { Pack::store(o, terms_to_rgb(y, t)); }
};

struct PackRgb565 {
  static constexpr int bpp = 2;
  static void store(uint8_t *o, Rgb c) { put16(o, pack565(c.r, c.g, c.b)); }
};
struct PackBgr565 {
  static constexpr int bpp = 2;
  static void store(uint8_t *o, Rgb c) { put16(o, pack565(c.b, c.g, c.r)); }
};

// 5-6-5 words: each field saturated and placed by one table, indexed like
// Clip8 (first field in the top bits).
struct Clip565 {
  uint16_t top[1024] = {}, mid[1024] = {}, low[1024] = {};
  constexpr Clip565() {
    for (int i = 0; i < 1024; ++i) {
      const unsigned c = static_cast<unsigned>(clamp255(i - Clip8::kBase));
      top[i] = static_cast<uint16_t>((c & 0xF8) << 8);
      mid[i] = static_cast<uint16_t>((c & 0xFC) << 3);
      low[i] = static_cast<uint16_t>(c >> 3);
    }
  }
};
inline constexpr Clip565 kClip565{};

// The 5-6-5 writers work on the sums directly: the same fields as packing
// the saturated channels.
template <bool Bgr>
struct Dst565 {
  static constexpr int bpp = 2;
  using Terms = ChromaTerms;
  static Terms terms(int u, int v) { return chroma_terms(u, v); }
  static void put(uint8_t *o, int y, const Terms &t) {
    const int l = 298 * (y - 16);
    const int r = ((l + t.r) >> 8) + Clip8::kBase, g = ((l + t.g) >> 8) + Clip8::kBase,
              b = ((l + t.b) >> 8) + Clip8::kBase;
    put16(o, Bgr ? kClip565.top[b] | kClip565.mid[g] | kClip565.low[r]
                 : kClip565.top[r] | kClip565.mid[g] | kClip565.low[b]);
  }
};
template <int R, int G, int B>
struct PackBytes3 {
  static constexpr int bpp = 3;
  static void store(uint8_t *o, Rgb c) {
    o[R] = static_cast<uint8_t>(c.r);
    o[G] = static_cast<uint8_t>(c.g);
    o[B] = static_cast<uint8_t>(c.b);
  }
};
template <int R, int G, int B, int A>
struct PackBytes4 {
  static constexpr int bpp = 4;
  static void store(uint8_t *o, Rgb c) {
    o[R] = static_cast<uint8_t>(c.r);
    o[G] = static_cast<uint8_t>(c.g);
    o[B] = static_cast<uint8_t>(c.b);
    o[A] = 255;
  }
};

using DstRgb565 = Dst565<false>;
using DstBgr565 = Dst565<true>;
using DstRgb888 = Dst8bitCoeff<PackBytes3<0, 1, 2>>;
using DstBgr888 = Dst8bitCoeff<PackBytes3<2, 1, 0>>;
using DstRgba8888 = Dst8bitCoeff<PackBytes4<0, 1, 2, 3>>;
using DstBgra8888 = Dst8bitCoeff<PackBytes4<2, 1, 0, 3>>;
using DstArgb8888 = Dst8bitCoeff<PackBytes4<1, 2, 3, 0>>;

// The coarser 6-bit-coefficient arithmetic of the NV21 to RGB565 path.
struct DstRgb565Coarse {
  static constexpr int bpp = 2;
  using Terms = ChromaTerms;
  static int sat(int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); }
  static Terms terms(int u, int v) {
    const int d = u - 128, e = v - 128;
    return {102 * e, -52 * e - 25 * d, 129 * d};
  }
  static void put(uint8_t *o, int y, const Terms &t) {
    const int l = 75 * (y - 16) + 32;
    const int r = sat((l + t.r) >> 9, 31), g = sat((l + t.g) >> 8, 63), b = sat((l + t.b) >> 9, 31);
    put16(o, static_cast<unsigned>((r << 11) | (g << 5) | b));
  }
};

// Pixel pairs that share a chroma sample share its terms.
template <class D>
void convert_line(const YuvLine &l, int width, uint8_t *out) {
  const uint8_t *y = l.y;
  if (l.cshift == 1) {
    int x = 0;
    for (; x + 1 < width; x += 2, y += 2 * l.ystep, out += 2 * D::bpp) {
      const ptrdiff_t c = static_cast<ptrdiff_t>(x >> 1) * l.cstep;
      const typename D::Terms t = D::terms(l.u[c], l.v[c]);
      D::put(out, y[0], t);
      D::put(out + D::bpp, y[l.ystep], t);
    }
    if (x < width) {
      const ptrdiff_t c = static_cast<ptrdiff_t>(x >> 1) * l.cstep;
      D::put(out, *y, D::terms(l.u[c], l.v[c]));
    }
    return;
  }
  for (int x = 0; x < width; ++x, y += l.ystep, out += D::bpp) {
    const ptrdiff_t c = static_cast<ptrdiff_t>(x) * l.cstep;
    D::put(out, *y, D::terms(l.u[c], l.v[c]));
  }
}

// 4:2:0 planes, two lines at a time: each chroma sample's terms serve the
// four pixels that share it.
template <class D>
void convert_planar420_pair(const uint8_t *y0, const uint8_t *y1, const uint8_t *u,
                            const uint8_t *v, int width, uint8_t *o0, uint8_t *o1) {
  int x = 0;
  for (; x + 1 < width; x += 2, o0 += 2 * D::bpp, o1 += 2 * D::bpp) {
    const typename D::Terms t = D::terms(u[x >> 1], v[x >> 1]);
    D::put(o0, y0[x], t);
    D::put(o0 + D::bpp, y0[x + 1], t);
    D::put(o1, y1[x], t);
    D::put(o1 + D::bpp, y1[x + 1], t);
  }
  if (x < width) {
    const typename D::Terms t = D::terms(u[x >> 1], v[x >> 1]);
    D::put(o0, y0[x], t);
    D::put(o1, y1[x], t);
  }
}

template <class S>
struct IsPlanar420 {
  static constexpr bool value = false;
};
template <int Ui, int Vi>
struct IsPlanar420<SrcPlanar<Ui, Vi, 1, 1>> {
  static constexpr bool value = true;
};

template <class D, class S>
void convert_picture(uint8_t *const *sp, const int32_t *sw, const int32_t *sh,
                     const int32_t *spitch, const int32_t *dpitch, uint8_t *const *dp) {
  int y = 0;
  if constexpr (IsPlanar420<S>::value) {
    for (; y + 1 < sh[0]; y += 2) {
      const YuvLine l = S::line(sp, spitch, y);
      convert_planar420_pair<D>(l.y, l.y + spitch[0], l.u, l.v, sw[0], dp[0] + at(y, dpitch[0]),
                                dp[0] + at(y + 1, dpitch[0]));
    }
  }
  for (; y < sh[0]; ++y) convert_line<D>(S::line(sp, spitch, y), sw[0], dp[0] + at(y, dpitch[0]));
}

inline void put_grey565(uint8_t *o, int g) {
  put16(o, static_cast<unsigned>(((g >> 3) << 11) | ((g >> 2) << 5) | (g >> 3)));
}

}  // namespace scmn

#endif
