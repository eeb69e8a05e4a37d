// Read-only tables of the MPEG-4 Part 2 decoder (smp4vt_tables.cpp is
// written by tools/gen_tables.py from the numeric table pack).
#ifndef STHMB_VIDEO_MPEG4_SMP4VT_TABLES_H
#define STHMB_VIDEO_MPEG4_SMP4VT_TABLES_H

#include <stdint.h>

// MCBPC of I-VOPs, CBPY and the inter TCOEF codes (short headers) are the
// H.263 decoder's s263t_tbl_mcbpc_intra, s263t_tbl_cbpy and s263t_tbl_tcoef.
#include "s263t_tables.h"

extern "C" {

// dct_dc_size on the next 12 bits: length << 4 | size.
extern const uint8_t smp4vtd_tbl_dct_dc_luma[4096];
extern const uint8_t smp4vtd_tbl_dct_dc_chroma[4096];
// Intra TCOEF on the next 12 bits: length << 12 | LAST << 11 | RUN << 5 |
// |LEVEL|; the escape has LEVEL 0; 0 is no code.
extern const uint16_t smp4vt_tbl_tcoef_intra[4096];
// Intra reversible codes: on the next 9 bits, length << 16 | LAST << 15 |
// RUN << 8 | |LEVEL| (escape LEVEL 0), or bit 31 with the second level's
// width in bits 16-19 and its offset in bits 0-15.
extern const uint32_t smp4vt_tbl_rvlc_top[512];
extern const uint32_t smp4vt_tbl_rvlc_sub[560];
// Intra escapes: LMAX by LAST * 64 + RUN, RMAX by LAST * 64 + |LEVEL|.
extern const uint8_t smp4vt_tbl_lmax_intra[128];
extern const uint8_t smp4vt_tbl_rmax_intra[128];
// Luma and chroma DC scaler pairs by QP (pair 0 unused).
extern const uint8_t smp4vt_tbl_dc_scaler[64];
// Zigzag, alternate-vertical and alternate-horizontal scans as positions in
// a block whose rows are 16 values apart; the zigzag in natural positions.
extern const uint8_t smp4vt_tbl_iscan_zig[64];
extern const uint8_t smp4vt_tbl_iscan_ver[64];
extern const uint8_t smp4vt_tbl_iscan_hor[64];
extern const uint8_t smp4vt_tbl_zigzag[64];
extern const uint8_t smp4vt_tbl_default_w_matrix_for_intra[64];
extern const uint8_t smp4vt_tbl_default_w_matrix_for_nonintra[64];
// Short video header formats: width, height, macroblocks per GOB, GOBs.
extern const int16_t smp4vt_tbl_svh_format[32];
// intra_dc_vlc_thr: the DC VLC is used while QP is below the entry.
extern const uint8_t smp4vt_tbl_dc_vlc_thr[8];

}  // extern "C"

#endif
