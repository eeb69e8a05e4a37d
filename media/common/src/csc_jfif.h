// Full-range (JFIF) BT.601 YCbCr to RGB: Y, Cb and Cr all span 0-255, and
// subsampled chroma is sited between the luma samples it covers, so each
// pixel's Cb and Cr are interpolated from the two nearest chroma samples per
// subsampled direction (weights 3/4 and 1/4, edges repeated) before the
// conversion. Shared by the plain and the de-banded conversions.
#ifndef QORVCMN_SRC_CSC_JFIF_H
#define QORVCMN_SRC_CSC_JFIF_H

#include <array>
#include <cstdint>

#include "csc_yuv.h"

namespace scmn {
namespace jfif {

// The standard's coefficients in 16.16 fixed point.
constexpr int32_t kCrToR = 91881;   // 1.402
constexpr int32_t kCbToG = 22554;   // 0.344136
constexpr int32_t kCrToG = 46802;   // 0.714136
constexpr int32_t kCbToB = 116130;  // 1.772
constexpr int32_t kHalf = 1 << 15;

// Per 8-bit chroma value: the rounded red and blue offsets, and the two green
// terms still in 16.16 (their sum carries the rounding half once).
struct Tables {
  std::array<int16_t, 256> cr_r, cb_b;
  std::array<int32_t, 256> cb_g, cr_g;
};

constexpr Tables make_tables() {
  Tables t{};
  for (int i = 0; i < 256; ++i) {
    const int32_t c = i - 128;
    t.cr_r[i] = static_cast<int16_t>((kCrToR * c + kHalf) >> 16);
    t.cb_b[i] = static_cast<int16_t>((kCbToB * c + kHalf) >> 16);
    t.cb_g[i] = -kCbToG * c + kHalf;
    t.cr_g[i] = -kCrToG * c;
  }
  return t;
}

inline constexpr Tables kTables = make_tables();

// Clamping to 0-255 by lookup: Y plus any offset above lies in -227..482.
constexpr int kClampBias = 384;
constexpr std::array<uint8_t, 1024> make_clamp() {
  std::array<uint8_t, 1024> t{};
  for (int i = 0; i < 1024; ++i) {
    const int v = i - kClampBias;
    t[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
  return t;
}
inline constexpr std::array<uint8_t, 1024> kClamp = make_clamp();

template <class Pack>
inline void put(uint8_t *o, int y, int cb, int cr) {
  const uint8_t *c = kClamp.data() + kClampBias + y;
  const int g = (kTables.cb_g[cb] + kTables.cr_g[cr]) >> 16;
  Pack::store(o, Rgb{c[kTables.cr_r[cr]], c[g], c[kTables.cb_b[cb]]});
}

// Chroma layouts of the JPEG pictures: Hs, Vs are 1 where the chroma plane
// has half the luma's width or height.
template <int Hs, int Vs>
struct Layout {
  static constexpr int hs = Hs;
  static constexpr int vs = Vs;
};
using L420 = Layout<1, 1>;
using L422n = Layout<1, 0>;
using L444 = Layout<0, 0>;
using L422w = Layout<0, 1>;

// The chroma rows one output row reads: the nearer and the farther chroma
// row (equal where there is no vertical subsampling, or at the edges) and,
// for vertical-only interpolation, its rounding term.
struct ChromaRows {
  const uint8_t *un, *uf, *vn, *vf;
  int bias;
};

template <class L>
inline ChromaRows chroma_rows(uint8_t *const *p, const int32_t *pitch, int height, int y) {
  if (L::vs == 0) {
    const uint8_t *u = p[1] + at(y, pitch[1]), *v = p[2] + at(y, pitch[2]);
    return {u, u, v, v, 0};
  }
  const int last = ((height + 1) >> 1) - 1;
  const int near = y >> 1;
  int far = (y & 1) ? near + 1 : near - 1;
  if (far < 0) far = 0;
  if (far > last) far = last;
  return {p[1] + at(near, pitch[1]), p[1] + at(far, pitch[1]), p[2] + at(near, pitch[2]),
          p[2] + at(far, pitch[2]), (y & 1) ? 2 : 1};
}

// One output row of `width` pixels from its luma row and chroma rows.
template <class Pack, class L>
void convert_row(const uint8_t *y, const ChromaRows &c, int width, uint8_t *out) {
  constexpr int bpp = Pack::bpp;
  if constexpr (L::hs == 0) {
    for (int x = 0; x < width; ++x, out += bpp) {
      int cb = c.un[x], cr = c.vn[x];
      if constexpr (L::vs == 1) {
        cb = (3 * cb + c.uf[x] + c.bias) >> 2;
        cr = (3 * cr + c.vf[x] + c.bias) >> 2;
      }
      put<Pack>(out, y[x], cb, cr);
    }
  } else {
    // Column sums of the chroma (scaled by 4 when also interpolated
    // vertically); pixel 2i weighs column i against i - 1, pixel 2i + 1
    // against i + 1. The two rounding terms alternate so that no drift builds up.
    constexpr int shift = L::vs ? 4 : 2;
    constexpr int even_round = L::vs ? 8 : 1;
    constexpr int odd_round = L::vs ? 7 : 2;
    const int cw = (width + 1) >> 1;
    auto col_u = [&](int i) { return L::vs ? 3 * c.un[i] + c.uf[i] : c.un[i]; };
    auto col_v = [&](int i) { return L::vs ? 3 * c.vn[i] + c.vf[i] : c.vn[i]; };
    int pu = col_u(0), pv = col_v(0);
    int cu = pu, cv = pv;
    int i = 0;
    for (; i + 1 < cw; ++i, y += 2, out += 2 * bpp) {
      const int nu = col_u(i + 1), nv = col_v(i + 1);
      put<Pack>(out, y[0], (3 * cu + pu + even_round) >> shift,
                (3 * cv + pv + even_round) >> shift);
      put<Pack>(out + bpp, y[1], (3 * cu + nu + odd_round) >> shift,
                (3 * cv + nv + odd_round) >> shift);
      pu = cu, pv = cv, cu = nu, cv = nv;
    }
    // The last column repeats itself as its right neighbour.
    put<Pack>(out, y[0], (3 * cu + pu + even_round) >> shift, (3 * cv + pv + even_round) >> shift);
    if (2 * i + 1 < width)
      put<Pack>(out + bpp, y[1], (4 * cu + odd_round) >> shift, (4 * cv + odd_round) >> shift);
  }
}

template <class Pack, class L>
void convert_picture(uint8_t *const *sp, const int32_t *sw, const int32_t *sh,
                     const int32_t *spitch, const int32_t *dpitch, uint8_t *const *dp) {
  const int w = sw[0], h = sh[0];
  if (w <= 0) return;
  for (int y = 0; y < h; ++y)
    convert_row<Pack, L>(sp[0] + at(y, spitch[0]), chroma_rows<L>(sp, spitch, h, y), w,
                         dp[0] + at(y, dpitch[0]));
}

}  // namespace jfif
}  // namespace scmn

#endif
