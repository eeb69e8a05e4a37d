// Library flag, create and delete: the file and information headers, the
// palette and the WBMP header.
#include <cstring>

#include "bmp_dec.h"
#include "qorvcmn/scmn_mem.h"
#include "sthmb/sthmb_tag.h"
#include "sthmb/sthmb_piece.h"

namespace {

// Opens a BMP or WBMP picture held in memory and builds the decoder handle that later calls work
// on. Creation needs the library flag raised by sbmp_init. A first byte of 0 selects WBMP and
// anything else BMP; the headers are then parsed through a bounded reader. Every failure after
// allocation releases what was allocated and reports a code. The tag is set only once parsing has
// succeeded, and sbmpd_delete ignores handles that fail the tag check.
sthmb_initref g_ready;

// The first character is the low byte, matching a little-endian read: 'B', 'M' gives 0x4D42.
constexpr uint16_t sig(char a, char b) {
  return static_cast<uint16_t>(static_cast<uint8_t>(a) | (static_cast<uint8_t>(b) << 8));
}

int read_file_header(sbmp::Reader &bs, sbmp::FileHeader &fh) {
  // Checked once for the whole header, because reads past the end return 0 instead of failing.
  if (!bs.has(14)) return SBMPD_ERR_FORMAT;
  fh.signature = static_cast<uint16_t>(bs.le(2));
  fh.size = bs.le(4);
  bs.skip(4);
  fh.offset = bs.le(4);
  switch (fh.signature) {
    case sig('B', 'M'):
      return 0;
    // These signatures are recognised but not served, so they get a different code from data that
    // is no bitmap at all.
    case sig('B', 'A'):
    case sig('C', 'I'):
    case sig('I', 'C'):
    case sig('C', 'P'):
    case sig('P', 'T'):
      return SBMPD_ERR_UNSUPPORTED;
    default:
      return SBMPD_ERR_FORMAT;
  }
}

// The 40-byte layout; longer headers keep their extra fields unread. The
// older 12-byte layout has other field widths and is not served.
int read_info_header(sbmp::Reader &bs, sbmp::InfoHeader &ih) {
  // The fields below take 24 bytes and the skip 16, which makes 40. A shorter remainder is a
  // format error, whatever size the header states.
  if (!bs.has(40)) return SBMPD_ERR_FORMAT;
  ih.size = bs.le(4);
  ih.width = static_cast<int32_t>(bs.le(4));
  ih.height = static_cast<int32_t>(bs.le(4));
  ih.planes = static_cast<uint16_t>(bs.le(2));
  ih.bits = static_cast<uint16_t>(bs.le(2));
  ih.compression = bs.le(4);
  ih.image_size = bs.le(4);
  bs.skip(16);
  if (ih.size < 40) return SBMPD_ERR_UNSUPPORTED;
  // 4 and 5 are the defined values for embedded JPEG and PNG data; larger ones get the compression
  // error.
  if (ih.compression == 4 || ih.compression == 5) return SBMPD_ERR_UNSUPPORTED;
  if (ih.compression > 5) return SBMPD_ERR_COMPRESSION;
  // A height of 0 has no rows; the most negative height has no magnitude.
  if (ih.width <= 0 || ih.height == 0 || ih.height == INT32_MIN) return SBMPD_ERR_UNSUPPORTED;
  return 0;
}

int32_t native_format(const sbmp::InfoHeader &ih) {
  switch (ih.bits) {
    case 24:
      return SIMGP_CS_RGB888;
    case 32:
      return SIMGP_CS_RGBA8888;
    case 16:
      // Uncompressed 16-bit pixels are 5-5-5. With compression 3 the format is reported as 5-6-5
      // without reading the masks here.
      if (ih.compression == 0) return SIMGP_CS_RGB555;
      return ih.compression == 3 ? SIMGP_CS_RGB565 : SIMGP_CS_RGB888;
    default:
      return SIMGP_CS_RGB888;
  }
}

// The palette follows the information header of the size the file states.
void read_palette(sbmp::Decoder *d) {
  int count = d->ih.bits == 8 ? 256 : d->ih.bits == 4 ? 16 : d->ih.bits == 1 ? 2 : 0;
  if (d->ih.bits > 8 && d->ih.bits < 16) count = 256;
  // Counted from the stated header size, not the reader's position: 54 for a 40-byte header, 138
  // for a 124-byte one. The sum is 64-bit because a large stated size would wrap in 32.
  uint64_t at = 14 + static_cast<uint64_t>(d->ih.size);
  uint8_t scratch[4];
  for (int i = 0; i < count; ++i) {
    // Entries past the end of the file come back as zeros, so a short palette ends in black.
    const uint8_t *e = sbmp::file_bytes(d, at + 4u * static_cast<uint32_t>(i), 4, scratch);
    std::memcpy(d->palette + 4 * i, e, 4);
  }
}

constexpr uint32_t kWbmpMaxSide = 65535;

int read_wbmp_header(sbmp::Reader &bs, sbmp::WbmpHeader &wh) {
  if (!bs.mb(&wh.type) || !bs.has(1)) return SBMPD_ERR_UNSUPPORTED;
  wh.fixed = static_cast<uint8_t>(bs.le(1));
  if (wh.type != 0 || (wh.fixed & 0xE0) != 0) return SBMPD_ERR_UNSUPPORTED;
  if (!bs.mb(&wh.width) || !bs.mb(&wh.height)) return SBMPD_ERR_UNSUPPORTED;
  // With both sides at most 65535, the pixel count still fits 32 unsigned bits.
  if (wh.width == 0 || wh.height == 0 || wh.width > kWbmpMaxSide || wh.height > kWbmpMaxSide)
    return SBMPD_ERR_UNSUPPORTED;
  return 0;
}

void release(sbmp::Decoder *d) {
  if (d == nullptr) return;
  // The record is null when its own allocation failed. Each block goes back through the free
  // function that matches its allocator.
  if (d->rsz != nullptr) scmn_mfree_fast_align32(d->rsz);
  scmn_mfree_align32(d);
}

// Accepts a null decoder, so failures before allocation can use it too.
void *fail(sbmp::Decoder *d, int *err, int code) {
  release(d);
  if (err != nullptr) *err = code;
  return nullptr;
}

}  // namespace

extern "C" {

STHMB_API int sbmp_init(void *, void *, void *, void *) {
  sthmb_initref_up(&g_ready);
  return 0;
}

STHMB_API void sbmp_deinit(void) {
  sthmb_initref_down(&g_ready);
}

STHMB_API int sbmp_platform_init(int *err) {
  if (err != nullptr) *err = 0;
  return 0;
}

STHMB_API void sbmp_platform_deinit(void) {}

STHMB_API int sbmpd_platform_init(void *handle, int *err) {
  auto *d = static_cast<sbmp::Decoder *>(handle);
  if (d == nullptr) {
    if (err != nullptr) *err = SBMPD_ERR_UNSUPPORTED;
    return -1;
  }
  d->dec = sbmpd_dec;
  return 0;
}

STHMB_API void sbmpd_platform_deinit(void) {}

STHMB_API void *sbmpd_create(const sthmb_still_src *src, sbmpd_info *info, int *err) {
  if (!sthmb_initref_held(&g_ready) || src == nullptr || src->picture.data == nullptr)
    return fail(nullptr, err, SBMPD_ERR_FORMAT);
  auto *d = static_cast<sbmp::Decoder *>(scmn_malloc_align32(sizeof(sbmp::Decoder)));
  if (d == nullptr) return fail(nullptr, err, SBMPD_ERR_MEMORY);
  // Zeroing starts the reader at byte 0, bit 0, and makes the handle fit for release before the
  // record exists.
  std::memset(static_cast<void *>(d), 0, sizeof(*d));
  d->rsz = static_cast<sbmp::ResizeRecord *>(scmn_malloc_fast_align32(sizeof(sbmp::ResizeRecord)));
  if (d->rsz == nullptr) return fail(d, err, SBMPD_ERR_MEMORY);
  std::memset(d->rsz, 0, sizeof(*d->rsz));

  d->bs.first = src->picture.data;
  d->bs.length = static_cast<uint32_t>(static_cast<uint64_t>(src->picture.length));
  sbmpd_info local{};
  // Must come before the first byte is looked at.
  if (d->bs.length == 0) return fail(d, err, SBMPD_ERR_FORMAT);

  if (d->bs.first[0] == 0) {
    int rc = read_wbmp_header(d->bs, d->wh);
    if (rc != 0) return fail(d, err, rc);
    local.width = static_cast<int32_t>(d->wh.width);
    local.height = static_cast<int32_t>(d->wh.height);
    d->wbmp = 1;
    d->fh.offset = d->bs.pos;  // rows follow the header
  } else {
    int rc = read_file_header(d->bs, d->fh);
    if (rc == 0) rc = read_info_header(d->bs, d->ih);
    if (rc != 0) return fail(d, err, rc);
    local.width = d->ih.width;
    local.height = d->ih.height;
    local.format = native_format(d->ih);
    local.compression = static_cast<int32_t>(d->ih.compression);
    local.bits = d->ih.bits;
    read_palette(d);
  }
  // Only the description is copied. The reader points into the caller's picture data, which must
  // stay in place while the handle is in use.
  d->src = *src;
  d->info = local;
  // Written on success only; after a failure the caller's structure is unchanged.
  if (info != nullptr) *info = local;
  d->dec = sbmpd_dec;
  d->tag = SBMPD_TAG;
  d->self = d;
  if (err != nullptr) *err = 0;
  return d;
}

STHMB_API void sbmpd_delete(void *handle) {
  if (!sthmb_tag_ok(handle, SBMPD_TAG)) return;
  auto *d = static_cast<sbmp::Decoder *>(handle);
  // Cleared before the memory is returned, so the block does not carry a valid tag into its next
  // use.
  d->tag = 0;
  d->self = nullptr;
  release(d);
}

}  // extern "C"

STHMB_STILL_PIECE(sbmp, sbmpd);
