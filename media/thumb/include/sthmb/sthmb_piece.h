// How a format's glue, a video decoder or a still-picture decoder makes
// itself known to the front end: one registration line in its own source.
//
// The front end's list (media_list.def) names every media type and the piece
// that serves it. Each piece is reached through one descriptor pointer,
// sthmb_piece_<word>, which the front end defines as null and hidden; a piece
// linked in replaces it with its own definition at static link time. A piece
// that is not linked leaves its types unserved (as "unsupported" or "no
// decoder"); nothing is left for the dynamic linker to bind.
//
// libsthmb.so takes every media folder's objects whole, so each piece built is
// served there. A test links the object libraries of the pieces it means to
// reach, or its own stand-in that registers itself the same way.
#ifndef STHMB_STHMB_PIECE_H
#define STHMB_STHMB_PIECE_H

#include "sthmb/sthmb_ctx.h"
#include "sthmb/sthmb_still.h"
#include "sthmb/sthmb_video.h"

// A format's four functions, bound to the context at open.
struct sthmb_format_piece {
  sthmb_fmt_open_fn open;
  sthmb_fmt_close_fn close;
  sthmb_fmt_extract_fn extract;
  sthmb_fmt_release_fn release;
};

// A video decoder's three functions, bound by the dispatcher.
struct sthmb_video_piece {
  void *(*create)(int mode, int *err);
  int (*decode)(void *handle, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst,
                sthmbcd_out *out);
  void (*del)(void *handle);
};

// A still-picture decoder's library calls and decoder calls, each of the
// decoder's own shape.
#define STHMB_STILL_PIECE_TYPE(lib, dec) \
  struct sthmb_still_piece_##dec {       \
    decltype(&lib##_init) init;          \
    decltype(&lib##_deinit) deinit;      \
    decltype(&dec##_create) create;      \
    decltype(&dec##_decode) decode;      \
    decltype(&dec##_delete) del;         \
  };                                     \
  extern "C" STHMB_HIDDEN const sthmb_still_piece_##dec *sthmb_piece_##dec;

STHMB_STILL_PIECE_TYPE(sjpg, sjpgd)
STHMB_STILL_PIECE_TYPE(sbmp, sbmpd)
STHMB_STILL_PIECE_TYPE(spng, spngd)
STHMB_STILL_PIECE_TYPE(sgif, sgifd)

// The registration lines, written once in the piece's own source at
// namespace scope.
#define STHMB_FORMAT_PIECE(word)                                                                  \
  extern "C" STHMB_HIDDEN const sthmb_format_piece *sthmb_piece_##word;                           \
  static const sthmb_format_piece sthmb_piece_fns_##word = {                                      \
      sthmb_##word##_open, sthmb_##word##_close, sthmb_##word##_extract, sthmb_##word##_release}; \
  const sthmb_format_piece *sthmb_piece_##word = &sthmb_piece_fns_##word

#define STHMB_VIDEO_PIECE(prefix)                                                              \
  extern "C" STHMB_HIDDEN const sthmb_video_piece *sthmb_piece_##prefix;                       \
  static const sthmb_video_piece sthmb_piece_fns_##prefix = {prefix##_create, prefix##_decode, \
                                                             prefix##_delete};                 \
  const sthmb_video_piece *sthmb_piece_##prefix = &sthmb_piece_fns_##prefix

#define STHMB_STILL_PIECE(lib, dec)                                        \
  static const sthmb_still_piece_##dec sthmb_piece_fns_##dec = {           \
      lib##_init, lib##_deinit, dec##_create, dec##_decode, dec##_delete}; \
  const sthmb_still_piece_##dec *sthmb_piece_##dec = &sthmb_piece_fns_##dec

#endif
