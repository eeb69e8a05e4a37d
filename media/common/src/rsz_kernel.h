// Bilinear resize arithmetic shared by the incremental resizer, the picture
// resize and the resize-and-turn: power-of-two pre-decimation, 18-bit
// fixed-point positions, eighth-pixel weights summing to 64, truncation.
#ifndef QORVCMN_SRC_RSZ_KERNEL_H
#define QORVCMN_SRC_RSZ_KERNEL_H

#include <cstddef>
#include <cstdint>

#include "qorvcmn/scmn_irsz.h"

namespace scmn {

// Decimation exponent for a size ratio: 0-2 -> 0, 3-4 -> 1, 5-8 -> 2, 9-16 -> 3, 17+ -> 4.
int rsz_shift(int ratio);

struct RszAxis {
  uint32_t step;  // decimated source units per output sample, 18 fraction bits
  int shift;
};

// src and dst are at least 1. Positions i * step stay below the last
// decimated source sample, so the far neighbour always exists unless the
// source is one sample long, where the step is 0.
RszAxis rsz_axis(int src, int dst);

inline uint32_t rsz_word(RszAxis a) {
  return (a.step << 3) | static_cast<uint32_t>(a.shift);
}
inline RszAxis rsz_unword(uint32_t w) {
  return {w >> 3, static_cast<int>(w & 7)};
}

inline uint16_t get16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline void put16(uint8_t *p, unsigned v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline unsigned pack565(unsigned r, unsigned g, unsigned b) {
  return ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3);
}

inline unsigned mix(unsigned a, unsigned b, unsigned c, unsigned d, const uint8_t *w) {
  return (a * w[0] + b * w[1] + c * w[2] + d * w[3]) >> 6;
}

// N 8-bit channels in, the same out.
template <int N>
struct PixChannels {
  static constexpr int in = N;
  static constexpr int out = N;
  static void interp(const uint8_t *a, const uint8_t *b, const uint8_t *c, const uint8_t *d,
                     const uint8_t *w, uint8_t *o) {
    for (int k = 0; k < N; ++k) o[k] = static_cast<uint8_t>(mix(a[k], b[k], c[k], d[k], w));
  }
};

// Three bytes R, G, B in, one 5-6-5 word out.
struct Pix888To565 {
  static constexpr int in = 3;
  static constexpr int out = 2;
  static void interp(const uint8_t *a, const uint8_t *b, const uint8_t *c, const uint8_t *d,
                     const uint8_t *w, uint8_t *o) {
    unsigned r = mix(a[0], b[0], c[0], d[0], w);
    unsigned g = mix(a[1], b[1], c[1], d[1], w);
    unsigned bl = mix(a[2], b[2], c[2], d[2], w);
    put16(o, pack565(r, g, bl));
  }
};

// 5-6-5 words; each field interpolated as it stands, which equals widening
// it to 8 bits first and truncating back.
struct Pix565 {
  static constexpr int in = 2;
  static constexpr int out = 2;
  static void interp(const uint8_t *a, const uint8_t *b, const uint8_t *c, const uint8_t *d,
                     const uint8_t *w, uint8_t *o) {
    unsigned pa = get16(a), pb = get16(b), pc = get16(c), pd = get16(d);
    unsigned lo = mix(pa & 0x1F, pb & 0x1F, pc & 0x1F, pd & 0x1F, w);
    unsigned mid = mix((pa >> 5) & 0x3F, (pb >> 5) & 0x3F, (pc >> 5) & 0x3F, (pd >> 5) & 0x3F, w);
    unsigned hi = mix(pa >> 11, pb >> 11, pc >> 11, pd >> 11, w);
    put16(o, lo | (mid << 5) | (hi << 11));
  }
};

// One resized line from the source lines `up` and `lo`; `wrow` is the weight
// row of the vertical eighth. Output sample i goes to out + i * out_step.
template <class P>
void rsz_line(const uint8_t *up, const uint8_t *lo, const uint8_t *wrow, int width, RszAxis ax,
              uint8_t *out, ptrdiff_t out_step) {
  ptrdiff_t right = ax.step != 0 ? (ptrdiff_t{1} << ax.shift) * P::in : 0;
  uint64_t x = 0;
  for (int i = 0; i < width; ++i, x += ax.step, out += out_step) {
    ptrdiff_t s = static_cast<ptrdiff_t>((x >> 18) << ax.shift) * P::in;
    const uint8_t *w = wrow + ((x >> 15) & 7) * 32;
    P::interp(up + s, up + s + right, lo + s, lo + s + right, w, out);
  }
}

// Source line pair and weight row for output line j.
struct RszRow {
  const uint8_t *up;
  const uint8_t *lo;
  const uint8_t *wrow;
};

inline RszRow rsz_row(const uint8_t *src, ptrdiff_t src_pitch, RszAxis ay, int j) {
  uint64_t y = static_cast<uint64_t>(j) * ay.step;
  ptrdiff_t line = static_cast<ptrdiff_t>((y >> 18) << ay.shift);
  ptrdiff_t below = ay.step != 0 ? (ptrdiff_t{1} << ay.shift) : 0;
  const uint8_t *up = src + line * src_pitch;
  return {up, up + below * src_pitch, tbl_rsz_weight + ((y >> 15) & 7) * 4};
}

// A whole plane: resized line j, sample i goes to place(j) + i * step(j).
// Placer returns {start, step} for a line.
struct RszPlace {
  uint8_t *start;
  ptrdiff_t step;
};

template <class P, class Placer>
void rsz_plane(const uint8_t *src, ptrdiff_t src_pitch, int width, int height, RszAxis ax,
               RszAxis ay, Placer place) {
  for (int j = 0; j < height; ++j) {
    RszRow r = rsz_row(src, src_pitch, ay, j);
    RszPlace p = place(j);
    rsz_line<P>(r.up, r.lo, r.wrow, width, ax, p.start, p.step);
  }
}

template <class P>
void rsz_plane_plain(const uint8_t *src, ptrdiff_t src_pitch, int width, int height,
                     ptrdiff_t dst_pitch, uint8_t *dst, uint32_t xword, uint32_t yword) {
  rsz_plane<P>(src, src_pitch, width, height, rsz_unword(xword), rsz_unword(yword), [&](int j) {
    return RszPlace{dst + static_cast<ptrdiff_t>(j) * dst_pitch, P::out};
  });
}

}  // namespace scmn

#endif
