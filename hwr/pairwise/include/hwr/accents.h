// Accented Latin letters: accent types, base letters, the accent table, the
// candidate swaps that put an accented code at the top and the shape tests
// of an accent stroke.
#ifndef HWR_ACCENTS_H
#define HWR_ACCENTS_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

enum : int {
  kAccentGrave = 0,
  kAccentAcute = 1,
  kAccentCircumflex = 2,
  kAccentTilde = 3,
  kAccentDieresis = 4,
  kAccentRing = 5,
  kAccentMacron = 6,
  kAccentCaron = 7,
  kAccentDot = 8,
  kAccentNone = 10,
  kAccentTypes = 9,
};
constexpr int kBaseLetters = 28;
constexpr int kNoBase = 29;

// Rows: the base letters A a C c E e G g I i L l N n O o R r S s T t U u Y y
// Z z; columns: the accent types 0..8; 0 where no such letter exists.
extern const uint16_t _ucAccentTable[kBaseLetters][kAccentTypes];
// For each accent type the eight others to try, most alike first.
extern const int8_t _cSimilarAccent[kAccentTypes][kAccentTypes - 1];
// The plain letter of each base row.
extern const char kAccentBaseLetter[kBaseLetters + 1];

int IsGraveChar(uint16_t code);
int IsAcuteChar(uint16_t code);
int IsCircumflexChar(uint16_t code);
int IsTildeChar(uint16_t code);
int IsDieresisChar(uint16_t code);
int IsRingChar(uint16_t code);
int IsMacronChar(uint16_t code);
int IsCaronChar(uint16_t code);
int IsDotChar(uint16_t code);
int GetAccentType(uint16_t code);
int GetBaseCode(uint16_t code);
uint16_t GetCorrespondCode(int type, uint16_t code);

void SwapResult(int type);
void SwapResultByValue(uint16_t code);
int SwapResultByBase(const VRKRC *rc, int base, int type);
int GetPossibleSimilarAccent(const VRKRC *rc, int base, int type);

int IsGraveShape(const STROKEFET *fet, int stroke);
int IsAcuteShape(const STROKEFET *fet, int stroke);
int IsCircumflexShape(const STROKEFET *fet, int stroke);
int IsTildeShape(const STROKEFET *fet, int stroke);
int IsRingShape(const STROKEFET *fet, int stroke);
void CheckAccentShape(const STROKEFET *fet, int stroke);
int ConfirmLower_i();
int ConfirmEuropeanLower_i(const STROKEFET *fet);

}  // namespace hwr

#endif
