// The stages of the Latin branch behind its table, so that tests can put
// stand-ins in their place.
#include "hwr/base_letters.h"
#include "hwr/latin_deciders.h"

namespace hwr {

const LatinStages kLatinStages = {Latin1_LatinEx_BasePairWise, LatinCedillaPair};
LatinStages g_latinStages = kLatinStages;

}  // namespace hwr
