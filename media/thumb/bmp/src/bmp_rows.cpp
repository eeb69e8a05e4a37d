// Uncompressed rows: 1-bit and 8-bit palette pictures, 16-bit 5-6-5 and
// 5-5-5, 24-bit and 32-bit pixels. Rows past a short file's end read as 0.
#include <cstdlib>
#include <cstring>

#include "bmp_dec.h"

namespace sbmp {
namespace {

// Walks the stored rows, handing each (at its picture line) to `put`.
template <class Put>
int for_each_row(Decoder *d, const Target &t, uint32_t row_bytes, Put put) {
  const uint32_t stride = static_cast<uint32_t>(row_stride(d));  // bounded by decode
  // malloc(0) may return null, which would look like a lack of memory, so at least one byte is
  // asked for.
  auto *scratch = static_cast<uint8_t *>(std::malloc(row_bytes == 0 ? 1 : row_bytes));
  if (scratch == nullptr) return SBMPD_ERR_MEMORY;
  const uint64_t off = d->fh.offset;
  for (int32_t i = 0; i < t.height; ++i) {
    // src points into the file or at scratch, and the next short row overwrites scratch, so `put`
    // must finish with it before returning.
    const uint8_t *src = file_bytes(d, off + static_cast<uint64_t>(i) * stride, row_bytes, scratch);
    put(src, t.row(line_of_row(d, i)));
  }
  std::free(scratch);
  // Leaves the position after the last stored row, padding included, or at the end of a short
  // file. sbmpd_dec reports it as the bytes used.
  uint64_t end = off + static_cast<uint64_t>(stride) * static_cast<uint32_t>(t.height);
  d->bs.pos = end < d->bs.length ? static_cast<uint32_t>(end) : d->bs.length;
  return 0;
}

// Palette entries take 4 bytes in the order blue, green, red and one byte that is not read here.
void put_entry(const Decoder *d, int32_t format, uint8_t *p, unsigned index) {
  const uint8_t *e = d->palette + 4 * index;
  put_pixel(format, p, e[2], e[1], e[0]);
}

}  // namespace

// True only for exactly the 5-6-5 masks. vld_16b reads every other 16-bit picture as 5-5-5, and
// sbmpd_dec uses the answer to allow the direct resize.
bool masks_565(const Decoder *d) {
  if (d->ih.compression != 3) return false;
  uint8_t scratch[12];
  // The masks follow the 14-byte file header and 40-byte info header. In a file that ends earlier
  // the absent bytes read as 0, so the comparison fails.
  const uint8_t *m = file_bytes(d, 54, 12, scratch);
  auto le32 = [](const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  };
  return le32(m) == 0xF800 && le32(m + 4) == 0x07E0 && le32(m + 8) == 0x001F;
}

int vld_1b(Decoder *d, const Target &t) {
  const int32_t w = t.width;
  return for_each_row(d, t, (static_cast<uint32_t>(w) + 7) / 8, [&](const uint8_t *s, uint8_t *o) {
    // The leftmost pixel is the top bit: x 10 is bit 5 of byte 1.
    for (int32_t x = 0; x < w; ++x, o += t.bpp)
      put_entry(d, t.format, o, (s[x >> 3] >> (7 - (x & 7))) & 1u);
  });
}

int vld_8b(Decoder *d, const Target &t) {
  if (d->ih.bits < 8 || d->ih.bits > 15) return SBMPD_ERR_HANDLE;
  const int32_t w = t.width;
  return for_each_row(d, t, static_cast<uint32_t>(w), [&](const uint8_t *s, uint8_t *o) {
    for (int32_t x = 0; x < w; ++x, o += t.bpp) put_entry(d, t.format, o, s[x]);
  });
}

int vld_16b(Decoder *d, const Target &t) {
  if (d->ih.bits < 16 || d->ih.bits > 23) return SBMPD_ERR_HANDLE;
  const int32_t w = t.width;
  // Looked up once here, as the masks hold for the whole picture.
  const bool m565 = masks_565(d);
  return for_each_row(d, t, 2u * static_cast<uint32_t>(w), [&](const uint8_t *s, uint8_t *o) {
    // Source and destination are both little-endian 5-6-5, so the row is copied without unpacking.
    if (m565 && t.format == SIMGP_CS_RGB565) {
      std::memcpy(o, s, 2u * static_cast<size_t>(w));
      return;
    }
    for (int32_t x = 0; x < w; ++x, o += t.bpp) {
      unsigned v = s[2 * x] | (s[2 * x + 1] << 8);
      // Each field is moved to the top of its byte and the low bits stay 0, so full red becomes
      // 248, from 0xF800 in 5-6-5 and from 0x7C00 in 5-5-5.
      if (m565)
        put_pixel(t.format, o, static_cast<uint8_t>((v >> 11) << 3),
                  static_cast<uint8_t>((v >> 3) & 0xFC), static_cast<uint8_t>((v & 0x1F) << 3));
      else
        put_pixel(t.format, o, static_cast<uint8_t>((v >> 7) & 0xF8),
                  static_cast<uint8_t>((v >> 2) & 0xF8), static_cast<uint8_t>((v & 0x1F) << 3));
    }
  });
}

// 24-bit pixels are blue, green, red; 32-bit ones blue, green, red and an
// unused byte, which a 4-byte destination keeps.
int vld_ncm(Decoder *d, const Target &t) {
  const uint32_t b = d->ih.bits / 8;
  if ((d->ih.bits != 24 && d->ih.bits != 32) || out_bpp(t.format) == 0)
    return SBMPD_ERR_UNSUPPORTED;
  const int32_t w = t.width;
  return for_each_row(d, t, b * static_cast<uint32_t>(w), [&](const uint8_t *s, uint8_t *o) {
    // The stored order is already blue, green, red, so the row needs no conversion.
    if (b == 3 && t.format == SIMGP_CS_BGR888) {
      std::memcpy(o, s, 3u * static_cast<size_t>(w));
      return;
    }
    for (int32_t x = 0; x < w; ++x, s += b, o += t.bpp) {
      put_pixel(t.format, o, s[2], s[1], s[0]);
      // Has to follow put_pixel, which stores 0 in the fourth byte.
      if (b == 4 && t.format == SIMGP_CS_RGBA8888) o[3] = s[3];
    }
  });
}

}  // namespace sbmp
