// The entry for ink of several characters: checks and stroke-start repair,
// the gesture step, the choice of recogniser by mode, and word-by-word
// recognition after line and word separation.
#include "hwr/sentence.h"

#include "hwr/adapter.h"
#include "hwr/alloc.h"
#include "hwr/block.h"
#include "hwr/features.h"
#include "hwr/gesture.h"
#include "hwr/hangul_sentence.h"
#include "hwr/hangul_syllable.h"
#include "hwr/mix_word.h"
#include "hwr/onechar.h"
#include "hwr/postproc.h"
#include "hwr/preprocess.h"
#include "hwr/runon.h"
#include "hwr/word_seg.h"

namespace hwr {

namespace {

// Turns ink into one RCRESULT per character position. vrkRecognizeSentence repairs and checks the
// ink, tries it as a gesture, then hands it whole to one recogniser from g_wordRecognizers or lets
// RecognizeByWord cut it up first. Mode changes are made on a working copy of the context, and the
// candidate limit is copied back to the caller. Outside the gesture and Hangul-line routes, a
// reading of one position gets extra post-processing before codes are adjusted to the mode and
// filtered by the user's character set.
constexpr uint32_t kWords = 0x400000;
constexpr uint32_t kLines = 0x800000;
constexpr uint32_t kHangul = 0x30;
constexpr uint32_t kAlnum = 0x1C0;
constexpr uint32_t kClasses = 0x3C0;
constexpr uint32_t kSymbolRoutes = 0x2000220;
constexpr uint32_t kLoneJamo = 0x10000001;
constexpr uint32_t kGreek = 0x4;
constexpr uint32_t kBlockOption = 0x4;
constexpr int kSyllableMerge = 111;

// The syllable test of a line written in two rows.
int OneSyllableReading(VRKRC *ctx, INKC *inkc, RCRESULT *result) {
  return vrkRecognizeHangul(ctx, inkc, result, nullptr);
}

void Space(RCRESULT *r) {
  r->count = 1;
  r->cand[0].code = 32;
}

struct Buffers {
  VRKINK *work = nullptr;
  KRECT *rects = nullptr;
  int16_t *lines = nullptr;
  // The early returns of RecognizeByWord rely on this destructor to release whatever was allocated
  // by then.
  ~Buffers() {
    vrkFree(work);
    vrkFree(rects);
    vrkFree(lines);
  }
};

// A syllable written as two rows is one position when the whole ink reads
// as one good syllable.
bool OneSyllable(VRKRC *ctx, const VRKINK *ink) {
  INKC *inkc = static_cast<INKC *>(vrkAlloc(sizeof(INKC)));
  if (inkc == nullptr) return false;
  bool one = false;
  if (Ink2InkC(inkc, ink)) {
    // The bits are cleared on a copy, so the caller's mode stays as it was.
    VRKRC c = *ctx;
    c.recMode &= ~kLoneJamo;
    RCRESULT r;
    r.count = 0;
    one = g_wordRecognizers.syllable(&c, inkc, &r) > 0 && r.count > 0 &&
          r.cand[0].dist <= kSyllableMerge;
  }
  vrkFree(inkc);
  return one;
}

// Starts must not fall and must stay within nPoint, so that stroke k can be read as the points
// from start k up to start k + 1. Equal starts pass, which allows an empty stroke.
bool InkValid(const VRKINK *ink) {
  for (int k = 0; k < ink->nStroke; k++) {
    if (ink->strokeStart[k] < 0 || ink->strokeStart[k + 1] < ink->strokeStart[k] ||
        ink->strokeStart[k + 1] > ink->nPoint) {
      return false;
    }
  }
  return true;
}

}  // namespace

const WordRecognizers kEngineWordRecognizers = {RUNON_WordRecognition, ARUNON_WordRecognition,
                                                MIX_WordRecognition, vrkRecognizeSentenceIn,
                                                OneSyllableReading};
WordRecognizers g_wordRecognizers = kEngineWordRecognizers;

// Returns the number of positions filled, or 0 when a buffer or the line list cannot be made.
// b.work first holds the preprocessed whole ink and later one word at a time.
int RecognizeByWord(VRKRC *ctx, VRKINK *ink, RCRESULT *results, int maxPositions) {
  const int limit = maxPositions < kMaxCands ? maxPositions : kMaxCands;
  Buffers b;
  b.work = static_cast<VRKINK *>(vrkAlloc(sizeof(VRKINK)));
  if (b.work == nullptr) return 0;
  WORD_Preprocessing(ink, b.work);
  // The full kMaxWordStrokes is needed whatever the stroke count, because WORD_CharSizeEstimation
  // clears that many boxes.
  b.rects = static_cast<KRECT *>(vrkAlloc(sizeof(KRECT) * kMaxWordStrokes));
  if (b.rects == nullptr) return 0;
  int16_t maxW = 0, maxH = 0;
  WORD_CharSizeEstimation(b.rects, b.work, &maxW, &maxH);
  const int size = (maxW + maxH) / 2;
  int lines = GetLineSeparate(ctx, b.work, b.rects, &b.lines, size);
  if (lines == 0) return 0;
  // The first row must span less than three character sizes from its first stroke to its last, so
  // with size 40 a row 130 wide stays a line of its own. The check on b.lines[1] keeps the index
  // from going below zero, and the recogniser runs last, after the cheap tests.
  if (lines == 2 && (ctx->recMode & kHangul) && b.lines[1] >= 1 &&
      b.rects[b.lines[1] - 1].right - b.rects[0].left < 3 * size && OneSyllable(ctx, ink)) {
    b.lines[1] = ink->nStroke;
    lines = 1;
  }
  int filled = 0;
  for (int li = 0; li < lines; li++) {
    int16_t whole[2] = {b.lines[li], b.lines[li + 1]};
    int16_t *words = whole;
    int nWords = 1;
    if (ctx->recMode & kWords) {
      nWords = GetSpaceSeparate(b.work, b.lines[li], b.lines[li + 1], b.rects, size, &words);
      // b.work still holds the whole ink here, so skipping the refresh at the end of the loop does
      // no harm.
      if (nWords == 0) continue;
    }
    for (int wi = 0; wi < nWords; wi++) {
      if (!SeparateInkIndex(b.work, ink, words[wi], words[wi + 1])) continue;
      const bool mixed = (ctx->recMode & kHangul) && (ctx->recMode & RM_LETTERS);
      WordRecognizer recognise = mixed ? g_wordRecognizers.mixed : g_wordRecognizers.runOn;
      const int got = recognise(ctx, b.work, results + filled, limit - filled);
      if (got > 0) filled += got < limit - filled ? got : limit - filled;
      // A space needs room for a word behind it.
      if (wi + 1 < nWords) {
        // With limit 10, a space may go to position 8 because 9 is left for a word; at filled 9
        // the rest of the line is dropped.
        if (filled > kMaxSpacedPositions || filled + 1 >= limit) break;
        Space(&results[filled++]);
      }
    }
    if (words != whole) vrkFree(words);
    if (filled >= limit) break;
    if (ctx->recMode & kLines) {
      if (li + 1 >= lines || filled > kMaxSpacedPositions || filled + 1 >= limit) break;
      Space(&results[filled++]);
    }
    // SeparateInkIndex has overwritten b.work with single words, and GetSpaceSeparate needs the
    // whole ink again for the next line.
    WORD_Preprocessing(ink, b.work);
  }
  return filled;
}

int vrkRecognizeSentence(VRKRC *ctx, VRKINK *ink, RCRESULT *results, int maxPositions) {
  if (maxPositions <= 0 || ctx == nullptr || ink == nullptr || results == nullptr) return 0;
  if (ink->nStroke <= 0 || ink->nStroke > kMaxWordStrokes || ink->nPoint <= 0 ||
      ink->nPoint > kMaxInkPoints)
    return 0;
  if (ctx->nCand > kMaxCands) ctx->nCand = kMaxCands;
  if (ctx->nCand < 0) ctx->nCand = 1;
  ink->strokeStart[0] = 0;
  // The entry after the last stroke has to equal nPoint. It is rewritten in the caller's ink
  // unless that would leave the last stroke without points.
  if (ink->strokeStart[ink->nStroke] != ink->nPoint) {
    if (ink->strokeStart[ink->nStroke - 1] >= ink->nPoint) return 0;
    ink->strokeStart[ink->nStroke] = ink->nPoint;
  }
  if (!InkValid(ink)) return 0;
  VRKRC copy = *ctx;
  if (copy.recMode & RM_GESTURE) {
    _pcvtData = &_cvtData;
    if (Ink2InkC(&_udInkC, ink)) {
      const int code = vrkRecognizeGesture(&copy, &_udInkC, nullptr);
      if (code != 0) {
        results[0].count = 1;
        results[0].cand[0] =
            RCCAND{static_cast<uint16_t>(IsTooShort(&_udInkC) ? 0 : code), 0, 0, 0, 0, 0, 0};
        ctx->nCand = copy.nCand;
        return 1;
      }
    }
    // No gesture was found, so the recognisers given the copy from here on run without the gesture
    // bits.
    copy.recMode &= ~(RM_GESTURE | RM_GESTURE_EX);
  }
  const int limit = maxPositions < kMaxCands ? maxPositions : kMaxCands;
  if (!(copy.recMode & kClasses) && !(copy.euroLang & kGreek)) {
    const int n = g_wordRecognizers.hangulLine(&copy, ink, results, limit);
    ctx->nCand = copy.nCand;
    return n < 0 ? 0 : (n > limit ? limit : n);
  }
  _nOrgRecMode = copy.recMode;
  const uint32_t m = copy.recMode;
  const WordRecognizer word =
      (copy.option & kBlockOption) ? g_wordRecognizers.block : g_wordRecognizers.runOn;
  int n = 0;
  // Hangul or word separation together with alphanumeric bits goes word by word. Otherwise 0x40
  // alone takes the block recogniser, while 0x240 takes the one picked by the option, since 0x200
  // is among kSymbolRoutes.
  if ((m & kHangul) && (m & kAlnum)) {
    n = RecognizeByWord(ctx, ink, results, limit);
  } else if ((m & kWords) && (m & kAlnum)) {
    n = RecognizeByWord(ctx, ink, results, limit);
  } else if (m & kWords) {
    n = word(&copy, ink, results, limit);
  } else if (!(m & kAlnum) || (m & kSymbolRoutes)) {
    n = word(&copy, ink, results, limit);
  } else {
    n = g_wordRecognizers.block(&copy, ink, results, limit);
  }
  n = n < 0 ? 0 : (n > limit ? limit : n);
  if (n == 1) {
    _pcvtData = &_cvtData;
    if (Ink2InkC(&_udInkC, ink)) {
      int found = 0;
      CHAR_EngPostProcessing(ctx, ink, &results[0], nullptr, &_udInkC, &found);
      CHAR_NumPostProcessing(ctx, &_udInkC, ink, &results[0]);
    }
  }
  // The recognisers received the copy by pointer and may have altered its mode, while the code
  // change below must follow the mode that was asked for.
  copy.recMode = _nOrgRecMode;
  RUNON_ChangeCodeByRecMode(&copy, results, n);
  if (_nUserCharSet != 0) n = RemoveMismatchCandidateInUserSet(&copy, results, n);
  ctx->nCand = copy.nCand;
  return n;
}

}  // namespace hwr
