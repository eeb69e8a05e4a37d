// Block-edge smoothing across the 8 x 8 block boundaries of a plane.
#include "csc_yuv.h"
#include "qorvcmn/simgp_dbf.h"

using scmn::at;
using scmn::clamp255;

namespace {

inline int iabs(int v) {
  return v < 0 ? -v : v;
}
inline int imax(int a, int b) {
  return a > b ? a : b;
}
inline int clip(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// p1 and q1 lie `step` bytes beyond p0 and q0 on either side of the edge.
void filter_edge(uint8_t *p0, ptrdiff_t step, int strength) {
  // The four pixels span the edge as p1, p0 | q0, q1, all read into ints before anything is
  // written, so the corrections work from unfiltered values.
  uint8_t *p1 = p0 - step, *q0 = p0 + step, *q1 = q0 + step;
  int P1 = *p1, P0 = *p0, Q0 = *q0, Q1 = *q1;
  // Signed step across the edge. With 100, 100 | 108, 108 it is (100 - 400 + 432 - 108) >> 3 = 3;
  // at strength 4 the result is 101, 103 | 105, 107.
  int d = (P1 - 4 * P0 + 4 * Q0 - Q1) >> 3;
  int ad = iabs(d);
  // The correction grows with the step up to strength, then falls to zero at twice strength, so
  // large steps stay sharp. At strength 4, steps of 4, 6 and 8 give 4, 2 and 0.
  int m = imax(0, ad - imax(0, 2 * (ad - strength)));
  int d1 = d < 0 ? -m : m;
  int lim = m >> 1;
  int d2 = clip((P1 - Q1) >> 2, -lim, lim);
  *p0 = static_cast<uint8_t>(clamp255(P0 + d1));
  *q0 = static_cast<uint8_t>(clamp255(Q0 - d1));
  *p1 = static_cast<uint8_t>(clamp255(P1 - d2));
  *q1 = static_cast<uint8_t>(clamp255(Q1 + d2));
}

}  // namespace

extern "C" {

void simgp_dbf8x8_h263_hor(uint8_t *plane, int strength, int pitch, int width, int height) {
  if (height < 16) return;
  // The last boundary is left out unless a full block follows it: height 20 filters only the edge
  // above row 8, height 24 also the one above row 16.
  for (int k = 1; k <= height / 8 - 1; ++k) {
    uint8_t *p0 = plane + at(8 * k - 1, pitch);
    for (int x = 0; x < width; ++x) filter_edge(p0 + x, pitch, strength);
  }
}

void simgp_dbf8x8_h263_ver(uint8_t *plane, int strength, int pitch, int width, int height) {
  if (width < 16) return;
  for (int k = 1; k <= width / 8 - 1; ++k)
    for (int y = 0; y < height; ++y) filter_edge(plane + at(y, pitch) + 8 * k - 1, 1, strength);
}

void simgp_dbf8x8(uint8_t *plane, int strength, int pitch, int width, int height) {
  if (strength > 12) strength = 12;
  simgp_dbf8x8_h263_hor(plane, strength, pitch, width, height);
  simgp_dbf8x8_h263_ver(plane, strength, pitch, width, height);
}

int simgp_dbf8x8_yuv(sthmbc_dbuf *pic, unsigned strength) {
  // Being unsigned, a negative argument arrives as a huge value and is rejected here too, before
  // any plane is touched.
  if (strength > 15) return -1;
  int s = static_cast<int>(strength);
  for (int i = 0; i < 3; ++i) {
    if (pic->plane[i] == nullptr) continue;
    simgp_dbf8x8_h263_hor(pic->plane[i], s, pic->pitch[i], pic->width[i], pic->height[i]);
    simgp_dbf8x8_h263_ver(pic->plane[i], s, pic->pitch[i], pic->width[i], pic->height[i]);
  }
  return 0;
}

}  // extern "C"
