// The engine's table of pairwise stages: the deciders of each script and the
// shape penalty of the mixed Hangul/Latin confirmation.
#include "hwr/cyrillic_deciders.h"
#include "hwr/deciders.h"
#include "hwr/greek_deciders.h"
#include "hwr/latin_deciders.h"

namespace hwr {

const Deciders kEngineDeciders = {Eng_Latin1_EX_PairWiseRecognition, CyrillicPairWiseRecognition,
                                  GreekPairWiseRecognition, AlnumPairWiseRecognition,
                                  MIXPAIR_AddShapePenalty};
Deciders g_deciders = kEngineDeciders;

}  // namespace hwr
