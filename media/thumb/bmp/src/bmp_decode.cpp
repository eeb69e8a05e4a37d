// Decode: the destination, the row decoder of the picture's kind, and the
// intermediate picture with the incremental resizer when the sizes differ.
#include <cstdlib>

#include "bmp_dec.h"
#include "qorvcmn/scmn_irsz.h"
#include "sthmb/sthmb_rows.h"
#include "sthmb/sthmb_tag.h"

namespace {

// Largest intermediate picture a decode allocates.
constexpr uint64_t kMaxPicture = uint64_t{64} << 20;

using RowDecoder = int (*)(sbmp::Decoder *, const sbmp::Target &);

// Depth is tested before compression, so 16, 24 and 32-bit pictures go to their row decoder
// whatever the compression field says. A 16-bit picture with compression 3 reaches vld_16b, which
// looks at the masks itself. Below 16 bits, compression 1 or 2 picks a run-length decoder before
// the depth is known to fit, and those decoders check it. *fn stays unwritten when an error is
// returned.
int choose(const sbmp::Decoder *d, RowDecoder *fn) {
  if (d->wbmp) {
    *fn = sbmp::vld_wbmp;
    return 0;
  }
  const uint32_t bits = d->ih.bits;
  if (bits == 24 || bits == 32) {
    *fn = sbmp::vld_ncm;
  } else if (bits == 16) {
    *fn = sbmp::vld_16b;
  } else if (d->ih.compression > 3) {
    return SBMPD_ERR_UNSUPPORTED;
  } else if (d->ih.compression == 1) {
    *fn = sbmp::vld_rle8;
  } else if (d->ih.compression == 2) {
    *fn = sbmp::vld_rle4;
  } else if (bits == 1) {
    *fn = sbmp::vld_1b;
  } else if (bits == 8) {
    *fn = sbmp::vld_8b;
  } else {
    return SBMPD_ERR_UNSUPPORTED;
  }
  return 0;
}

// The default case serves RGB888 and BGR888 alike: the intermediate picture is already in the
// destination's byte order, so the resizer only needs three 8-bit channels.
int irsz_format(int32_t format) {
  switch (format) {
    case SIMGP_CS_RGB565:
      return SCMN_IRSZ_5B6B5B;
    case SIMGP_CS_RGBA8888:
      return SCMN_IRSZ_8B8B8B8B;
    default:
      return SCMN_IRSZ_8B8B8B;
  }
}

// The picture at its own size into a zeroed buffer of packed rows, then
// resized into dst at its pitch.
int decode_resized(sbmp::Decoder *d, RowDecoder fn, sthmbc_dbuf *dst, int32_t bpp, int32_t pitch) {
  // Must pick the size by the same rule as sbmpd_dec, which compared that size with the
  // destination to get here.
  const int32_t w = d->wbmp ? d->info.width : d->ih.width;
  const int32_t h = d->wbmp ? d->info.height : sbmp::pic_height(d);
  // Worked out in 64 bits: 40000 by 40000 at 3 bytes is 4800000000, too large for a 32-bit
  // product, and must still be refused by the limit.
  const uint64_t bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * bpp;
  if (bytes > kMaxPicture) return SBMPD_ERR_MEMORY;
  auto *mid = static_cast<uint8_t *>(std::calloc(1, static_cast<size_t>(bytes)));
  if (mid == nullptr) return SBMPD_ERR_MEMORY;
  // The row decoder converts to the destination format here, so the resize step changes only the
  // size.
  int rc = fn(d, sbmp::Target{mid, w, h, bpp, dst->format, w * bpp});
  if (rc == 0) {
    ScmnIrszParam p{irsz_format(dst->format),
                    SCMN_IRSZ_FULL,
                    w,
                    h,
                    w,
                    h,
                    dst->width[0],
                    dst->height[0],
                    0,
                    dst->plane[0]};
    sthmb_rsz_out out;
    if (sthmb_rsz_out_create(&out, p, pitch, bpp) != 0) {
      rc = SBMPD_ERR_MEMORY;
    } else {
      // All h lines go in with one call, so the output can be finished straight after it.
      scmn_irsz(out.rsz, mid, 0, h);
      sthmb_rsz_out_finish(&out);
    }
    // Reached after a failed create as well as after a finished resize, and before mid, the
    // resizer's input, is freed.
    sthmb_rsz_out_delete(&out);
  }
  std::free(mid);
  return rc;
}

// The direct resizer unpacks 16-bit pixels as 5-6-5 only, so 5-5-5 pictures take the intermediate
// route, as do palette, run-length and WBMP ones.
bool direct_resizable(const sbmp::Decoder *d) {
  if (d->wbmp) return false;
  return d->ih.bits == 24 || d->ih.bits == 32 || (d->ih.bits == 16 && sbmp::masks_565(d));
}

}  // namespace

extern "C" {

STHMB_API int sbmpd_dec(void *handle, sthmbc_dbuf *dst, sthmb_still_result *result) {
  auto *d = static_cast<sbmp::Decoder *>(handle);
  d->dst = dst;
  if (dst == nullptr || dst->plane[0] == nullptr || dst->width[0] <= 0 || dst->height[0] <= 0)
    return SBMPD_ERR_FORMAT;
  const int32_t bpp = sbmp::out_bpp(dst->format);
  RowDecoder fn = nullptr;
  int rc = choose(d, &fn);
  if (rc != 0) return rc;
  // Tested after choose, so a picture kind that has no decoder is reported before an unknown
  // destination format.
  if (bpp == 0) return fn == sbmp::vld_ncm ? SBMPD_ERR_UNSUPPORTED : SBMPD_ERR_FORMAT;

  const int32_t w = d->wbmp ? d->info.width : d->ih.width;
  const int32_t h = d->wbmp ? d->info.height : sbmp::pic_height(d);
  // Rows are read through buffers of one stored row.
  if (!d->wbmp && sbmp::row_stride(d) > kMaxPicture) return SBMPD_ERR_MEMORY;
  const int32_t pitch = sthmb_row_pitch(dst, static_cast<int64_t>(dst->width[0]) * bpp);
  if (pitch == 0) return SBMPD_ERR_FORMAT;
  // One differing side is enough: 100x50 into 100x25 is a resize. Only an exact match lets the row
  // decoder write into the destination itself.
  const bool resize = dst->width[0] != w || dst->height[0] != h;
  *d->rsz = resize ? sbmp::ResizeRecord{1, w, h, dst->width[0], dst->height[0]}
                   : sbmp::ResizeRecord{0, 0, 0, 0, 0};
  if (!resize)
    rc = fn(d, sbmp::Target{dst->plane[0], w, h, bpp, dst->format, pitch});
  else if (direct_resizable(d))
    rc = sbmp::resize_direct(d, dst, pitch);
  else
    rc = decode_resized(d, fn, dst, bpp, pitch);
  // On failure result is left as it was, though d->dst and the resize record already describe this
  // call.
  if (rc != 0) return rc;
  if (result != nullptr)
    *result = sthmb_still_result{1, dst->width[0], dst->height[0], static_cast<int32_t>(d->bs.pos)};
  return 0;
}

// The tag is checked before the handle is read as a Decoder, since sbmpd_dec itself does no such
// check.
STHMB_API int sbmpd_decode(void *handle, sthmbc_dbuf *dst, sthmb_still_result *result) {
  if (!sthmb_tag_ok(handle, SBMPD_TAG)) return SBMPD_ERR_HANDLE;
  auto *d = static_cast<sbmp::Decoder *>(handle);
  if (d->dec == nullptr) return SBMPD_ERR_FORMAT;
  return d->dec(handle, dst, result);
}

}  // extern "C"
