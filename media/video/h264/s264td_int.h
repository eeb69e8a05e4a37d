// The H.264 intra decoder's handle, per-picture stores and macroblock work
// record, shared by its parts.
#ifndef STHMB_VIDEO_H264_S264TD_INT_H
#define STHMB_VIDEO_H264_S264TD_INT_H

#include <stdint.h>

#include "s264td_bs.h"
#include "s264td_ps.h"

constexpr uint32_t S264TD_TAG = 0x36345444;

// Macroblock kinds.
enum : uint8_t { S264_I4x4 = 0, S264_I16x16 = 1, S264_IPCM = 2, S264_I8x8 = 33 };

// Neighbour availability bits.
enum : uint8_t { S264_AV_B = 0x01, S264_AV_A = 0x02, S264_AV_D = 0x20, S264_AV_C = 0x40 };

struct s264td_slice {
  uint16_t first_mb_in_slice, frame_num, idr_pic_id, pic_order_cnt_lsb;
  uint8_t slice_type, pic_parameter_set_id, redundant_pic_cnt;
  int32_t delta_pic_order_cnt_bottom, delta_pic_order_cnt[2];
  uint8_t no_output_of_prior_pics_flag, long_term_reference_flag;
  uint8_t adaptive_ref_pic_marking_mode_flag, mmco_count;
  int8_t slice_qp_delta;
  uint8_t disable_deblocking_filter_idc;
  int8_t filter_offset_a, filter_offset_b;
  uint16_t slice_group_change_cycle;
};

// What later stages need of every macroblock of the picture.
struct s264td_mbinfo {
  uint16_t slice;  // slice number within the picture, from 1; 0 = not decoded
  uint8_t kind;
  uint8_t qp;           // QPY, 0 for I_PCM (deblocking)
  uint8_t cbp;          // luma bits 0-3, chroma 4-5
  uint8_t dc_coded;     // CABAC: bit 0 luma DC, 1 Cb DC, 2 Cr DC
  uint8_t chroma_pred;  // intra_chroma_pred_mode (0 for I_PCM)
  uint8_t i16_mode;     // Intra16x16PredMode
  uint8_t df_idc;       // deblocking controls of its slice
  int8_t df_a, df_b;
  int8_t cqp[2];  // chroma QP offsets of its picture parameter set
};

struct s264td_mb {
  int32_t coef_y[256];    // 16 blocks of 16 (raster block order) or 4 of 64
  int32_t coef_c[2][64];  // Cb, Cr: 4 blocks of 16; I_PCM: 8x8 samples
  uint8_t pcm_y[256];
  uint16_t coded;  // luma 4x4 blocks (raster index) with coefficients
  uint8_t avail;
  uint16_t mb_addr;
  uint8_t mb_x, mb_y;
  uint8_t kind;
  uint8_t cbp_luma, cbp_chroma;
  uint8_t qp, qpc[2];
  uint8_t chroma_pred_mode, i16_pred_mode;
  uint8_t dc_coded;
  uint8_t chroma_dc_nz[2];
};

struct s264td_cabac_ctx {
  uint8_t state;  // pStateIdx << 1 | valMPS
};

struct s264td_cabac {
  uint32_t range;
  uint32_t value;  // codIOffset << k, with k look-ahead bits below it
  int32_t k;
  int16_t last_dqp;
  s264td_cabac_ctx ctx[460];
};

struct s264td_pic {
  uint8_t *y, *u, *v;
  int32_t pitch_y, pitch_c;
};

struct s264td;
typedef int (*s264td_parse_fn)(s264td *h, s264td_mb *mb);

struct s264td {
  int16_t level_scale4x4[3][6][16];  // intra Y, Cb, Cr
  int16_t level_scale8x8[6][64];     // intra Y
  uint32_t tag;
  s264td *self;
  s264td_mb *mb;
  s264td_bs bs;
  s264td_slice slice;
  uint8_t nal_unit_type, nal_ref_idc;
  const s264td_sps *cur_sps;
  const s264td_pps *cur_pps;
  s264td_sps *sps_list;
  s264td_pps *pps_list;
  s264td_cabac *cabac;
  s264td_mbinfo *mbinfo;
  uint8_t *ipred_modes;  // 16 a macroblock, raster 4x4 order
  uint8_t *nz;           // 24 a macroblock: luma raster, then Cb, Cr
  uint16_t *sgmap;
  uint8_t width_mbs, height_mbs;
  uint16_t mb_count;
  uint8_t qp;
  uint16_t slice_no;
  uint16_t mbs_left;
  int32_t mode;
  s264td_parse_fn parse_mb;
  s264td_pic pic;
  void *frame;  // the frame buffer record, owned
};

// Chroma QP of a luma QP and an offset.
int s264td_qpc(int qp, int offset);

// Slice header (three parts around the decoder's own steps), slice groups.
int s264td_vld_head_slice_beg(s264td_bs *bs, s264td_slice *slice);
int s264td_vld_head_slice_mid(s264td_bs *bs, const s264td_sps *sps, const s264td_pps *pps,
                              int nal_unit_type, int nal_ref_idc, s264td_slice *slice);
int s264td_vld_head_slice_end(s264td_bs *bs, const s264td_sps *sps, const s264td_pps *pps,
                              s264td_slice *slice);
int s264td_fmo_init(s264td *h, const s264td_pps *pps);
void s264td_fmo_next_mb(s264td *h, s264td_mb *mb);
// Slice group map generators into map[0..w*h); 0, or -1 for parameters
// that do not fit the picture.
int s264td_fmo_build(const s264td_pps *pps, int w, int hgt, int change_cycle, uint16_t *map);

// Macroblock layer.
void s264td_vld_get_avail_mb(const s264td *h, s264td_mb *mb);
int s264td_vld_mb(s264td *h, s264td_mb *mb);
int s264td_vld_mb_cabac(s264td *h, s264td_mb *mb);
// Dequantisation of a block's levels as they are placed: level x level
// scale x 2^q6, rounded by 2^shift and saturated to 16 bits.
struct s264td_dq {
  const int16_t *ls;  // level scale by raster position within the block
  int32_t q6, shift;
};
inline int32_t s264td_dq_level(int32_t v, const s264td_dq &dq, int pos) {
  int64_t x = (static_cast<int64_t>(v) * (static_cast<int32_t>(dq.ls[pos]) << dq.q6) +
               (static_cast<int64_t>(1) << (dq.shift - 1))) >>
              dq.shift;
  return x < -32768 ? -32768 : x > 32767 ? 32767 : static_cast<int32_t>(x);
}
// The level scales of a macroblock's luma 4x4, luma 8x8 and chroma blocks at
// its QP (qp and qpc set).
void s264td_dq_of(const s264td *h, const s264td_mb *mb, s264td_dq *l4, s264td_dq *l8,
                  s264td_dq c[2]);

// One CAVLC block; its levels go to coef[scan[start + i]], dequantised when
// dq is given. Returns TotalCoeff, or -1.
int s264td_cavlc_block(s264td_bs *bs, int max_coeff, int nc, int32_t *coef, const uint8_t *scan,
                       int start, const s264td_dq *dq = nullptr);
void s264td_cabac_start(s264td *h);
void s264td_cabac_state_init(s264td_cabac *c, int slice_qp);
int s264td_cabac_decode_decision(s264td_bs *bs, s264td_cabac *c, int ctx);
int s264td_cabac_decode_bypass(s264td_bs *bs, s264td_cabac *c);
int s264td_cabac_decode_terminate(s264td_bs *bs, s264td_cabac *c);
void s264td_cabac_set(s264td_bs *bs, s264td_cabac *c);

// Intra prediction and reconstruction; -1 for a mode whose samples are
// missing.
int s264td_pred_intra(s264td *h, s264td_mb *mb);
// The DC transforms and their scaling of one macroblock, by the level-scale
// tables of its slice (flat weights 16 when no scaling matrix is in force);
// the other coefficients were scaled as they were parsed.
void s264td_mb_dqit(s264td *h, s264td_mb *mb);
void s264td_level_scale_init(s264td *h, const s264td_sps *sps, const s264td_pps *pps);
void s264t_idct4x4_add(uint8_t *dst, int pitch, const int32_t *c);
void s264t_idct8x8_add(uint8_t *dst, int pitch, const int32_t *c);
void s264t_dc_add(uint8_t *dst, int pitch, int size, int32_t dc);
// Deblocking of the whole picture.
void s264td_deblock(s264td *h);

#endif
