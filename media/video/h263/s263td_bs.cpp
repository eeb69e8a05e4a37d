// The unit parser: start codes, picture and slice headers, the picture's
// stores and the macroblock loop.
#include <stdlib.h>
#include <string.h>

#include "qorvcmn/scmn_mem.h"
#include "s263td_int.h"
#include "svdt/svdt_idct.h"

namespace {

// Pointers and sizes are reset along with the memory, so the next picture header with a real size
// differs from alloc_w and alloc_h and allocates again.
void free_stores(s263td *h) {
  sthmbc_frmbuf_free(&h->frame);
  memset(&h->frame, 0, sizeof h->frame);
  free(h->mbw);
  free(h->written);
  free(h->row_store);
  free(h->left_store);
  h->mbw = nullptr;
  h->written = nullptr;
  h->row_store = nullptr;
  h->left_store = nullptr;
  h->alloc_w = h->alloc_h = 0;
  h->mb_count = 0;
  h->in_picture = 0;
}

// The frame and the stores for the header's macroblock size; the frame is
// cleared where no macroblock was written when a picture completes
// (svdt_frame_clear_unwritten).
int alloc_stores(s263td *h, int w, int hgt) {
  free_stores(h);
  size_t n = static_cast<size_t>(w) * hgt;
  h->mbw = static_cast<uint32_t *>(malloc(4 * n));
  // The marks are zeroed here and not in start_picture, so they carry over between pictures of the
  // same size.
  h->written = static_cast<uint8_t *>(calloc(n, 1));
  // One column takes 64 bytes: four entries of eight 16-bit values. The left store needs only one
  // such set.
  h->row_store = static_cast<int16_t(*)[4][8]>(malloc(64 * static_cast<size_t>(w)));
  h->left_store = static_cast<int16_t(*)[8]>(malloc(64));
  // The allocations are tested together; free_stores copes with a partial set because free accepts
  // null.
  if (h->mbw == nullptr || h->written == nullptr || h->row_store == nullptr ||
      h->left_store == nullptr || sthmbc_frmbuf_alloc(&h->frame, 16 * w, 16 * hgt) != 0) {
    free_stores(h);
    return -2;
  }
  sthmbc_frmbuf *f = &h->frame;
  h->pitch_y = f->luma_pitch;
  h->pitch_c = f->chroma_pitch;
  h->alloc_w = static_cast<uint8_t>(w);
  h->alloc_h = static_cast<uint8_t>(hgt);
  h->mb_count = static_cast<uint16_t>(n);
  return 0;
}

int header_error(int r) {
  return r == S263_SIZE_LARGE ? SVDT_ERR_UNSUPPORTED : SVDT_ERR_SYNTAX;
}

// Only picture type 0 is accepted. The stores are kept while the macroblock size stays the same,
// and the per-picture counters, macroblock words and prediction stores are reset before in_picture
// is set.
int start_picture(s263td *h) {
  if (h->pic.pct != 0) return SVDT_ERR_SYNTAX;
  if (h->pic.mb_w != h->alloc_w || h->pic.mb_h != h->alloc_h) {
    int r = alloc_stores(h, h->pic.mb_w, h->pic.mb_h);
    if (r < 0) return r;
  }
  h->quant = h->pic.pquant;
  h->mbs_left = h->mb_count;
  h->opt = h->pic.opt;
  h->pct = h->pic.pct;
  h->mb_x = h->mb_y = 0;
  h->mb_index = 0;
  memset(h->mbw, 0, 4 * static_cast<size_t>(h->mb_count));
  // Each macroblock finds the coefficients cleared by the one before.
  memset(h->mb->m.coef, 0, sizeof h->mb->m.coef);
  if (h->opt & S263_OPT_AIC) s263td_aic_clear(h->row_store, h->left_store, h->alloc_w);
  h->in_picture = 1;
  return 0;
}

// The start code at the reader (searched byte by byte): its number, or -1
// when the data ends first.
int find_start_code(svdt_bits *bs) {
  // A start code is 16 zero bits, a one and a 5-bit number, 22 bits in all. Bytes 00 00 84 begin
  // with 22 bits of value 33, so 33 >> 5 is 1 and the number is 1. The code is only peeked at,
  // leaving it for the header readers.
  while (svdt_bits_left(bs) >= 22) {
    uint32_t v = svdt_bits_peek(bs, 22);
    if ((v >> 5) == 1) return static_cast<int>(v & 31);
    svdt_bits_skip(bs, 8);
  }
  return -1;
}

// Data left in the reader: more than 7 bits, or fewer that are not all zero.
bool more_data(svdt_bits *bs) {
  int64_t left = svdt_bits_left(bs);
  return left > 7 || (left > 0 && svdt_bits_peek(bs, static_cast<int>(left)) != 0);
}

uint8_t seg_of(uint32_t w) {
  return static_cast<uint8_t>(w & S263_MBW_SEG);
}

// Macroblocks until the picture is complete or the data ends: 0, or -6.
int macroblocks(s263td *h) {
  svdt_bits *bs = &h->bs;
  s263td_mb *mb = h->mb;
  uint8_t seg = 0;
  // While this is zero the slice test below is skipped, so a call either decodes at least one
  // macroblock or fails, and the unit parser's loop makes progress.
  int done = 0;
  do {
    if (h->mb_x == 0 && !(h->opt & S263_OPT_SS)) {
      int r = s263td_vld_head_gob(bs, &h->gob);
      if (r < 0) return SVDT_ERR_SYNTAX;
      // A result of 1 means a group header was read: it brings its own quantiser and opens a new
      // segment. With 0 the row continues under the current ones.
      if (r == 1) {
        h->opt |= S263_OPT_GOB;
        h->quant = h->gob.gquant;
        ++h->seg;
      }
    } else if ((h->opt & S263_OPT_SS) && done != 0 && s263td_at_start_code(bs)) {
      break;  // a slice header inside the unit: the unit parser reads it
    }
    mb->m.mb_x = h->mb_x;
    mb->m.mb_y = h->mb_y;
    mb->m.mb_index = h->mb_index;
    if (s263td_vld_mb(h, mb) < 0) {
      // A failed macroblock may leave coefficients behind, and the next one expects the buffer to
      // be zero.
      memset(mb->m.coef, 0, sizeof mb->m.coef);
      return SVDT_ERR_SYNTAX;
    }
    uint32_t *w = &h->mbw[h->mb_index];
    *w |= S263_MBW_INTRA;
    if (h->opt & S263_OPT_AIC) {
      seg = seg_of(*w);
      // Prediction must not cross a segment boundary, so a neighbour from another segment is
      // replaced by the defaults. Testing mb_x first keeps w[-1] from being read at the start of a
      // row, where it is not the left neighbour.
      if (h->mb_x == 0 || seg_of(w[-1]) != seg) s263td_aic_default(nullptr, h->left_store);
      // In the first row there is no word above to compare, and start_picture has already set the
      // row store to its defaults.
      if (h->mb_y > 0 && seg_of(w[-h->alloc_w]) != seg)
        s263td_aic_default(h->row_store[h->mb_x], nullptr);
      s263td_aic(mb, h->row_store[h->mb_x], h->left_store, mb->intra_mode, mb->avail);
      // Prediction from the left reaches every row.
      if (mb->intra_mode == 3) memset(mb->rows, 0xFF, sizeof mb->rows);
    }
    // The hook sees the coefficients after intra prediction but before reconstruction.
    if (h->hook != nullptr) h->hook(h->hook_ctx, h, mb);
    svdt_idct_recon_rows(&h->frame, &mb->m, mb->rows);
    h->written[h->mb_index] = 1;
    *w |= S263_MBW_DONE;
    ++h->mb_index;
    if (++h->mb_x == h->alloc_w) {
      h->mb_x = 0;
      ++h->mb_y;
    }
    --h->mbs_left;
    ++done;
  } while (h->mbs_left != 0 && more_data(bs));
  // Zero covers both a finished picture and data that ran out; the caller tells them apart by
  // mbs_left.
  return 0;
}

}  // namespace

void s263td_free_stores(s263td *h) {
  free_stores(h);
}

void s263td_recon(s263td *h, s263td_mb *mb) {
  svdt_recon_mb(&h->frame, &mb->m);
}

// Parses one unit, which may hold several headers and runs of macroblocks. A return of 0 with
// `complete` unset can mean that the unit ended inside the picture; the position stays in the
// handle, and the next call carries on from there.
int s263td_bs(s263td *h, const uint8_t *data, int32_t len, s263td_bsout *out) {
  if (h == nullptr || data == nullptr || len <= 0 || out == nullptr) return SVDT_ERR_ARG;
  memset(out, 0, sizeof *out);
  svdt_bits *bs = &h->bs;
  svdt_bits_init(bs, data, len);
  for (;;) {
    // With fewer than 4 bytes left no start code is searched for, and the macroblocks continue
    // under the current state.
    int n = -1;
    if (svdt_bits_bytes_left(bs) >= 4) {
      n = find_start_code(bs);
      if (n < 0) return SVDT_ERR_SYNTAX;
    }
    if (n == 0) {
      int r = s263td_vld_head_pic(bs, &h->pic);
      if (r < 0) return header_error(r);
      h->pic_sorenson = 0;
      // A non-zero segment also marks the stream as plain H.263, so that a later start code 1 is
      // not taken for a Sorenson picture.
      h->seg = 1;
      if ((r = start_picture(h)) < 0) return r;
      if (h->opt & S263_OPT_SS) {
        if (s263td_vld_head_slice(bs, &h->pic, 1, &h->slice) < 0) return SVDT_ERR_SYNTAX;
        // The first slice has to begin at macroblock 0, and it uses the picture's quantiser in
        // place of its own.
        if (h->slice.mba != 0) return SVDT_ERR_LENGTH;
        h->slice.squant = h->pic.pquant;
      }
    } else if (n == 1 && h->seg == 0) {
      int r = s263td_vld_head_pic_sorrenson(bs, &h->pic);
      if (r < 0) return header_error(r);
      h->sorenson = 1;
      h->pic_sorenson = 1;
      // Staying at 0 lets the next start code 1 be recognised as a picture again.
      h->seg = 0;
      if ((r = start_picture(h)) < 0) return r;
    } else if (n == 31) {
      // Code 31 ends the unit without completing a picture; only the 22 bits of the code and the
      // alignment are consumed.
      svdt_bits_skip(bs, 22);
      svdt_bits_align(bs);
      out->sc_num = 31;
      out->consumed = static_cast<int32_t>(svdt_bits_pos(bs) >> 3);
      return 0;
    } else if (n >= 16 && n <= 29 && (h->opt & S263_OPT_SS) && h->in_picture) {
      if (s263td_vld_head_slice(bs, &h->pic, 0, &h->slice) < 0) return SVDT_ERR_SYNTAX;
      // A slice must start exactly at the next macroblock to be decoded, so a gap or an overlap is
      // refused.
      if (h->slice.mba != h->mb_index) return SVDT_ERR_LENGTH;
      h->quant = h->slice.squant;
      ++h->seg;
    }
    // Other start codes reach this point with their header unread; macroblocks() reads a group
    // header itself. Macroblock data is refused before a picture header or after the last
    // macroblock.
    if (!h->in_picture || h->mb_index >= h->mb_count) return SVDT_ERR_SYNTAX;
    int r = macroblocks(h);
    if (r < 0) return r;
    svdt_bits_align(bs);
    out->pct = h->pct;
    // The position is capped at the unit's size in case reading or alignment went beyond it.
    out->consumed =
        static_cast<int32_t>(svdt_bits_pos(bs) >> 3 < bs->size ? svdt_bits_pos(bs) >> 3 : bs->size);
    if (h->mbs_left == 0) {
      // Unwritten areas are cleared before deblocking, so the filter runs on the picture's settled
      // pixels.
      svdt_frame_clear_unwritten(&h->frame, h->written, h->alloc_w, h->mb_count);
      if (h->opt & S263_OPT_DF) s263td_deblock(h);
      h->in_picture = 0;
      out->complete = 1;
      out->width = h->pic.width;
      out->height = h->pic.height;
      return 0;
    }
    // Remaining data sends the loop round again, for instance to the slice header at which
    // macroblocks() stopped.
    if (svdt_bits_bytes_left(bs) == 0 || svdt_bits_left(bs) <= 0) return 0;
  }
}
