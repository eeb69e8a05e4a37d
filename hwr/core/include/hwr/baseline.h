// Base-line post-processing of a word's best path: the offset classes of
// codes, their base positions, the same-shape tables and the re-ranking of
// same-shape candidates against the fitted base line and body height.
#ifndef HWR_BASELINE_H
#define HWR_BASELINE_H

#include <stdint.h>

#include "hwr/records.h"
#include "hwr/word_seg.h"

namespace hwr {

struct UDPATH;

struct OffsetRow {
  uint16_t code;
  int32_t cls;
};

struct ShapeRow {
  uint16_t code;
  uint16_t alt;
  int32_t method;
  int32_t result;
};

struct BASEPOS {
  int32_t cls;
  int16_t x;
  int16_t baseY;
  int16_t bodyH;
};

struct OffsetTable {
  const OffsetRow *rows;
  int count;
};
struct ShapeTable {
  const ShapeRow *rows;
  int count;
};

// The tables by script; the lookups choose them by code.
extern const OffsetTable kOffsetTables[5];
extern const ShapeTable kShapeTables[3];

// The cursor of the same-shape iteration.
struct SHIFTPOS {
  int position;
  int size;
  const ShapeRow *table;
};
extern SHIFTPOS _shiftPos;

// The least-squares base line A.x + B.y + K = 0 through m points (m >= 2)
// and its score: the mean deviation plus ten times the slope.
int ARPOST_FitBaseLine(const int16_t *xs, const int16_t *ys, int m, int32_t line[3]);
int ARPOST_BaseLinePostProcess(const VRKRC *ctx, const UDPATH *paths, int found, const CFORM *form);
int ARPOST_HasPosAmbiguity(const UDPATH *paths, const BASEPOS *records, int k);
int ARPOST_HasSizeAmbiguity(const UDPATH *paths, const BASEPOS *records, int k);

int AOFFSET_GetOffsetOfCode(uint16_t code);
int AOFFSET_GetBasePosition(uint16_t code, const KRECT *box, BASEPOS *out);
int AOFFSET_SensitiveCode(uint16_t code);
int AOFFSET_IsInCand(const VRKRC *ctx, const RCRESULT *list, uint16_t code);
int AOFFSET_IsSameMode(const VRKRC *ctx, uint16_t code);
int AOFFSET_GetFirstShiftInfo(const VRKRC *ctx, uint16_t code, uint16_t alt, ShapeRow *row,
                              const RCRESULT *list);
int AOFFSET_GetNextShiftInfo(const VRKRC *ctx, uint16_t code, uint16_t alt, ShapeRow *row,
                             const RCRESULT *list);
uint16_t AOFFSET_GetFirstSameShapeCode(const VRKRC *ctx, uint16_t code, const RCRESULT *list);
uint16_t AOFFSET_GetNextSameShapeCode(const VRKRC *ctx, uint16_t code, const RCRESULT *list);
int AOFFSET_GetNumSameShapeCode(const VRKRC *ctx, uint16_t code, const RCRESULT *list);
int AOFFSET_GetShiftMethod(const VRKRC *ctx, const RCRESULT *list, uint16_t code, uint16_t alt,
                           int h, int y, const KRECT *box);

}  // namespace hwr

#endif
