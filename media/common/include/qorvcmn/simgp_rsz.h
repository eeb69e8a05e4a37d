/* Picture resize, copy and fused resize-and-convert between descriptors. */
#ifndef QORVCMN_SIMGP_RSZ_H
#define QORVCMN_SIMGP_RSZ_H

#include <stdint.h>

#include "qorvcmn/scmn_api.h"
#include "qorvcmn/simgp_dbuf.h"

SCMN_BEGIN_DECLS

SCMN_API extern const uint8_t simgp_tbl_rsz_weight[256];

SCMN_API int simgp_rsz(const sthmbc_dbuf *source, sthmbc_dbuf *destination);
SCMN_API int simgp_cpy(const sthmbc_dbuf *source, sthmbc_dbuf *destination);
SCMN_API int simgp_rsz_csc(const sthmbc_dbuf *source, sthmbc_dbuf *destination);

/* Plane copy in 8-byte moves. A line length that is a multiple of 8 needs an
 * even line count; any other line length needs at least 16 bytes. */
SCMN_API void simgp_cpy_ddd(const void *src, int line_bytes, int lines, int src_pitch,
                            int dst_pitch, void *dst);

/* Resize workers; a step word is (step << 3) | shift. */
#define SIMGP_RSZ_ARGS                                                                           \
  const uint8_t *src, int src_pitch, int dst_width, int dst_height, int dst_pitch, uint8_t *dst, \
      uint32_t xword, uint32_t yword
SCMN_API void simgp_rsz_8b(SIMGP_RSZ_ARGS);
SCMN_API void simgp_rsz_8b8b(SIMGP_RSZ_ARGS);
SCMN_API void simgp_rsz_5b6b5b(SIMGP_RSZ_ARGS);
SCMN_API void simgp_rsz_8b8b8b(SIMGP_RSZ_ARGS);
SCMN_API void simgp_rsz_8b8b8b8b(SIMGP_RSZ_ARGS);

/* Source planes, widths, heights, pitches; destination widths, heights,
 * pitches, planes. */
#define SIMGP_RSZ_CSC_ARGS                                                           \
  uint8_t *const *src_plane, const int32_t *src_width, const int32_t *src_height,    \
      const int32_t *src_pitch, const int32_t *dst_width, const int32_t *dst_height, \
      const int32_t *dst_pitch, uint8_t *const *dst_plane
SCMN_API void simgp_rsz_csc_yuv420_to_rgb565(SIMGP_RSZ_CSC_ARGS);
SCMN_API void simgp_rsz_csc_t64x32_to_rgb565(SIMGP_RSZ_CSC_ARGS);

SCMN_END_DECLS

#endif
