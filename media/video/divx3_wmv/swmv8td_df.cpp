// The WMV8 loop filter of macroblock pictures: block edges in the order the
// picture's macroblock rows and columns give.
#include <stdlib.h>

#include "sdwtd_int.h"

namespace {

// One line across an edge; p at the first pixel after it, `step` apart.
inline void line(uint8_t *p, ptrdiff_t step, int quant) {
  // Four pixels on each side are read but only p3 and p4, the two that touch the edge, are ever
  // changed, so p needs four valid pixels before it and four from it on along `step`.
  int p0 = p[-4 * step], p1 = p[-3 * step], p2 = p[-2 * step], p3 = p[-step];
  int p4 = p[0], p5 = p[step], p6 = p[2 * step], p7 = p[3 * step];
  // The division truncates towards zero, so a step of 0 or 1 between p3 and p4 ends here
  // untouched.
  int d = (p3 - p4) / 2;
  if (d == 0) return;
  int a0 = (2 * (p2 - p5) - 5 * (p3 - p4) + 4) >> 3;
  if (abs(a0) >= quant) return;
  int a1 = (2 * (p0 - p3) - 5 * (p1 - p2) + 4) >> 3;
  int a2 = (2 * (p4 - p7) - 5 * (p5 - p6) + 4) >> 3;
  int m = abs(a1) < abs(a2) ? abs(a1) : abs(a2);
  if (m >= abs(a0)) return;
  // The correction is five eighths of what the edge measure a0 exceeds the calmer side's by, with
  // the sign opposite to a0. Four pixels of 100 against four of 108 give d = -4, a0 = 3, m = 0 and
  // e = -15 / 8 = -1, so with quant above 3 the edge becomes 101 and 107.
  int e = 5 * ((a0 < 0 ? -m : m) - a0) / 8;
  if (e == 0) return;
  if ((e < 0) != (d < 0)) e = 0;
  // Limiting e to half the step keeps both results between p3 and p4, so the casts cannot wrap.
  if (abs(e) > abs(d)) e = d;
  p[-step] = static_cast<uint8_t>(p3 - e);
  p[0] = static_cast<uint8_t>(p4 + e);
}

}  // namespace

void swmv8t_df_hor(uint8_t *p, int quant, int pitch, int count) {
  for (int i = 0; i < count; ++i) line(p + i, pitch, quant);
}

void swmv8t_df_ver(uint8_t *p, int quant, int pitch, int count) {
  for (int i = 0; i < count; ++i) line(p + static_cast<ptrdiff_t>(i) * pitch, 1, quant);
}

void swmv8td_df(sdwtd *h) {
  const int q = h->quant, cols = h->mb_cols, rows = h->mb_rows;
  const int py = h->frame.luma_pitch, pc = h->frame.chroma_pitch;
  uint8_t *y = h->frame.y, *u = h->frame.u, *v = h->frame.v;
  auto Y = [&](int row, int col) { return y + static_cast<ptrdiff_t>(row) * py + col; };
  for (int r = 0; r < rows; ++r) {
    const bool last = r == rows - 1;
    auto hedges = [&](int c) {
      swmv8t_df_hor(Y(16 * r + 8, 16 * c), q, py, 16);
      if (!last) swmv8t_df_hor(Y(16 * r + 16, 16 * c), q, py, 16);
    };
    // A vertical edge reads four columns on each side, so the horizontal edges of both macroblocks
    // it touches must be filtered first. That is why the inner vertical edge of column c - 1 can
    // go ahead of hedges(c), while the edge at 16 * c has to follow it.
    hedges(0);
    for (int c = 1; c < cols; ++c) {
      swmv8t_df_ver(Y(16 * r, 16 * (c - 1) + 8), q, py, 16);
      hedges(c);
      swmv8t_df_ver(Y(16 * r, 16 * c), q, py, 16);
    }
    // The loop handles the inner edge of the column before c, which leaves the last column's for
    // here; with a single column this is the only vertical edge.
    swmv8t_df_ver(Y(16 * r, 16 * cols - 8), q, py, 16);
  }
  for (int r = 0; r < rows; ++r) {
    const bool last = r == rows - 1;
    auto C = [&](uint8_t *plane, int row, int col) {
      return plane + static_cast<ptrdiff_t>(row) * pc + col;
    };
    // Chroma is filtered on macroblock boundaries only, since each plane has one 8x8 block per
    // macroblock.
    if (!last) {
      swmv8t_df_hor(C(u, 8 * r + 8, 0), q, pc, 8);
      swmv8t_df_hor(C(v, 8 * r + 8, 0), q, pc, 8);
    }
    for (int c = 1; c < cols; ++c) {
      if (!last) {
        swmv8t_df_hor(C(u, 8 * r + 8, 8 * c), q, pc, 8);
        swmv8t_df_hor(C(v, 8 * r + 8, 8 * c), q, pc, 8);
      }
      swmv8t_df_ver(C(u, 8 * r, 8 * c), q, pc, 8);
      swmv8t_df_ver(C(v, 8 * r, 8 * c), q, pc, 8);
    }
  }
}
