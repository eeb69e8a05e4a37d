// YUV to RGB arithmetic (BT.601, limited range, integer), the line views of
// every YUV layout and the per-destination pixel writers.
#ifndef QORVCMN_SRC_CSC_YUV_H
#define QORVCMN_SRC_CSC_YUV_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Chroma contributions shared by the pixels of one chroma sample, each with
// the luma's -16 offset and the saturation tables' base folded in, so that
// (298 y + term) >> 8 is the table index of (298 (y - 16) + 409 e + 128) >> 8:
// the same sums, shifted by a multiple of 256, never negative.
struct ChromaTerms {
  uint32_t r, g, b;
};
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

// The integer terms of the sums, by sample value: 298 y for the luma, and
// per chroma sample 409 e (red), -100 d and -208 e (green) and 516 d (blue),
// with the rounding half, the luma offset and the tables' base in the terms
// that carry them once.
struct YuvTerms {
  uint32_t y[256], rv[256], gu[256], gv[256], bu[256];
  constexpr YuvTerms() {
    constexpr int k = Clip8::kBase * 256 - 298 * 16 + 128;
    for (int i = 0; i < 256; ++i) {
      const int c = i - 128;
      y[i] = static_cast<uint32_t>(298 * i);
      rv[i] = static_cast<uint32_t>(409 * c + k);
      gu[i] = static_cast<uint32_t>(-100 * c);
      gv[i] = static_cast<uint32_t>(-208 * c + k);
      bu[i] = static_cast<uint32_t>(516 * c + k);
    }
  }
};
inline constexpr YuvTerms kYuvTerms{};

inline ChromaTerms chroma_terms(int u, int v) {
  return {kYuvTerms.rv[v], kYuvTerms.gu[u] + kYuvTerms.gv[v], kYuvTerms.bu[u]};
}
inline uint32_t luma_term(int y) {
  return kYuvTerms.y[y];
}

inline Rgb terms_to_rgb(int y, const ChromaTerms &t) {
  const uint32_t l = luma_term(y);
  return {kClip8.v[(l + t.r) >> 8], kClip8.v[(l + t.g) >> 8], kClip8.v[(l + t.b) >> 8]};
}

// Words of two 16-bit or one 32-bit pixel go to memory in little-endian
// order: one store where the machine is little-endian and the address
// aligned, else byte by byte.
inline bool words_aligned(const uint8_t *a, const uint8_t *b) {
  return std::endian::native == std::endian::little &&
         ((reinterpret_cast<uintptr_t>(a) | reinterpret_cast<uintptr_t>(b)) & 3) == 0;
}
template <bool Aligned>
inline void store32(uint8_t *o, uint32_t w) {
  if constexpr (Aligned) {
    std::memcpy(__builtin_assume_aligned(o, 4), &w, 4);
  } else {
    o[0] = static_cast<uint8_t>(w);
    o[1] = static_cast<uint8_t>(w >> 8);
    o[2] = static_cast<uint8_t>(w >> 16);
    o[3] = static_cast<uint8_t>(w >> 24);
  }
}

// Writers: terms(u, v) once per chroma sample, put(out, y, terms) per pixel
// and put2<Aligned>(out, y0, y1, terms) for two neighbours sharing them
// (Aligned: out is word-aligned on a little-endian machine).
template <class Pack>
struct Dst8bitCoeff {
  static constexpr int bpp = Pack::bpp;
  using Terms = ChromaTerms;
  static Terms terms(int u, int v) { return chroma_terms(u, v); }
  static void put(uint8_t *o, int y, const Terms &t) { Pack::store(o, terms_to_rgb(y, t)); }
  template <bool Aligned>
  static void put2(uint8_t *o, int y0, int y1, const Terms &t) {
    put(o, y0, t);
    put(o + bpp, y1, t);
  }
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
// Clip8 (first field in the top bits); words, so that the index scales in
// the load on every machine.
struct Clip565 {
  uint32_t top[1024] = {}, mid[1024] = {}, low[1024] = {};
  constexpr Clip565() {
    for (int i = 0; i < 1024; ++i) {
      const uint32_t c = static_cast<uint32_t>(clamp255(i - Clip8::kBase));
      top[i] = (c & 0xF8) << 8;
      mid[i] = (c & 0xFC) << 3;
      low[i] = c >> 3;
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
  static uint32_t word(int y, const Terms &t) {
    const uint32_t l = luma_term(y);
    const uint32_t r = (l + t.r) >> 8, g = (l + t.g) >> 8, b = (l + t.b) >> 8;
    return Bgr ? kClip565.top[b] | kClip565.mid[g] | kClip565.low[r]
               : kClip565.top[r] | kClip565.mid[g] | kClip565.low[b];
  }
  static void put(uint8_t *o, int y, const Terms &t) { put16(o, word(y, t)); }
  template <bool Aligned>
  static void put2(uint8_t *o, int y0, int y1, const Terms &t) {
    store32<Aligned>(o, word(y0, t) | word(y1, t) << 16);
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

// Four-byte pixels as one word, byte k of the pixel in bits 8 k: each
// channel saturated and placed by its own table, the opaque alpha carried by
// the blue one.
template <int R, int G, int B, int A>
struct Clip8888 {
  uint32_t r[1024] = {}, g[1024] = {}, b[1024] = {};
  constexpr Clip8888() {
    for (int i = 0; i < 1024; ++i) {
      const uint32_t c = static_cast<uint32_t>(clamp255(i - Clip8::kBase));
      r[i] = c << (8 * R);
      g[i] = c << (8 * G);
      b[i] = c << (8 * B) | 255u << (8 * A);
    }
  }
};
template <int R, int G, int B, int A>
inline constexpr Clip8888<R, G, B, A> kClip8888{};

template <int R, int G, int B, int A>
struct Dst8888 {
  static constexpr int bpp = 4;
  using Terms = ChromaTerms;
  static Terms terms(int u, int v) { return chroma_terms(u, v); }
  static uint32_t word(int y, const Terms &t) {
    const uint32_t l = luma_term(y);
    if constexpr (sizeof(void *) == 4) {
      // 32-bit machines (the phone's): one byte table, whose load can scale
      // the sum by its shift, and the channels placed by shifted ORs, so
      // that one base register serves every channel.
      const uint8_t *const c = kClip8.v;
      return uint32_t{c[(l + t.r) >> 8]} << (8 * R) | uint32_t{c[(l + t.g) >> 8]} << (8 * G) |
             uint32_t{c[(l + t.b) >> 8]} << (8 * B) | 255u << (8 * A);
    } else {
      const Clip8888<R, G, B, A> &c = kClip8888<R, G, B, A>;
      return c.r[(l + t.r) >> 8] | c.g[(l + t.g) >> 8] | c.b[(l + t.b) >> 8];
    }
  }
  static void put(uint8_t *o, int y, const Terms &t) { store32<false>(o, word(y, t)); }
  template <bool Aligned>
  static void put2(uint8_t *o, int y0, int y1, const Terms &t) {
    store32<Aligned>(o, word(y0, t));
    store32<Aligned>(o + 4, word(y1, t));
  }
};

using DstRgb565 = Dst565<false>;
using DstBgr565 = Dst565<true>;
using DstRgb888 = Dst8bitCoeff<PackBytes3<0, 1, 2>>;
using DstBgr888 = Dst8bitCoeff<PackBytes3<2, 1, 0>>;
using DstRgba8888 = Dst8888<0, 1, 2, 3>;
using DstBgra8888 = Dst8888<2, 1, 0, 3>;
using DstArgb8888 = Dst8888<1, 2, 3, 0>;

// The coarser 6-bit-coefficient arithmetic of the NV21 to RGB565 path.
struct DstRgb565Coarse {
  static constexpr int bpp = 2;
  struct Terms {
    int r, g, b;
  };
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
  template <bool Aligned>
  static void put2(uint8_t *o, int y0, int y1, const Terms &t) {
    put(o, y0, t);
    put(o + 2, y1, t);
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
      D::template put2<false>(out, y[0], y[l.ystep], t);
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
template <class D, bool Aligned>
void convert_planar420_pair(const uint8_t *__restrict y0, const uint8_t *__restrict y1,
                            const uint8_t *__restrict u, const uint8_t *__restrict v, int width,
                            uint8_t *__restrict o0, uint8_t *__restrict o1) {
  const int pairs = width >> 1;
  for (int i = 0; i < pairs; ++i, y0 += 2, y1 += 2, o0 += 2 * D::bpp, o1 += 2 * D::bpp) {
    const typename D::Terms t = D::terms(u[i], v[i]);
    D::template put2<Aligned>(o0, y0[0], y0[1], t);
    D::template put2<Aligned>(o1, y1[0], y1[1], t);
  }
  if (width & 1) {
    const typename D::Terms t = D::terms(u[pairs], v[pairs]);
    D::put(o0, y0[0], t);
    D::put(o1, y1[0], t);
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
      uint8_t *o0 = dp[0] + at(y, dpitch[0]), *o1 = dp[0] + at(y + 1, dpitch[0]);
      if (words_aligned(o0, o1))
        convert_planar420_pair<D, true>(l.y, l.y + spitch[0], l.u, l.v, sw[0], o0, o1);
      else
        convert_planar420_pair<D, false>(l.y, l.y + spitch[0], l.u, l.v, sw[0], o0, o1);
    }
  }
  for (; y < sh[0]; ++y) convert_line<D>(S::line(sp, spitch, y), sw[0], dp[0] + at(y, dpitch[0]));
}

inline void put_grey565(uint8_t *o, int g) {
  put16(o, static_cast<unsigned>(((g >> 3) << 11) | ((g >> 2) << 5) | (g >> 3)));
}

}  // namespace scmn

#endif
