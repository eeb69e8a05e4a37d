// Incremental resizer: handle, full mode and strip-by-strip line mode.
#include <cstdlib>
#include <cstring>

#include "qorvcmn/scmn_irsz.h"
#include "rsz_kernel.h"

using scmn::RszAxis;

typedef void (*IrszLineFn)(const uint8_t *const *pair, const uint8_t *weights, int dst_width,
                           int xshift, int xdec, uint32_t xstep, uint8_t *out);
typedef void (*IrszFullFn)(const uint8_t *src, int src_line, int dst_width, int dst_height,
                           int dst_line, uint8_t *dst, uint32_t xword, uint32_t yword);
typedef int (*IrszFn)(ScmnIrsz *handle, const void *source, int first_line, int line_count);

// State of one resize job. The handle owns carry, while dst belongs to the caller and must stay
// valid as long as lines are written. In line mode the position fields persist between calls, so a
// handle serves one pass over one picture.
struct ScmnIrsz {
  int format;
  int mode;
  int src_line;       // bytes
  int dst_line;       // bytes
  int src_row_bytes;  // bytes of real pixels in one source line
  int dst_width;
  int dst_height;
  uint8_t *dst;
  RszAxis ax;
  RszAxis ay;
  IrszFn fn;
  IrszLineFn line_fn;
  IrszFullFn full_fn;
  // True when full_fn expects its line lengths in pixels; run_full then converts the byte lengths
  // kept here.
  bool full_takes_pixels;
  int in_bpp;
  int out_bpp;
  // Line mode: position and index of the next output line, and the line
  // waiting for its lower source line in a later strip.
  uint64_t y;
  int index;
  bool deferred;
  int deferred_lower;  // source line number of the missing lower line
  uint64_t deferred_y;
  int deferred_index;
  uint8_t *carry;  // copy of the upper line of the deferred pair
  int carry_line;  // source line held by carry, -1 for none
};

namespace {

struct FormatInfo {
  int format;
  int in_bpp;
  int out_bpp;
  IrszFn fn;
  IrszLineFn line_fn;
  IrszFullFn full_fn;
  bool full_takes_pixels;
};

// Each row ties a format to its pixel sizes and its three functions. The sizes turn pitches into
// bytes, so they must agree with what the workers read and write.
const FormatInfo kFormats[] = {
    {SCMN_IRSZ_8B, 1, 1, scmn_irsz8b, scmn_irsz8b_line, scmn_irsz8b_full, false},
    {SCMN_IRSZ_8B8B8B, 3, 3, scmn_irsz8b8b8b, scmn_irsz8b8b8b_line, scmn_irsz8b8b8b_full, false},
    {SCMN_IRSZ_8B8B8B_5B6B5B, 3, 2, scmn_irsz8b8b8b_5b6b5b, scmn_irsz8b8b8b_5b6b5b_line,
     scmn_irsz8b8b8b_5b6b5b_full, false},
    {SCMN_IRSZ_5B6B5B, 2, 2, scmn_irsz5b6b5b, scmn_irsz5b6b5b_line, scmn_irsz5b6b5b_full, true},
    {SCMN_IRSZ_8B8B8B8B, 4, 4, scmn_irsz8b8b8b8b, scmn_irsz8b8b8b8b_line, scmn_irsz8b8b8b8b_full,
     false},
};

const FormatInfo *find_format(int format) {
  for (const FormatInfo &f : kFormats)
    if (f.format == format) return &f;
  return nullptr;
}

void set_error(int *error, int code) {
  if (error != nullptr) *error = code;
}

void write_line(ScmnIrsz *h, const uint8_t *up, const uint8_t *lo, uint64_t y, int index) {
  const uint8_t *pair[2] = {up, lo};
  // Bits 15 to 17 of y pick one of eight weight sets of four entries. For y = 0x60000 the line
  // number part is 1 and the fraction is 4, so the weights start at offset 16.
  h->line_fn(pair, tbl_rsz_weight + ((y >> 15) & 7) * 4, h->dst_width, h->ax.shift,
             1 << h->ax.shift, h->ax.step, h->dst + static_cast<ptrdiff_t>(index) * h->dst_line);
}

int run_full(ScmnIrsz *h, const void *source) {
  int src_line = h->full_takes_pixels ? h->src_line / h->in_bpp : h->src_line;
  int dst_line = h->full_takes_pixels ? h->dst_line / h->out_bpp : h->dst_line;
  h->full_fn(static_cast<const uint8_t *>(source), src_line, h->dst_width, h->dst_height, dst_line,
             h->dst, scmn::rsz_word(h->ax), scmn::rsz_word(h->ay));
  return 0;
}

// Source line n of the strip lies at row n - first.
int run_line(ScmnIrsz *h, const void *source, int first, int count) {
  // An empty strip changes nothing, and a waiting line keeps waiting.
  if (source == nullptr || count <= 0) return 0;
  const auto *strip = static_cast<const uint8_t *>(source);
  const int end = first + count;
  auto row = [&](int n) { return strip + static_cast<ptrdiff_t>(n - first) * h->src_line; };
  if (h->deferred) {
    if (h->deferred_lower >= end) return 0;
    write_line(h, h->carry, row(h->deferred_lower), h->deferred_y, h->deferred_index);
    h->deferred = false;
  }
  const ptrdiff_t below = h->ay.step != 0 ? (ptrdiff_t{1} << h->ay.shift) : 0;
  while (h->index < h->dst_height) {
    const int upper = static_cast<int>((h->y >> 18) << h->ay.shift);
    if (upper >= end) break;
    const int lower = upper + static_cast<int>(below);
    // When enlarging, several output lines can share one upper line. Once that line's strip has
    // gone, carry still supplies it for the lines after the deferred one.
    const bool from_carry = h->carry_line == upper;
    if (!from_carry && upper < first) break;  // strips out of order: nothing safe to read
    const uint8_t *up = from_carry ? h->carry : row(upper);
    if (lower >= end) {
      if (!from_carry) {
        // A copy is needed because the caller's strip need not exist any more at the next call.
        // Only real pixels are copied, not the padding.
        std::memcpy(h->carry, up, static_cast<size_t>(h->src_row_bytes));
        h->carry_line = upper;
      }
      h->deferred = true;
      h->deferred_lower = lower;
      h->deferred_y = h->y;
      h->deferred_index = h->index;
      // The position moves on although nothing has been written yet; the next output line is then
      // ready once the deferred one is done.
      h->y += h->ay.step;
      h->index += 1;
      break;
    }
    write_line(h, up, row(lower), h->y, h->index);
    h->y += h->ay.step;
    h->index += 1;
  }
  return 0;
}

int run(ScmnIrsz *h, const void *source, int first, int count) {
  if (h == nullptr) return 0;
  // Full mode takes source as the whole picture and ignores first and count.
  return h->mode == SCMN_IRSZ_FULL ? run_full(h, source) : run_line(h, source, first, count);
}

}  // namespace

extern "C" {

ScmnIrsz *scmn_irsz_create(const ScmnIrszParam *p, int *error) {
  // Zeroed memory supplies the starting state: y and index at 0, nothing deferred, and a null
  // carry that scmn_irsz_delete can free in full mode.
  auto *h = static_cast<ScmnIrsz *>(std::calloc(1, sizeof(ScmnIrsz)));
  if (h == nullptr) {
    set_error(error, SCMN_IRSZ_ERR_MEMORY);
    return nullptr;
  }
  int code = SCMN_IRSZ_OK;
  const FormatInfo *f = nullptr;
  // The checks run in order and the first failure decides the code; a null parameter block counts
  // as a size error.
  if (p == nullptr) {
    code = SCMN_IRSZ_ERR_SIZE;
  } else if (p->mode != SCMN_IRSZ_FULL && p->mode != SCMN_IRSZ_LINE) {
    code = SCMN_IRSZ_ERR_MODE;
  } else if ((f = find_format(p->format)) == nullptr) {
    code = SCMN_IRSZ_ERR_FORMAT;
  } else if (p->src_width <= 0 || p->src_height <= 0 || p->dst_width <= 0 || p->dst_height <= 0 ||
             (p->mode == SCMN_IRSZ_LINE && p->lines_per_strip <= 0)) {
    code = SCMN_IRSZ_ERR_SIZE;
  }
  if (code != SCMN_IRSZ_OK) {
    std::free(h);
    set_error(error, code);
    return nullptr;
  }
  h->format = p->format;
  h->mode = p->mode;
  h->in_bpp = f->in_bpp;
  h->out_bpp = f->out_bpp;
  // Pitches come in pixels and are kept in bytes from here on.
  h->src_line = p->src_pitch * f->in_bpp;
  h->dst_line = p->dst_pitch * f->out_bpp;
  h->src_row_bytes = p->src_width * f->in_bpp;
  h->dst_width = p->dst_width;
  h->dst_height = p->dst_height;
  h->dst = p->dst;
  h->ax = scmn::rsz_axis(p->src_width, p->dst_width);
  h->ay = scmn::rsz_axis(p->src_height, p->dst_height);
  h->fn = f->fn;
  h->line_fn = f->line_fn;
  h->full_fn = f->full_fn;
  h->full_takes_pixels = f->full_takes_pixels;
  h->carry_line = -1;
  if (p->mode == SCMN_IRSZ_LINE) {
    h->carry = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(h->src_row_bytes)));
    if (h->carry == nullptr) {
      std::free(h);
      set_error(error, SCMN_IRSZ_ERR_MEMORY);
      return nullptr;
    }
  }
  set_error(error, SCMN_IRSZ_OK);
  return h;
}

int scmn_irsz(ScmnIrsz *h, const void *source, int first_line, int line_count) {
  if (h == nullptr) return 0;
  return h->fn(h, source, first_line, line_count);
}

void scmn_irsz_delete(ScmnIrsz *h) {
  if (h == nullptr) return;
  std::free(h->carry);
  std::free(h);
}

// This and the four entries below do the same: the format follows from the functions stored in the
// handle, not from the entry called.
int scmn_irsz8b(ScmnIrsz *h, const void *s, int f, int c) {
  return run(h, s, f, c);
}
int scmn_irsz8b8b8b(ScmnIrsz *h, const void *s, int f, int c) {
  return run(h, s, f, c);
}
int scmn_irsz8b8b8b_5b6b5b(ScmnIrsz *h, const void *s, int f, int c) {
  return run(h, s, f, c);
}
int scmn_irsz5b6b5b(ScmnIrsz *h, const void *s, int f, int c) {
  return run(h, s, f, c);
}
int scmn_irsz8b8b8b8b(ScmnIrsz *h, const void *s, int f, int c) {
  return run(h, s, f, c);
}

}  // extern "C"
