/* Rows a still-image decoder writes into plane 0 of its destination: one
 * row after the other, each starting at the descriptor's pitch from the one
 * before; the bytes between a row's end and the next row's start are never
 * written. Inline, so every decoder's objects carry their own copy. */
#ifndef STHMB_STHMB_ROWS_H
#define STHMB_STHMB_ROWS_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "qorvcmn/scmn_irsz.h"
#include "qorvcmn/simgp_dbuf.h"
#include "sthmb/sthmb_api.h"

STHMB_BEGIN_DECLS

/* Largest staging picture sthmb_rsz_out_create allocates. */
#define STHMB_ROWS_STAGE_LIMIT ((int64_t)64 << 20)

/* Pitch of plane 0 for rows of row_bytes bytes; 0 when the descriptor's
 * pitch is shorter than one row (the destination is refused). */
static inline int32_t sthmb_row_pitch(const sthmbc_dbuf *dst, int64_t row_bytes) {
  return row_bytes > 0 && dst->pitch[0] >= row_bytes ? dst->pitch[0] : 0;
}

/* The incremental resizer writing plane 0 of a destination at its pitch.
 * The resizer counts pitches in pixels: a pitch of whole pixels goes to it
 * directly, any other through a staging picture of packed rows that
 * sthmb_rsz_out_finish copies out. */
typedef struct sthmb_rsz_out {
  ScmnIrsz *rsz;
  uint8_t *stage; /* packed staging rows, or NULL */
  uint8_t *dst;
  int32_t pitch;
  int32_t row_bytes;
  int32_t rows;
} sthmb_rsz_out;

/* param: the resizer's parameters with the destination's width, height and
 * plane 0 (its pitch is set here); bpp: bytes per destination pixel. 0, or
 * -1 when the resizer or the staging picture cannot be made. */
static inline int sthmb_rsz_out_create(sthmb_rsz_out *o, ScmnIrszParam param, int32_t pitch,
                                       int32_t bpp) {
  int64_t row_bytes = (int64_t)param.dst_width * bpp, bytes = row_bytes * param.dst_height;
  int err = 0;
  memset(o, 0, sizeof *o);
  o->dst = param.dst;
  o->pitch = pitch;
  o->row_bytes = (int32_t)row_bytes;
  o->rows = param.dst_height;
  param.dst_pitch = param.dst_width;
  if (pitch % bpp == 0) {
    param.dst_pitch = pitch / bpp;
  } else {
    if (bytes <= 0 || bytes > STHMB_ROWS_STAGE_LIMIT) return -1;
    o->stage = (uint8_t *)malloc((size_t)bytes);
    if (o->stage == NULL) return -1;
    param.dst = o->stage;
  }
  o->rsz = scmn_irsz_create(&param, &err);
  if (o->rsz == NULL) {
    free(o->stage);
    o->stage = NULL;
    return -1;
  }
  return 0;
}

/* Copies the staged rows (if any) to the destination. */
static inline void sthmb_rsz_out_finish(sthmb_rsz_out *o) {
  int32_t y;
  if (o->stage == NULL) return;
  for (y = 0; y < o->rows; ++y)
    memcpy(o->dst + (int64_t)y * o->pitch, o->stage + (int64_t)y * o->row_bytes,
           (size_t)o->row_bytes);
}

static inline void sthmb_rsz_out_delete(sthmb_rsz_out *o) {
  scmn_irsz_delete(o->rsz);
  free(o->stage);
  o->rsz = NULL;
  o->stage = NULL;
}

STHMB_END_DECLS

#endif
