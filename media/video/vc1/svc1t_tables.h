// Constant tables of the VC-1 intra decoder (values of SMPTE 421M's tables).
#ifndef STHMB_VIDEO_VC1_SVC1T_TABLES_H
#define STHMB_VIDEO_VC1_SVC1T_TABLES_H

#include <stdint.h>

#include "svdt/svdt_cbits.h"

// I-picture CBPCY: bit 5 block 0 ... bit 0 block 5, as sent.
extern const svdt_vlc svc1t_vlc_cbpcy;
// DC differentials: low-motion luma, chroma, high-motion luma, chroma;
// symbol 119 is the escape.
extern const svdt_vlc svc1t_vlc_dc[4];
// The eight AC coding sets: High Motion Intra, High Motion Inter, Low Motion
// Intra, Low Motion Inter, Mid Rate Intra, Mid Rate Inter, High Rate Intra,
// High Rate Inter. The symbol is the code index; svc1t_tbl_ac_sym gives
// last << 15 | run << 8 | level; index svc1t_tbl_ac_esc[s] is the escape.
extern const svdt_vlc svc1t_vlc_ac[8];
extern const uint16_t *const svc1t_tbl_ac_sym[8];
extern const uint16_t svc1t_tbl_ac_esc[8];
// Escape deltas per set: [0] level by run (not last), [1] level by run
// (last), [2] run by level - 1 (not last), [3] run by level - 1 (last);
// svc1t_tbl_ac_delta_n holds the count of each list.
extern const uint8_t svc1t_tbl_ac_delta[8][4][64];
extern const uint8_t svc1t_tbl_ac_delta_n[8][4];
// Intra scans: normal, horizontal, vertical (natural positions row * 8 + column).
extern const uint8_t svc1t_tbl_scan[3][64];
extern const uint8_t svc1t_tbl_pquant_implicit[32];
// DC step size by PQUANT, and by 2 * PQUANT + HALFQP - 1.
extern const uint8_t svc1t_tbl_dc_step[32];
extern const uint8_t svc1t_tbl_dc_ss[63];

#endif
