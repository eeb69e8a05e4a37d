// Fused resize and conversion to RGB565 from YUV420 and tiled NV12.
#include "csc_yuv.h"
#include "qorvcmn/simgp_csc.h"
#include "qorvcmn/simgp_rsz.h"
#include "rsz_kernel.h"
#include "tile.h"

using namespace scmn;

namespace {

// Bilinear sample i, j of a plane whose sample (x, y) is fetch(x, y).
template <class F>
int sample(F fetch, RszAxis ax, RszAxis ay, int i, int j) {
  // Positions carry 18 fraction bits and count decimated samples. The product is formed in 64 bits
  // because index times step can outgrow 32.
  uint64_t x = static_cast<uint64_t>(i) * ax.step, y = static_cast<uint64_t>(j) * ay.step;
  // Shifting back left turns a decimated index into a source coordinate: with shift 1, index 5 is
  // source sample 10.
  int s = static_cast<int>((x >> 18) << ax.shift);
  int l = static_cast<int>((y >> 18) << ay.shift);
  // The far neighbour is one decimated sample away. A step of 0 makes both neighbours the same
  // sample, which keeps a one-sample source from being read past its end.
  int s2 = ax.step != 0 ? s + (1 << ax.shift) : s;
  int l2 = ay.step != 0 ? l + (1 << ay.shift) : l;
  // The top three fraction bits pick the eighth. A horizontal fraction of one half gives 4, which
  // is offset 128 in the table.
  const uint8_t *w = tbl_rsz_weight + ((x >> 15) & 7) * 32 + ((y >> 15) & 7) * 4;
  return static_cast<int>(mix(fetch(s, l), fetch(s2, l), fetch(s, l2), fetch(s2, l2), w));
}

struct Axes {
  RszAxis lx, ly, cx, cy;
};

// The chroma size is passed separately because the tiled source derives it from luma. On false, *a
// is left unset and must not be used.
bool axes(const int32_t *sw, const int32_t *sh, int cw, int ch, const int32_t *dw,
          const int32_t *dh, Axes *a) {
  if (sw[0] <= 0 || sh[0] <= 0 || cw <= 0 || ch <= 0 || dw[0] <= 0 || dh[0] <= 0) return false;
  int dcw = dw[0] / 2 > 0 ? dw[0] / 2 : 1;
  a->lx = rsz_axis(sw[0], dw[0]);
  a->ly = rsz_axis(sh[0], dh[0]);
  a->cx = rsz_axis(cw, dcw);
  a->cy = rsz_axis(ch, (dh[0] + 1) / 2);
  return true;
}

// Every output pixel: luma at its own position, chroma at its 2x2 block's.
template <class FY, class FU, class FV>
void fused(const Axes &a, FY fy, FU fu, FV fv, const int32_t *dw, const int32_t *dh,
           const int32_t *dp, uint8_t *const *dst) {
  // Both loops run over the destination, so the source is only reached through the fetch functions
  // and its layout does not matter here.
  for (int j = 0; j < dh[0]; ++j) {
    uint8_t *o = dst[0] + at(j, dp[0]);
    for (int i = 0; i < dw[0]; ++i) {
      int y = sample(fy, a.lx, a.ly, i, j);
      int u = sample(fu, a.cx, a.cy, i / 2, j / 2);
      int v = sample(fv, a.cx, a.cy, i / 2, j / 2);
      DstRgb565::put(o + 2 * i, y, u, v);
    }
  }
}

}  // namespace

extern "C" {

void simgp_rsz_csc_yuv420_to_rgb565(SIMGP_RSZ_CSC_ARGS) {
  Axes a;
  if (!axes(src_width, src_height, src_width[1], src_height[1], dst_width, dst_height, &a)) return;
  // The inner lambda holds its own copies of pointer and pitch, so it stays valid after plane(c)
  // returns.
  auto plane = [&](int c) {
    return [p = src_plane[c], pitch = src_pitch[c]](int x, int y) { return p[at(y, pitch) + x]; };
  };
  fused(a, plane(0), plane(1), plane(2), dst_width, dst_height, dst_pitch, dst_plane);
}

void simgp_rsz_csc_t64x32_to_rgb565(SIMGP_RSZ_CSC_ARGS) {
  (void)src_pitch;  // a tiled plane has no line pitch
  const int w = src_width[0], h = src_height[0], ch = tile_chroma_height(h);
  Axes a;
  if (!axes(src_width, src_height, (w + 1) / 2, ch, dst_width, dst_height, &a)) return;
  const uint8_t *luma = src_plane[0], *chroma = src_plane[1];
  // Each fetch computes its full tile offset, since a neighbouring sample may lie in another tile.
  auto fy = [=](int x, int y) { return luma[simgp_get_tile_offset(w, h, x, y)]; };
  // U and V alternate in the chroma plane: chroma sample 5 has U at byte position 10 and V at 11.
  auto fu = [=](int x, int y) { return chroma[simgp_get_tile_offset(w, ch, 2 * x, y)]; };
  auto fv = [=](int x, int y) { return chroma[simgp_get_tile_offset(w, ch, 2 * x + 1, y)]; };
  fused(a, fy, fu, fv, dst_width, dst_height, dst_pitch, dst_plane);
}

int simgp_rsz_csc(const sthmbc_dbuf *s, sthmbc_dbuf *d) {
  if (s->format == d->format) return SIMGP_ERR_FORMAT;
  if (d->format != SIMGP_CS_RGB565 ||
      (s->format != SIMGP_CS_YUV420 && s->format != SIMGP_CS_T64X32))
    return SIMGP_ERR_UNSUPPORTED;
  // The tiled format skips the chroma check because its chroma size follows from luma. Errors must
  // be caught here: the two converters return nothing and silently leave the destination as it was
  // on a bad size.
  if (s->width[0] <= 0 || s->height[0] <= 0 || d->width[0] <= 0 || d->height[0] <= 0 ||
      (s->format == SIMGP_CS_YUV420 && (s->width[1] <= 0 || s->height[1] <= 0)))
    return SIMGP_ERR_SIZE;
  if (s->format == SIMGP_CS_YUV420)
    simgp_rsz_csc_yuv420_to_rgb565(s->plane, s->width, s->height, s->pitch, d->width, d->height,
                                   d->pitch, d->plane);
  else
    simgp_rsz_csc_t64x32_to_rgb565(s->plane, s->width, s->height, s->pitch, d->width, d->height,
                                   d->pitch, d->plane);
  return SIMGP_OK;
}

}  // extern "C"
