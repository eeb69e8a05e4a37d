/* The context behind a thumbnail handle and the four format functions bound
 * at open. Private to the library; the per-format glue includes it. */
#ifndef STHMB_STHMB_CTX_H
#define STHMB_STHMB_CTX_H

#include <stdint.h>

#include "sthmb/sthmb.h"

STHMB_BEGIN_DECLS

#define STHMB_TAG_THMB 0x54484D42u
#define STHMB_STREAM_SLOTS 12

typedef int (*sthmb_fmt_open_fn)(sthmb_ctx *ctx, sthmb_details *details);
typedef void (*sthmb_fmt_close_fn)(sthmb_ctx *ctx);
typedef int (*sthmb_fmt_extract_fn)(sthmb_ctx *ctx, const sthmb_req *req, bitb *au,
                                    int64_t *actual);
typedef void (*sthmb_fmt_release_fn)(sthmb_ctx *ctx, bitb *au);

/* Source kinds. */
enum { STHMB_SRC_TABLE = 0, STHMB_SRC_PATH = 1, STHMB_SRC_MEMORY = 2 };

struct sthmb_ctx {
  uint32_t tag; /* "THMB" */
  sthmb_ctx *self;
  void *reader;                      /* container or audio reader */
  void *streams[STHMB_STREAM_SLOTS]; /* opened lazily, by video entry */
  int32_t seek;                      /* non-zero with a usable index */
  sthmb_fmt_open_fn open;
  sthmb_fmt_close_fn close;
  sthmb_fmt_extract_fn extract;
  sthmb_fmt_release_fn release;
  mfal_ops io;
  sthmb_details details;
  int32_t vmap[STHMB_MAX_VIDEO]; /* video entry -> reader stream */
  int32_t amap[STHMB_MAX_AUDIO]; /* audio entry -> reader stream */
  int32_t source;
  void *handle; /* opened at open, kept until close */
  bitb picture; /* whole picture file of a still image */
};

/* The format functions of each file type, named sthmb_<word>_open, _close,
 * _extract and _release (words: mp123 flac aac amr wav jpg bmp png gif; avi
 * mp4 wmf flv mkv ogg). A type whose glue is not linked in (sthmb_piece.h)
 * is refused at open with STHMB_ERR_UNSUPPORTED. */
#define STHMB_DECLARE_FORMAT(word)                                                     \
  int sthmb_##word##_open(sthmb_ctx *ctx, sthmb_details *details);                     \
  STHMB_API void sthmb_##word##_close(sthmb_ctx *ctx);                                 \
  STHMB_API int sthmb_##word##_extract(sthmb_ctx *ctx, const sthmb_req *req, bitb *au, \
                                       int64_t *actual);                               \
  STHMB_API void sthmb_##word##_release(sthmb_ctx *ctx, bitb *au)

STHMB_DECLARE_FORMAT(mp123);
STHMB_DECLARE_FORMAT(flac);
STHMB_DECLARE_FORMAT(aac);
STHMB_DECLARE_FORMAT(amr);
STHMB_DECLARE_FORMAT(wav);
STHMB_DECLARE_FORMAT(jpg);
STHMB_DECLARE_FORMAT(bmp);
STHMB_DECLARE_FORMAT(png);
STHMB_DECLARE_FORMAT(gif);
STHMB_DECLARE_FORMAT(avi);
STHMB_DECLARE_FORMAT(mp4);
STHMB_DECLARE_FORMAT(wmf);
STHMB_DECLARE_FORMAT(flv);
STHMB_DECLARE_FORMAT(mkv);
STHMB_DECLARE_FORMAT(ogg);

STHMB_END_DECLS

#endif
