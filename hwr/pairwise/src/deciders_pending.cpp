// The engine's table of pairwise stages, with the one stage that belongs to
// the mixed Hangul/Latin confirmation still a stand-in.
#include "hwr/cyrillic_deciders.h"
#include "hwr/deciders.h"
#include "hwr/greek_deciders.h"
#include "hwr/latin_deciders.h"

namespace hwr {

// Belongs to the mixed Hangul/Latin confirmation; no penalty until then.
int MIXPAIR_AddShapePenalty(const VRKRC *, const INKC *, ENGDATA *, STROKEFET *, RCRESULT *) {
  return 0;
}

const Deciders kEngineDeciders = {Eng_Latin1_EX_PairWiseRecognition, CyrillicPairWiseRecognition,
                                  GreekPairWiseRecognition, AlnumPairWiseRecognition,
                                  MIXPAIR_AddShapePenalty};
Deciders g_deciders = kEngineDeciders;

}  // namespace hwr
