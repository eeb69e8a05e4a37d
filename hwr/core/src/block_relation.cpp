// How two span boxes of a word lie to each other (overlaps, enclosure,
// centre offsets) and the penalties the piece rules give a span that sits
// too close to, or over, its neighbour.
#include "hwr/block.h"
#include "hwr/int_minmax.h"

namespace hwr {

namespace {

// Strictly inside on both sides.
bool Encloses(int outerLo, int outerHi, int innerLo, int innerHi) {
  // A shared edge is not enclosure: 0..10 encloses 1..9 but not 0..9.
  return outerLo < innerLo && innerHi < outerHi;
}

// kNoSpanMatch replaces the best candidate's distance; other values are added to the score. A null
// or empty result is left alone, although the callers still report 1.
void Penalise(RCRESULT *r, int penalty) {
  if (r == nullptr || r->count < 1) return;
  if (penalty == kNoSpanMatch) {
    r->cand[0].dist = kNoSpanMatch;
  } else {
    vrkAddResScore(r, penalty);
  }
}

}  // namespace

// Edges are inclusive, so a box with left equal to right is one column wide.
int WORD_GetRectWidth(const KRECT *r) {
  return r->right - r->left + 1;
}

int WORD_GetRectHeight(const KRECT *r) {
  return r->bottom - r->top + 1;
}

// Output pointers may be null. The offsets run from a's centre to b's, each centre being halved
// and rounded by itself.
void WORD_BlockRelation(const KRECT *a, const KRECT *b, uint32_t *relation, int *xOverlap,
                        int *yOverlap, int *dx, int *dy) {
  // Inclusive edges again: 0..9 against 10..19 gives 0, meaning they abut, and 0..9 against 13..20
  // gives -3, meaning three blank columns. Zero therefore still sets the overlap bit.
  const int xo = Min(a->right, b->right) - Max(a->left, b->left) + 1;
  const int yo = Min(a->bottom, b->bottom) - Max(a->top, b->top) + 1;
  uint32_t rel = 0;
  if (xo >= 0) rel |= 0x1;
  if (yo >= 0) rel |= 0x2;
  if (xo >= 0 && yo >= 0) {
    const bool bInA = Encloses(a->top, a->bottom, b->top, b->bottom);
    const bool aInB = Encloses(b->top, b->bottom, a->top, a->bottom);
    // Bits 0x40 and 0x10 say that a lies inside b, or b inside a, in x; 0x80 and 0x20 say the same
    // in y. The y bits are set only when one box is nested in x, so a cross shape can give 0x40
    // with 0x20.
    if (Encloses(b->left, b->right, a->left, a->right)) {
      rel |= 0x40;
      if (aInB) {
        rel |= 0x80;
      } else if (bInA) {
        rel |= 0x20;
      }
    } else if (Encloses(a->left, a->right, b->left, b->right)) {
      rel |= 0x10;
      if (bInA) {
        rel |= 0x20;
      } else if (aInB) {
        rel |= 0x80;
      }
    }
  }
  if (relation != nullptr) *relation = rel;
  if (xOverlap != nullptr) *xOverlap = xo;
  if (yOverlap != nullptr) *yOverlap = yo;
  if (dx != nullptr) *dx = (b->left + b->right) / 2 - (a->left + a->right) / 2;
  if (dy != nullptr) *dy = (b->top + b->bottom) / 2 - (a->top + a->bottom) / 2;
}

int WORD_AttachBlk(const KRECT *a, const KRECT *b, RCRESULT *r, int threshold, int penalty) {
  uint32_t rel = 0;
  int xo = 0;
  WORD_BlockRelation(a, b, &rel, &xo, nullptr, nullptr, nullptr);
  // With a threshold of -4, an overlap of -3 is penalised and -4 is not. Thresholds of 0 or more
  // add nothing, as the overlap bit already covers those cases.
  if (!(rel & 0x1) && threshold >= xo) return 0;
  Penalise(r, penalty);
  return 1;
}

int WORD_AttachBlk_WIDE(const KRECT *a, const KRECT *b, RCRESULT *r, int threshold, int penalty) {
  uint32_t rel = 0;
  int xo = 0;
  WORD_BlockRelation(a, b, &rel, &xo, nullptr, nullptr, nullptr);
  if (rel & 0x1) {
    Penalise(r, penalty);
    return 1;
  }
  if (threshold >= xo) return 0;
  // Apart, but within the threshold: a small penalty for a wide gap only.
  if (3 * threshold < 2 * xo) {
    vrkAddResScore(r, 50);
    return 1;
  }
  return 0;
}

int WORD_WidthOverlapPenalty(const KRECT *a, const KRECT *b, RCRESULT *r, int threshold,
                             int penalty) {
  int xo = 0;
  WORD_BlockRelation(a, b, nullptr, &xo, nullptr, nullptr, nullptr);
  const int wa = WORD_GetRectWidth(a), wb = WORD_GetRectWidth(b);
  // Either width can trigger it: an overlap of 2 is 5 percent of a box 40 wide but 20 percent of
  // one 10 wide, so a threshold of 10 is passed. The width tests also prevent division by zero.
  const bool over = (wa > 0 && xo * 100 / wa > threshold) || (wb > 0 && xo * 100 / wb > threshold);
  if (!over) return 0;
  Penalise(r, penalty);
  return 1;
}

int ARUNON_IsContainCh(const uint16_t *codes, int count, uint16_t code) {
  // A 0 ends the list early, so short lists can be padded with zeros.
  for (int i = 0; i < count && codes[i] != 0; i++) {
    if (codes[i] == code) return 1;
  }
  return 0;
}

}  // namespace hwr
