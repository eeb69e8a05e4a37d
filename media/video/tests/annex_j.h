// The deblocking filter of ITU-T H.263 Annex J written as the standard
// gives it, for the tests that compare Sorenson pictures (always deblocked
// here) with a reference decoder that leaves the filter out.
#ifndef MEDIA_VIDEO_TESTS_ANNEX_J_H
#define MEDIA_VIDEO_TESTS_ANNEX_J_H

#include <stdint.h>
#include <stdlib.h>

#include <vector>

// Sorenson pictures are always deblocked; the reference decoder leaves the
// filter out, so the test filters its planes the way the standard's filter
// is written: every 8x8 block edge inside the picture, horizontal edges of
// the whole frame first, QUANT of the macroblock below or right of the
// edge, "/" truncating toward zero.
inline void annex_j(uint8_t *p, int w, int h, int mbs, const std::vector<int> &mbq, int stride_mb) {
  static const int kStrength[32] = {0, 1, 1, 2, 2, 3, 3, 4,  4,  4,  5,  5,  6,  6,  7,  7,
                                    7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12};
  auto one = [](uint8_t *a, uint8_t *b, uint8_t *c, uint8_t *d, int st) {
    int A = *a, B = *b, C = *c, D = *d;
    int dd = (A - 4 * B + 4 * C - D) / 8;
    int d1 = 0;
    if (abs(dd) < st)
      d1 = dd;
    else if (abs(dd) < 2 * st)
      d1 = dd > 0 ? 2 * st - dd : -2 * st - dd;
    auto clip = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    *b = static_cast<uint8_t>(clip(B + d1));
    *c = static_cast<uint8_t>(clip(C - d1));
    int lim = abs(d1) / 2;
    int d2 = (A - D) / 4;
    d2 = d2 < -lim ? -lim : d2 > lim ? lim : d2;
    *a = static_cast<uint8_t>(A - d2);
    *d = static_cast<uint8_t>(D + d2);
  };
  for (int y = 8; y < h; y += 8)
    for (int x = 0; x < w; ++x) {
      int st = kStrength[mbq[(y / mbs) * stride_mb + x / mbs]];
      one(p + (y - 2) * w + x, p + (y - 1) * w + x, p + y * w + x, p + (y + 1) * w + x, st);
    }
  for (int y = 0; y < h; ++y)
    for (int x = 8; x < w; x += 8) {
      int st = kStrength[mbq[(y / mbs) * stride_mb + x / mbs]];
      uint8_t *r = p + y * w + x;
      one(r - 2, r - 1, r, r + 1, st);
    }
}

#endif
