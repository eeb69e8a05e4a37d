// Chroma QP, level-scale tables, dequantisation and the inverse transforms
// with reconstruction into the picture.
#include <string.h>

#include "s264t_tables.h"
#include "s264td_int.h"

namespace {

// The argument is 64 bits wide so that the product of a transform sum, a level scale and a power
// of two is formed in full and clamped afterwards.
inline int32_t sat16(int64_t v) {
  return v < -32768 ? -32768 : v > 32767 ? 32767 : static_cast<int32_t>(v);
}

// 0..255; out of range is rare, so one test decides.
inline uint8_t clip1(int32_t v) {
  // Bits above the low eight are set exactly when v lies outside 0..255, negatives included. The
  // sign of ~v then picks the bound: v = -3 gives ~v = 2, which shifts to 0; v = 300 gives -301,
  // which shifts to all ones and masks to 255.
  return static_cast<uint8_t>((v & ~255) != 0 ? (~v >> 31) & 255 : v);
}

// Weights of list i by the fall-back rules (A at sequence level, B at
// picture level).
void pick_lists(const s264td_sps *sps, const s264td_pps *pps, const uint8_t *out[8]) {
  // Entries 0 to 2 and 3 to 5 are the 4x4 intra and inter defaults, 6 and 7 the 8x8 ones.
  const uint8_t *def[8] = {s264t_tbl_dq_intra_default,    s264t_tbl_dq_intra_default,
                           s264t_tbl_dq_intra_default,    s264t_tbl_dq_inter_default,
                           s264t_tbl_dq_inter_default,    s264t_tbl_dq_inter_default,
                           s264t_tbl_dq8x8_intra_default, s264t_tbl_dq8x8_inter_default};
  // Static because out[] can still point here after the return; 64 entries serve 4x4 and 8x8 lists
  // alike.
  static const uint8_t kFlat[64] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
  const uint8_t *seq[8];
  // Ascending order matters: an absent list takes over the one before it, which must be resolved
  // already. Lists 0, 3, 6 and 7 start afresh from their default, so an absent list 3 does not
  // inherit list 2.
  for (int i = 0; i < 8; ++i) {
    if (!sps->seq_scaling_matrix_present_flag)
      seq[i] = kFlat;
    else if (sps->seq_scaling_list_present_flag[i])
      seq[i] = sps->use_default[i] ? def[i] : i < 6 ? sps->scaling4x4[i] : sps->scaling8x8[i - 6];
    else
      seq[i] = (i == 0 || i == 3 || i >= 6) ? def[i] : seq[i - 1];
  }
  // Without its own list, a starting entry falls back to the sequence's choice if the sequence
  // carried matrices, otherwise to the default table rather than the flat weights in seq[i].
  for (int i = 0; i < 8; ++i) {
    if (!pps->pic_scaling_matrix_present_flag)
      out[i] = seq[i];
    else if (pps->pic_scaling_list_present_flag[i])
      out[i] = pps->use_default[i] ? def[i] : i < 6 ? pps->scaling4x4[i] : pps->scaling8x8[i - 6];
    else if (i == 0 || i == 3 || i >= 6)
      out[i] = sps->seq_scaling_matrix_present_flag ? seq[i] : def[i];
    else
      out[i] = out[i - 1];
  }
}

// In place: the four sums are taken before the row is overwritten. Nothing is rounded here; the
// column pass that follows does it once for both.
void idct4_rows(int32_t *c) {
  for (int i = 0; i < 4; ++i) {
    int32_t *r = c + 4 * i;
    int32_t e = r[0] + r[2], f = r[0] - r[2];
    int32_t g = (r[1] >> 1) - r[3], hh = r[1] + (r[3] >> 1);
    r[0] = e + hh;
    r[1] = f + g;
    r[2] = f - g;
    r[3] = e - hh;
  }
}

}  // namespace

// The bias of 14 keeps the table index non-negative for negative sums: qp 0 with offset -12 reads
// entry 2.
int s264td_qpc(int qp, int offset) {
  return s264t_tbl_qp_scale_c_w_clip51[qp + offset + 14];
}

// Tables are kept per QP % 6 only; the factor 2^(QP / 6) is applied when a level is scaled. They
// must be filled before s264td_dq_of or s264td_mb_dqit runs. Of the eight resolved lists, the
// intra ones 0 to 2 and 6 are used.
void s264td_level_scale_init(s264td *h, const s264td_sps *sps, const s264td_pps *pps) {
  const uint8_t *w[8];
  pick_lists(sps, pps, w);
  for (int l = 0; l < 3; ++l)
    for (int m = 0; m < 6; ++m)
      for (int p = 0; p < 16; ++p)
        h->level_scale4x4[l][m][p] =
            static_cast<int16_t>(w[l][p] * s264t_tbl_dq_matrix[16 * m + p]);
  for (int m = 0; m < 6; ++m)
    for (int p = 0; p < 64; ++p)
      h->level_scale8x8[m][p] = static_cast<int16_t>(w[6][p] * s264t_tbl_dq_matrix8x8[64 * m + p]);
}

// Adds to the prediction already in dst and works on a copy, so coef stays intact.
void s264t_idct4x4_add(uint8_t *dst, int pitch, const int32_t *coef) {
  int32_t c[16];
  memcpy(c, coef, sizeof c);
  idct4_rows(c);
  for (int j = 0; j < 4; ++j) {
    // Every output of a column holds its first value once: the rounding
    // added there reaches all four.
    int32_t c0 = c[j] + 32;
    int32_t e = c0 + c[8 + j], f = c0 - c[8 + j];
    int32_t g = (c[4 + j] >> 1) - c[12 + j], hh = c[4 + j] + (c[12 + j] >> 1);
    dst[j] = clip1(dst[j] + ((e + hh) >> 6));
    dst[pitch + j] = clip1(dst[pitch + j] + ((f + g) >> 6));
    dst[2 * pitch + j] = clip1(dst[2 * pitch + j] + ((f - g) >> 6));
    dst[3 * pitch + j] = clip1(dst[3 * pitch + j] + ((e - hh) >> 6));
  }
}

// Gives the same samples as the full transform of a block with nothing but a DC: both passes
// merely spread that value. A dc of -40 yields (-40 + 32) >> 6 = -1 for the whole block.
void s264t_dc_add(uint8_t *dst, int pitch, int size, int32_t dc) {
  int32_t d = (dc + 32) >> 6;
  for (int y = 0; y < size; ++y, dst += pitch)
    for (int x = 0; x < size; ++x) dst[x] = clip1(dst[x] + d);
}

namespace {

// One 8-point pass; ZH: the inputs 4 to 7 are known to be zero.
template <bool ZH>
inline void idct8_1d(const int32_t *in, int step, int32_t *out, int ostep) {
  // Even inputs make b0, b2, b4, b6 and odd ones b1, b3, b5, b7; outputs k and 7 - k are the sum
  // and difference of one pair. Input and output must not overlap, as results go straight to out.
  int32_t d0 = in[0], d1 = in[step], d2 = in[2 * step], d3 = in[3 * step];
  int32_t d4 = ZH ? 0 : in[4 * step], d5 = ZH ? 0 : in[5 * step];
  int32_t d6 = ZH ? 0 : in[6 * step], d7 = ZH ? 0 : in[7 * step];
  int32_t a0 = d0 + d4, a4 = d0 - d4, a2 = (d2 >> 1) - d6, a6 = d2 + (d6 >> 1);
  int32_t b0 = a0 + a6, b2 = a4 + a2, b4 = a4 - a2, b6 = a0 - a6;
  int32_t a1 = -d3 + d5 - d7 - (d7 >> 1), a3 = d1 + d7 - d3 - (d3 >> 1);
  int32_t a5 = -d1 + d7 + d5 + (d5 >> 1), a7 = d3 + d5 + d1 + (d1 >> 1);
  int32_t b1 = a1 + (a7 >> 2), b7 = a7 - (a1 >> 2), b3 = a3 + (a5 >> 2), b5 = (a3 >> 2) - a5;
  out[0] = b0 + b7;
  out[ostep] = b2 + b5;
  out[2 * ostep] = b4 + b3;
  out[3 * ostep] = b6 + b1;
  out[4 * ostep] = b6 - b1;
  out[5 * ostep] = b4 - b3;
  out[6 * ostep] = b2 - b5;
  out[7 * ostep] = b0 - b7;
}

}  // namespace

void s264t_idct8x8_add(uint8_t *dst, int pitch, const int32_t *coef) {
  // Most coded blocks have coefficients in their top rows only: without any
  // in the lower four rows, those rows' passes and half of each column's
  // arithmetic drop out (one test a block, none a row).
  int32_t low = 0;
  for (int i = 32; i < 64; ++i) low |= coef[i];
  int32_t t[64], o[64];
  // Rows 4 to 7 of t stay unset here, so the column pass must be the variant that does not read
  // them.
  if (low == 0) {
    for (int i = 0; i < 4; ++i) idct8_1d<false>(coef + 8 * i, 1, t + 8 * i, 1);
  } else {
    for (int i = 0; i < 8; ++i) idct8_1d<false>(coef + 8 * i, 1, t + 8 * i, 1);
  }
  // Every output of a column holds its first value once: the rounding added
  // to the first row reaches all eight.
  for (int j = 0; j < 8; ++j) t[j] += 32;
  if (low == 0) {
    for (int j = 0; j < 8; ++j) idct8_1d<true>(t + j, 8, o + j, 8);
  } else {
    for (int j = 0; j < 8; ++j) idct8_1d<false>(t + j, 8, o + j, 8);
  }
  for (int i = 0; i < 8; ++i, dst += pitch)
    for (int j = 0; j < 8; ++j) dst[j] = clip1(dst[j] + (o[8 * i + j] >> 6));
}

// The shift of 4 or 6 goes to s264td_dq_level. With a flat weight of 16, the 4x4 shift of 4
// cancels the weight exactly. The ls pointers refer to the tables inside h.
void s264td_dq_of(const s264td *h, const s264td_mb *mb, s264td_dq *l4, s264td_dq *l8,
                  s264td_dq c[2]) {
  int q6 = mb->qp / 6, m = mb->qp - 6 * q6;
  *l4 = {h->level_scale4x4[0][m], q6, 4};
  *l8 = {h->level_scale8x8[m], q6, 6};
  for (int p = 0; p < 2; ++p) {
    int qc = mb->qpc[p], c6 = qc / 6;
    c[p] = {h->level_scale4x4[1 + p][qc - 6 * c6], c6, 4};
  }
}

// Must run before s264td_pred_intra, which adds the residual from these arrays: the DC levels in
// slot 0 of the blocks are replaced by scaled DC coefficients.
void s264td_mb_dqit(s264td *h, s264td_mb *mb) {
  int qp = mb->qp, q6 = qp / 6, m = qp % 6;
  const int16_t *ls = h->level_scale4x4[0][m];
  if (mb->kind == S264_I16x16) {
    int32_t d[16];
    for (int i = 0; i < 16; ++i) d[i] = mb->coef_y[16 * i];
    // Hadamard: rows, then columns.
    for (int r = 0; r < 4; ++r) {
      int32_t *x = d + 4 * r;
      int32_t a = x[0] + x[1], b = x[0] - x[1], c = x[2] + x[3], e = x[2] - x[3];
      x[0] = a + c;
      x[1] = a - c;
      x[2] = b - e;
      x[3] = b + e;
    }
    for (int j = 0; j < 4; ++j) {
      int32_t a = d[j] + d[4 + j], b = d[j] - d[4 + j], c = d[8 + j] + d[12 + j],
              e = d[8 + j] - d[12 + j];
      d[j] = a + c;
      d[4 + j] = a - c;
      d[8 + j] = b - e;
      d[12 + j] = b + e;
    }
    // Multiplying by 1 << q6 avoids shifting a negative sum. For d = 4, ls[0] = 160 and q6 = 2:
    // (2560 + 32) >> 6 = 40.
    for (int i = 0; i < 16; ++i)
      mb->coef_y[16 * i] = sat16(((static_cast<int64_t>(d[i]) * ls[0] * (1 << q6)) + 32) >> 6);
  }
  if (mb->cbp_chroma) {
    for (int p = 0; p < 2; ++p) {
      int qc = mb->qpc[p], c6 = qc / 6;
      const int16_t *lc = h->level_scale4x4[1 + p][qc % 6];
      int32_t *c = mb->coef_c[p];
      int32_t c0 = c[0], c1 = c[16], c2 = c[32], c3 = c[48];
      // The 2x2 transform, written out. Its scaling below shifts by 5 without a rounding term: f =
      // 3, lc[0] = 160 and c6 = 1 give 960 >> 5 = 30.
      int32_t f[4] = {c0 + c1 + c2 + c3, c0 - c1 + c2 - c3, c0 + c1 - c2 - c3, c0 - c1 - c2 + c3};
      for (int b = 0; b < 4; ++b)
        c[16 * b] = sat16((static_cast<int64_t>(f[b]) * lc[0] * (1 << c6)) >> 5);
    }
  }
}
