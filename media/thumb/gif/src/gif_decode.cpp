// Decode: LZW of one image into an index buffer, painting into the frame of
// the logical screen, and the frame copied or resized into the destination
// at its pitch.
#include <cstdlib>
#include <cstring>

#include "gif_dec.h"
#include "qorvcmn/scmn_irsz.h"
#include "sthmb/sthmb_rows.h"

namespace sgif {
namespace {

// Largest index buffer one image may need.
constexpr uint64_t kMaxIndexes = uint64_t{64} << 20;

// Codes least significant bit first from the concatenated data sub-blocks.
struct Codes {
  const uint8_t *p;
  uint32_t len;
  uint32_t pos;
  uint32_t left = 0;  // bytes left in the current sub-block
  uint32_t cache = 0;
  int bits = 0;
  bool end = false;  // the sub-blocks or the file ended
  // Returns the next n bits, or -1 once the data runs out. New bytes go in above the bits already
  // held, so with n at most 12 the cache never holds more than 11 + 8 = 19 bits.
  int read(int n) {
    while (bits < n) {
      if (left == 0) {
        if (pos >= len || p[pos] == 0) {
          end = true;
          return -1;
        }
        left = p[pos++];
      }
      if (pos >= len) {
        end = true;
        return -1;
      }
      cache |= static_cast<uint32_t>(p[pos++]) << bits;
      bits += 8;
      --left;
    }
    int v = static_cast<int>(cache & ((1u << n) - 1));
    cache >>= n;
    bits -= n;
    return v;
  }
};

// 0, or -5 for a stream error or one that ends before its end code.
int lzw(Decoder *d, const Image &im, uint8_t *out, uint64_t count) {
  Codes c{d->file, d->length, im.data};
  if (c.pos >= c.len) return SGIFD_ERR_FORMAT;
  const int m = d->file[c.pos++];
  // Codes start at m + 1 bits, so 11 is the largest value that stays within the 12-bit limit. With
  // m = 8, clear is 256, end is 257 and the first free entry is 258.
  if (m > 11) return SGIFD_ERR_FORMAT;
  const int clear = 1 << m, end = clear + 1, first_free = clear + 2;
  uint16_t *prefix = d->prefix;
  uint8_t *suffix = d->suffix;
  uint8_t *stack = d->stack;
  for (int i = 0; i < clear && i < 4096; ++i) {
    prefix[i] = 0;
    suffix[i] = static_cast<uint8_t>(i);
  }
  int size = m + 1, limit = 1 << size, next = first_free, prev = -1;
  uint8_t first_char = 0;
  uint64_t n = 0;
  // Pixels past count are dropped rather than written, so an overlong stream cannot run over the
  // buffer.
  auto emit = [&](uint8_t v) {
    if (n < count) out[n] = v;
    ++n;
  };
  for (;;) {
    // The width grows as soon as the next entry would not fit: 9-bit codes become 10-bit when next
    // reaches 512. At 12 bits it stays put.
    if (next >= limit && size < 12) {
      ++size;
      limit <<= 1;
    }
    int code = c.read(size);
    if (code < 0) return SGIFD_ERR_FORMAT;
    if (code == clear) {
      // Old table entries need no wiping, because codes above next are refused and next itself is
      // handled without a lookup.
      size = m + 1, limit = 1 << size, next = first_free, prev = -1;
      continue;
    }
    if (code == end) return 0;
    if (prev < 0) {  // the first code after a clear is a root
      if (code >= clear) return SGIFD_ERR_FORMAT;
      emit(static_cast<uint8_t>(code));
      prev = code;
      first_char = static_cast<uint8_t>(code);
      continue;
    }
    if (code > next) return SGIFD_ERR_FORMAT;
    int sp = 0, walk = code;
    // The code names the entry about to be made: the previous string plus its own first character.
    // After root 65, code 258 gives 65 65.
    if (code == next) {
      if (next >= 4096) return SGIFD_ERR_FORMAT;
      stack[sp++] = first_char;
      walk = prev;
    }
    // Walks from the last character back to the root, hence the stack. Every prefix is lower than
    // its entry, so the walk ends, and the 4097th stack byte leaves room for the root.
    while (walk >= first_free) {
      if (sp >= 4096) return SGIFD_ERR_FORMAT;
      stack[sp++] = suffix[walk];
      walk = prefix[walk];
    }
    if (walk >= clear) return SGIFD_ERR_FORMAT;
    stack[sp++] = static_cast<uint8_t>(walk);
    first_char = static_cast<uint8_t>(walk);
    // A full table stops growing, and decoding goes on with the existing entries until a clear
    // code.
    if (next < 4096) {
      prefix[next] = static_cast<uint16_t>(prev);
      suffix[next] = first_char;
      ++next;
    }
    prev = code;
    while (sp > 0) emit(stack[--sp]);
  }
}

// Image row of the i-th row in the data (four passes when interlaced).
uint32_t row_of(uint32_t i, uint32_t h, bool interlaced) {
  if (!interlaced) return i;
  // For h = 10 the passes hold 2, 1, 2 and 5 rows: 0 8, 4, 2 6, then 1 3 5 7 9.
  const uint32_t p1 = (h + 7) / 8, p2 = (h + 3) / 8, p3 = (h + 1) / 4;
  if (i < p1) return i * 8;
  i -= p1;
  if (i < p2) return 4 + i * 8;
  i -= p2;
  if (i < p3) return 2 + i * 4;
  return 1 + (i - p3) * 2;
}

// The byte count must be a multiple of 3, or the last copy would run past the end.
void fill(uint8_t *frame, uint64_t bytes, const uint8_t *rgb) {
  for (uint64_t i = 0; i < bytes; i += 3) std::memcpy(frame + i, rgb, 3);
}

}  // namespace

int decode(Decoder *d, int index, sthmbc_dbuf *dst, int *done) {
  if (done != nullptr) *done = 0;
  if (index < 0 || static_cast<uint32_t>(index) >= d->count) return SGIFD_ERR_FORMAT;
  if (dst == nullptr || dst->plane[0] == nullptr || dst->width[0] <= 0 || dst->height[0] <= 0)
    return SGIFD_ERR_HANDLE;
  const int32_t pitch = sthmb_row_pitch(dst, static_cast<int64_t>(dst->width[0]) * 3);
  if (pitch == 0) return SGIFD_ERR_HANDLE;
  const Image &im = d->images[index];
  const Control &ctl = d->controls[index];
  const uint8_t *pal = im.has_local ? d->locals[index] : d->global;
  const uint64_t frame_bytes = uint64_t{d->width} * d->height * 3;
  const uint64_t count = uint64_t{im.width} * im.height;
  // The limit is inclusive: 8192 x 8192 is exactly 64 Mi and passes.
  if (count > kMaxIndexes) return SGIFD_ERR_RESIZE;
  // Zeroed, so pixels that a short stream leaves out read as index 0. An empty image still asks
  // for one byte, so null can only mean failure.
  auto *idx = static_cast<uint8_t *>(std::calloc(1, count > 0 ? static_cast<size_t>(count) : 1));
  if (idx == nullptr) return SGIFD_ERR_RESIZE;
  // Runs before any painting, so a broken stream leaves the frame as the last call left it.
  int rc = lzw(d, im, idx, count);
  if (rc != 0) {
    std::free(idx);
    return rc;
  }
  // Zeroed because the delete near the end also runs when no resizer was created.
  sthmb_rsz_out rsz{};
  const bool same = dst->width[0] == d->width && dst->height[0] == d->height;
  if (!same) {
    ScmnIrszParam p{SCMN_IRSZ_8B8B8B, SCMN_IRSZ_FULL, d->width, d->height,    d->width, 1,
                    dst->width[0],    dst->height[0], 0,        dst->plane[0]};
    if (sthmb_rsz_out_create(&rsz, p, pitch, 3) != 0) {
      std::free(idx);
      return SGIFD_ERR_RESIZE;
    }
  }
  const uint8_t *bg = d->global + 3 * d->background;
  const uint8_t black[3] = {0, 0, 0};
  const uint8_t *background = d->has_global ? bg : black;
  if (d->count > 1 && index > 0 && ctl.disposal == 3 && d->previous != nullptr)
    std::memcpy(d->frame, d->previous, static_cast<size_t>(frame_bytes));
  // Transparent pixels are skipped below, so without this fill they would show whatever the frame
  // held before.
  if (d->count > 1 && index == 0 && ctl.transparent) fill(d->frame, frame_bytes, background);
  // The image inside its own rectangle, clipped to the screen.
  const bool skip_transparent = ctl.transparent && d->count > 1;
  for (uint32_t i = 0; i < im.height; ++i) {
    const uint32_t y = im.top + row_of(i, im.height, im.interlaced);
    // Not a break: interlaced rows go back up, so a later row may still be on the screen.
    if (y >= d->height) continue;
    const uint8_t *src = idx + uint64_t{i} * im.width;
    uint8_t *row = d->frame + (uint64_t{y} * d->width) * 3;
    for (uint32_t x = 0; x < im.width; ++x) {
      const uint32_t sx = im.left + x;
      if (sx >= d->width) break;
      // A lone image paints its transparent pixels in their palette colour.
      if (skip_transparent && src[x] == ctl.index) continue;
      std::memcpy(row + sx * 3, pal + 3 * src[x], 3);
    }
  }
  std::free(idx);
  if (d->count > 1 && d->keep_previous && ctl.disposal < 2)
    std::memcpy(d->previous, d->frame, static_cast<size_t>(frame_bytes));
  if (same) {
    // Copied row by row, since the destination's pitch may differ from the frame's packed rows.
    const size_t row = static_cast<size_t>(d->width) * 3;
    for (uint32_t y = 0; y < d->height; ++y)
      std::memcpy(dst->plane[0] + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                  d->frame + y * row, row);
  } else {
    scmn_irsz(rsz.rsz, d->frame, 0, 8);
    sthmb_rsz_out_finish(&rsz);
  }
  sthmb_rsz_out_delete(&rsz);
  // Must follow the copy out, or the caller would receive the bare background instead of this
  // picture.
  if (d->count > 1 && ctl.disposal == 2) fill(d->frame, frame_bytes, background);
  if (done != nullptr) *done = 1;
  return 0;
}

}  // namespace sgif
