// The AC/DC prediction store's allocation and resets.
#include <string.h>

#include "mem.h"
#include "svdt/svdt_acdc.h"

// Manages the memory and reset values of a predictor store: one row of entries per plane, plus
// left and diagonal entries. Create comes first, since flush sizes its loops by cols. Flush sets
// the default entries and copies them everywhere; line restores only the left and diagonal ones,
// leaving the top rows alone.
int svdt_acdc_create(svdt_acdc *s, int cols) {
  memset(s, 0, sizeof *s);
  size_t n = static_cast<size_t>(cols);
  s->top_y = static_cast<svdt_pred *>(sthmb_calloc((2 * n + 1) * sizeof(svdt_pred)));
  s->top_u = static_cast<svdt_pred *>(sthmb_calloc((n + 1) * sizeof(svdt_pred)));
  s->top_v = static_cast<svdt_pred *>(sthmb_calloc((n + 1) * sizeof(svdt_pred)));
  if (s->top_y == nullptr || s->top_u == nullptr || s->top_v == nullptr) {
    svdt_acdc_delete(s);
    return -1;
  }
  s->cols = cols;
  return 0;
}

void svdt_acdc_delete(svdt_acdc *s) {
  sthmb_free(s->top_y);
  sthmb_free(s->top_u);
  sthmb_free(s->top_v);
  s->top_y = s->top_u = s->top_v = nullptr;
  s->cols = 0;
}

void svdt_acdc_line(svdt_acdc *s) {
  s->left_y[0] = s->left_y[1] = s->diag_y = s->none_y;
  s->left_u = s->left_v = s->diag_u = s->diag_v = s->none_c;
}

void svdt_acdc_flush(svdt_acdc *s, int16_t dc_y, int16_t dc_c) {
  memset(&s->none_y, 0, sizeof s->none_y);
  memset(&s->none_c, 0, sizeof s->none_c);
  s->none_y.dc = dc_y;
  s->none_c.dc = dc_c;
  // With cols 45 this fills 91 luma entries, matching the allocation.
  for (int i = 0; i < 2 * s->cols + 1; ++i) s->top_y[i] = s->none_y;
  for (int i = 0; i < s->cols + 1; ++i) s->top_u[i] = s->top_v[i] = s->none_c;
  svdt_acdc_line(s);
}
