/* What the video key-frame decoders share: result codes, the argument
 * checks of decode, length-record framing, the macroblock work block, the
 * frame view handed to the resizer and the result record. */
#ifndef SVDT_SVDT_CONV_H
#define SVDT_SVDT_CONV_H

#include <stddef.h>
#include <stdint.h>

#include "sthmb/sthmb_codec.h"

STHMB_BEGIN_DECLS

enum {
  SVDT_OK = 0,
  SVDT_ERR_ARG = -1,         /* null or foreign handle, no data, count 0 or less, no request */
  SVDT_ERR_MEMORY = -2,      /* (re)allocating the frame buffer or a size-dependent store */
  SVDT_ERR_UNSUPPORTED = -3, /* a feature the decoder does not support */
  SVDT_ERR_SYNTAX = -6,      /* syntax, range, a picture that is not intra, data ending in a unit */
  SVDT_ERR_SHORT = -7,       /* no complete picture, or a length record that does not fit */
  SVDT_ERR_LENGTH = -100     /* a length prefix of zero or with its top bit set */
};

/* Checks decode's arguments other than the handle; on success *data and
 * *len give the access unit (len = low 32 bits of its length, above 0). */
STHMB_HIDDEN int svdt_check_args(const bitb *au, const sthmbcd_info *info, const uint8_t **data,
                                 int32_t *len);

/* The length record at p with remain bytes left: 0 with *rec, *rec_len and
 * *step (prefix + record); -7 for fewer than 5 bytes or a record that does
 * not fit; -100 for a length of 0 or with its top bit set. */
STHMB_HIDDEN int svdt_next_record(const uint8_t *p, int32_t remain, const uint8_t **rec,
                                  int32_t *rec_len, int32_t *step);

/* The coefficients of one macroblock: 16 x 24 values, luma blocks 0-3 in
 * the top 16 rows (0 and 1 side by side), Cb at rows 16-23 columns 0-7, Cr
 * at columns 8-15; every 8x8 block has a row pitch of 16. Then per-block
 * counts and flags and the macroblock's position, quantiser, type and
 * coded-block pattern. */
typedef struct svdt_mb {
  int16_t coef[24 * 16];
  uint8_t count[6];
  uint8_t dc_only[6];
  int32_t mb_x, mb_y, mb_index;
  int32_t quant, type, cbp;
} svdt_mb;

/* Zero-filled, 32-byte aligned; NULL when memory is exhausted. */
STHMB_HIDDEN svdt_mb *svdt_mb_alloc(void);
STHMB_HIDDEN void svdt_mb_free(svdt_mb *mb);

/* A decoder's handle block and its work block, both zero-filled and 32-byte
 * aligned; 0, or -2 with both null when memory is exhausted. */
STHMB_HIDDEN int svdt_handle_alloc(size_t handle_size, size_t work_size, void **handle,
                                   void **work);
/* Clears the three planes (pictures whose data end early show no stale
 * memory). */
STHMB_HIDDEN void svdt_frame_clear(const sthmbc_frmbuf *frame);

/* The same, for a frame of mb_w x mb_count / mb_w macroblocks, done when a
 * picture is complete: the macroblocks not written since the frame was
 * allocated (written[i] 0; the decoder sets it as it writes macroblock i)
 * are cleared and noted as written. A picture shows what a new frame
 * cleared whole would show, without the frame being written twice. */
STHMB_HIDDEN void svdt_frame_clear_unwritten(const sthmbc_frmbuf *frame, uint8_t *written, int mb_w,
                                             int mb_count);

/* The view of a frame buffer as planar 4:2:0 of width x height (chroma
 * halved), with the buffer's pitches and allocated rows; owns nothing. */
STHMB_HIDDEN void svdt_frame_view(const sthmbc_frmbuf *frame, int width, int height,
                                  sthmbc_dbuf *view);

/* Hands a decoded picture on: to sthmbcd_rsz when dst is given, then the
 * frame size and 1 into the result record when that is given. */
STHMB_HIDDEN void svdt_deliver(const sthmbc_frmbuf *frame, int width, int height,
                               sthmbcd_info *info, sthmbc_dbuf *dst, sthmbcd_out *out);

/* The same with a view of view_w x view_h and out_w x out_h reported. */
STHMB_HIDDEN void svdt_deliver_as(const sthmbc_frmbuf *frame, int view_w, int view_h, int out_w,
                                  int out_h, sthmbcd_info *info, sthmbc_dbuf *dst,
                                  sthmbcd_out *out);

STHMB_END_DECLS

#endif
