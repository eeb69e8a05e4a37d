// A video decoder's 4:2:0 frame buffer and the dispatcher's intermediate image
// descriptors. Sizes are computed in 64 bits and held to the size limit.
#include <string.h>

#include "mem.h"
#include "sthmb/sthmb_codec.h"

namespace {
// Allocates and frees two kinds of picture memory: three separate planes for a decoder's 4:2:0
// frame, and image descriptors with one packed plane or up to three planar ones. Each allocator
// clears its descriptor before taking memory and undoes partial work on failure, so a caller never
// receives half a picture. Descriptor planes have pitches or row counts rounded up to even numbers
// here, 5 becoming 6 and 4 staying 4, while the frame buffer uses its sizes as given.
int32_t round_even(int32_t v) {
  return v + (v & 1);
}

// Bytes per pixel, where 0 marks a format that sthmbc_dbuf_alloc_rgb refuses.
int rgb_bytes(int format) {
  switch (format) {
    case SIMGP_CS_YUV400:
      return 1;
    case 200:
    case 201:
    case 210:
    case 211:
      return 2;
    case 400:
    case 401:
      return 3;
    case 500:
    case 501:
    case 502:
    case 503:
      return 4;
    default:
      return 0;
  }
}

bool alloc_plane(sthmbc_dbuf *b, int i, int32_t width, int32_t height, int32_t pitch,
                 int32_t rows) {
  b->width[i] = width;
  b->height[i] = height;
  b->pitch[i] = pitch;
  b->rows[i] = rows;
  // The product is formed in 64 bits, since pitch times rows can exceed 32 bits even when both
  // factors fit.
  b->plane[i] = static_cast<uint8_t *>(sthmb_malloc_align32(static_cast<int64_t>(pitch) * rows));
  return b->plane[i] != nullptr;
}
}  // namespace

extern "C" {

int sthmbc_frmbuf_alloc(sthmbc_frmbuf *f, int width, int height) {
  if (f == nullptr) return -1;
  memset(f, 0, sizeof *f);
  if (width <= 0 || height <= 0) return -1;
  int64_t luma = static_cast<int64_t>(width) * height;
  // Odd sizes round down here, so a 5x5 frame gets 2x2 chroma planes, whereas
  // sthmbc_dbuf_alloc_yuv rounds up.
  int64_t chroma = static_cast<int64_t>(width >> 1) * (height >> 1);
  void *y = sthmb_malloc_align32(luma);
  void *u = y != nullptr ? sthmb_malloc_align32(chroma) : nullptr;
  void *v = u != nullptr ? sthmb_malloc_align32(chroma) : nullptr;
  // Each allocation is tried only if the one before it worked, so a non-null v proves that all
  // three exist.
  if (v == nullptr) {
    sthmb_mfree_align32(y);
    sthmb_mfree_align32(u);
    return -1;
  }
  f->y_block = y;
  f->u_block = u;
  f->v_block = v;
  f->y = static_cast<uint8_t *>(y);
  f->u = static_cast<uint8_t *>(u);
  f->v = static_cast<uint8_t *>(v);
  f->luma_pitch = f->luma_width = width;
  f->luma_height = height;
  f->chroma_pitch = f->chroma_width = width >> 1;
  f->chroma_height = height >> 1;
  return 0;
}

void sthmbc_frmbuf_free(sthmbc_frmbuf *f) {
  if (f == nullptr) return;
  sthmb_mfree_align32(f->y_block);
  sthmb_mfree_align32(f->u_block);
  sthmb_mfree_align32(f->v_block);
  memset(f, 0, sizeof *f);
}

int sthmbc_dbuf_alloc_rgb(int width, int height, int format, sthmbc_dbuf *buf) {
  int bpp = rgb_bytes(format);
  if (bpp == 0 || buf == nullptr) return STHMB_ERR_PARAM;
  memset(buf, 0, sizeof *buf);
  // Dividing first keeps width * bpp within 32 bits: at 3 bytes per pixel the widest row is
  // 715827882 pixels.
  if (width <= 0 || height <= 0 || width > 0x7FFFFFFF / bpp) return STHMB_ERR_MEMORY;
  if (!alloc_plane(buf, 0, width, height, width * bpp, round_even(height))) {
    sthmbc_dbuf_free(buf);
    return STHMB_ERR_MEMORY;
  }
  buf->format = format;
  return 0;
}

// For 5x3 in YUV420, luma gets pitch 6 and 4 rows, and each chroma plane is 3x2 with pitch 4 and 2
// rows.
int sthmbc_dbuf_alloc_yuv(int width, int height, int format, sthmbc_dbuf *buf) {
  if (buf == nullptr) return STHMB_ERR_PARAM;
  int32_t cw, ch;
  int32_t hw = (width + 1) >> 1, hh = (height + 1) >> 1;
  switch (format) {
    case SIMGP_CS_YUV400:
      // A zero chroma width makes the plane loop below stop at luma.
      cw = ch = 0;
      break;
    case SIMGP_CS_YUV420:
      cw = hw;
      ch = hh;
      break;
    case SIMGP_CS_YUV422N:
      cw = hw;
      ch = height;
      break;
    case SIMGP_CS_YUV444:
      cw = width;
      ch = height;
      break;
    case SIMGP_CS_YUV422W:
      cw = width;
      ch = hh;
      break;
    default:
      return STHMB_ERR_PARAM;
  }
  memset(buf, 0, sizeof *buf);
  // The upper bound leaves room for rounding up: the largest accepted value, 0x7FFFFFFD, becomes
  // 0x7FFFFFFE.
  if (width <= 0 || height <= 0 || width >= 0x7FFFFFFE || height >= 0x7FFFFFFE) {
    return STHMB_ERR_MEMORY;
  }
  bool ok = alloc_plane(buf, 0, width, height, round_even(width), round_even(height));
  for (int i = 1; ok && cw > 0 && i < 3; ++i) {
    ok = alloc_plane(buf, i, cw, ch, round_even(cw), round_even(ch));
  }
  if (!ok) {
    sthmbc_dbuf_free(buf);
    return STHMB_ERR_MEMORY;
  }
  buf->format = format;
  return 0;
}

// Frees the planes but leaves sizes and format in place. It needs the plane pointers as allocated,
// so a descriptor whose views were moved must not be passed in.
void sthmbc_dbuf_free(sthmbc_dbuf *buf) {
  if (buf == nullptr) return;
  for (int i = 0; i < 4; ++i) {
    sthmb_mfree_align32(buf->plane[i]);
    buf->plane[i] = nullptr;
  }
}
}
