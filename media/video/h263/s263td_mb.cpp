// Intra macroblocks of H.263 and Sorenson pictures: MCBPC, INTRA_MODE,
// CBPY, DQUANT, INTRADC and the TCOEF events with their escapes, each
// coefficient dequantised into the work block as it is read.
#include <string.h>

#include "s263t_tables.h"
#include "s263td_int.h"
#include "svdt/svdt_idct.h"
#include "svdt/svdt_tcoef.h"

namespace {

inline int clamp(int v, int lo, int hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

const uint8_t *const kScan[4] = {s263t_tbl_scan_zig, s263t_tbl_scan_zig, s263t_tbl_scan_hor,
                                 s263t_tbl_scan_ver};

// The new QUANT of an INTRA+Q macroblock.
int dquant(svdt_bits *bs, int q, bool mq) {
  if (!mq) return clamp(q + s263t_tbl_dquant[svdt_bits_read(bs, 2)], 1, 31);
  if (svdt_bits_read1(bs))
    return clamp(q + s263t_tbl_mq_dquant[q + 32 * svdt_bits_read1(bs)], 1, 31);
  return clamp(static_cast<int>(svdt_bits_read(bs, 5)), 1, 31);
}

enum Escape { ESC_PLAIN, ESC_SORENSON };

// The fields after an escape code: LAST, RUN and the signed LEVEL.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
svdt_tcoef_ev
escape(svdt_bits *bs, Escape esc, bool mq) {
  svdt_tcoef_ev ev;
  if (esc == ESC_SORENSON) {
    uint32_t v = svdt_bits_read(bs, 8);  // format, LAST, RUN
    ev.last = (v >> 6) & 1;
    ev.run = v & 63;
    ev.level = svdt_bits_read_signed(bs, (v & 0x80) ? 11 : 7);
    return ev;
  }
  uint32_t v = svdt_bits_read(bs, 7);
  ev.last = v >> 6;
  ev.run = v & 63;
  int l = svdt_bits_read_signed(bs, 8);
  if (l == -128 && mq) {
    int lo = static_cast<int>(svdt_bits_read(bs, 5));
    l = lo | (svdt_bits_read_signed(bs, 6) * 32);
  }
  ev.level = l;
  return ev;
}

// The TCOEF events of one block from position p, dequantised with q
// (Aic: 2q|L|, else q(2|L| + 1) less 1 for an even q) to the scan's
// positions: 0, or -1. Regular codes carry |LEVEL| of at most 31, whose
// values need no clamping.
template <bool Aic>
int tcoef(svdt_bits *bs, const uint16_t *tab, Escape esc, bool mq, int q, int p,
          const uint8_t *scan, int16_t *blk, int *count, uint8_t *rows) {
  const int q2 = 2 * q, qadd = Aic ? 0 : (q - 1) | 1;
  int n = *count;
  unsigned rw = *rows;
  svdt_bits r = *bs;  // in locals while the events are read
  int result = 0;
  for (;;) {
    svdt_tcoef_ev ev;
    const uint32_t e = svdt_tcoef_next(&r, tab, &ev);
    int v;
    if ((e & 31) != 0) {
      const int32_t sign = ev.level >> 31;
      v = ((q2 * static_cast<int>(e & 31) + qadd) ^ sign) - sign;
    } else {
      if (e == 0) {
        result = -1;
        break;
      }
      *bs = r;
      ev = escape(bs, esc, mq);
      r = *bs;
      int mag = ev.level < 0 ? -ev.level : ev.level;
      v = mag == 0 ? 0 : q2 * mag + qadd;
      v = clamp(ev.level < 0 ? -v : v, -2048, 2047);
    }
    const int last = ev.last, run = ev.run;
    p += run;
    if (p > 63) {
      result = -1;
      break;
    }
    const int at = scan[p];
    blk[at] = static_cast<int16_t>(v);
    rw |= 1u << (at >> 4);
    ++n;
    ++p;
    if (last) break;
  }
  *bs = r;
  *count = n;
  *rows = static_cast<uint8_t>(rw);
  return result;
}

}  // namespace

int s263td_vld_mb(s263td *h, s263td_mb *mb) {
  svdt_bits *bs = &h->bs;
  uint32_t *w = &h->mbw[h->mb_index];
  *w = (*w & ~S263_MBW_SEG) | (h->seg & S263_MBW_SEG);
  uint32_t v;
  while ((v = svdt_bits_peek(bs, 9)) == 1) svdt_bits_skip(bs, 9);
  if (v < 8) return -1;
  uint32_t e = s263t_tbl_mcbpc_intra[v];
  if (e == 0) return -1;
  svdt_bits_skip(bs, static_cast<int>(e >> 4));
  int type = 3 + static_cast<int>((e >> 2) & 3);
  int cbpc = e & 3;
  bool aic = (h->opt & S263_OPT_AIC) != 0;
  bool mq = (h->opt & S263_OPT_MQ) != 0;
  int mode = 0;
  if (aic && svdt_bits_read1(bs)) mode = 2 + static_cast<int>(svdt_bits_read1(bs));
  v = svdt_bits_peek(bs, 6);
  if (v < 2) return -1;
  e = s263t_tbl_cbpy[v];
  if (e == 0) return -1;
  svdt_bits_skip(bs, static_cast<int>(e >> 4));
  int cbp = cbpc | ((e & 15) << 2);
  int q = h->quant;
  if (type == 4) {
    q = dquant(bs, q, mq);
    h->quant = static_cast<uint8_t>(q);
  }
  *w = (*w & ~(31u << S263_MBW_QUANT_SHIFT)) | (static_cast<uint32_t>(q) << S263_MBW_QUANT_SHIFT);
  // Neighbours in the picture and in the same GOB or slice.
  uint8_t seg = static_cast<uint8_t>(*w & S263_MBW_SEG);
  int avail = 0;
  if (h->mb_y > 0) {
    uint32_t up = w[-h->alloc_w];
    if ((up & S263_MBW_SEG) == seg && (up & S263_MBW_INTRA)) avail |= S263_AV_UP;
  }
  if (h->mb_x > 0) {
    uint32_t left = w[-1];
    if ((left & S263_MBW_SEG) == seg && (left & S263_MBW_INTRA)) avail |= S263_AV_LEFT;
  }
  mb->avail = static_cast<uint8_t>(avail);
  mb->intra_mode = static_cast<uint8_t>(mode);
  mb->m.type = type;
  mb->m.cbp = cbp;
  mb->m.quant = q;
  // The coefficient array is all zero here: the transform leaves it so.

  const uint16_t *tab = aic ? s263t_tbl_tcoef_aic : s263t_tbl_tcoef;
  Escape esc = h->pic_sorenson && !aic ? ESC_SORENSON : ESC_PLAIN;
  const uint8_t *scan = kScan[aic ? mode : 0];
  int qc = mq ? s263t_tbl_mq_qp_chroma[q] : q;
  for (int i = 0; i < 6; ++i) {
    int16_t *blk = mb->m.coef + s263t_tbl_blk_off_pel[i];
    int bq = i < 4 ? q : qc;
    int count = 0, p = 0;
    // Row 0 holds the DC, coded or predicted.
    mb->rows[i] = 1;
    if (!aic) {
      uint32_t dc = svdt_bits_read(bs, 8);
      blk[0] = static_cast<int16_t>(8 * (dc == 255 ? 128 : dc));
      count = 1;
      p = 1;
    }
    if ((cbp >> (5 - i)) & 1) {
      int r = aic ? tcoef<true>(bs, tab, esc, mq, bq, p, scan, blk, &count, &mb->rows[i])
                  : tcoef<false>(bs, tab, esc, mq, bq, p, scan, blk, &count, &mb->rows[i]);
      if (r < 0) return -1;
    }
    mb->m.count[i] = static_cast<uint8_t>(count);
    mb->m.dc_only[i] = !aic && count == 1;
  }
  return 0;
}
