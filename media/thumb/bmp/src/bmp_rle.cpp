// RLE8 and RLE4 pictures. The run list ends at an end-of-bitmap marker, when
// every line is done, or at the end of the file's data, whichever comes
// first; pixels a run puts outside the picture are dropped, and pixels no
// run reaches stay 0.
#include <cstring>

#include "bmp_dec.h"

namespace sbmp {
namespace {

struct RlePos {
  int32_t x = 0;
  int32_t lines;  // lines not finished; the current line is lines - 1 from the top
};

void put(const Decoder *d, const Target &t, RlePos &p, unsigned index) {
  if (p.x >= 0 && p.x < t.width && p.lines >= 1 && p.lines <= t.height) {
    const uint8_t *e = d->palette + 4 * (index & 0xFF);
    put_pixel(t.format, t.row(p.lines - 1) + static_cast<size_t>(p.x) * t.bpp, e[2], e[1], e[0]);
  }
  if (p.x < t.width) ++p.x;
}

template <bool kFour>
int run(Decoder *d, const Target &t) {
  if (top_down(d)) return SBMPD_ERR_UNSUPPORTED;  // compressed rows are always bottom-up
  for (int32_t y = 0; y < t.height; ++y)
    std::memset(t.row(y), 0, static_cast<size_t>(t.width) * static_cast<size_t>(t.bpp));
  Reader &bs = d->bs;
  bs.pos = d->fh.offset < bs.length ? d->fh.offset : bs.length;
  RlePos p;
  p.lines = t.height;
  while (p.lines > 0 && bs.has(2)) {
    const unsigned n = bs.le(1);
    const unsigned c = bs.le(1);
    if (n > 0) {
      for (unsigned k = 0; k < n; ++k) put(d, t, p, kFour ? ((k & 1) ? c & 0xF : c >> 4) : c);
      continue;
    }
    if (c == 0) {  // end of line
      --p.lines;
      p.x = 0;
    } else if (c == 1) {  // end of bitmap
      break;
    } else if (c == 2) {  // delta
      if (!bs.has(2)) break;
      const int32_t dx = static_cast<int32_t>(bs.le(1));
      const int32_t dy = static_cast<int32_t>(bs.le(1));
      p.x = p.x + dx > t.width ? t.width : p.x + dx;
      p.lines -= dy;
    } else {  // absolute run of c indexes, padded to a 16-bit boundary
      const uint32_t bytes = kFour ? (c + 1) / 2 : c;
      if (!bs.has(bytes)) break;
      const uint8_t *s = bs.first + bs.pos;
      for (unsigned k = 0; k < c; ++k)
        put(d, t, p, kFour ? ((k & 1) ? s[k / 2] & 0xF : s[k / 2] >> 4) : s[k]);
      bs.skip(bytes + (bytes & 1));
    }
  }
  return 0;
}

}  // namespace

int vld_rle8(Decoder *d, const Target &t) {
  if (d->ih.bits < 8 || d->ih.bits > 15) return SBMPD_ERR_HANDLE;
  return run<false>(d, t);
}

int vld_rle4(Decoder *d, const Target &t) {
  if (d->ih.bits != 4) return SBMPD_ERR_HANDLE;
  return run<true>(d, t);
}

}  // namespace sbmp
