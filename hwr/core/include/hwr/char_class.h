// Character classes of the engine's codes (Unicode, and the internal symbol
// codes 10, 26 and 128..159), case mapping and user character set tests.
#ifndef HWR_CHAR_CLASS_H
#define HWR_CHAR_CLASS_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

// Most tests here judge a 16-bit code on its own; those that also take a context can let the
// recognition mode decide, and the context is const, so they leave it unchanged.
int IsUpperAlpha(uint16_t code);
int IsLowerAlpha(uint16_t code);
int IsAlphaMode(uint16_t code);
int IsNumericMode(uint16_t code);
int IsUpperEuropean(uint16_t code);
int IsLowerEuropean(uint16_t code);
int IsEuropeanAlphabet(uint16_t code);
int IsUpperMode(uint16_t code);
int IsLowerMode(uint16_t code);
int IsEuroAccentChars(uint16_t code);
uint16_t ToLower(uint16_t code);
uint16_t ToUpper(uint16_t code);

int IsMixSymbolMode(const VRKRC *ctx, uint16_t code);
int IsSymbolMode(const VRKRC *ctx, uint16_t code);
int IsHonyongSymbol(uint16_t code);
int IsGestureMode(uint16_t code);
int IsGestureExMode(uint16_t code);
int IsFlickMode(uint16_t code);

// A table is needed because no fixed offset links the columns: in Unicode, superscript 2 is U+00B2
// but superscript 4 is U+2074.
struct SQUARENUM {
  uint16_t digit;
  uint16_t superscript;
};
extern const SQUARENUM _SquareNumTbl[10];
int GetIndexOfSquareNum(uint16_t code);
int GetIndexOfNumber(uint16_t code);

int IsUserCharSet(uint16_t code);
uint32_t GetUserSetMode(uint32_t bits, const VRKRC *ctx);
int IsUserSetMode(uint32_t bits, uint16_t code, const VRKRC *ctx);

}  // namespace hwr

#endif
