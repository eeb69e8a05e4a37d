// The Hangul sentence recogniser's entry: the line reduced to turning
// points, its blocks, the words cut at wide gaps, a matrix per word and the
// best path of each, in the output code the mode asks for.
#include "hwr/alloc.h"
#include "hwr/hangul_code.h"
#include "hwr/hangul_sentence.h"
#include "hwr/hangul_syllable.h"
#include "hwr/int_minmax.h"
#include "hwr/klib.h"
#include "hwr/nbest.h"
#include "hwr/onechar.h"
#include "hwr/preprocess.h"
#include "hwr/sentence.h"

namespace hwr {

// Sizes drive the whole sequence: the preprocessed copy in _udVrkWdata gives a character size
// estimate, that sets the block threshold, and averages over the blocks then set the word gap and
// the merging limits. Blocks and cells are cut from the caller's ink, not from the copy. Each word
// fills one entry of _udMList, and the results must be written before FreeLine releases the
// entries. The state is global, so only one line can be in progress at a time.
VRKINK _udVrkWdata;

namespace {

constexpr int kGoodSyllable = 80;
constexpr int kNoWordCut = 32767;

// The compact copy of the whole line for the one-syllable test.
INKC _udOneInkC;

void FreeLine(BLK *blocks, int words) {
  // The low 16 bits of _udRecParam give the path count that the segment lists are freed with.
  const int paths = static_cast<int>(_udRecParam & 0xFFFF);
  for (int k = 0; k < words && k < kMaxLineWords; k++) {
    WORD_FreeBSEGMENTlst(_pudBSegment[k], paths);
    _pudBSegment[k] = nullptr;
  }
  WORD_FreeMATRIXLST(_udMList, words);
  WORD_FreeBlock(blocks);
  _pudBasicBlock = nullptr;
}

}  // namespace

int IsGoodOneHangul(const VRKRC *rc, const VRKINK *ink) {
  if (!Ink2InkC(&_udOneInkC, ink)) return 0;
  VRKRC local = *rc;
  // Lone-jamo mode is switched off in a copy, so the caller's settings stay untouched.
  local.recMode &= ~kModeLoneJamo;
  RCRESULT r;
  r.count = 0;
  if (!vrkRecognizeHangul(&local, &_udOneInkC, &r, nullptr) || r.count <= 0) return 0;
  KRECT box;
  PREP_GetBoundingRectangle(ink->points, 0, ink->nPoint, &box);
  // The ink must also be less than twice as wide as high: 150 by 80 passes, 170 by 80 does not.
  return r.cand[0].dist < kGoodSyllable && box.right - box.left < 2 * (box.bottom - box.top) ? 1
                                                                                             : 0;
}

void WORD_ChangeHangulCode(const VRKRC *rc, RCRESULT *results, int written) {
  for (int p = 0; p < written; p++) {
    const int count = Min(Max(results[p].count, 0), kMaxCands);
    for (int k = 0; k < count; k++) {
      results[p].cand[k].code = CODE_UnicodeCodeChange(results[p].cand[k].code, rc->recMode);
    }
  }
}

int vrkRecognizeSentenceIn(VRKRC *rc, VRKINK *ink, RCRESULT *results, int capacity) {
  _nWordCount = 0;
  if (ink->nStroke <= 0 || ink->nStroke >= kMaxInkStrokes || capacity <= 0) return 0;
  WORD_Preprocessing(ink, &_udVrkWdata);
  int16_t maxW = 0, maxH = 0;
  WORD_CharSizeEstimation(_udRectBound, &_udVrkWdata, &maxW, &maxH);
  const int S = Max(maxW, maxH);
  // A quarter of the larger side, rounded: 50 gives 13.
  const int t = (S + 2) / 4;
  int blocks = 0;
  BLK *list = WORD_BlockSegment(rc, ink, t, S, &blocks);
  if (list == nullptr) return 0;
  _pudBasicBlock = list;
  const int H = WORD_AverageHeight(list, maxH);
  const int W = WORD_AverageWidth(list, maxW);
  // The larger average counts double: 60 and 45 give 55.
  const int Z = (Min(H, W) + 2 * Max(H, W)) / 3;
  int G = kNoWordCut;
  if ((rc->recMode & kModeWords) && !IsGoodOneHangul(rc, ink)) {
    G = WORD_AverageHorizontalGap(list, Z);
  }
  int words = 0;
  for (BLK *block = list; block != nullptr && words < kMaxLineWords;) {
    int16_t n = 0;
    BLK *next = WORD_GetNextBlockSegment(rc, block, &n, G, Z);
    const int m = WORD_MergeBasicBlock(rc, block, n, H, W, Z);
    CFORM *form = WORD_Blklist2cForm(block, n - m);
    // Words already built are still read out and freed, because the count has not yet moved on to
    // this one.
    if (form == nullptr) break;
    MATRIX &mx = _udMList[words];
    mx.n = static_cast<int16_t>(n - m);
    mx.form = form;
    mx.cells =
        (rc->option & kOptionMixing) ? nullptr : WORD_CharacterSegmentation(rc, ink, form, Z);
    _nWordCount = ++words;
    block = next;
  }
  const int positions = WORD_MATRIX2RCRESULT(rc, _udMList, words, results, capacity);
  FreeLine(list, words);
  if (!(rc->recMode & kModeUnicode)) WORD_ChangeHangulCode(rc, results, positions);
  return positions;
}

}  // namespace hwr
