// YUV to RGB conversions of every planar, semi-planar and packed layout.
#include "csc_yuv.h"
#include "qorvcmn/simgp_csc.h"

using namespace scmn;

// Instantiates one C entry point per pair of YUV layout and RGB format, all but the grey one
// through convert_picture. The source type yields the line pointers and chroma steps, and the
// destination type does the arithmetic and stores the pixels. Planar 4:2:0 sources are converted
// two lines at a time, with an odd last line, like the lines of the other layouts, going through
// convert_line.
#define SIMGP_CSC_YUV(name, Dst, Src)                                                             \
  void simgp_csc_##name(SIMGP_CSC_ARGS) {                                                         \
    convert_picture<Dst, Src>(src_plane, src_width, src_height, src_pitch, dst_pitch, dst_plane); \
  }

extern "C" {

void simgp_csc_yuv400_to_rgb565(SIMGP_CSC_ARGS) {
  for (int y = 0; y < src_height[0]; ++y) {
    const uint8_t *s = src_plane[0] + at(y, src_pitch[0]);
    uint8_t *o = dst_plane[0] + at(y, dst_pitch[0]);
    // Only plane 0 is read and the luma range is not expanded, so 16 becomes a dark grey instead
    // of black; 200 packs as 25, 50, 25.
    for (int x = 0; x < src_width[0]; ++x) put_grey565(o + 2 * x, s[x]);
  }
}

// The writer comes before the source in these lists. Only nv21 to rgb565 uses the coarse writer,
// so it can differ slightly from the others: luma 19 with neutral chroma gives green 1 there and 0
// with DstRgb565.
SIMGP_CSC_YUV(yuv420_to_rgb565, DstRgb565, SrcYuv420)
SIMGP_CSC_YUV(yuv420_to_bgr565, DstBgr565, SrcYuv420)
SIMGP_CSC_YUV(yuv420_to_rgb888, DstRgb888, SrcYuv420)
SIMGP_CSC_YUV(yuv420_to_bgr888, DstBgr888, SrcYuv420)
SIMGP_CSC_YUV(yuv420_to_rgba8888, DstRgba8888, SrcYuv420)
SIMGP_CSC_YUV(yuv420_to_bgra8888, DstBgra8888, SrcYuv420)
SIMGP_CSC_YUV(yuv420_to_argb8888, DstArgb8888, SrcYuv420)
SIMGP_CSC_YUV(yuv422n_to_rgb565, DstRgb565, SrcYuv422n)
SIMGP_CSC_YUV(yuv422n_to_bgr565, DstBgr565, SrcYuv422n)
SIMGP_CSC_YUV(yuv444_to_rgb565, DstRgb565, SrcYuv444)
SIMGP_CSC_YUV(yuv444_to_bgr565, DstBgr565, SrcYuv444)
SIMGP_CSC_YUV(yv12_to_rgb565, DstRgb565, SrcYv12)
SIMGP_CSC_YUV(yv12_to_bgr565, DstBgr565, SrcYv12)
SIMGP_CSC_YUV(yv12_to_rgb888, DstRgb888, SrcYv12)
SIMGP_CSC_YUV(nv12_to_rgb565, DstRgb565, SrcNv12)
SIMGP_CSC_YUV(nv12_to_bgr565, DstBgr565, SrcNv12)
SIMGP_CSC_YUV(nv12_to_rgb888, DstRgb888, SrcNv12)
SIMGP_CSC_YUV(nv21_to_rgb565, DstRgb565Coarse, SrcNv21)
SIMGP_CSC_YUV(nv21_to_bgr565, DstBgr565, SrcNv21)
SIMGP_CSC_YUV(nv21_to_rgb888, DstRgb888, SrcNv21)
SIMGP_CSC_YUV(yuv422w_to_rgb565, DstRgb565, SrcYuv422w)
SIMGP_CSC_YUV(yuv422w_to_bgr565, DstBgr565, SrcYuv422w)
SIMGP_CSC_YUV(uyvy_to_rgb565, DstRgb565, SrcUyvy)
SIMGP_CSC_YUV(uyvy_to_bgr565, DstBgr565, SrcUyvy)
SIMGP_CSC_YUV(uyvy_to_rgb888, DstRgb888, SrcUyvy)
SIMGP_CSC_YUV(uyvy_to_bgr888, DstBgr888, SrcUyvy)
SIMGP_CSC_YUV(uyvy_to_rgba8888, DstRgba8888, SrcUyvy)
SIMGP_CSC_YUV(uyvy_to_bgra8888, DstBgra8888, SrcUyvy)
SIMGP_CSC_YUV(uyvy_to_argb8888, DstArgb8888, SrcUyvy)
SIMGP_CSC_YUV(yuyv_to_rgb565, DstRgb565, SrcYuyv)
SIMGP_CSC_YUV(yuyv_to_rgb888, DstRgb888, SrcYuyv)

}  // extern "C"
