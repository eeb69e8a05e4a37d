// The BMP/WBMP decoder's handle and the pieces its files share.
#ifndef SBMP_SRC_BMP_DEC_H
#define SBMP_SRC_BMP_DEC_H

#include <cstddef>
#include <cstdint>

#include "sbmp/sbmpd.h"

namespace sbmp {

// Bounded reader over the file: nothing past the last byte is ever read.
struct Reader {
  const uint8_t *first = nullptr;
  uint32_t length = 0;
  uint32_t pos = 0;  // offset of the current byte
  int bit = 0;       // 0-7, for WBMP rows

  bool has(uint32_t n) const { return pos <= length && length - pos >= n; }
  // n (1-4) bytes little-endian; bytes past the end read as 0 and are not consumed.
  uint32_t le(int n);
  void skip(uint32_t n) { pos = has(n) ? pos + n : length; }
  // WBMP multi-byte integer; false when it runs past the end or past 32 bits.
  bool mb(uint32_t *out);
};

struct FileHeader {
  uint16_t signature;
  uint32_t size;
  uint32_t offset;
};

struct InfoHeader {
  uint32_t size;
  int32_t width;
  int32_t height;
  uint16_t planes;
  uint16_t bits;
  uint32_t compression;
  uint32_t image_size;
};

struct WbmpHeader {
  uint32_t type;
  uint8_t fixed;
  uint32_t width;
  uint32_t height;
};

// {needed; picture width, height; destination width, height}
struct ResizeRecord {
  int32_t needed;
  int32_t pic_width;
  int32_t pic_height;
  int32_t dst_width;
  int32_t dst_height;
};

struct Decoder;
typedef int (*DecFn)(void *handle, sthmbc_dbuf *dst, sthmb_still_result *result);

struct Decoder {
  uint32_t tag;
  Decoder *self;
  Reader bs;
  FileHeader fh;
  InfoHeader ih;
  sbmpd_info info;
  uint8_t palette[256 * 4];  // blue, green, red, reserved
  int32_t wbmp;
  WbmpHeader wh;
  sthmb_still_src src;
  DecFn dec;
  sthmbc_dbuf *dst;
  ResizeRecord *rsz;
};

// Where decoded rows go: rows of `width` pixels in `format`, `pitch` bytes
// apart; the bytes after a row's pixels are not written.
struct Target {
  uint8_t *base;
  int32_t width;
  int32_t height;
  int32_t bpp;
  int32_t format;
  int32_t pitch;
  uint8_t *row(int32_t line) const {
    return base + static_cast<size_t>(line) * static_cast<size_t>(pitch);
  }
};

// Bytes per pixel of a destination format, 0 for one not served.
int32_t out_bpp(int32_t format);
// Writes one pixel of 8-bit R, G, B at p in the target's format.
void put_pixel(int32_t format, uint8_t *p, uint8_t r, uint8_t g, uint8_t b);

// Picture geometry as decoded: height is positive; top_down for a negative
// stored height.
inline int32_t pic_height(const Decoder *d) {
  return d->ih.height < 0 ? -d->ih.height : d->ih.height;
}
inline bool top_down(const Decoder *d) {
  return d->ih.height < 0;
}
// Bytes of one stored row, padding included.
uint64_t row_stride(const Decoder *d);
// Pointer to `bytes` bytes at file offset `off`; when some lie past the end
// of the file, the ones there are copied to scratch and the rest zeroed.
const uint8_t *file_bytes(const Decoder *d, uint64_t off, uint32_t bytes, uint8_t *scratch);
// Picture line of the file's row i.
inline int32_t line_of_row(const Decoder *d, int32_t i) {
  return top_down(d) ? i : pic_height(d) - 1 - i;
}

int vld_1b(Decoder *d, const Target &t);
int vld_8b(Decoder *d, const Target &t);
int vld_16b(Decoder *d, const Target &t);
int vld_ncm(Decoder *d, const Target &t);
int vld_rle8(Decoder *d, const Target &t);
int vld_rle4(Decoder *d, const Target &t);
int vld_wbmp(Decoder *d, const Target &t);

// 5-6-5 masks after the 40-byte information header (compression 3 only).
bool masks_565(const Decoder *d);
// Resize-on-decode of 16-bit 5-6-5, 24-bit and 32-bit rows straight into dst,
// whose rows are `pitch` bytes apart.
int resize_direct(Decoder *d, sthmbc_dbuf *dst, int32_t pitch);

// The sampler's view of a file that may be short or top-down, and of a
// destination whose rows are dst_line bytes apart.
void rsz_bound(sbmpd_rsz_t *h, uint64_t available, bool top_down, int32_t dst_line);

}  // namespace sbmp

#endif
