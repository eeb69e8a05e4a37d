// The deblocking filter over a finished picture: horizontal edges of the
// whole frame, then vertical edges, with each macroblock's QUANT.
#include "s263t_tables.h"
#include "s263td_int.h"

namespace {

// Smooths block edges of a decoded frame in place, working on four samples across each edge.
// s263td_deblock runs two passes over the macroblocks, and the second reads samples the first has
// already changed, so the passes can't be merged or swapped without changing the output. It reads
// QUANT from the handle's macroblock words and packs two values into a pair, which s263t_filt_hor
// and s263t_filt_ver split between the macroblock's outer and inner edge.
inline uint8_t clip255(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// n edge positions: samples a, b before the edge and c, d after it, `across`
// apart; consecutive positions `along` apart. Divisions truncate toward
// zero.
void filter(uint8_t *p, int across, int along, int n, int quant) {
  // Zero marks an edge to leave alone, such as the picture border, where a and b would lie outside
  // the plane.
  if (quant == 0) return;
  int strength = s263t_tbl_df_st[quant & 31];
  for (int i = 0; i < n; ++i, p += along) {
    int a = p[-2 * across], b = p[-across], c = p[0], d = p[across];
    int t = (a - 4 * b + 4 * c - d) / 8;
    int at = t < 0 ? -t : t;
    int ramp = 2 * (at - strength);
    // The correction grows with the step up to strength, then shrinks to nothing at twice
    // strength, so strong picture detail survives. With samples 100, 100, 120, 120 and strength 5:
    // t is 7, ramp 4, m 3, giving 101, 103, 117, 119.
    int m = at - (ramp > 0 ? ramp : 0);
    if (m <= 0) continue;
    int t1 = t < 0 ? -m : m;
    p[-across] = clip255(b + t1);
    p[0] = clip255(c - t1);
    int lim = m >> 1;
    int t2 = (a - d) / 4;
    t2 = t2 < -lim ? -lim : t2 > lim ? lim : t2;
    // No clipping is needed: t2 is at most a quarter of a - d, so both results stay between a and
    // d.
    p[-2 * across] = static_cast<uint8_t>(a - t2);
    p[across] = static_cast<uint8_t>(d + t2);
  }
}

}  // namespace

void s263t_filt_hor(uint8_t *p, uint16_t quant_pair, int pitch, int luma) {
  if (!luma) {
    filter(p, pitch, 1, 8, quant_pair & 0xFF);
    return;
  }
  filter(p, pitch, 1, 16, quant_pair & 0xFF);
  filter(p + 8 * pitch, pitch, 1, 16, quant_pair >> 8);
}

void s263t_filt_ver(uint8_t *p, uint16_t quant_pair, int pitch, int luma) {
  if (!luma) {
    filter(p, 1, pitch, 8, quant_pair & 0xFF);
    return;
  }
  filter(p, 1, pitch, 16, quant_pair & 0xFF);
  filter(p + 8, 1, pitch, 16, quant_pair >> 8);
}

void s263td_deblock(s263td *h) {
  const sthmbc_frmbuf *f = &h->frame;
  int py = f->luma_pitch, pc = f->chroma_pitch;
  bool mq = (h->opt & S263_OPT_MQ) != 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int r = 0; r < h->alloc_h; ++r) {
      for (int c = 0; c < h->alloc_w; ++c) {
        int q = (h->mbw[r * h->alloc_w + c] >> S263_MBW_QUANT_SHIFT) & 31;
        int qc = mq ? s263t_tbl_mq_qp_chroma[q] : q;
        uint8_t *y = f->y + 16 * r * py + 16 * c;
        int co = 8 * r * pc + 8 * c;
        bool edge = pass == 0 ? r > 0 : c > 0;
        // The low byte serves the outer edge, the high byte the edge 8 samples further in.
        uint16_t pair = static_cast<uint16_t>((edge ? q : 0) | (q << 8));
        if (pass == 0) {
          s263t_filt_hor(y, pair, py, 1);
          if (edge) {
            s263t_filt_hor(f->u + co, static_cast<uint16_t>(qc), pc, 0);
            s263t_filt_hor(f->v + co, static_cast<uint16_t>(qc), pc, 0);
          }
        } else {
          s263t_filt_ver(y, pair, py, 1);
          if (edge) {
            s263t_filt_ver(f->u + co, static_cast<uint16_t>(qc), pc, 0);
            s263t_filt_ver(f->v + co, static_cast<uint16_t>(qc), pc, 0);
          }
        }
      }
    }
  }
}
