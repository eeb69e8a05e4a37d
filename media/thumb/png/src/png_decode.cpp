// Decode driver and scanline output: unfiltering, unpacking of low depths,
// palette expansion and grey widening, Adam7 placement, and resizing on the
// fly in strips (or of the whole picture for interlaced ones); rows go to
// the destination at its pitch.
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "inflate.h"
#include "png_dec.h"
#include "sthmb/sthmb_rows.h"

namespace spng {
namespace {

constexpr uint64_t kMaxBuffer = uint64_t{64} << 20;
constexpr int kStripRows = 8;

struct Pass {
  uint32_t w, h, x0, y0, dx, dy;
  uint32_t row_bytes;
};

struct Out {
  const Decoder *d;
  uint32_t w, h;
  uint32_t bpp;   // bytes per output pixel
  uint32_t fbpp;  // bytes per pixel for the filters
  Pass passes[7];
  int npasses;
  int pass = 0;
  uint32_t row = 0;  // rows done in the current pass
  uint8_t *prev = nullptr;
  uint8_t *line = nullptr;
  uint8_t *picture = nullptr;  // direct destination or whole-picture buffer
  size_t pitch = 0;            // bytes between the rows of picture
  ScmnIrsz *rsz = nullptr;
  uint8_t *strip = nullptr;
  uint32_t strip_first = 0;
  uint32_t strip_rows = 0;
  // When resizing a non-interlaced picture: the source rows the resizer
  // reads (1) and the columns it reads; the other rows and columns are
  // unfiltered but not expanded or placed.
  std::vector<uint8_t> rows_read;
  std::vector<uint32_t> cols_read;
  std::vector<uint8_t> pass_cols;  // interlaced: 1 for each column read
  uint8_t colours[256 * 3];        // every index's colour, black past the palette
};

// The samples the resizer reads along an axis of n source samples resized
// to m: for output sample i, source sample ((i * step) >> 18) << shift and
// the one 2^shift further, the shift following the ratio n / m (0 up to 2,
// 1 up to 4, 2 up to 8, 3 up to 16, else 4) and step being
// (((n - 1) >> shift) << 18) / m.
std::vector<uint8_t> samples_read(uint32_t n, uint32_t m) {
  std::vector<uint8_t> used(n, 0);
  const uint32_t ratio = n / m;
  int shift = 0;
  while (shift < 4 && (2u << shift) < ratio) ++shift;
  const uint64_t step = (static_cast<uint64_t>((n - 1) >> shift) << 18) / m;
  const uint64_t far = step != 0 ? uint64_t{1} << shift : 0;
  for (uint64_t i = 0, x = 0; i < m; ++i, x += step) {
    const uint64_t s = (x >> 18) << shift;
    if (s < n) used[s] = 1;
    if (s + far < n) used[s + far] = 1;
  }
  return used;
}

uint64_t row_bytes_of(uint64_t w, const Decoder *d) {
  return d->depth < 8 ? (w * d->depth + 7) / 8 : w * d->channels;
}

// Bytes added as modulo-256 lanes of a 64-bit word (no carry between
// lanes) where the machine has such words and loads them from any address;
// byte by byte elsewhere (on ARMv5 an unaligned word is a library call).
void add_bytes(uint8_t *r, const uint8_t *x, uint32_t n) {
  uint32_t i = 0;
  if constexpr (sizeof(void *) >= 8) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    for (; i + 8 <= n; i += 8) {
      uint64_t a, b;
      std::memcpy(&a, r + i, sizeof a);
      std::memcpy(&b, x + i, sizeof b);
      const uint64_t sum = ((a & ~kHigh) + (b & ~kHigh)) ^ ((a ^ b) & kHigh);
      std::memcpy(r + i, &sum, sizeof sum);
    }
  }
  for (; i < n; ++i) r[i] = static_cast<uint8_t>(r[i] + x[i]);
}

int paeth(int a, int b, int c) {
  const int pa = abs(b - c), pb = abs(a - c), pc = abs(a + b - 2 * c);
  return (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
}

// f(0), ..., f(B - 1), written out, so that per-channel values stay in
// registers.
template <int B, class F>
inline void each_channel(F f) {
  [&]<int... K>(std::integer_sequence<int, K...>) {
    (f(K), ...);
  }
  (std::make_integer_sequence<int, B>{});
}

// The filters of rows of B bytes per pixel (n a multiple of B), with the
// left (a) and upper-left (c) bytes of each channel held in registers; r
// holds the row above and receives the reconstructed row.
template <int B>
void unfilter_px(uint8_t type, const uint8_t *x, uint8_t *r, uint32_t n, bool first) {
  uint8_t a[B], c[B];
  switch (type) {
    case 1:
      each_channel<B>([&](int k) { r[k] = a[k] = x[k]; });
      for (uint32_t i = B; i < n; i += B)
        each_channel<B>([&](int k) { r[i + k] = a[k] = static_cast<uint8_t>(a[k] + x[i + k]); });
      break;
    case 3:
      each_channel<B>(
          [&](int k) { r[k] = a[k] = static_cast<uint8_t>(x[k] + (first ? 0 : r[k] >> 1)); });
      if (first) {
        for (uint32_t i = B; i < n; i += B)
          each_channel<B>(
              [&](int k) { r[i + k] = a[k] = static_cast<uint8_t>(x[i + k] + (a[k] >> 1)); });
      } else {
        for (uint32_t i = B; i < n; i += B)
          each_channel<B>([&](int k) {
            r[i + k] = a[k] = static_cast<uint8_t>(x[i + k] + ((a[k] + r[i + k]) >> 1));
          });
      }
      break;
    case 4:
      if (first) {  // no row above: the predictor is the left neighbour
        unfilter_px<B>(1, x, r, n, true);
        break;
      }
      each_channel<B>([&](int k) {  // no left neighbour: the upper one
        c[k] = r[k];
        r[k] = a[k] = static_cast<uint8_t>(x[k] + r[k]);
      });
      for (uint32_t i = B; i < n; i += B)
        each_channel<B>([&](int k) {
          const uint8_t up = r[i + k];
          r[i + k] = a[k] = static_cast<uint8_t>(x[i + k] + paeth(a[k], up, c[k]));
          c[k] = up;
        });
      break;
  }
}

// Unfilters `src` (filter byte first) into prev, which holds the row above.
int unfilter(Out *o, const uint8_t *src, uint32_t n) {
  const uint8_t type = src[0];
  const uint8_t *x = src + 1;
  uint8_t *r = o->prev;
  const bool first = o->row == 0;
  if (type > 4) return -10;
  if (type == 0 || (type == 2 && first)) {
    std::memcpy(r, x, n);
  } else if (type == 2) {
    add_bytes(r, x, n);
  } else if (n > 0) {
    switch (o->fbpp) {
      case 1:
        unfilter_px<1>(type, x, r, n, first);
        break;
      case 2:
        unfilter_px<2>(type, x, r, n, first);
        break;
      case 3:
        unfilter_px<3>(type, x, r, n, first);
        break;
      default:
        unfilter_px<4>(type, x, r, n, first);
        break;
    }
  }
  return 0;
}

// The reconstructed row as output pixels at out: every pixel, or only
// those of the columns the resizer reads when it reads a subset.
void expand(Out *o, uint32_t pw, uint8_t *out) {
  const Decoder *d = o->d;
  const uint8_t *r = o->prev;
  if (d->depth == 8 && d->colour != 3) {
    std::memcpy(out, r, static_cast<size_t>(pw) * d->channels);
    return;
  }
  const uint32_t *cols = o->cols_read.empty() ? nullptr : o->cols_read.data();
  const uint32_t n = cols ? static_cast<uint32_t>(o->cols_read.size()) : pw;
  if (d->depth == 8) {  // 8-bit palette indices
    const uint8_t *const c = o->colours;
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t x = cols ? cols[i] : i;
      const uint8_t *e = c + 3 * r[x];
      uint8_t *p = out + 3 * x;
      p[0] = e[0];
      p[1] = e[1];
      p[2] = e[2];
    }
    return;
  }
  const unsigned depth = d->depth, mask = (1u << depth) - 1;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t x = cols ? cols[i] : i;
    const unsigned v = (r[x * depth / 8] >> (8 - depth - (x * depth) % 8)) & mask;
    if (d->colour == 3) {
      // An index beyond the palette gives black.
      const uint8_t *e = v < d->palette_count ? d->palette + 3 * v : nullptr;
      out[3 * x] = e ? e[0] : 0;
      out[3 * x + 1] = e ? e[1] : 0;
      out[3 * x + 2] = e ? e[2] : 0;
    } else {  // grey below 8 bits, widened by shifting
      out[x] = static_cast<uint8_t>(depth == 1 ? (v ? 0xFF : 0) : v << (8 - depth));
    }
  }
}

// Where the pixels of non-interlaced row y go: the destination row, or the
// next row of the strip.
uint8_t *row_out(Out *o, uint32_t y) {
  if (o->rsz == nullptr) return o->picture + y * o->pitch;
  return o->strip + static_cast<size_t>(o->strip_rows) * o->w * o->bpp;
}

// Row y is in place: a full strip (or the last rows) goes to the resizer.
void row_done(Out *o, uint32_t y) {
  if (o->rsz == nullptr) return;
  if (++o->strip_rows == kStripRows || y + 1 == o->h) {
    scmn_irsz(o->rsz, o->strip, static_cast<int>(o->strip_first), static_cast<int>(o->strip_rows));
    o->strip_first += o->strip_rows;
    o->strip_rows = 0;
  }
}

// The pixels of a pass row at their places in picture row `at` (N bytes
// each), only in the columns the resizer reads when it reads a subset.
template <int N>
void place_pass_row(const Out *o, const Pass &p, const uint8_t *pixels, uint8_t *at) {
  const uint8_t *const cols = o->pass_cols.empty() ? nullptr : o->pass_cols.data();
  for (uint32_t x = 0, c = p.x0; x < p.w; ++x, c += p.dx)
    if (cols == nullptr || cols[c])
      std::memcpy(at + static_cast<size_t>(c) * N, pixels + static_cast<size_t>(x) * N, N);
}

int32_t next_row(void *ctx) {
  auto *o = static_cast<Out *>(ctx);
  while (o->pass < o->npasses && (o->row >= o->passes[o->pass].h || o->passes[o->pass].w == 0)) {
    ++o->pass;
    o->row = 0;
  }
  return o->pass < o->npasses ? static_cast<int32_t>(o->passes[o->pass].row_bytes + 1) : 0;
}

int on_row(void *ctx, const uint8_t *src) {
  auto *o = static_cast<Out *>(ctx);
  const Pass &p = o->passes[o->pass];
  int rc = unfilter(o, src, p.row_bytes);
  if (rc != 0) return rc;
  if (o->npasses == 1) {
    if (o->rows_read.empty() || o->rows_read[o->row]) expand(o, p.w, row_out(o, o->row));
    row_done(o, o->row);
  } else {
    const uint32_t y = p.y0 + o->row * p.dy;
    if (o->rows_read.empty() || o->rows_read[y]) {
      uint8_t *pixels = o->line;
      expand(o, p.w, pixels);
      uint8_t *at = o->picture + static_cast<size_t>(y) * o->pitch;
      switch (o->bpp) {
        case 1:
          place_pass_row<1>(o, p, pixels, at);
          break;
        case 2:
          place_pass_row<2>(o, p, pixels, at);
          break;
        case 3:
          place_pass_row<3>(o, p, pixels, at);
          break;
        default:
          place_pass_row<4>(o, p, pixels, at);
          break;
      }
    }
  }
  ++o->row;
  return 0;
}

void set_passes(Out *o, bool interlaced) {
  static const uint32_t k[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  o->npasses = interlaced ? 7 : 1;
  for (int i = 0; i < o->npasses; ++i) {
    Pass &p = o->passes[i];
    if (!interlaced) {
      p = Pass{o->w, o->h, 0, 0, 1, 1, 0};
    } else {
      p.x0 = k[i][0], p.y0 = k[i][1], p.dx = k[i][2], p.dy = k[i][3];
      p.w = o->w > p.x0 ? (o->w - p.x0 + p.dx - 1) / p.dx : 0;
      p.h = o->h > p.y0 ? (o->h - p.y0 + p.dy - 1) / p.dy : 0;
    }
    p.row_bytes = static_cast<uint32_t>(row_bytes_of(p.w, o->d));
  }
}

int irsz_format(uint8_t colour) {
  return colour == 0 ? SCMN_IRSZ_8B : colour == 6 ? SCMN_IRSZ_8B8B8B8B : SCMN_IRSZ_8B8B8B;
}

}  // namespace

int decode(Decoder *d, int index, sthmbc_dbuf *dst, sthmb_still_result *result) {
  if (result != nullptr) *result = sthmb_still_result{};
  if (dst == nullptr || dst->plane[0] == nullptr) return SPNGD_ERR_UNSUPPORTED;
  uint32_t w = d->width, h = d->height, start = 0, len = d->idat_len;
  uint32_t dw = static_cast<uint32_t>(dst->width[0] > 0 ? dst->width[0] : 0);
  uint32_t dh = static_cast<uint32_t>(dst->height[0] > 0 ? dst->height[0] : 0);
  // Frames keep the resize setting of the last decode of the default image.
  const bool resize = index > 0 ? (d->flags & kResize) != 0 : dw != d->width || dh != d->height;
  if (resize && (dw == 0 || dh == 0 || static_cast<uint64_t>(dw) * 32 < d->width ||
                 static_cast<uint64_t>(dh) * 32 < d->height))
    return SPNGD_ERR_UNSUPPORTED;
  if (resize && d->colour == 4) return SPNGD_ERR_UNSUPPORTED;
  if (index == 0)
    d->flags = static_cast<uint8_t>(resize ? d->flags | kResize : d->flags & ~kResize);
  if (index > 0) {
    const uint32_t k = static_cast<uint32_t>(index) - ((d->flags & kDefaultIsFrame0) ? 0 : 1);
    if (k >= d->frame_count) return SPNGD_ERR_HANDLE;
    const Frame &f = d->frames[k];
    w = f.width, h = f.height, start = f.start, len = f.length;
    if (resize) {
      uint64_t sw = static_cast<uint64_t>(f.width) * dw / d->width;
      uint64_t sh = static_cast<uint64_t>(f.height) * dh / d->height;
      dw = sw > 0 ? static_cast<uint32_t>(sw) : 1;
      dh = sh > 0 ? static_cast<uint32_t>(sh) : 1;
      dst->reserved2[0] =
          static_cast<uint32_t>(static_cast<uint64_t>(f.x) * dst->width[0] / d->width);
      dst->reserved2[1] =
          static_cast<uint32_t>(static_cast<uint64_t>(f.y) * dst->height[0] / d->height);
    }
    // At the frame's own size the destination must hold the frame's rows.
    if (!resize && (w > dw || h > dh)) return SPNGD_ERR_UNSUPPORTED;
  } else if (index < 0) {
    return SPNGD_ERR_HANDLE;
  }

  Out o;
  o.d = d;
  std::memset(o.colours, 0, sizeof o.colours);
  std::memcpy(o.colours, d->palette,
              3 * static_cast<size_t>(d->palette_count < 256 ? d->palette_count : 256));
  o.w = w;
  o.h = h;
  o.bpp = d->colour == 3 ? 3 : d->channels;
  o.fbpp = d->depth < 8 ? 1 : d->channels;
  const bool interlaced = d->interlace != 0;
  set_passes(&o, interlaced);
  uint64_t total = 0, max_row = 0;
  for (int i = 0; i < o.npasses; ++i) {
    const Pass &p = o.passes[i];
    if (p.w == 0 || p.h == 0) continue;
    total += static_cast<uint64_t>(p.h) * (row_bytes_of(p.w, d) + 1);
    if (row_bytes_of(p.w, d) + 1 > max_row) max_row = row_bytes_of(p.w, d) + 1;
  }
  const uint64_t pic_bytes = static_cast<uint64_t>(w) * h * o.bpp;
  const uint64_t line_bytes = static_cast<uint64_t>(w) * o.bpp;
  if (max_row > kMaxBuffer || 2 * line_bytes > kMaxBuffer ||
      (resize && interlaced && pic_bytes > kMaxBuffer))
    return SPNGD_ERR_MEMORY;
  // Rows go to the destination at its pitch.
  const int32_t pitch = sthmb_row_pitch(dst, static_cast<int64_t>(resize ? dw : w) * o.bpp);
  if (pitch == 0) return SPNGD_ERR_UNSUPPORTED;
  if (!resize && index == 0) {
    dst->width[0] = static_cast<int32_t>(w);
    dst->height[0] = static_cast<int32_t>(h);
  }

  Inflater probe(
      d->data + start, len, nullptr, 0, &o, [](void *, const uint8_t *) { return 0; },
      [](void *) -> int32_t { return 0; });
  if (probe.header() != 0) return SPNGD_ERR_FORMAT;
  // The ring holds one window and one row, or the whole stream when smaller.
  uint64_t ring = probe.window() + max_row + spng::kRingSlack;
  if (ring > total) ring = total;
  auto *ring_buf = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(ring > 0 ? ring : 1)));
  o.prev = static_cast<uint8_t *>(std::calloc(1, static_cast<size_t>(max_row)));
  // An interlaced pass row is expanded here before its pixels are placed.
  if (interlaced) o.line = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(line_bytes)));
  int rc = ring_buf && o.prev && (o.line || !interlaced) ? 0 : SPNGD_ERR_MEMORY;
  ScmnIrszParam param{irsz_format(d->colour),
                      interlaced ? SCMN_IRSZ_FULL : SCMN_IRSZ_LINE,
                      static_cast<int32_t>(w),
                      static_cast<int32_t>(h),
                      static_cast<int32_t>(w),
                      interlaced ? 1 : kStripRows,
                      static_cast<int32_t>(dw),
                      static_cast<int32_t>(dh),
                      0,
                      dst->plane[0]};
  sthmb_rsz_out rsz{};
  if (rc == 0 && resize) {
    if (sthmb_rsz_out_create(&rsz, param, pitch, static_cast<int32_t>(o.bpp)) == 0) o.rsz = rsz.rsz;
    o.pitch = static_cast<size_t>(line_bytes);
    if (interlaced)
      o.picture = static_cast<uint8_t *>(std::calloc(1, static_cast<size_t>(pic_bytes)));
    else
      o.strip = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(kStripRows * line_bytes)));
    o.rows_read = samples_read(h, dh);
    if (interlaced) {
      o.pass_cols = samples_read(w, dw);
    } else {
      if (d->colour == 3 || d->depth < 8) {
        const std::vector<uint8_t> cols = samples_read(w, dw);
        for (uint32_t x = 0; x < w; ++x)
          if (cols[x]) o.cols_read.push_back(x);
      }
    }
    if (o.rsz == nullptr || (o.picture == nullptr && o.strip == nullptr)) rc = SPNGD_ERR_MEMORY;
  } else if (rc == 0) {
    o.picture = dst->plane[0];
    o.pitch = static_cast<size_t>(pitch);
    if (interlaced)
      for (uint32_t y = 0; y < h; ++y)
        std::memset(o.picture + y * o.pitch, 0, static_cast<size_t>(line_bytes));
  }
  if (rc == 0) {
    Inflater inf(d->data + start, len, ring_buf, static_cast<uint32_t>(ring), &o, on_row, next_row);
    inf.header();
    inf.run();  // damage keeps the rows decoded so far
    if (!interlaced) {
      // Rows the stream did not reach are black (zero).
      for (uint32_t y = o.pass == 0 ? o.row : h; y < h; ++y) {
        std::memset(row_out(&o, y), 0, static_cast<size_t>(line_bytes));
        row_done(&o, y);
      }
    } else if (resize) {
      scmn_irsz(o.rsz, o.picture, 0, static_cast<int>(h));
    }
    if (resize) sthmb_rsz_out_finish(&rsz);
    if (result != nullptr)
      *result =
          sthmb_still_result{1, static_cast<int32_t>(d->width), static_cast<int32_t>(d->height),
                             static_cast<int32_t>(d->length - 1)};
  }
  sthmb_rsz_out_delete(&rsz);
  if (resize) std::free(o.picture);
  std::free(o.strip);
  std::free(o.line);
  std::free(o.prev);
  std::free(ring_buf);
  return rc;
}

}  // namespace spng

namespace {
struct Collect {
  uint8_t *out;
  int32_t cap;
  int32_t n;
};
constexpr int32_t kChunk = 4096;
}  // namespace

extern "C" STHMB_API int32_t spngd_inflate(const uint8_t *in, int32_t in_len, uint8_t *out,
                                           int32_t capacity) {
  if (in == nullptr || in_len < 0 || out == nullptr || capacity < 0) return -4;
  Collect c{out, capacity, 0};
  const uint32_t ring = 32768 + kChunk + spng::kRingSlack;
  auto *buf = static_cast<uint8_t *>(std::malloc(ring));
  if (buf == nullptr) return -1;
  spng::Inflater inf(
      in, static_cast<uint32_t>(in_len), buf, ring, &c,
      [](void *ctx, const uint8_t *row) {
        auto *k = static_cast<Collect *>(ctx);
        int32_t n = kChunk < k->cap - k->n ? kChunk : k->cap - k->n;
        std::memcpy(k->out + k->n, row, static_cast<size_t>(n));
        k->n += n;
        return 0;
      },
      [](void *ctx) -> int32_t {
        return static_cast<Collect *>(ctx)->n < static_cast<Collect *>(ctx)->cap ? kChunk : 0;
      });
  int rc = inf.header();
  if (rc == 0) rc = inf.run();
  uint32_t tail = 0;
  const uint8_t *p = inf.partial(&tail);
  if (tail > static_cast<uint32_t>(c.cap - c.n)) tail = static_cast<uint32_t>(c.cap - c.n);
  std::memcpy(out + c.n, p, tail);
  c.n += static_cast<int32_t>(tail);
  std::free(buf);
  return rc != 0 ? -4 : c.n;
}
