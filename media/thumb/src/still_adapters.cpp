// Adapters that put the JPEG, BMP/WBMP, PNG/APNG and GIF decoders behind the
// dispatcher's decoder interface. A decoder that is not linked in answers as
// a failed init does (-100).
#include <string.h>

#include "mem.h"
#include "qorvcmn/scmn_mt.h"
#include "sthmb/sthmb_piece.h"
#include "still_adapter.h"

// Each decoder's descriptor, null until the decoder is linked in.
#define STHMB_PICTURE(type, adapter, tag, library, decoder, buffer, colours, native) \
  extern "C" {                                                                       \
  __attribute__((weak)) const sthmb_still_piece_##decoder *sthmb_piece_##decoder;    \
  }
#include "media_list.def"

namespace {

// memory_code is the decoder's own number for lack of memory, which differs between decoders. Any
// other create error becomes a parse error.
int create_failure(int err, int memory_code) {
  return err == memory_code ? STHMB_ERR_MEMORY : STHMB_ERR_PARSE;
}

// The decoded picture's size and format into the caller's result record.
void report(sthmbcd_out *out, int32_t width, int32_t height, int32_t format) {
  if (out == nullptr) return;
  out->frame_width = width;
  out->frame_height = height;
  out->word = format;
}

// A decoder can return 0 without finishing a picture; done tells the two apart. An error code
// takes precedence over done.
int decode_status(int rc, int32_t done) {
  if (rc != 0) return STHMB_ERR_PARSE;
  return done == 0 ? STHMB_ERR_SHORT : 0;
}

// JPEG and BMP: init, create on the picture, one decode into the destination,
// delete, deinit; the decoded format is word 2 of their information records.
template <typename Info, typename Init>
int decode_simple(Init init, void (*deinit)(),
                  void *(*create)(const sthmb_still_src *, Info *, int *),
                  int (*decode)(void *, sthmbc_dbuf *, sthmb_still_result *), void (*del)(void *),
                  const bitb *picture, sthmbc_dbuf *dst, sthmbcd_out *out) {
  // Tested before init, so this return has nothing to undo.
  if (picture == nullptr) return STHMB_ERR_PARAM;
  if (init() != 0) return STHMB_ERR_PARAM;
  // Copies the picture record but not its bytes; the decoder reads the caller's data.
  sthmb_still_src src{*picture, 0};
  Info info{};
  int err = 0;
  void *dec = create(&src, &info, &err);
  // init has succeeded by now, so each return from here on must call deinit.
  if (dec == nullptr) {
    deinit();
    return create_failure(err, STHMB_ERR_MEMORY);
  }
  sthmb_still_result res{};
  int rc = decode(dec, dst, &res);
  rc = decode_status(rc, res.done);
  // On failure the caller's record is left as it was.
  if (rc == 0) report(out, res.width, res.height, info.format);
  // The decoder instance goes before the library state it was created under.
  del(dec);
  deinit();
  return rc;
}
}  // namespace

extern "C" {

// Every adapter's handle: created whatever decoder is linked in.
#define STHMB_PICTURE(type, adapter, tag, library, decoder, buffer, colours, native) \
  void *adapter##_create(int mode, int *err) {                                       \
    return sthmb_still_adapter_create(STHMB_TAG_##tag, mode, err);                   \
  }                                                                                  \
  void adapter##_delete(void *handle) {                                              \
    sthmb_still_adapter_delete(handle, STHMB_TAG_##tag);                             \
  }
#include "media_list.def"

int sjpgtd_decode(void *handle, const bitb *picture, sthmbcd_info *, sthmbc_dbuf *dst,
                  sthmbcd_out *out) {
  // The handle is checked before the decoder is looked up, so a wrong handle gives STHMB_ERR_ARG
  // even when no decoder is linked in.
  if (!sthmb_still_adapter_ok(handle, STHMB_TAG_JPTD)) return STHMB_ERR_ARG;
  const sthmb_still_piece_sjpgd *p = sthmb_piece_sjpgd;
  if (p == nullptr) return STHMB_ERR_PARAM;
  return decode_simple(p->init, p->deinit, p->create, p->decode, p->del, picture, dst, out);
}

int sbmptd_decode(void *handle, const bitb *picture, sthmbcd_info *, sthmbc_dbuf *dst,
                  sthmbcd_out *out) {
  if (!sthmb_still_adapter_ok(handle, STHMB_TAG_BMTD)) return STHMB_ERR_ARG;
  const sthmb_still_piece_sbmpd *p = sthmb_piece_sbmpd;
  if (p == nullptr) return STHMB_ERR_PARAM;
  // This init takes four arguments, so the lambda gives it the plain call that decode_simple
  // expects.
  return decode_simple([p] { return p->init(nullptr, nullptr, nullptr, nullptr); }, p->deinit,
                       p->create, p->decode, p->del, picture, dst, out);
}

int spngtd_decode(void *handle, const bitb *picture, sthmbcd_info *, sthmbc_dbuf *dst,
                  sthmbcd_out *out) {
  if (!sthmb_still_adapter_ok(handle, STHMB_TAG_PNTD)) return STHMB_ERR_ARG;
  const sthmb_still_piece_spngd *p = sthmb_piece_spngd;
  if (p == nullptr || picture == nullptr) return STHMB_ERR_PARAM;
  if (p->init() != 0) return STHMB_ERR_PARAM;
  // The decoder rewrites its source while it parses: it gets a copy, so the
  // lent picture can be extracted again.
  int32_t len = static_cast<int32_t>(static_cast<uint32_t>(picture->length));
  // Only the low 32 bits of the length count, read as signed: 0x80000000 turns negative and is
  // refused. No allocation is made for an empty picture or null data.
  uint8_t *copy = len > 0 && picture->data != nullptr
                      ? static_cast<uint8_t *>(sthmb_malloc(static_cast<size_t>(len)))
                      : nullptr;
  if (copy == nullptr) {
    p->deinit();
    // copy is null for two reasons, so the same condition is tested again: usable input means the
    // allocation failed, anything else is a parse error.
    return len > 0 && picture->data != nullptr ? STHMB_ERR_MEMORY : STHMB_ERR_PARSE;
  }
  memcpy(copy, picture->data, static_cast<size_t>(len));
  sthmb_still_src src{*picture, 0};
  // Only the local record is pointed at the copy; the caller's picture keeps its own data pointer.
  src.picture.data = copy;
  auto *info = static_cast<spngd_info *>(sthmb_calloc(sizeof(spngd_info)));
  int rc;
  if (info == nullptr) {
    rc = STHMB_ERR_MEMORY;
  } else {
    int err = 0;
    void *dec = p->create(&src, info, &err);
    if (dec == nullptr) {
      // The PNG decoder reports lack of memory as -1, unlike the JPEG, BMP and GIF ones.
      rc = create_failure(err, -1);
    } else {
      sthmb_still_result res{};
      rc = p->decode(dec, 0, dst, &res);
      rc = decode_status(rc, res.done);
      if (rc == 0) report(out, res.width, res.height, info->format);
      // The decoder was created on info and copy, so it is deleted before either of them is freed.
      p->del(dec);
    }
    sthmb_free(info);
  }
  // Every path after the copy was made meets here, so the copy and the library state are released
  // once whatever rc is.
  sthmb_free(copy);
  p->deinit();
  return rc;
}

int sgiftd_decode(void *handle, const bitb *picture, sthmbcd_info *, sthmbc_dbuf *dst,
                  sthmbcd_out *out) {
  if (!sthmb_still_adapter_ok(handle, STHMB_TAG_GFTD)) return STHMB_ERR_ARG;
  const sthmb_still_piece_sgifd *p = sthmb_piece_sgifd;
  if (p == nullptr || picture == nullptr) return STHMB_ERR_PARAM;
  if (p->init(nullptr, nullptr, nullptr, nullptr) != 0) return STHMB_ERR_PARAM;
  sthmb_still_src src{*picture, 0};
  auto *info = static_cast<sgifd_info *>(sthmb_calloc(sizeof(sgifd_info)));
  int rc;
  if (info == nullptr) {
    rc = STHMB_ERR_MEMORY;
  } else {
    int err = 0;
    // This decoder takes the picture record itself, not the source record around it, which is one
    // reason decode_simple does not fit.
    void *dec = p->create(&src.picture, info, &err);
    if (dec == nullptr) {
      rc = create_failure(err, STHMB_ERR_MEMORY);
    } else {
      // Nothing is converted: the destination must already have the format that create found. A
      // refusal here still passes through del and the clean-up below.
      if (dst == nullptr || dst->format != info->word[0] || info->word[4] <= 0) {
        rc = STHMB_ERR_PARAM;
      } else {
        int32_t done = 0;
        rc = p->decode(dec, 0, dst, &done);
        rc = decode_status(rc, done);
        // decode returns only a done flag, so the size comes from the information record filled at
        // create.
        if (rc == 0) report(out, info->word[2], info->word[3], info->word[0]);
      }
      p->del(dec);
    }
    sthmb_free(info);
  }
  // Unlike the other three, this deinit takes an argument.
  p->deinit(nullptr);
  return rc;
}
}
