// The letters with a mark below (cedilla, ogonek, comma below).
#include "hwr/latin_deciders.h"

namespace hwr {

int HasLatinCedilla(uint16_t code) {
  static const uint16_t kMarked[] = {0x00C7, 0x00E7, 0x0104, 0x0105, 0x0118, 0x0119, 0x0122, 0x012E,
                                     0x012F, 0x0136, 0x0137, 0x013B, 0x013C, 0x0145, 0x0146, 0x0156,
                                     0x0157, 0x015E, 0x015F, 0x0162, 0x0163, 0x0172, 0x0173};
  for (uint16_t c : kMarked) {
    if (c == code) return 1;
  }
  return 0;
}

}  // namespace hwr
