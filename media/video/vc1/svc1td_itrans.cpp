// The SMPTE 421M 8x8 inverse transform of the VC-1 decoder and the copy of
// a macroblock into the frame with the reconstruction offset.
#include <string.h>

#include "svc1td_int.h"

namespace {

// One line of eight values IN apart through the 1-D transform into eight
// values OUT apart; the last four outputs get `odd` added before the shift.
template <int IN, int OUT>
inline void line(const int16_t *s, int16_t *d, int rnd, int shift, int odd) {
  const int s0 = s[0], s1 = s[IN], s2 = s[2 * IN], s3 = s[3 * IN];
  const int s4 = s[4 * IN], s5 = s[5 * IN], s6 = s[6 * IN], s7 = s[7 * IN];
  const int t1 = 12 * (s0 + s4) + rnd, t2 = 12 * (s0 - s4) + rnd;
  const int t3 = 16 * s2 + 6 * s6, t4 = 6 * s2 - 16 * s6;
  const int e0 = t1 + t3, e1 = t2 + t4, e2 = t2 - t4, e3 = t1 - t3;
  const int o0 = 16 * s1 + 15 * s3 + 9 * s5 + 4 * s7;
  const int o1 = 15 * s1 - 4 * s3 - 16 * s5 - 9 * s7;
  const int o2 = 9 * s1 - 16 * s3 + 4 * s5 + 15 * s7;
  const int o3 = 4 * s1 - 9 * s3 + 15 * s5 - 16 * s7;
  d[0] = static_cast<int16_t>((e0 + o0) >> shift);
  d[OUT] = static_cast<int16_t>((e1 + o1) >> shift);
  d[2 * OUT] = static_cast<int16_t>((e2 + o2) >> shift);
  d[3 * OUT] = static_cast<int16_t>((e3 + o3) >> shift);
  d[4 * OUT] = static_cast<int16_t>((e3 - o3 + odd) >> shift);
  d[5 * OUT] = static_cast<int16_t>((e2 - o2 + odd) >> shift);
  d[6 * OUT] = static_cast<int16_t>((e1 - o1 + odd) >> shift);
  d[7 * OUT] = static_cast<int16_t>((e0 - o0 + odd) >> shift);
}

}  // namespace

// Rows first (rounding 4, shift 3), then columns (rounding 64, shift 7, and
// 1 more for the last four outputs); the first stage's results are 16-bit.
// A line whose AC values are all 0 takes the formula's value at once.
void svc1t_itrans8x8(const int16_t *in, int16_t *out) {
  int16_t mid[64];
  for (int r = 0; r < 8; ++r) {
    const int16_t *s = in + 8 * r;
    int16_t *m = mid + 8 * r;
    if ((s[1] | s[2] | s[3] | s[4] | s[5] | s[6] | s[7]) == 0) {
      int16_t v = static_cast<int16_t>((3 * s[0] + 1) >> 1);
      for (int i = 0; i < 8; ++i) m[i] = v;
      continue;
    }
    line<1, 1>(s, m, 4, 3, 0);
  }
  for (int c = 0; c < 8; ++c) {
    const int16_t *m = mid + c;
    if ((m[8] | m[16] | m[24] | m[32] | m[40] | m[48] | m[56]) == 0) {
      int16_t v = static_cast<int16_t>((3 * m[0] + 16) >> 5);
      for (int i = 0; i < 8; ++i) out[8 * i + c] = v;
      continue;
    }
    line<8, 8>(m, out + c, 64, 7, 1);
  }
}

void svc1td_itrans_mb(svc1td *h, svc1td_mb *mb) {
  (void)h;
  for (int k = 0; k < 6; ++k) {
    if (mb->ac[k]) {
      svc1t_itrans8x8(mb->coef[k], mb->out[k]);
      continue;
    }
    // Only the DC: both stages' line shortcuts give one value.
    int16_t mid = static_cast<int16_t>((3 * mb->coef[k][0] + 1) >> 1);
    int16_t v = static_cast<int16_t>((3 * mid + 16) >> 5);
    for (int i = 0; i < 64; ++i) mb->out[k][i] = v;
  }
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
