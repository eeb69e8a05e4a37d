/* Colour-space conversion between image descriptors, plane line routines,
 * plane copies and the 64x32 tile layout. */
#ifndef QORVCMN_SIMGP_CSC_H
#define QORVCMN_SIMGP_CSC_H

#include <stdint.h>

#include "qorvcmn/scmn_api.h"
#include "qorvcmn/simgp_dbuf.h"

SCMN_BEGIN_DECLS

/* 0, -1 when both carry the same format, -3 for a pair not offered. Sizes
 * come from the source descriptor's plane 0. */
SCMN_API int simgp_csc(const sthmbc_dbuf *source, sthmbc_dbuf *destination);

/* Every pair is also a function over the descriptors' arrays: source
 * planes, widths, heights, pitches, destination pitches, destination planes. */
#define SIMGP_CSC_ARGS                                                            \
  uint8_t *const *src_plane, const int32_t *src_width, const int32_t *src_height, \
      const int32_t *src_pitch, const int32_t *dst_pitch, uint8_t *const *dst_plane

SCMN_API void simgp_csc_yuv400_to_rgb565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_rgb565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_bgr565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_rgb888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_bgr888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_rgba8888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_bgra8888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_argb8888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_yuv422n(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_yv12(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_nv12(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_nv21(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_t64x32(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv422n_to_rgb565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv422n_to_bgr565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv422n_to_yuv420(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv422n_to_yv12(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv444_to_rgb565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv444_to_bgr565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yv12_to_rgb565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yv12_to_bgr565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yv12_to_rgb888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yv16_to_yuv420(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yv16_to_yv12(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_nv12_to_rgb565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_nv12_to_bgr565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_nv12_to_rgb888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_nv12_to_yuv420(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_nv12_to_yv12(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_nv21_to_rgb565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_nv21_to_bgr565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_nv21_to_rgb888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_nv21_to_yuv420(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_nv21_to_yv12(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv422w_to_rgb565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv422w_to_bgr565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_t64x32_to_rgb565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_t64x32_to_bgra8888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_t64x32_to_yuv420(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_t64x32_to_nv12(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_uyvy_to_rgb565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_uyvy_to_bgr565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_uyvy_to_rgb888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_uyvy_to_bgr888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_uyvy_to_rgba8888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_uyvy_to_bgra8888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_uyvy_to_argb8888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuyv_to_rgb565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuyv_to_rgb888(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_rgb565_to_yuv420(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_rgb565_to_yv12(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_rgb565_to_nv12(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_rgb565_to_nv21(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_rgb888_to_yuv420(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_rgb888_to_yv12(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_rgb888_to_nv12(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_rgb888_to_nv21(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_rgb888_to_rgb565(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_bgr888_to_yuv420(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_bgr888_to_yv12(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_rgba8888_to_rgb565(SIMGP_CSC_ARGS);

/* Full-range (JFIF) BT.601 conversion of the YCbCr a JPEG picture holds: Y,
 * Cb and Cr all span 0-255 (R = Y + 1.402 (Cr - 128), G = Y - 0.344136
 * (Cb - 128) - 0.714136 (Cr - 128), B = Y + 1.772 (Cb - 128)), subsampled
 * chroma interpolated between its sample sites. The pairs are those the
 * ordinary conversion offers from the same layouts; YUV to YUV pairs are the
 * ordinary reshuffles. Results as simgp_csc. */
SCMN_API int simgp_csc_jfif(const sthmbc_dbuf *source, sthmbc_dbuf *destination);

SCMN_API void simgp_csc_yuv420_to_rgb565_jfif(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_bgr565_jfif(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_rgb888_jfif(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_bgr888_jfif(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_rgba8888_jfif(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_bgra8888_jfif(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv420_to_argb8888_jfif(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv422n_to_rgb565_jfif(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv422n_to_bgr565_jfif(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv444_to_rgb565_jfif(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv444_to_bgr565_jfif(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv422w_to_rgb565_jfif(SIMGP_CSC_ARGS);
SCMN_API void simgp_csc_yuv422w_to_bgr565_jfif(SIMGP_CSC_ARGS);

/* Line routines the plane reshuffles are built from. Widths in samples (pairs
 * for a plane of pairs). */
SCMN_API void simgp_csc_8b8b_pck(const uint8_t *first, const uint8_t *second, int width, int height,
                                 int first_pitch, int second_pitch, int dst_pitch, uint8_t *dst);
SCMN_API void simgp_csc_8b8b_unpck(const uint8_t *src, int width, int height, int src_pitch,
                                   int first_pitch, int second_pitch, uint8_t *first,
                                   uint8_t *second);
/* Destination line j is source line j / 2; height counts destination lines. */
SCMN_API void simgp_csc_1x1_to_1x2(const uint8_t *src, int width, int height, int src_pitch,
                                   int dst_pitch, uint8_t *dst);
/* Destination line k is source line 2k; height counts source lines. Works
 * from the end, so the destination may be the source plane. */
SCMN_API void simgp_csc_1x2_to_1x1(const uint8_t *src, int width, int height, int src_pitch,
                                   int dst_pitch, uint8_t *dst);

SCMN_API int simgp_get_tile_offset(int width, int height, int x, int y);

SCMN_API void simgp_cpy_8b(const void *src, int width, int height, int src_pitch, int dst_pitch,
                           void *dst);
SCMN_API void simgp_cpy_16b(const void *src, int width, int height, int src_pitch, int dst_pitch,
                            void *dst);
SCMN_API void simgp_cpy_24b(const void *src, int width, int height, int src_pitch, int dst_pitch,
                            void *dst);
SCMN_API void simgp_cpy_32b(const void *src, int width, int height, int src_pitch, int dst_pitch,
                            void *dst);

SCMN_END_DECLS

#endif
