// Read-only tables of the H.263 and Sorenson decoder (s263t_tables.cpp is
// written by tools/gen_tables.py from the numeric table pack).
#ifndef STHMB_VIDEO_H263_S263T_TABLES_H
#define STHMB_VIDEO_H263_S263T_TABLES_H

#include <stdint.h>

extern "C" {

// MCBPC of intra pictures on the next 9 bits: length << 4 | (type - 3) << 2
// | CBPC; 0 is no code.
extern const uint8_t s263t_tbl_mcbpc_intra[512];
// CBPY on the next 6 bits: length << 4 | the intra pattern; 0 is no code.
extern const uint8_t s263t_tbl_cbpy[64];
// TCOEF (plain and the advanced intra table) on the next 12 bits:
// length << 12 | LAST << 11 | RUN << 5 | |LEVEL|; the escape has LEVEL 0,
// 0 is no code.
extern const uint16_t s263t_tbl_tcoef[4096];
extern const uint16_t s263t_tbl_tcoef_aic[4096];
extern const int8_t s263t_tbl_dquant[4];
// Modified quantisation: differential by second bit * 32 + QUANT, and the
// chroma QUANT by QUANT.
extern const int8_t s263t_tbl_mq_dquant[64];
extern const uint8_t s263t_tbl_mq_qp_chroma[32];
// Zigzag, alternate-horizontal and alternate-vertical scans as positions in
// a block whose rows are 16 values apart.
extern const uint8_t s263t_tbl_scan_zig[64];
extern const uint8_t s263t_tbl_scan_hor[64];
extern const uint8_t s263t_tbl_scan_ver[64];
// Deblocking STRENGTH by QUANT.
extern const uint8_t s263t_tbl_df_st[32];
// Width, height and largest macroblock address by source format.
extern const int16_t s263t_tbl_sfmt_w[8];
extern const int16_t s263t_tbl_sfmt_h[8];
extern const int16_t s263t_tbl_max_mba[8];

}  // extern "C"

#endif
