// Constant tables of the DivX 3 and WMV7 intra decoders (one set for both).
#ifndef STHMB_VIDEO_DIVX3_WMV_SDWT_TABLES_H
#define STHMB_VIDEO_DIVX3_WMV_SDWT_TABLES_H

#include <stdint.h>

#include "svdt/svdt_cbits.h"

// The macroblock pattern code as sent: bit 5 block 0 ... bit 0 block 5.
extern const svdt_vlc sdwt_vlc_cbp;
// DC magnitudes: luma tables 0, 1, chroma tables 0, 1; 119 is the escape
// (the magnitude follows in 8 bits).
extern const svdt_vlc sdwt_vlc_dc[4];
// AC sets: luma 0-2, chroma 0-2. The symbol is the code index;
// sdwt_tbl_ac_sym gives last << 15 | run << 8 | level, index
// sdwt_tbl_ac_esc[s] is the escape.
extern const svdt_vlc sdwt_vlc_ac[6];
extern const uint16_t *const sdwt_tbl_ac_sym[6];
extern const uint16_t sdwt_tbl_ac_esc[6];
// Per set: [0] largest level by run (not last), [1] the same for last,
// [2] largest run by level - 1 (not last), [3] the same for last; the
// counts of each list in sdwt_tbl_ac_max_n.
extern const uint8_t sdwt_tbl_ac_max[6][4][64];
extern const uint8_t *const sdwt_tbl_ac_max_n[6];
// Scans in the 16-wide work array: DivX 3 zigzag, alternate-vertical,
// alternate-horizontal; WMV7 normal, vertical, horizontal.
extern const uint8_t sdiv3t_tbl_scan[3][64];
extern const uint8_t swmv7t_tbl_scan[3][64];
// DC scalers by quantiser: DivX 3 luma, DivX 3 chroma, WMV7 luma, WMV7 chroma.
extern const uint8_t sdwt_tbl_dc_scaler[4][32];

#endif
