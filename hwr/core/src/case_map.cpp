// Case mapping for the scripts the engine recognises.
#include "hwr/char_class.h"

namespace hwr {

namespace {

bool In(uint16_t c, uint16_t lo, uint16_t hi) {
  return c >= lo && c <= hi;
}
uint16_t Add(uint16_t c, int d) {
  return static_cast<uint16_t>(c + d);
}

bool IsCyrillicExtraUpper(uint16_t c) {
  static const uint16_t kCodes[] = {0x0490, 0x0492, 0x0496, 0x049A, 0x04A2,
                                    0x04AE, 0x04B0, 0x04BA, 0x04D8, 0x04E8};
  for (uint16_t u : kCodes) {
    if (c == u) return true;
  }
  return false;
}

}  // namespace

uint16_t ToLower(uint16_t c) {
  // The ranges below also cover small letters, so this test must come first. 0x0101, for example,
  // lies in 0x0100 to 0x017D but returns here unchanged.
  if (!IsUpperMode(c)) return c;
  if (In(c, 'A', 'Z') || In(c, 0x00C0, 0x00D6) || In(c, 0x00D8, 0x00DE)) return Add(c, 0x20);
  // This Cyrillic block lies 0x50 from its small letters, not 0x20: 0x0401 becomes 0x0451.
  if (In(c, 0x0401, 0x040F)) return Add(c, 0x50);
  if (In(c, 0x0410, 0x042F)) return Add(c, 0x20);
  if (IsCyrillicExtraUpper(c)) return Add(c, 1);
  // Must precede the pair rule. Adding 1 to 0x0178 would give 0x0179, which is another capital.
  if (c == 0x0178) return 0x00FF;
  if (In(c, 0x0100, 0x017D) || c == 0x01A0 || c == 0x01AF) return Add(c, 1);
  if (In(c, 0x0391, 0x03AB)) return Add(c, 0x20);
  if (c == 0x0386) return 0x03AC;
  if (In(c, 0x0388, 0x038A)) return Add(c, 0x25);
  if (c == 0x038C) return 0x03CC;
  if (c == 0x038E) return 0x03CD;
  if (c == 0x038F) return 0x03CE;
  return c;
}

uint16_t ToUpper(uint16_t c) {
  if (!IsLowerMode(c)) return c;
  // Small letters whose neighbour is another small letter have no capital.
  if (c == 0x0138 || c == 0x0149) return c;
  if (In(c, 'a', 'z') || In(c, 0x00E0, 0x00F6) || In(c, 0x00F8, 0x00FE)) return Add(c, -0x20);
  if (In(c, 0x0430, 0x044F)) return Add(c, -0x20);
  if (In(c, 0x0451, 0x045F)) return Add(c, -0x50);
  // Extra Cyrillic letters come in pairs with the capital first, so 0x0491 is recognised by
  // looking up 0x0490.
  if (c > 0 && IsCyrillicExtraUpper(Add(c, -1))) return Add(c, -1);
  if (c == 0x00FF) return 0x0178;
  if (In(c, 0x0101, 0x017E) || c == 0x01A1 || c == 0x01B0) return Add(c, -1);
  // Final sigma shares its capital with ordinary sigma. The plain shift further down would turn it
  // into 0x03A2, which is no letter.
  if (c == 0x03C2) return 0x03A3;
  if (In(c, 0x03AD, 0x03AF)) return Add(c, -0x25);
  if (c == 0x03AC) return 0x0386;
  if (c == 0x03CC) return 0x038C;
  if (c == 0x03CD) return 0x038E;
  if (c == 0x03CE) return 0x038F;
  if (In(c, 0x03B1, 0x03CB)) return Add(c, -0x20);
  // Small letters with no single-code capital here, such as 0x00DF, 0x0390 and 0x03B0, come back
  // unchanged.
  return c;
}

}  // namespace hwr
