// The base-letter stage of the Latin branch: the accent strokes taken away,
// the plain-letter deciders run on the body, and the top code moved to the
// base letter they name with the same (or the most alike) accent.
#ifndef HWR_BASE_LETTERS_H
#define HWR_BASE_LETTERS_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

constexpr int kMaxBodyStrokes = 5;

void Latin1_LatinEx_BasePairWise(STROKEFET *fet, const VRKRC *rc, uint16_t marks);
int ChangeBaseByRegion(const VRKRC *rc, int base);
// The strokes of the character without strokes i and j (i = j: one
// stroke), in writing order and re-normalised over their own box; the
// number of body strokes, 0 when none is left.
int ExtractBody(const STROKEFET *fet, int strokes, int i, int j, STROKEFET body[kMaxBodyStrokes]);

int pair_y_from_g_2(const STROKEFET *body);
int pair_y_from_i_1(const STROKEFET *body);
int pair_N_from_r_1(const STROKEFET *body, int code);
int pair_y_from_z_1(const STROKEFET *body);
int pair_I_from_T_2(const STROKEFET *body);
int pair_z_from_L(const STROKEFET *body);
int pair_s_from_l_1(const STROKEFET *body);
int pair_r_from_L(const STROKEFET *body, int code);

}  // namespace hwr

#endif
