// The character matrix of one word of a Hangul line: every span of blocks
// read as a syllable and, with lone jamo enabled, as a lone jamo, the two
// readings weighed against each other, then the multi-block spans
// re-scored against their splits and the best splits accumulated.
#include "hwr/alloc.h"
#include "hwr/hangul_code.h"
#include "hwr/hangul_lone.h"
#include "hwr/hangul_sentence.h"
#include "hwr/hangul_syllable.h"
#include "hwr/klib.h"
#include "hwr/onechar.h"
#include "hwr/runon.h"

namespace hwr {

namespace {

constexpr int kMaxJamoSpanBlocks = 4;

// The compound finals a lone-jamo reading may not end with.
bool CompoundFinal(uint16_t c) {
  return c == 0x3133 || c == 0x3135 || c == 0x3136 || (c >= 0x313A && c <= 0x3140) || c == 0x3144;
}

void Clear(RCRESULT *r) {
  KLIB_memset(r, 0, sizeof(RCRESULT));
}

// Looks at the spans that end at block c. If none could be read, no path reaches the block after
// c, and a row starting there need not be recognised.
bool Impossible(const MCELL *cells, int n, int c) {
  for (int r = 0; r <= c; r++) {
    if (cells[r * n + c].dist != kNoSpan) return false;
  }
  return true;
}

// Goes over the spare row as well. Cells not reached yet hold the null pointers from the initial
// clearing.
void FreeCells(MCELL *cells, int n) {
  for (int k = 0; k < n * (n + 1); k++) vrkFree(cells[k].cands);
  vrkFree(cells);
}

}  // namespace

int IsDoubleConsonant(uint16_t c) {
  switch (c) {
    case 0x3132:
    case 0x3133:
    case 0x3135:
    case 0x3136:
    case 0x3138:
    case 0x313A:
    case 0x313B:
    case 0x313C:
    case 0x313D:
    case 0x313E:
    case 0x313F:
    case 0x3140:
    case 0x3143:
    case 0x3144:
    case 0x3146:
    case 0x3149:
      return 1;
    default:
      return 0;
  }
}

// Cell i * n + j describes blocks i to j, so only j >= i is filled here. The caller receives the
// matrix together with the candidate list owned by its cells; null means a bad block count or
// failed allocation.
MCELL *WORD_CharacterSegmentation(const VRKRC *rc, const VRKINK *ink, const CFORM *form, int Z) {
  const int n = form->n;
  if (n < 1 || n > kMaxWordBlocks) return nullptr;
  const size_t bytes = sizeof(MCELL) * static_cast<size_t>((n + 1) * n);
  MCELL *cells = static_cast<MCELL *>(vrkAlloc(bytes));
  if (cells == nullptr) return nullptr;
  KLIB_memset(cells, 0, bytes);
  KLIB_memset(&_udInkC, 0, sizeof(INKC));
  VRKRC local = *rc;
  // The local copy asks for the full list and Unicode codes whatever the caller set; CompoundFinal
  // compares Unicode values and depends on this.
  local.nCand = kMaxCands;
  local.recMode |= kModeUnicode;
  const bool lone = (rc->recMode & kModeLoneJamo) != 0;
  const bool syllables = (rc->recMode & kModeSyllables) != 0;
  const int16_t *bounds = form->bounds;
  RCRESULT J;
  for (int i = 0; i < n; i++) {
    const bool skipped = i > 0 && Impossible(cells, n, i - 1);
    if (skipped) WORD_FillUnknown(cells, i, n);
    for (int j = i; j < n && !skipped; j++) {
      MCELL &cell = cells[i * n + j];
      KRECT box;
      GetBoundRect(&box, form, i, j);
      RCRESULT *R = static_cast<RCRESULT *>(vrkAlloc(sizeof(RCRESULT)));
      if (R == nullptr) {
        FreeCells(cells, n);
        return nullptr;
      }
      Clear(R);
      cell.cands = R;
      const int first = bounds[i], end = bounds[j + 1];
      if (end - first <= kMaxBlockStrokes && WORD_CopyInkToRecdata(ink, &_udInkC, first, end)) {
        if (j - i < kMaxJamoSpanBlocks && lone) {
          if (!vrkRecognizeHangulJasoIn(&local, ink, first, end, &_udInkC, R) || R->count <= 0 ||
              CompoundFinal(R->cand[0].code)) {
            Clear(R);
          }
        }
        if (syllables) {
          VRKRC syl = local;
          syl.recMode &= ~kModeLoneJamo;
          // Saves the lone reading before R is reused for the syllable. With lone jamo off, R was
          // still clear and J is empty.
          J = *R;
          Clear(R);
          // The ink is copied again because the lone reading was handed the same _udInkC.
          if (!WORD_CopyInkToRecdata(ink, &_udInkC, first, end) ||
              !vrkRecognizeHangul(&syl, &_udInkC, R, nullptr)) {
            Clear(R);
          }
          if (lone && (R->count > 0 || J.count > 0)) {
            // S is a snapshot of the syllable reading, so FindBestCand can write its choice into R
            // while both readings stay available.
            RCRESULT S = *R;
            FindBestCand(R, box, cells, ink, bounds, &_udInkC, &S, &J, n, i, j, Z);
          }
        }
      }
      // The box is stored even when nothing was read, so a span without candidates still has its
      // position. Its distance becomes kNoSpan, the value that Impossible tests.
      R->cand[0].top = box.top;
      R->cand[0].left = box.left;
      R->cand[0].right = box.right;
      R->cand[0].bottom = box.bottom;
      if (R->count <= 0) R->cand[0].dist = kNoSpan;
      cell.dist = R->count > 0 ? R->cand[0].dist : kNoSpan;
    }
  }
  if (lone && syllables) WORD_MixJasoEmoProcess(rc, cells, n);
  // Runs last, since it accumulates over the finished cells, including the changes made by the
  // mixing step.
  WORD_CalcCharAccDist(cells, n);
  return cells;
}

}  // namespace hwr
