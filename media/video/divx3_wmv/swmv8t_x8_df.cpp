// The X8 edge filter: after a block is decoded, its upper and left edges
// are smoothed, strongly where both sides are flat, else by a correction of
// the two pixels next to the edge.
#include <stdlib.h>

#include "sdwtd_int.h"

namespace {

inline int mn(int a, int b) {
  return a < b ? a : b;
}
inline int mx(int a, int b) {
  return a > b ? a : b;
}

// One line of ten pixels `step` apart across the edge; p at the first pixel
// after it (the edge lies between p[-step] and p[0]).
__attribute__((always_inline)) inline void line(uint8_t *p, ptrdiff_t step, int q, int ql) {
  const int p0 = p[-5 * step], p1 = p[-4 * step], p2 = p[-3 * step], p3 = p[-2 * step];
  const int p4 = p[-step], p5 = p[0], p6 = p[step], p7 = p[2 * step], p8 = p[3 * step];
  const int p9 = p[4 * step];
  // |a - b| <= ql as one unsigned compare.
  const unsigned span = 2u * static_cast<unsigned>(ql);
  auto near = [ql, span](int a, int b) {
    return static_cast<unsigned>(a - b + ql) <= span ? 1 : 0;
  };
  const int flat = near(p1, p2) + near(p2, p3) + near(p3, p4) + near(p4, p5) + near(p0, p1) +
                   near(p8, p9) + near(p5, p6) + near(p6, p7) + near(p7, p8);
  if (flat >= 6) {
    // The range of p1, p3, p5, p8 and then of p2, p4, p6, p7 with them:
    // the second test alone decides.
    const int lo = mn(mn(mn(p1, p2), mn(p3, p4)), mn(mn(p5, p6), mn(p7, p8)));
    const int hi = mx(mx(mx(p1, p2), mx(p3, p4)), mx(mx(p5, p6), mx(p7, p8)));
    if (hi - lo < 2 * q) {
      p[-2 * step] = static_cast<uint8_t>((4 * p2 + 3 * p3 + p7 + 4) >> 3);
      p[-step] = static_cast<uint8_t>((3 * p2 + 3 * p4 + 2 * p7 + 4) >> 3);
      p[0] = static_cast<uint8_t>((2 * p2 + 3 * p5 + 3 * p7 + 4) >> 3);
      p[step] = static_cast<uint8_t>((p2 + 3 * p6 + 4 * p7 + 4) >> 3);
      return;
    }
  }
  const int x0 = (2 * (p3 - p6) - 5 * (p4 - p5) + 4) >> 3;
  if (abs(x0) >= q) return;
  const int x1 = (2 * (p1 - p4) - 5 * (p2 - p3) + 4) >> 3;
  const int x2 = (2 * (p5 - p8) - 5 * (p6 - p7) + 4) >> 3;
  int x = abs(x0) - mn(abs(x1), abs(x2));
  const int m = p4 - p5;
  if (x <= 0 || (m ^ x0) >= 0) return;
  x = mn((5 * x) >> 3, abs(m) >> 1);
  if (m < 0) x = -x;
  p[-step] = static_cast<uint8_t>(p4 - x);
  p[0] = static_cast<uint8_t>(p5 + x);
}

}  // namespace

void swmv8t_x8_df_hor(uint8_t *blk, int pitch, int quant) {
  const int ql = (quant + 10) >> 3;
  for (int c = 0; c < 8; ++c) line(blk + c, pitch, quant, ql);
}

void swmv8t_x8_df_ver(uint8_t *blk, int pitch, int quant) {
  const int ql = (quant + 10) >> 3;
  for (int r = 0; r < 8; ++r) line(blk + static_cast<ptrdiff_t>(r) * pitch, 1, quant, ql);
}
