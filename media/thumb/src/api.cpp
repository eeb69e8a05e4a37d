// Open, extract and close: the public entry points over the format functions.
#include <stdio.h>
#include <string.h>

#include "format_table.h"
#include "media_kind.h"
#include "mem.h"
#include "qorvcmn/scmn_mt.h"
#include "sthmb/sthmb_codec.h"
#include "sthmb/sthmb_ctx.h"
#include "sthmb/sthmb_tag.h"

namespace {
// Turns a path, a memory block or a caller's own I/O table into an open context, takes pictures
// out of it on request and tears it down. The path and memory openers build a table over their own
// slot functions and hand it to sthmb_open_mfal, which detects the file type, binds the format
// functions and runs the format's open. A context gets its tag only after all of that has worked,
// and extraction and closing refuse one that fails the tag check. The source kind recorded at open
// decides what private data sthmb_close frees.
void set_err(int *err, int code) {
  if (err != nullptr) *err = code;
}

bool ctx_ok(const sthmb_ctx *ctx) {
  return sthmb_tag_ok(ctx, STHMB_TAG_THMB);
}

// Builds a table over the given slot functions and private pointer.
mfal_ops make_table(void *(*open)(const mfal_ops *, int), void (*close)(void *),
                    int (*read)(void *, void *, int), int (*write)(void *, const void *, int),
                    int (*tell)(void *, int64_t *), int (*seek)(void *, const int64_t *),
                    int (*skip)(void *, const int64_t *), int (*size)(void *, int64_t *),
                    void *priv) {
  mfal_ops t{};
  t.open = open;
  t.close = close;
  t.read = read;
  t.write = write;
  t.tell = tell;
  t.seek = seek;
  t.skip = skip;
  t.size = size;
  t.priv = priv;
  return t;
}

}  // namespace

extern "C" {

sthmb_ctx *sthmb_open_mfal(const mfal_ops *table, sthmb_details *details, int *err) {
  if (table == nullptr || details == nullptr) return nullptr;
  auto *ctx = static_cast<sthmb_ctx *>(sthmb_calloc(sizeof(sthmb_ctx)));
  if (ctx == nullptr) {
    set_err(err, STHMB_ERR_MEMORY);
    return nullptr;
  }
  // The table is copied, so the caller's struct need not outlive this call, though whatever priv
  // points to must. The open slot receives the address of the copy, which lives as long as the
  // context.
  ctx->io = *table;
  memset(details, 0, sizeof *details);
  details->file_type = MT_FILE_UNKNOWN;
  // Every slot the front end and the readers call must be there.
  const mfal_ops &io = ctx->io;
  // A null write slot is accepted, so a read-only table is enough.
  bool complete = io.open && io.close && io.read && io.tell && io.seek && io.skip && io.size;
  void *handle = complete ? ctx->io.open(&ctx->io, 0) : nullptr;
  if (handle == nullptr) {
    sthmb_free(ctx);
    set_err(err, STHMB_ERR_OPEN);
    return nullptr;
  }
  int type = MT_FILE_UNKNOWN;
  int rc = sthmb_get_file_type(&ctx->io, handle, &type);
  details->file_type = type;
  if (rc == 0 && !sthmb_bind_format(type, ctx)) rc = STHMB_ERR_UNSUPPORTED;
  if (rc == 0) {
    // The format's open finds the handle in the context while it runs. If it fails, only the I/O
    // handle and the context are released below and the format's close is not called, so a failing
    // open must give back whatever it took.
    ctx->handle = handle;
    rc = ctx->open(ctx, details);
    ctx->handle = nullptr;
  }
  if (rc != 0) {
    ctx->io.close(handle);
    sthmb_free(ctx);
    set_err(err, rc);
    return nullptr;
  }
  ctx->handle = handle;
  ctx->source = STHMB_SRC_TABLE;
  sthmb_tag_set(ctx, STHMB_TAG_THMB, ctx);
  set_err(err, 0);
  return ctx;
}

sthmb_ctx *sthmb_open(const char *path, sthmb_details *details, int *err) {
  // The length must stay below STHMB_PATH_MAX because the strcpy below also needs room for the
  // terminator in a buffer of exactly that size.
  if (path == nullptr || strnlen(path, STHMB_PATH_MAX) >= STHMB_PATH_MAX) {
    set_err(err, STHMB_ERR_ARG);
    return nullptr;
  }
  auto *buf = static_cast<char *>(sthmb_calloc(STHMB_PATH_MAX));
  if (buf == nullptr) {
    set_err(err, STHMB_ERR_SOURCE);
    return nullptr;
  }
  strcpy(buf, path);
  mfal_ops t = make_table(sthmb_file_open, sthmb_file_close, sthmb_file_read, sthmb_file_write,
                          sthmb_file_tell, sthmb_file_seek, sthmb_file_skip, sthmb_file_size, buf);
  sthmb_ctx *ctx = sthmb_open_mfal(&t, details, err);
  // A failed sthmb_open_mfal does not free priv, so the path buffer still belongs to this
  // function.
  if (ctx == nullptr) {
    sthmb_free(buf);
    return nullptr;
  }
  // Replaces the STHMB_SRC_TABLE mark, under which sthmb_close would leave the buffer alone.
  ctx->source = STHMB_SRC_PATH;
  return ctx;
}

sthmb_ctx *sthmb_open_bitb(const bitb *source, sthmb_details *details, int *err) {
  if (source == nullptr || source->data == nullptr) {
    set_err(err, STHMB_ERR_SOURCE);
    return nullptr;
  }
  // The low 32 bits give the size; 2 GiB and more is not served.
  uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(source->length));
  // A length of -1 becomes 0xFFFFFFFF and is refused here as well.
  if (low >= 0x80000000u) {
    set_err(err, STHMB_ERR_SOURCE);
    return nullptr;
  }
  auto *src = static_cast<sthmb_memsrc *>(sthmb_malloc(sizeof(sthmb_memsrc)));
  if (src == nullptr) {
    set_err(err, STHMB_ERR_SOURCE);
    return nullptr;
  }
  // Only the pointer is kept, so the caller's bytes must stay valid until the context is closed.
  src->data = source->data;
  src->size = low;
  mfal_ops t = make_table(sthmb_bitb_open, sthmb_bitb_close, sthmb_bitb_read, sthmb_bitb_write,
                          sthmb_bitb_tell, sthmb_bitb_seek, sthmb_bitb_skip, sthmb_bitb_size, src);
  sthmb_ctx *ctx = sthmb_open_mfal(&t, details, err);
  if (ctx == nullptr) {
    sthmb_free(src);
    return nullptr;
  }
  ctx->source = STHMB_SRC_MEMORY;
  return ctx;
}

// Has the format fill one access unit, picks the stored size by the unit's type and req->index,
// then decodes into dst with a decoder that lives for this call only.
int sthmb_extract(sthmb_ctx *ctx, const sthmb_req *req, sthmbc_dbuf *dst, int64_t *actual) {
  if (!ctx_ok(ctx) || req == nullptr || dst == nullptr) return STHMB_ERR_ARG;
  if (req->time > ctx->details.duration) return STHMB_ERR_ARG;
  if (ctx->extract == nullptr) return STHMB_ERR_NOTHING;
  bitb au{};
  int rc = ctx->extract(ctx, req, &au, actual);
  if (rc == 0) {
    int w = 0, h = 0;
    bool decode = true;
    sthmb_media_kind_t kind = sthmb_media_kind(au.type);
    if (kind == STHMB_KIND_VIDEO) {
      // The valid range of index depends on the kind, which is known only once the unit has been
      // extracted.
      if (req->index < 0 || req->index >= ctx->details.video_count) {
        rc = STHMB_ERR_ARG;
      } else {
        w = ctx->details.video[req->index].width;
        h = ctx->details.video[req->index].height;
      }
    } else if (kind == STHMB_KIND_PICTURE) {
      if (req->index < 0 || req->index >= STHMB_MAX_PICTURES) {
        rc = STHMB_ERR_ARG;
      } else {
        w = ctx->details.picture[req->index].width;
        h = ctx->details.picture[req->index].height;
      }
    } else {
      // Other kinds never reach a decoder: dst keeps its contents and the result is still 0.
      decode = false;
    }
    if (rc == 0 && decode) {
      sthmbcd *cd = sthmbcd_create(au.type, sthmb_decoder_mode(au.type), nullptr);
      if (cd == nullptr) {
        rc = STHMB_ERR_PARSE;
      } else {
        sthmbcd_info info{w, h, static_cast<int32_t>(req->flags & 0xFFFFu),
                          static_cast<int32_t>(req->flags >> 31)};
        sthmbcd_out out{};
        int d = sthmbcd_decode(cd, &au, &info, dst, &out);
        // Only a negative result counts as failure; an out-of-memory code is kept and the others
        // become STHMB_ERR_PARSE.
        if (d < 0) rc = d == STHMB_ERR_MEMORY ? STHMB_ERR_MEMORY : STHMB_ERR_PARSE;
        sthmbcd_delete(cd);
      }
    }
  }
  // Failure paths come through here too, so a unit filled before an error still goes back to the
  // format.
  if (au.data != nullptr && ctx->release != nullptr) ctx->release(ctx, &au);
  return rc;
}

void sthmb_close(sthmb_ctx *ctx) {
  if (!ctx_ok(ctx)) return;
  // The format closes first, while the I/O handle is still open, and the private data behind the
  // slots is freed only after both.
  if (ctx->close != nullptr) ctx->close(ctx);
  if (ctx->handle != nullptr && ctx->io.close != nullptr) ctx->io.close(ctx->handle);
  ctx->handle = nullptr;
  // A context over a caller's table matches neither case, so its priv remains the caller's to
  // free.
  if (ctx->source == STHMB_SRC_MEMORY) {
    sthmb_free(ctx->io.priv);
    ctx->io.priv = nullptr;
  } else if (ctx->source == STHMB_SRC_PATH) {
    sthmb_file_io_free(&ctx->io);
  }
  sthmb_tag_set(ctx, 0, nullptr);
  sthmb_free(ctx);
}

const char *sthmb_version(void) {
  // The text is static and ends in a newline; callers must not free it.
  static const char text[] = HANDSET_BUILD_DATE " " HANDSET_BUILD_TIME "\n";
  return text;
}
}
