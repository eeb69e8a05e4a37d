// The X8 edge filter: after a block is decoded, its upper and left edges
// are smoothed, strongly where both sides are flat, else by a correction of
// the two pixels next to the edge.
#include <stdlib.h>

#include <initializer_list>

#include "sdwtd_int.h"

namespace {

// One line of ten pixels `step` apart across the edge; p at the first pixel
// after it (the edge lies between p[-step] and p[0]).
inline void line(uint8_t *p, ptrdiff_t step, int q, int ql) {
  int v[10];
  for (int i = 0; i < 10; ++i) v[i] = p[(i - 5) * step];
  auto near = [&](int a, int b) { return abs(v[a] - v[b]) <= ql ? 1 : 0; };
  int flat = near(1, 2) + near(2, 3) + near(3, 4) + near(4, 5) + near(0, 1) + near(8, 9) +
             near(5, 6) + near(6, 7) + near(7, 8);
  if (flat >= 6) {
    int lo = v[1], hi = v[1];
    for (int i : {3, 5, 8}) {
      lo = v[i] < lo ? v[i] : lo;
      hi = v[i] > hi ? v[i] : hi;
    }
    if (hi - lo < 2 * q) {
      for (int i : {2, 4, 6, 7}) {
        lo = v[i] < lo ? v[i] : lo;
        hi = v[i] > hi ? v[i] : hi;
      }
      if (hi - lo < 2 * q) {
        p[-2 * step] = static_cast<uint8_t>((4 * v[2] + 3 * v[3] + v[7] + 4) >> 3);
        p[-step] = static_cast<uint8_t>((3 * v[2] + 3 * v[4] + 2 * v[7] + 4) >> 3);
        p[0] = static_cast<uint8_t>((2 * v[2] + 3 * v[5] + 3 * v[7] + 4) >> 3);
        p[step] = static_cast<uint8_t>((v[2] + 3 * v[6] + 4 * v[7] + 4) >> 3);
        return;
      }
    }
  }
  int x0 = (2 * (v[3] - v[6]) - 5 * (v[4] - v[5]) + 4) >> 3;
  if (abs(x0) >= q) return;
  int x1 = (2 * (v[1] - v[4]) - 5 * (v[2] - v[3]) + 4) >> 3;
  int x2 = (2 * (v[5] - v[8]) - 5 * (v[6] - v[7]) + 4) >> 3;
  int x = abs(x0) - (abs(x1) < abs(x2) ? abs(x1) : abs(x2));
  int m = v[4] - v[5];
  if (x <= 0 || (m ^ x0) >= 0) return;
  x = (5 * x) >> 3;
  int half = abs(m) >> 1;
  x = x < half ? x : half;
  if (m < 0) x = -x;
  p[-step] = static_cast<uint8_t>(v[4] - x);
  p[0] = static_cast<uint8_t>(v[5] + x);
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
