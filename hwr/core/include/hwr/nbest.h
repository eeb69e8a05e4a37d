// N-best path search over a word's segmentation matrix and the line result
// made of the best path of every word, with spaces between words.
#ifndef HWR_NBEST_H
#define HWR_NBEST_H

#include <stdint.h>

#include "hwr/records.h"
#include "hwr/word_seg.h"

namespace hwr {

constexpr int kMaxFoundPaths = 10;
constexpr int kMaxSearchList = 99;
constexpr int kPathsPerWord = 7;

// One character of a path: a node of a ring; the candidate list belongs to
// the matrix.
struct BSEGMENT {
  int16_t first;
  int16_t last;
  RCRESULT *cands;
  BSEGMENT *next;
};

// A partial path on the search list; path is the last node of its ring.
struct CANDSTR {
  int16_t nextBlock;
  int16_t dist;
  int16_t seg;
  BSEGMENT *path;
  CANDSTR *next;
};

// One complete path of the current word.
struct UDPATH {
  BSEGMENT *first;
  int16_t seg;
  int16_t score;
};

// One chosen path of a word, best first; the entry after the last chosen
// one has no path.
struct PATHENTRY {
  BSEGMENT *first;
  int16_t score;
};

extern UDPATH _udPaths[kMaxFoundPaths];
extern PATHENTRY *_pudBSegment[kMaxLineWords];
extern uint32_t _udRecParam;
extern int16_t _nError;
extern int nJasoPathScore;
// Blocks of the last line result that no written character covers: passed
// over by the path search or read as nothing.
extern int16_t _nUnreadBlocks;

struct EmoticonRow {
  int16_t length;
  uint16_t codes[6];
};
constexpr int kEmoticonCount = 18;
extern const EmoticonRow _EmoticonSet[kEmoticonCount];

int WORD_MATRIX2RCRESULT(const VRKRC *ctx, MATRIX *list, int words, RCRESULT *out, int capacity);
PATHENTRY *WORD_FindNthPath(const VRKRC *ctx, MCELL *cells, const CFORM *form, int n, int paths);
CANDSTR *WORD_NextExpansion(CANDSTR *list, const MCELL *cells, int start, int dist, int seg,
                            BSEGMENT *path, int n);
CANDSTR *WORD_InsertionSort(CANDSTR *list, CANDSTR *entry);
int WORD_GetNCLinCANDSTR(CANDSTR *entry);
BSEGMENT *WORD_InsertBSEGMENT(BSEGMENT *last, int first, int lastBlock, RCRESULT *cands);
BSEGMENT *WORD_CopyBSEGMENT(const BSEGMENT *last);
BSEGMENT *WORD_MakeBSEGMENTlist(const MCELL *cells, BSEGMENT *ring, int lastBlock, int grade,
                                int n);
int WORD_FreeCANDSTR(CANDSTR *list);
int WORD_BSEGMENT2RCRESULT(const PATHENTRY *paths, int count, RCRESULT *out, int *filled,
                           int capacity);
int CalcJasoEmoPath(const VRKRC *ctx, const CANDSTR *entry, int score, int index);
int CheckEmoticonSet(const void *unused, const uint16_t *codes, int count);

}  // namespace hwr

#endif
