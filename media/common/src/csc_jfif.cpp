// Full-range (JFIF) conversions of the YCbCr layouts a JPEG picture decodes
// to, and their dispatcher. Pairs without colour arithmetic (plane
// reshuffles between YUV layouts) are the ordinary ones.
#include "csc_jfif.h"

#include "qorvcmn/simgp_csc.h"

using namespace scmn;

namespace {

using Rgb888 = PackBytes3<0, 1, 2>;
using Bgr888 = PackBytes3<2, 1, 0>;
using Rgba8888 = PackBytes4<0, 1, 2, 3>;
using Bgra8888 = PackBytes4<2, 1, 0, 3>;
using Argb8888 = PackBytes4<1, 2, 3, 0>;

}  // namespace

#define SIMGP_CSC_JFIF(name, Pack, L)                                                            \
  void simgp_csc_##name##_jfif(SIMGP_CSC_ARGS) {                                                 \
    jfif::convert_picture<Pack, jfif::L>(src_plane, src_width, src_height, src_pitch, dst_pitch, \
                                         dst_plane);                                             \
  }

extern "C" {

SIMGP_CSC_JFIF(yuv420_to_rgb565, PackRgb565, L420)
SIMGP_CSC_JFIF(yuv420_to_bgr565, PackBgr565, L420)
SIMGP_CSC_JFIF(yuv420_to_rgb888, Rgb888, L420)
SIMGP_CSC_JFIF(yuv420_to_bgr888, Bgr888, L420)
SIMGP_CSC_JFIF(yuv420_to_rgba8888, Rgba8888, L420)
SIMGP_CSC_JFIF(yuv420_to_bgra8888, Bgra8888, L420)
SIMGP_CSC_JFIF(yuv420_to_argb8888, Argb8888, L420)
SIMGP_CSC_JFIF(yuv422n_to_rgb565, PackRgb565, L422n)
SIMGP_CSC_JFIF(yuv422n_to_bgr565, PackBgr565, L422n)
SIMGP_CSC_JFIF(yuv444_to_rgb565, PackRgb565, L444)
SIMGP_CSC_JFIF(yuv444_to_bgr565, PackBgr565, L444)
SIMGP_CSC_JFIF(yuv422w_to_rgb565, PackRgb565, L422w)
SIMGP_CSC_JFIF(yuv422w_to_bgr565, PackBgr565, L422w)

}  // extern "C"

namespace {

typedef void (*CscFn)(SIMGP_CSC_ARGS);

struct Pair {
  int src;
  int dst;
  CscFn fn;
};

#define P(s, d, sw, dw) \
  { SIMGP_CS_##s, SIMGP_CS_##d, simgp_csc_##sw##_to_##dw##_jfif }

// The same pairs as the ordinary conversions offer from these layouts; grey
// has no range to widen and keeps its one conversion.
const Pair kPairs[] = {
    {SIMGP_CS_YUV400, SIMGP_CS_RGB565, simgp_csc_yuv400_to_rgb565},
    P(YUV420, RGB565, yuv420, rgb565),
    P(YUV420, BGR565, yuv420, bgr565),
    P(YUV420, RGB888, yuv420, rgb888),
    P(YUV420, BGR888, yuv420, bgr888),
    P(YUV420, RGBA8888, yuv420, rgba8888),
    P(YUV420, BGRA8888, yuv420, bgra8888),
    P(YUV420, ARGB8888, yuv420, argb8888),
    P(YUV422N, RGB565, yuv422n, rgb565),
    P(YUV422N, BGR565, yuv422n, bgr565),
    P(YUV444, RGB565, yuv444, rgb565),
    P(YUV444, BGR565, yuv444, bgr565),
    P(YUV422W, RGB565, yuv422w, rgb565),
    P(YUV422W, BGR565, yuv422w, bgr565),
};

#undef P

// Between two YUV layouts the samples move unchanged.
bool is_yuv(int format) {
  return format >= 0 && format < 100;
}

}  // namespace

extern "C" int simgp_csc_jfif(const sthmbc_dbuf *s, sthmbc_dbuf *d) {
  if (s->format == d->format) return SIMGP_ERR_FORMAT;
  for (const Pair &p : kPairs)
    if (p.src == s->format && p.dst == d->format) {
      p.fn(s->plane, s->width, s->height, s->pitch, d->pitch, d->plane);
      return SIMGP_OK;
    }
  if (is_yuv(s->format) && is_yuv(d->format)) return simgp_csc(s, d);
  return SIMGP_ERR_UNSUPPORTED;
}
