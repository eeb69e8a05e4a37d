// Sequential decode: one interleaved scan, MCU by MCU, with restart markers,
// straight into the destination at its exact size or at 1/1 to 1/8 through
// strips and the incremental resizer.
#include <cstring>

#include "qorvcmn/scmn_mem.h"
#include "sjpg/sjpgd.h"

namespace {

// Decodes a single-scan sequential JPEG from its SOS marker to EOI into the planes of a caller's
// buffer. sjpgd_dec_seq picks the divisor; sjpgd_dec_seq_at rewinds the bit reader, checks the
// scan header and brackets decode_mcus with open_output and close_output. Blocks pass one at a
// time through h->block: DC and AC decoding, inverse transform, clear_kept. With divisor 0 samples
// land in the destination at once; otherwise they gather in per-component strips that push_strips
// passes on. Reader, predictors and strips live in the handle, so it serves one decode at a time.
typedef int (*AcFn)(sjpgd_bs *, const sjpgd_qtbl *, const sjpgd_htbl *, sjpgd_block *);
typedef void (*IdctFn)(int16_t *, int, uint8_t *);

inline int16_t clamp_coef(int32_t v) {
  return static_cast<int16_t>(v < -2048 ? -2048 : (v > 2047 ? 2047 : v));
}

// Restart: whatever stands between the byte boundary and the RST marker is
// skipped, at most 10 bytes; EOI is left for the end check.
int restart(sjpgd *h) {
  // What the alignment reports as skipped counts towards the limit too. Ten stray bytes before the
  // marker pass, the eleventh fails. Any of the eight RST codes is accepted, so misnumbered
  // markers do not stop the decode.
  sjpgd_bs *bs = &h->bs;
  int32_t skipped = sjpgd_bs_align_byte(bs);
  for (;;) {
    if (skipped > 10) return SJPGD_ERR_DATA;
    if (bs->end - bs->next < 2) return SJPGD_ERR_DATA;
    if (bs->next[0] == 0xFF && bs->next[1] >= 0xD0 && bs->next[1] <= 0xD7) {
      bs->next += 2;
      break;
    }
    if (bs->next[0] == 0xFF && bs->next[1] == 0xD9) break;
    bs->next++;
    skipped++;
  }
  // DC values are coded as differences that start from zero again after a restart; old predictors
  // would shift the level of the blocks that follow.
  for (int32_t &p : h->pred) p = 0;
  return SJPGD_OK;
}

// Owns the resizers and the edge block, which close_output releases; dst and the strips are only
// borrowed.
struct Output {
  int divisor;  // 0: exact size
  int n;        // samples per block side
  IdctFn idct;
  IdctFn idct_dc;
  ScmnIrsz *rsz[4];
  int32_t src_height[4];
  bool copy;  // reduced planes copied out as they are
  sthmbc_dbuf *dst;
  uint8_t *edge;
};

void close_output(Output *o) {
  for (ScmnIrsz *&r : o->rsz) {
    scmn_irsz_delete(r);
    r = nullptr;
  }
  if (o->edge != nullptr) scmn_mfree_fast_align32(o->edge);
  o->edge = nullptr;
}

// On failure nothing stays allocated, because the caller then returns without close_output.
// Divisors 0 and 1 share the 8 x 8 transform, but 0 writes into dst and 1 goes through strips.
int open_output(sjpgd *h, sthmbc_dbuf *dst, int divisor, bool resize, Output *o) {
  std::memset(o, 0, sizeof(*o));
  o->divisor = divisor;
  o->dst = dst;
  o->copy = !resize;
  switch (divisor) {
    case 0:
    case 1:
      o->n = 8;
      o->idct = sjpgd_idct8;
      o->idct_dc = sjpgd_idct8_dc;
      break;
    case 2:
      o->n = 4;
      o->idct = sjpgd_idct4;
      o->idct_dc = sjpgd_idct4_dc;
      break;
    case 4:
      o->n = 2;
      o->idct = sjpgd_idct2;
      o->idct_dc = sjpgd_idct2_dc;
      break;
    default:
      o->n = 1;
      o->idct = sjpgd_idct1;
      o->idct_dc = sjpgd_idct1;
      break;
  }
  if (divisor == 0) {
    // A plane 17 samples wide needs at least three blocks across, 24 samples, so its last blocks
    // cannot be written in place. The spare block holds 8 rows of 8.
    bool overhang = false;
    for (int i = 0; i < h->fh.count; ++i)
      if (h->comp[i].gbw * 8 > dst->width[i] || h->comp[i].gbh * 8 > dst->height[i])
        overhang = true;
    if (overhang) {
      o->edge = static_cast<uint8_t *>(scmn_malloc_fast_align32(64));
      if (o->edge == nullptr) return SJPGD_ERR_MEMORY;
    }
    return SJPGD_OK;
  }
  for (int i = 0; i < h->fh.count; ++i) {
    const sjpgd_comp &c = h->comp[i];
    ScmnIrszParam p;
    p.format = SCMN_IRSZ_8B;
    p.mode = SCMN_IRSZ_LINE;
    p.src_width = sjpgd_scaled_size(c.width, divisor);
    p.src_height = sjpgd_scaled_size(c.height, divisor);
    p.src_pitch = c.strip_pitch;
    p.lines_per_strip = c.strip_lines;
    p.dst_width = dst->width[i];
    p.dst_height = dst->height[i];
    p.dst_pitch = dst->pitch[i];
    p.dst = dst->plane[i];
    o->src_height[i] = p.src_height;
    // Copying cannot scale, so each plane must have exactly the reduced size. No resizer exists in
    // this mode, so there is nothing to release.
    if (o->copy) {
      if (dst->width[i] != p.src_width || dst->height[i] != p.src_height) return SJPGD_ERR_HANDLE;
      continue;
    }
    int err = 0;
    o->rsz[i] = scmn_irsz_create(&p, &err);
    if (o->rsz[i] == nullptr) {
      close_output(o);
      return SJPGD_ERR_MEMORY;
    }
  }
  return SJPGD_OK;
}

// Exact size: the block goes to (8 bx, 8 by) of plane i; the part of an
// overhanging block inside the plane is copied from the edge block.
void put_exact(Output *o, sthmbc_dbuf *dst, int i, int32_t bx, int32_t by, sjpgd_block *b) {
  const int32_t x = bx * 8;
  const int32_t y = by * 8;
  const int32_t w = dst->width[i];
  const int32_t hgt = dst->height[i];
  // Padding blocks are still decoded to keep the bit stream in step, but have no samples to store.
  // In a plane 17 wide the block at x = 16 goes through the edge block with cw = 1, and the one at
  // x = 24 is dropped here.
  if (x >= w || y >= hgt) return;
  const int32_t pitch = dst->pitch[i];
  IdctFn f = b->dc_only ? o->idct_dc : o->idct;
  if (x + 8 <= w && y + 8 <= hgt) {
    f(b->c, pitch, dst->plane[i] + static_cast<ptrdiff_t>(y) * pitch + x);
    return;
  }
  f(b->c, 8, o->edge);
  const int32_t cw = w - x < 8 ? w - x : 8;
  const int32_t ch = hgt - y < 8 ? hgt - y : 8;
  for (int32_t r = 0; r < ch; ++r)
    std::memcpy(dst->plane[i] + static_cast<ptrdiff_t>(y + r) * pitch + x, o->edge + r * 8,
                static_cast<size_t>(cw));
}

// Back to zero for the next block: only the n x n lowest frequencies that a
// reduced decode writes and reads; at 1/8 only the DC term, which every block
// sets anew.
void clear_kept(int16_t *c, int n) {
  switch (n) {
    case 8:
      scmn_mset_x32ax4(c, 0, 64 * sizeof(int16_t));
      break;
    case 4:
      for (int r = 0; r < 4; ++r) std::memset(c + 8 * r, 0, 4 * sizeof(int16_t));
      break;
    case 2:
      c[1] = 0;
      c[8] = c[9] = 0;
      break;
    default:
      break;
  }
}

// Hands the strips of MCU rows first_row .. first_row + rows - 1 on.
void push_strips(sjpgd *h, Output *o, int32_t first_row, int32_t rows) {
  for (int i = 0; i < h->fh.count; ++i) {
    const int32_t per_row = h->fh.v[i] * o->n;
    const int32_t first = first_row * per_row;
    int32_t count = rows * per_row;
    // Cuts off MCU padding below the picture: with src_height 15, first = 0 and count = 16 become
    // 15 lines.
    if (first + count > o->src_height[i]) count = o->src_height[i] - first;
    if (count <= 0) continue;
    if (!o->copy) {
      scmn_irsz(o->rsz[i], h->comp[i].strip, first, count);
      continue;
    }
    for (int32_t r = 0; r < count; ++r)
      std::memcpy(o->dst->plane[i] + static_cast<ptrdiff_t>(first + r) * o->dst->pitch[i],
                  h->comp[i].strip + static_cast<ptrdiff_t>(r) * h->comp[i].strip_pitch,
                  static_cast<size_t>(o->dst->width[i]));
  }
}

int decode_mcus(sjpgd *h, sthmbc_dbuf *dst, Output *o) {
  static const AcFn kAc[9] = {sjpgd_vld_ac8, sjpgd_vld_ac8, sjpgd_vld_ac4,
                              nullptr,       sjpgd_vld_ac2, nullptr,
                              nullptr,       nullptr,       sjpgd_vld_ac1};
  // The null slots belong to divisors that sjpgd_dec_seq_at refuses.
  const AcFn ac = kAc[o->divisor];
  const sjpgd_fh &fh = h->fh;
  sjpgd_bs *bs = &h->bs;
  sjpgd_block *b = h->block;
  const int d = o->divisor;
  int32_t count = 0;
  for (int32_t my = 0; my < h->mcuy; ++my) {
    // A strip gathers d MCU rows, which makes 8 * v lines at each reduced divisor, such as 4 * 2 *
    // 2 = 16 at divisor 2 with v = 2.
    const int32_t row_in_strip = d > 0 ? my % d : 0;
    for (int32_t mx = 0; mx < h->mcux; ++mx) {
      // Tested before an MCU, so no marker is demanded after the last one: eight MCUs at interval
      // 4 need just one.
      if (h->restart_interval > 0 && count == h->restart_interval) {
        int rc = restart(h);
        if (rc != SJPGD_OK) return rc;
        count = 0;
      }
      for (int i = 0; i < fh.count; ++i) {
        const sjpgd_qtbl *qt = &h->qt[fh.tq[i]];
        const sjpgd_htbl *dct = &h->dc[h->sh.td[i]];
        const sjpgd_htbl *act = &h->ac[h->sh.ta[i]];
        sjpgd_comp &c = h->comp[i];
        for (int v = 0; v < fh.v[i]; ++v) {
          for (int hh = 0; hh < fh.h[i]; ++hh) {
            int32_t diff = 0;
            if (sjpgd_vld_dc(bs, qt, dct, &diff) != SJPGD_OK) return SJPGD_ERR_DATA;
            if (ac(bs, qt, act, b) != SJPGD_OK) return SJPGD_ERR_DATA;
            int32_t p = h->pred[i] + diff;
            // The predictor keeps a wider range than the coefficient, so clipping one block does
            // not disturb the next: 2100 is stored as 2047, yet a following difference of -200
            // still gives 1900.
            h->pred[i] = p < -32768 ? -32768 : (p > 32767 ? 32767 : p);
            b->c[0] = clamp_coef(h->pred[i]);
            const int32_t bx = mx * fh.h[i] + hh;
            if (d == 0) {
              put_exact(o, dst, i, bx, my * fh.v[i] + v, b);
            } else {
              const int n = o->n;
              uint8_t *at =
                  c.strip +
                  static_cast<ptrdiff_t>(n * (v + row_in_strip * fh.v[i])) * c.strip_pitch + n * bx;
              (b->dc_only ? o->idct_dc : o->idct)(b->c, c.strip_pitch, at);
            }
            clear_kept(b->c, o->n);
          }
        }
      }
      // Checked once per MCU, so a truncated scan ends here instead of running on through the
      // remaining MCUs.
      if (sjpgd_bs_overrun(bs)) return SJPGD_ERR_DATA;
      count++;
    }
    // The last strip may be short: five MCU rows at divisor 2 go out as 2, 2 and 1.
    if (d > 0 && (row_in_strip == d - 1 || my == h->mcuy - 1))
      push_strips(h, o, my - row_in_strip, row_in_strip + 1);
  }
  return SJPGD_OK;
}

bool tables_ready(const sjpgd *h) {
  for (int i = 0; i < h->fh.count; ++i)
    if (!h->qt[h->fh.tq[i]].defined || h->dc[h->sh.td[i]].count == 0 ||
        h->ac[h->sh.ta[i]].count == 0)
      return false;
  return true;
}

}  // namespace

extern "C" {

// The first plane alone decides. Any size but the picture's own goes through the resizer, even if
// the chosen divisor is 1.
int sjpgd_dec_seq(sjpgd *h, sthmbc_dbuf *dst, sthmb_still_result *result) {
  const bool exact = h->fh.width == dst->width[0] && h->fh.height == dst->height[0];
  const int d =
      exact ? 0 : sjpgd_choose_divisor(h->fh.width, h->fh.height, dst->width[0], dst->height[0]);
  return sjpgd_dec_seq_at(h, dst, result, d, 1);
}

int sjpgd_dec_seq_at(sjpgd *h, sthmbc_dbuf *dst, sthmb_still_result *result, int divisor,
                     int resize) {
  if (divisor != 0 && divisor != 1 && divisor != 2 && divisor != 4 && divisor != 8)
    return SJPGD_ERR_HANDLE;
  // Starting from the saved position lets the same handle be decoded again.
  h->bs = h->bs_sos;
  sjpgd_bs *bs = &h->bs;
  if (sjpgd_bs_read_byte(bs, 2) != 0xFFDA) return SJPGD_ERR_DATA;
  int rc = sjpgd_vld_sh(bs, &h->fh, &h->sh);
  if (rc != SJPGD_OK) return rc;
  // The scan must hold every component with the full band 0 to 63 at full precision, as
  // decode_mcus uses one index for scan and frame components.
  if (h->sh.count != h->fh.count || h->sh.ss != 0 || h->sh.se != 63 || h->sh.ah != 0 ||
      h->sh.al != 0 || !tables_ready(h))
    return SJPGD_ERR_DATA;
  for (int32_t &p : h->pred) p = 0;
  Output o;
  rc = open_output(h, dst, divisor, resize != 0, &o);
  if (rc != SJPGD_OK) return rc;
  rc = decode_mcus(h, dst, &o);
  close_output(&o);
  if (rc != SJPGD_OK) return rc;
  // Unlike at a restart, no stray bytes are tolerated before EOI.
  if (sjpgd_bs_align_byte(bs) != 0) return SJPGD_ERR_DATA;
  if (sjpgd_vld_eoi(bs) != SJPGD_OK) return SJPGD_ERR_DATA;
  // Set only after the end check, so a failure leaves result untouched here.
  result->done = 1;
  result->width = dst->width[0];
  result->height = dst->height[0];
  result->consumed = static_cast<int32_t>(sjpgd_bs_get_cur_pos(bs));
  return SJPGD_OK;
}

}  // extern "C"
