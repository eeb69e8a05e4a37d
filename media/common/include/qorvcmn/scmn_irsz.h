/* Incremental bilinear resizer: the whole source at once or strip by strip. */
#ifndef QORVCMN_SCMN_IRSZ_H
#define QORVCMN_SCMN_IRSZ_H

#include <stdint.h>

#include "qorvcmn/scmn_api.h"

SCMN_BEGIN_DECLS

enum {
  SCMN_IRSZ_8B = 20,
  SCMN_IRSZ_8B8B8B = 21,
  SCMN_IRSZ_8B8B8B_5B6B5B = 23,
  SCMN_IRSZ_5B6B5B = 25,
  SCMN_IRSZ_8B8B8B8B = 29
};

enum { SCMN_IRSZ_FULL = 10, SCMN_IRSZ_LINE = 11 };

enum {
  SCMN_IRSZ_OK = 0,
  SCMN_IRSZ_ERR_MODE = -2,
  SCMN_IRSZ_ERR_MEMORY = -3,
  SCMN_IRSZ_ERR_FORMAT = -4,
  SCMN_IRSZ_ERR_SIZE = -5 /* a width, height or strip height of 0 or less */
};

/* Field order is fixed; the destination pointer is pointer-sized. */
typedef struct ScmnIrszParam {
  int32_t format;
  int32_t mode;
  int32_t src_width;
  int32_t src_height;
  int32_t src_pitch; /* pixels */
  int32_t lines_per_strip;
  int32_t dst_width;
  int32_t dst_height;
  int32_t dst_pitch; /* pixels */
  uint8_t *dst;
} ScmnIrszParam;

typedef struct ScmnIrsz ScmnIrsz;

/* Weights of the four neighbours for horizontal eighth fx and vertical eighth
 * fy at offset fx * 32 + fy * 4: upper-left, upper-right, lower-left, lower-right. */
SCMN_API extern const uint8_t tbl_rsz_weight[256];

SCMN_API ScmnIrsz *scmn_irsz_create(const ScmnIrszParam *param, int *error);
SCMN_API int scmn_irsz(ScmnIrsz *handle, const void *source, int first_line, int line_count);
SCMN_API void scmn_irsz_delete(ScmnIrsz *handle);

SCMN_API int scmn_irsz8b(ScmnIrsz *handle, const void *source, int first_line, int line_count);
SCMN_API int scmn_irsz8b8b8b(ScmnIrsz *handle, const void *source, int first_line, int line_count);
SCMN_API int scmn_irsz8b8b8b_5b6b5b(ScmnIrsz *handle, const void *source, int first_line,
                                    int line_count);
SCMN_API int scmn_irsz5b6b5b(ScmnIrsz *handle, const void *source, int first_line, int line_count);
SCMN_API int scmn_irsz8b8b8b8b(ScmnIrsz *handle, const void *source, int first_line,
                               int line_count);

/* Whole-picture workers. A step word is (step << 3) | shift. Line sizes are in
 * bytes, except for the 5-6-5 worker, which takes both in pixels. */
SCMN_API void scmn_irsz8b_full(const uint8_t *src, int src_line, int dst_width, int dst_height,
                               int dst_line, uint8_t *dst, uint32_t xword, uint32_t yword);
SCMN_API void scmn_irsz8b8b8b_full(const uint8_t *src, int src_line, int dst_width, int dst_height,
                                   int dst_line, uint8_t *dst, uint32_t xword, uint32_t yword);
SCMN_API void scmn_irsz8b8b8b_5b6b5b_full(const uint8_t *src, int src_line, int dst_width,
                                          int dst_height, int dst_line, uint8_t *dst,
                                          uint32_t xword, uint32_t yword);
SCMN_API void scmn_irsz5b6b5b_full(const uint8_t *src, int src_line_pixels, int dst_width,
                                   int dst_height, int dst_line_pixels, uint8_t *dst,
                                   uint32_t xword, uint32_t yword);
SCMN_API void scmn_irsz8b8b8b8b_full(const uint8_t *src, int src_line, int dst_width,
                                     int dst_height, int dst_line, uint8_t *dst, uint32_t xword,
                                     uint32_t yword);

/* One output line from the pair {upper, lower}; `weights` points at the row
 * of the vertical eighth in tbl_rsz_weight. */
SCMN_API void scmn_irsz8b_line(const uint8_t *const *pair, const uint8_t *weights, int dst_width,
                               int xshift, int xdec, uint32_t xstep, uint8_t *out);
SCMN_API void scmn_irsz8b8b8b_line(const uint8_t *const *pair, const uint8_t *weights,
                                   int dst_width, int xshift, int xdec, uint32_t xstep,
                                   uint8_t *out);
SCMN_API void scmn_irsz8b8b8b_5b6b5b_line(const uint8_t *const *pair, const uint8_t *weights,
                                          int dst_width, int xshift, int xdec, uint32_t xstep,
                                          uint8_t *out);
SCMN_API void scmn_irsz5b6b5b_line(const uint8_t *const *pair, const uint8_t *weights,
                                   int dst_width, int xshift, int xdec, uint32_t xstep,
                                   uint8_t *out);
SCMN_API void scmn_irsz8b8b8b8b_line(const uint8_t *const *pair, const uint8_t *weights,
                                     int dst_width, int xshift, int xdec, uint32_t xstep,
                                     uint8_t *out);

SCMN_END_DECLS

#endif
