// Intra prediction of luma (4x4, 8x8, 16x16) and chroma from the picture's
// reconstructed samples, with the residual added block by block.
#include <string.h>

#include "s264td_mb.h"

namespace {

// Needed for the plane modes, whose gradients can leave 0..255; the averaging modes cannot and
// simply cast.
inline uint8_t clip1(int32_t v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Edge samples of an n x n block: t[0..n-1] the left column bottom-up,
// t[n] the above-left sample, t[n+1..] the row above (2n samples).
// P(x, -1) = t[n + 1 + x], P(-1, y) = t[n - 1 - y].
template <int N>
struct edge {
  // One continuous run from bottom left over the corner to top right, so a filter can cross the
  // corner without a special case. For N = 4: t[0..3] left, t[4] corner, t[5..12] above.
  int32_t t[3 * N + 1];
  int32_t up(int x) const { return t[N + 1 + x]; }
  int32_t left(int y) const { return t[N - 1 - y]; }
  int32_t p(int x, int y) const { return y < 0 ? t[N + 1 + x] : t[N - 1 - y]; }
};

template <int N, class F>
inline void fill(uint8_t *d, int pitch, F f) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) d[y * pitch + x] = static_cast<uint8_t>(f(x, y));
}

inline int32_t tap3(int32_t a, int32_t b, int32_t c) {
  return (a + 2 * b + c + 2) >> 2;
}
inline int32_t tap2(int32_t a, int32_t b) {
  return (a + b + 1) >> 1;
}

// Works from the edge copy e, not from the picture, so writing d cannot disturb its own input.
// has_up and has_left matter to mode 2 alone; the other modes use whatever edge4 or edge8 put in
// place of missing samples.
template <int N>
void pred_nxn(uint8_t *d, int pitch, int mode, const edge<N> &e, bool has_up, bool has_left) {
  const int sp = 2 * N - 3;  // the zHU of the last filtered sample
  switch (mode) {
    case 0:
      fill<N>(d, pitch, [&](int x, int) { return e.up(x); });
      return;
    case 1:
      fill<N>(d, pitch, [&](int, int y) { return e.left(y); });
      return;
    case 2: {
      int32_t s = 0, v = 128;
      // Log2 of N. With both sides there are 2N samples, hence one more bit of shift; with
      // neither, v stays at mid-grey 128.
      const int sh = N == 4 ? 2 : 3;
      if (has_up && has_left) {
        for (int i = 0; i < N; ++i) s += e.up(i) + e.left(i);
        v = (s + N) >> (sh + 1);
      } else if (has_left) {
        for (int i = 0; i < N; ++i) s += e.left(i);
        v = (s + N / 2) >> sh;
      } else if (has_up) {
        for (int i = 0; i < N; ++i) s += e.up(i);
        v = (s + N / 2) >> sh;
      }
      fill<N>(d, pitch, [&](int, int) { return v; });
      return;
    }
    case 3: {
      // Down left: row y is g[y .. y + N - 1].
      uint8_t g[2 * N - 1];
      for (int i = 0; i < 2 * N - 2; ++i)
        g[i] = static_cast<uint8_t>(tap3(e.up(i), e.up(i + 1), e.up(i + 2)));
      // The row above ends at sample 2N - 1, so the last tap counts that sample three times
      // instead of reading past it.
      g[2 * N - 2] = static_cast<uint8_t>((e.up(2 * N - 2) + 3 * e.up(2 * N - 1) + 2) >> 2);
      for (int y = 0; y < N; ++y) memcpy(d + y * pitch, g + y, N);
      return;
    }
    case 4: {
      // Down right: the edge filtered, row y is f[N - y .. 2N - 1 - y].
      uint8_t f[2 * N];
      // f[N] is centred on the corner sample and starts row 0; the rows below start one entry
      // further left. The lowest entry read is f[1], so f[0] may stay unset.
      for (int k = 1; k < 2 * N; ++k)
        f[k] = static_cast<uint8_t>(tap3(e.t[k - 1], e.t[k], e.t[k + 1]));
      for (int y = 0; y < N; ++y) memcpy(d + y * pitch, f + N - y, N);
      return;
    }
    case 5:
    case 6: {
      // Vertical right and horizontal down: every sample is a two- or
      // three-tap average of the edge, so both rows of averages are made
      // once and each sample picks its entry (zVR = 2x - y, zHD = 2y - x).
      uint8_t f2[2 * N], f3[3 * N];
      for (int k = 0; k < 2 * N; ++k) f2[k] = static_cast<uint8_t>(tap2(e.t[k], e.t[k + 1]));
      for (int k = 1; k < 3 * N; ++k)
        f3[k] = static_cast<uint8_t>(tap3(e.t[k - 1], e.t[k], e.t[k + 1]));
      for (int y = 0; y < N; ++y) {
        uint8_t *row = d + y * pitch;
        for (int x = 0; x < N; ++x) {
          if (mode == 5) {
            int z = 2 * x - y, k = N + x - (y >> 1);
            // Even z from 0 up takes the two-tap row and odd z from -1 up the three-tap row; below
            // -1 the sample comes from the left column. For N = 4, x = 0, y = 3: z = -3 picks
            // f3[2], the filter over left samples 0 to 2.
            row[x] = z >= 0 && !(z & 1) ? f2[k] : z >= -1 ? f3[k] : f3[N + 1 + z];
          } else {
            int z = 2 * y - x;
            // The mirror case: here z below -1 runs along the row above. For N = 4, x = 3, y = 0:
            // z = -3 picks f3[6], the filter over upper samples 0 to 2.
            row[x] = z >= 0 && !(z & 1) ? f2[N - 1 - y + (x >> 1)]
                     : z >= -1          ? f3[N - y + (x >> 1)]
                                        : f3[N - 1 - z];
          }
        }
      }
      return;
    }
    case 7: {
      // Vertical left: even rows from the two-tap, odd rows from the
      // three-tap averages of the row above, half a sample on per row pair.
      uint8_t a[N + N / 2], b[N + N / 2];
      // The furthest sample read is up(N + N / 2 + 1), which is up(7) for N = 4 and so still
      // within the 2N stored.
      for (int i = 0; i < N + N / 2; ++i) {
        a[i] = static_cast<uint8_t>(tap2(e.up(i), e.up(i + 1)));
        b[i] = static_cast<uint8_t>(tap3(e.up(i), e.up(i + 1), e.up(i + 2)));
      }
      for (int y = 0; y < N; ++y) memcpy(d + y * pitch, ((y & 1) ? b : a) + (y >> 1), N);
      return;
    }
    default: {
      // Horizontal up: row y is hu[2y .. 2y + N - 1], by zHU = x + 2y.
      uint8_t hu[3 * N - 2];
      for (int z = 0; z < 3 * N - 2; ++z) {
        int i = z >> 1;
        int32_t v;
        // Even z averages two left samples, odd z three. At sp the filter would pass the bottom
        // sample, which therefore weighs three, and beyond sp it is repeated. For N = 4, sp is 5
        // and z = 6 to 9 all give left(3).
        if (z < sp)
          v = (z & 1) ? tap3(e.left(i), e.left(i + 1), e.left(i + 2))
                      : tap2(e.left(i), e.left(i + 1));
        else if (z == sp)
          v = (e.left(N - 2) + 3 * e.left(N - 1) + 2) >> 2;
        else
          v = e.left(N - 1);
        hu[z] = static_cast<uint8_t>(v);
      }
      for (int y = 0; y < N; ++y) memcpy(d + y * pitch, hu + 2 * y, N);
      return;
    }
  }
}

struct blk_av {
  bool up, left, ul, ur;
};

// Reads reconstructed samples, so it has to run after the neighbouring blocks got their residual
// and before this block is predicted. If the row above exists but its right-hand half does not,
// sample 3 is repeated over that half.
void edge4(const uint8_t *d, int pitch, const blk_av &a, edge<4> *e) {
  for (int i = 0; i < 4; ++i) e->t[3 - i] = a.left ? d[i * pitch - 1] : 128;
  e->t[4] = a.ul ? d[-pitch - 1] : 128;
  for (int i = 0; i < 4; ++i) e->t[5 + i] = a.up ? d[-pitch + i] : 128;
  for (int i = 4; i < 8; ++i) e->t[5 + i] = a.up ? (a.ur ? d[-pitch + i] : d[-pitch + 3]) : 128;
}

// Unlike edge4, this smooths the samples with 1-2-1 weights before prediction. It gathers the raw
// values first, because a filtered sample needs its unfiltered neighbours. Entries of a missing
// side are not written, so the caller clears e beforehand.
void edge8(const uint8_t *d, int pitch, const blk_av &a, edge<8> *e) {
  int32_t top[16], left[8], tl = a.ul ? d[-pitch - 1] : 128;
  if (a.up) {
    const uint8_t *t = d - pitch;
    for (int i = 0; i < 8; ++i) top[i] = t[i];
    for (int i = 8; i < 16; ++i) top[i] = a.ur ? t[i] : t[7];
  } else {
    for (int i = 0; i < 16; ++i) top[i] = 128;
  }
  if (a.left) {
    for (int i = 0; i < 8; ++i) left[i] = d[i * pitch - 1];
  } else {
    for (int i = 0; i < 8; ++i) left[i] = 128;
  }
  if (a.up) {
    // With no corner sample, top[0] stands in for it and weighs three; the far end does the same
    // with top[15].
    e->t[9] = a.ul ? (tl + 2 * top[0] + top[1] + 2) >> 2 : (3 * top[0] + top[1] + 2) >> 2;
    for (int x = 1; x < 15; ++x) e->t[9 + x] = (top[x - 1] + 2 * top[x] + top[x + 1] + 2) >> 2;
    e->t[24] = (top[14] + 3 * top[15] + 2) >> 2;
  }
  // The corner is smoothed with whichever neighbours exist; a missing one hands its weight to the
  // corner, and with neither it passes unfiltered.
  if (a.ul) {
    if (a.up && a.left)
      e->t[8] = (top[0] + 2 * tl + left[0] + 2) >> 2;
    else if (a.up)
      e->t[8] = (3 * tl + top[0] + 2) >> 2;
    else if (a.left)
      e->t[8] = (3 * tl + left[0] + 2) >> 2;
    else
      e->t[8] = tl;
  }
  if (a.left) {
    // Stored bottom-up: left[0] lands in t[7], next to the corner, and left[7] in t[0].
    e->t[7] = a.ul ? (tl + 2 * left[0] + left[1] + 2) >> 2 : (3 * left[0] + left[1] + 2) >> 2;
    for (int y = 1; y < 7; ++y) e->t[7 - y] = (left[y - 1] + 2 * left[y] + left[y + 1] + 2) >> 2;
    e->t[0] = (left[6] + 3 * left[7] + 2) >> 2;
  }
}

// Unlike pred_nxn, this reads the neighbours straight from the picture; they lie outside the
// block, so the rows being written do not alter them.
void pred16(uint8_t *d, int pitch, int mode, uint8_t av) {
  bool up = av & S264_AV_B, left = av & S264_AV_A;
  const uint8_t *t = d - pitch;
  switch (mode) {
    case 0:
      for (int y = 0; y < 16; ++y) memcpy(d + y * pitch, t, 16);
      return;
    case 1:
      for (int y = 0; y < 16; ++y) memset(d + y * pitch, d[y * pitch - 1], 16);
      return;
    case 2: {
      int32_t s = 0, v = 128;
      // Averages 32 samples, or 16 when one side is missing, which is why the shift drops from 5
      // to 4.
      if (up && left) {
        for (int i = 0; i < 16; ++i) s += t[i] + d[i * pitch - 1];
        v = (s + 16) >> 5;
      } else if (left) {
        for (int i = 0; i < 16; ++i) s += d[i * pitch - 1];
        v = (s + 8) >> 4;
      } else if (up) {
        for (int i = 0; i < 16; ++i) s += t[i];
        v = (s + 8) >> 4;
      }
      for (int y = 0; y < 16; ++y) memset(d + y * pitch, v, 16);
      return;
    }
    default: {
      int32_t H = 0, V = 0;
      for (int i = 0; i < 8; ++i) {
        // At i = 7 both differences reach the corner sample, as t[-1] and as row -1 of the left
        // column.
        H += (i + 1) * (t[8 + i] - t[6 - i]);
        V += (i + 1) * (d[(8 + i) * pitch - 1] - d[(6 - i) * pitch - 1]);
      }
      // The gradients are anchored at sample (7, 7). If the neighbours are all 100, H and V are 0,
      // a is 3200 and the block becomes (3200 + 16) >> 5 = 100.
      int32_t a = 16 * (d[15 * pitch - 1] + t[15]), b = (5 * H + 32) >> 6, c = (5 * V + 32) >> 6;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          d[y * pitch + x] = clip1((a + b * (x - 7) + c * (y - 7) + 16) >> 5);
      return;
    }
  }
}

void pred_chroma(uint8_t *d, int pitch, int mode, uint8_t av) {
  bool up = av & S264_AV_B, left = av & S264_AV_A;
  const uint8_t *t = d - pitch;
  // The numbering differs from the 16x16 luma modes: here 0 is DC, 1 horizontal and 2 vertical.
  switch (mode) {
    case 0: {
      // Sums of the four samples above and left of each half.
      int32_t st[2] = {0, 0}, sl[2] = {0, 0};
      if (up)
        for (int i = 0; i < 4; ++i) {
          st[0] += t[i];
          st[1] += t[4 + i];
        }
      if (left)
        for (int i = 0; i < 4; ++i) {
          sl[0] += d[i * pitch - 1];
          sl[1] += d[(4 + i) * pitch - 1];
        }
      // The four 4x4 quarters get their own DC. Top left and bottom right average both sides when
      // they can; top right prefers the row above and bottom left the left column, the side each
      // of them touches. A sum of 400 over four samples gives (400 + 2) >> 2 = 100.
      for (int q = 0; q < 4; ++q) {
        int xo = 4 * (q & 1), yo = 4 * (q >> 1);
        int32_t v = 128, a = st[q & 1], l = sl[q >> 1];
        if (q == 0 || q == 3) {
          if (up && left)
            v = (a + l + 4) >> 3;
          else if (left)
            v = (l + 2) >> 2;
          else if (up)
            v = (a + 2) >> 2;
        } else if (q == 1) {
          if (up)
            v = (a + 2) >> 2;
          else if (left)
            v = (l + 2) >> 2;
        } else {
          if (left)
            v = (l + 2) >> 2;
          else if (up)
            v = (a + 2) >> 2;
        }
        for (int y = 0; y < 4; ++y) memset(d + (yo + y) * pitch + xo, v, 4);
      }
      return;
    }
    case 1:
      for (int y = 0; y < 8; ++y) memset(d + y * pitch, d[y * pitch - 1], 8);
      return;
    case 2:
      for (int y = 0; y < 8; ++y) memcpy(d + y * pitch, t, 8);
      return;
    default: {
      int32_t H = 0, V = 0;
      for (int i = 0; i < 4; ++i) {
        // At i = 3 both differences use the corner sample, as in pred16.
        H += (i + 1) * (t[4 + i] - t[2 - i]);
        V += (i + 1) * (d[(4 + i) * pitch - 1] - d[(2 - i) * pitch - 1]);
      }
      int32_t a = 16 * (d[7 * pitch - 1] + t[7]), b = (34 * H + 32) >> 6, c = (34 * V + 32) >> 6;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          d[y * pitch + x] = clip1((a + b * (x - 3) + c * (y - 3) + 16) >> 5);
      return;
    }
  }
}

// Decoding-order index of the 4x4 block at (bx, by).
inline int dec_idx(int bx, int by) {
  // Counts 8x8 quarters first, then blocks inside the quarter: block (2, 1) is 4 + 2 = 6.
  return (by >> 1) * 8 + (bx >> 1) * 4 + (by & 1) * 2 + (bx & 1);
}

// Positions and size are in units of 4 samples, with size 1 or 2. Neighbours inside the macroblock
// to the left and above precede the block in decoding order, so just the outer borders need the av
// bits.
blk_av block_avail(uint8_t av, int bx, int by, int size) {
  blk_av a;
  a.left = bx > 0 || (av & S264_AV_A);
  a.up = by > 0 || (av & S264_AV_B);
  // On the top row, right of the first column, the corner belongs to the macroblock above; in the
  // left column below the first row, to the one on the left; at the origin, to the diagonal one.
  a.ul = (bx > 0 && by > 0) || (bx > 0   ? (av & S264_AV_B)
                                : by > 0 ? (av & S264_AV_A)
                                         : (av & S264_AV_D));
  int rx = bx + size;
  if (by == 0)
    a.ur = rx < 4 ? (av & S264_AV_B) : (av & S264_AV_C);
  else
    a.ur = rx < 4 && dec_idx(rx, by - 1) < dec_idx(bx, by);
  // Below the top row, the block above right counts if it lies in this macroblock and is decoded
  // earlier. Block (0, 1) sees (1, 0), as 1 < 2; block (1, 1) does not see (2, 0), as 4 > 3.
  return a;
}

// The residual of a coded 4x4 block of count coefficients: a lone DC
// coefficient adds one value to all 16 samples.
void residual4x4(uint8_t *d, int pitch, const int32_t *c, int count) {
  // A count of 1 may also be a single AC coefficient, so the other 15 are tested before taking the
  // short cut.
  if (count == 1 && (c[1] | c[2] | c[3] | c[4] | c[5] | c[6] | c[7] | c[8] | c[9] | c[10] | c[11] |
                     c[12] | c[13] | c[14] | c[15]) == 0) {
    s264t_dc_add(d, pitch, 4, c[0]);
    return;
  }
  s264t_idct4x4_add(d, pitch, c);
}

}  // namespace

// Expects scaled coefficients, so s264td_mb_dqit comes first. Neighbouring samples are read from
// the picture itself, and prediction needs them unfiltered; s264td_deblock therefore has to wait
// until the whole picture is reconstructed.
int s264td_pred_intra(s264td *h, s264td_mb *mb) {
  int py = h->pic.pitch_y, pc = h->pic.pitch_c;
  const uint8_t *nz = h->nz + 24 * mb->mb_addr;
  uint8_t *y = h->pic.y + 16 * mb->mb_y * py + 16 * mb->mb_x;
  const uint8_t *modes = h->ipred_modes + 16 * mb->mb_addr;
  if (mb->kind == S264_I16x16) {
    pred16(y, py, mb->i16_pred_mode, mb->avail);
    // The prediction covers the whole macroblock, so its residual can follow in raster order. A
    // block without coded coefficients may still hold a DC from the Hadamard step, hence the test
    // of c[0].
    for (int b = 0; b < 16; ++b) {
      uint8_t *d = y + 4 * (b >> 2) * py + 4 * (b & 3);
      const int32_t *c = mb->coef_y + 16 * b;
      if (mb->coded & (1u << b))
        s264t_idct4x4_add(d, py, c);
      else if (c[0])
        s264t_dc_add(d, py, 4, c[0]);
    }
  } else if (mb->kind == S264_I4x4) {
    // Prediction and residual alternate in decoding order, since a later block predicts from the
    // finished samples of earlier ones. Modes, coded bits and counts are indexed by raster
    // position.
    for (int n = 0; n < 16; ++n) {
      int ras = s264t_blk_ras(n), bx = ras & 3, by = ras >> 2;
      uint8_t *d = y + 4 * by * py + 4 * bx;
      blk_av a = block_avail(mb->avail, bx, by, 1);
      edge<4> e;
      edge4(d, py, a, &e);
      pred_nxn<4>(d, py, modes[ras], e, a.up, a.left);
      if (mb->coded & (1u << ras)) residual4x4(d, py, mb->coef_y + 16 * ras, nz[ras]);
    }
  } else {
    for (int b8 = 0; b8 < 4; ++b8) {
      int bx = 2 * (b8 & 1), by = 2 * (b8 >> 1);
      uint8_t *d = y + 4 * by * py + 4 * bx;
      blk_av a = block_avail(mb->avail, bx, by, 2);
      edge<8> e;
      memset(e.t, 0, sizeof e.t);
      edge8(d, py, a, &e);
      // The mode is read at the quarter's top-left 4x4 entry: b8 = 3 has bx = by = 2 and uses
      // modes[10].
      pred_nxn<8>(d, py, modes[4 * by + bx], e, a.up, a.left);
      if (mb->cbp_luma & (1 << b8)) s264t_idct8x8_add(d, py, mb->coef_y + 64 * b8);
    }
  }
  for (int p = 0; p < 2; ++p) {
    uint8_t *c = (p ? h->pic.v : h->pic.u) + 8 * mb->mb_y * pc + 8 * mb->mb_x;
    pred_chroma(c, pc, mb->chroma_pred_mode, mb->avail);
    if (!mb->cbp_chroma) continue;
    for (int b = 0; b < 4; ++b) {
      uint8_t *d = c + 4 * (b >> 1) * pc + 4 * (b & 1);
      const int32_t *k = mb->coef_c[p] + 16 * b;
      // At cbp_chroma 1 there are DC values and no AC, so the full transform is kept for 2. Chroma
      // counts follow the 16 luma ones: plane 1, block 2 is nz[22].
      if (mb->cbp_chroma == 2 && nz[16 + 4 * p + b] != 0)
        s264t_idct4x4_add(d, pc, k);
      else if (k[0])
        s264t_dc_add(d, pc, 4, k[0]);
    }
  }
  return 0;
}
