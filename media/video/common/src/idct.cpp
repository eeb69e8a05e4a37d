// Integer 8x8 inverse DCT (separable, rows then columns, with the all-zero
// shortcuts), constant fills and clamping copies.
#include <stddef.h>
#include <string.h>

#include "svdt/svdt_idct.h"

namespace {

#if defined(__GNUC__)
#define SVDT_IDCT_INLINE inline __attribute__((always_inline))
#else
#define SVDT_IDCT_INLINE inline
#endif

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

// The row pass over c0..c(N-1), the values from N on being zero (the
// terms they would add are zero, so the result equals the full pass).
template <int N>
SVDT_IDCT_INLINE void row_n(int16_t *b) {
  int32_t c0 = b[0], c1 = b[1], c2 = N > 2 ? b[2] : 0, c3 = N > 2 ? b[3] : 0;
  int32_t c4 = N > 4 ? b[4] : 0, c5 = N > 4 ? b[5] : 0, c6 = N > 4 ? b[6] : 0,
          c7 = N > 4 ? b[7] : 0;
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

enum RowKind { ROW_ZERO, ROW_FLAT, ROW_FULL };

// One row in place: an all-zero row stays as it is, a row with c0 alone
// becomes c0 * 8 throughout (what the full pass gives it), the others take
// the pass over their non-zero part.
SVDT_IDCT_INLINE RowKind row(int16_t *b) {
  int32_t hi = b[4] | b[5] | b[6] | b[7];
  int32_t mid = b[2] | b[3];
  if ((hi | mid | b[1]) == 0) {
    if (b[0] == 0) return ROW_ZERO;
    int16_t v = static_cast<int16_t>(shl(b[0], 3));
    for (int i = 0; i < 8; ++i) b[i] = v;
    return ROW_FLAT;
  }
  if (hi != 0)
    row_n<8>(b);
  else if (mid != 0)
    row_n<4>(b);
  else
    row_n<2>(b);
  return ROW_FULL;
}

// The column pass over rows 0..N-1, the rows from N on being zero.
template <int N>
SVDT_IDCT_INLINE void col_n(int16_t *b) {
  constexpr int P = 16;
  int32_t c0 = b[0], c1 = N > 1 ? b[P] : 0, c2 = N > 2 ? b[2 * P] : 0, c3 = N > 2 ? b[3 * P] : 0;
  int32_t c4 = N > 4 ? b[4 * P] : 0, c5 = N > 4 ? b[5 * P] : 0, c6 = N > 4 ? b[6 * P] : 0,
          c7 = N > 4 ? b[7 * P] : 0;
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

// A column with c0 alone: (c0 + 32) >> 6 throughout, as the full pass.
inline int16_t col_flat(int32_t c0) {
  return static_cast<int16_t>(add(c0, 32) >> 6);
}

void col(int16_t *b) {
  constexpr int P = 16;
  if ((b[P] | b[2 * P] | b[3 * P] | b[4 * P] | b[5 * P] | b[6 * P] | b[7 * P]) == 0) {
    int16_t v = col_flat(b[0]);
    for (int i = 0; i < 8; ++i) b[i * P] = v;
    return;
  }
  col_n<8>(b);
}

// All eight columns: the same steps side by side, which a compiler may
// run on several columns at once.
template <int N>
void cols_n(int16_t *b) {
  for (int j = 0; j < 8; ++j) col_n<N>(b + j);
}

// The shape of a block after its row pass.
enum BlockKind { BLK_ZERO, BLK_FLAT, BLK_ROW0, BLK_FULL };

// The row pass over the rows in `rows` (bit r: row r may hold non-zero
// values; the others are zero), then the column pass over the rows left
// non-zero. A flat block keeps only its value in b[0]; a block whose row 0
// alone is non-zero keeps its columns' values in row 0.
BlockKind transform(int16_t *b, unsigned rows) {
  unsigned live = 0;
  RowKind first = ROW_ZERO;
  rows &= 0xFF;
  for (unsigned r = 0; rows != 0; ++r, rows >>= 1) {
    if (!(rows & 1)) continue;
    RowKind k = row(b + 16 * r);
    if (r == 0) first = k;
    if (k != ROW_ZERO) live |= 1u << r;
  }
  if (live == 0) return BLK_ZERO;
  if (live == 1) {
    if (first == ROW_FLAT) {
      b[0] = col_flat(b[0]);
      return BLK_FLAT;
    }
    for (int j = 0; j < 8; ++j) b[j] = col_flat(b[j]);
    return BLK_ROW0;
  }
  if (live < 4)
    cols_n<2>(b);
  else if (live < 16)
    cols_n<4>(b);
  else
    cols_n<8>(b);
  return BLK_FULL;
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

// Destination rows of a frame from sthmbc_frmbuf_alloc start 8-byte
// aligned (widths are multiples of 16), which lets the stores go whole
// words at a time.
inline uint8_t *aligned8(uint8_t *p) {
#if defined(__GNUC__)
  return static_cast<uint8_t *>(__builtin_assume_aligned(p, 8));
#else
  return p;
#endif
}

// One transformed block into 8 rows of the frame; the block is left all
// zero (only the rows the transform wrote need clearing).
void put_block(int16_t *b, unsigned rows, uint8_t *dst, int pitch) {
  BlockKind k = transform(b, rows);
  if (k == BLK_FULL) {
    copy<8>(b, pitch, dst);
    for (int y = 0; y < 8; ++y) memset(b + 16 * y, 0, 8 * sizeof *b);
    return;
  }
  uint8_t line[8];
  if (k == BLK_ROW0) {
    for (int x = 0; x < 8; ++x) line[x] = clamp(b[x]);
  } else {
    memset(line, k == BLK_FLAT ? clamp(b[0]) : 0, 8);
  }
  memset(b, 0, 8 * sizeof *b);
  for (int y = 0; y < 8; ++y) memcpy(aligned8(dst + static_cast<ptrdiff_t>(y) * pitch), line, 8);
}

// In place, as the transform is defined: the shapes that transform()
// leaves short are spread over the block.
void transform_in_place(int16_t *b) {
  switch (transform(b, 0xFF)) {
    case BLK_ZERO:
    case BLK_FULL:
      break;
    case BLK_FLAT:
      for (int i = 1; i < 8; ++i) b[i] = b[0];
      [[fallthrough]];
    case BLK_ROW0:
      for (int y = 1; y < 8; ++y) memcpy(b + 16 * y, b, 8 * sizeof *b);
      break;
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
  transform_in_place(block);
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

void svdt_idct_recon_rows(const sthmbc_frmbuf *f, svdt_mb *mb, const uint8_t rows[6]) {
  int r = mb->mb_y, c = mb->mb_x;
  int py = f->luma_pitch, pc = f->chroma_pitch;
  uint8_t *y = f->y + static_cast<ptrdiff_t>(r * 16) * py + c * 16;
  put_block(mb->coef, rows[0], y, py);
  put_block(mb->coef + 8, rows[1], y + 8, py);
  put_block(mb->coef + 128, rows[2], y + 8 * py, py);
  put_block(mb->coef + 136, rows[3], y + 8 * py + 8, py);
  ptrdiff_t off = static_cast<ptrdiff_t>(r * 8) * pc + c * 8;
  put_block(mb->coef + 256, rows[4], f->u + off, pc);
  put_block(mb->coef + 264, rows[5], f->v + off, pc);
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
