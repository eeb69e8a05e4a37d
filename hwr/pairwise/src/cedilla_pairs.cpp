// The cedilla stage of the Latin branch: a letter with a mark below against
// the plain letter whose hook looks like the mark (one stroke), or, with
// the lowest stroke taken as the mark, against other base letters with it.
#include "hwr/alnum_deciders.h"
#include "hwr/base_letters.h"
#include "hwr/euro_ranges.h"
#include "hwr/features.h"
#include "hwr/latin_deciders.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Settles a letter with a mark below against its look-alikes and writes the winner into the shared
// candidate arrays. LatinCedillaPair takes the top candidate and its mark bits, which choose the
// tests to run. A single stroke goes whole to OneStroke; with more, the lowest stroke is split off
// first and MoreStrokes gets both the full record and the remaining body. The result is stored
// only if it differs from the top and is valid under rc.
constexpr int kCapCCedilla = 0xC7, kCCedilla = 0xE7, kCapAOgonek = 0x104, kAOgonek = 0x105;
constexpr int kCapGCedilla = 0x122, kCapIOgonek = 0x12E, kIOgonek = 0x12F, kCapKCedilla = 0x136;
constexpr int kKCedilla = 0x137, kCapLCedilla = 0x13B, kLCedilla = 0x13C, kNCedilla = 0x146;
constexpr int kCapNCedilla = 0x145, kCapRCedilla = 0x156, kRCedilla = 0x157, kSCedilla = 0x15F;
constexpr int kCapTCedilla = 0x162, kTCedilla = 0x163, kCapUOgonek = 0x172, kUOgonek = 0x173;

int OneStroke(int top, int M, STROKEFET *fet) {
  int r = top;
  switch (top) {
    case kLCedilla:
      if (M & 2) r = pair_s_from_13c_1(fet);
      if (M & 1) {
        const int l = pair_l_from_13c_1(fet);
        r = l == kLCedilla ? pair_13c_from_12e_1(fet, kLCedilla) : l;
      }
      return r;
    case kAOgonek:
      if (M & 1) {
        int a = pair_a_from_105_1(fet);
        if (a == 'a') a = pair_u_from_a_1(fet);
        // A plain result ends the case here; the test against kUOgonek is for strokes that kept
        // the ogonek or skipped this block.
        if (a != kAOgonek) return a;
      }
      return (M & 2) ? pair_173_from_105_1(fet) : r;
    case kCapIOgonek:
      if (!(M & 1)) return r;
      r = pair_l_from_12e_1(fet);
      return r == kCapIOgonek ? pair_13c_from_12e_1(fet, kCapIOgonek) : r;
    case kCapUOgonek:
    case kUOgonek:
      if (M & 1) {
        r = pair_u_from_173_1(fet);
        // A stroke that loses its mark as u gets one more test against a before it is returned.
        if (r == 'u') r = pair_u_from_a_1(fet);
        if (r != kCapUOgonek && r != kUOgonek) return r;
      }
      return (M & 2) ? pair_173_from_105_1(fet) : r;
    default:
      return r;
  }
}

// s counts the mark as well, so s == 2 means a one-stroke body. Tests on the base letter alone
// take body, the others fet. A stroke count or mark bit that does not fit returns top, which the
// caller treats as no change.
int MoreStrokes(const VRKRC *rc, int top, int s, int M, STROKEFET *fet, const STROKEFET *body) {
  switch (top) {
    case kCapCCedilla:
    case kCCedilla:
      return s == 2 && (M & 1) && pair_c_from_a_1(body) == 'a' ? kAOgonek : top;
    case kAOgonek: {
      if (s != 2) return top;
      int r = top;
      if ((M & 2) && pair_a_from_u_1(body) == 'u')
        r = pair_u_from_n_1(rc, body, 'u') == 'n' ? kNCedilla : kUOgonek;
      // With bits 2 and 4 both set, this test has the last word.
      if (M & 4) r = pair_a_from_105_2(fet);
      return r;
    }
    case kCapGCedilla:
      return s == 2 && (M & 1) && pair_a_from_G_1(body) == 'a' ? kAOgonek : top;
    case kCapIOgonek: {
      if (s != 2) return top;
      if (M & 2) {
        const int r = pair_t_from_12e_2(fet);
        if (r != kCapIOgonek) return r;
      }
      if (M & 4) {
        const int r = pair_13c_from_12e_2(fet);
        if (r != kCapIOgonek) return r;
      }
      return (M & 8) ? pair_I_from_12e_2(fet) : top;
    }
    case kIOgonek:
      return s == 2 && (M & 1) ? pair_i_from_12f_2(fet) : top;
    case kCapKCedilla:
    case kKCedilla:
      return s == 3 && (M & 2) && pair_K_from_R_2(body) == 'R' ? kCapRCedilla : top;
    case kCapLCedilla:
      return s == 2 && (M & 1) && pair_L_from_C_1(body, 'L') == 'c' ? kCapCCedilla : top;
    case kLCedilla:
      if (s != 2) return top;
      if ((M & 1) && pair_s_from_l_1(body) == 's') return kSCedilla;
      return (M & 2) ? pair_13c_from_12e_2(fet) : top;
    case kNCedilla:
      if (s == 2) {
        // u is tried before R: a body that passes as u never reaches the capital test.
        if ((M & 2) && pair_u_from_n_1(rc, body, 'n') == 'u') return kUOgonek;
        if ((M & 1) && pair_R_from_n_1(body, 'n') == 'R') return kCapRCedilla;
      }
      if (s == 3 && (M & 1) && pair_R_from_n_2(body, 'n') == 'R') return kCapRCedilla;
      return top;
    case kCapRCedilla:
      if (s == 2 && (M & 1) && pair_R_from_n_1(body, 'R') == 'n') return kNCedilla;
      if (s == 3 && (M & 1) && pair_R_from_n_2(body, 'R') == 'n') return kNCedilla;
      return top;
    case kRCedilla:
      return s == 2 && (M & 1) && pair_r_from_n_1(body) == 'n' ? kNCedilla : top;
    case kCapTCedilla:
      return s == 2 && (M & 1) ? pair_T_from_162_2(fet) : top;
    case kTCedilla:
      return s == 2 && (M & 1) ? pair_t_from_163_2(fet) : top;
    case kCapUOgonek:
    case kUOgonek:
      if (s != 2 || !(M & 1)) return top;
      if (pair_u_from_n_1(rc, body, 'u') == 'n') return kNCedilla;
      return pair_a_from_u_1(body) == 'a' ? kAOgonek : top;
    default:
      return top;
  }
}

}  // namespace

int HasLatinCedilla(uint16_t code) {
  static const uint16_t kMarked[] = {
      kCapCCedilla, kCCedilla,    kCapAOgonek, kAOgonek,     0x0118,    0x0119,
      kCapGCedilla, kCapIOgonek,  kIOgonek,    kCapKCedilla, kKCedilla, kCapLCedilla,
      kLCedilla,    kCapNCedilla, kNCedilla,   kCapRCedilla, kRCedilla, 0x015E,
      kSCedilla,    kCapTCedilla, kTCedilla,   kCapUOgonek,  kUOgonek};
  for (uint16_t c : kMarked) {
    if (c == code) return 1;
  }
  return 0;
}

void LatinCedillaPair(const VRKRC *rc, STROKEFET *fet) {
  if (_pcvtData == nullptr || fet == nullptr) return;
  const int top = _ucMinModels[0], M = _cModelInfo[0] & kInfoMarks;
  const int s = _pcvtData->nStroke;
  int r = top;
  if (s < 2) {
    r = OneStroke(top, M, fet);
  } else {
    const int low = GetBotStrokeIdx(fet);
    STROKEFET body[kMaxBodyStrokes];
    ExtractBody(fet, s, low, low, body);
    r = MoreStrokes(rc, top, s, M, fet, body);
  }
  // Zero or negative results and letters not valid under rc leave the candidate as it was.
  if (r == top || r <= 0 || !vrkIsValidEuroAlpha(rc, static_cast<uint16_t>(r))) return;
  _ucMinModels[0] = static_cast<uint16_t>(r);
  // A plain A to Z or a to z has no mark left to test, so its mark bits are cleared; the other
  // info bits stay, and a result that is still a marked letter keeps all of them.
  if ((r >= 'A' && r <= 'Z') || (r >= 'a' && r <= 'z')) _cModelInfo[0] &= ~kInfoMarks;
}

}  // namespace hwr
