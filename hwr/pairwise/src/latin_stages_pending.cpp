// Stages of the Latin branch whose deciders are not in place yet: each
// leaves the top code as it is.
#include "hwr/latin_deciders.h"

namespace hwr {

void Latin1_LatinEx_BasePairWise(STROKEFET *, const VRKRC *, uint16_t) {}

void LatinCedillaPair(const VRKRC *, STROKEFET *) {}

const LatinStages kLatinStages = {Latin1_LatinEx_BasePairWise, LatinCedillaPair};
LatinStages g_latinStages = kLatinStages;

}  // namespace hwr
