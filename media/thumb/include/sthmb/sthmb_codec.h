/* The codec dispatcher: the decoder slot table, the decode request and result,
 * a video decoder's 4:2:0 frame buffer, output placement and the allocation of
 * intermediate image descriptors. */
#ifndef STHMB_STHMB_CODEC_H
#define STHMB_STHMB_CODEC_H

#include <stdint.h>

#include "qorvcmn/simgp_dbuf.h"
#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

/* Placement flags: bits 0-15 of the request's flags. */
enum {
  STHMBCD_CROP = 0x2,       /* with STHMBCD_FIT: crop to the destination's aspect, fill it */
  STHMBCD_FIT = 0x4,        /* keep the aspect ratio inside the destination */
  STHMBCD_TOP = 0x100,      /* fit, letterboxed */
  STHMBCD_BOTTOM = 0x400,   /* when TOP is clear */
  STHMBCD_LEFT = 0x800,     /* fit, pillarboxed */
  STHMBCD_RIGHT = 0x2000,   /* when LEFT is clear */
  STHMBCD_COMPACT = 0x4000, /* with FIT: becomes 0x4904, written packed at the start */
  STHMBCD_COMPACT_FLAGS = 0x4904
};

/* Native format that means: ask get_cs for this picture. */
#define STHMBCD_CS_ASK 1000

/* Decode request. Display sizes of 0 or less mean no crop. */
typedef struct sthmbcd_info {
  int32_t display_width;
  int32_t display_height;
  int32_t flags;  /* placement flags; the placement may rewrite them */
  int32_t dither; /* 0 or 1 */
} sthmbcd_info;

/* Decode result: decoders write the first three words, placement the rest. */
typedef struct sthmbcd_out {
  int32_t frame_width;
  int32_t frame_height;
  int32_t word; /* video decoders: 1; still images: the decoded colour format */
  int32_t placed_width;
  int32_t placed_height;
  int32_t x;
  int32_t y;
} sthmbcd_out;

/* Twelve words: three 32-byte aligned blocks, the plane pointers (equal to
 * the blocks), pitches and sizes. All zero when not allocated. */
typedef struct sthmbc_frmbuf {
  void *y_block;
  void *u_block;
  void *v_block;
  uint8_t *y;
  uint8_t *u;
  uint8_t *v;
  int32_t luma_pitch;
  int32_t chroma_pitch;
  int32_t luma_width;
  int32_t luma_height;
  int32_t chroma_width;
  int32_t chroma_height;
} sthmbc_frmbuf;

/* The entry points every decoder offers and the dispatcher binds. */
typedef void *(*sthmbc_create_fn)(int mode, int *err);
typedef int (*sthmbc_decode_fn)(void *handle, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst,
                                sthmbcd_out *out);
typedef void (*sthmbc_delete_fn)(void *handle);
typedef int (*sthmbc_alloc_fn)(int width, int height, int format, sthmbc_dbuf *buf);
typedef void (*sthmbc_free_fn)(sthmbc_dbuf *buf);
typedef int (*sthmbc_get_cs_fn)(const bitb *au, int *format);

/* One slot of the binding table. */
typedef struct sthmbc_codec {
  sthmbc_create_fn create;
  sthmbc_decode_fn decode;
  sthmbc_delete_fn del;
  sthmbc_alloc_fn alloc;
  sthmbc_free_fn free;
  sthmbc_get_cs_fn get_cs; /* or null */
  int32_t native;          /* simgp_cs, or STHMBCD_CS_ASK */
} sthmbc_codec;

/* The dispatcher object ("THMD"); private to the library. */
typedef struct sthmbcd sthmbcd;

/* err: 0; -1 identifier not served; -2 no memory; -3 no decoder built in for
 * that identifier; else the decoder's create code. */
STHMB_API sthmbcd *sthmbcd_create(int codec, int mode, int *err);
STHMB_API int sthmbcd_decode(sthmbcd *cd, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst,
                             sthmbcd_out *out);
STHMB_API void sthmbcd_delete(sthmbcd *cd);

/* Crops a YUV420 frame view to the display size and places it into dst by
 * the flags; frame and info may be modified; out may be null. Returns 0. */
STHMB_API int sthmbcd_rsz(sthmbc_dbuf *frame, sthmbcd_info *info, sthmbc_dbuf *dst,
                          sthmbcd_out *out);

/* 0, or -1 when a block cannot be had (everything left zero). */
STHMB_API int sthmbc_frmbuf_alloc(sthmbc_frmbuf *frame, int width, int height);
/* Frees and zeroes; a zeroed or freed record is left alone. */
STHMB_API void sthmbc_frmbuf_free(sthmbc_frmbuf *frame);

/* 0, -2 no memory, -100 format not handled (descriptor untouched). */
STHMB_API int sthmbc_dbuf_alloc_rgb(int width, int height, int format, sthmbc_dbuf *buf);
STHMB_API int sthmbc_dbuf_alloc_yuv(int width, int height, int format, sthmbc_dbuf *buf);
STHMB_API void sthmbc_dbuf_free(sthmbc_dbuf *buf);

/* Header in front of a DivX 3 or WMV7 frame: width, height (16-bit BE),
 * frame bytes (32-bit BE); WMV8 puts the 4 sequence-header bytes before the
 * length. */
#define STHMBCD_SZHDR_LEN 8
#define STHMBCD_SZHDR_WMV8_LEN 12

STHMB_END_DECLS

#endif
