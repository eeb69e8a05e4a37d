// Corrections of one span hypothesis of the block recogniser: a lone bar
// made weaker, the distance shared out over the span's strokes, the piece
// rules that decide whether a span is only the right piece of a letter
// merged with its left neighbour (per script, one rule table each), and the
// digit rules for strokes touching their neighbours.
#include "hwr/block.h"

namespace hwr {

namespace {

// A bar-like reading whose best distance is under 80 is raised to 80: a best of 30 gets 50 added,
// a best of 80 or more is left alone.
constexpr int kBarFloor = 80;
// Bits 15, 22 and 31 are left out, so a latinLang made up of those bits alone does not select the
// Latin rules.
constexpr uint32_t kLatinLangs = 0x7FBF7FFF;
// The low ten bits less bit 2, which is kGreek, so the two euroLang masks do not overlap.
constexpr uint32_t kCyrillic = 0x3FB;
constexpr uint32_t kGreek = 0x4;
constexpr uint32_t kDigitsOrSymbols = 0x300;

enum Action : uint8_t {
  kAttach,       // WORD_AttachBlk with the row's threshold and 5000
  kMergedGood,   // the merged letter reads well: r gets the row's penalty
  kWidthOverlap  // WORD_WidthOverlapPenalty when the merged letter reads well
};

// One way a row can match: bits of the left, right and merged codes (any
// of them; 0 tests nothing), or the left, right or merged code itself.
// A left or right test passes when either its bits or its codes match.
struct Alt {
  uint32_t lb, rb, mb;
  uint16_t leftCode;
  uint16_t rightCodes[2];
  uint16_t mergedCodes[2];
};

// A row matches when one of its first nAlts alternatives does. `value` depends on the action: for
// kAttach it is an exclusive lower bound on the x overlap, so -4 still catches boxes with three
// blank columns between them; for the other two it is an exclusive upper bound on the merged
// letter's distance.
struct Rule {
  Alt alts[2];
  uint8_t nAlts;
  Action action;
  int16_t value;    // attach threshold, or the merged letter's distance limit
  int16_t penalty;  // for kMergedGood
};

// A code slot of 0 is unused. With no mask and no codes the side is a wildcard; with both given,
// one of them matching is enough, so codes widen a mask and do not narrow it.
bool Side(uint32_t bits, uint32_t mask, uint16_t code, const uint16_t *codes, int n) {
  bool any = false;
  for (int i = 0; i < n; i++) any = any || codes[i] != 0;
  if (mask == 0 && !any) return true;
  if (mask != 0 && (bits & mask)) return true;
  for (int i = 0; i < n; i++) {
    if (codes[i] != 0 && codes[i] == code) return true;
  }
  return false;
}

// All three sides must pass. In the Latin alternative {0xE0, 0x21, 0x2000, 'b'} a left 'b' passes
// by its code even without a 0xE0 bit, but the right piece still needs a 0x21 bit and the merged
// letter the 0x2000 bit.
bool Matches(const Alt &a, uint16_t l, uint32_t lb, uint16_t r, uint32_t rb, uint16_t m,
             uint32_t mb) {
  return Side(lb, a.lb, l, &a.leftCode, 1) && Side(rb, a.rb, r, a.rightCodes, 2) &&
         Side(mb, a.mb, m, a.mergedCodes, 2);
}

// Latin: the rows tested in order, the first that matches acts.
const Rule kLatinRules[] = {
    {{{0x1, 0x4, 0x20, 0, {}, {}}}, 1, kAttach, -4, 0},
    {{{0x3, 0x8, 0x2, 0, {}, {}}}, 1, kMergedGood, 700, kNoSpanMatch},
    {{{0x1, 0x8, 0x40, 0, {}, {}}}, 1, kAttach, -6, 0},
    {{{0xC, 0x1, 0x1, 0, {}, {}}}, 1, kAttach, -4, 0},
    {{{0x1, 0x1, 0x80, 0, {}, {}}, {0xE0, 0x21, 0x2000, 'b', {}, {}}}, 2, kAttach, -4, 0},
    {{{0xC, 0x10, 0x10, 0, {}, {}}, {0x1, 0x10, 0x1000, 0, {}, {}}}, 2, kAttach, -4, 0},
    {{{0x1, 0, 0x400, 0, {'n', 0}, {}}}, 1, kAttach, -8, 0},
    {{{0x40, 0x40, 0x4000, 0, {}, {}}}, 1, kAttach, -4, 0},
    {{{0x1, 0x40, 0x800, 0, {}, {}}, {0x4, 0x20, 0x4, 0, {}, {}}}, 2, kAttach, -4, 0},
    {{{0x4, 0x100, 0x8, 0, {}, {}}}, 1, kAttach, -4, 0},
    {{{0x1, 0x20, 0x100, 0, {}, {}}, {0x1, 0, 0x8000, 0, {'N', 0}, {}}}, 2, kAttach, -4, 0},
    {{{0x8, 0, 0x10000, 0, {'T', 0}, {}}}, 1, kAttach, -4, 0},
    {{{0x1, 0, 0x200, 0, {'T', 't'}, {}}}, 1, kAttach, 0, 0},
    {{{0x1, 0x280, 0x40000000, 0, {}, {}}}, 1, kAttach, -6, 0},
    {{{0x100008, 0x8000, 0x80000000, 0, {}, {}}}, 1, kAttach, -6, 0},
};

// Row order matters here too, because the search ends at the first match even if its action then
// changes nothing. The first row adds 1000 to the score, where its Latin counterpart overwrites
// the best distance with kNoSpanMatch.
const Rule kCyrillicRules[] = {
    {{{0x3, 0x8, 0x2, 0, {}, {}}}, 1, kMergedGood, 700, 1000},
    {{{0x4, 0x9, 0x40000, 0, {}, {}}, {0x4, 0x100, 0x8, 0, {}, {}}}, 2, kAttach, -2, 0},
    {{{0x8, 0x8, 0x100000, 0, {}, {}}, {0x8, 0x1, 0x1, 0, {}, {}}}, 2, kAttach, -4, 0},
    {{{0x1, 0x100, 0x20000, 0, {}, {}}, {0x1, 0x4, 0x20, 0, {}, {}}}, 2, kAttach, -4, 0},
    {{{0x10, 0x8, 0x200000, 0, {}, {}}}, 1, kAttach, -4, 0},
    {{{0x1, 0x8, 0x40, 0, {}, {}}}, 1, kAttach, -6, 0},
    {{{0x8, 0x8, 0x40, 0, {}, {}}, {0xC, 0x10, 0x10, 0, {}, {}}}, 2, kAttach, 0, 0},
    {{{0x400, 0x8, 0x800000, 0, {}, {}}}, 1, kWidthOverlap, 800, 0},
    {{{0x800, 0x100, 0x400000, 0, {}, {}}}, 1, kAttach, -4, 0},
    {{{0x1, 0, 0x80000, 0, {}, {}}, {0x1, 0x1000, 0x1000000, 0, {}, {}}}, 2, kAttach, -4, 0},
    {{{0x1, 0x1, 0x80, 0, {}, {}}}, 1, kAttach, -2, 0},
    {{{0x2000, 0x1, 0x2000000, 0, {}, {}}, {0x10, 0x10, 0x1000, 0, {}, {}}}, 2, kAttach, -4, 0},
};

// The last row has an empty left test, so it accepts any left code that carries kLeftPiece.
const Rule kGreekRules[] = {
    {{{0x4, 0x3, 0x40000, 0, {}, {0x3A1, 0x3C1}}}, 1, kMergedGood, 700, 1000},
    {{{0x4, 0x3, 0x40000, 0, {}, {}}}, 1, kAttach, -4, 0},
    {{{0x4, 0x8000, 0x8000000, 0, {}, {}}}, 1, kAttach, 0, 0},
    {{{0x12000, 0x3, 0x2000000, 0, {}, {}}}, 1, kAttach, 0, 0},
    {{{0x1, 0x1, 0x80, 0, {}, {}}}, 1, kAttach, -6, 0},
    {{{0, 0x8, 0x40, 0, {}, {}}}, 1, kAttach, -4, 0},
};

// What differs between scripts: the attribute tables for single pieces and for merged letters, the
// rows, and whether bars get the extra touch test. The bits in the rows have meaning only with the
// tables of the same script.
struct Script {
  const ATTRIB *parts;
  const ATTRIB *merged;
  const Rule *rules;
  int nRules;
  bool barTouch;  // a bar piece touching its neighbour is penalised first
};

// TryLeft compares addresses with this object to recognise the Latin script, so it has to be
// passed by reference and not copied.
const Script kLatin = {_partAttribTbl, _mergedAttribTbl, kLatinRules,
                       static_cast<int>(sizeof(kLatinRules) / sizeof(kLatinRules[0])), false};
const Script kCyrillicScript = {
    _partAttrib_Cyrillic_Tbl, _mergedAttrib_Cyrillic_Tbl, kCyrillicRules,
    static_cast<int>(sizeof(kCyrillicRules) / sizeof(kCyrillicRules[0])), true};
const Script kGreekScript = {_partAttrib_Greek_Tbl, _mergedAttrib_Greek_Tbl, kGreekRules,
                             static_cast<int>(sizeof(kGreekRules) / sizeof(kGreekRules[0])), true};

// The three-code rule of a script: left piece, right piece (the span r)
// and the letter they would merge into.
int Apply3Code(const Script &s, uint16_t left, uint16_t right, RCRESULT *merged, const KRECT *t,
               const KRECT *p, RCRESULT *r) {
  int lf = 0, rf = 0, mf = 0;
  const uint32_t lb = ARUNON_GetAttrib(s.parts, left, &lf);
  const uint32_t rb = ARUNON_GetAttrib(s.parts, right, &rf);
  int applied = 0;
  // This runs before the merged letter is looked at, so a bar on either side that overlaps or
  // abuts its neighbour costs 600 even when no merged reading exists. A rule matched further down
  // can add its own penalty on top.
  if (s.barTouch && ((lb | rb) & 0x1)) applied |= WORD_AttachBlk(t, p, r, 1, 600);
  if (merged == nullptr || merged->count < 1) return applied;
  const uint16_t m = merged->cand[0].code;
  const uint32_t mb = ARUNON_GetAttrib(s.merged, m, &mf);
  // The merged letter must be in the script's table, and the two codes must be able to stand as a
  // left and a right piece. Otherwise only the bar penalty, if given, is reported.
  if (!mf || !(lb & kLeftPiece) || !(rb & kRightPiece)) return applied;
  for (int k = 0; k < s.nRules; k++) {
    const Rule &rule = s.rules[k];
    bool hit = false;
    for (int a = 0; a < rule.nAlts && !hit; a++)
      hit = Matches(rule.alts[a], left, lb, right, rb, m, mb);
    // The first row that hits settles the result, since each action below returns.
    if (!hit) continue;
    // Strict comparison: with a limit of 700, a merged distance of 699 reads well and 700 does
    // not.
    const bool mergedGood = merged->cand[0].dist < rule.value;
    switch (rule.action) {
      case kAttach:
        // The merged letter's distance plays no part here; closeness of the two boxes decides.
        // OR-ing keeps an earlier bar penalty in the result.
        return applied | WORD_AttachBlk(t, p, r, rule.value, kNoSpanMatch);
      case kMergedGood:
        if (!mergedGood) return applied;
        // kNoSpanMatch is stored as the best candidate's distance, not added, and the other
        // candidates are untouched. Any other penalty goes through the score adder.
        if (rule.penalty == kNoSpanMatch) {
          r->cand[0].dist = kNoSpanMatch;
        } else {
          vrkAddResScore(r, rule.penalty);
        }
        return 1;
      case kWidthOverlap:
        // The 10 is a percentage of either box's width, not a distance in ink units.
        return applied | (mergedGood ? WORD_WidthOverlapPenalty(t, p, r, 10, kNoSpanMatch) : 0);
    }
  }
  return applied;
}

// The matrix is row-major: the row is a span's first block, the column its last. An absent or
// empty list comes back as null, so callers need one test. The indices are not checked.
RCRESULT *Cands(MCELL *cells, int n, int row, int col) {
  RCRESULT *c = cells[row * n + col].cands;
  return c != nullptr && c->count > 0 ? c : nullptr;
}

// One left piece: blocks [from, i - 1] merged with the span [i, j].
int TryLeft(const Script &s, const CFORM *form, int from, int i, int j, RCRESULT *r, MCELL *cells) {
  // Works only because the matrix is filled by rising first block: `from` lies before i, so both
  // the left piece and the merged span were finished and regulated in an earlier row.
  const int n = form->n;
  RCRESULT *l = Cands(cells, n, from, i - 1);
  RCRESULT *m = Cands(cells, n, from, j);
  // A missing merged reading is let through, because Apply3Code can still penalise a touching bar
  // without it.
  if (l == nullptr) return 0;
  KRECT t, p;
  GetBoundRect(&t, form, i, j);
  GetBoundRect(&p, form, from, i - 1);
  const int applied = Apply3Code(s, l->cand[0].code, r->cand[0].code, m, &t, &p, r);
  // This edits the merged span's own cell, [from, j], so whatever reads the matrix later sees 'M'.
  // It happens only when the right piece was penalised, and the distance stays as it was.
  if (applied && m != nullptr && &s == &kLatin && l->cand[0].code == 'l' &&
      (r->cand[0].code == 'k' || r->cand[0].code == 'n') && m->cand[0].code == 'B') {
    // l with k or n side by side is an m, not a B.
    m->cand[0].code = 'M';
  }
  return applied;
}

}  // namespace

// Linear scan up to the entry with code 0, so code 0 itself is not found and the first of
// duplicate codes wins. `found` separates a code listed with no bits from one that is absent; it
// may be null.
uint32_t ARUNON_GetAttrib(const ATTRIB *table, uint16_t code, int *found) {
  for (const ATTRIB *a = table; a->code != 0; a++) {
    if (a->code == code) {
      if (found != nullptr) *found = 1;
      return a->bits;
    }
  }
  if (found != nullptr) *found = 0;
  return 0;
}

// `t` is the box of the span being judged and `p` that of its left piece. `r` is changed in place,
// and the result is nonzero when a penalty was applied.
int ARUNON_Apply3Code_Latin_Rule(uint16_t left, uint16_t right, RCRESULT *merged, const KRECT *t,
                                 const KRECT *p, RCRESULT *r) {
  return Apply3Code(kLatin, left, right, merged, t, p, r);
}

int ARUNON_Apply3Code_Cyrillic_Rule(uint16_t left, uint16_t right, RCRESULT *merged, const KRECT *t,
                                    const KRECT *p, RCRESULT *r) {
  return Apply3Code(kCyrillicScript, left, right, merged, t, p, r);
}

int ARUNON_Apply3Code_Greek_Rule(uint16_t left, uint16_t right, RCRESULT *merged, const KRECT *t,
                                 const KRECT *p, RCRESULT *r) {
  return Apply3Code(kGreekScript, left, right, merged, t, p, r);
}

// Tries three things and stops at the first that applies: a merge with the block before, plain
// overlap with that block, then a merge with the two blocks before. Block 0 has no left neighbour,
// so nothing is done for it.
int ARUNON_CodeAnalysis(const CFORM *form, int i, int j, RCRESULT *r, MCELL *cells) {
  if (i < 1 || r == nullptr || r->count < 1) return 0;
  const int n = form->n;
  if (Cands(cells, n, i - 1, i - 1) != nullptr && Cands(cells, n, i - 1, j) != nullptr &&
      TryLeft(kLatin, form, i - 1, i, j, r, cells)) {
    return 1;
  }
  int found = 0;
  const uint32_t rb = ARUNON_GetAttrib(_partAttribTbl, r->cand[0].code, &found);
  // No merged letter is needed here, nor a reading of block i - 1: a right-piece code with bit 0x1
  // or 0x20 is ruled out when the overlap passes 10 percent of either box.
  if (found && (rb & kRightPiece) && (rb & 0x21)) {
    KRECT t, p;
    GetBoundRect(&t, form, i, j);
    GetBoundRect(&p, form, i - 1, i - 1);
    if (WORD_WidthOverlapPenalty(&t, &p, r, 10, kNoSpanMatch)) return 1;
  }
  if (i >= 2 && Cands(cells, n, i - 2, i - 1) != nullptr && Cands(cells, n, i - 2, j) != nullptr) {
    return TryLeft(kLatin, form, i - 2, i, j, r, cells);
  }
  return 0;
}

// Only the single block before is tried. Unlike the Latin path, the merged reading is not required
// beforehand, so the bar test can act alone.
int ARUNON_Cyrillic_CodeAnalysis(const CFORM *form, int i, int j, RCRESULT *r, MCELL *cells) {
  if (i < 1 || r == nullptr || r->count < 1) return 0;
  return TryLeft(kCyrillicScript, form, i - 1, i, j, r, cells);
}

int ARUNON_Greek_CodeAnalysis(const CFORM *form, int i, int j, RCRESULT *r, MCELL *cells) {
  if (i < 1 || r == nullptr || r->count < 1) return 0;
  if (TryLeft(kGreekScript, form, i - 1, i, j, r, cells)) return 1;
  return i >= 2 ? TryLeft(kGreekScript, form, i - 2, i, j, r, cells) : 0;
}

int ARUNON_LatinDistRegulation(const CFORM *form, int i, int j, RCRESULT *r, MCELL *cells) {
  return ARUNON_CodeAnalysis(form, i, j, r, cells);
}

int ARUNON_CyrillicDistRegulation(const CFORM *form, int i, int j, RCRESULT *r, MCELL *cells) {
  return ARUNON_Cyrillic_CodeAnalysis(form, i, j, r, cells);
}

int ARUNON_GreekDistRegulation(const CFORM *form, int i, int j, RCRESULT *r, MCELL *cells) {
  return ARUNON_Greek_CodeAnalysis(form, i, j, r, cells);
}

// Handles spans of exactly one stroke and returns 1 when a penalty was added. The tolerances scale
// with charSize by integer division: a size of 40 gives -20 for '0', 4 for '1', -8 for '2' and 5
// for '7'.
int ARUNON_NumSymDistRegulation(const CFORM *form, int charSize, int i, int j, RCRESULT *r) {
  if (r == nullptr || r->count < 1 || form->bounds[j + 1] - form->bounds[i] != 1) return 0;
  struct DigitRule {
    uint16_t code;
    int tolerance;
    int side;
    int penalty;
  };
  const DigitRule rules[] = {
      {'0', -charSize / 2, 0, 600},
      {'1', charSize / 10, 0, 300},
      {'2', -charSize / 5, 1, 150},
      {'7', charSize / 7, 2, 300},
  };
  for (const DigitRule &d : rules) {
    if (r->cand[0].code != d.code) continue;
    // The codes in the table are distinct, so once one has matched, a failed connection test ends
    // the search.
    if (!WORD_IsConnectedBlk(form, i, j, d.tolerance, d.side, kMaxSpanStrokes)) return 0;
    vrkAddResScore(r, d.penalty);
    return 1;
  }
  return 0;
}

void ARUNON_DistRegulation(const VRKRC *ctx, const INKC *, const CFORM *form, int charSize, int i,
                           int j, RCRESULT *r, MCELL *cells) {
  if (r == nullptr || r->count < 1) return;
  static const uint16_t kBars[] = {'1', 'l', 0x12E, 0x131, 0x13C, 0x399, 0x3B9, 0x3BE, 0x406};
  // Taken before any penalty, so the amount added for a bar is measured from the recogniser's own
  // distance.
  const int best = r->cand[0].dist;
  if (best < kBarFloor && ARUNON_IsContainCh(kBars, 9, r->cand[0].code)) {
    vrkAddResScore(r, kBarFloor - best);
  }
  const int strokes = form->bounds[j + 1] - form->bounds[i];
  // Comes after the bar floor and before the piece rules. Merged spans from earlier rows went
  // through the same division, so the rows' limits are compared with shared-out distances.
  if (strokes > 1) WORD_DivideDistance(r, strokes);
  const uint32_t m = ctx->recMode;
  if (m & RM_LETTERS) {
    // Latin is also the default when no language is set at all, and it wins when both language
    // words have bits. It returns early, so the digit rules are run here as well.
    if ((ctx->latinLang & kLatinLangs) || (ctx->latinLang == 0 && ctx->euroLang == 0)) {
      ARUNON_LatinDistRegulation(form, i, j, r, cells);
      if (m & kDigitsOrSymbols) ARUNON_NumSymDistRegulation(form, charSize, i, j, r);
      return;
    }
    // Greek is tested first, so with both Greek and Cyrillic bits set only the Greek rules run.
    if (ctx->euroLang & kGreek) {
      ARUNON_GreekDistRegulation(form, i, j, r, cells);
    } else if (ctx->euroLang & kCyrillic) {
      ARUNON_CyrillicDistRegulation(form, i, j, r, cells);
    }
  }
  if (m & kDigitsOrSymbols) ARUNON_NumSymDistRegulation(form, charSize, i, j, r);
}

}  // namespace hwr
