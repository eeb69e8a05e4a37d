// Which languages use each European letter, and the lookups on it.
#ifndef HWR_EURO_RANGES_H
#define HWR_EURO_RANGES_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

struct EUROCODE {
  uint16_t code;
  uint16_t capital;
  uint32_t latinMask;
  uint32_t otherMask;
};
static_assert(sizeof(EUROCODE) == 12, "EUROCODE layout");

struct EUROCODEINFO {
  uint16_t count;
  const EUROCODE *table;
};

// Other-language bits of the Cyrillic-script languages and of Greek.
constexpr uint32_t kCyrillicLangs = 0x3FB;
constexpr uint32_t kGreekLang = 0x4;

enum EuroRange { ER_LATIN1 = 0, ER_LATINEXA = 1, ER_GREEK = 2, ER_CYRILLIC = 3, ER_OTHER = 4 };

extern const EUROCODE _unLatin1[62];
extern const EUROCODE _unLatinExA[88];
extern const EUROCODE _unGreek[69];
extern const EUROCODE _unCyrillic[112];
extern const EUROCODEINFO _stEuroCodeInfo[5];

int FindEuroCodeRange(uint16_t code);
// The table entry of a code of one of the four ranges, or null.
const EUROCODE *FindEuroCode(uint16_t code);
int vrkIsValidEuroAlpha(const VRKRC *rc, uint16_t code);

}  // namespace hwr

#endif
