// The codec dispatcher: binds a decoder by identifier, runs it on one access
// unit and delivers the picture in the caller's colour format, through an
// intermediate buffer in the decoder's own format when the two differ.
#include "media_kind.h"
#include "mem.h"
#include "qorvcmn/scmn_mt.h"
#include "qorvcmn/simgp_csc.h"
#include "qorvcmn/simgp_dither.h"
#include "sthmb/sthmb_piece.h"
#include "sthmb/sthmb_tag.h"

// Wraps each decoder behind one handle and hides the difference between the format it produces and
// the one the caller wants. sthmbcd_create fills a slot table from the shared media list and opens
// the decoder, sthmbcd_decode runs it straight into the destination or through a temporary image
// and a colour conversion, and sthmbcd_delete ends it. The same list, expanded under different
// macros, also answers what kind a type is and which mode its decoder takes. Decode and delete act
// only on a handle whose tag passes the check.
#define STHMB_TAG_THMD 0x54484D44u

// Each video decoder's descriptor, null until the decoder is linked in.
#define STHMB_VIDEO(type, decoder, mode)                                  \
  extern "C" STHMB_HIDDEN const sthmb_video_piece *sthmb_piece_##decoder; \
  extern "C" {                                                            \
  __attribute__((weak)) const sthmb_video_piece *sthmb_piece_##decoder;   \
  }
#include "media_list.def"

// tag and self are written last in sthmbcd_create and cleared in sthmbcd_delete, so they mark the
// span in which handle and slots may be used.
struct sthmbcd {
  uint32_t tag;
  sthmbcd *self;
  void *handle;
  int32_t codec;
  sthmbc_codec slots;
};

namespace {
// The slots for an identifier; false when it is not one the dispatcher
// serves. A video decoder not linked in leaves its slots empty.
bool bind(int codec, sthmbc_codec *c) {
  // The cases come from the media list, so a new codec is added there. A listed decoder that is
  // not linked in still returns true, which lets sthmbcd_create report STHMB_ERR_SOURCE for it and
  // STHMB_ERR_ARG for an unknown identifier.
  switch (codec) {
#define STHMB_VIDEO(type, decoder, mode)                                                    \
  case type:                                                                                \
    if (const sthmb_video_piece *p = sthmb_piece_##decoder) {                               \
      *c = sthmbc_codec{p->create,        p->decode, p->del,         sthmbc_dbuf_alloc_yuv, \
                        sthmbc_dbuf_free, nullptr,   SIMGP_CS_YUV420};                      \
    } else {                                                                                \
      *c = sthmbc_codec{};                                                                  \
    }                                                                                       \
    return true;
#define STHMB_PICTURE(type, adapter, tag, library, decoder, buffer, colours, native) \
  case type:                                                                         \
    *c = sthmbc_codec{adapter##_create,                                              \
                      adapter##_decode,                                              \
                      adapter##_delete,                                              \
                      sthmbc_dbuf_alloc_##buffer,                                    \
                      sthmbc_dbuf_free,                                              \
                      colours,                                                       \
                      native};                                                       \
    return true;
#include "media_list.def"
    default:
      return false;
  }
}

// A result of 0 tells narrow_views that the destination is not packed and must keep its full view.
int bytes_per_pixel(int format) {
  switch (format) {
    case SIMGP_CS_RGB565:
    case SIMGP_CS_BGR565:
    case SIMGP_CS_RGB555:
    case SIMGP_CS_UYVY:
    case SIMGP_CS_YUYV:
      return 2;
    case SIMGP_CS_RGB888:
    case SIMGP_CS_BGR888:
      return 3;
    case SIMGP_CS_RGBA8888:
    case SIMGP_CS_BGRA8888:
    case SIMGP_CS_ARGB8888:
      return 4;
    default:
      return 0;
  }
}

bool is_rgb16(int format) {
  return format == SIMGP_CS_RGB565 || format == SIMGP_CS_BGR565;
}

// Narrows the views to the rectangle the decoder placed the picture in.
void narrow_views(const sthmbcd_out &placed, const sthmbcd_info *info, sthmbc_dbuf *d,
                  sthmbc_dbuf *s) {
  // Both views end up at the same picture size, the destination starting at the placement offset
  // and the source at the matching samples. Only the descriptors passed in change; no pixels move.
  int32_t pw = placed.placed_width, ph = placed.placed_height, x = placed.x, y = placed.y;
  int bpp = bytes_per_pixel(d->format);
  if (bpp != 0) {
    // Packed destinations get the picture at its place; 16-bit RGB with the
    // compact flag (placed top left) gets rows of exactly its width.
    bool compact = is_rgb16(d->format) && info != nullptr && (info->flags & STHMBCD_COMPACT);
    // With pitch 640, 2 bytes per pixel and a place of x 4, y 2, the start moves by 1280 + 8 =
    // 1288 bytes.
    d->plane[0] += static_cast<int64_t>(d->pitch[0]) * y + bpp * x;
    d->width[0] = pw;
    d->height[0] = ph;
    if (compact) d->pitch[0] = bpp * pw;
  }
  // Chroma offsets and sizes are halved and rounded down, so x 5 moves luma by 5 samples and
  // chroma by 2. A source in another format keeps its full view.
  if (s->format == SIMGP_CS_YUV420) {
    s->plane[0] += static_cast<int64_t>(s->pitch[0]) * y + x;
    s->plane[1] += static_cast<int64_t>(s->pitch[1]) * (y / 2) + x / 2;
    s->plane[2] += static_cast<int64_t>(s->pitch[2]) * (y / 2) + x / 2;
    s->width[0] = pw;
    s->height[0] = ph;
    s->width[1] = s->width[2] = pw / 2;
    s->height[1] = s->height[2] = ph / 2;
  }
}
}  // namespace

// The list expands to bare case labels that share one return. The _NONE entries are classed as
// well, so a type can have a kind without naming a decoder.
sthmb_media_kind_t sthmb_media_kind(int type) {
  switch (type) {
#define STHMB_VIDEO(type, decoder, mode) case type:
#define STHMB_VIDEO_NONE(type) case type:
#include "media_list.def"
    return STHMB_KIND_VIDEO;
#define STHMB_PICTURE(type, adapter, tag, library, decoder, buffer, colours, native) case type:
#define STHMB_PICTURE_NONE(type) case type:
#include "media_list.def"
    return STHMB_KIND_PICTURE;
    default:
      return STHMB_KIND_OTHER;
  }
}

// The mode is handed to the decoder's create slot by way of sthmbcd_create; types outside the
// video list, pictures included, get 0.
int sthmb_decoder_mode(int type) {
  switch (type) {
#define STHMB_VIDEO(type, decoder, mode) \
  case type:                             \
    return mode;
#include "media_list.def"
    default:
      return 0;
  }
}

extern "C" {

// Returns a handle that must go to sthmbcd_delete, or null with the reason in err when err is
// given.
sthmbcd *sthmbcd_create(int codec, int mode, int *err) {
  auto *cd = static_cast<sthmbcd *>(sthmb_calloc(sizeof(sthmbcd)));
  if (cd == nullptr) {
    if (err != nullptr) *err = STHMB_ERR_MEMORY;
    return nullptr;
  }
  if (!bind(codec, &cd->slots)) {
    sthmb_free(cd);
    if (err != nullptr) *err = STHMB_ERR_ARG;
    return nullptr;
  }
  if (cd->slots.create == nullptr || cd->slots.decode == nullptr || cd->slots.del == nullptr) {
    sthmb_free(cd);  // no decoder built in for this identifier
    if (err != nullptr) *err = STHMB_ERR_SOURCE;
    return nullptr;
  }
  int e = 0;
  cd->handle = cd->slots.create(mode, &e);
  if (cd->handle == nullptr) {
    sthmb_free(cd);
    // A decoder that fails without setting a code is reported as out of memory.
    if (err != nullptr) *err = e != 0 ? e : STHMB_ERR_MEMORY;
    return nullptr;
  }
  cd->codec = codec;
  cd->self = cd;
  cd->tag = STHMB_TAG_THMD;
  if (err != nullptr) *err = 0;
  return cd;
}

int sthmbcd_decode(sthmbcd *cd, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst,
                   sthmbcd_out *out) {
  if (!sthmb_tag_ok(cd, STHMB_TAG_THMD)) return STHMB_ERR_ARG;
  if (out != nullptr) {
    *out = sthmbcd_out{};
    if (dst != nullptr) {
      // The whole destination is the default place, so a decoder that does not write a placement
      // is taken to fill it.
      out->placed_width = dst->width[0];
      out->placed_height = dst->height[0];
    }
  }
  int native = cd->slots.native;
  // Some decoders' output format depends on the picture, so the access unit is examined before
  // choosing between the direct and the converting path.
  if (native == STHMBCD_CS_ASK) {
    if (cd->slots.get_cs == nullptr) return STHMB_ERR_PARAM;
    int rc = cd->slots.get_cs(au, &native);
    if (rc != 0) return rc;
  }
  // With equal formats no copy is needed. A null dst also goes straight to the decoder, which
  // leaves dst non-null for everything below.
  if (dst == nullptr || dst->format == native) {
    return cd->slots.decode(cd->handle, au, info, dst, out);
  }
  sthmbc_dbuf mid{};
  // The intermediate has the destination's size, so the conversion needs no scaling.
  int rc = cd->slots.alloc(dst->width[0], dst->height[0], native, &mid);
  if (rc != 0) return rc;
  sthmbcd_out local{};
  local.placed_width = dst->width[0];
  local.placed_height = dst->height[0];
  rc = cd->slots.decode(cd->handle, au, info, &mid, &local);
  if (rc != 0) {
    cd->slots.free(&mid);
    return rc;
  }
  // Work on shallow copies, because narrowing moves plane pointers: mid must keep its own for the
  // free below, and the caller's descriptor must stay as it was.
  sthmbc_dbuf d = *dst, s = mid;
  if (local.placed_width != dst->width[0] || local.placed_height != dst->height[0]) {
    narrow_views(local, info, &d, &s);
  }
  // Dithering takes effect only for 16-bit RGB output, where colour precision is lost; a request
  // for another output format is ignored without an error.
  bool dither = info != nullptr && info->dither && s.format < 100 && is_rgb16(d.format);
  // JPEG (JFIF) pictures hold full-range YCbCr; video holds the limited range.
  bool full_range = cd->codec == MT_IMG_JPEG;
  int conv = dither ? (full_range ? simgp_csc_jfif_dither(&s, &d) : simgp_csc_dither(&s, &d))
                    : (full_range ? simgp_csc_jfif(&s, &d) : simgp_csc(&s, &d));
  rc = conv != 0 ? STHMB_ERR_NOTHING : 0;
  // Placement sizes come from the view really written, narrowed or full, and are filled in even if
  // the conversion failed.
  if (out != nullptr) {
    out->frame_width = local.frame_width;
    out->frame_height = local.frame_height;
    out->word = local.word;
    out->placed_width = d.width[0];
    out->placed_height = d.height[0];
    out->x = local.x;
    out->y = local.y;
  }
  cd->slots.free(&mid);
  return rc;
}

void sthmbcd_delete(sthmbcd *cd) {
  if (!sthmb_tag_ok(cd, STHMB_TAG_THMD)) return;
  // The decoder goes first, as its handle and del slot live in the block freed below.
  cd->slots.del(cd->handle);
  cd->tag = 0;
  cd->self = nullptr;
  sthmb_free(cd);
}
}
