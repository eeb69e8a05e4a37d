// The SMPTE 421M 8x8 inverse transform of the VC-1 decoder and the copy of
// a macroblock into the frame with the reconstruction offset.
#include <string.h>

#include "svc1td_int.h"

namespace {

// One line of eight values (stride apart) through the 1-D transform; the
// last four outputs get `odd` added before the shift.
inline void line(const int32_t *s, int32_t *d, int rnd, int shift, int odd) {
  int t1 = 12 * (s[0] + s[4]) + rnd;
  int t2 = 12 * (s[0] - s[4]) + rnd;
  int t3 = 16 * s[2] + 6 * s[6];
  int t4 = 6 * s[2] - 16 * s[6];
  int e0 = t1 + t3, e1 = t2 + t4, e2 = t2 - t4, e3 = t1 - t3;
  int o0 = 16 * s[1] + 15 * s[3] + 9 * s[5] + 4 * s[7];
  int o1 = 15 * s[1] - 4 * s[3] - 16 * s[5] - 9 * s[7];
  int o2 = 9 * s[1] - 16 * s[3] + 4 * s[5] + 15 * s[7];
  int o3 = 4 * s[1] - 9 * s[3] + 15 * s[5] - 16 * s[7];
  d[0] = (e0 + o0) >> shift;
  d[1] = (e1 + o1) >> shift;
  d[2] = (e2 + o2) >> shift;
  d[3] = (e3 + o3) >> shift;
  d[4] = (e3 - o3 + odd) >> shift;
  d[5] = (e2 - o2 + odd) >> shift;
  d[6] = (e1 - o1 + odd) >> shift;
  d[7] = (e0 - o0 + odd) >> shift;
}

}  // namespace

// Rows first (rounding 4, shift 3), then columns (rounding 64, shift 7, and
// 1 more for the last four outputs); the first stage's results are 16-bit.
void svc1t_itrans8x8(const int16_t *in, int16_t *out) {
  int16_t mid[64];
  for (int r = 0; r < 8; ++r) {
    const int16_t *s = in + 8 * r;
    if ((s[1] | s[2] | s[3] | s[4] | s[5] | s[6] | s[7]) == 0) {
      int16_t v = static_cast<int16_t>((3 * s[0] + 1) >> 1);
      for (int i = 0; i < 8; ++i) mid[8 * r + i] = v;
      continue;
    }
    int32_t x[8], y[8];
    for (int i = 0; i < 8; ++i) x[i] = s[i];
    line(x, y, 4, 3, 0);
    for (int i = 0; i < 8; ++i) mid[8 * r + i] = static_cast<int16_t>(y[i]);
  }
  for (int col = 0; col < 8; ++col) {
    int32_t x[8], y[8];
    int ac = 0;
    for (int i = 0; i < 8; ++i) {
      x[i] = mid[8 * i + col];
      if (i > 0) ac |= x[i];
    }
    if (ac == 0) {
      int16_t v = static_cast<int16_t>((3 * x[0] + 16) >> 5);
      for (int i = 0; i < 8; ++i) out[8 * i + col] = v;
      continue;
    }
    line(x, y, 64, 7, 1);
    for (int i = 0; i < 8; ++i) out[8 * i + col] = static_cast<int16_t>(y[i]);
  }
}

void svc1td_itrans_mb(svc1td *h, svc1td_mb *mb) {
  (void)h;
  for (int k = 0; k < 6; ++k) svc1t_itrans8x8(mb->coef[k], mb->out[k]);
}

namespace {
inline uint8_t clamp255(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

void cpy8x8(const int16_t *v, int offset, uint8_t *dst, int pitch) {
  for (int r = 0; r < 8; ++r, dst += pitch, v += 8) {
    for (int i = 0; i < 8; ++i) dst[i] = clamp255(v[i] + offset);
  }
}
}  // namespace

void svc1td_recon_mb(svc1td *h, svc1td_mb *mb) {
  const int off = h->recon_offset;
  uint8_t *y = h->frame.y + static_cast<ptrdiff_t>(16 * mb->row) * h->pitch_y + 16 * mb->col;
  for (int k = 0; k < 4; ++k) {
    cpy8x8(mb->out[k], off, y + 8 * (k >> 1) * h->pitch_y + 8 * (k & 1), h->pitch_y);
  }
  ptrdiff_t c = static_cast<ptrdiff_t>(8 * mb->row) * h->pitch_c + 8 * mb->col;
  cpy8x8(mb->out[4], off, h->frame.u + c, h->pitch_c);
  cpy8x8(mb->out[5], off, h->frame.v + c, h->pitch_c);
}
