// DivX 3 and WMV7 picture headers, the DivX 3 picture trailer and the DC
// scalers.
#include "sdwt_tables.h"
#include "sdwtd_int.h"

namespace {
// 0, 10, 11 -> 0, 1, 2
uint8_t read012(svdt_bits *b) {
  if (svdt_bits_read1(b) == 0) return 0;
  return static_cast<uint8_t>(1 + svdt_bits_read1(b));
}
}  // namespace

int sdiv3td_vld_head_pic(svdt_bits *b, sdwtd_head *head) {
  head->ptype = static_cast<uint8_t>(svdt_bits_read(b, 2));
  if (head->ptype != 0) return -1;
  head->quant = static_cast<uint8_t>(svdt_bits_read(b, 5));
  head->slice_code = static_cast<uint8_t>(svdt_bits_read(b, 5));
  head->set_c = read012(b);
  head->set_y = read012(b);
  head->dc_table = static_cast<uint8_t>(svdt_bits_read1(b));
  return 0;
}

int swmv7td_vld_head_pic(svdt_bits *b, sdwtd_head *head) {
  head->ptype = static_cast<uint8_t>(svdt_bits_read(b, 2));
  // Type 1 is refused here; 2 and 3 fail at the first macroblock.
  if (head->ptype == 1) return -1;
  head->quant = static_cast<uint8_t>(svdt_bits_read(b, 5));
  head->slice_code = static_cast<uint8_t>(svdt_bits_read(b, 5));
  uint32_t v = svdt_bits_read(b, 17);
  head->frame_rate = static_cast<int32_t>(v >> 12);
  head->bit_rate = static_cast<int32_t>((v >> 1) & 0x7FF);
  head->rounding = static_cast<uint8_t>(v & 1);
  // Absent, the flag keeps the value of the handle's previous picture.
  if (head->bit_rate > 50) head->per_mb_table = static_cast<uint8_t>(svdt_bits_read1(b));
  if (!head->per_mb_table) {
    head->set_c = read012(b);
    head->set_y = read012(b);
  }
  head->dc_table = static_cast<uint8_t>(svdt_bits_read1(b));
  return 0;
}

void sdiv3td_vld_end_frm(svdt_bits *b, uint8_t *frame_rate, uint16_t *bit_rate, uint8_t *rounding) {
  if (svdt_bits_left(b) >= 17) {
    uint32_t v = svdt_bits_read(b, 17);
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
