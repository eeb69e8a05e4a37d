// The DivX 3 and WMV7 intra macroblock layer: the pattern code with its
// prediction map, DC differentials and prediction, AC coefficients with the
// level, run and fixed escapes, AC prediction and dequantisation; and the
// prediction store.
#include <stdlib.h>
#include <string.h>

#include "mem.h"
#include "sdwt_tables.h"
#include "sdwtd_int.h"
#include "svdt/svdt_idct.h"

namespace {

// A level of 0 (from the fixed escape) becomes +r in WMV7, -r in WMV8.
inline int16_t dq_wmv(int level, int q2, int r, bool wmv8) {
  bool up = level > 0 || (level == 0 && !wmv8);
  return static_cast<int16_t>(up ? q2 * level + r : q2 * level - r);
}

// One AC event of set s: false on a code that is no code.
inline bool read_event(sdwtd *h, int s, int *run, int *level, int *last) {
  svdt_cbits *b = &h->br;
  int idx = svdt_cbits_vlc(b, sdwt_vlc_ac[s]);
  if (idx < 0) return false;
  const int esc = sdwt_tbl_ac_esc[s];
  int sign;
  if (idx != esc) {
    uint16_t sym = sdwt_tbl_ac_sym[s][idx];
    *last = sym >> 15;
    *run = (sym >> 8) & 0x7F;
    *level = sym & 0xFF;
    sign = static_cast<int>(svdt_cbits_read1(b));
  } else if (svdt_cbits_read1(b)) {
    // Level escape: the level grows by the largest level of this run.
    idx = svdt_cbits_vlc(b, sdwt_vlc_ac[s]);
    if (idx < 0 || idx == esc) return false;
    uint16_t sym = sdwt_tbl_ac_sym[s][idx];
    *last = sym >> 15;
    *run = (sym >> 8) & 0x7F;
    if (*run >= sdwt_tbl_ac_max_n[s][*last]) return false;
    *level = (sym & 0xFF) + sdwt_tbl_ac_max[s][*last][*run];
    sign = static_cast<int>(svdt_cbits_read1(b));
  } else if (svdt_cbits_read1(b)) {
    // Run escape: the run grows by the largest run of this level (and one
    // more in WMV7), luma and chroma alike.
    idx = svdt_cbits_vlc(b, sdwt_vlc_ac[s]);
    if (idx < 0 || idx == esc) return false;
    uint16_t sym = sdwt_tbl_ac_sym[s][idx];
    *last = sym >> 15;
    *level = sym & 0xFF;
    int t = 2 + *last;
    if (*level - 1 >= sdwt_tbl_ac_max_n[s][t]) return false;
    *run = ((sym >> 8) & 0x7F) + sdwt_tbl_ac_max[s][t][*level - 1] + (h->wmv ? 1 : 0);
    sign = static_cast<int>(svdt_cbits_read1(b));
  } else if (!h->wmv) {
    // Fixed escape: last, 6-bit run, 8-bit two's complement level.
    *last = static_cast<int>(svdt_cbits_read1(b));
    *run = static_cast<int>(svdt_cbits_read(b, 6));
    *level = static_cast<int8_t>(static_cast<uint8_t>(svdt_cbits_read(b, 8)));
    return true;
  } else {
    *last = static_cast<int>(svdt_cbits_read1(b));
    if (h->esc_armed) {
      if (h->quant <= 7) {
        int n = static_cast<int>(svdt_cbits_read(b, 3));
        h->esc_level = n != 0 ? n : 8 + static_cast<int>(svdt_cbits_read1(b));
      } else {
        int n = 0;
        while (n < 6 && svdt_cbits_read1(b) == 0) ++n;
        h->esc_level = 2 + n;
      }
      h->esc_run = 3 + static_cast<int>(svdt_cbits_read(b, 2));
      h->esc_armed = 0;
    }
    *run = static_cast<int>(svdt_cbits_read(b, h->esc_run));
    sign = static_cast<int>(svdt_cbits_read1(b));
    *level = static_cast<int>(svdt_cbits_read(b, h->esc_level));
  }
  if (sign) *level = -*level;
  return true;
}

// Block k: DC with its prediction, AC levels, AC prediction; saves the
// block's levels for its neighbours and leaves it dequantised (DivX 3's
// dequantisation after the parse and WMV's during it give the same values).
inline bool decode_block(sdwtd *h, svdt_mb *mb, int k, int coded, int acpred, int set,
                         const svdt_pred &top, const svdt_pred &left, const svdt_pred &diag,
                         svdt_pred *save) {
  svdt_cbits *b = &h->br;
  int16_t *blk = mb->coef + s263t_tbl_blk_off_pel[k];
  const bool luma = k < 4;
  int diff = svdt_cbits_vlc(b, sdwt_vlc_dc[(luma ? 0 : 2) + h->dc_table]);
  if (diff < 0) return false;
  if (diff == 119) diff = static_cast<int>(svdt_cbits_read(b, 8));
  if (diff != 0 && svdt_cbits_read1(b)) diff = -diff;
  int dl = abs(diag.dc - left.dc), du = abs(diag.dc - top.dc);
  // DivX 3 gives a tie to the block above, WMV7 to the block on the left.
  bool from_top = h->wmv ? dl < du : dl <= du;
  int dc = diff + (from_top ? top.dc : left.dc);
  blk[0] = static_cast<int16_t>(dc * (luma ? h->dc_scale_y : h->dc_scale_c));
  const uint8_t(*scans)[64] = h->wmv ? swmv7t_tbl_scan : sdiv3t_tbl_scan;
  const uint8_t *scan = scans[acpred ? (from_top ? 2 : 1) : 0];
  const int q2 = 2 * h->quant, r = (h->quant & 1) ? h->quant : h->quant - 1;
  bool ac = false;
  if (coded) {
    int pos = 1, last = 0;
    while (!last) {
      int run, level;
      if (!read_event(h, set, &run, &level, &last)) return false;
      pos += run;
      if (pos > 63) return false;
      int at = scan[pos];
      // Off the first row and column the level is final: dequantised here
      // (a level of 0 stays 0 in DivX 3).
      bool edge = at < 8 || (at & 15) == 0;
      int16_t v = static_cast<int16_t>(level);
      if (!edge && (h->wmv || level != 0)) v = dq_wmv(level, q2, r, h->wmv8);
      blk[at] = v;
      ac |= v != 0;
      ++pos;
    }
  }
  if (acpred) {
    if (from_top) {
      for (int i = 1; i < 8; ++i) blk[i] = static_cast<int16_t>(blk[i] + top.row[i - 1]);
    } else {
      for (int i = 1; i < 8; ++i) blk[16 * i] = static_cast<int16_t>(blk[16 * i] + left.col[i - 1]);
    }
  }
  save->dc = static_cast<int16_t>(dc);
  for (int i = 1; i < 8; ++i) {
    save->row[i - 1] = blk[i];
    save->col[i - 1] = blk[16 * i];
  }
  for (int i = 1; i < 8; ++i) {
    if (blk[i] != 0) {
      blk[i] = dq_wmv(blk[i], q2, r, false);
      ac = true;
    }
    if (blk[16 * i] != 0) {
      blk[16 * i] = dq_wmv(blk[16 * i], q2, r, false);
      ac = true;
    }
  }
  mb->dc_only[k] = !ac;
  return true;
}

}  // namespace

int sdwtd_vld_mb(sdwtd *h, svdt_mb *mb) {
  svdt_cbits *b = &h->br;
  if (h->ptype != 0) return -1;  // only intra macroblocks
  int t = svdt_cbits_vlc(b, sdwt_vlc_cbp);
  if (t < 0) return -1;
  // Luma bits are predicted from the final patterns of the neighbours.
  const int stride = h->mb_cols + 1;
  const uint16_t *map = h->cbp_map + (mb->mb_y + 1) * stride + (mb->mb_x + 1);
  int left = map[-1], up = map[-stride], ul = map[-stride - 1];
  auto bit = [](int pattern, int blk) { return (pattern >> (5 - blk)) & 1; };
  int b0 = bit(t, 0) ^ (bit(ul, 3) == bit(up, 2) ? bit(left, 1) : bit(up, 2));
  int b1 = bit(t, 1) ^ (bit(up, 2) == bit(up, 3) ? b0 : bit(up, 3));
  int b2 = bit(t, 2) ^ (bit(left, 1) == b0 ? bit(left, 3) : b0);
  int b3 = bit(t, 3) ^ (b0 == b1 ? b2 : b1);
  int cbp = b0 << 5 | b1 << 4 | b2 << 3 | b3 << 2 | (t & 3);
  const_cast<uint16_t *>(map)[0] = static_cast<uint16_t>(cbp);
  mb->cbp = cbp;
  mb->type = 0;
  int acpred = static_cast<int>(svdt_cbits_read1(b));
  int set_y = h->set_y, set_c = h->set_c;
  if (h->wmv && h->head.per_mb_table) {
    int own = 0;
    if (cbp != 0) own = svdt_cbits_read1(b) == 0 ? 0 : 1 + static_cast<int>(svdt_cbits_read1(b));
    set_y = set_c = own;
  }
  memset(mb->coef, 0, sizeof mb->coef);
  svdt_acdc *s = &h->acdc;
  const int c = mb->mb_x;
  svdt_pred blk[4];
  for (int k = 0; k < 4; ++k) {
    const svdt_pred *top, *left, *diag;
    svdt_acdc_luma(s, c, k, blk, &top, &left, &diag);
    if (!decode_block(h, mb, k, bit(cbp, k), acpred, set_y, *top, *left, *diag, &blk[k])) return -1;
  }
  svdt_pred cb, cr;
  if (!decode_block(h, mb, 4, bit(cbp, 4), acpred, 3 + set_c, s->top_u[c + 1], s->left_u, s->diag_u,
                    &cb) ||
      !decode_block(h, mb, 5, bit(cbp, 5), acpred, 3 + set_c, s->top_v[c + 1], s->left_v, s->diag_v,
                    &cr))
    return -1;
  svdt_acdc_update(s, c, blk, cb, cr);
  return 0;
}

// Every non-zero coefficient but the DC: sign x (2q |level| + r), r = q
// when q is odd, q - 1 when even. (The parse dequantises as it goes; this
// is the same step over a macroblock of levels.)
void sdiv3t_dq_mb(int16_t *coef, int quant) {
  const int q2 = 2 * quant, r = (quant & 1) ? quant : quant - 1;
  for (int k = 0; k < 6; ++k) {
    int16_t *blk = coef + s263t_tbl_blk_off_pel[k];
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        if (x == 0 && y == 0) continue;
        int v = blk[16 * y + x];
        if (v == 0) continue;
        blk[16 * y + x] = static_cast<int16_t>(v > 0 ? q2 * v + r : q2 * v - r);
      }
    }
  }
}
