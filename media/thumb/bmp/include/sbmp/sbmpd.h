/* The BMP and WBMP decoder's own entry points besides the ones the adapter
 * binds (sthmb/sthmb_still.h): platform hooks, the decode body and the
 * resize-on-decode sampler for 16-bit 5-6-5, 24-bit and 32-bit rows. */
#ifndef SBMP_SBMPD_H
#define SBMP_SBMPD_H

#include <stdint.h>

#include "qorvcmn/simgp_dbuf.h"
#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_still.h"

STHMB_BEGIN_DECLS

/* Handle tag: the characters "DPMB" in memory order. */
#define SBMPD_TAG 0x424D5044u

/* Results besides 0. */
enum {
  SBMPD_ERR_MEMORY = -2,
  SBMPD_ERR_UNSUPPORTED = -3,
  SBMPD_ERR_HANDLE = -4,
  SBMPD_ERR_COMPRESSION = -5,
  SBMPD_ERR_FORMAT = -8
};

STHMB_API int sbmp_platform_init(int *err);
STHMB_API void sbmp_platform_deinit(void);
STHMB_API int sbmpd_platform_init(void *handle, int *err);
STHMB_API void sbmpd_platform_deinit(void);
STHMB_API int sbmpd_dec(void *handle, sthmbc_dbuf *dst, sthmb_still_result *result);

/* Resize-on-decode: creation parameters, nine words in this order. */
typedef struct sbmpd_rsz_param {
  int32_t mode; /* 1-12 */
  int32_t src_width;
  int32_t src_height;
  int32_t src_pitch; /* not used */
  int32_t dst_width;
  int32_t dst_height;
  int32_t dst_pitch; /* pixels */
  int32_t bits;      /* of the source: 16, 24 or 32 */
  int32_t padding;   /* bytes after each source row */
} sbmpd_rsz_param;

/* Modes: source kind and destination format. */
enum {
  SBMPD_RSZ_24_RGB888 = 1,
  SBMPD_RSZ_24_BGR888,
  SBMPD_RSZ_24_RGB565,
  SBMPD_RSZ_24_RGBA8888,
  SBMPD_RSZ_16_RGB888,
  SBMPD_RSZ_16_BGR888,
  SBMPD_RSZ_16_RGB565,
  SBMPD_RSZ_16_RGBA8888,
  SBMPD_RSZ_32_RGBA8888,
  SBMPD_RSZ_32_RGB888,
  SBMPD_RSZ_32_BGR888,
  SBMPD_RSZ_32_RGB565
};

typedef struct sbmpd_rsz_t sbmpd_rsz_t;

/* Same weights as the incremental resizer's table; inside the library only. */
extern const uint8_t tbl_bmp_rsz_weight[256];

/* NULL when memory runs out or a size is below 1. */
STHMB_API sbmpd_rsz_t *sbmpd_rsz_create(const sbmpd_rsz_param *param);
/* source: the first byte of the file's pixel data, bottom-up rows with their
 * padding, all of it readable; destination: rows dst_pitch pixels apart (the
 * decoder itself places them at its destination's pitch in bytes). 0, or -3
 * for a mode outside 1-12. */
STHMB_API int sbmpd_rsz(sbmpd_rsz_t *handle, const uint8_t *source, uint8_t *destination);
STHMB_API void sbmpd_rsz_delete(sbmpd_rsz_t *handle);

STHMB_END_DECLS

#endif
