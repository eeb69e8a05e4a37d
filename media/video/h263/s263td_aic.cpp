// Advanced intra coding: DC, row or column prediction of the six blocks
// from the row store (per column) and the left store.
#include "s263td_int.h"

namespace {

inline int sat(int v) {
  return v < -2048 ? -2048 : v > 2047 ? 2047 : v;
}

const int16_t kDefault[8] = {1024, 0, 0, 0, 0, 0, 0, 0};

void set_default(int16_t *e) {
  for (int k = 0; k < 8; ++k) e[k] = kDefault[k];
}

}  // namespace

// `up` and `left` are both input and output: they supply the prediction, then receive this block's
// first row and column for the blocks that follow. Block rows lie 16 values apart.
void s263td_aic_pred(int16_t *block, int16_t *up, int16_t *left, int intra_mode, int avail) {
  int s;
  if (intra_mode == 2) {
    // The sum is taken before the loop because the loop overwrites block[0] with its saturated
    // value.
    s = static_cast<int16_t>(block[0] + up[0]);
    for (int k = 0; k < 8; ++k) block[k] = static_cast<int16_t>(sat(block[k] + up[k]));
  } else if (intra_mode == 3) {
    s = static_cast<int16_t>(block[0] + left[0]);
    for (int k = 0; k < 8; ++k) block[16 * k] = static_cast<int16_t>(sat(block[16 * k] + left[k]));
  } else {
    int a = up[0], b = left[0];
    // If just one neighbour is available it stands in for both; otherwise the two stored values
    // are averaged as they are.
    if ((avail & 3) == S263_AV_UP) b = a;
    if ((avail & 3) == S263_AV_LEFT) a = b;
    s = block[0] + ((a + b) >> 1);
  }
  // The DC is made odd, then limited to 0..2047: a residual of 8 with neighbours 1025 and 1031
  // gives 8 + 1028 = 1036, stored as 1037.
  int dc = s | 1;
  block[0] = static_cast<int16_t>(dc < 0 ? 0 : dc > 2047 ? 2047 : dc);
  for (int k = 0; k < 8; ++k) {
    up[k] = block[k];
    left[k] = block[16 * k];
  }
}

// The order matters: blocks 1 to 3 predict from entries that earlier blocks of this macroblock
// have just overwritten, hence the added availability flags. Entries 2 and 3 belong to the last
// two blocks, which use only neighbouring macroblocks.
void s263td_aic(s263td_mb *mb, int16_t (*up)[8], int16_t (*left)[8], int intra_mode, int avail) {
  int16_t *c = mb->m.coef;
  s263td_aic_pred(c, up[0], left[0], intra_mode, avail);
  s263td_aic_pred(c + 8, up[1], left[0], intra_mode, avail | S263_AV_LEFT);
  s263td_aic_pred(c + 128, up[0], left[1], intra_mode, avail | S263_AV_UP);
  s263td_aic_pred(c + 136, up[1], left[1], intra_mode, S263_AV_UP | S263_AV_LEFT);
  s263td_aic_pred(c + 256, up[2], left[2], intra_mode, avail);
  s263td_aic_pred(c + 264, up[3], left[3], intra_mode, avail);
}

void s263td_aic_clear(int16_t (*row)[4][8], int16_t (*left)[8], int columns) {
  for (int c = 0; c < columns; ++c) s263td_aic_default(row[c], nullptr);
  s263td_aic_default(nullptr, left);
}

void s263td_aic_default(int16_t (*row)[8], int16_t (*left)[8]) {
  for (int e = 0; e < 4; ++e) {
    if (row != nullptr) set_default(row[e]);
    if (left != nullptr) set_default(left[e]);
  }
}
