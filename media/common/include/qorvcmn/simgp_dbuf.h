/* Image descriptor and colour-format codes. */
#ifndef QORVCMN_SIMGP_DBUF_H
#define QORVCMN_SIMGP_DBUF_H

#include <stdint.h>

#include "qorvcmn/scmn_api.h"

SCMN_BEGIN_DECLS

typedef enum simgp_cs {
  SIMGP_CS_YUV400 = 0,
  SIMGP_CS_YUV420 = 1,
  SIMGP_CS_YUV422N = 2,
  SIMGP_CS_YUV444 = 3,
  SIMGP_CS_YV12 = 4,
  SIMGP_CS_YV16 = 5,
  SIMGP_CS_NV12 = 6,
  SIMGP_CS_NV21 = 7,
  SIMGP_CS_YUV422W = 8,
  SIMGP_CS_T64X32 = 11,
  SIMGP_CS_UYVY = 100,
  SIMGP_CS_YUYV = 101,
  SIMGP_CS_YA88 = 110,
  SIMGP_CS_RGB565 = 200,
  SIMGP_CS_BGR565 = 201,
  SIMGP_CS_RGB555 = 210,
  SIMGP_CS_RGB888 = 400,
  SIMGP_CS_BGR888 = 401,
  SIMGP_CS_RGBA8888 = 500,
  SIMGP_CS_BGRA8888 = 501,
  SIMGP_CS_ARGB8888 = 502
} simgp_cs;

/* Results of the picture operations. */
enum {
  SIMGP_OK = 0,
  SIMGP_ERR_FORMAT = -1, /* formats equal (conversion) or different (resize, copy, turn) */
  SIMGP_ERR_MEMORY = -2,
  SIMGP_ERR_UNSUPPORTED = -3, /* format, pair or rotation code not offered */
  SIMGP_ERR_SIZE = -5         /* a width or height of 0 or less where one is divided by */
};

/* Owned by the caller, as are the planes. Widths are in samples (sample
 * pairs for an interleaved chroma plane), pitches in bytes. */
typedef struct sthmbc_dbuf {
  int32_t width[4];
  int32_t height[4];
  int32_t pitch[4];
  int32_t rows[4];
  uint8_t *plane[4];
  uint32_t reserved[4];
  int32_t format;
  uint32_t reserved2[3];
} sthmbc_dbuf;

SCMN_END_DECLS

#endif
