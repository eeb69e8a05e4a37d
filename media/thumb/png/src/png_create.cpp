// Chunk parsing: header, palette, transparency, background, the animation
// and frame controls, and the joining of IDAT and fdAT data in place.
#include <cstring>

#include "png_dec.h"
#include "qorvcmn/scmn_mem.h"
#include "sthmb/sthmb_tag.h"
#include "sthmb/sthmb_piece.h"

namespace spng {
namespace {

// Turns a PNG or APNG buffer into a decoder handle and exports the calls that work on it. Creation
// zeroes a Decoder and walks the chunks once; each chunk handler fills fields or flags, and image
// data is packed at the front of the caller's own buffer, where the frames record offsets into it.
// The format and frame list are then reported, and the tag is set last. Decoding and deletion
// check that tag, and decoding reads the packed data, so the buffer must outlive the handle and
// stay unchanged.
sthmb_initref g_ready;

// Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 would
// overflow a signed int.
uint32_t be32(const uint8_t *p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
uint16_t be16(const uint8_t *p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
// Packs four letters in the order be32 reads them, so chunk types compare as integers: "IDAT" is
// 0x49444154. The array of 5 counts the terminating zero.
constexpr uint32_t type(const char (&t)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8) | static_cast<uint8_t>(t[3]);
}

// Succeeds once per file: the flag set at the end makes a second header a format error. The
// channels and depth stored here give the row sizes when decoding.
int ihdr(Decoder *d, const uint8_t *p, uint32_t n) {
  if (n != 13 || (d->flags & kSeenHeader)) return SPNGD_ERR_FORMAT;
  d->width = be32(p);
  d->height = be32(p + 4);
  d->depth = p[8];
  d->colour = p[9];
  // Sizes of 0 or beyond 31 bits are damage.
  if (d->width == 0 || d->height == 0 || d->width >= 0x80000000u || d->height >= 0x80000000u)
    return SPNGD_ERR_FORMAT;
  // Depths below 8 pass only for grey (0) and palette (3), which have one channel; the other
  // colour types need exactly 8 bits a sample.
  switch (d->colour) {
    case 0:
    case 3:
      d->channels = 1;
      if (d->depth != 1 && d->depth != 2 && d->depth != 4 && d->depth != 8)
        return SPNGD_ERR_UNSUPPORTED;
      break;
    case 2:
    case 4:
    case 6:
      d->channels = d->colour == 2 ? 3 : d->colour == 4 ? 2 : 4;
      if (d->depth != 8) return SPNGD_ERR_UNSUPPORTED;
      break;
    default:
      return SPNGD_ERR_FORMAT;
  }
  d->compression = p[10];
  d->filter = p[11];
  d->interlace = p[12];
  d->flags |= kSeenHeader;
  return 0;
}

// Ignored without error for a repeat or for a colour type that has no indices. 771 bytes make 257
// entries, of which 256 are kept.
int plte(Decoder *d, const uint8_t *p, uint32_t n) {
  if ((d->flags & kSeenPalette) || d->colour != 3) return 0;
  if (n % 3 != 0) return SPNGD_ERR_UNSUPPORTED;
  d->palette_count = n / 3 > 256 ? 256 : n / 3;
  std::memcpy(d->palette, p, d->palette_count * 3);
  d->flags |= kSeenPalette;
  return 0;
}

// Appends to the packed data. Source and target may overlap, hence memmove. The write position
// stays behind the read position, because the signature and every chunk header are skipped: after
// a 13-byte header chunk, a first IDAT has its bytes at 41 and they move to 0.
void join(Decoder *d, const uint8_t *p, uint32_t n) {
  std::memmove(d->data + d->write, p, n);
  d->write += n;
}

void trns(Decoder *d, const uint8_t *p, uint32_t n) {
  // A tRNS ahead of the palette cannot be measured against it yet, so any length is taken here and
  // fill_info compares it with the palette count later.
  if ((d->colour == 2 && n == 6) || (d->colour == 0 && n == 2) ||
      (d->colour == 3 && (!(d->flags & kSeenPalette) || n <= d->palette_count))) {
    d->trns_len = n > 256 ? 256 : n;
    std::memcpy(d->trns, p, d->trns_len);
  }
}

void bkgd(Decoder *d, const uint8_t *p, uint32_t n) {
  if ((d->colour == 0 || d->colour == 4) && n >= 2) {
    d->background[0] = d->background[1] = d->background[2] = be16(p);
  } else if ((d->colour == 2 || d->colour == 6) && n >= 6) {
    // Palette images need PLTE first: until then palette_count is 0 and no index passes the test
    // below.
    for (int i = 0; i < 3; ++i) d->background[i] = be16(p + 2 * i);
  } else if (d->colour == 3 && n >= 1 && p[0] < d->palette_count) {
    for (int i = 0; i < 3; ++i) d->background[i] = d->palette[3 * p[0] + i];
  } else {
    return;  // an index beyond the palette names no colour
  }
  d->has_background = true;
}

void actl(Decoder *d, const uint8_t *p, uint32_t n) {
  // A wrong chunk size leaves frames at 0, which the test below rejects. A second acTL, or one
  // after image data, also gives up the animation, but never the still picture.
  uint32_t frames = n == 8 ? be32(p) : 0;
  uint32_t plays = n == 8 ? be32(p + 4) : 0;
  // More frames than the frame table holds: shown as a still picture.
  if ((d->flags & kSeenData) || d->has_actl || frames < 1 || frames > kMaxFrames ||
      plays >= 0x80000000u) {
    d->flags |= kAnimationUnusable;
    return;
  }
  d->has_actl = true;
  d->num_frames = frames;
  d->num_plays = plays;
}

// Opens a frame whose data starts at the current join position; its length starts at 0 and grows
// as data chunks are joined.
void fctl(Decoder *d, const uint8_t *p, uint32_t n) {
  if (n != 26) {
    d->flags |= kAnimationUnusable;
    return;
  }
  Frame f{be32(p),
          be32(p + 4),
          be32(p + 8),
          be32(p + 12),
          be32(p + 16),
          be16(p + 20),
          be16(p + 22),
          p[24],
          p[25],
          d->write,
          0};
  // Subtracting instead of adding keeps huge offsets from wrapping. In a picture 100 wide, x = 60
  // allows a width of up to 40.
  bool inside = f.width > 0 && f.height > 0 && f.x <= d->width && f.width <= d->width - f.x &&
                f.y <= d->height && f.height <= d->height - f.y;
  bool ok = inside && f.seq == d->seq;
  if (!(d->flags & kSeenData)) {
    // Before the image data: the default image is frame 0 and covers the picture.
    ok = ok && d->frame_count == 0 && f.x == 0 && f.y == 0 && f.width == d->width &&
         f.height == d->height;
    if (ok) d->flags |= kDefaultIsFrame0;
  } else {
    ok = ok && d->has_actl && d->frame_count < d->num_frames;
  }
  if (!ok || d->frame_count >= kMaxFrames) {
    d->flags |= kAnimationUnusable;
  } else {
    d->frames[d->frame_count++] = f;
  }
  // fcTL and fdAT share one sequence, so the counter moves on even when the frame was rejected.
  d->seq++;
}

void fdat(Decoder *d, const uint8_t *p, uint32_t n) {
  if (n < 4) {
    d->flags |= kAnimationUnusable;
    return;
  }
  uint32_t seq = be32(p);
  // When the default image is frame 0 its data comes from IDAT, so fdAT has a frame to extend only
  // after a second fcTL.
  bool current = d->frame_count > 0 && !((d->flags & kDefaultIsFrame0) && d->frame_count == 1);
  if (seq != d->seq || (d->flags & kOutOfOrder) || !current) {
    // Once set, kOutOfOrder drops every later fdAT, so no frame gets data with a gap in it.
    d->flags |= kOutOfOrder | kAnimationUnusable;
  } else {
    join(d, p + 4, n - 4);
    // The 4-byte sequence number is left out, so the frame's bytes form one continuous zlib
    // stream.
    d->frames[d->frame_count - 1].length += n - 4;
  }
  d->seq++;
}

// Walks the chunks in file order and overwrites the start of the buffer as it goes. The first
// chunk must be IHDR, so the other handlers can rely on the size and colour type.
int parse(Decoder *d) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (d->length < 8 + 8 || std::memcmp(d->data, kSig, 8) != 0) return SPNGD_ERR_FORMAT;
  if (be32(d->data + 12) != type("IHDR")) return SPNGD_ERR_FORMAT;
  uint32_t pos = 8;
  while (d->length - pos >= 8) {
    const uint32_t n = be32(d->data + pos);
    const uint32_t t = be32(d->data + pos + 4);
    if (n > 0x7FFFFFFBu) return SPNGD_ERR_FORMAT;
    const uint32_t at = pos + 8;
    // Compared by subtraction, so a large chunk length cannot wrap the position.
    const bool whole = n <= d->length - at;
    const uint32_t avail = whole ? n : d->length - at;
    const uint8_t *p = d->data + at;
    if (t == type("IDAT")) {
      // A cut last chunk gives what it has: the rows it holds are decoded.
      if (!(d->flags & kSeenHeader)) return SPNGD_ERR_FORMAT;
      // Default-image data must lie in one run from offset 0, where decode reads it, so IDAT is
      // skipped once a separate animation frame has been opened.
      if (d->frame_count == 0 || (d->flags & kDefaultIsFrame0)) {
        join(d, p, avail);
        d->idat_len += avail;
        if (d->flags & kDefaultIsFrame0) d->frames[0].length += avail;
      }
      d->flags |= kSeenData;
    } else if (!whole) {
      // This bit is the lower-case bit of the first letter: set in 't' (0x74), clear in 'I'
      // (0x49). Lower case marks a chunk that a reader may skip.
      if (!(t & 0x20000000u)) return SPNGD_ERR_FORMAT;  // a cut critical chunk
      break;                                            // a cut ancillary one ends the file
    } else if (t == type("IHDR")) {
      int rc = ihdr(d, p, n);
      if (rc != 0) return rc;
    } else if (t == type("PLTE")) {
      int rc = plte(d, p, n);
      if (rc != 0) return rc;
    } else if (t == type("IEND")) {
      if (!(d->flags & kSeenData)) return SPNGD_ERR_FORMAT;
      break;
    } else if (!(t & 0x20000000u)) {
      return SPNGD_ERR_FORMAT;  // unknown critical chunk
    } else if (t == type("tRNS")) {
      trns(d, p, n);
    } else if (t == type("bKGD")) {
      bkgd(d, p, n);
    } else if (t == type("gAMA")) {
      d->gamma = n == 4 ? be32(p) : 0;
    } else if (t == type("acTL")) {
      actl(d, p, n);
    } else if (t == type("fcTL")) {
      fctl(d, p, n);
    } else if (t == type("fdAT")) {
      fdat(d, p, n);
    }
    // Fewer than 4 bytes left means the CRC is cut; parsing ends without an error and keeps what
    // was read. Otherwise pos stays within length, which the unsigned loop test needs.
    if (!whole || d->length - at - n < 4) break;
    pos = at + n + 4;  // the CRC is not checked
  }
  if (!(d->flags & kSeenHeader) || !(d->flags & kSeenData)) return SPNGD_ERR_FORMAT;
  if (d->colour == 3 && !(d->flags & kSeenPalette)) return SPNGD_ERR_FORMAT;
  return 0;
}

void fill_info(Decoder *d, spngd_info *info) {
  std::memset(info, 0, sizeof(*info));
  switch (d->colour) {
    case 0:
      info->format = SIMGP_CS_YUV400;
      break;
    case 4:
      info->format = SIMGP_CS_YA88;
      break;
    case 6:
      info->format = SIMGP_CS_RGBA8888;
      break;
    // RGB and palette images both come out as 3 bytes a pixel, since decode expands indices to
    // colours.
    default:
      info->format = SIMGP_CS_RGB888;
  }
  info->depth = d->depth;
  if (d->has_background) {
    info->flags |= SPNGD_INFO_BACKGROUND;
    std::memcpy(info->background, d->background, sizeof info->background);
  }
  // Palette entries that tRNS does not cover stay 0xFF, which is opaque.
  std::memset(info->trns, 0xFF, sizeof info->trns);
  if (d->colour == 3 && d->trns_len > 0 && d->trns_len <= d->palette_count) {
    info->flags |= SPNGD_INFO_TRNS;
    std::memcpy(info->trns, d->trns, d->trns_len > 255 ? 255 : d->trns_len);
  }
  info->frame_count = 1;
  info->frames[0].width = static_cast<int32_t>(d->width);
  info->frames[0].height = static_cast<int32_t>(d->height);
  if (!d->has_actl || (d->flags & kAnimationUnusable) || d->frame_count == 0) {
    // Clearing the count also makes decode refuse every index above 0, so only the still picture
    // remains.
    d->frame_count = 0;
    return;
  }
  const bool apart = !(d->flags & kDefaultIsFrame0);
  int out = apart ? 1 : 0;
  // A separate default image takes slot 0, leaving 31 of the 32 slots for frames. Decode index 1
  // is then frames[0]; otherwise index and frame number agree.
  if (apart && d->frame_count >= kMaxFrames) d->frame_count = kMaxFrames - 1;
  if (apart) info->flags |= SPNGD_INFO_DEFAULT_APART;
  for (uint32_t i = 0; i < d->frame_count; ++i, ++out) {
    const Frame &f = d->frames[i];
    info->frames[out] = spngd_frame{static_cast<int32_t>(f.x),
                                    static_cast<int32_t>(f.y),
                                    static_cast<int32_t>(f.width),
                                    static_cast<int32_t>(f.height),
                                    f.delay_num,
                                    f.delay_den,
                                    f.dispose,
                                    f.blend};
  }
  // Counts the frames found, not those announced: a file that promises 10 and ends after 4 reports
  // 4.
  info->frame_count = out;
}

}  // namespace
}  // namespace spng

using spng::Decoder;

extern "C" {

STHMB_API int spng_init(void) {
  sthmb_initref_up(&spng::g_ready);
  return 0;
}
STHMB_API void spng_deinit(void) {
  sthmb_initref_down(&spng::g_ready);
}
STHMB_API int spng_platform_init(int *out) {
  if (out != nullptr) *out = 0;
  return 0;
}
STHMB_API void spng_platform_deinit(void) {}

// Returns null on failure, with the code in error when that is given. Parsing rewrites the
// caller's buffer, so it no longer holds the original file afterwards.
STHMB_API void *spngd_create(const sthmb_still_src *src, spngd_info *info, int *error) {
  auto fail = [&](Decoder *d, int code) -> void * {
    if (d != nullptr) scmn_mfree_align32(d);
    if (error != nullptr) *error = code;
    return nullptr;
  };
  if (src == nullptr || src->picture.data == nullptr || src->picture.length <= 0)
    return fail(nullptr, SPNGD_ERR_FORMAT);
  if (src->zero != 0) return fail(nullptr, SPNGD_ERR_UNSUPPORTED);
  auto *d = static_cast<Decoder *>(scmn_malloc_align32(sizeof(Decoder)));
  if (d == nullptr) return fail(nullptr, SPNGD_ERR_MEMORY);
  // Parsing relies on zeroed flags, counts and positions.
  std::memset(static_cast<void *>(d), 0, sizeof(*d));
  d->data = src->picture.data;
  // Capping the length at 31 bits keeps chunk positions, and the last byte offset that decode
  // reports as int32_t, in range.
  d->length =
      src->picture.length > 0x7FFFFFFF ? 0x7FFFFFFFu : static_cast<uint32_t>(src->picture.length);
  int rc = spng::parse(d);
  if (rc != 0) return fail(d, rc);
  spngd_info local;
  spng::fill_info(d, &local);
  if (info != nullptr) *info = local;
  d->src = *src;
  spngd_platform_init(d, nullptr);
  sthmb_tag_set(d, SPNGD_TAG, d);
  if (error != nullptr) *error = 0;
  return d;
}

// Does not check the tag, because spngd_create calls it before the tag is set. Until it succeeds,
// spngd_decode returns SPNGD_ERR_NO_DECODE.
STHMB_API int spngd_platform_init(void *handle, int *error) {
  auto *d = static_cast<Decoder *>(handle);
  if (d == nullptr || d->src.zero != 0) {
    if (error != nullptr) *error = SPNGD_ERR_UNSUPPORTED;
    return -1;
  }
  d->installed = true;
  return 0;
}

STHMB_API void spngd_platform_deinit(void *handle) {
  if (handle != nullptr) static_cast<Decoder *>(handle)->installed = false;
}

// Index 0 is the default image; higher indices follow the order of the reported frames.
STHMB_API int spngd_decode(void *handle, int index, sthmbc_dbuf *dst, sthmb_still_result *result) {
  if (!sthmb_tag_ok(handle, SPNGD_TAG)) return SPNGD_ERR_HANDLE;
  auto *d = static_cast<Decoder *>(handle);
  if (!d->installed) return SPNGD_ERR_NO_DECODE;
  return spng::decode(d, index, dst, result);
}

STHMB_API void spngd_delete(void *handle) {
  if (!sthmb_tag_ok(handle, SPNGD_TAG)) return;
  auto *d = static_cast<Decoder *>(handle);
  // The tag is cleared while the memory is still owned, before the handle is freed. The caller's
  // picture buffer is not freed here.
  sthmb_tag_set(d, 0, nullptr);
  spngd_platform_deinit(d);
  scmn_mfree_align32(d);
}

}  // extern "C"

STHMB_STILL_PIECE(spng, spngd);
