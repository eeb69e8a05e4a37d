// Binding of file types to format functions, from the front end's list. A
// format whose glue is not linked in leaves its types unserved.
#include "format_table.h"

#include "qorvcmn/scmn_mt.h"
#include "sthmb/sthmb_piece.h"

// Each word's descriptor, null until its glue is linked in.
#define STHMB_FORMAT(type, word)                                        \
  extern "C" STHMB_HIDDEN const sthmb_format_piece *sthmb_piece_##word; \
  extern "C" {                                                          \
  __attribute__((weak)) const sthmb_format_piece *sthmb_piece_##word;   \
  }
#include "media_list.def"

namespace {
// The front end's own glue.
#define STHMB_FORMAT_OWN(type, word)                                                \
  const sthmb_format_piece own_##word = {sthmb_##word##_open, sthmb_##word##_close, \
                                         sthmb_##word##_extract, sthmb_##word##_release};
#include "media_list.def"

const sthmb_format_piece *lookup(int type) {
  switch (type) {
#define STHMB_FORMAT(type, word) \
  case type:                     \
    return sthmb_piece_##word;
#define STHMB_FORMAT_ALSO(type, word) STHMB_FORMAT(type, word)
#define STHMB_FORMAT_OWN(type, word) \
  case type:                         \
    return &own_##word;
#include "media_list.def"
    default:
      return nullptr;
  }
}
}  // namespace

bool sthmb_bind_format(int type, sthmb_ctx *ctx) {
  const sthmb_format_piece *f = lookup(type);
  if (f == nullptr) return false;
  ctx->open = f->open;
  ctx->close = f->close;
  ctx->extract = f->extract;
  ctx->release = f->release;
  return true;
}
