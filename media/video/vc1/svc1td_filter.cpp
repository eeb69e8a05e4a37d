// The VC-1 filters of an I picture: overlap smoothing of the signed
// transform output across 8x8 block edges, macroblock by macroblock, and the
// in-loop deblocking filter over the finished frame.
#include <stdlib.h>
#include <string.h>

#include "svc1td_int.h"

namespace {

constexpr int SLOT = 6 * 64;

inline uint8_t clamp_signed(int v) {
  v += 128;
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Smooths the four values x0 x1 | y0 y1 across an edge.
inline void smooth(int16_t *x0, int16_t *x1, int16_t *y0, int16_t *y1, int r0, int r1) {
  int a = *x0, b = *x1, c = *y0, d = *y1;
  *x0 = static_cast<int16_t>((7 * a + d + r0) >> 3);
  *x1 = static_cast<int16_t>((-a + 7 * b + c + d + r1) >> 3);
  *y0 = static_cast<int16_t>((a + b + 7 * c - d + r0) >> 3);
  *y1 = static_cast<int16_t>((a + 7 * d + r1) >> 3);
}

}  // namespace

void svc1t_oltrans_vblk(uint8_t *pos, int pitch, int16_t *left, int16_t *right) {
  int r0 = 4, r1 = 3;
  for (int r = 0; r < 8; ++r, pos += pitch) {
    int16_t *l = left + 8 * r, *q = right + 8 * r;
    smooth(l + 6, l + 7, q, q + 1, r0, r1);
    pos[-2] = clamp_signed(l[6]);
    pos[-1] = clamp_signed(l[7]);
    pos[0] = clamp_signed(q[0]);
    pos[1] = clamp_signed(q[1]);
    r0 = 7 - r0;
    r1 = 7 - r1;
  }
}

void svc1t_oltrans_hblk(uint8_t *pos, int pitch, int16_t *upper, int16_t *lower) {
  int r0 = 4, r1 = 3;
  for (int c = 0; c < 8; ++c) {
    smooth(upper + 48 + c, upper + 56 + c, lower + c, lower + 8 + c, r0, r1);
    pos[c - 2 * pitch] = clamp_signed(upper[48 + c]);
    pos[c - pitch] = clamp_signed(upper[56 + c]);
    pos[c] = clamp_signed(lower[c]);
    pos[c + pitch] = clamp_signed(lower[8 + c]);
    r0 = 7 - r0;
    r1 = 7 - r1;
  }
}

namespace {

inline int16_t *slot(svc1td *h, int col, int parity) {
  return h->overlap_rows + (static_cast<ptrdiff_t>(col) * 2 + parity) * SLOT;
}

inline uint8_t *luma_at(svc1td *h, int col, int row, int k) {
  return h->frame.y + static_cast<ptrdiff_t>(16 * row + 8 * (k >> 1)) * h->pitch_y + 16 * col +
         8 * (k & 1);
}

inline ptrdiff_t chroma_at(svc1td *h, int col, int row) {
  return static_cast<ptrdiff_t>(8 * row) * h->pitch_c + 8 * col;
}

// The horizontal edges of the macroblock at (col, row), from its slot: its
// top edge against the macroblock above, then its internal luma edges.
void horizontal_edges(svc1td *h, int col, int row) {
  int16_t *cur = slot(h, col, h->parity);
  if (row > 0) {
    int16_t *up = slot(h, col, h->parity ^ 1);
    svc1t_oltrans_hblk(luma_at(h, col, row, 0), h->pitch_y, up + 2 * 64, cur);
    svc1t_oltrans_hblk(luma_at(h, col, row, 1), h->pitch_y, up + 3 * 64, cur + 64);
    svc1t_oltrans_hblk(h->frame.u + chroma_at(h, col, row), h->pitch_c, up + 4 * 64, cur + 4 * 64);
    svc1t_oltrans_hblk(h->frame.v + chroma_at(h, col, row), h->pitch_c, up + 5 * 64, cur + 5 * 64);
  }
  svc1t_oltrans_hblk(luma_at(h, col, row, 2), h->pitch_y, cur, cur + 2 * 64);
  svc1t_oltrans_hblk(luma_at(h, col, row, 3), h->pitch_y, cur + 64, cur + 3 * 64);
}

}  // namespace

// Every vertical edge is smoothed before the horizontal edges that read its
// samples: the left macroblock's horizontal edges wait for this one's left
// edge, and the last macroblock of a row does its own at once.
void svc1td_oltrans_mb(svc1td *h, svc1td_mb *mb) {
  const int col = mb->col, row = mb->row;
  int16_t(*o)[64] = mb->out;
  if (col > 0) {
    int16_t *left = slot(h, col - 1, h->parity);
    svc1t_oltrans_vblk(luma_at(h, col, row, 0), h->pitch_y, left + 64, o[0]);
    svc1t_oltrans_vblk(luma_at(h, col, row, 2), h->pitch_y, left + 3 * 64, o[2]);
    svc1t_oltrans_vblk(h->frame.u + chroma_at(h, col, row), h->pitch_c, left + 4 * 64, o[4]);
    svc1t_oltrans_vblk(h->frame.v + chroma_at(h, col, row), h->pitch_c, left + 5 * 64, o[5]);
  }
  svc1t_oltrans_vblk(luma_at(h, col, row, 1), h->pitch_y, o[0], o[1]);
  svc1t_oltrans_vblk(luma_at(h, col, row, 3), h->pitch_y, o[2], o[3]);
  if (col > 0) horizontal_edges(h, col - 1, row);
  memcpy(slot(h, col, h->parity), o, SLOT * sizeof(int16_t));
  if (col == h->mb_cols - 1) horizontal_edges(h, col, row);
}

namespace {

inline uint8_t clip_u8(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The pair across the edge at p, samples `step` apart (p[0] is the first
// sample after the edge); 1 when it was filtered.
inline int filter_pair(uint8_t *p, ptrdiff_t step, int pquant) {
  int p1 = p[-4 * step], p2 = p[-3 * step], p3 = p[-2 * step], p4 = p[-step];
  int p5 = p[0], p6 = p[step], p7 = p[2 * step], p8 = p[3 * step];
  int a0 = (2 * (p3 - p6) - 5 * (p4 - p5) + 4) >> 3;
  if (abs(a0) >= pquant) return 0;
  int clip = (p4 - p5) / 2;
  if (clip == 0) return 0;
  int a1 = (2 * (p1 - p4) - 5 * (p2 - p3) + 4) >> 3;
  int a2 = (2 * (p5 - p8) - 5 * (p6 - p7) + 4) >> 3;
  int a3 = abs(a1) < abs(a2) ? abs(a1) : abs(a2);
  if (a3 >= abs(a0)) return 0;
  int d = 5 * ((a0 < 0 ? -a3 : a3) - a0) / 8;
  if (clip > 0) {
    d = d < 0 ? 0 : d > clip ? clip : d;
  } else {
    d = d > 0 ? 0 : d < clip ? clip : d;
  }
  p[-step] = clip_u8(p4 - d);
  p[0] = clip_u8(p5 + d);
  return 1;
}

// Four pairs along an edge, `along` apart, each across it `step` apart:
// the third first, the others only when it was filtered.
inline void filter4(uint8_t *p, ptrdiff_t along, ptrdiff_t step, int pquant) {
  if (filter_pair(p + 2 * along, step, pquant)) {
    filter_pair(p, step, pquant);
    filter_pair(p + along, step, pquant);
    filter_pair(p + 3 * along, step, pquant);
  }
}

void filter_plane(uint8_t *plane, int pitch, int width, int height, int pquant) {
  for (int y = 8; y < height; y += 8) {
    uint8_t *p = plane + static_cast<ptrdiff_t>(y) * pitch;
    for (int x = 0; x < width; x += 4) filter4(p + x, 1, pitch, pquant);
  }
  for (int x = 8; x < width; x += 8) {
    for (int y = 0; y < height; y += 4) {
      filter4(plane + static_cast<ptrdiff_t>(y) * pitch + x, pitch, 1, pquant);
    }
  }
}

}  // namespace

int svc1t_df_ver(uint8_t *p, int pquant) {
  return filter_pair(p, 1, pquant);
}

int svc1t_df_hor(uint8_t *p, int pitch, int pquant) {
  return filter_pair(p, pitch, pquant);
}

void svc1t_df_vc4(uint8_t *p, int pquant, int pitch) {
  filter4(p, pitch, 1, pquant);
}

void svc1t_df_hc4(uint8_t *p, int pquant, int pitch) {
  filter4(p, 1, pitch, pquant);
}

void svc1td_df_ib_frm(uint8_t *y, uint8_t *u, uint8_t *v, int pitch_y, int pitch_c, int mb_rows,
                      int mb_cols, int pquant) {
  filter_plane(y, pitch_y, 16 * mb_cols, 16 * mb_rows, pquant);
  filter_plane(u, pitch_c, 8 * mb_cols, 8 * mb_rows, pquant);
  filter_plane(v, pitch_c, 8 * mb_cols, 8 * mb_rows, pquant);
}

void svc1td_df(svc1td *h, svc1td_mb *mb) {
  (void)mb;
  svc1td_df_ib_frm(h->frame.y, h->frame.u, h->frame.v, h->pitch_y, h->pitch_c, h->mb_rows,
                   h->mb_cols, h->pquant);
}
