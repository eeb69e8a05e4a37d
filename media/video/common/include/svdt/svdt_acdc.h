/* AC/DC prediction store of the VC-1, DivX 3 and WMV intra decoders: what
 * each 8x8 block leaves for the blocks right of and below it, kept for one
 * row of blocks per plane. */
#ifndef SVDT_SVDT_ACDC_H
#define SVDT_SVDT_ACDC_H

#include <stdint.h>

/* A block's quantised DC, the first row and first column of its AC levels
 * (after prediction) and its coded bit. Entries of neighbours that are not
 * available hold the default DC and zeros. */
struct svdt_pred {
  int16_t dc;
  int16_t row[7];
  int16_t col[7];
  int16_t coded;
};

/* Per 8x8 block column the bottom block decoded so far (luma 2 x columns,
 * chroma columns; entry 0 is the border), the left neighbours of the
 * current macroblock (luma top and bottom half, Cb, Cr) and the blocks
 * above-left of its blocks 0, 4 and 5. */
struct svdt_acdc {
  svdt_pred *top_y, *top_u, *top_v;
  svdt_pred left_y[2], left_u, left_v;
  svdt_pred diag_y, diag_u, diag_v;
  svdt_pred none_y, none_c; /* neighbours that are not available */
  int32_t cols;
};

/* 0, or -1 when memory is exhausted (nothing kept). */
int svdt_acdc_create(svdt_acdc *s, int cols);
void svdt_acdc_delete(svdt_acdc *s);
/* Every entry not available, with these default DCs. */
void svdt_acdc_flush(svdt_acdc *s, int16_t dc_y, int16_t dc_c);
/* Start of a macroblock row: the left and above-left entries. */
void svdt_acdc_line(svdt_acdc *s);

/* The neighbours (above, left, above-left) of luma block k of the
 * macroblock in column c, blocks 0 to k - 1 of which are in blk. */
inline void svdt_acdc_luma(const svdt_acdc *s, int c, int k, const svdt_pred *blk,
                           const svdt_pred **top, const svdt_pred **left, const svdt_pred **diag) {
  switch (k) {
    case 0:
      *top = &s->top_y[2 * c + 1], *left = &s->left_y[0], *diag = &s->diag_y;
      break;
    case 1:
      *top = &s->top_y[2 * c + 2], *left = &blk[0], *diag = &s->top_y[2 * c + 1];
      break;
    case 2:
      *top = &blk[0], *left = &s->left_y[1], *diag = &s->left_y[0];
      break;
    default:
      *top = &blk[1], *left = &blk[2], *diag = &blk[0];
      break;
  }
}

/* After the macroblock in column c: its blocks become the neighbours of
 * the blocks to come. */
inline void svdt_acdc_update(svdt_acdc *s, int c, const svdt_pred *blk, const svdt_pred &cb,
                             const svdt_pred &cr) {
  s->diag_y = s->top_y[2 * c + 2];
  s->top_y[2 * c + 1] = blk[2];
  s->top_y[2 * c + 2] = blk[3];
  s->left_y[0] = blk[1];
  s->left_y[1] = blk[3];
  s->diag_u = s->top_u[c + 1];
  s->diag_v = s->top_v[c + 1];
  s->top_u[c + 1] = s->left_u = cb;
  s->top_v[c + 1] = s->left_v = cr;
}

#endif
