// Class groups whose deciders are not in place yet: each leaves the top code
// as it is.
#include "hwr/alnum_deciders.h"

namespace hwr {

int PairRec4GeneralEngLowUpper(const VRKRC *, const INKC *, STROKEFET *, int, int) {
  return 0;
}

int PairRec4GeneralEngUpper(const VRKRC *, const INKC *, STROKEFET *, int, int) {
  return 0;
}

int PairRec4GeneralSpec(const VRKRC *, const INKC *, STROKEFET *, int, int) {
  return 0;
}

}  // namespace hwr
