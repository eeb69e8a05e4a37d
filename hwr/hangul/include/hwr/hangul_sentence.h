// The Hangul sentence recogniser: a line cut into blocks of strokes (pieces
// of at most one syllable), blocks of one syllable merged, the line cut into
// words at wide gaps, every span of blocks of a word read as a syllable and
// as a lone jamo into the word's matrix, spans re-scored against their
// splits, and the best path of each word written as the line's positions.
#ifndef HWR_HANGUL_SENTENCE_H
#define HWR_HANGUL_SENTENCE_H

#include <stdint.h>

#include "hwr/records.h"
#include "hwr/word_seg.h"

namespace hwr {

constexpr uint32_t kModeWords = 0x400000;
constexpr uint32_t kModeLines = 0x800000;
constexpr uint32_t kModeSyllables = 0x30;
constexpr uint32_t kModeLoneJamo = 0x10000001;
constexpr uint32_t kOptionMixing = 0x3;
constexpr int kMaxBlockStrokes = 16;
constexpr int16_t kFlagThreeMerged = 12;

// Shapes of a box (WORD_DecideHV) and the flags of the blocks built.
enum : int16_t { kShapeNeither = 0, kShapeFlat = 1, kShapeTall = 2 };

extern VRKINK _udVrkWdata;

int vrkRecognizeSentenceIn(VRKRC *rc, VRKINK *ink, RCRESULT *results, int capacity);
int IsGoodOneHangul(const VRKRC *rc, const VRKINK *ink);
void WORD_ChangeHangulCode(const VRKRC *rc, RCRESULT *results, int written);

// Blocks and their merges.
BLK *WORD_BlockSegment(const VRKRC *rc, const VRKINK *ink, int t, int S, int *count);
int WORD_Contain(const VRKRC *rc, const KRECT &block, const KRECT &stroke);
int WORD_DecideHV(const KRECT &box);
int WORD_MergeBasicBlock(const VRKRC *rc, BLK *first, int n, int H, int W, int Z);
int WORD_ThreeBlockMerge(const VRKRC *rc, BLK *first, int n, int H, int Z);
int WORD_TwoBlockMerge(const VRKRC *rc, BLK *first, int c, int H, int W, int Z);
int WORD_ThreeBlockCheck(const VRKRC *rc, const BLK *A, const BLK *B, const BLK *C, int H, int Z);
int WORD_TwoBlockCheck(const VRKRC *rc, const BLK *A, const BLK *B, int edge, int i, int H, int W);

// The character matrix of one word and the choice between the syllable and
// the lone-jamo reading of a span.
MCELL *WORD_CharacterSegmentation(const VRKRC *rc, const VRKINK *ink, const CFORM *form, int Z);
void FindBestCand(RCRESULT *out, const KRECT &box, const MCELL *cells, const VRKINK *ink,
                  const int16_t *bounds, const INKC *inkc, const RCRESULT *syllables,
                  const RCRESULT *jamo, int n, int i, int j, int Z);
int IsDoubleConsonant(uint16_t code);

// Re-scoring of multi-block spans against their splits.
void WORD_MixJasoEmoProcess(const VRKRC *rc, MCELL *cells, int n);
int CalcTwoBlock(const VRKRC *rc, MCELL *whole, MCELL *left, MCELL *right);
int CalcThreeBlock(const VRKRC *rc, MCELL *whole, MCELL *A, MCELL *B, MCELL *cells, int n, int j);
int CalcFourBlock(const VRKRC *rc, MCELL *whole, MCELL *A, MCELL *B, MCELL *cells, int n, int j);
int GetValidDistByRank(const VRKRC *rc, uint16_t code, int rank);

// Unicode Hangul as the matrix holds it.
constexpr uint16_t kSyllableFirst = 0xAC00, kSyllableLast = 0xD7A3;
inline bool IsSyllable(uint16_t c) {
  return c >= kSyllableFirst && c <= kSyllableLast;
}
inline bool IsJamoConsonant(uint16_t c) {
  return c >= 0x3131 && c <= 0x314E;
}
inline bool IsJamoVowel(uint16_t c) {
  return c >= 0x314F && c <= 0x3163;
}
// Vowel index 0 (ㅏ) .. 20 (ㅣ) and final index 0 (none) .. 27 of a syllable.
inline int SyllableVowel(uint16_t c) {
  return (c - kSyllableFirst) % 588 / 28;
}
inline int SyllableFinal(uint16_t c) {
  return (c - kSyllableFirst) % 28;
}
inline int SyllableInitial(uint16_t c) {
  return (c - kSyllableFirst) / 588;
}

}  // namespace hwr

#endif
