// The stages of the Latin branch behind its table; the cedilla stage's
// deciders are not in place yet, and it leaves the top code as it is.
#include "hwr/base_letters.h"
#include "hwr/latin_deciders.h"

namespace hwr {

void LatinCedillaPair(const VRKRC *, STROKEFET *) {}

const LatinStages kLatinStages = {Latin1_LatinEx_BasePairWise, LatinCedillaPair};
LatinStages g_latinStages = kLatinStages;

}  // namespace hwr
