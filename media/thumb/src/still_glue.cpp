// Still pictures as files: read whole into memory at open and served as the
// file's one picture.
#include <string.h>

#include "mem.h"
#include "qorvcmn/scmn_mt.h"
#include "sthmb/sthmb_ctx.h"

namespace {
typedef int (*info_fn)(const bitb *, sthmb_picture *);

// Clearing the record along with the free keeps a later close from freeing the same block again.
void drop_picture(sthmb_ctx *ctx) {
  sthmb_free(ctx->picture.data);
  ctx->picture = bitb{};
}

// Fills the details from the whole picture now held in the context.
int finish_open(sthmb_ctx *ctx, sthmb_details *details, info_fn info) {
  // Takes over a context that already owns the picture. If info refuses it, the picture is dropped
  // here, so the open functions need no clean-up of their own.
  int rc = info(&ctx->picture, &details->picture[0]);
  if (rc != 0) {
    drop_picture(ctx);
    return rc;
  }
  details->picture_count = 1;
  details->video_count = 0;
  details->audio_count = 0;
  details->duration = 0;
  details->tags = nullptr;
  ctx->seek = 0;
  // Copied last, when all the fields are set; extract_whole checks its index against this copy.
  ctx->details = *details;
  return 0;
}

// JPEG, BMP and PNG: the whole file from the handle's position (the start:
// detection leaves it there).
int open_read(sthmb_ctx *ctx, sthmb_details *details, int type, info_fn info) {
  if (ctx->handle == nullptr) return STHMB_ERR_NOTHING;
  int64_t size;
  if (ctx->io.size(ctx->handle, &size) != 0) return STHMB_ERR_PARSE;
  size_t bytes;
  // An empty file is refused before any memory is asked for.
  if (size <= 0) return STHMB_ERR_PARSE;
  if (!sthmb_block_size(size, 0, 0, &bytes)) return STHMB_ERR_MEMORY;
  auto *data = static_cast<uint8_t *>(sthmb_malloc(bytes));
  if (data == nullptr) return STHMB_ERR_MEMORY;
  ctx->picture = bitb{};
  // The context owns the block before the read, so drop_picture can free it when the read fails.
  ctx->picture.data = data;
  ctx->picture.length = size;
  ctx->picture.type = type;
  // A short read fails the open; a partial picture is never kept.
  if (ctx->io.read(ctx->handle, data, static_cast<int>(size)) != static_cast<int>(size)) {
    drop_picture(ctx);
    return STHMB_ERR_PARSE;
  }
  return finish_open(ctx, details, info);
}

int extract_whole(sthmb_ctx *ctx, const sthmb_req *req, bitb *au) {
  // finish_open sets the count to 1, so index 0 is the one that passes.
  if (req->index < 0 || req->index >= ctx->details.picture_count) return STHMB_ERR_ARG;
  *au = ctx->picture;
  // au now shares the context's data pointer. The bytes are lent, not copied, and stay valid until
  // close.
  return 0;
}
}  // namespace

extern "C" {

int sthmb_jpg_open(sthmb_ctx *ctx, sthmb_details *details) {
  return open_read(ctx, details, MT_IMG_JPEG, sthmb_get_img_info_jpg);
}
int sthmb_bmp_open(sthmb_ctx *ctx, sthmb_details *details) {
  return open_read(ctx, details, MT_IMG_BMP, sthmb_get_img_info_bmp);
}
int sthmb_png_open(sthmb_ctx *ctx, sthmb_details *details) {
  return open_read(ctx, details, MT_IMG_PNG, sthmb_get_img_info_png);
}
int sthmb_gif_open(sthmb_ctx *ctx, sthmb_details *details) {
  if (ctx->handle == nullptr) return STHMB_ERR_NOTHING;
  // The reading is left to sthmb_file_to_bitb, which fills the context's picture directly;
  // whatever it left there is dropped on failure.
  int rc = sthmb_file_to_bitb(&ctx->io, ctx->handle, MT_IMG_GIF, &ctx->picture);
  if (rc != 0) {
    drop_picture(ctx);
    return rc;
  }
  return finish_open(ctx, details, sthmb_get_img_info_gif);
}

// The remaining entry points are the same for each format. Release does nothing because extract
// only lends the bytes; close frees them.
#define STHMB_STILL_REST(word)                                                            \
  int sthmb_##word##_extract(sthmb_ctx *ctx, const sthmb_req *req, bitb *au, int64_t *) { \
    return extract_whole(ctx, req, au);                                                   \
  }                                                                                       \
  void sthmb_##word##_release(sthmb_ctx *, bitb *) {}                                     \
  void sthmb_##word##_close(sthmb_ctx *ctx) {                                             \
    drop_picture(ctx);                                                                    \
  }

STHMB_STILL_REST(jpg)
STHMB_STILL_REST(bmp)
STHMB_STILL_REST(png)
STHMB_STILL_REST(gif)
}
