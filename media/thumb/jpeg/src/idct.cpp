// Inverse transforms: the separable integer 8x8 transform and its reduced
// forms for decoding at 1/2, 1/4 and 1/8 scale.
#include <cstring>

#include "sjpg/sjpgd.h"

namespace {

constexpr int W1 = 2841;
constexpr int W2 = 2676;
constexpr int W3 = 2408;
constexpr int W5 = 1609;
constexpr int W6 = 1108;
constexpr int W7 = 565;

// (181 x v + 128) >> 8: v reaches 2^28 for coefficients at the ends of
// their range, so the product is taken in 64 bits.
inline int32_t rot45(int32_t v) {
  return static_cast<int32_t>((int64_t{181} * v + 128) >> 8);
}

inline uint8_t clamp_sample(int32_t v) {
  v += 128;
  return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One row, eight coefficients in, eight values out (scaled by 8).
inline void row(const int16_t *in, int32_t *out) {
  int32_t x0, x1 = in[4] * 2048, x2 = in[6], x3 = in[2], x4 = in[1], x5 = in[7], x6 = in[5],
              x7 = in[3], x8;
  if (!(x1 | x2 | x3 | x4 | x5 | x6 | x7)) {
    int32_t dc = in[0] * 8;
    for (int i = 0; i < 8; ++i) out[i] = dc;
    return;
  }
  x0 = in[0] * 2048 + 128;
  x8 = W7 * (x4 + x5);
  x4 = x8 + (W1 - W7) * x4;
  x5 = x8 - (W1 + W7) * x5;
  x8 = W3 * (x6 + x7);
  x6 = x8 - (W3 - W5) * x6;
  x7 = x8 - (W3 + W5) * x7;
  x8 = x0 + x1;
  x0 -= x1;
  x1 = W6 * (x3 + x2);
  x2 = x1 - (W2 + W6) * x2;
  x3 = x1 + (W2 - W6) * x3;
  x1 = x4 + x6;
  x4 -= x6;
  x6 = x5 + x7;
  x5 -= x7;
  x7 = x8 + x3;
  x8 -= x3;
  x3 = x0 + x2;
  x0 -= x2;
  x2 = rot45(x4 + x5);
  x4 = rot45(x4 - x5);
  out[0] = (x7 + x1) >> 8;
  out[1] = (x3 + x2) >> 8;
  out[2] = (x0 + x4) >> 8;
  out[3] = (x8 + x6) >> 8;
  out[4] = (x8 - x6) >> 8;
  out[5] = (x0 - x4) >> 8;
  out[6] = (x3 - x2) >> 8;
  out[7] = (x7 - x1) >> 8;
}

// One column of the row results (stride 8), eight level-shifted samples.
inline void col(const int32_t *in, int32_t *out) {
  int32_t x0, x1 = in[8 * 4] * 256, x2 = in[8 * 6], x3 = in[8 * 2], x4 = in[8 * 1], x5 = in[8 * 7],
              x6 = in[8 * 5], x7 = in[8 * 3], x8;
  if (!(x1 | x2 | x3 | x4 | x5 | x6 | x7)) {
    int32_t v = (in[0] + 32) >> 6;
    for (int i = 0; i < 8; ++i) out[i] = v;
    return;
  }
  x0 = in[0] * 256 + 8192;
  x8 = W7 * (x4 + x5) + 4;
  x4 = (x8 + (W1 - W7) * x4) >> 3;
  x5 = (x8 - (W1 + W7) * x5) >> 3;
  x8 = W3 * (x6 + x7) + 4;
  x6 = (x8 - (W3 - W5) * x6) >> 3;
  x7 = (x8 - (W3 + W5) * x7) >> 3;
  x8 = x0 + x1;
  x0 -= x1;
  x1 = W6 * (x3 + x2) + 4;
  x2 = (x1 - (W2 + W6) * x2) >> 3;
  x3 = (x1 + (W2 - W6) * x3) >> 3;
  x1 = x4 + x6;
  x4 -= x6;
  x6 = x5 + x7;
  x5 -= x7;
  x7 = x8 + x3;
  x8 -= x3;
  x3 = x0 + x2;
  x0 -= x2;
  x2 = rot45(x4 + x5);
  x4 = rot45(x4 - x5);
  out[0] = (x7 + x1) >> 14;
  out[1] = (x3 + x2) >> 14;
  out[2] = (x0 + x4) >> 14;
  out[3] = (x8 + x6) >> 14;
  out[4] = (x8 - x6) >> 14;
  out[5] = (x0 - x4) >> 14;
  out[6] = (x3 - x2) >> 14;
  out[7] = (x7 - x1) >> 14;
}

// Full transform: rows through the row pass, then every column.
inline void transform8(const int16_t *blk, int pitch, uint8_t *out) {
  int32_t ws[64];
  for (int r = 0; r < 8; ++r) row(blk + 8 * r, ws + 8 * r);
  for (int c = 0; c < 8; ++c) {
    int32_t o[8];
    col(ws + c, o);
    for (int r = 0; r < 8; ++r) out[r * pitch + c] = clamp_sample(o[r]);
  }
}

// Reduced transforms. Each of the n x n samples of a block decoded at
// 1/(8/n) is the mean of the (8/n) x (8/n) full-size samples it stands for,
// taken over the n x n lowest frequencies (the only ones a reduced decode
// keeps). Averaging 8/n neighbours of the 8-point basis at frequency u
// gives the n-point basis cos((2i + 1) u pi / 2n) times a fixed weight per
// u, so the constants below are those products, times 2^13.
constexpr int32_t K0 = 5793;  // cos(pi/4), the weight of the DC term
// 4 points: u = 1 weighs cos(pi/16), u = 2 cos(2pi/16), u = 3 cos(3pi/16).
constexpr int32_t K4_1A = 7423;  // cos(pi/8) cos(pi/16)
constexpr int32_t K4_1B = 3075;  // cos(3pi/8) cos(pi/16)
constexpr int32_t K4_2 = 5352;   // cos(pi/4) cos(pi/8)
constexpr int32_t K4_3A = 2607;  // cos(3pi/8) cos(3pi/16)
constexpr int32_t K4_3B = 6293;  // cos(pi/8) cos(3pi/16)
// 2 points: u = 1 weighs (cos(pi/16) + cos(3pi/16)) / 2.
constexpr int32_t K2_1 = 5249;  // cos(pi/4) (cos(pi/16) + cos(3pi/16)) / 2

inline void pts4(int32_t f0, int32_t f1, int32_t f2, int32_t f3, int32_t *o) {
  const int32_t e0 = f0 * K0 + f2 * K4_2;
  const int32_t e1 = f0 * K0 - f2 * K4_2;
  const int32_t d0 = f1 * K4_1A + f3 * K4_3A;
  const int32_t d1 = f1 * K4_1B - f3 * K4_3B;
  o[0] = e0 + d0;
  o[1] = e1 + d1;
  o[2] = e1 - d1;
  o[3] = e0 - d0;
}

inline void pts2(int32_t f0, int32_t f1, int32_t *o) {
  o[0] = f0 * K0 + f1 * K2_1;
  o[1] = f0 * K0 - f1 * K2_1;
}

// Each pass gives its sum times 2^13; the rows are brought back to times
// 2^2 before the columns, and the 2D transform's factor 1/4 with the
// remaining 2^15 comes off at the end.
void idct4_mean(const int16_t *blk, int pitch, uint8_t *out) {
  int32_t ws[16];
  for (int r = 0; r < 4; ++r) {
    const int16_t *b = blk + 8 * r;
    int32_t o[4];
    pts4(b[0], b[1], b[2], b[3], o);
    for (int c = 0; c < 4; ++c) ws[r * 4 + c] = (o[c] + (1 << 10)) >> 11;
  }
  for (int c = 0; c < 4; ++c) {
    int32_t o[4];
    pts4(ws[c], ws[4 + c], ws[8 + c], ws[12 + c], o);
    for (int r = 0; r < 4; ++r) out[r * pitch + c] = clamp_sample((o[r] + (1 << 16)) >> 17);
  }
}

void idct2_mean(const int16_t *blk, int pitch, uint8_t *out) {
  int32_t r0[2], r1[2], o[2];
  pts2(blk[0], blk[1], r0);
  pts2(blk[8], blk[9], r1);
  for (int c = 0; c < 2; ++c) {
    pts2((r0[c] + (1 << 10)) >> 11, (r1[c] + (1 << 10)) >> 11, o);
    out[c] = clamp_sample((o[0] + (1 << 16)) >> 17);
    out[pitch + c] = clamp_sample((o[1] + (1 << 16)) >> 17);
  }
}

inline uint8_t dc_value(const int16_t *blk) {
  return clamp_sample((blk[0] * 2048 + 8320) >> 14);
}

}  // namespace

extern "C" {

void sjpgd_idct8(int16_t *blk, int pitch, uint8_t *out) {
  transform8(blk, pitch, out);
}
void sjpgd_idct4(int16_t *blk, int pitch, uint8_t *out) {
  idct4_mean(blk, pitch, out);
}
void sjpgd_idct2(int16_t *blk, int pitch, uint8_t *out) {
  idct2_mean(blk, pitch, out);
}

void sjpgd_idct1(int16_t *blk, int pitch, uint8_t *out) {
  (void)pitch;
  out[0] = clamp_sample((8 * blk[0] + 32) >> 6);
}

void sjpgd_idct8_dc(int16_t *blk, int pitch, uint8_t *out) {
  const uint8_t v = dc_value(blk);
  for (int r = 0; r < 8; ++r) std::memset(out + r * pitch, v, 8);
}
void sjpgd_idct4_dc(int16_t *blk, int pitch, uint8_t *out) {
  const uint8_t v = dc_value(blk);
  for (int r = 0; r < 4; ++r) std::memset(out + r * pitch, v, 4);
}
void sjpgd_idct2_dc(int16_t *blk, int pitch, uint8_t *out) {
  const uint8_t v = dc_value(blk);
  out[0] = out[1] = out[pitch] = out[pitch + 1] = v;
}

}  // extern "C"
