// Sentence recognition: the checks and routing of a request for several
// characters, the split of a line into words and of ink into lines by
// projection histograms, and the word recognisers the routes call.
#ifndef HWR_SENTENCE_H
#define HWR_SENTENCE_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

constexpr int kMaxSpacedPositions = 18;

// The recognisers the sentence routes call. Each is reached through this
// table so that tests can put a stand-in in its place; the recognisers
// that other parts of the engine bring start as stand-ins that find
// nothing.
typedef int (*WordRecognizer)(VRKRC *ctx, VRKINK *ink, RCRESULT *results, int maxPositions);
typedef int (*SyllableRecognizer)(VRKRC *ctx, INKC *inkc, RCRESULT *result);
struct WordRecognizers {
  WordRecognizer runOn;         // RUNON_WordRecognition
  WordRecognizer block;         // ARUNON_WordRecognition
  WordRecognizer mixed;         // MIX_WordRecognition
  WordRecognizer hangulLine;    // vrkRecognizeSentenceIn
  SyllableRecognizer syllable;  // vrkRecognizeHangul
};
extern WordRecognizers g_wordRecognizers;
extern const WordRecognizers kEngineWordRecognizers;

int RecognizeByWord(VRKRC *ctx, VRKINK *ink, RCRESULT *results, int maxPositions);
int GetLineSeparate(const VRKRC *ctx, const VRKINK *ink, const KRECT *rects, int16_t **lines,
                    int charSize);
int GetSpaceSeparate(const VRKINK *ink, int first, int end, const KRECT *rects, int charSize,
                     int16_t **words);
int SeparateInkIndex(VRKINK *dst, const VRKINK *src, int start, int end);
void median_filter_buff(int16_t *dst, const int16_t *src, int count, int window);
int median(int *values, int last);
void quicksort(int *values, int lo, int hi);
void vrk_swap(int *values, int i, int j);

// Ink and result helpers of the sentence recogniser.
int GetNthInkData(const INKC *src, INKC *dst, int n);
int GetIndexOfDotStrokes(const INKC *ink, uint8_t *index, int sizeCode);
int GetIndexOfAdjStrokes(const INKC *ink, uint8_t *index, int maxDistance);
int ConnectNthStrokeToPreStroke(INKC *ink, uint8_t *index, int n);
int RemoveNthStrokeFromInk(INKC *ink, uint8_t *index, int n);
int RemoveDotsFromResult(int enable, RCRESULT *results, int n);

// The ink of a line reduced to its turning points, stroke by stroke.
void WORD_Preprocessing(const VRKINK *ink, VRKINK *out);
int WORD_CheckXYTurn(const KPOINT *points, int first, int last);
int WORD_GetSegmentationResult(const KPOINT *points, int first, int last, VRKINK *out);
int PREP_GetMiddlePoint(const KPOINT *points, int a, int b);

}  // namespace hwr

#endif
