// DivX 3 and WMV7 picture headers, the DivX 3 picture trailer and the DC
// scalers.
#include "sdwt_tables.h"
#include "sdwtd_int.h"

namespace {
// 0, 10, 11 -> 0, 1, 2
uint8_t read012(svdt_cbits *b) {
  if (svdt_cbits_read1(b) == 0) return 0;
  return static_cast<uint8_t>(1 + svdt_cbits_read1(b));
}
}  // namespace

int sdiv3td_vld_head_pic(svdt_cbits *b, sdwtd_head *head) {
  head->ptype = static_cast<uint8_t>(svdt_cbits_read(b, 2));
  if (head->ptype != 0) return -1;
  head->quant = static_cast<uint8_t>(svdt_cbits_read(b, 5));
  head->slice_code = static_cast<uint8_t>(svdt_cbits_read(b, 5));
  head->set_c = read012(b);
  head->set_y = read012(b);
  head->dc_table = static_cast<uint8_t>(svdt_cbits_read1(b));
  return 0;
}

int swmv7td_vld_head_pic(svdt_cbits *b, sdwtd_head *head) {
  head->ptype = static_cast<uint8_t>(svdt_cbits_read(b, 2));
  // Type 1 is refused here; 2 and 3 fail at the first macroblock.
  if (head->ptype == 1) return -1;
  head->quant = static_cast<uint8_t>(svdt_cbits_read(b, 5));
  head->slice_code = static_cast<uint8_t>(svdt_cbits_read(b, 5));
  uint32_t v = svdt_cbits_read(b, 17);
  head->frame_rate = static_cast<int32_t>(v >> 12);
  head->bit_rate = static_cast<int32_t>((v >> 1) & 0x7FF);
  head->rounding = static_cast<uint8_t>(v & 1);
  // Absent, the flag keeps the value of the handle's previous picture.
  if (head->bit_rate > 50) head->per_mb_table = static_cast<uint8_t>(svdt_cbits_read1(b));
  if (!head->per_mb_table) {
    head->set_c = read012(b);
    head->set_y = read012(b);
  }
  head->dc_table = static_cast<uint8_t>(svdt_cbits_read1(b));
  return 0;
}

void sdiv3td_vld_end_frm(svdt_cbits *b, uint8_t *frame_rate, uint16_t *bit_rate, uint8_t *rounding) {
  if (svdt_cbits_left(b) >= 17) {
    uint32_t v = svdt_cbits_read(b, 17);
    *frame_rate = static_cast<uint8_t>(v >> 12);
    *bit_rate = static_cast<uint16_t>((v >> 1) & 0x7FF);
    *rounding = static_cast<uint8_t>(v & 1);
  } else {
    *rounding = 0;
  }
}

int sdiv3td_dq_dc_scaler(int quant, int luma) {
  return sdwt_tbl_dc_scaler[luma ? 0 : 1][quant & 31];
}

// Luma (q >> 1) + 6, chroma ((q + 1) >> 1) + 6, above q 4.
int swmv7td_dq_dc_scaler(int quant, int luma) {
  return sdwt_tbl_dc_scaler[luma ? 2 : 3][quant & 31];
}

// WMV8 sequence header: frame rate (5), bit-rate code (11), flag 1, loop
// filter, flag 3, X8 allowed, flag 5, per-macroblock tables allowed, slice
// count (3), 7 bits unused.
int swmv8td_vld_slh(sdwtd *h, const uint8_t *p) {
  uint32_t v = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
               (static_cast<uint32_t>(p[2]) << 8) | p[3];
  h->slh_frame_rate = static_cast<uint8_t>(v >> 27);
  h->slh_bit_rate = static_cast<uint16_t>((v >> 16) & 0x7FF);
  h->slh_flags[0] = (v >> 15) & 1;
  h->slh_loopfilter = (v >> 14) & 1;
  h->slh_flags[1] = (v >> 13) & 1;
  h->slh_x8 = (v >> 12) & 1;
  h->slh_flags[2] = (v >> 11) & 1;
  h->slh_per_mb_table = (v >> 10) & 1;
  h->slh_slices = (v >> 7) & 7;
  return 0;
}

// WMV8 picture header; fields a picture does not carry keep the values of
// the handle's previous picture. -1 for an inter picture or quantiser 0,
// -5 for a sequence without slices.
int swmv8td_vld_plh(sdwtd *h) {
  svdt_cbits *b = &h->br;
  sdwtd_head *head = &h->head;
  head->ptype = static_cast<uint8_t>(svdt_cbits_read1(b));
  if (head->ptype == 0) head->seven = static_cast<uint8_t>(svdt_cbits_read(b, 7));
  head->quant = static_cast<uint8_t>(svdt_cbits_read(b, 5));
  if (head->ptype != 0 || head->quant == 0 || b->over) return -1;
  if (h->slh_slices == 0) return -5;
  h->rows_per_slice = static_cast<uint8_t>(h->mb_rows / h->slh_slices);
  if (h->slh_x8) h->x8 = static_cast<uint8_t>(svdt_cbits_read1(b));
  if (!h->x8) {
    // Without the switch bit the picture's own sets follow, as with it at 0.
    head->per_mb_table = h->slh_per_mb_table ? static_cast<uint8_t>(svdt_cbits_read1(b)) : 0;
    if (!head->per_mb_table) {
      head->set_c = read012(b);
      head->set_y = read012(b);
    }
    head->dc_table = static_cast<uint8_t>(svdt_cbits_read1(b));
  }
  return 0;
}
