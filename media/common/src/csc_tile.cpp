// Conversions from and to NV12 stored in 64x32 tiles.
#include <cstring>

#include "csc_yuv.h"
#include "qorvcmn/simgp_csc.h"
#include "tile.h"

using namespace scmn;

// Maps picture positions to byte offsets in a plane stored as 64x32 tiles, and uses that to
// convert such planes to RGB, NV12 and planar YUV, or to build them from planar YUV. Four tiles
// form a group of 8192 bytes, and the slot order within it alternates between tile rows. The
// conversions go line by line through tile_runs, which cuts a line at tile edges because only
// bytes inside one tile line are contiguous. Luma and chroma are separate tiled planes, each
// addressed with its own height.
extern "C" int simgp_get_tile_offset(int width, int height, int x, int y) {
  int in_tile = (y % kTileH) * kTileW + (x % kTileW);
  int slot = ((x / 64) & 1) | ((((x / 128) ^ (y / 32)) & 1) << 1);
  int tile_row = y / 32;
  bool lone_row = y + 32 >= height && ((height - 1) / 32) % 2 == 0 && tile_row % 2 == 0;
  int group = (y / 64) * ((width + 127) / 128) + (lone_row ? x / 256 : x / 128);
  return group * 8192 + slot * 2048 + in_tile;
}

namespace {

// Calls f(tile_start, x0, n) for each run of up to 64 bytes of line y of a
// tiled plane of `bytes` bytes per line.
template <class F>
void tile_runs(int width, int height, int bytes, int y, F f) {
  for (int x0 = 0; x0 < bytes; x0 += kTileW) {
    // The last run is cut to the line: 130 bytes give runs of 64, 64 and 2.
    int n = bytes - x0 < kTileW ? bytes - x0 : kTileW;
    f(simgp_get_tile_offset(width, height, x0, y), x0, n);
  }
}

struct Tiled {
  int w, h, ch, cbytes;
};
Tiled tiled(const int32_t *sw, const int32_t *sh) {
  // Chroma bytes per line are rounded up to whole pairs: width 5 gives 6.
  return {sw[0], sh[0], tile_chroma_height(sh[0]), 2 * ((sw[0] + 1) / 2)};
}

template <class D>
void tiled_to_rgb(SIMGP_CSC_ARGS) {
  (void)src_pitch;  // a tiled plane has no line pitch
  Tiled t = tiled(src_width, src_height);
  for (int y = 0; y < t.h; ++y) {
    uint8_t *out = dst_plane[0] + at(y, dst_pitch[0]);
    tile_runs(t.w, t.h, t.w, y, [&](int off, int x0, int n) {
      // Pixel x0 has its pair at byte x0 of the chroma line, as halving the column and doubling
      // for the pair cancel out. Runs start at even columns, so no pair is split.
      const uint8_t *c = src_plane[1] + simgp_get_tile_offset(t.w, t.ch, x0, y / 2);
      YuvLine l{src_plane[0] + off, 1, c, c + 1, 1, 2};
      convert_line<D>(l, n, out + static_cast<ptrdiff_t>(x0) * D::bpp);
    });
  }
}

}  // namespace

extern "C" {

void simgp_csc_t64x32_to_rgb565(SIMGP_CSC_ARGS) {
  tiled_to_rgb<DstRgb565>(src_plane, src_width, src_height, src_pitch, dst_pitch, dst_plane);
}
void simgp_csc_t64x32_to_bgra8888(SIMGP_CSC_ARGS) {
  tiled_to_rgb<DstBgra8888>(src_plane, src_width, src_height, src_pitch, dst_pitch, dst_plane);
}

void simgp_csc_t64x32_to_nv12(SIMGP_CSC_ARGS) {
  (void)src_pitch;
  Tiled t = tiled(src_width, src_height);
  for (int y = 0; y < t.h; ++y)
    tile_runs(t.w, t.h, t.w, y, [&](int off, int x0, int n) {
      std::memcpy(dst_plane[0] + at(y, dst_pitch[0]) + x0, src_plane[0] + off,
                  static_cast<size_t>(n));
    });
  for (int y = 0; y < t.ch; ++y)
    tile_runs(t.w, t.ch, t.cbytes, y, [&](int off, int x0, int n) {
      std::memcpy(dst_plane[1] + at(y, dst_pitch[1]) + x0, src_plane[1] + off,
                  static_cast<size_t>(n));
    });
}

void simgp_csc_t64x32_to_yuv420(SIMGP_CSC_ARGS) {
  (void)src_pitch;
  Tiled t = tiled(src_width, src_height);
  for (int y = 0; y < t.h; ++y)
    tile_runs(t.w, t.h, t.w, y, [&](int off, int x0, int n) {
      std::memcpy(dst_plane[0] + at(y, dst_pitch[0]) + x0, src_plane[0] + off,
                  static_cast<size_t>(n));
    });
  for (int y = 0; y < t.ch; ++y)
    tile_runs(t.w, t.ch, t.cbytes, y, [&](int off, int x0, int n) {
      simgp_csc_8b8b_unpck(src_plane[1] + off, n / 2, 1, 0, 0, 0,
                           dst_plane[1] + at(y, dst_pitch[1]) + x0 / 2,
                           dst_plane[2] + at(y, dst_pitch[2]) + x0 / 2);
    });
}

void simgp_csc_yuv420_to_t64x32(SIMGP_CSC_ARGS) {
  (void)dst_pitch;
  Tiled t = tiled(src_width, src_height);
  for (int y = 0; y < t.h; ++y)
    tile_runs(t.w, t.h, t.w, y, [&](int off, int x0, int n) {
      // Only picture bytes are stored; the rest of an edge tile keeps what it held.
      std::memcpy(dst_plane[0] + off, src_plane[0] + at(y, src_pitch[0]) + x0,
                  static_cast<size_t>(n));
    });
  for (int y = 0; y < t.ch; ++y)
    tile_runs(t.w, t.ch, t.cbytes, y, [&](int off, int x0, int n) {
      simgp_csc_8b8b_pck(src_plane[1] + at(y, src_pitch[1]) + x0 / 2,
                         src_plane[2] + at(y, src_pitch[2]) + x0 / 2, n / 2, 1, 0, 0, 0,
                         dst_plane[1] + off);
    });
}

}  // extern "C"
