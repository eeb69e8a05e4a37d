// The DivX 3 (media type 110), WMV7 (105) and WMV8 (106) decoders' entry
// points: the size header (with WMV8's sequence header), the per-call
// allocations, the length records, the macroblock loop with DivX 3's slices
// and WMV8's loop filter, and WMV8's X8 pictures.
#include <string.h>

#include "mem.h"
#include "sdwtd_int.h"
#include "sthmb/sthmb_piece.h"
#include "sthmb/sthmb_video.h"
#include "svdt/svdt_idct.h"

namespace {

enum Kind { DIV3, WMV7, WMV8 };

void *create(uint32_t tag, Kind kind, int mode, int *err) {
  if (mode != (kind == WMV8 ? 4 : 3)) {
    if (err != nullptr) *err = SVDT_ERR_ARG;
    return nullptr;
  }
  auto *h = static_cast<sdwtd *>(sthmb_malloc_align32(sizeof(sdwtd)));
  svdt_mb *mb =
      h != nullptr ? static_cast<svdt_mb *>(sthmb_malloc_align32(sizeof(svdt_mb))) : nullptr;
  if (mb == nullptr) {
    sthmb_mfree_align32(h);
    if (err != nullptr) *err = SVDT_ERR_MEMORY;
    return nullptr;
  }
  memset(h, 0, sizeof *h);
  memset(mb, 0, sizeof *mb);
  h->tag = tag;
  h->self = h;
  h->mb = mb;
  h->mode = mode;
  h->wmv = kind != DIV3;
  h->wmv8 = kind == WMV8;
  if (err != nullptr) *err = SVDT_OK;
  return h;
}

sdwtd *handle_of(void *p, uint32_t tag) {
  auto *h = static_cast<sdwtd *>(p);
  if (h == nullptr || h->tag != tag || h->self != h) return nullptr;
  return h;
}

void free_sized(sdwtd *h) {
  sthmbc_frmbuf_free(&h->frame);
  svdt_acdc_delete(&h->acdc);
  sthmb_free(h->cbp_map);
  h->cbp_map = nullptr;
  sthmb_free(h->x8s.cols);
  h->x8s.cols = nullptr;
  h->framep = nullptr;
}

void destroy(sdwtd *h) {
  free_sized(h);
  sthmb_mfree_align32(h->mb);
  h->tag = 0;
  h->self = nullptr;
  sthmb_mfree_align32(h);
}

// Frame, prediction store and pattern map for this call's size.
int alloc_sized(sdwtd *h, int cols, int rows) {
  free_sized(h);
  size_t map = static_cast<size_t>(cols + 1) * (rows + 1);
  if (sthmbc_frmbuf_alloc(&h->frame, cols * 16, rows * 16) != 0 ||
      svdt_acdc_create(&h->acdc, cols) != 0 ||
      (h->cbp_map = static_cast<uint16_t *>(sthmb_calloc(map * sizeof(uint16_t)))) == nullptr ||
      (h->wmv8 && (h->x8s.cols = static_cast<uint8_t *>(
                       sthmb_calloc(4 * static_cast<size_t>(cols)))) == nullptr)) {
    free_sized(h);
    return SVDT_ERR_MEMORY;
  }
  svdt_frame_clear(&h->frame);
  h->framep = &h->frame;
  h->pictures = 0;
  h->mb_cols = static_cast<uint8_t>(cols);
  h->mb_rows = static_cast<uint8_t>(rows);
  h->mb_count = static_cast<uint16_t>(cols * rows);
  return SVDT_OK;
}

// Data remain while whole bytes are left or the last bits are not all 0.
bool data_remain(const svdt_cbits *b) {
  return svdt_cbits_left(b) > 7 || b->cache != 0;
}

int dec_frm(sdwtd *h, svdt_mb *mb) {
  mb->mb_index = mb->mb_x = mb->mb_y = 0;
  h->row_in_slice = 0;
  while (mb->mb_index < h->mb_count) {
    if (mb->mb_x == 0) {
      bool fresh = h->wmv ? mb->mb_y == 0 : h->row_in_slice == 0;
      if (fresh) {
        svdt_acdc_flush(&h->acdc, static_cast<int16_t>((1024 + h->dc_scale_y / 2) / h->dc_scale_y),
                        static_cast<int16_t>((1024 + h->dc_scale_c / 2) / h->dc_scale_c));
      }
      svdt_acdc_line(&h->acdc);
    }
    // A macroblock cut off by the end of the data is kept as read (the
    // missing bits read as 0) and ends the picture; WMV8 reads zeros to the
    // last macroblock.
    if (sdwtd_vld_mb(h, mb) != 0 && (h->wmv8 || !h->br.over)) return -1;
    if (h->hook != nullptr) h->hook(h->hook_ctx, h, mb);
    sdwtd_idct_recon_mb(h, mb);
    ++mb->mb_index;
    if (++mb->mb_x == h->mb_cols) {
      mb->mb_x = 0;
      ++mb->mb_y;
      ++h->row_in_slice;
      if (h->rows_per_slice != 0 && h->row_in_slice == h->rows_per_slice) h->row_in_slice = 0;
    }
    if (!h->wmv8 && !data_remain(&h->br)) break;
  }
  return 0;
}

// One picture from one record: 0 with the picture complete, or -6.
int decode_record(sdwtd *h, const uint8_t *data, int32_t len) {
  svdt_cbits_init(&h->br, data, len);
  int rc = h->wmv8  ? swmv8td_vld_plh(h)
           : h->wmv ? swmv7td_vld_head_pic(&h->br, &h->head)
                    : sdiv3td_vld_head_pic(&h->br, &h->head);
  if (rc != 0) return SVDT_ERR_SYNTAX;
  h->ptype = h->head.ptype;
  h->quant = h->head.quant;
  if (h->wmv8 && h->x8) {
    // Block-wise spatial prediction, with its own edge filter.
    if (swmv8td_dec_frm_x8(h) != 0) return SVDT_ERR_SYNTAX;
    ++h->pictures;
    return SVDT_OK;
  }
  h->dc_scale_y = static_cast<uint8_t>(h->wmv ? swmv7td_dq_dc_scaler(h->quant, 1)
                                              : sdiv3td_dq_dc_scaler(h->quant, 1));
  h->dc_scale_c = static_cast<uint8_t>(h->wmv ? swmv7td_dq_dc_scaler(h->quant, 0)
                                              : sdiv3td_dq_dc_scaler(h->quant, 0));
  if (!h->wmv) {
    // Slice code 22 names no slice count.
    int n = h->head.slice_code - 22;
    if (n == 0) return SVDT_ERR_SYNTAX;
    h->rows_per_slice = static_cast<uint8_t>(h->mb_rows / n);
  }
  h->esc_armed = 1;
  h->dc_table = h->head.dc_table;
  h->set_y = h->head.set_y;
  h->set_c = h->head.set_c;
  if (dec_frm(h, h->mb) != 0) return SVDT_ERR_SYNTAX;
  if (h->wmv8 && h->slh_loopfilter) swmv8td_df(h);
  if (!h->wmv) {
    sdiv3td_vld_end_frm(&h->br, &h->trailer_frame_rate, &h->trailer_bit_rate, &h->trailer_rounding);
  }
  ++h->pictures;
  return SVDT_OK;
}

int decode(sdwtd *h, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst, sthmbcd_out *out) {
  const uint8_t *data;
  int32_t len;
  int rc = svdt_check_args(au, info, &data, &len);
  if (rc != SVDT_OK) return rc;
  // The size header (and WMV8's sequence header) must be there whole.
  const int32_t head = h->wmv8 ? 8 : 4;
  if (len < head) return SVDT_ERR_SHORT;
  h->width = (data[0] << 8) | data[1];
  h->height = (data[2] << 8) | data[3];
  if (h->width == 0 || h->height == 0) return SVDT_ERR_SYNTAX;
  int cols = (h->width + 15) >> 4, rows = (h->height + 15) >> 4;
  if (cols > 255 || rows > 255) return SVDT_ERR_UNSUPPORTED;
  rc = alloc_sized(h, cols, rows);
  if (rc != SVDT_OK) return rc;
  if (h->wmv8) swmv8td_vld_slh(h, data + 4);
  const uint8_t *p = data + head;
  int32_t remain = len - head;
  // The first record decides; further bytes are not read.
  const uint8_t *rec;
  int32_t rec_len, step;
  rc = svdt_next_record(p, remain, &rec, &rec_len, &step);
  if (rc != SVDT_OK) return rc;
  rc = decode_record(h, rec, rec_len);
  if (rc != SVDT_OK) return rc;
  // The view has the size of the size header; the result reports the
  // frame's macroblock-aligned size.
  svdt_deliver_as(&h->frame, h->width, h->height, cols * 16, rows * 16, info, dst, out);
  return SVDT_OK;
}

}  // namespace

extern "C" {

void *sdiv3td_create(int mode, int *err) {
  return create(SDIV3TD_TAG, DIV3, mode, err);
}

void *swmv7td_create(int mode, int *err) {
  return create(SWMV7TD_TAG, WMV7, mode, err);
}

void *swmv8td_create(int mode, int *err) {
  return create(SWMV8TD_TAG, WMV8, mode, err);
}

int swmv8td_decode(void *handle, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst,
                   sthmbcd_out *out) {
  sdwtd *h = handle_of(handle, SWMV8TD_TAG);
  return h != nullptr ? decode(h, au, info, dst, out) : SVDT_ERR_ARG;
}

void swmv8td_delete(void *handle) {
  if (sdwtd *h = handle_of(handle, SWMV8TD_TAG)) destroy(h);
}

int sdiv3td_decode(void *handle, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst,
                   sthmbcd_out *out) {
  sdwtd *h = handle_of(handle, SDIV3TD_TAG);
  return h != nullptr ? decode(h, au, info, dst, out) : SVDT_ERR_ARG;
}

int swmv7td_decode(void *handle, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst,
                   sthmbcd_out *out) {
  sdwtd *h = handle_of(handle, SWMV7TD_TAG);
  return h != nullptr ? decode(h, au, info, dst, out) : SVDT_ERR_ARG;
}

void sdiv3td_delete(void *handle) {
  if (sdwtd *h = handle_of(handle, SDIV3TD_TAG)) destroy(h);
}

void swmv7td_delete(void *handle) {
  if (sdwtd *h = handle_of(handle, SWMV7TD_TAG)) destroy(h);
}

}  // extern "C"

STHMB_VIDEO_PIECE(sdiv3td);
STHMB_VIDEO_PIECE(swmv7td);
STHMB_VIDEO_PIECE(swmv8td);
