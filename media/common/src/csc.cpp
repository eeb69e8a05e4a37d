// Conversion dispatcher: one table of every offered pair.
#include "qorvcmn/simgp_csc.h"

namespace {

// Selects a picture conversion by its exact pair of source and destination formats and runs it on
// the descriptors' planes. Rows of kPairs tie two format codes to a converter, and simgp_csc walks
// them until both codes match. The table is constant and no state is kept between calls. The
// full-range dispatcher also calls simgp_csc for YUV to YUV pairs.
typedef void (*CscFn)(SIMGP_CSC_ARGS);

struct Pair {
  int src;
  int dst;
  CscFn fn;
};

// Both spellings are needed because the preprocessor cannot change case: P(NV12, RGB565, nv12,
// rgb565) gives SIMGP_CS_NV12, SIMGP_CS_RGB565 and simgp_csc_nv12_to_rgb565.
#define P(s, d, sw, dw) \
  { SIMGP_CS_##s, SIMGP_CS_##d, simgp_csc_##sw##_to_##dw }

// A row works in one direction only: RGB888 to RGB565 is listed, the reverse is not. The first
// match wins, so a second row for the same pair would never run.
const Pair kPairs[] = {
    P(YUV400, RGB565, yuv400, rgb565),
    P(YUV420, RGB565, yuv420, rgb565),
    P(YUV420, BGR565, yuv420, bgr565),
    P(YUV420, RGB888, yuv420, rgb888),
    P(YUV420, BGR888, yuv420, bgr888),
    P(YUV420, RGBA8888, yuv420, rgba8888),
    P(YUV420, BGRA8888, yuv420, bgra8888),
    P(YUV420, ARGB8888, yuv420, argb8888),
    P(YUV420, YUV422N, yuv420, yuv422n),
    P(YUV420, YV12, yuv420, yv12),
    P(YUV420, NV12, yuv420, nv12),
    P(YUV420, NV21, yuv420, nv21),
    P(YUV420, T64X32, yuv420, t64x32),
    P(YUV422N, RGB565, yuv422n, rgb565),
    P(YUV422N, BGR565, yuv422n, bgr565),
    P(YUV422N, YUV420, yuv422n, yuv420),
    P(YUV422N, YV12, yuv422n, yv12),
    P(YUV444, RGB565, yuv444, rgb565),
    P(YUV444, BGR565, yuv444, bgr565),
    P(YV12, RGB565, yv12, rgb565),
    P(YV12, BGR565, yv12, bgr565),
    P(YV12, RGB888, yv12, rgb888),
    P(YV16, YUV420, yv16, yuv420),
    P(YV16, YV12, yv16, yv12),
    P(NV12, RGB565, nv12, rgb565),
    P(NV12, BGR565, nv12, bgr565),
    P(NV12, RGB888, nv12, rgb888),
    P(NV12, YUV420, nv12, yuv420),
    P(NV12, YV12, nv12, yv12),
    P(NV21, RGB565, nv21, rgb565),
    P(NV21, BGR565, nv21, bgr565),
    P(NV21, RGB888, nv21, rgb888),
    P(NV21, YUV420, nv21, yuv420),
    P(NV21, YV12, nv21, yv12),
    P(YUV422W, RGB565, yuv422w, rgb565),
    P(YUV422W, BGR565, yuv422w, bgr565),
    P(T64X32, RGB565, t64x32, rgb565),
    P(T64X32, BGRA8888, t64x32, bgra8888),
    P(T64X32, YUV420, t64x32, yuv420),
    P(T64X32, NV12, t64x32, nv12),
    P(UYVY, RGB565, uyvy, rgb565),
    P(UYVY, BGR565, uyvy, bgr565),
    P(UYVY, RGB888, uyvy, rgb888),
    P(UYVY, BGR888, uyvy, bgr888),
    P(UYVY, RGBA8888, uyvy, rgba8888),
    P(UYVY, BGRA8888, uyvy, bgra8888),
    P(UYVY, ARGB8888, uyvy, argb8888),
    P(YUYV, RGB565, yuyv, rgb565),
    P(YUYV, RGB888, yuyv, rgb888),
    P(RGB565, YUV420, rgb565, yuv420),
    P(RGB565, YV12, rgb565, yv12),
    P(RGB565, NV12, rgb565, nv12),
    P(RGB565, NV21, rgb565, nv21),
    P(RGB888, YUV420, rgb888, yuv420),
    P(RGB888, YV12, rgb888, yv12),
    P(RGB888, NV12, rgb888, nv12),
    P(RGB888, NV21, rgb888, nv21),
    P(RGB888, RGB565, rgb888, rgb565),
    P(BGR888, YUV420, bgr888, yuv420),
    P(BGR888, YV12, bgr888, yv12),
    P(RGBA8888, RGB565, rgba8888, rgb565),
};

#undef P

}  // namespace

extern "C" int simgp_csc(const sthmbc_dbuf *s, sthmbc_dbuf *d) {
  // Tested before the search, so equal formats give -1 even where the format is in no row.
  if (s->format == d->format) return SIMGP_ERR_FORMAT;
  for (const Pair &p : kPairs)
    if (p.src == s->format && p.dst == d->format) {
      // The destination's width and height are not passed on: the source size governs, and the
      // destination planes and pitches must have room for it.
      p.fn(s->plane, s->width, s->height, s->pitch, d->pitch, d->plane);
      return SIMGP_OK;
    }
  return SIMGP_ERR_UNSUPPORTED;
}
