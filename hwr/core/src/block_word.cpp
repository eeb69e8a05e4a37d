// The block word recogniser: one block per stroke, words cut at wide gaps,
// the segmentation matrix of each word filled span by span (with the dot
// test, the span corrections, the composition check of two-part letters
// and the diacritic-mark check), and the N-best path search writing the
// line's positions.
#include "hwr/alloc.h"
#include "hwr/block.h"
#include "hwr/char_class.h"
#include "hwr/euro_ranges.h"
#include "hwr/features.h"
#include "hwr/int_minmax.h"
#include "hwr/klib.h"
#include "hwr/nbest.h"
#include "hwr/onechar.h"
#include "hwr/preprocess.h"
#include "hwr/runon.h"

namespace hwr {

namespace {

// Mode bit that turns on cutting the line into words.
constexpr uint32_t kWords = 0x400000;
constexpr int kDotLimit = 7;
constexpr int16_t kDotDist = 200;
constexpr int kDotNearPenalty = 300;
constexpr int kCompPenalty = 1000;
// Used on opposite sides of a test: a strict part read at 701 or worse is excused, while a loose
// part must be read below 1000.
constexpr int kStrictPartDist = 701;
constexpr int kLoosePartDist = 1000;
constexpr int kMarkPenalty = 600;

MCELL &Cell(MCELL *cells, int n, int r, int c) {
  return cells[r * n + c];
}

bool HasCands(const MCELL &m) {
  return m.cands != nullptr && m.dist != kNoSpan;
}

bool Recognised(const RCRESULT &r) {
  return r.count > 0 && r.cand[0].code != kNoCode && r.cand[0].code != 0;
}

// `bounds` holds the first stroke of each block plus a closing entry, so bounds[j + 1] is valid
// for the last block.
int Strokes(const CFORM *form, int i, int j) {
  return form->bounds[j + 1] - form->bounds[i];
}

// Walks n * n cells, though the array has one more row. Cells not yet filled must hold null lists,
// which the clearing after allocation provides.
void FreeCells(MCELL *cells, int n) {
  for (int k = 0; k < n * n; k++) vrkFree(cells[k].cands);
  vrkFree(cells);
}

// The best-distance hypothesis of the spans ending at block c (ties keep
// the first), or -1.
int BestEndingAt(const MCELL *cells, int n, int c) {
  int best = -1;
  for (int r = 0; r <= c; r++) {
    const MCELL &m = cells[r * n + c];
    if (HasCands(m) && (best < 0 || m.dist < cells[best * n + c].dist)) best = r;
  }
  return best;
}

// Ties keep the shortest span, as the end block rises.
int BestStartingAt(const MCELL *cells, int n, int r) {
  int best = -1;
  for (int c = r; c < n; c++) {
    const MCELL &m = cells[r * n + c];
    if (HasCands(m) && (best < 0 || m.dist < cells[r * n + best].dist)) best = c;
  }
  return best;
}

// A penalty that pushed every candidate past 5000 leaves a span that cannot
// be a character (an empty list on a path would empty the whole line).
void Penalise(MCELL &span, int penalty) {
  // The cell's own distance is a copy of the best candidate's and must be refreshed after each
  // change. The list may be freed here, so references into it must not be used after the call.
  vrkAddResScore(span.cands, penalty);
  if (Recognised(*span.cands)) {
    span.dist = span.cands->cand[0].dist;
    return;
  }
  vrkFree(span.cands);
  span.cands = nullptr;
  span.dist = kNoSpan;
}

// Covers `count` candidates, so the count must be set before the call.
void SetBox(RCRESULT *r, const KRECT &box) {
  for (int k = 0; k < r->count && k < kMaxCands; k++) {
    r->cand[k].top = box.top;
    r->cand[k].left = box.left;
    r->cand[k].right = box.right;
    r->cand[k].bottom = box.bottom;
  }
}

// A two-part letter read over a span whose parts read as something else.
void CompositionCheck(const CFORM *form, MCELL *cells, int i, int j) {
  const int n = form->n;
  MCELL &span = Cell(cells, n, i, j);
  if (!HasCands(span)) return;
  const RCCAND &best = span.cands->cand[0];
  // Bits 8 to 11 of `info` tell apart table rows that share a code.
  const int variant = (best.info >> 8) & 0xF;
  const int strokes = Strokes(form, i, j);
  for (const COMPINFO *c = _compInfo; c->code != 0; c++) {
    // The stroke total must match too, which ties the row to the way the letter was written.
    if (c->code != best.code || c->variant != variant || c->left + c->right != strokes) continue;
    // Stroke counts serve as block offsets here, which holds because each block is one stroke. A
    // span 3..5 with left 1 and right 2 gives the parts 3..3 and 4..5.
    const struct {
      int from, to;
      const uint16_t *codes;
    } parts[2] = {{i, i + c->left - 1, c->leftCodes}, {j - c->right + 1, j, c->rightCodes}};
    for (const auto &part : parts) {
      if (part.codes[0] == 0 || part.from > part.to) continue;
      const MCELL &m = Cell(cells, n, part.from, part.to);
      if (!HasCands(m)) continue;
      const RCCAND &pc = m.cands->cand[0];
      const bool listed = ARUNON_IsContainCh(part.codes, 3, pc.code) != 0;
      // A loose row demands a listed code below 1000. A strict row objects only to a confident
      // other reading: an unlisted part at 500 fails, at 701 it passes.
      const bool ok =
          c->loose ? (pc.dist < kLoosePartDist && listed) : (pc.dist >= kStrictPartDist || listed);
      if (ok) continue;
      // One failed part is enough, and the return is needed because `best` may now point into a
      // freed list.
      Penalise(span, kCompPenalty);
      return;
    }
    // Only the first row that fits the span is consulted.
    return;
  }
}

// A one-stroke letter that is really a mark of its neighbour: a cedilla or
// ogonek below it, a Cyrillic mark, or anything close above it.
void MarkCheck(const VRKRC *ctx, const CFORM *form, MCELL *cells, int i) {
  const int n = form->n;
  MCELL &span = Cell(cells, n, i, i);
  if (!HasCands(span) || Strokes(form, i, i) != 1) return;
  const uint16_t code = span.cands->cand[0].code;
  if (!IsUpperAlpha(code) && !IsLowerAlpha(code) && !IsEuropeanAlphabet(code)) return;
  // The neighbour on the left is preferred; the one on the right is used when no reading ends just
  // before the mark.
  int from = -1, to = -1;
  if (i > 0) {
    const int r = BestEndingAt(cells, n, i - 1);
    if (r >= 0) from = r, to = i - 1;
  }
  if (from < 0 && i + 1 < n) {
    const int c = BestStartingAt(cells, n, i + 1);
    if (c >= 0) from = i + 1, to = c;
  }
  if (from < 0) return;
  const MCELL &nb = Cell(cells, n, from, to);
  KRECT t, b;
  GetBoundRect(&t, form, i, i);
  GetBoundRect(&b, form, from, to);
  // Positive when the boxes are apart: a mark at 10..14 and a letter at 16..30 give 2, so gap - 1
  // is the number of blank columns, here 1. Zero or less means they share a column.
  const int gap = Max(t.left, b.left) - Min(t.right, b.right);
  const int h = b.bottom - b.top;
  // For a neighbour from 0 to 30, the mark's top must lie below 20, the lower third, with fewer
  // than six blank columns between them.
  const bool cedilla = (ctx->latinLang & 0x7FFFFFFF) &&
                       RUNON_HasLatinCedilla(ctx, nb.cands->cand[0].code) &&
                       3 * t.top > b.top + 2 * b.bottom && h > 5 * (gap - 1);
  // Stricter in both directions: the top must be in the lowest quarter and the boxes must share a
  // column.
  const bool cyrillic = (ctx->euroLang & 0x3FB) && 4 * t.top > b.top + 3 * b.bottom && gap - 1 < 0;
  // The mark's bottom must be in the neighbour's top third or higher. No language is tested, so
  // this applies to the letters of every script admitted above.
  const bool above = 3 * t.bottom < b.bottom + 2 * b.top && 3 * (gap - 1) < h;
  if (!cedilla && !cyrillic && !above) return;
  Penalise(span, kMarkPenalty);
}

}  // namespace

int BlockRecognizeSpan(VRKRC *ctx, const INKC *inkc, const CFORM *, int, int, RCRESULT *result) {
  return vrkRecognizeAlnum(ctx, inkc, result);
}

// Spans that are not dots are read through this pointer, so another recogniser can be put in
// without touching the matrix code.
BlockSpanRecognizer g_blockSpan = BlockRecognizeSpan;

int ARUNON_IsDot(const VRKRC *ctx, const INKC *inkc, const CFORM *form, const MCELL *cells, int i,
                 int j) {
  if (Strokes(form, i, j) != 1 || !IsDotSize(inkc, kDotLimit)) return 0;
  // With nothing before it, or in symbol mode, size alone makes a dot.
  if (i == 0 || (ctx->recMode & RM_SYMBOL)) return 1;
  // The previous letter is the best hypothesis ending at the block before.
  const int r = BestEndingAt(cells, form->n, i - 1);
  if (r < 0) return 1;
  const RCCAND &prev = cells[r * form->n + (i - 1)].cands->cand[0];
  KRECT dot;
  PREP_GetBoundingRectangle(inkc->points, 0, inkc->nPoint, &dot);
  const int hp = prev.bottom - prev.top, hd = dot.bottom - dot.top;
  // Tested before the height comparison so that a rising row of dots is kept: a dot at 50..54
  // followed by one at 45..49 would fail the last test, but equal heights and tops 5 apart accept
  // it.
  if (prev.code == '.' && hp - hd <= 6 && hd - hp <= 6 && prev.top - dot.top <= 6 &&
      dot.top - prev.top <= 6) {
    return 1;
  }
  // A mark wholly above the previous letter is no full stop.
  return prev.top < dot.bottom ? 1 : 0;
}

BLK *ARUNON_BlockSegment(const VRKRC *, const VRKINK *ink, int, int, int *count) {
  if (count != nullptr) *count = 0;
  // Takes 1 to 99 strokes. _udRectBound must already hold the box of each stroke.
  if (ink->nStroke <= 0 || ink->nStroke >= 100) return nullptr;
  BLK *first = nullptr, *last = nullptr;
  for (int k = 0; k < ink->nStroke; k++) {
    BLK *b = WORD_InsertBlock(last, _udRectBound[k], 0, static_cast<int16_t>(k),
                              static_cast<int16_t>(k + 1));
    if (b == nullptr) {
      // The partial chain is released and the count stays 0, so a caller sees all blocks or none.
      WORD_FreeBlock(first);
      return nullptr;
    }
    if (first == nullptr) first = b;
    last = b;
  }
  if (count != nullptr) *count = ink->nStroke;
  return first;
}

// Returns a matrix the caller owns, or null on a bad size or failed allocation. It works through
// the shared _udInkC and _cvtData, so two calls must not overlap.
MCELL *ARUNON_CharacterSegmentation(const VRKRC *ctx, const VRKINK *ink, const CFORM *form,
                                    int charSize) {
  const int n = form->n;
  if (n < 1 || n > kMaxWordBlocks) return nullptr;
  bool empty[kMaxWordBlocks + 1] = {};
  // A copy, so raising nCand to fill whole candidate lists does not reach the caller's context.
  VRKRC work = *ctx;
  if (work.nCand < kMaxCands) work.nCand = kMaxCands;
  MCELL *cells = static_cast<MCELL *>(vrkAlloc(sizeof(MCELL) * static_cast<size_t>((n + 1) * n)));
  if (cells == nullptr) return nullptr;
  KLIB_memset(cells, 0, sizeof(MCELL) * static_cast<size_t>((n + 1) * n));
  _pcvtData = &_cvtData;
  KLIB_memset(&_udInkC, 0, sizeof(INKC));
  KLIB_memset(&_cvtData, 0, sizeof(ENGDATA));
  // Rows must rise: the dot test and the piece rules for a span starting at i read cells of
  // earlier rows.
  for (int i = 0; i < n; i++) {
    if (empty[i]) continue;
    for (int j = i; j < n; j++) {
      MCELL &m = Cell(cells, n, i, j);
      m.cands = nullptr;
      m.dist = kNoSpan;
      // Skips instead of leaving the loop, so that the longer spans of the row are also marked
      // kNoSpan.
      if (Strokes(form, i, j) > kMaxSpanStrokes ||
          !Ink2InkC2(ink, form->bounds[i], form->bounds[j + 1], &_udInkC)) {
        continue;
      }
      RCRESULT *r = static_cast<RCRESULT *>(vrkAlloc(sizeof(RCRESULT)));
      if (r == nullptr) {
        FreeCells(cells, n);
        return nullptr;
      }
      KLIB_memset(r, 0, sizeof(RCRESULT));
      if (ARUNON_IsDot(&work, &_udInkC, form, cells, i, j)) {
        KRECT box;
        PREP_GetBoundingRectangle(_udInkC.points, 0, _udInkC.nPoint, &box);
        r->count = 1;
        r->cand[0].code = '.';
        r->cand[0].dist = kDotDist;
        // A dot connected to its surroundings gets 500 in place of 200, leaving room for other
        // readings.
        if (WORD_IsConnectedBlk(form, i, j, charSize / 10, 0, kMaxSpanStrokes)) {
          r->cand[0].dist = static_cast<int16_t>(kDotDist + kDotNearPenalty);
        }
        SetBox(r, box);
      } else {
        g_blockSpan(&work, &_udInkC, form, i, j, r);
      }
      if (Recognised(*r)) ARUNON_DistRegulation(&work, &_udInkC, form, charSize, i, j, r, cells);
      // Checked again because the corrections can leave no usable candidate.
      if (!Recognised(*r)) {
        vrkFree(r);
        continue;
      }
      m.cands = r;
      m.dist = r->cand[0].dist;
    }
    // No hypothesis ends at block i: nothing can start at i + 1.
    if (i + 1 < n && BestEndingAt(cells, n, i) < 0) {
      WORD_FillUnknown(cells, i + 1, n);
      empty[i + 1] = true;
    }
  }
  // Waits for the full matrix, because the right part of a letter starts in a later row. Spans of
  // two to four blocks are checked.
  for (int i = 0; i < n; i++) {
    for (int j = i + 1; j < n && j - i + 1 <= 4; j++) CompositionCheck(form, cells, i, j);
  }
  // Also needs later rows, for the neighbour on the right. An earlier mark may already have been
  // penalised or dropped when its neighbour is judged.
  if (ctx->recMode & RM_LETTERS) {
    for (int i = 0; i < n; i++) MarkCheck(ctx, form, cells, i);
  }
  // Comes last so that it sees the final distances.
  WORD_CalcCharAccDist(cells, n);
  return cells;
}

int ARUNON_WordRecognition(VRKRC *ctx, VRKINK *ink, RCRESULT *results, int maxPositions) {
  // Cleared first, so the early returns leave no stale word count.
  _nWordCount = 0;
  if (maxPositions <= 0 || ink->nStroke <= 0) return 0;
  int16_t w = 0, h = 0;
  WORD_CharSizeEstimation(_udRectBound, ink, &w, &h);
  const int m = Max(w, h);
  int blocks = 0;
  BLK *list = ARUNON_BlockSegment(ctx, ink, m, m, &blocks);
  if (list == nullptr) return 0;
  _pudBasicBlock = list;
  const int ah = WORD_AverageHeight(list, h);
  const int aw = WORD_AverageWidth(list, w);
  // Weighted two to one towards the larger average: 30 and 15 give (15 + 60) / 3 = 25.
  const int size = (Min(ah, aw) + 2 * Max(ah, aw)) / 3;
  // Without word cutting, the gap limit is the largest 16-bit value.
  const int gap = (ctx->recMode & kWords) ? WORD_AverageHorizontalGap(list, size) : 32767;
  BLK *first = list;
  int words = 0;
  // Blocks left over after kMaxLineWords words are not recognised.
  while (first != nullptr && words < kMaxLineWords) {
    int16_t count = 0;
    BLK *next = WORD_GetNextBlockSegment(ctx, first, &count, gap, size);
    CFORM *form = WORD_Blklist2cForm(first, count);
    if (form == nullptr) break;
    MATRIX &mx = _udMList[words];
    mx.n = count;
    mx.form = form;
    // May be null after a failure; the word keeps its slot, so the form is still released with the
    // others.
    mx.cells = ARUNON_CharacterSegmentation(ctx, ink, form, size);
    words++;
    first = next;
  }
  _nWordCount = words;
  const int filled = WORD_MATRIX2RCRESULT(ctx, _udMList, words, results, maxPositions);
  // The low 16 bits of _udRecParam give the number of paths to free per word.
  const int paths = static_cast<int>(_udRecParam & 0xFFFF);
  for (int k = 0; k < words; k++) {
    WORD_FreeBSEGMENTlst(_pudBSegment[k], paths);
    _pudBSegment[k] = nullptr;
  }
  WORD_FreeMATRIXLST(_udMList, words);
  // `list` still points at the head, as the loop advanced `first` instead.
  WORD_FreeBlock(list);
  _pudBasicBlock = nullptr;
  return filled;
}

}  // namespace hwr
