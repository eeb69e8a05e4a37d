// The MPEG-4 Part 2 decoder's entry points: handle, units (length records
// or the whole access unit), the dispatcher on start codes, resync markers
// and short video headers, the picture's stores and its macroblock loop.
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "qorvcmn/scmn_mem.h"
#include "smp4vt_tables.h"
#include "smp4vtd_int.h"
#include "sthmb/sthmb_piece.h"
#include "sthmb/sthmb_tag.h"
#include "sthmb/sthmb_video.h"
#include "svdt/svdt_idct.h"

namespace {

// Turns access units into intra pictures. smp4vtd_decode cuts the input into units and calls
// dispatch at successive byte positions; dispatch either reads a header or enters the macroblock
// loop, whose Step result says whether to go on, take the next unit or deliver the picture.
// Picture state lives in the handle, so a picture may continue in a later unit of the same call.
// Throughout a picture mb_index plus mbs_left equals mb_count. The stores must exist before a
// picture starts, and framep is non-null only while they are complete.
static_assert(offsetof(smp4vtd, tag) == 0, "the tag opens the handle");

enum Step { STEP_NEXT, STEP_UNIT_END, STEP_DONE };

smp4vtd *handle_of(void *p) {
  if (!sthmb_tag_ok_at(p, offsetof(smp4vtd, tag), SMP4VTD_TAG)) return nullptr;
  return static_cast<smp4vtd *>(p);
}

// The unit ended, or only stuffing before its end is left.
bool unit_ended(svdt_bits *bs) {
  int64_t left = svdt_bits_left(bs);
  // The longest stuffing is a whole byte, 0x7F, so with more than 8 bits left there is still data
  // to parse.
  return left <= 0 || (left <= 8 && smp4vtd_stuffing_ok(bs));
}

// Stores for the picture size (and data partitioning) now in force.
int ensure_stores(smp4vtd *h, bool force) {
  int w = (h->width + 15) >> 4, hgt = (h->height + 15) >> 4;
  bool dp = !h->svh && h->vol.data_partitioned;
  // Sizes are compared in macroblocks: widths of 170 and 176 both need 11 columns and keep the
  // same stores.
  if (!force && h->framep != nullptr && w == h->mb_w && hgt == h->mb_h &&
      (!dp || h->dp.ent != nullptr))
    return 0;
  return smp4vtd_alloc_stores(h);
}

// Macroblocks of the picture in progress until it is complete or the
// unit ends.
int macroblocks(smp4vtd *h, Step *step) {
  svdt_bits *bs = &h->bs;
  smp4vtd_parse_fn parse = h->svh                    ? smp4vtd_vld_mb_svh
                           : h->vol.data_partitioned ? smp4vtd_vld_mb_dp
                                                     : smp4vtd_vld_mb_ip_vop;
  bool mpeg = !h->svh && h->vol.quant_type;
  smp4vtd_mb *mb = h->mb;
  while (h->mbs_left != 0) {
    // In data-partitioned packets a positive dp.count means macroblocks whose headers are already
    // read; they are still decoded when the reader stands at the end.
    if (unit_ended(bs) && !(parse == smp4vtd_vld_mb_dp && h->dp.count != 0)) {
      *step = STEP_UNIT_END;
      return 0;
    }
    if (parse(h, mb) < 0) {
      // A failed parse can leave some levels behind, and the block buffer has to be zero for the
      // next macroblock.
      memset(mb->m.coef, 0, sizeof mb->m.coef);
      return SVDT_ERR_SYNTAX;
    }
    if (mpeg)
      smp4vt_dq_mb_mpeg(mb, mb->m.quant, h);
    else
      smp4vt_dq_mb_h263(mb, mb->m.quant, 1);
    if (h->hook != nullptr) h->hook(h->hook_ctx, h, mb);
    svdt_idct_recon_rows(h->framep, &mb->m, mb->rows);
    // Marks the macroblock as present; those jumped over by a video packet header stay unmarked
    // and are cleared when the picture completes.
    h->written[h->mb_index] = 1;
    h->mbw[h->mb_index] |= SMP4_MBW_INTRA | SMP4_MBW_DONE;
    h->first_mb = 0;
    ++h->mb_index;
    if (++h->mb_x == h->mb_w) {
      h->mb_x = 0;
      ++h->mb_y;
    }
    --h->mbs_left;
  }
  svdt_frame_clear_unwritten(h->framep, h->written, h->mb_w, h->mb_count);
  h->in_picture = 0;
  h->last_low_delay = h->vol.low_delay;
  *step = STEP_DONE;
  return 0;
}

// Resets the position, the quantiser and the per-picture maps, then decodes as far as this unit
// goes. Fails if no stores have been allocated.
int start_picture(smp4vtd *h, Step *step) {
  if (h->framep == nullptr) return SVDT_ERR_SYNTAX;
  h->qp = h->vop_quant;
  h->seg = 0;
  h->mbs_left = h->mb_count;
  h->mb_index = 0;
  h->mb_x = h->mb_y = 0;
  h->first_mb = 1;
  h->in_picture = 1;
  h->dp.count = 0;
  memset(h->mbw, 0, 4 * static_cast<size_t>(h->mb_count));
  // Each macroblock finds the coefficients cleared by the one before.
  memset(h->mb->m.coef, 0, sizeof h->mb->m.coef);
  // A zeroed entry has quantiser 0, which smp4vtd_vld_mb_dp refuses, so an entry never filled is
  // not decoded.
  if (h->dp.ent != nullptr) memset(h->dp.ent, 0, sizeof(smp4vtd_dp_ent) * h->mb_count);
  return macroblocks(h, step);
}

// One header or picture part at the reader: 0 with *step, or an error.
int dispatch(smp4vtd *h, Step *step) {
  svdt_bits *bs = &h->bs;
  *step = STEP_NEXT;
  uint32_t v = svdt_bits_peek(bs, 32);
  // The short header marker is 22 bits, followed by an 8-bit temporal reference, which the mask
  // drops, and the bits 1 and 0. Reference 1, for example, gives 0x8006.
  if ((v & ~0x3FCu) == 0x8002u) {
    if (smp4vtd_vld_head_svh(h) < 0) return SVDT_ERR_SYNTAX;
    if (ensure_stores(h, false) < 0) return SVDT_ERR_MEMORY;
    return start_picture(h, step);
  }
  // A resync marker is 16 to 22 zeros and a 1, so its length is the leading zeros plus one: 17
  // when bit 15 is set. The short header pattern also falls in this range and must be tested
  // first.
  if (v < 0x10000u && (v & 0xFE00u)) {
    if (!h->in_picture) return SVDT_ERR_SYNTAX;
    int len = __builtin_clz(v) + 1;
    if (smp4vtd_vld_head_vp(h, len, 1) < 0) return SVDT_ERR_SYNTAX;
    ++h->seg;
    // Entries left from the previous packet are dropped, so the next macroblock reads the
    // partitions of this one.
    h->dp.count = 0;
    return macroblocks(h, step);
  }
  if ((v >> 8) != 1) return SVDT_ERR_SYNTAX;
  uint32_t code = v & 0xFF;
  if (code <= 0x1F) {
    svdt_bits_skip(bs, 32);
  } else if (code <= 0x2F) {
    int r = smp4vtd_vld_head_vol(h);
    if (r > 0) return SVDT_ERR_UNSUPPORTED;
    if (r < 0) return SVDT_ERR_SYNTAX;
    // A change of low_delay forces new stores even at the same size.
    if (ensure_stores(h, h->vol.low_delay != h->alloc_low_delay) < 0) return SVDT_ERR_MEMORY;
  } else if (code == 0xB0) {
    svdt_bits_skip(bs, 40);
  } else if (code == 0xB1) {
    svdt_bits_skip(bs, 32);
  } else if (code == 0xB2) {
    smp4vtd_vld_head_ud(h);
  } else if ((code & 0xB3) == 0xB3) {
    smp4vtd_vld_head_gvop(h);
  } else if (code == 0xB5) {
    int r = smp4vtd_vld_head_vso(h);
    if (r > 0) return SVDT_ERR_UNSUPPORTED;
    if (r < 0) return SVDT_ERR_SYNTAX;
  } else if (code == 0xB6) {
    int r = smp4vtd_vld_head_vop(h);
    if (r > 0) return SVDT_ERR_UNSUPPORTED;
    if (r < 0) return SVDT_ERR_SYNTAX;
    // A VOP that is not coded carries no macroblocks, and the dispatcher simply goes on to the
    // next start code.
    if (h->vop_coded) return start_picture(h, step);
  } else {
    return SVDT_ERR_SYNTAX;
  }
  if (svdt_bits_over(bs)) return SVDT_ERR_SYNTAX;
  return 0;
}

}  // namespace

// Releases the stores and resets pointers and sizes, so it can be called again or on a
// half-finished allocation. It also ends any picture in progress.
void smp4vtd_free_stores(smp4vtd *h) {
  if (h->framep != nullptr) sthmbc_frmbuf_free(h->framep);
  memset(&h->frame, 0, sizeof h->frame);
  h->framep = nullptr;
  smp4vtd_acdc_delete(&h->acdc);
  free(h->mbw);
  free(h->written);
  free(h->dp.ent);
  h->mbw = nullptr;
  h->written = nullptr;
  h->dp.ent = nullptr;
  h->dp.count = 0;
  h->mb_w = h->mb_h = 0;
  h->mb_count = 0;
  h->in_picture = 0;
}

// Replaces the stores as a whole: if one allocation fails, all are released and -1 is returned,
// leaving framep null.
int smp4vtd_alloc_stores(smp4vtd *h) {
  smp4vtd_free_stores(h);
  int w = (h->width + 15) >> 4, hgt = (h->height + 15) >> 4;
  size_t n = static_cast<size_t>(w) * hgt;
  h->mbw = static_cast<uint32_t *>(calloc(n, 4));
  h->written = static_cast<uint8_t *>(calloc(n, 1));
  bool dp = !h->svh && h->vol.data_partitioned;
  if (dp) h->dp.ent = static_cast<smp4vtd_dp_ent *>(calloc(n, sizeof(smp4vtd_dp_ent)));
  if (h->mbw == nullptr || h->written == nullptr || (dp && h->dp.ent == nullptr) ||
      smp4vtd_acdc_create(&h->acdc, w) < 0 ||
      sthmbc_frmbuf_alloc(&h->frame, 16 * w, 16 * hgt) != 0) {
    smp4vtd_free_stores(h);
    return -1;
  }
  // Cleared where no macroblock was written, at picture end
  // (svdt_frame_clear_unwritten).
  h->framep = &h->frame;
  // The narrow casts rely on the limit of 255 columns and rows that check_size puts on layer
  // sizes.
  h->mb_w = static_cast<uint8_t>(w);
  h->mb_h = static_cast<uint8_t>(hgt);
  h->mb_count = static_cast<uint16_t>(n);
  h->alloc_low_delay = h->vol.low_delay;
  return 0;
}

void smp4vtd_recon(smp4vtd *h, smp4vtd_mb *mb) {
  svdt_recon_mb(h->framep, &mb->m);
}

extern "C" {

void *smp4vtd_create(int mode, int *err) {
  void *hv, *mv;
  if (svdt_handle_alloc(sizeof(smp4vtd), sizeof(smp4vtd_mb), &hv, &mv) != SVDT_OK) {
    if (err != nullptr) *err = SVDT_ERR_MEMORY;
    return nullptr;
  }
  smp4vtd *h = static_cast<smp4vtd *>(hv);
  smp4vtd_mb *mb = static_cast<smp4vtd_mb *>(mv);
  h->tag = SMP4VTD_TAG;
  h->self = h;
  h->mb = mb;
  h->mode = mode;
  // Version 1 holds until a visual object header gives another.
  h->vo_verid = 1;
  for (int k = 0; k < 64; ++k) {
    h->vol.intra_matrix[k] = smp4vt_tbl_default_w_matrix_for_intra[k];
    h->vol.nonintra_matrix[k] = smp4vt_tbl_default_w_matrix_for_nonintra[k];
  }
  if (err != nullptr) *err = 0;
  return h;
}

// Returns at the first completed picture without looking at the data after it. SVDT_ERR_SHORT
// means the input ended before a picture was complete.
int smp4vtd_decode(void *handle, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst,
                   sthmbcd_out *out) {
  smp4vtd *h = handle_of(handle);
  const uint8_t *p;
  int32_t rem;
  if (h == nullptr || svdt_check_args(au, info, &p, &rem) != SVDT_OK) return SVDT_ERR_ARG;
  // An unfinished picture of an earlier call is given up, so a resync marker is refused until a
  // new picture has started.
  h->in_picture = 0;
  while (rem > 0) {
    const uint8_t *unit = p;
    int32_t len = rem, step = rem;
    if (h->mode == 1) {
      int r = svdt_next_record(p, rem, &unit, &len, &step);
      if (r != SVDT_OK) return r;
    }
    int32_t pos = 0;
    while (pos < len) {
      if (len - pos < 4) return SVDT_ERR_SYNTAX;
      // A fresh reader starts at each part, and its position in whole bytes moves pos on
      // afterwards; the part must therefore end byte aligned.
      svdt_bits_init(&h->bs, unit + pos, len - pos);
      Step st;
      int r = dispatch(h, &st);
      if (r < 0) return r;
      if (st == STEP_DONE) {
        svdt_deliver(h->framep, h->width, h->height, info, dst, out);
        return SVDT_OK;
      }
      if (st == STEP_UNIT_END) break;
      pos += static_cast<int32_t>(svdt_bits_pos(&h->bs) >> 3);
    }
    p += step;
    rem -= step;
  }
  return SVDT_ERR_SHORT;
}

// The stores and the macroblock go before the handle that points to them.
void smp4vtd_delete(void *handle) {
  smp4vtd *h = handle_of(handle);
  if (h == nullptr) return;
  smp4vtd_free_stores(h);
  scmn_mfree_align32(h->mb);
  h->tag = 0;
  h->self = nullptr;
  scmn_mfree_align32(h);
}

}  // extern "C"

STHMB_VIDEO_PIECE(smp4vtd);
