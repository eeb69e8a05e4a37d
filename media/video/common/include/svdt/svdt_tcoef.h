/* Regular TCOEF codes of the H.263 and MPEG-4 Part 2 intra decoders, from
 * their tables on the next 12 bits: length << 12 | LAST << 11 | RUN << 5 |
 * |LEVEL|; the escape has LEVEL 0, 0 is no code. The sign bit follows the
 * code, so one look at the stream serves both. */
#ifndef SVDT_SVDT_TCOEF_H
#define SVDT_SVDT_TCOEF_H

#include <stdint.h>

#include "svdt/svdt_bits.h"

struct svdt_tcoef_ev {
  int last; /* 0 or 1 */
  int run;
  int level; /* signed */
};

/* The table entry of the next code. A regular code (entry & 31 non-zero)
 * gives its event and is consumed with its sign bit; the escape code is
 * consumed alone; no code (0) consumes nothing. */
static inline uint32_t svdt_tcoef_next(svdt_bits *b, const uint16_t *tab, svdt_tcoef_ev *ev) {
  const uint32_t w = svdt_bits_word(b);
  const uint32_t e = tab[w >> 20];
  const int len = (int)(e >> 12);
  if ((e & 31) != 0) {
    const int32_t sign = (int32_t)(w << len) >> 31;
    ev->level = ((int)(e & 31) ^ sign) - sign;
    ev->last = (int)((e >> 11) & 1);
    ev->run = (int)((e >> 5) & 63);
    svdt_bits_drop(b, len + 1);
  } else if (e != 0) {
    svdt_bits_drop(b, len);
  }
  return e;
}

#endif
