// Resize-on-decode: bilinear sampling of bottom-up, padded BMP rows straight
// into the destination, converting the pixel format on the way. The
// arithmetic is the incremental resizer's full mode.
#include <cstdlib>
#include <cstring>

#include "bmp_dec.h"
#include "qorvcmn/scmn_irsz.h"
#include "sbmp/sbmpd.h"

// Scales stored 16, 24 or 32-bit rows into the destination, blending four source pixels into each
// output pixel. sbmpd_rsz_create derives shifts and fixed-point steps from the sizes, sbmpd_rsz
// picks the sampler for the mode, and sbmpd_rsz_delete frees the handle. resize_direct runs these
// in order for a decoder and calls rsz_bound before sampling, to set the real data length, row
// order and destination pitch. Without that call the source counts as complete and bottom-up.
struct sbmpd_rsz_t {
  // 1 to 4 read 24-bit pixels, 5 to 8 16-bit and 9 to 12 32-bit; it also indexes kModeFormat.
  int32_t mode;
  // Source advance per destination pixel, with 18 fraction bits, counted in groups of 1 << xshift
  // source pixels.
  uint64_t xstep;
  uint64_t ystep;
  // Distance in pixels from the left sample to the right one, 1 << xshift.
  int32_t xdec;
  int32_t src_width;
  int32_t src_height;
  int32_t src_pitch;
  int32_t dst_width;
  int32_t dst_height;
  // Counted in pixels; create multiplies it by the pixel size to get dst_line.
  int32_t dst_pitch;
  int32_t xshift;
  int32_t yshift;
  int32_t bits;
  // Bytes between the end of one row's pixels and the start of the next row.
  int32_t padding;
  uint64_t available;  // readable bytes from the source pointer
  bool top_down;
  int64_t dst_line;  // bytes between destination rows
};

namespace {

// Strong reductions sample a coarser grid: 1000 pixels into 100 is a ratio of 10, which gives 3,
// so samples lie on every 8th pixel.
int shift_of(int32_t ratio) {
  if (ratio > 31) ratio = 31;
  if (ratio <= 2) return 0;
  if (ratio <= 4) return 1;
  if (ratio <= 8) return 2;
  return ratio <= 16 ? 3 : 4;
}

enum class Src { k16, k24, k32 };

// R, G, B and the 32-bit picture's fourth byte of the pixel at p.
template <Src S>
void channels(const uint8_t *p, unsigned c[4]) {
  if constexpr (S == Src::k16) {
    unsigned v = p[0] | (p[1] << 8);
    c[0] = (v >> 11) << 3;
    c[1] = (v >> 3) & 0xFC;
    c[2] = (v & 0x1F) << 3;
    c[3] = 0;
  } else {
    c[0] = p[2];
    c[1] = p[1];
    c[2] = p[0];
    c[3] = S == Src::k32 ? p[3] : 0;
  }
}

constexpr int bytes_of(Src s) {
  return s == Src::k16 ? 2 : s == Src::k24 ? 3 : 4;
}

// Picks two source lines for each destination row and two columns for each pixel, then mixes the
// four pixels channel by channel. scratch must hold two source rows when the data is short and may
// be null when it is complete.
template <Src S>
void sample(const sbmpd_rsz_t *h, const uint8_t *src, uint8_t *dst, int32_t format,
            uint8_t *scratch) {
  constexpr int b = bytes_of(S);
  const uint64_t row_bytes = static_cast<uint64_t>(h->src_width) * b;
  const uint64_t stride = row_bytes + static_cast<uint32_t>(h->padding);
  const int32_t obpp = sbmp::out_bpp(format);
  // Picture line L (from the top); a row not wholly inside the data is
  // taken from scratch, zero past the end.
  auto line = [&](int32_t L, uint8_t *buf) -> const uint8_t * {
    uint64_t at = static_cast<uint64_t>(h->top_down ? L : h->src_height - 1 - L) * stride;
    if (at + row_bytes <= h->available) return src + at;
    std::memset(buf, 0, static_cast<size_t>(row_bytes));
    if (at < h->available) std::memcpy(buf, src + at, static_cast<size_t>(h->available - at));
    return buf;
  };
  for (int32_t j = 0; j < h->dst_height; ++j) {
    // 7 lines into 4 give a step of 1.5, so row 1 lies at 1.5: up_line is 1, lo_line 2 and fy 4,
    // meaning 4/8 of the way down.
    const uint64_t y = static_cast<uint64_t>(j) * h->ystep;
    const int32_t up_line = static_cast<int32_t>((y >> 18) << h->yshift);
    int32_t lo_line = up_line + (1 << h->yshift);
    // A picture of one line has no line below, so it is blended with itself.
    if (lo_line >= h->src_height) lo_line = h->src_height - 1;
    const uint8_t *up = line(up_line, scratch);
    // The second half of scratch keeps a short lower line from overwriting the upper one, as both
    // are read together.
    const uint8_t *lo = line(lo_line, scratch == nullptr ? nullptr : scratch + row_bytes);
    const unsigned fy = static_cast<unsigned>((y >> 15) & 7);
    uint8_t *o = dst + static_cast<ptrdiff_t>(j * h->dst_line);
    for (int32_t i = 0; i < h->dst_width; ++i, o += obpp) {
      const uint64_t x = static_cast<uint64_t>(i) * h->xstep;
      const int64_t s = static_cast<int64_t>((x >> 18) << h->xshift);
      int64_t r = s + h->xdec;
      if (r >= h->src_width) r = h->src_width - 1;
      // 8 column fractions of 8 row fractions of 4 weights, ordered upper left, upper right, lower
      // left, lower right. Fractions 4 and 0 give 32, 32, 0, 0.
      const uint8_t *w = tbl_bmp_rsz_weight + ((x >> 15) & 7) * 32 + fy * 4;
      unsigned ul[4], ur[4], ll[4], lr[4], m[4];
      channels<S>(up + s * b, ul);
      channels<S>(up + r * b, ur);
      channels<S>(lo + s * b, ll);
      channels<S>(lo + r * b, lr);
      // The four weights add up to 64, so the shift by 6 brings the sum back to 0..255.
      for (int k = 0; k < 4; ++k)
        m[k] = (ul[k] * w[0] + ur[k] * w[1] + ll[k] * w[2] + lr[k] * w[3]) >> 6;
      sbmp::put_pixel(format, o, static_cast<uint8_t>(m[0]), static_cast<uint8_t>(m[1]),
                      static_cast<uint8_t>(m[2]));
      if (S == Src::k32 && format == SIMGP_CS_RGBA8888) o[3] = static_cast<uint8_t>(m[3]);
    }
  }
}

// Indexed by mode, with entry 0 unused by valid modes. The 32-bit group starts with RGBA8888,
// unlike the other two, so the order can't be derived from the mode number.
const int32_t kModeFormat[13] = {0,
                                 SIMGP_CS_RGB888,
                                 SIMGP_CS_BGR888,
                                 SIMGP_CS_RGB565,
                                 SIMGP_CS_RGBA8888,
                                 SIMGP_CS_RGB888,
                                 SIMGP_CS_BGR888,
                                 SIMGP_CS_RGB565,
                                 SIMGP_CS_RGBA8888,
                                 SIMGP_CS_RGBA8888,
                                 SIMGP_CS_RGB888,
                                 SIMGP_CS_BGR888,
                                 SIMGP_CS_RGB565};

}  // namespace

namespace sbmp {

// Call it after create, which sets its own values for the length and the line distance. dst_line
// is in bytes here.
void rsz_bound(sbmpd_rsz_t *h, uint64_t available, bool top_down, int32_t dst_line) {
  h->available = available;
  h->top_down = top_down;
  h->dst_line = dst_line;
}

int resize_direct(Decoder *d, sthmbc_dbuf *dst, int32_t pitch) {
  int32_t mode = 0;
  // Each pair of depth and format occurs once, so at most one mode matches: 16 bits into RGB565 is
  // mode 7.
  for (int32_t m = 1; m <= 12; ++m) {
    const int32_t kind = m <= 4 ? 24 : m <= 8 ? 16 : 32;
    if (kind == d->ih.bits && kModeFormat[m] == dst->format) mode = m;
  }
  if (mode == 0) return SBMPD_ERR_UNSUPPORTED;
  const int32_t b = d->ih.bits / 8;
  // 5 pixels of 24 bits use 15 of the 16 stored bytes, which leaves a padding of 1.
  const int32_t padding =
      static_cast<int32_t>(row_stride(d) - static_cast<uint32_t>(d->ih.width) * b);
  sbmpd_rsz_param p{mode,           d->ih.width,   pic_height(d), d->ih.width, dst->width[0],
                    dst->height[0], dst->width[0], d->ih.bits,    padding};
  sbmpd_rsz_t *h = sbmpd_rsz_create(&p);
  if (h == nullptr) return SBMPD_ERR_MEMORY;
  // An offset past the end is pulled back to it. Nothing is then available, and every row samples
  // as 0.
  const uint32_t off = d->fh.offset < d->bs.length ? d->fh.offset : d->bs.length;
  rsz_bound(h, d->bs.length - off, top_down(d), pitch);
  int rc = sbmpd_rsz(h, d->bs.first + off, dst->plane[0]);
  sbmpd_rsz_delete(h);
  uint64_t end = static_cast<uint64_t>(off) + static_cast<uint64_t>(row_stride(d)) * pic_height(d);
  d->bs.pos = end < d->bs.length ? static_cast<uint32_t>(end) : d->bs.length;
  return rc;
}

}  // namespace sbmp

extern "C" {

// Same weights as the incremental resizer's.
const uint8_t tbl_bmp_rsz_weight[256] = {
#define W(fx, fy) (8 - fx) * (8 - fy), fx *(8 - fy), (8 - fx) * fy, fx *fy
#define ROW(fx) W(fx, 0), W(fx, 1), W(fx, 2), W(fx, 3), W(fx, 4), W(fx, 5), W(fx, 6), W(fx, 7)
    ROW(0), ROW(1), ROW(2), ROW(3), ROW(4),
    ROW(5), ROW(6), ROW(7)
#undef ROW
#undef W
};

STHMB_API sbmpd_rsz_t *sbmpd_rsz_create(const sbmpd_rsz_param *p) {
  if (p == nullptr || p->src_width < 1 || p->src_height < 1 || p->dst_width < 1 ||
      p->dst_height < 1)
    return nullptr;
  auto *h = static_cast<sbmpd_rsz_t *>(std::calloc(1, sizeof(sbmpd_rsz_t)));
  if (h == nullptr) return nullptr;
  h->mode = p->mode;
  h->src_width = p->src_width;
  h->src_height = p->src_height;
  h->src_pitch = p->src_pitch;
  h->dst_width = p->dst_width;
  h->dst_height = p->dst_height;
  h->dst_pitch = p->dst_pitch;
  h->bits = p->bits;
  h->padding = p->padding < 0 ? 0 : p->padding;
  // A mode outside 1 to 12 still gets a handle, with a line distance of 0; sbmpd_rsz refuses it
  // later.
  h->dst_line = static_cast<int64_t>(p->dst_pitch) *
                (p->mode >= 1 && p->mode <= 12 ? sbmp::out_bpp(kModeFormat[p->mode]) : 0);
  h->xshift = shift_of(p->src_width / p->dst_width);
  h->yshift = shift_of(p->src_height / p->dst_height);
  h->xdec = 1 << h->xshift;
  // Starting from src_width - 1 leaves room for the right neighbour. 1000 pixels into 100 have 124
  // groups of 8, and the last output pixel falls in group 122, sampling pixels 976 and 984.
  h->xstep = (static_cast<uint64_t>((p->src_width - 1) >> h->xshift) << 18) /
             static_cast<uint64_t>(p->dst_width);
  h->ystep = (static_cast<uint64_t>((p->src_height - 1) >> h->yshift) << 18) /
             static_cast<uint64_t>(p->dst_height);
  const int b = p->mode >= 1 && p->mode <= 4 ? 3 : p->mode <= 8 ? 2 : 4;
  // Assumes all rows are present until rsz_bound gives the real length.
  h->available = (static_cast<uint64_t>(p->src_width) * b + static_cast<uint64_t>(h->padding)) *
                 static_cast<uint64_t>(p->src_height);
  return h;
}

// source is the first stored row, which in a bottom-up picture is the bottom line.
STHMB_API int sbmpd_rsz(sbmpd_rsz_t *h, const uint8_t *source, uint8_t *destination) {
  if (h == nullptr || h->mode < 1 || h->mode > 12) return SBMPD_ERR_UNSUPPORTED;
  const int b = h->mode <= 4 ? 3 : h->mode <= 8 ? 2 : 4;
  const uint64_t row_bytes = static_cast<uint64_t>(h->src_width) * b;
  const uint64_t full =
      (row_bytes + static_cast<uint64_t>(h->padding)) * static_cast<uint64_t>(h->src_height);
  uint8_t *scratch = nullptr;
  // Only short data needs scratch; with all rows present the sampler reads the source in place.
  if (h->available < full) {
    scratch = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(2 * row_bytes)));
    if (scratch == nullptr) return SBMPD_ERR_MEMORY;
  }
  const int32_t format = kModeFormat[h->mode];
  if (h->mode <= 4)
    sample<Src::k24>(h, source, destination, format, scratch);
  else if (h->mode <= 8)
    sample<Src::k16>(h, source, destination, format, scratch);
  else
    sample<Src::k32>(h, source, destination, format, scratch);
  std::free(scratch);
  return 0;
}

STHMB_API void sbmpd_rsz_delete(sbmpd_rsz_t *h) {
  std::free(h);
}

}  // extern "C"
