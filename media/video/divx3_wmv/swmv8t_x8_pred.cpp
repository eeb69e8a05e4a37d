// X8 spatial prediction: the edge buffer gathered from the decoded pixels
// left of and above a block, and the twelve predictors that fill the block
// from it.
#include <string.h>

#include "sdwtd_int.h"
#include "swmv8t_x8_tables.h"

// Bytes 0-7: column -2 (byte 7 - i = row i); 8-15: column -1 (byte 15 - i =
// row i); 16: the pixel above-left; 17-32: row -1, columns 0-15; 33-40:
// row -2, columns 0-7.
void swmv8t_x8_edges(const uint8_t *dst, int pitch, int flags, uint8_t *e, int *sum, int *range) {
  if ((flags & 3) == 3) {
    memset(e, 128, 41);
    *sum = 128 * 19;
    *range = 0;
    return;
  }
  int s = 0, lo = 256, hi = -1;
  if (!(flags & 1)) {
    for (int i = 0; i < 8; ++i) {
      const uint8_t *row = dst + static_cast<ptrdiff_t>(i) * pitch;
      e[7 - i] = row[-2];
      uint8_t p = row[-1];
      e[15 - i] = p;
      s += p;
      lo = p < lo ? p : lo;
      hi = p > hi ? p : hi;
    }
  }
  if (!(flags & 2)) {
    const uint8_t *up = dst - pitch, *up2 = dst - 2 * pitch;
    for (int c = 0; c < 8; ++c) {
      uint8_t p = up[c];
      e[17 + c] = p;
      s += p;
      lo = p < lo ? p : lo;
      hi = p > hi ? p : hi;
      e[25 + c] = (flags & 4) ? up[7] : up[8 + c];
      e[33 + c] = up2[c];
    }
  }
  if (!(flags & 3)) {
    e[16] = dst[-pitch - 1];
    s += e[16];
  } else {
    // One side missing: it takes the mean of the other.
    int v = (s + 4) >> 3;
    if (flags & 1)
      memset(e, v, 17);
    else
      memset(e + 16, v, 25);
    s += 9 * v;
  }
  *sum = s + e[25] + e[26];
  *range = hi - lo;
}

namespace {

// L[r]: the pixel left of row r; T[c]: the pixel above column c.
inline int L(const uint8_t *e, int r) {
  return e[15 - r];
}
inline int T(const uint8_t *e, int c) {
  return e[17 + c];
}

template <typename F>
inline void fill(uint8_t *dst, int pitch, F f) {
  for (int r = 0; r < 8; ++r, dst += pitch)
    for (int c = 0; c < 8; ++c) dst[c] = static_cast<uint8_t>(f(r, c));
}

// Smooth: every pixel a weighted mix of a column term from the pixels above
// (and above-right) and a row term from those on the left, each a sum over
// the edge that halves every second step away.
void sc_0(const uint8_t *e, uint8_t *dst, int pitch) {
  uint16_t left[2][8] = {}, top[2][8] = {};
  auto add = [](uint16_t(*sums)[8], int value, int k, int j) {
    int d = k > j ? k - j : j - k;
    sums[d & 1][j] = static_cast<uint16_t>(sums[d & 1][j] + ((16 * value) >> (d >> 1)));
  };
  for (int k = 0; k < 8; ++k) {
    for (int j = 0; j < 8; ++j) {
      add(left, L(e, k), k, j);
      add(top, T(e, k), k, j);
    }
  }
  for (int k = 8; k < 10; ++k)
    for (int j = 5; j < 8; ++j) add(top, e[17 + k], k, j);
  for (int k = 10; k < 12; ++k) add(top, e[17 + k], k, 7);
  uint16_t row[8], col[8];
  for (int j = 0; j < 8; ++j) {
    row[j] = static_cast<uint16_t>(left[0][j] + ((left[1][j] * 181 + 128) >> 8));
    col[j] = static_cast<uint16_t>(top[0][j] + ((top[1][j] * 181 + 128) >> 8));
  }
  fill(dst, pitch, [&](int r, int c) {
    const uint16_t *w = swmv8td_zero_pred_weights[8 * r + c];
    return (static_cast<uint32_t>(col[c]) * w[0] + static_cast<uint32_t>(row[r]) * w[1] + 32768) >>
           16;
  });
}

void sc_1(const uint8_t *e, uint8_t *dst, int pitch) {
  fill(dst, pitch, [&](int r, int c) {
    int i = 19 + 2 * r + c;
    return e[i < 32 ? i : 32];
  });
}

void sc_2(const uint8_t *e, uint8_t *dst, int pitch) {
  fill(dst, pitch, [&](int r, int c) { return e[18 + r + c]; });
}

void sc_3(const uint8_t *e, uint8_t *dst, int pitch) {
  fill(dst, pitch, [&](int r, int c) { return e[17 + ((r + 1) >> 1) + c]; });
}

void sc_4(const uint8_t *e, uint8_t *dst, int pitch) {
  fill(dst, pitch, [&](int, int c) { return (T(e, c) + e[33 + c] + 1) >> 1; });
}

void sc_5(const uint8_t *e, uint8_t *dst, int pitch) {
  fill(dst, pitch,
       [&](int r, int c) { return 2 * c < r ? e[17 - r + 2 * c] : e[17 + c - ((r + 1) >> 1)]; });
}

void sc_6(const uint8_t *e, uint8_t *dst, int pitch) {
  fill(dst, pitch, [&](int r, int c) { return e[16 - r + c]; });
}

void sc_7(const uint8_t *e, uint8_t *dst, int pitch) {
  fill(dst, pitch, [&](int r, int c) {
    return c <= 2 * r ? e[16 - r + (c >> 1)] : (e[16 + c - 2 * r] + e[15 + c - 2 * r] + 1) >> 1;
  });
}

void sc_8(const uint8_t *e, uint8_t *dst, int pitch) {
  fill(dst, pitch, [&](int r, int) { return (e[7 - r] + e[15 - r] + 1) >> 1; });
}

void sc_9(const uint8_t *e, uint8_t *dst, int pitch) {
  fill(dst, pitch, [&](int r, int c) { return e[14 - (r + c < 6 ? r + c : 6)]; });
}

void sc_10(const uint8_t *e, uint8_t *dst, int pitch) {
  fill(dst, pitch, [&](int r, int c) { return ((8 - c) * L(e, r) + c * T(e, c) + 4) >> 3; });
}

void sc_11(const uint8_t *e, uint8_t *dst, int pitch) {
  fill(dst, pitch, [&](int r, int c) { return (r * L(e, r) + (8 - r) * T(e, c) + 4) >> 3; });
}

}  // namespace

const swmv8t_x8_pred swmv8t_x8_sc[12] = {sc_0, sc_1, sc_2, sc_3, sc_4,  sc_5,
                                         sc_6, sc_7, sc_8, sc_9, sc_10, sc_11};
