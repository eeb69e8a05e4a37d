// WBMP type 0: top-down rows of one bit per pixel, most significant first,
// 0 black and 1 white; each row starts on a byte.
#include <cstdlib>

#include "bmp_dec.h"

namespace sbmp {

int vld_wbmp(Decoder *d, const Target &t) {
  const uint32_t row_bytes = (static_cast<uint32_t>(t.width) + 7) / 8;
  auto *scratch = static_cast<uint8_t *>(std::malloc(row_bytes));
  if (scratch == nullptr) return SBMPD_ERR_MEMORY;
  const uint64_t start = d->fh.offset;
  for (int32_t y = 0; y < t.height; ++y) {
    const uint8_t *s =
        file_bytes(d, start + static_cast<uint64_t>(y) * row_bytes, row_bytes, scratch);
    uint8_t *o = t.row(y);
    for (int32_t x = 0; x < t.width; ++x, o += t.bpp) {
      const uint8_t v = ((s[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
      put_pixel(t.format, o, v, v, v);
    }
  }
  std::free(scratch);
  uint64_t end = start + static_cast<uint64_t>(row_bytes) * static_cast<uint32_t>(t.height);
  d->bs.pos = end < d->bs.length ? static_cast<uint32_t>(end) : d->bs.length;
  return 0;
}

}  // namespace sbmp
