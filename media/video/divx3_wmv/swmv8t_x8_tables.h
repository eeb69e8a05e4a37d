// Constant tables of WMV8's X8 intra mode.
#ifndef STHMB_VIDEO_DIVX3_WMV_SWMV8T_X8_TABLES_H
#define STHMB_VIDEO_DIVX3_WMV_SWMV8T_X8_TABLES_H

#include <stdint.h>

#include "svdt/svdt_cbits.h"

// Code tables by position: orientation (positions 0-1 for quantisers above
// 12, 4-7 for the others; 2 and 3 empty), DC (0-7 above 12, 8-15 the
// others) and AC (q <= 12 ? 16 : 0, + 8 for slots 2 and 3, + the selector).
// A code's symbol is its index in the table.
extern const svdt_vlc swmv8td_x8_orient_tbl[8];
extern const svdt_vlc swmv8td_x8_dc_tbl[16];
extern const svdt_vlc swmv8td_x8_ac_tbl[32];
// Normal, horizontal and vertical scans, in the 16-wide residual block.
extern const uint8_t swmv8t_tbl_iscan_x8[3][64];
// Predicted mode (0-2) x orientation code -> mode.
extern const uint8_t swmv8t_x8_remap[3][12];
// Smallest DC level of each DC size class 0-16.
extern const uint8_t swmv8t_x8_dc_base[17];
// Scan (0 normal, 1 horizontal, 2 vertical) of each mode.
extern const uint8_t swmv8t_x8_scan_of_mode[12];
// Compensation of kind k = mode + 1 (0: none): -1 none, 0-2 the three forms.
extern const int8_t swmv8t_x8_comp_kind[13];
// Quant matrix by scan position (scaled by 256).
extern const uint16_t swmv8t_x8_qmat[64];
// AC values 46-72: bits to read, run mask, run base, level base.
extern const uint8_t swmv8t_x8_esc[27][4];
// AC values 73 and 74: five bits -> level index, increment.
extern const uint8_t swmv8t_x8_five[32][2];
// Smooth mode: per pixel (row-major) the weights of the column and row terms.
extern const uint16_t swmv8td_zero_pred_weights[64][2];

#endif
