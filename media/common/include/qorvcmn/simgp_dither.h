/* De-banded conversion of YUV pictures to 16-bit RGB. */
#ifndef QORVCMN_SIMGP_DITHER_H
#define QORVCMN_SIMGP_DITHER_H

#include <stdint.h>

#include "qorvcmn/scmn_api.h"
#include "qorvcmn/simgp_csc.h"

SCMN_BEGIN_DECLS

/* 0, -2 when the working lines cannot be allocated, -3 for a pair not offered. */
SCMN_API int simgp_csc_dither(const sthmbc_dbuf *source, sthmbc_dbuf *destination);

SCMN_API int simgp_csc_yuv400_to_rgb565_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv420_to_rgb565_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv420_to_bgr565_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv422n_to_rgb565_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv422n_to_bgr565_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv444_to_rgb565_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv444_to_bgr565_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv422w_to_rgb565_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv422w_to_bgr565_dither(SIMGP_CSC_ARGS);

/* The same with the full-range (JFIF) conversion of simgp_csc_jfif: grey
 * and the YUV420 de-banded copy as above. */
SCMN_API int simgp_csc_jfif_dither(const sthmbc_dbuf *source, sthmbc_dbuf *destination);

SCMN_API int simgp_csc_yuv420_to_rgb565_jfif_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv420_to_bgr565_jfif_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv422n_to_rgb565_jfif_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv422n_to_bgr565_jfif_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv444_to_rgb565_jfif_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv444_to_bgr565_jfif_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv422w_to_rgb565_jfif_dither(SIMGP_CSC_ARGS);
SCMN_API int simgp_csc_yuv422w_to_bgr565_jfif_dither(SIMGP_CSC_ARGS);

SCMN_API void simgp_dit_8b(const uint8_t *src, int width, int height, int src_pitch, int dst_pitch,
                           uint8_t *dst);

SCMN_END_DECLS

#endif
