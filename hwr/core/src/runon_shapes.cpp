// Shape tests of the run-on regulators: letters with a cedilla or ogonek
// form, and the geometry of a stroke run against its word and neighbours.
#include "hwr/euro_ranges.h"
#include "hwr/runon.h"

namespace hwr {

const uint16_t _latinCedilla[kLatinCedillaPairs + 1][2] = {
    {'C', 0xC7},  {'c', 0xE7},  {'A', 0x104}, {'a', 0x105}, {'E', 0x118}, {'e', 0x119},
    {'G', 0x122}, {'I', 0x12E}, {'i', 0x12F}, {'K', 0x136}, {'k', 0x137}, {'L', 0x13B},
    {'l', 0x13C}, {'N', 0x145}, {'n', 0x146}, {'R', 0x156}, {'r', 0x157}, {'S', 0x15E},
    {'s', 0x15F}, {'T', 0x162}, {'t', 0x163}, {'U', 0x172}, {'u', 0x173}, {0, 0},
};

int RUNON_HasLatinCedilla(const VRKRC *ctx, uint16_t code) {
  for (int i = 0; _latinCedilla[i][0] != 0; i++) {
    if (_latinCedilla[i][0] == code) return vrkIsValidEuroAlpha(ctx, _latinCedilla[i][1]) ? 1 : 0;
  }
  return 0;
}

}  // namespace hwr
