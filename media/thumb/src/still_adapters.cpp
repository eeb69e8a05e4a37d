// Adapters that put the JPEG, BMP/WBMP, PNG/APNG and GIF decoders behind the
// dispatcher's decoder interface. The decoders are referred to weakly: one
// that is not linked in answers as a failed init does (-100).
#include <string.h>

#include "mem.h"
#include "still_adapter.h"

#define STHMB_STR(x) #x
#define STHMB_WEAK_STILL(lib, dec)                                                \
  _Pragma(STHMB_STR(weak lib##_init)) _Pragma(STHMB_STR(weak lib##_deinit))       \
      _Pragma(STHMB_STR(weak dec##_create)) _Pragma(STHMB_STR(weak dec##_decode)) \
          _Pragma(STHMB_STR(weak dec##_delete))

STHMB_WEAK_STILL(sjpg, sjpgd)
STHMB_WEAK_STILL(sbmp, sbmpd)
STHMB_WEAK_STILL(spng, spngd)
STHMB_WEAK_STILL(sgif, sgifd)

namespace {
#define LINKED(lib, dec)                                                          \
  (lib##_init != nullptr && lib##_deinit != nullptr && dec##_create != nullptr && \
   dec##_decode != nullptr && dec##_delete != nullptr)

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
  if (picture == nullptr) return STHMB_ERR_PARAM;
  if (init() != 0) return STHMB_ERR_PARAM;
  sthmb_still_src src{*picture, 0};
  Info info{};
  int err = 0;
  void *dec = create(&src, &info, &err);
  if (dec == nullptr) {
    deinit();
    return create_failure(err, STHMB_ERR_MEMORY);
  }
  sthmb_still_result res{};
  int rc = decode(dec, dst, &res);
  rc = decode_status(rc, res.done);
  if (rc == 0) report(out, res.width, res.height, info.format);
  del(dec);
  deinit();
  return rc;
}
}  // namespace

extern "C" {

void *sjpgtd_create(int mode, int *err) {
  return sthmb_still_adapter_create(STHMB_TAG_JPTD, mode, err);
}
void sjpgtd_delete(void *handle) {
  sthmb_still_adapter_delete(handle, STHMB_TAG_JPTD);
}

int sjpgtd_decode(void *handle, const bitb *picture, sthmbcd_info *, sthmbc_dbuf *dst,
                  sthmbcd_out *out) {
  if (!sthmb_still_adapter_ok(handle, STHMB_TAG_JPTD)) return STHMB_ERR_ARG;
  if (!LINKED(sjpg, sjpgd)) return STHMB_ERR_PARAM;
  return decode_simple(sjpg_init, sjpg_deinit, sjpgd_create, sjpgd_decode, sjpgd_delete, picture,
                       dst, out);
}

void *sbmptd_create(int mode, int *err) {
  return sthmb_still_adapter_create(STHMB_TAG_BMTD, mode, err);
}
void sbmptd_delete(void *handle) {
  sthmb_still_adapter_delete(handle, STHMB_TAG_BMTD);
}

int sbmptd_decode(void *handle, const bitb *picture, sthmbcd_info *, sthmbc_dbuf *dst,
                  sthmbcd_out *out) {
  if (!sthmb_still_adapter_ok(handle, STHMB_TAG_BMTD)) return STHMB_ERR_ARG;
  if (!LINKED(sbmp, sbmpd)) return STHMB_ERR_PARAM;
  return decode_simple([] { return sbmp_init(nullptr, nullptr, nullptr, nullptr); }, sbmp_deinit,
                       sbmpd_create, sbmpd_decode, sbmpd_delete, picture, dst, out);
}

void *spngtd_create(int mode, int *err) {
  return sthmb_still_adapter_create(STHMB_TAG_PNTD, mode, err);
}
void spngtd_delete(void *handle) {
  sthmb_still_adapter_delete(handle, STHMB_TAG_PNTD);
}

int spngtd_decode(void *handle, const bitb *picture, sthmbcd_info *, sthmbc_dbuf *dst,
                  sthmbcd_out *out) {
  if (!sthmb_still_adapter_ok(handle, STHMB_TAG_PNTD)) return STHMB_ERR_ARG;
  if (!LINKED(spng, spngd) || picture == nullptr) return STHMB_ERR_PARAM;
  if (spng_init() != 0) return STHMB_ERR_PARAM;
  // The decoder rewrites its source while it parses: it gets a copy, so the
  // lent picture can be extracted again.
  int32_t len = static_cast<int32_t>(static_cast<uint32_t>(picture->length));
  uint8_t *copy = len > 0 && picture->data != nullptr
                      ? static_cast<uint8_t *>(sthmb_malloc(static_cast<size_t>(len)))
                      : nullptr;
  if (copy == nullptr) {
    spng_deinit();
    return len > 0 && picture->data != nullptr ? STHMB_ERR_MEMORY : STHMB_ERR_PARSE;
  }
  memcpy(copy, picture->data, static_cast<size_t>(len));
  sthmb_still_src src{*picture, 0};
  src.picture.data = copy;
  auto *info = static_cast<spngd_info *>(sthmb_calloc(sizeof(spngd_info)));
  int rc;
  if (info == nullptr) {
    rc = STHMB_ERR_MEMORY;
  } else {
    int err = 0;
    void *dec = spngd_create(&src, info, &err);
    if (dec == nullptr) {
      rc = create_failure(err, -1);
    } else {
      sthmb_still_result res{};
      rc = spngd_decode(dec, 0, dst, &res);
      rc = decode_status(rc, res.done);
      if (rc == 0) report(out, res.width, res.height, info->format);
      spngd_delete(dec);
    }
    sthmb_free(info);
  }
  sthmb_free(copy);
  spng_deinit();
  return rc;
}

void *sgiftd_create(int mode, int *err) {
  return sthmb_still_adapter_create(STHMB_TAG_GFTD, mode, err);
}
void sgiftd_delete(void *handle) {
  sthmb_still_adapter_delete(handle, STHMB_TAG_GFTD);
}

int sgiftd_decode(void *handle, const bitb *picture, sthmbcd_info *, sthmbc_dbuf *dst,
                  sthmbcd_out *out) {
  if (!sthmb_still_adapter_ok(handle, STHMB_TAG_GFTD)) return STHMB_ERR_ARG;
  if (!LINKED(sgif, sgifd) || picture == nullptr) return STHMB_ERR_PARAM;
  if (sgif_init(nullptr, nullptr, nullptr, nullptr) != 0) return STHMB_ERR_PARAM;
  sthmb_still_src src{*picture, 0};
  auto *info = static_cast<sgifd_info *>(sthmb_calloc(sizeof(sgifd_info)));
  int rc;
  if (info == nullptr) {
    rc = STHMB_ERR_MEMORY;
  } else {
    int err = 0;
    void *dec = sgifd_create(&src.picture, info, &err);
    if (dec == nullptr) {
      rc = create_failure(err, STHMB_ERR_MEMORY);
    } else {
      if (dst == nullptr || dst->format != info->word[0] || info->word[4] <= 0) {
        rc = STHMB_ERR_PARAM;
      } else {
        int32_t done = 0;
        rc = sgifd_decode(dec, 0, dst, &done);
        rc = decode_status(rc, done);
        if (rc == 0) report(out, info->word[2], info->word[3], info->word[0]);
      }
      sgifd_delete(dec);
    }
    sthmb_free(info);
  }
  sgif_deinit(nullptr);
  return rc;
}
}
