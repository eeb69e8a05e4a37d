// The VC-1 intra decoder's handle, macroblock work block and prediction
// store, shared by its parts (and read by the tests).
#ifndef STHMB_VIDEO_VC1_SVC1TD_INT_H
#define STHMB_VIDEO_VC1_SVC1TD_INT_H

#include <stddef.h>
#include <stdint.h>

#include "sthmb/sthmb_codec.h"
#include "svdt/svdt_acdc.h"
#include "svdt/svdt_cbits.h"

constexpr uint32_t SVC1TD_TAG = 0x43315444;

// Neighbour availability bits of a macroblock.
enum : uint8_t { SVC1_AV_TOP = 1, SVC1_AV_LEFT = 2, SVC1_AV_TOPLEFT = 4, SVC1_AV_TOPRIGHT = 8 };

// Per-macroblock flags word.
enum : uint32_t {
  SVC1_MB_SAMPLES = 0x3F,  // bit per block: the block has samples
  SVC1_MB_CBP_SHIFT = 16,  // bit 21 block 0 ... bit 16 block 5
  SVC1_MB_INTRA = 1u << 24,
  SVC1_MB_DECODED = 1u << 30
};

struct svc1td_mb {
  int16_t coef[6][64];  // dequantised coefficients (natural order)
  int16_t out[6][64];   // transform output
  uint8_t scratch[384];
  int32_t index, col, row;
  int32_t pquant, qs, halfqp, uniform;  // qs = 2 * PQUANT + HALFQP - 1
  uint8_t avail;
  uint8_t acpred;
  uint8_t cbp;    // bit 5 block 0 ... bit 0 block 5, after prediction
  uint8_t ac[6];  // the block has AC coefficients
  int32_t dc_step;
};

struct svc1td;
// Test hook: called with every macroblock's dequantised coefficients just
// before the inverse transform.
typedef void (*svc1td_coef_hook)(void *ctx, const svc1td *h, const svc1td_mb *mb);

struct svc1td {
  uint32_t tag;
  svc1td *self;
  svc1td_mb *mb;
  svdt_cbits br;
  uint8_t head[4];  // NUMFRAMES and 0xC5, kept
  int32_t height, width;
  uint8_t struct_b[12];
  // STRUCT_C
  uint8_t profile, frmrtq_postproc, bitrtq_postproc, loopfilter, multires, fastuvmc, extended_mv,
      dquant, vstransform, overlap, syncmarker, rangered, maxbframes, quantizer, finterpflag;
  svdt_acdc acdc;
  int16_t dc_default;
  // picture layer
  uint8_t interpfrm, frmcnt, rangeredfrm, ptype, pqindex, bfraction, mvrange, respic;
  uint8_t transacfrm, transacfrm2, transdctab;
  sthmbc_frmbuf frame;
  sthmbc_frmbuf *framep;
  int32_t pitch_y, pitch_c;
  int32_t pquant, halfqp, uniform;
  int32_t recon_offset;  // 0, or 128 when overlap smoothing follows
  uint8_t mb_cols, mb_rows;
  uint8_t parity;  // toggled at every macroblock row and picture
  uint16_t mb_count;
  int32_t mb_left;
  int32_t row_y, row_c;  // luma and chroma row widths
  uint8_t set_y, set_c;  // AC coding sets of luma and chroma blocks
  int32_t pictures;
  int32_t esc3_level, esc3_run;  // 0 until the picture's first mode-3 escape
  uint32_t *mb_flags;
  uint8_t *mb_cbp;
  uint8_t (*mb_quant)[2];
  int16_t *overlap_rows;  // columns x 2 slots x 6 x 64 values
  int32_t alloc_cols, alloc_rows;
  int32_t mode;
  svc1td_coef_hook hook;
  void *hook_ctx;
};

// Picture types.
enum : uint8_t { SVC1_I = 0, SVC1_BI = 1, SVC1_P = 2, SVC1_B = 3 };

int svc1td_vld_plh(svc1td *h);

int svc1td_vld_mb(svc1td *h, svc1td_mb *mb);
void svc1td_dq_mb(int16_t (*coef)[64], int pquant, int mask, int halfqp, int uniform, int dc_step);
void svc1t_itrans8x8(const int16_t *in, int16_t *out);
void svc1td_itrans_mb(svc1td *h, svc1td_mb *mb);
void svc1td_recon_mb(svc1td *h, svc1td_mb *mb);

void svc1td_oltrans_mb(svc1td *h, svc1td_mb *mb);
void svc1t_oltrans_vblk(uint8_t *pos, int pitch, int16_t *left, int16_t *right);
void svc1t_oltrans_hblk(uint8_t *pos, int pitch, int16_t *upper, int16_t *lower);
void svc1td_df(svc1td *h, svc1td_mb *mb);
void svc1td_df_ib_frm(uint8_t *y, uint8_t *u, uint8_t *v, int pitch_y, int pitch_c, int mb_rows,
                      int mb_cols, int pquant);
int svc1t_df_ver(uint8_t *p, int pquant);
int svc1t_df_hor(uint8_t *p, int pitch, int pquant);
void svc1t_df_vc4(uint8_t *p, int pquant, int pitch);
void svc1t_df_hc4(uint8_t *p, int pquant, int pitch);

#endif
