// Mixed Hangul/Latin confirmation: when a list holds both Hangul syllables
// and Latin letters at a middling distance, rules on the ink move a
// look-alike (니 or n, u, a; 디 or a; 그 or e, z; 오 or Q; x) to the top.
#ifndef HWR_HANGUL_MIX_H
#define HWR_HANGUL_MIX_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

// The Hangul answers of the rules, as internal codes.
constexpr uint16_t kKsaNi = 0x9380, kKsaDi = 0x9F80, kKsaGeu = 0x8740, kKsaO = 0xDD80;

void SimiarMixPairwise(const VRKRC *rc, const INKC *inkc, RCRESULT *result);
int FindSimialMixed(const VRKRC *rc, const RCRESULT *result);
void MixedPairwise(const VRKRC *rc, const INKC *inkc, RCRESULT *result);
uint16_t MixedPairOneStroke(const VRKRC *rc, const INKC *inkc, const RCRESULT *result);
uint16_t MixedPairTwoStroke(const VRKRC *rc, const INKC *inkc, const RCRESULT *result);

uint16_t confirm_han_ni_eng_nua(const INKC *inkc, const RCRESULT *result);
uint16_t confirm_han_di_eng_a(const INKC *inkc, const RCRESULT *result);
uint16_t confirm_han_g_eng_e(const INKC *inkc);
uint16_t confirm_han_g_eng_z(const INKC *inkc);
uint16_t confirm_han_oh_eng_Q(const INKC *inkc);
uint16_t confirm_eng_x_from_han(const INKC *inkc);
uint16_t confirm_g_q_8(const INKC *inkc);
uint16_t confirm_y_7_9(const INKC *inkc);
uint16_t confirm_t_5(const INKC *inkc);

// The shape penalty of a stroke of '3' or 'B': 200 without its middle
// bulge, 100 for a shallow one.
int MIXPEN_Confirm_3_1stk(const STROKEFET *stroke);

int is_include_code(const RCRESULT *result, uint16_t code);
int is_include_confuse(const RCRESULT *result, uint16_t key, uint16_t letter);
int get_10slope_in_2points(const KPOINT &p, const KPOINT &q);
int get_xdiff_from_line(int slope, const KPOINT &p, const KPOINT &l);

}  // namespace hwr

#endif
