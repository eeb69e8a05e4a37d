/* Quarter turns and mirroring, alone or with resize or chroma reduction. */
#ifndef QORVCMN_SIMGP_ROT_H
#define QORVCMN_SIMGP_ROT_H

#include <stdint.h>

#include "qorvcmn/scmn_api.h"
#include "qorvcmn/simgp_dbuf.h"
#include "qorvcmn/simgp_rsz.h"

/* Turns and mirrors pictures at two levels. The three functions on descriptors take a rotation
   code and return a result, while the plane workers take raw pointers, sizes and pitches and
   return nothing, so they cannot report a failure. The worker tables group functions of one
   signature, with as many slots as there are rotation codes. */
SCMN_BEGIN_DECLS

enum {
  /* The tables below have six slots for codes 0 to 5, so a code used as an index must be checked
     against that range first. */
  SIMGP_ROT_NONE = 0,
  SIMGP_ROT_90L = 1,
  SIMGP_ROT_90R = 2,
  /* Equals both mirrors applied one after the other; like them it keeps width and height, while a
     quarter turn swaps them. */
  SIMGP_ROT_180 = 3,
  SIMGP_ROT_HORI = 4, /* mirror left to right */
  SIMGP_ROT_VERT = 5  /* mirror top to bottom */
};

/* (source plane, source width, source height, source pitch, destination pitch, destination plane)
 */
typedef void (*simgp_fn_plane)(const void *src, int width, int height, int src_pitch, int dst_pitch,
                               void *dst);
/* Unlike the plane and chroma workers, which are given the source size, these take the destination
   size and a step word for each axis. */
typedef void (*simgp_fn_rsz)(SIMGP_RSZ_ARGS);
typedef void (*simgp_fn_chroma)(const uint8_t *src, int width, int height, int src_pitch,
                                int dst_pitch, uint8_t *dst);

SCMN_API extern const simgp_fn_plane simgp_tbl_fn_rot_8b[6];
SCMN_API extern const simgp_fn_plane simgp_tbl_fn_rot_16b[6];
SCMN_API extern const simgp_fn_rsz simgp_tbl_fn_rsz_8b_rot[6];
SCMN_API extern const simgp_fn_rsz simgp_tbl_fn_rsz_8b8b_rot[6];
SCMN_API extern const simgp_fn_chroma simgp_tbl_fn_csc_1x2_to_1x1_rot[6];

SCMN_API int simgp_rot(const sthmbc_dbuf *source, int rotation, sthmbc_dbuf *destination);
SCMN_API int simgp_rsz_rot(const sthmbc_dbuf *source, int rotation, sthmbc_dbuf *destination);
SCMN_API int simgp_csc_rot(const sthmbc_dbuf *source, int rotation, sthmbc_dbuf *destination);

/* Sizes are those of the source, so after a quarter turn a destination line holds height pixels:
   640 x 480 at 16 bits becomes 480 x 640 and needs a destination pitch of at least 960 bytes. */
#define SIMGP_ROT_ARGS \
  const void *src, int width, int height, int src_pitch, int dst_pitch, void *dst
SCMN_API void simgp_rot_8b_90l(SIMGP_ROT_ARGS);
SCMN_API void simgp_rot_8b_90r(SIMGP_ROT_ARGS);
SCMN_API void simgp_rot_8b_180(SIMGP_ROT_ARGS);
SCMN_API void simgp_rot_8b_hori(SIMGP_ROT_ARGS);
SCMN_API void simgp_rot_8b_vert(SIMGP_ROT_ARGS);
SCMN_API void simgp_rot_16b_90l(SIMGP_ROT_ARGS);
SCMN_API void simgp_rot_16b_90r(SIMGP_ROT_ARGS);
SCMN_API void simgp_rot_16b_180(SIMGP_ROT_ARGS);
SCMN_API void simgp_rot_16b_hori(SIMGP_ROT_ARGS);
SCMN_API void simgp_rot_16b_vert(SIMGP_ROT_ARGS);

SCMN_API void simgp_rsz_8b_rot_90l(SIMGP_RSZ_ARGS);
SCMN_API void simgp_rsz_8b_rot_90r(SIMGP_RSZ_ARGS);
SCMN_API void simgp_rsz_8b_rot_180(SIMGP_RSZ_ARGS);
SCMN_API void simgp_rsz_8b8b_rot_90l(SIMGP_RSZ_ARGS);
SCMN_API void simgp_rsz_8b8b_rot_90r(SIMGP_RSZ_ARGS);
SCMN_API void simgp_rsz_8b8b_rot_180(SIMGP_RSZ_ARGS);

SCMN_API void simgp_csc_1x2_to_1x1_rot_90l(const uint8_t *src, int width, int height, int src_pitch,
                                           int dst_pitch, uint8_t *dst);
SCMN_API void simgp_csc_1x2_to_1x1_rot_90r(const uint8_t *src, int width, int height, int src_pitch,
                                           int dst_pitch, uint8_t *dst);

/* Destination (n - 1 - k, j) = source (2j, 2k) for k < n, j < m. */
SCMN_API void simgp_rsz_8b_rot_90r_quarter(const uint8_t *src, int src_pitch, int n, int m,
                                           int dst_pitch, uint8_t *dst);

SCMN_END_DECLS

#endif
