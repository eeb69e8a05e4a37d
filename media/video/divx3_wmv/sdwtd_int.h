// The DivX 3, WMV7 and WMV8 intra decoders' handle, shared by their parts
// (and read by the tests). WMV7 and WMV8 differ from DivX 3 where `wmv`
// says, WMV8 from WMV7 where `wmv8` says.
#ifndef STHMB_VIDEO_DIVX3_WMV_SDWTD_INT_H
#define STHMB_VIDEO_DIVX3_WMV_SDWTD_INT_H

#include <stddef.h>
#include <stdint.h>

#include "sthmb/sthmb_codec.h"
#include "svdt/svdt_acdc.h"
#include "svdt/svdt_cbits.h"
#include "svdt/svdt_conv.h"

constexpr uint32_t SDIV3TD_TAG = 0x44563344;
constexpr uint32_t SWMV7TD_TAG = 0x574D5637;
constexpr uint32_t SWMV8TD_TAG = 0x57563844;

struct sdwtd_head {
  uint8_t seven;  // WMV8
  uint8_t ptype, quant, slice_code;
  uint8_t set_c, set_y, dc_table;
  // WMV7
  int32_t frame_rate, bit_rate;
  uint8_t rounding, per_mb_table;
};

// WMV8's X8 intra mode: the picture's table choices and values, the block
// position and the prediction state.
struct swmv8td_x8 {
  // Table positions of the orientation slot, the three DC slots and the four
  // AC slots; -1 until the slot's first use in the picture.
  int8_t orient_slot, dc_slot[3], ac_slot[4];
  uint8_t qmat;     // the picture uses the quant matrix
  int32_t q, qc;    // luma quantiser and chroma DC quantiser
  uint32_t rq, rc;  // their reciprocals, scaled by 65536
  int32_t x, y;     // luma block column and row
  // Two bytes per luma block column, the byte of block (x, y) at 2x + (y & 1):
  // 4 x its AC coefficient count, + 1 for mode 4, + 2 for mode 8.
  uint8_t *cols;
  uint8_t edge[41];  // the pixels a block is predicted from
};

struct sdwtd;
// Test hook: every macroblock's dequantised coefficients just before the
// inverse transform.
typedef void (*sdwtd_coef_hook)(void *ctx, const sdwtd *h, const svdt_mb *mb);

struct sdwtd {
  uint32_t tag;
  sdwtd *self;
  svdt_mb *mb;
  svdt_cbits br;
  sdwtd_head head;
  int32_t width, height;
  svdt_acdc acdc;
  sthmbc_frmbuf frame;
  sthmbc_frmbuf *framep;
  uint16_t *cbp_map;  // (columns + 1) x (rows + 1), border row and column 0
  uint32_t pictures;
  uint8_t mb_cols, mb_rows;
  uint16_t mb_count;
  uint8_t rows_per_slice;
  uint8_t ptype, quant, dc_scale_y, dc_scale_c;
  uint8_t dc_table, set_y, set_c;
  // DivX 3 picture trailer
  uint8_t trailer_frame_rate, trailer_rounding;
  uint16_t trailer_bit_rate;
  // WMV7 fixed escape: lengths read at the picture's first one
  uint8_t esc_armed;
  int32_t esc_level, esc_run;
  uint8_t row_in_slice;
  int32_t mode;
  bool wmv;  // WMV7 or WMV8
  bool wmv8;
  // WMV8 sequence header
  uint8_t slh_frame_rate, slh_loopfilter, slh_x8, slh_per_mb_table, slh_slices;
  uint8_t slh_flags[3];
  uint16_t slh_bit_rate;
  uint8_t x8;  // the intra picture is coded in X8 mode
  swmv8td_x8 x8s;
  sdwtd_coef_hook hook;
  void *hook_ctx;
};

int sdiv3td_vld_head_pic(svdt_cbits *b, sdwtd_head *head);
int swmv7td_vld_head_pic(svdt_cbits *b, sdwtd_head *head);
int swmv8td_vld_slh(sdwtd *h, const uint8_t *slh);
int swmv8td_vld_plh(sdwtd *h);
int sdiv3td_dq_dc_scaler(int quant, int luma);
int swmv7td_dq_dc_scaler(int quant, int luma);
void sdiv3td_vld_end_frm(svdt_cbits *b, uint8_t *frame_rate, uint16_t *bit_rate, uint8_t *rounding);

// One macroblock into h->mb (dequantised); 0 or -1.
int sdwtd_vld_mb(sdwtd *h, svdt_mb *mb);
// DivX 3 dequantisation of the six blocks after the parse.
void sdiv3t_dq_mb(int16_t *coef, int quant);

// The transform and copies of the shared 8x8 inverse transform.
void sdiv3t_idct_blk(int16_t *block);
void swmv7t_idct_blk(int16_t *block);
void sdiv3t_recon_mb_cpy16x16_coef(const int16_t *coef, int pitch, uint8_t *dst);
void sdiv3t_recon_mb_cpy8x8_coef(const int16_t *coef, int pitch, uint8_t *dst);
void swmv7t_recon_mb_cpy16x16_coef(const int16_t *coef, uint8_t *dst, int pitch);
void swmv7t_recon_mb_cpy8x8_coef(const int16_t *coef, uint8_t *dst, int pitch);
void sdwtd_idct_recon_mb(sdwtd *h, svdt_mb *mb);
void swmv8t_idct8x4(int16_t *block);
void swmv8t_idct4x8(int16_t *block);

// WMV8 loop filter: one edge over count lines, p pointing at the first
// pixel after it.
void swmv8t_df_hor(uint8_t *p, int quant, int pitch, int count);
void swmv8t_df_ver(uint8_t *p, int quant, int pitch, int count);
void swmv8td_df(sdwtd *h);

// WMV8 X8 pictures: the whole picture (0 or -1), one block of component 0
// (luma), 1 (Cb) or 2 (Cr) at the state's position.
int swmv8td_dec_frm_x8(sdwtd *h);
int swmv8td_x8_dec_blk(sdwtd *h, swmv8td_x8 *s, int component);
// The index of the next code of a table, consumed; -1 when none matches.
int swmv8td_x8_get_code(svdt_cbits *b, const svdt_vlc &table);
// The AC values (residual, row pitch 16) that a DC of d implies for
// compensation form t (0-2).
void swmv8td_x8_compensate(int16_t *residual, int t, int d);
// The edge buffer of the block at dst with the edge flags (bit 0 no pixels
// to the left, bit 1 none above, bit 2 none above-right); its sum and range.
void swmv8t_x8_edges(const uint8_t *dst, int pitch, int flags, uint8_t *edge, int *sum, int *range);
// The twelve predictors, by mode, from the edge buffer into an 8x8 block.
typedef void (*swmv8t_x8_pred)(const uint8_t *edge, uint8_t *dst, int pitch);
extern const swmv8t_x8_pred swmv8t_x8_sc[12];
// The 8x8 transform on a residual block (row pitch 16) and its clamped add.
void swmv8t_x8_idct(int16_t *residual);
void swmv8t_x8_recon_blk(uint8_t *dst, const int16_t *residual, int pitch);
// The X8 edge filter across the upper or the left edge of the block at blk.
void swmv8t_x8_df_hor(uint8_t *blk, int pitch, int quant);
void swmv8t_x8_df_ver(uint8_t *blk, int pitch, int quant);

#endif
