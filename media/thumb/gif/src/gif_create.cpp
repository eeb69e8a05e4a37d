// Create: one walk over every block of the file, bounded by its length,
// recording the screen, the colour tables, each image and its control.
#include <cstring>

#include "gif_dec.h"
#include "qorvcmn/scmn_mem.h"
#include "sthmb/sthmb_tag.h"
#include "sthmb/sthmb_piece.h"

namespace sgif {
namespace {

// Walks a GIF once, recording its screen, colour tables, images and controls, and prepares the
// canvas that later decodes use. sgifd_create runs parse, allocates the frame and, if some image
// needs it, a second copy, fills the information record and sets the tag last. sgifd_decode and
// sgifd_delete accept only a handle with that tag. During the walk d->count is both the number of
// finished images and the slot of the next one, which is how a control finds its image. g_ready is
// raised by sgif_init and lowered by sgif_deinit.
sthmb_initref g_ready;
constexpr uint64_t kMaxFrame = uint64_t{64} << 20;

// Once ok is cleared nothing sets it again, and reads at the end give 0, so callers can read
// several fields and test ok once afterwards.
struct Walk {
  const uint8_t *p;
  uint32_t len;
  uint32_t pos = 0;
  bool ok = true;
  uint32_t u8() {
    if (pos >= len) {
      ok = false;
      return 0;
    }
    return p[pos++];
  }
  uint32_t u16() {
    // Read in its own statement because the order of two u8 calls within one expression is not
    // fixed, and the low byte must come first.
    uint32_t lo = u8();
    return lo | (u8() << 8);
  }
  void copy(uint8_t *out, uint32_t n) {
    // Comparing the remaining length avoids pos + n, which could wrap. On failure out is not
    // written.
    if (len - pos < n || pos > len) {
      ok = false;
      pos = len;
      return;
    }
    std::memcpy(out, p + pos, n);
    pos += n;
  }
  void skip(uint32_t n) {
    if (len - pos < n) {
      ok = false;
      pos = len;
    } else {
      pos += n;
    }
  }
  // Data sub-blocks up to the zero-length terminator.
  void sub_blocks() {
    // Ends on a cut-off file too, since u8 returns 0 there.
    for (uint32_t n = u8(); ok && n != 0; n = u8()) skip(n);
  }
};

int extension(Decoder *d, Walk &w) {
  const uint32_t label = w.u8();
  switch (label) {
    case 0x01:  // plain text
      if (w.u8() != 12) return SGIFD_ERR_FORMAT;
      w.skip(12);
      w.sub_blocks();
      break;
    case 0xF9: {  // graphic control, for the image that follows
      if (w.u8() != 4) return SGIFD_ERR_FORMAT;
      const uint32_t packed = w.u8();
      // Braces evaluate their items from left to right, so the two delay bytes are read before the
      // last byte, as they are stored.
      Control c{(packed & 1) != 0, (packed & 2) != 0, static_cast<uint8_t>((packed >> 2) & 7),
                static_cast<uint16_t>(w.u16()), static_cast<uint8_t>(w.u8())};
      if (w.u8() != 0) return SGIFD_ERR_FORMAT;
      // Of several controls before one image the last wins. With all slots used the control is
      // dropped, and a further image is refused by image().
      if (d->count < SGIFD_MAX_IMAGES) d->controls[d->count] = c;
      break;
    }
    case 0xFF: {  // application
      if (w.u8() != 11) return SGIFD_ERR_FORMAT;
      uint8_t id[11] = {};
      w.copy(id, 11);
      // Only the first 8 of the 11 bytes are compared, so the last three may hold anything.
      if (w.ok && std::memcmp(id, "NETSCAPE", 8) == 0) {
        w.u8();  // sub-block length
        if (w.u8() != 1) return SGIFD_ERR_FORMAT;
        d->loops = static_cast<uint16_t>(w.u16());
        w.sub_blocks();  // the terminator, and anything after it
      } else {
        w.sub_blocks();
      }
      break;
    }
    default:  // comments and unknown labels
      w.sub_blocks();
      break;
  }
  return w.ok ? 0 : SGIFD_ERR_FORMAT;
}

int image(Decoder *d, Walk &w) {
  // Checked before the slot is touched, as images, controls and locals are all indexed by count.
  if (d->count >= SGIFD_MAX_IMAGES) return SGIFD_ERR_TOO_MANY;
  Image &im = d->images[d->count];
  im.left = static_cast<uint16_t>(w.u16());
  im.top = static_cast<uint16_t>(w.u16());
  im.width = static_cast<uint16_t>(w.u16());
  im.height = static_cast<uint16_t>(w.u16());
  const uint32_t packed = w.u8();
  im.local_size = packed & 7;
  im.sorted = (packed & 0x20) != 0;
  im.interlaced = (packed & 0x40) != 0;
  im.has_local = (packed & 0x80) != 0;
  // The size field s means 2^(s+1) colours of 3 bytes: 1 gives 12 bytes and 7 gives 768.
  if (im.has_local) w.copy(d->locals[d->count], 3u << (im.local_size + 1));
  // Points at the minimum code size byte. The compressed data is only stepped over here, not
  // unpacked.
  im.data = w.pos;
  w.u8();  // minimum code size
  w.sub_blocks();
  if (!w.ok) return SGIFD_ERR_FORMAT;
  // Counted only once all its sub-blocks were present; from here on a control belongs to the next
  // image.
  d->count++;
  return 0;
}

int parse(Decoder *d) {
  Walk w{d->file, d->length};
  uint8_t sig[6] = {};
  w.copy(sig, 6);
  // The three version characters after "GIF" are read but not compared.
  if (!w.ok || std::memcmp(sig, "GIF", 3) != 0) return SGIFD_ERR_FORMAT;
  d->width = static_cast<uint16_t>(w.u16());
  d->height = static_cast<uint16_t>(w.u16());
  const uint32_t packed = w.u8();
  d->global_size = packed & 7;
  d->has_global = (packed & 0x80) != 0;
  d->background = static_cast<uint8_t>(w.u8());
  d->aspect = static_cast<uint8_t>(w.u8());
  if (d->has_global) w.copy(d->global, 3u << (d->global_size + 1));
  if (!w.ok || d->width == 0 || d->height == 0) return SGIFD_ERR_FORMAT;
  for (;;) {
    const uint32_t b = w.u8();
    // A file that ends without the 0x3B trailer is an error, even when its images were complete.
    // Bytes after the trailer are never looked at.
    if (!w.ok) return SGIFD_ERR_FORMAT;
    int rc = 0;
    if (b == 0x3B) break;
    if (b == 0x2C)
      rc = image(d, w);
    else if (b == 0x21)
      rc = extension(d, w);
    else
      rc = SGIFD_ERR_FORMAT;
    if (rc != 0) return rc;
  }
  return 0;
}

// Accepts null, and a decoder whose buffers are still unset after an early failure. The decoder
// goes last because its pointers are read first.
void release(Decoder *d) {
  if (d == nullptr) return;
  scmn_mfree_align32(d->frame);
  scmn_mfree_align32(d->previous);
  scmn_mfree_align32(d);
}

}  // namespace
}  // namespace sgif

using sgif::Decoder;

extern "C" {

STHMB_API int sgif_init(void *, void *, void *, void *) {
  sthmb_initref_up(&sgif::g_ready);
  return 0;
}
STHMB_API void *sgif_deinit(void *arg) {
  sthmb_initref_down(&sgif::g_ready);
  return arg;
}
STHMB_API int sgif_platform_init(void) {
  return 0;
}
STHMB_API void *sgif_platform_deinit(void *arg) {
  return arg;
}

STHMB_API void *sgifd_create(const bitb *src, sgifd_info *info, int *err) {
  // Every error leaves through here, so a partly built decoder is released and the caller gets
  // null with the code.
  auto fail = [&](Decoder *d, int code) -> void * {
    sgif::release(d);
    if (err != nullptr) *err = code;
    return nullptr;
  };
  if (src == nullptr || src->data == nullptr) return fail(nullptr, SGIFD_ERR_FORMAT);
  auto *d = static_cast<Decoder *>(scmn_malloc_align32(sizeof(Decoder)));
  if (d == nullptr) return fail(nullptr, SGIFD_ERR_MEMORY);
  // parse counts up from 0, and release reads both buffer pointers even if parsing fails, so all
  // fields must start at zero.
  std::memset(static_cast<void *>(d), 0, sizeof(*d));
  d->file = src->data;
  d->length = static_cast<uint32_t>(static_cast<uint64_t>(src->length));
  int rc = sgif::parse(d);
  if (rc != 0) return fail(d, rc);
  // In 64 bits, because 65535 x 65535 x 3 exceeds 32. The limit also keeps the later cast to int
  // in range.
  const uint64_t bytes = uint64_t{d->width} * d->height * 3;
  if (bytes > sgif::kMaxFrame) return fail(d, SGIFD_ERR_MEMORY);
  d->frame = static_cast<uint8_t *>(scmn_malloc_align32(static_cast<int>(bytes)));
  if (d->frame == nullptr) return fail(d, SGIFD_ERR_MEMORY);
  // The frame starts at the background colour (black without a global table).
  const uint8_t *bg = d->global + 3 * d->background;
  for (uint64_t i = 0; i < bytes; i += 3) {
    d->frame[i] = d->has_global ? bg[0] : 0;
    d->frame[i + 1] = d->has_global ? bg[1] : 0;
    d->frame[i + 2] = d->has_global ? bg[2] : 0;
  }
  for (uint32_t i = 0; i < d->count; ++i)
    if (d->controls[i].disposal > 2) d->keep_previous = true;
  // The second buffer exists only if some image has a disposal above 2, and starts as a copy of
  // the background-filled frame.
  if (d->keep_previous) {
    d->previous = static_cast<uint8_t *>(scmn_malloc_align32(static_cast<int>(bytes)));
    if (d->previous == nullptr) return fail(d, SGIFD_ERR_MEMORY);
    std::memcpy(d->previous, d->frame, static_cast<size_t>(bytes));
  }
  if (info != nullptr) {
    // Clears the delay words too, so those beyond the last image read 0.
    std::memset(info, 0, sizeof(*info));
    info->word[SGIFD_INFO_FORMAT] = SIMGP_CS_RGB888;
    info->word[SGIFD_INFO_LOOPS] = d->loops;
    info->word[SGIFD_INFO_WIDTH] = d->width;
    info->word[SGIFD_INFO_HEIGHT] = d->height;
    info->word[SGIFD_INFO_IMAGES] = static_cast<int32_t>(d->count);
    info->word[SGIFD_INFO_GLOBAL] = d->has_global ? 1 : 0;
    if (d->has_global) std::memcpy(&info->word[SGIFD_INFO_BACKGROUND], bg, 3);
    for (uint32_t i = 0; i < d->count; ++i)
      info->word[SGIFD_INFO_DELAY + i] = d->controls[i].delay * 10;
  }
  d->src = *src;
  d->dec = sgif::decode;
  // Set once nothing can fail any more, so error paths release a decoder that never carried the
  // tag.
  sthmb_tag_set(d, SGIFD_TAG, d);
  if (err != nullptr) *err = 0;
  return d;
}

STHMB_API int sgifd_decode(void *handle, int index, sthmbc_dbuf *dst, int *done) {
  // Cleared before the checks, so a refused call also reports 0.
  if (done != nullptr) *done = 0;
  if (!sthmb_tag_ok(handle, SGIFD_TAG)) return SGIFD_ERR_HANDLE;
  auto *d = static_cast<Decoder *>(handle);
  if (d->dec == nullptr) return SGIFD_ERR_NO_DECODE;
  return d->dec(d, index, dst, done);
}

STHMB_API void sgifd_delete(void *handle) {
  if (!sthmb_tag_ok(handle, SGIFD_TAG)) return;
  auto *d = static_cast<Decoder *>(handle);
  // The tag is removed while the memory is still owned; after release it must not be written.
  sthmb_tag_set(d, 0, nullptr);
  sgif::release(d);
}

}  // extern "C"

STHMB_STILL_PIECE(sgif, sgifd);
