// The symbol group: brackets, bars, colons, marks and dashes re-decided
// against the symbols and letters they are confused with, and the sharp,
// question mark and backslash confirmed by their strokes.
#include <initializer_list>

#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/features.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

constexpr uint16_t kBar = 0x7C, kInvExcl = 0xA1, kBrokenBar = 0xA6, kInvQuestion = 0xBF;

// Replaces the code in slot 0 but not its distance; cases that need a new distance set it
// themselves.
void Set(int code) {
  _ucMinModels[0] = static_cast<uint16_t>(code);
}

// A dash that waves is a tilde; one that peaks high is a caret.
void TildeOrCaret(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const int L = FarthestIdx(s, 0, 11, Pt(s, 0), 90, false);
  const int R = FarthestIdx(s, 0, 11, Pt(s, 0), 90, true);
  // The extremes may come in either order along the stroke, and the bulge searches need rising
  // indices.
  const int lo = L < R ? L : R, hi = L < R ? R : L;
  // The wave may begin on either side, so both orders are tried.
  for (int first : {0, 1}) {
    int m = 0;
    if (BulgeDepth(s, lo, 8, first, &m) < 0) continue;
    int m2 = 0;
    int d2 = BulgeDepth(s, m, hi, 1 - first, &m2);
    if (d2 < 0) d2 = 0;
    // The first bulge is measured again, now up to the second one, since the first chord ran on to
    // point 8 whatever the wave's shape.
    const int d1 = BulgeDepth(s, lo, m2, first);
    // Both bulges must exceed 3 and together exceed 15: 8 and 8 make a tilde, 7 and 8 do not.
    if (d1 >= 0 && d1 > 3 && d2 > 3 && d1 + d2 > 15) return Set('~');
  }
  Set('-');
  // A stroke running from R to L reverses the chord, so the side is swapped to keep measuring the
  // same side of the dash.
  const int d = L <= R ? BulgeDepth(s, L, R, 1) : BulgeDepth(s, R, L, 0);
  if (d > 20) Set('^');
}

}  // namespace

// Dispatches on the first candidate and rewrites slot 0, and for some codes its distance. A result
// of 1 means that the code belongs to this group, even if nothing changed; 0 means that it was
// left alone.
int PairRec4GeneralSpec(const VRKRC *rc, const INKC *ink, STROKEFET *fet, int strokes, int marks) {
  // top and info are fixed before the rewriting starts, while the cases read slot 0 again to see
  // what an earlier decider in the chain has left there.
  const uint16_t top = _ucMinModels[0];
  const uint16_t info = _cModelInfo[0];
  switch (top) {
    case '!':
      if (strokes != 2) break;
      Set(pair_colon_from_emark(fet));
      // The colon has to be stored first, because pair_semicolon_from_colon returns slot 0 when it
      // finds no semicolon.
      if (_ucMinModels[0] == ':') Set(pair_semicolon_from_colon(fet));
      // The broken bar is tried only while '!' still stands and the bar is itself a candidate.
      if ((info & 0x01) && _ucMinModels[0] == '!' && InCands(kBrokenBar, nullptr)) {
        Set(pair_brokenbar_from_emark(fet));
      }
      break;
    case '#':
      // The stroke check needs exactly four strokes; with another count '#' gets the low distance
      // unchecked.
      if (strokes == 4) {
        Set(confirm_symbol_sharp(fet));
        if (_ucMinModels[0] == '#') _unMinDist[0] = 16;
      } else {
        _unMinDist[0] = 16;
      }
      break;
    case '(':
      if (strokes != 1) break;
      // The bar is tested before the bracket shapes, and a match ends the case.
      if (InCands(kBar, nullptr) && pair_verticalbar_from_brackets(fet, top) == kBar) {
        Set(kBar);
        break;
      }
      switch (confirm_resampledBrackets(rc, ink, _pcvtData, fet)) {
        case '[':
          // The shape answer is used only if its bit in marks allows it: 0x08 for '[' here, 0x04
          // for '{'.
          if (marks & 0x08) Set('[');
          break;
        case '{':
          if (marks & 0x04) Set('{');
          break;
        default:
          break;
      }
      break;
    case ')':
    case '/': {
      if (strokes != 1) break;
      // In this mode '/' keeps its place and its distance.
      if (top == '/' && rc != nullptr && (rc->recMode & RM_DIGSYM)) break;
      if (top == ')' && InCands(kBar, nullptr) &&
          pair_verticalbar_from_brackets(fet, top) == kBar) {
        Set(kBar);
        break;
      }
      const int r = confirm_resampledBrackets(rc, ink, _pcvtData, fet);
      if (r == '[' && (marks & 0x08)) {
        // The shape check answers with opening brackets, so they are turned into their closing
        // partners.
        Set(']');
      } else if (r == '{' && (marks & 0x04)) {
        Set('}');
      } else if (pair_comma_from_confused_char(ink, fet) != top && _unMinDist[0] > 200) {
        _unMinDist[0] = static_cast<uint16_t>(_unMinDist[0] - 200);
      }
      break;
    }
    case '*':
      break;
    case '-':
      if (marks & 0x01) TildeOrCaret(fet);
      break;
    case ':':
      if (strokes == 2 && (info & 0x01)) Set(pair_semicolon_from_colon(fet));
      break;
    case ';':
      if (strokes != 2) break;
      if (info & 0x01) Set(pair_colon_from_semicolon(fet));
      if (info & 0x02) Set(pair_invquestion_from_semicolon(fet));
      break;
    case '<':
      if (strokes == 1 && (marks & 0x08) &&
          confirm_resampledBrackets(rc, ink, _pcvtData, fet) == '{') {
        Set('{');
      }
      break;
    case '?':
      if (strokes == 2) Set(confirm_symbol_question(fet));
      break;
    case '[':
      if (strokes == 1 && (marks & 0x04) &&
          confirm_resampledBrackets(rc, ink, _pcvtData, fet) == '(') {
        Set('(');
      }
      break;
    case '\\':
      if (strokes != 1) break;
      Set(confirm_symbol_slash(fet));
      // A rejected backslash loses its distance too, so slot 0 no longer looks like a match.
      if (_ucMinModels[0] == kNoCode) _unMinDist[0] = kNoMatch;
      break;
    case ']':
    case '}': {
      if (strokes != 1) break;
      const int r = confirm_resampledBrackets(rc, ink, _pcvtData, fet);
      if (r == '(' && (marks & 0x08)) {
        Set(')');
      } else if (top == ']' && r == '{' && (marks & 0x04)) {
        Set('}');
      }
      break;
    }
    case '{':
      if (strokes == 1 && (marks & 0x04)) {
        const int r = confirm_resampledBrackets(rc, ink, _pcvtData, fet);
        if (r == '(' || r == '[') Set(r);
      }
      break;
    case kInvExcl:
      if (strokes != 2) break;
      if (info & 0x01) {
        Set(pair_semicolor_from_a1(fet));
        // The colon is tried only if the semicolon test has left the mark in place.
        if (_ucMinModels[0] == kInvExcl) Set(pair_colon_from_a1(fet));
      }
      // The decider's other answer is ';', so its result is compared and not stored directly.
      if ((info & 0x02) && pair_invquestion_from_semicolon(fet) == kInvQuestion) Set(kInvQuestion);
      if ((info & 0x04) && _ucMinModels[0] == kInvExcl && InCands(kBrokenBar, nullptr)) {
        Set(pair_brokenbar_from_a1(fet));
      }
      break;
    case kBrokenBar:
      if (strokes == 2 && (info & 0x01) && InCands('!', nullptr))
        Set(pair_brokenbar_from_emark(fet));
      break;
    case kInvQuestion:
      // When the shape does not confirm the mark, the second candidate moves up; its entry in slot
      // 1 stays.
      if (strokes == 2 && pair_invquestion_from_semicolon(fet) != kInvQuestion)
        Set(_ucMinModels[1]);
      break;
    default:
      return 0;
  }
  return 1;
}

}  // namespace hwr
