// The VC-1 intra macroblock layer: CBPCY with its prediction, DC
// differentials and prediction, AC coefficients with the three escape
// modes, AC prediction and dequantisation; and the prediction store.
#include <stdlib.h>
#include <string.h>

#include "mem.h"
#include "svc1t_tables.h"
#include "svc1td_int.h"

namespace {

enum { PRED_TOP = 0, PRED_LEFT = 1 };

// One run/level/last event of coding set s; false on a code that is no code.
inline bool read_event(svc1td *h, int s, int *run, int *level, int *last) {
  svdt_cbits *b = &h->br;
  int idx = svdt_cbits_vlc(b, svc1t_vlc_ac[s]);
  if (idx < 0) return false;
  const int esc = svc1t_tbl_ac_esc[s];
  int sign;
  if (idx != esc) {
    uint16_t sym = svc1t_tbl_ac_sym[s][idx];
    *last = sym >> 15;
    *run = (sym >> 8) & 0x7F;
    *level = sym & 0xFF;
    sign = static_cast<int>(svdt_cbits_read1(b));
  } else if (svdt_cbits_read1(b)) {
    // Mode 1: the level grows by the largest level of this run.
    idx = svdt_cbits_vlc(b, svc1t_vlc_ac[s]);
    if (idx < 0 || idx == esc) return false;
    uint16_t sym = svc1t_tbl_ac_sym[s][idx];
    *last = sym >> 15;
    *run = (sym >> 8) & 0x7F;
    int t = *last;
    if (*run >= svc1t_tbl_ac_delta_n[s][t]) return false;
    *level = (sym & 0xFF) + svc1t_tbl_ac_delta[s][t][*run];
    sign = static_cast<int>(svdt_cbits_read1(b));
  } else if (svdt_cbits_read1(b)) {
    // Mode 2: the run grows by the largest run of this level, plus 1.
    idx = svdt_cbits_vlc(b, svc1t_vlc_ac[s]);
    if (idx < 0 || idx == esc) return false;
    uint16_t sym = svc1t_tbl_ac_sym[s][idx];
    *last = sym >> 15;
    *level = sym & 0xFF;
    int t = 2 + *last;
    if (*level - 1 >= svc1t_tbl_ac_delta_n[s][t]) return false;
    *run = ((sym >> 8) & 0x7F) + svc1t_tbl_ac_delta[s][t][*level - 1] + 1;
    sign = static_cast<int>(svdt_cbits_read1(b));
  } else {
    // Mode 3: fixed lengths, set at the picture's first such escape.
    *last = static_cast<int>(svdt_cbits_read1(b));
    if (h->esc3_level == 0) {
      if (h->pquant < 8) {
        int n = static_cast<int>(svdt_cbits_read(b, 3));
        h->esc3_level = n != 0 ? n : 8 + static_cast<int>(svdt_cbits_read(b, 2));
      } else {
        int n = 0;
        while (n < 6 && svdt_cbits_read1(b) == 0) ++n;
        h->esc3_level = n + 2;
      }
      h->esc3_run = 3 + static_cast<int>(svdt_cbits_read(b, 2));
    }
    *run = static_cast<int>(svdt_cbits_read(b, h->esc3_run));
    sign = static_cast<int>(svdt_cbits_read1(b));
    *level = static_cast<int>(svdt_cbits_read(b, h->esc3_level));
  }
  if (sign) *level = -*level;
  return true;
}

// DC differential of block k (quantised), or false on a failed read.
inline bool read_dc(svc1td *h, int k, int step, int *diff) {
  svdt_cbits *b = &h->br;
  int table = (h->transdctab ? 2 : 0) + (k >= 4 ? 1 : 0);
  int v = svdt_cbits_vlc(b, svc1t_vlc_dc[table]);
  if (v < 0) v = -1;  // no code: taken as -1, decoding goes on
  if (v > 0) {
    if (v == 119) {
      v = static_cast<int>(svdt_cbits_read(b, step == 2 ? 10 : step == 4 ? 9 : 8));
    } else if (step == 2) {
      v = 4 * v + static_cast<int>(svdt_cbits_read(b, 2)) - 3;
    } else if (step == 4) {
      v = 2 * v + static_cast<int>(svdt_cbits_read1(b)) - 1;
    }
    if (v != 0 && svdt_cbits_read1(b)) v = -v;
  }
  *diff = v;
  return !b->over;
}

// A non-zero AC level dequantised: uniform v x scale, non-uniform one more
// PQUANT away from 0 (scale = 2 PQUANT + HALFQP).
inline int16_t dq(int v, int scale, int pquant, int uniform) {
  int q = v * scale;
  if (!uniform) q += v > 0 ? pquant : -pquant;
  return static_cast<int16_t>(q);
}

// Parses block k into coef: DC, AC levels in natural order, AC prediction;
// saves the block's levels into save and leaves the block dequantised.
// top, left and diag are the neighbour blocks.
inline bool decode_block(svc1td *h, svc1td_mb *mb, int k, int coded, const svdt_pred &top,
                         const svdt_pred &left, const svdt_pred &diag, svdt_pred *save) {
  int16_t *c = mb->coef[k];
  memset(c, 0, 64 * sizeof(int16_t));
  int diff;
  if (!read_dc(h, k, mb->dc_step, &diff)) return false;
  int dir = abs(left.dc - diag.dc) < abs(top.dc - diag.dc) ? PRED_TOP : PRED_LEFT;
  int dc = diff + (dir == PRED_TOP ? top.dc : left.dc);
  c[0] = static_cast<int16_t>(dc);
  bool ac = false;
  if (coded) {
    const uint8_t *scan = svc1t_tbl_scan[mb->acpred ? (dir == PRED_LEFT ? 2 : 1) : 0];
    const int scale = 2 * mb->pquant + mb->halfqp, pq = mb->pquant, uniform = mb->uniform;
    int s = k < 4 ? h->set_y : h->set_c;
    int pos = 1, last = 0;
    while (!last) {
      int run, level;
      if (!read_event(h, s, &run, &level, &last)) return false;
      pos += run;
      if (pos > 63) return false;
      const int at = scan[pos];
      // Levels off the first row and column are final: dequantised here.
      c[at] = static_cast<int16_t>(at >= 8 && (at & 7) ? dq(level, scale, pq, uniform) : level);
      ac = true;
      ++pos;
    }
  }
  if (mb->acpred) {
    if (dir == PRED_LEFT) {
      for (int i = 1; i < 8; ++i) c[i * 8] = static_cast<int16_t>(c[i * 8] + left.col[i - 1]);
    } else {
      for (int i = 1; i < 8; ++i) c[i] = static_cast<int16_t>(c[i] + top.row[i - 1]);
    }
  }
  save->dc = c[0];
  const int scale = 2 * mb->pquant + mb->halfqp;
  for (int i = 1; i < 8; ++i) {
    save->row[i - 1] = c[i];
    save->col[i - 1] = c[i * 8];
    if (c[i]) {
      c[i] = dq(c[i], scale, mb->pquant, mb->uniform);
      ac = true;
    }
    if (c[i * 8]) {
      c[i * 8] = dq(c[i * 8], scale, mb->pquant, mb->uniform);
      ac = true;
    }
  }
  c[0] = static_cast<int16_t>(c[0] * mb->dc_step);
  mb->ac[k] = ac;
  save->coded = static_cast<int16_t>(coded);
  return !h->br.over;
}

// The luma coded bit predicted from the left, top and top-left blocks.
inline int cbp_pred(const svdt_pred &left, const svdt_pred &top, const svdt_pred &diag) {
  return diag.coded == top.coded ? left.coded : top.coded;
}

}  // namespace

int svc1td_vld_mb(svc1td *h, svc1td_mb *mb) {
  svdt_cbits *b = &h->br;
  int cbpcy = svdt_cbits_vlc(b, svc1t_vlc_cbpcy);
  if (cbpcy < 0) return -1;
  mb->acpred = static_cast<uint8_t>(svdt_cbits_read1(b));
  svdt_acdc *s = &h->acdc;
  const int c = mb->col;
  svdt_pred blk[4];
  int cbp = 0;
  for (int k = 0; k < 4; ++k) {
    const svdt_pred *top, *left, *diag;
    svdt_acdc_luma(s, c, k, blk, &top, &left, &diag);
    int coded = ((cbpcy >> (5 - k)) & 1) ^ cbp_pred(*left, *top, *diag);
    blk[k].coded = static_cast<int16_t>(coded);  // read by the next block's prediction
    cbp |= coded << (5 - k);
    if (!decode_block(h, mb, k, coded, *top, *left, *diag, &blk[k])) return -1;
  }
  svdt_pred cb, cr;
  int coded_u = (cbpcy >> 1) & 1, coded_v = cbpcy & 1;
  if (!decode_block(h, mb, 4, coded_u, s->top_u[c + 1], s->left_u, s->diag_u, &cb)) return -1;
  if (!decode_block(h, mb, 5, coded_v, s->top_v[c + 1], s->left_v, s->diag_v, &cr)) return -1;
  cbp |= coded_u << 1 | coded_v;
  svdt_acdc_update(s, c, blk, cb, cr);
  mb->cbp = static_cast<uint8_t>(cbp);
  h->mb_flags[mb->index] |=
      SVC1_MB_SAMPLES | SVC1_MB_INTRA | (static_cast<uint32_t>(cbp) << SVC1_MB_CBP_SHIFT);
  h->mb_cbp[mb->index] = static_cast<uint8_t>(cbp);
  h->mb_quant[mb->index][0] = static_cast<uint8_t>(mb->pquant);
  h->mb_quant[mb->index][1] = static_cast<uint8_t>(mb->qs);
  return b->over ? -1 : 0;
}

// The dequantisation of whole macroblocks of levels; the parse above gives
// the same values block by block as it places them.
void svc1td_dq_mb(int16_t (*coef)[64], int pquant, int mask, int halfqp, int uniform, int dc_step) {
  const int scale = 2 * pquant + halfqp;
  for (int k = 0; k < 6; ++k) {
    if (!(mask & (0x20 >> k))) continue;
    int16_t *c = coef[k];
    c[0] = static_cast<int16_t>(c[0] * dc_step);
    for (int i = 1; i < 64; ++i) {
      int v = c[i];
      if (v == 0) continue;
      int q = v * scale;
      if (!uniform) q += v > 0 ? pquant : -pquant;
      c[i] = static_cast<int16_t>(q);
    }
  }
}
