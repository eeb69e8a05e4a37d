// The MPEG-4 Part 2 decoder's handle, header records, AC/DC prediction
// store, macroblock work block and the functions its parts share.
#ifndef STHMB_VIDEO_MPEG4_SMP4VTD_INT_H
#define STHMB_VIDEO_MPEG4_SMP4VTD_INT_H

#include <stdint.h>

#include "sthmb/sthmb_codec.h"
#include "svdt/svdt_bits.h"
#include "svdt/svdt_conv.h"

constexpr uint32_t SMP4VTD_TAG = 0x34565444;

// Per-macroblock word.
enum : uint32_t { SMP4_MBW_SEG = 0x3FFu, SMP4_MBW_INTRA = 1u << 15, SMP4_MBW_DONE = 1u << 30 };

// Neighbour availability of a macroblock.
enum : uint8_t { SMP4_AV_UP = 1, SMP4_AV_LEFT = 2, SMP4_AV_UPLEFT = 4, SMP4_AV_UPRIGHT = 8 };

// Macroblock type codes.
enum : uint8_t { SMP4_MB_INTRA = 16, SMP4_MB_INTRA_Q = 18 };

// Video object layer fields; a header takes effect once parsed whole.
struct smp4vtd_vol {
  uint16_t intra_matrix[64], nonintra_matrix[64];  // natural order
  uint8_t verid, low_delay, shape;
  uint16_t time_res;
  int32_t time_bits;
  int16_t width, height;
  uint8_t sprite_enable, quant_type, quarter_sample;
  uint8_t ce_disable, estimation_method;
  // Complexity estimation: opaque, transparent, intra_cae, inter_cae,
  // no_update, upsampling, intra_blocks, inter_blocks, inter4v_blocks,
  // not_coded_blocks, dct_coefs, dct_lines, vlc_symbols, vlc_bits, six
  // motion compensation flags, sadct, quarterpel.
  uint8_t ce[22];
  uint8_t resync_marker_disable, data_partitioned, reversible_vlc;
  uint8_t newpred_enable, reduced_resolution_vop_enable, scalability;
};

enum {
  SMP4_CE_OPAQUE = 0,
  SMP4_CE_INTRA_BLOCKS = 6,
  SMP4_CE_NOT_CODED = 9,
  SMP4_CE_DCT_COEFS = 10,
  SMP4_CE_VLC_BITS = 13,
  SMP4_CE_MC = 14,
  SMP4_CE_SADCT = 20,
  SMP4_CE_QPEL = 21
};

// One block position of the prediction store: its DC value, its first row
// and first column of levels (AC only) and its macroblock's QP.
struct smp4vtd_acdc_ent {
  int16_t dc;
  int16_t row[7];
  int16_t col[7];
  uint8_t qp;
};

// Luma entries of three block rows (ring), chroma of two macroblock rows
// per component, by block column.
struct smp4vtd_acdc {
  smp4vtd_acdc_ent *luma;    // 3 x 2 * cols
  smp4vtd_acdc_ent *chroma;  // 2 components x 2 rows x cols
  int32_t cols;
};

// Data partitioning: per macroblock the header word (QP << 24 | type << 8
// | ac_pred_flag << 7 | CBPY << 3 | CBPC << 1) and the six DC
// differentials, with bit 0 of the word set when they were read.
struct smp4vtd_dp_ent {
  uint32_t word;
  int16_t dc[6];
};
static_assert(sizeof(smp4vtd_dp_ent) == 16, "16 bytes a macroblock");

struct smp4vtd_dp {
  uint32_t count;  // macroblocks whose partitions 1 and 2 were read, texture pending
  uint32_t first;  // index of the first of them
  smp4vtd_dp_ent *ent;
};

// The prediction entries of a macroblock's six blocks: neighbours A (left),
// B (above-left) and C (above), the default entry where one is not
// available, and the block's own entry.
struct smp4vtd_acdc_nb {
  const smp4vtd_acdc_ent *nb[6][3];
  smp4vtd_acdc_ent *own[6];
};

struct smp4vtd_mb {
  svdt_mb m;  // coefficients, counts, DC-only flags, position, QP, type, pattern
  uint8_t dc_scaler[2];
  uint8_t ac_pred;
  uint8_t avail;
  uint8_t dc_read;  // the DC differentials below were read with the DC VLC
  int16_t dc_diff[6];
  uint64_t nz[6];   // natural positions that may hold non-zero values
  uint8_t rows[6];  // per block: bit r set when row r may hold a non-zero value
  smp4vtd_acdc_nb pred;
};

struct smp4vtd;
typedef int (*smp4vtd_parse_fn)(smp4vtd *h, smp4vtd_mb *mb);
// Receives every macroblock's coefficients just before the transform.
typedef void (*smp4vtd_coef_hook)(void *ctx, const smp4vtd *h, const smp4vtd_mb *mb);

struct smp4vtd {
  uint32_t tag;
  smp4vtd *self;
  smp4vtd_acdc acdc;
  smp4vtd_mb *mb;
  uint8_t unit_kind;
  uint8_t pct;
  uint8_t mb_w, mb_h;
  uint16_t mb_count, mbs_left;
  uint16_t seg;
  int16_t mb_per_gob;
  uint16_t mb_index;
  uint8_t mb_x, mb_y;
  svdt_bits bs;
  // VOP fields.
  uint8_t vop_coding_type, vop_coded, vop_rounding_type, intra_dc_vlc_thr, vop_quant;
  uint8_t vop_fcode_forward;
  uint8_t vop_ce[22];
  smp4vtd_vol vol;
  uint8_t have_vol;
  uint8_t vo_verid, vo_priority;
  int16_t width, height;  // of the picture: the VOL's or the short header's
  sthmbc_frmbuf frame;
  sthmbc_frmbuf *framep;  // null until the first allocation
  uint32_t *mbw;
  uint8_t *written;  // per macroblock: written since the frame was allocated
  smp4vtd_dp dp;
  uint8_t svh;
  uint8_t last_low_delay;
  uint8_t alloc_low_delay;
  uint8_t qp;
  uint8_t in_picture;
  uint8_t first_mb;  // the next macroblock is the VOP's first
  int32_t mode;
  smp4vtd_coef_hook hook;
  void *hook_ctx;
};

// Headers: 0 parsed, positive unsupported, negative syntax error.
int smp4vtd_vld_head_vso(smp4vtd *h);
int smp4vtd_vld_head_vol(smp4vtd *h);
int smp4vtd_vld_head_vop(smp4vtd *h);
int smp4vtd_vld_head_svh(smp4vtd *h);
void smp4vtd_vld_head_gvop(smp4vtd *h);
void smp4vtd_vld_head_ud(smp4vtd *h);
// Video packet header after a resync marker of marker_len bits.
int smp4vtd_vld_head_vp(smp4vtd *h, int marker_len, int at_unit_start);
// Stuffing up to a byte boundary (a 0, then 1s; eight bits when aligned)
// and a resync marker of 17 bits after it.
bool smp4vtd_stuffing_ok(svdt_bits *bs);
bool smp4vtd_at_resync(svdt_bits *bs);

// Macroblock parsers: 0, or -1.
int smp4vtd_vld_mb_ip_vop(smp4vtd *h, smp4vtd_mb *mb);
int smp4vtd_vld_mb_dp(smp4vtd *h, smp4vtd_mb *mb);
int smp4vtd_vld_mb_svh(smp4vtd *h, smp4vtd_mb *mb);
// Shared pieces of the parsers.
int smp4vtd_mcbpc(svdt_bits *bs, int *type, int *cbpc);
int smp4vtd_cbpy(svdt_bits *bs);
int smp4vtd_dc_diff(svdt_bits *bs, int chroma, int *diff);
void smp4vtd_mb_start(smp4vtd *h, smp4vtd_mb *mb, int segments);
// Intra TCOEF (or reversible) events of a block from position p into
// blk at the scan's positions; 0 or -1.
// A block being filled: its values, entry count and the natural positions
// that are set (bit row * 8 + column).
struct smp4vtd_blk {
  int16_t *v;
  int count;
  uint64_t *mask;  // the positions whose levels the dequantiser visits later
  uint8_t *rows;
  // With SMP4_DQ_H263 or SMP4_DQ_MPEG, levels off row 0 and column 0
  // (which AC prediction never touches) are dequantised at once with qp and
  // the intra matrix and left out of the mask; with SMP4_DQ_LATER all wait.
  int dq;
  int qp;
  const uint16_t *matrix;
};
enum { SMP4_DQ_LATER, SMP4_DQ_H263, SMP4_DQ_MPEG };

// One non-zero level dequantised, saturated to -2048..2047: the H.263
// method, and the MPEG method with the matrix weight w (no mismatch
// control).
inline int16_t smp4vt_dq_sat(int l, int v) {
  if (l < 0) return static_cast<int16_t>(v > 2048 ? -2048 : -v);
  return static_cast<int16_t>(v > 2047 ? 2047 : v);
}
inline int16_t smp4vt_dq_level_h263(int l, int qp) {
  int a = l < 0 ? -l : l;
  return smp4vt_dq_sat(l, 2 * qp * a + ((qp & 1) ? qp : qp - 1));
}
inline int16_t smp4vt_dq_level_mpeg(int l, int w, int qp) {
  int a = l < 0 ? -l : l;
  return smp4vt_dq_sat(l, (a * w * qp) >> 3);
}
int smp4vtd_tcoef_intra(svdt_bits *bs, int p, const uint8_t *scan, smp4vtd_blk *b);
int smp4vtd_rvlc_intra(svdt_bits *bs, int p, const uint8_t *scan, smp4vtd_blk *b);
// The blocks of a parsed macroblock header: DC differentials (when read)
// and texture, predicted; 0 or -1.
// With mb->dc_read the DC differentials come first: read here when
// inline_dc is set, else taken from mb->dc_diff.
int smp4vtd_mb_blocks(smp4vtd *h, smp4vtd_mb *mb, int rvlc, int inline_dc);
// The QP of an INTRA+Q macroblock (DQUANT read); the VOP's first
// macroblock also sets the current QP.
int smp4vtd_dquant(smp4vtd *h, svdt_bits *bs);

// AC/DC prediction.
int smp4vtd_acdc_create(smp4vtd_acdc *s, int columns);
void smp4vtd_acdc_delete(smp4vtd_acdc *s);
// The scan of block i (by prediction direction and ac_pred_flag), and the
// prediction after its levels are in place.
const uint8_t *smp4vtd_acdc_scan(const smp4vtd *h, const smp4vtd_mb *mb, int i, int *from_above);
void smp4vtd_acdc_block(smp4vtd *h, smp4vtd_mb *mb, int i, int from_above);
// The same with the entries found once for the macroblock (mb->pred, by
// smp4vtd_acdc_mb_nb after its availability is known).
void smp4vtd_acdc_mb_nb(const smp4vtd *h, const smp4vtd_mb *mb, smp4vtd_acdc_nb *n);
const uint8_t *smp4vtd_acdc_scan_nb(const smp4vtd_mb *mb, int i, int *from_above);
void smp4vtd_acdc_block_nb(smp4vtd_mb *mb, int i, int from_above);
void smp4vtd_acdc_mb_zz_intra_only(smp4vtd_mb *mb);

// Dequantisation of one macroblock in place.
void smp4vt_dq_mb_h263(smp4vtd_mb *mb, int qp, int intra);
void smp4vt_dq_mb_mpeg(smp4vtd_mb *mb, int qp, const smp4vtd *h);

void smp4vtd_free_stores(smp4vtd *h);
int smp4vtd_alloc_stores(smp4vtd *h);
void smp4vtd_recon(smp4vtd *h, smp4vtd_mb *mb);

#endif
