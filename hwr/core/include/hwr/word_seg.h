// Word segmentation tools shared by the word and sentence recognisers:
// stroke boxes, blocks of strokes, word cutting by gaps, block forms and the
// segmentation matrix of block spans with its best-split accumulation.
#ifndef HWR_WORD_SEG_H
#define HWR_WORD_SEG_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

constexpr int kMaxWordStrokes = 99;
constexpr int kMaxLineWords = 20;
constexpr int kMaxWordBlocks = 50;
constexpr int16_t kNoSpan = 30000;

// One block of strokes [first, end) in writing order.
struct BLK {
  int16_t first;
  int16_t end;
  KRECT box;
  int16_t flag;
  BLK *next;
};

// The blocks of one word: bounds[k] is the first stroke of block k,
// bounds[n] the end stroke of the last one.
struct CFORM {
  int16_t n;
  int16_t *bounds;
  KRECT *boxes;
};

// One cell of a word's segmentation matrix.
struct MCELL {
  RCRESULT *cands;
  int16_t dist;
  int16_t seg;
};

// One word: its block count, its form and its (n + 1) x n cells.
struct MATRIX {
  int16_t n;
  CFORM *form;
  MCELL *cells;
};
typedef MATRIX MATRIXLST[kMaxLineWords];

extern KRECT _udRectBound[kMaxWordStrokes];
extern BLK *_pudBasicBlock;
extern MATRIXLST _udMList;
extern int _nWordCount;

void WORD_CharSizeEstimation(KRECT *boxes, const VRKINK *ink, int16_t *maxWidth,
                             int16_t *maxHeight);
int WORD_MakeRect(const VRKRC *ctx, KRECT *block, KRECT stroke, int lineHeight, int keepLine);
BLK *WORD_InsertBlock(BLK *after, KRECT box, int16_t flag, int16_t first, int16_t end);
int16_t WORD_AverageHeight(const BLK *list, int refHeight);
int16_t WORD_AverageWidth(const BLK *list, int minWidth);
int16_t WORD_AverageHorizontalGap(const BLK *list, int refSize);
int vrk_compare(const void *a, const void *b);
int WORD_K_Means(int16_t centres[2], const int16_t *values, int count);
int WORD_IsDifferent(const int16_t a[2], const int16_t b[2]);
BLK *WORD_GetNextBlockSegment(const VRKRC *ctx, BLK *first, int16_t *count, int gap, int charSize);
CFORM *WORD_Blklist2cForm(const BLK *first, int count);
void GetBoundRect(KRECT *out, const CFORM *form, int i, int j);
int WORD_IsConnectedBlk(const CFORM *form, int i, int j, int tolerance, int side, int budget);

int WORD_FillUnknown(MCELL *cells, int row, int n);
int WORD_GetCLinMCELL(MCELL *cells, int row, int col, int n, int raw, int *value);
int WORD_GetRowNthgrade(const MCELL *cells, int t, int grade, int n);
int WORD_GetNblk(const MCELL *cells, int t, int grade, int n);
void WORD_CalcCharAccDist(MCELL *cells, int n);
void WORD_DivideDistance(RCRESULT *result, int k);

struct BSEGMENT;
struct PATHENTRY;
int WORD_FreeBlock(BLK *first);
int WORD_FreeBSEGMENT(BSEGMENT *ring);
int WORD_FreeBSEGMENTlst(PATHENTRY *paths, int count);
int WORD_FreeCFORM(CFORM *form);
int WORD_FreeMATRIXLST(MATRIX *list, int words);

}  // namespace hwr

#endif
