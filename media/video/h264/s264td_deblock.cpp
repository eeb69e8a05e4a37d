// In-loop deblocking of an intra picture, run once over the whole picture:
// bS 4 on macroblock edges, 3 inside; each macroblock with the controls of
// its own slice.
#include <string.h>

#include "s264t_tables.h"
#include "s264td_int.h"

#define S264TD_DF_INLINE inline __attribute__((always_inline))

namespace {

// 1 when |d| < lim (lim >= 1), else 0, by one unsigned compare: d + lim - 1
// lies in 0 .. 2 lim - 2 exactly then.
inline int below(int d, int lim) {
  return static_cast<unsigned>(d + lim - 1) < static_cast<unsigned>(2 * lim - 1);
}
inline uint8_t clip1(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}
inline int clip3(int lo, int hi, int v) {
  return v < lo ? lo : v > hi ? hi : v;
}

struct params {
  int alpha, beta, tc0;
};

params derive(int qp_p, int qp_q, int off_a, int off_b, int bs) {
  int av = (qp_p + qp_q + 1) >> 1;
  int ia = av + off_a + 14, ib = av + off_b + 14;
  params p;
  p.alpha = s264t_tbl_df_alpha_w_clip51[ia];
  p.beta = s264t_tbl_df_beta_w_clip51[ib];
  p.tc0 = s264t_tbl_df_tc0_w_clip51[5 * ia + bs];
  return p;
}

// All-ones when c holds, else zero: edges of a noisy picture pass or fail
// the sample tests at random, so the filters select with masks, not jumps.
inline int mask(bool c) {
  return -static_cast<int>(c);
}

// A 4-byte aligned word of the picture, in memory order (only compared).
inline uint32_t word(const uint8_t *p) {
  uint32_t v;
  memcpy(&v, __builtin_assume_aligned(p, 4), 4);
  return v;
}

// Lines whose samples on both sides of the edge are all equal come out of
// every filter unchanged: flat areas skip the filter. Across a horizontal
// edge, four columns at once: rows -n .. n-1 equal word by word. Across a
// vertical edge, one line: its eight samples around the edge equal.
inline bool flat_cols(const uint8_t *q, int pitch, int n) {
  uint32_t w = word(q);
  for (int r = -n; r < n; ++r)
    if (word(q + r * pitch) != w) return false;
  return true;
}
inline bool flat_line(const uint8_t *q) {
  uint32_t w = word(q);
  return word(q - 4) == w && ((w >> 8) | (w << 24)) == w;
}

// One line of a luma edge. BS4: the macroblock edge's strong filter; else
// the normal filter of bS 3.
template <bool BS4>
S264TD_DF_INLINE void line_luma(uint8_t *q, int across, int alpha, int beta, int tc0) {
  int p0 = q[-across], q0 = q[0], p1 = q[-2 * across], q1 = q[across];
  int d0 = p0 - q0;
  // The three sample tests at once, without a jump between them.
  int on = mask(below(d0, alpha) & below(p1 - p0, beta) & below(q1 - q0, beta));
  if (BS4 && !on) return;
  int p2 = q[-3 * across], q2 = q[2 * across];
  int ap = mask(below(p2 - p0, beta)) & on, aq = mask(below(q2 - q0, beta)) & on;
  if (!BS4) {
    // Noisy pictures pass these tests at random: masks, not jumps.
    int tc = tc0 - ap - aq;
    int d = clip3(-tc, tc, (((q0 - p0) << 2) + (p1 - q1) + 4) >> 3) & on;
    q[-across] = clip1(p0 + d);
    q[0] = clip1(q0 - d);
    int avg = (p0 + q0 + 1) >> 1;
    q[-2 * across] =
        static_cast<uint8_t>(p1 + (clip3(-tc0, tc0, (p2 + avg - (p1 << 1)) >> 1) & ap));
    q[across] = static_cast<uint8_t>(q1 + (clip3(-tc0, tc0, (q2 + avg - (q1 << 1)) >> 1) & aq));
    return;
  }
  bool strong = below(d0, (alpha >> 2) + 2);
  if (ap && strong) {
    int p3 = q[-4 * across];
    q[-across] = static_cast<uint8_t>((p2 + 2 * p1 + 2 * p0 + 2 * q0 + q1 + 4) >> 3);
    q[-2 * across] = static_cast<uint8_t>((p2 + p1 + p0 + q0 + 2) >> 2);
    q[-3 * across] = static_cast<uint8_t>((2 * p3 + 3 * p2 + p1 + p0 + q0 + 4) >> 3);
  } else {
    q[-across] = static_cast<uint8_t>((2 * p1 + p0 + q1 + 2) >> 2);
  }
  if (aq && strong) {
    int q3 = q[3 * across];
    q[0] = static_cast<uint8_t>((p1 + 2 * p0 + 2 * q0 + 2 * q1 + q2 + 4) >> 3);
    q[across] = static_cast<uint8_t>((p0 + q0 + q1 + q2 + 2) >> 2);
    q[2 * across] = static_cast<uint8_t>((2 * q3 + 3 * q2 + q1 + q0 + p0 + 4) >> 3);
  } else {
    q[0] = static_cast<uint8_t>((2 * q1 + q0 + p1 + 2) >> 2);
  }
}

// One luma edge of 16 lines. Vertical edges (V true) step one byte from q0
// to q1 and a pitch to the next line; horizontal ones the other way round.
template <bool V, bool BS4>
void filt_luma(uint8_t *q, int pitch, const params &pr) {
  const int across = V ? 1 : pitch;
  for (int seg = 0; seg < 4; ++seg) {
    if (V) {
      for (int l = 0; l < 4; ++l, q += pitch)
        if (!flat_line(q)) line_luma<BS4>(q, across, pr.alpha, pr.beta, pr.tc0);
    } else {
      if (!flat_cols(q, pitch, BS4 ? 4 : 3))
        for (int l = 0; l < 4; ++l) line_luma<BS4>(q + l, across, pr.alpha, pr.beta, pr.tc0);
      q += 4;
    }
  }
}

// One line of a chroma edge.
template <bool BS4>
S264TD_DF_INLINE void line_chroma(uint8_t *q, int across, int alpha, int beta, int tc) {
  int p0 = q[-across], q0 = q[0], p1 = q[-2 * across], q1 = q[across];
  int on = mask(below(p0 - q0, alpha) & below(p1 - p0, beta) & below(q1 - q0, beta));
  if (BS4) {
    q[-across] = static_cast<uint8_t>(p0 + ((((2 * p1 + p0 + q1 + 2) >> 2) - p0) & on));
    q[0] = static_cast<uint8_t>(q0 + ((((2 * q1 + q0 + p1 + 2) >> 2) - q0) & on));
  } else {
    int d = clip3(-tc, tc, (((q0 - p0) << 2) + (p1 - q1) + 4) >> 3) & on;
    q[-across] = clip1(p0 + d);
    q[0] = clip1(q0 - d);
  }
}

// One chroma edge of 8 lines.
template <bool V, bool BS4>
void filt_chroma(uint8_t *q, int pitch, const params &pr) {
  const int across = V ? 1 : pitch, tc = pr.tc0 + 1;
  for (int seg = 0; seg < 2; ++seg) {
    if (V) {
      for (int l = 0; l < 4; ++l, q += pitch)
        if (!flat_line(q)) line_chroma<BS4>(q, across, pr.alpha, pr.beta, tc);
    } else {
      if (!flat_cols(q, pitch, 2))
        for (int l = 0; l < 4; ++l) line_chroma<BS4>(q + l, across, pr.alpha, pr.beta, tc);
      q += 4;
    }
  }
}

// All edges of one direction of a macroblock (V: the vertical edges). nb is
// the neighbour across edge 0, or null when that edge is not filtered.
template <bool V>
void mb_dir(const s264td *h, const s264td_mbinfo *cur, const s264td_mbinfo *nb, int mx, int my) {
  int py = h->pic.pitch_y, pc = h->pic.pitch_c;
  uint8_t *y = h->pic.y + 16 * my * py + 16 * mx;
  int step_y = V ? 4 : 4 * py;
  bool t8 = cur->kind == S264_I8x8;
  params inner = derive(cur->qp, cur->qp, cur->df_a, cur->df_b, 3);
  for (int e = 0; e < 4; ++e) {
    if (e == 0 && nb == nullptr) continue;
    if (t8 && (e & 1)) continue;
    params pr = e == 0 ? derive(nb->qp, cur->qp, cur->df_a, cur->df_b, 4) : inner;
    if (pr.alpha == 0 || pr.beta == 0) continue;
    if (e == 0)
      filt_luma<V, true>(y, py, pr);
    else
      filt_luma<V, false>(y + e * step_y, py, pr);
  }
  for (int p = 0; p < 2; ++p) {
    uint8_t *c = (p ? h->pic.v : h->pic.u) + 8 * my * pc + 8 * mx;
    int qq = s264td_qpc(cur->qp, cur->cqp[p]);
    for (int e = 0; e < 2; ++e) {
      if (e == 0 && nb == nullptr) continue;
      int bs = e == 0 ? 4 : 3;
      int qpp = e == 0 ? s264td_qpc(nb->qp, cur->cqp[p]) : qq;
      params pr = derive(qpp, qq, cur->df_a, cur->df_b, bs);
      if (pr.alpha == 0 || pr.beta == 0) continue;
      if (e == 0)
        filt_chroma<V, true>(c, pc, pr);
      else
        filt_chroma<V, false>(c + (V ? 4 : 4 * pc), pc, pr);
    }
  }
}

}  // namespace

void s264td_deblock(s264td *h) {
  int w = h->width_mbs;
  for (int addr = 0; addr < h->mb_count; ++addr) {
    const s264td_mbinfo *cur = &h->mbinfo[addr];
    if (cur->df_idc == 1) continue;
    int mx = addr % w, my = addr / w;
    const s264td_mbinfo *left = mx > 0 ? &h->mbinfo[addr - 1] : nullptr;
    const s264td_mbinfo *up = my > 0 ? &h->mbinfo[addr - w] : nullptr;
    if (cur->df_idc == 2) {
      if (left != nullptr && left->slice != cur->slice) left = nullptr;
      if (up != nullptr && up->slice != cur->slice) up = nullptr;
    }
    mb_dir<true>(h, cur, left, mx, my);
    mb_dir<false>(h, cur, up, mx, my);
  }
}
