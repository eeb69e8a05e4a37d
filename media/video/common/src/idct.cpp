// Integer 8x8 inverse DCT (separable, rows then columns, with the all-zero
// shortcuts), constant fills and clamping copies.
#include <stddef.h>

#include "svdt/svdt_idct.h"

namespace {

constexpr int32_t W1 = 2841, W2 = 2676, W3 = 2408, W5 = 1609, W6 = 1108, W7 = 565;

// Arithmetic in 32 bits with two's-complement wrapping, as the transform is
// defined for any input.
inline int32_t mul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t shl(int32_t a, int n) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) << n);
}

void row(int16_t *b) {
  int32_t c0 = b[0], c1 = b[1], c2 = b[2], c3 = b[3], c4 = b[4], c5 = b[5], c6 = b[6], c7 = b[7];
  if ((c1 | c2 | c3 | c4 | c5 | c6 | c7) == 0) {
    int16_t v = static_cast<int16_t>(shl(c0, 3));
    for (int i = 0; i < 8; ++i) b[i] = v;
    return;
  }
  int32_t a = add(shl(c0, 11), 128), bb = shl(c4, 11);
  int32_t e0 = add(a, bb), e1 = sub(a, bb);
  int32_t t = add(mul(W2, c2), mul(W6, c6)), u = sub(mul(W6, c2), mul(W2, c6));
  int32_t f0 = add(e0, t), f3 = sub(e0, t), f1 = add(e1, u), f2 = sub(e1, u);
  int32_t p = add(mul(W1, c1), mul(W7, c7)), q = sub(mul(W7, c1), mul(W1, c7));
  int32_t r = add(mul(W5, c5), mul(W3, c3)), s = sub(mul(W3, c5), mul(W5, c3));
  int32_t o0 = add(p, r), o1 = sub(p, r), o2 = add(q, s), o3 = sub(q, s);
  int32_t g1 = add(mul(181, add(o1, o3)), 128) >> 8, g2 = add(mul(181, sub(o1, o3)), 128) >> 8;
  b[0] = static_cast<int16_t>(add(f0, o0) >> 8);
  b[7] = static_cast<int16_t>(sub(f0, o0) >> 8);
  b[1] = static_cast<int16_t>(add(f1, g1) >> 8);
  b[6] = static_cast<int16_t>(sub(f1, g1) >> 8);
  b[2] = static_cast<int16_t>(add(f2, g2) >> 8);
  b[5] = static_cast<int16_t>(sub(f2, g2) >> 8);
  b[3] = static_cast<int16_t>(add(f3, o2) >> 8);
  b[4] = static_cast<int16_t>(sub(f3, o2) >> 8);
}

void col(int16_t *b) {
  constexpr int P = 16;
  int32_t c0 = b[0], c1 = b[P], c2 = b[2 * P], c3 = b[3 * P], c4 = b[4 * P], c5 = b[5 * P],
          c6 = b[6 * P], c7 = b[7 * P];
  if ((c1 | c2 | c3 | c4 | c5 | c6 | c7) == 0) {
    int16_t v = static_cast<int16_t>(add(c0, 32) >> 6);
    for (int i = 0; i < 8; ++i) b[i * P] = v;
    return;
  }
  int32_t a = add(shl(c0, 8), 8192), bb = shl(c4, 8);
  int32_t e0 = add(a, bb), e1 = sub(a, bb);
  int32_t t = add(add(mul(W2, c2), mul(W6, c6)), 4) >> 3;
  int32_t u = add(sub(mul(W6, c2), mul(W2, c6)), 4) >> 3;
  int32_t f0 = add(e0, t), f3 = sub(e0, t), f1 = add(e1, u), f2 = sub(e1, u);
  int32_t p = add(add(mul(W1, c1), mul(W7, c7)), 4) >> 3;
  int32_t q = add(sub(mul(W7, c1), mul(W1, c7)), 4) >> 3;
  int32_t r = add(add(mul(W5, c5), mul(W3, c3)), 4) >> 3;
  int32_t s = add(sub(mul(W3, c5), mul(W5, c3)), 4) >> 3;
  int32_t o0 = add(p, r), o1 = sub(p, r), o2 = add(q, s), o3 = sub(q, s);
  int32_t g1 = add(mul(181, add(o1, o3)), 128) >> 8, g2 = add(mul(181, sub(o1, o3)), 128) >> 8;
  b[0] = static_cast<int16_t>(add(f0, o0) >> 14);
  b[7 * P] = static_cast<int16_t>(sub(f0, o0) >> 14);
  b[P] = static_cast<int16_t>(add(f1, g1) >> 14);
  b[6 * P] = static_cast<int16_t>(sub(f1, g1) >> 14);
  b[2 * P] = static_cast<int16_t>(add(f2, g2) >> 14);
  b[5 * P] = static_cast<int16_t>(sub(f2, g2) >> 14);
  b[3 * P] = static_cast<int16_t>(add(f3, o2) >> 14);
  b[4 * P] = static_cast<int16_t>(sub(f3, o2) >> 14);
}

inline uint8_t clamp(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The rows of N values do not overlap the destination, which lets the
// compiler saturate whole rows at once.
template <int N>
void copy(const int16_t *__restrict c, int pitch, uint8_t *__restrict dst) {
  for (int y = 0; y < N; ++y) {
    const int16_t *__restrict src = c + 16 * y;
    uint8_t *__restrict out = dst + static_cast<ptrdiff_t>(y) * pitch;
    for (int x = 0; x < N; ++x) out[x] = clamp(src[x]);
  }
}

inline int16_t dc_fill(int16_t dc) {
  return static_cast<int16_t>((dc * 8 + 32) >> 6);
}

}  // namespace

extern "C" {

const uint16_t s263t_tbl_blk_off_pel[6] = {0, 8, 128, 136, 256, 264};
const uint16_t smp4vt_tbl_blk_off_pel[6] = {0, 8, 128, 136, 256, 264};

void s263t_idct_blk_in_mb(int16_t *block) {
  for (int i = 0; i < 8; ++i) row(block + 16 * i);
  for (int j = 0; j < 8; ++j) col(block + j);
}

void smp4vt_idct_blk_in_mb(int16_t *block) {
  s263t_idct_blk_in_mb(block);
}

void s263t_idct_mset_blk_in_mb(int16_t *block, int16_t value) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) block[16 * y + x] = value;
}

void smp4vt_idct_blk_in_mb_dc_only(int16_t *block) {
  s263t_idct_mset_blk_in_mb(block, dc_fill(block[0]));
}

void s263t_idct_mb(int16_t *coef, const uint8_t dc_only[6]) {
  for (int i = 0; i < 6; ++i) {
    int16_t *b = coef + s263t_tbl_blk_off_pel[i];
    if (dc_only[i])
      s263t_idct_mset_blk_in_mb(b, dc_fill(b[0]));
    else
      s263t_idct_blk_in_mb(b);
  }
}

void smp4vt_idct_mb(int16_t *coef, int cbp, int all) {
  for (int i = 0; i < 6; ++i)
    if (all || (cbp & (1 << (5 - i)))) smp4vt_idct_blk_in_mb(coef + smp4vt_tbl_blk_off_pel[i]);
}

void s263t_recon_mb_cpy16x16_coef(const int16_t *coef, int pitch, uint8_t *dst) {
  copy<16>(coef, pitch, dst);
}

void s263t_recon_mb_cpy8x8_coef(const int16_t *coef, int pitch, uint8_t *dst) {
  copy<8>(coef, pitch, dst);
}

void smp4vt_recon_mb_cpy16x16_coef(const int16_t *coef, int pitch, uint8_t *dst) {
  copy<16>(coef, pitch, dst);
}

void smp4vt_recon_mb_cpy8x8_coef(const int16_t *coef, int pitch, uint8_t *dst) {
  copy<8>(coef, pitch, dst);
}

void svdt_idct_row(int16_t *b) {
  row(b);
}

void svdt_idct_col(int16_t *b) {
  col(b);
}

void svdt_recon_mb(const sthmbc_frmbuf *f, const svdt_mb *mb) {
  int r = mb->mb_y, c = mb->mb_x;
  s263t_recon_mb_cpy16x16_coef(mb->coef, f->luma_pitch, f->y + (r * 16) * f->luma_pitch + c * 16);
  int off = (r * 8) * f->chroma_pitch + c * 8;
  s263t_recon_mb_cpy8x8_coef(mb->coef + 256, f->chroma_pitch, f->u + off);
  s263t_recon_mb_cpy8x8_coef(mb->coef + 264, f->chroma_pitch, f->v + off);
}

}  // extern "C"
