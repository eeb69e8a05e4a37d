// The block word recogniser: every stroke a block, words cut at wide gaps,
// each span of blocks recognised as one character into the word's
// segmentation matrix, span hypotheses corrected by piece and digit rules,
// and the N-best path search choosing how each word is cut.
#ifndef HWR_BLOCK_H
#define HWR_BLOCK_H

#include <stdint.h>

#include "hwr/records.h"
#include "hwr/word_seg.h"

namespace hwr {

constexpr int kMaxSpanStrokes = 6;
constexpr int16_t kNoSpanMatch = 5000;

// Attribute bits of a piece: it can be the left or the right piece of a
// letter; the low bits are shape classes tested against the merged letter.
constexpr uint32_t kLeftPiece = 0x2000000;
constexpr uint32_t kRightPiece = 0x1000000;

struct ATTRIB {
  uint32_t code;
  uint32_t bits;
};
extern const ATTRIB _partAttribTbl[27];
extern const ATTRIB _mergedAttribTbl[31];
extern const ATTRIB _partAttrib_Cyrillic_Tbl[24];
extern const ATTRIB _mergedAttrib_Cyrillic_Tbl[22];
extern const ATTRIB _partAttrib_Greek_Tbl[14];
extern const ATTRIB _mergedAttrib_Greek_Tbl[10];

// A letter made of a left and a right part, for the template variant that
// draws it so.
struct COMPINFO {
  uint16_t code;
  uint8_t variant;
  uint8_t left;
  uint8_t right;
  uint8_t loose;
  uint16_t leftCodes[3];
  uint16_t rightCodes[3];
};
static_assert(sizeof(COMPINFO) == 18, "COMPINFO layout");
constexpr int kCompInfoRows = 9;
extern const COMPINFO _compInfo[kCompInfoRows + 1];

// The recognition of one span of blocks [i, j] as one character; tests put
// one of their own in place.
typedef int (*BlockSpanRecognizer)(VRKRC *ctx, const INKC *inkc, const CFORM *form, int i, int j,
                                   RCRESULT *result);
extern BlockSpanRecognizer g_blockSpan;
int BlockRecognizeSpan(VRKRC *ctx, const INKC *inkc, const CFORM *form, int i, int j,
                       RCRESULT *result);

int ARUNON_WordRecognition(VRKRC *ctx, VRKINK *ink, RCRESULT *results, int maxPositions);
BLK *ARUNON_BlockSegment(const VRKRC *ctx, const VRKINK *ink, int size1, int size2, int *count);
MCELL *ARUNON_CharacterSegmentation(const VRKRC *ctx, const VRKINK *ink, const CFORM *form,
                                    int charSize);
int ARUNON_IsDot(const VRKRC *ctx, const INKC *inkc, const CFORM *form, const MCELL *cells, int i,
                 int j);

// Span corrections; cells are the word's matrix as filled so far.
void ARUNON_DistRegulation(const VRKRC *ctx, const INKC *inkc, const CFORM *form, int charSize,
                           int i, int j, RCRESULT *r, MCELL *cells);
int ARUNON_LatinDistRegulation(const CFORM *form, int i, int j, RCRESULT *r, MCELL *cells);
int ARUNON_CyrillicDistRegulation(const CFORM *form, int i, int j, RCRESULT *r, MCELL *cells);
int ARUNON_GreekDistRegulation(const CFORM *form, int i, int j, RCRESULT *r, MCELL *cells);
int ARUNON_CodeAnalysis(const CFORM *form, int i, int j, RCRESULT *r, MCELL *cells);
int ARUNON_Cyrillic_CodeAnalysis(const CFORM *form, int i, int j, RCRESULT *r, MCELL *cells);
int ARUNON_Greek_CodeAnalysis(const CFORM *form, int i, int j, RCRESULT *r, MCELL *cells);
int ARUNON_Apply3Code_Latin_Rule(uint16_t left, uint16_t right, RCRESULT *merged, const KRECT *t,
                                 const KRECT *p, RCRESULT *r);
int ARUNON_Apply3Code_Cyrillic_Rule(uint16_t left, uint16_t right, RCRESULT *merged, const KRECT *t,
                                    const KRECT *p, RCRESULT *r);
int ARUNON_Apply3Code_Greek_Rule(uint16_t left, uint16_t right, RCRESULT *merged, const KRECT *t,
                                 const KRECT *p, RCRESULT *r);
int ARUNON_NumSymDistRegulation(const CFORM *form, int charSize, int i, int j, RCRESULT *r);
uint32_t ARUNON_GetAttrib(const ATTRIB *table, uint16_t code, int *found);

// Box relations of two spans.
void WORD_BlockRelation(const KRECT *a, const KRECT *b, uint32_t *relation, int *xOverlap,
                        int *yOverlap, int *dx, int *dy);
int WORD_AttachBlk(const KRECT *a, const KRECT *b, RCRESULT *r, int threshold, int penalty);
int WORD_AttachBlk_WIDE(const KRECT *a, const KRECT *b, RCRESULT *r, int threshold, int penalty);
int WORD_WidthOverlapPenalty(const KRECT *a, const KRECT *b, RCRESULT *r, int threshold,
                             int penalty);
int WORD_GetRectWidth(const KRECT *r);
int WORD_GetRectHeight(const KRECT *r);
int ARUNON_IsContainCh(const uint16_t *codes, int count, uint16_t code);

}  // namespace hwr

#endif
