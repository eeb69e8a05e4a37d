// Writing YUV samples into, and reading RGB pixels out of, pictures of every
// layout, from the layout descriptions alone (tiled planes through the
// library's tile offset, which has its own case table).
#ifndef MEDIA_TESTS_YUV_PACK_H
#define MEDIA_TESTS_YUV_PACK_H

#include <functional>

#include "picture.h"
#include "qorvcmn/simgp_csc.h"

namespace media_test {

struct Yuv {
  int y, u, v;
};

// Chroma block of pixel (x, y) for a format: the sample it uses.
inline void chroma_of(int format, int x, int y, int *cx, int *cy) {
  switch (format) {
    case SIMGP_CS_YUV444:
      *cx = x;
      *cy = y;
      break;
    case SIMGP_CS_YUV422N:
    case SIMGP_CS_YV16:
    case SIMGP_CS_UYVY:
    case SIMGP_CS_YUYV:
      *cx = x / 2;
      *cy = y;
      break;
    case SIMGP_CS_YUV422W:
      *cx = x;
      *cy = y / 2;
      break;
    default:
      *cx = x / 2;
      *cy = y / 2;
      break;
  }
}

// Fills the picture: luma from luma(x, y), chroma sample (cx, cy) from chroma(cx, cy).
inline void fill_yuv(Picture &p, int w, int h, const std::function<int(int, int)> &luma,
                     const std::function<Yuv(int, int)> &chroma) {
  const int f = p.format();
  auto tile = [&](int plane, int pw, int ph, int x, int y) -> uint8_t & {
    return p.dbuf()->plane[plane][simgp_get_tile_offset(pw, ph, x, y)];
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int cx, cy;
      chroma_of(f, x, y, &cx, &cy);
      const Yuv c = chroma(cx, cy);
      const auto Y = static_cast<uint8_t>(luma(x, y));
      const auto U = static_cast<uint8_t>(c.u), V = static_cast<uint8_t>(c.v);
      switch (f) {
        case SIMGP_CS_YUV420:
        case SIMGP_CS_YUV422N:
        case SIMGP_CS_YUV444:
        case SIMGP_CS_YUV422W:
          p.at(0, x, y) = Y;
          p.at(1, cx, cy) = U;
          p.at(2, cx, cy) = V;
          break;
        case SIMGP_CS_YV12:
        case SIMGP_CS_YV16:
          p.at(0, x, y) = Y;
          p.at(2, cx, cy) = U;
          p.at(1, cx, cy) = V;
          break;
        case SIMGP_CS_NV12:
          p.at(0, x, y) = Y;
          p.at(1, 2 * cx, cy) = U;
          p.at(1, 2 * cx + 1, cy) = V;
          break;
        case SIMGP_CS_NV21:
          p.at(0, x, y) = Y;
          p.at(1, 2 * cx, cy) = V;
          p.at(1, 2 * cx + 1, cy) = U;
          break;
        case SIMGP_CS_UYVY:
          p.at(0, 4 * cx + 1 + 2 * (x & 1), y) = Y;
          p.at(0, 4 * cx, y) = U;
          p.at(0, 4 * cx + 2, y) = V;
          break;
        case SIMGP_CS_YUYV:
          p.at(0, 4 * cx + 2 * (x & 1), y) = Y;
          p.at(0, 4 * cx + 1, y) = U;
          p.at(0, 4 * cx + 3, y) = V;
          break;
        case SIMGP_CS_T64X32:
          tile(0, w, h, x, y) = Y;
          tile(1, w, (h + 1) / 2, 2 * cx, cy) = U;
          tile(1, w, (h + 1) / 2, 2 * cx + 1, cy) = V;
          break;
        case SIMGP_CS_YUV400:
          p.at(0, x, y) = Y;
          break;
        default:
          break;
      }
    }
}

struct Rgb8 {
  int r, g, b, a;
};

// Pixel (x, y) of an RGB picture; 16-bit formats give their raw fields
// (5, 6 and 5 bits), alpha -1 where the format has none.
inline Rgb8 read_rgb(Picture &p, int x, int y) {
  const uint8_t *o = p.row(0, y);
  switch (p.format()) {
    case SIMGP_CS_RGB565: {
      unsigned w = get16(o + 2 * x);
      return {static_cast<int>(w >> 11), static_cast<int>((w >> 5) & 63), static_cast<int>(w & 31),
              -1};
    }
    case SIMGP_CS_BGR565: {
      unsigned w = get16(o + 2 * x);
      return {static_cast<int>(w & 31), static_cast<int>((w >> 5) & 63), static_cast<int>(w >> 11),
              -1};
    }
    case SIMGP_CS_RGB888:
      return {o[3 * x], o[3 * x + 1], o[3 * x + 2], -1};
    case SIMGP_CS_BGR888:
      return {o[3 * x + 2], o[3 * x + 1], o[3 * x], -1};
    case SIMGP_CS_RGBA8888:
      return {o[4 * x], o[4 * x + 1], o[4 * x + 2], o[4 * x + 3]};
    case SIMGP_CS_BGRA8888:
      return {o[4 * x + 2], o[4 * x + 1], o[4 * x], o[4 * x + 3]};
    default:
      return {o[4 * x + 1], o[4 * x + 2], o[4 * x + 3], o[4 * x]};  // ARGB
  }
}

inline bool is16(int format) {
  return format == SIMGP_CS_RGB565 || format == SIMGP_CS_BGR565;
}

}  // namespace media_test

#endif
