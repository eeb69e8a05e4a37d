// The Latin branch of the pairwise stage: plain-Latin pairs, then for
// accented Latin-1 and Latin Extended-A codes the base-letter, accent and
// cedilla stages, the size-sensitive í/ĺ pair and the L with acute/caron.
#include "hwr/accents.h"
#include "hwr/alnum_deciders.h"
#include "hwr/char_class.h"
#include "hwr/deciders.h"
#include "hwr/euro_ranges.h"
#include "hwr/features.h"
#include "hwr/latin_deciders.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Runs the Latin pair tests in stages that hand the result on through _ucMinModels[0]. Plain pairs
// come first; if the code then lies in Latin-1 or Latin Extended-A, the base, accent, cedilla and
// size stages follow, and a code still in Extended-A goes to the L with acute or caron. Later
// stages read the top code afresh, so their order matters. The branch's own decisions pass through
// Accept, which checks them against the selected languages.
constexpr int kThornCap = 0xDE, kThorn = 0xFE, kAe = 0xE6, kIAcute = 0xED;
constexpr int kCapLAcute = 0x139, kCapLCaron = 0x13D, kLAcute = 0x13A, kLCaron = 0x13E;
constexpr int kStrokeL = 0x141, kStrokeLSmall = 0x142;

// Every decider of the branch and its accent stage go through the table.
const LatinPairDeciders &D = g_latinPairDeciders;

bool AsciiLetter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Zero without character data, so tests for a definite stroke count fail and no decider is called.
int Strokes() {
  return _pcvtData != nullptr ? _pcvtData->nStroke : 0;
}

// A decided code becomes the top code when the selected languages use it;
// a non-ASCII code turned into an ASCII letter loses its template's marks.
void Accept(const VRKRC *rc, int code, bool clearMarks) {
  const int old = _ucMinModels[0];
  // An unchanged code or one of 0 or less means no decision, so callers can pass the decider's
  // result on unfiltered.
  if (code == old || code <= 0 || !vrkIsValidEuroAlpha(rc, static_cast<uint16_t>(code))) return;
  _ucMinModels[0] = static_cast<uint16_t>(code);
  // The marks belong to the old template and would steer later tests wrongly for the new letter.
  if (clearMarks && AsciiLetter(code) && !AsciiLetter(old)) _cModelInfo[0] &= ~kInfoMarks;
}

}  // namespace

int Thorn_Pairwise(int code, int strokes, int marks, STROKEFET *fet) {
  if (strokes == 2) {
    if (marks & 0x05) return D.pair_D_P_from_thorn_2(fet, code);
    // An unconfirmed circle gives way to the second candidate. This is reached only when neither
    // mark 1 nor mark 4 is set.
    if ((marks & 0x02) && !D.confirm_thorn_circle_2(fet)) return _ucMinModels[1];
    return code;
  }
  if (strokes == 1) {
    // Each decider gets the code reached so far as its fallback, so a later mark can override an
    // earlier one but does not undo it by failing.
    if (marks & 0x01) code = D.pair_D_from_thorn_1(fet, code);
    if (marks & 0x02) code = D.pair_b_from_thorn_1(fet, code);
    if (marks & 0x04) code = D.pair_p_from_thorn_1(fet, code);
  }
  return code;
}

void Latin_Eng_Pairwise(const INKC *, STROKEFET *fet, const VRKRC *rc) {
  // All three are read before Accept can change them, so the whole switch works on one state.
  const int top = _ucMinModels[0], n = Strokes(), m = _cModelInfo[0] & kInfoMarks;
  int r = top;
  switch (top) {
    case 'a':
      if (n == 1 && (m & 4)) r = D.pair_a_from_105_1(fet);
      break;
    case 'f':
      if (n == 2 && (m & 4)) r = D.pair_f_from_142_2(fet);
      break;
    case 'l':
      if (n == 1 && (m & 2)) r = D.pair_l_from_13c_1(fet);
      break;
    case 't':
      if (n == 2 && (m & 4)) r = D.pair_t_from_163_2(fet);
      break;
    case 'u':
      if (n == 1 && (m & 4)) r = D.pair_u_from_173_1(fet);
      break;
    case kThornCap:
    case kThorn:
      r = Thorn_Pairwise(top, n, m, fet);
      break;
    case kAe:
      if (n == 1 && (m & 1)) {
        r = D.pair_u_from_e6_1(fet);
        // A u taken from æ must also pass the u/n test before it is accepted.
        if (r == 'u') r = D.pair_u_from_n_1(rc, fet, 'u');
      }
      break;
    case kLAcute:
      if (n == 2) r = D.pair_i_from_13a_2(fet);
      break;
    case kStrokeL:
      if (n == 2 && (m & 1)) r = D.pair_t_from_141_2(fet);
      break;
    case kStrokeLSmall:
      if (n == 2 && (m & 1)) r = D.pair_f_from_142_2(fet);
      break;
    default:
      break;
  }
  Accept(rc, r, true);
}

void LatinSizeSensitivePair(const VRKRC *rc, STROKEFET *fet) {
  const int top = _ucMinModels[0];
  if ((top != kIAcute && top != kLAcute) || Strokes() != 2) return;
  Accept(rc, D.pair_ed_from_13a_1(fet), false);
}

int LatinExAPairWiseRecognition(const VRKRC *rc, const INKC *, STROKEFET *fet) {
  const int top = _ucMinModels[0];
  int r = 0;
  // With another stroke count r stays 0, which Accept ignores.
  if (Strokes() == 2) {
    if (top == kCapLAcute || top == kCapLCaron) r = D.pair_0139_from_013d(fet, top);
    if (top == kLAcute || top == kLCaron) r = D.pair_013a_from_013e(fet, top);
  }
  Accept(rc, r, false);
  return 1;
}

void Latin1_LatinEx_PairWiseRecognition(const INKC *ink, STROKEFET *fet, const VRKRC *rc) {
  if (IsEuroAccentChars(_ucMinModels[0])) {
    g_latinStages.base(fet, rc, _cModelInfo[0]);
    D.accentStage(ink, fet, rc);
  }
  // Asks about the top code again, since the base and accent stages may have replaced it.
  if (HasLatinCedilla(_ucMinModels[0])) g_latinStages.cedilla(rc, fet);
  LatinSizeSensitivePair(rc, fet);
}

int Eng_Latin1_EX_PairWiseRecognition(const INKC *ink, STROKEFET *fet, const VRKRC *rc) {
  if (_pcvtData == nullptr || fet == nullptr) return 1;
  Latin_Eng_Pairwise(ink, fet, rc);
  const int range = FindEuroCodeRange(_ucMinModels[0]);
  if (range == ER_LATIN1 || range == ER_LATINEXA) {
    Latin1_LatinEx_PairWiseRecognition(ink, fet, rc);
    // The range is looked up a second time because the stages above may have moved the code into
    // or out of Extended-A.
    if (FindEuroCodeRange(_ucMinModels[0]) == ER_LATINEXA)
      LatinExAPairWiseRecognition(rc, ink, fet);
  }
  return 1;
}

}  // namespace hwr
