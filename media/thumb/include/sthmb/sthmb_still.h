/* Still-image decoders behind the dispatcher: the adapters (exported) and
 * what the adapters require of the JPEG, BMP/WBMP, PNG/APNG and GIF decoders.
 *
 * As with the video decoders, a decoder serves the adapters once it is linked
 * in (sthmb_piece.h); a format whose decoder is not answers -100 (as a failed
 * init would). */
#ifndef STHMB_STHMB_STILL_H
#define STHMB_STHMB_STILL_H

#include <stdint.h>

#include "sthmb/sthmb_codec.h"

STHMB_BEGIN_DECLS

/* Adapter handle tags. */
#define STHMB_TAG_JPTD 0x4A505444u
#define STHMB_TAG_BMTD 0x424D5444u
#define STHMB_TAG_PNTD 0x504E5444u
#define STHMB_TAG_GFTD 0x47465444u

STHMB_API void *sjpgtd_create(int mode, int *err);
STHMB_API int sjpgtd_decode(void *handle, const bitb *picture, sthmbcd_info *info, sthmbc_dbuf *dst,
                            sthmbcd_out *out);
STHMB_API void sjpgtd_delete(void *handle);
STHMB_API int sjpgtd_get_cs(const bitb *picture, int *format);

STHMB_API void *sbmptd_create(int mode, int *err);
STHMB_API int sbmptd_decode(void *handle, const bitb *picture, sthmbcd_info *info, sthmbc_dbuf *dst,
                            sthmbcd_out *out);
STHMB_API void sbmptd_delete(void *handle);
STHMB_API int sbmptd_get_cs(const bitb *picture, int *format);

STHMB_API void *spngtd_create(int mode, int *err);
STHMB_API int spngtd_decode(void *handle, const bitb *picture, sthmbcd_info *info, sthmbc_dbuf *dst,
                            sthmbcd_out *out);
STHMB_API void spngtd_delete(void *handle);
STHMB_API int spngtd_get_cs(const bitb *picture, int *format);

STHMB_API void *sgiftd_create(int mode, int *err);
STHMB_API int sgiftd_decode(void *handle, const bitb *picture, sthmbcd_info *info, sthmbc_dbuf *dst,
                            sthmbcd_out *out);
STHMB_API void sgiftd_delete(void *handle);

/* Source record every decoder's create takes: the picture, then a zero word. */
typedef struct sthmb_still_src {
  bitb picture;
  int32_t zero;
} sthmb_still_src;

/* Result record of JPEG, BMP and PNG decode: done (non-zero once a picture
 * was written), width, height written, source bytes consumed. GIF writes
 * only the first word. */
typedef struct sthmb_still_result {
  int32_t done;
  int32_t width;
  int32_t height;
  int32_t consumed;
} sthmb_still_result;

typedef struct sjpgd_info {
  int32_t width;
  int32_t height;
  int32_t format; /* simgp_cs of the decoded picture */
  int32_t progressive;
  void *app; /* first application segment record, or null */
} sjpgd_info;

typedef struct sbmpd_info {
  int32_t width;
  int32_t height; /* negative for a top-down picture */
  int32_t format;
  int32_t compression;
  int32_t bits;
} sbmpd_info;

typedef struct spngd_frame {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t delay_num;
  int32_t delay_den;
  int32_t dispose;
  int32_t blend;
} spngd_frame;

typedef struct spngd_info {
  int32_t format;
  int32_t depth;
  uint32_t flags;
  int32_t background[3];
  uint8_t trns[255];
  int32_t frame_count;
  spngd_frame frames[32];
} spngd_info;

#define SGIFD_INFO_WORDS 71
typedef struct sgifd_info {
  int32_t word[SGIFD_INFO_WORDS]; /* 0 format, 2 and 3 screen size, 4 image count */
} sgifd_info;

/* The decoders. init returns 0 when ready; deinit follows every decode
 * attempt that passed init. Their ready state is a reference count
 * (sthmb_initref below), so one caller's deinit never breaks another's
 * create. */
int sjpg_init(void);
void sjpg_deinit(void);
void *sjpgd_create(const sthmb_still_src *src, sjpgd_info *info, int *err);
int sjpgd_decode(void *handle, sthmbc_dbuf *dst, sthmb_still_result *result);
void sjpgd_delete(void *handle);

int sbmp_init(void *a, void *b, void *c, void *d);
void sbmp_deinit(void);
void *sbmpd_create(const sthmb_still_src *src, sbmpd_info *info, int *err);
int sbmpd_decode(void *handle, sthmbc_dbuf *dst, sthmb_still_result *result);
void sbmpd_delete(void *handle);

int spng_init(void);
void spng_deinit(void);
void *spngd_create(const sthmb_still_src *src, spngd_info *info, int *err);
int spngd_decode(void *handle, int index, sthmbc_dbuf *dst, sthmb_still_result *result);
void spngd_delete(void *handle);

int sgif_init(void *a, void *b, void *c, void *d);
void *sgif_deinit(void *arg);
void *sgifd_create(const bitb *src, sgifd_info *info, int *err);
int sgifd_decode(void *handle, int index, sthmbc_dbuf *dst, int *done);
void sgifd_delete(void *handle);

/* A process-wide ready count for a decoder family. up: count + 1; down:
 * count - 1, never below zero; held: non-zero while the count is above 0. */
typedef struct sthmb_initref {
  int32_t count;
} sthmb_initref;

void sthmb_initref_up(sthmb_initref *ref);
void sthmb_initref_down(sthmb_initref *ref);
int sthmb_initref_held(const sthmb_initref *ref);

STHMB_END_DECLS

#endif
