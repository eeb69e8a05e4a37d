// Deciders whose geometry rules are not in place yet: each leaves the work
// arrays as they are, which the dispatch reads as "undecided".
#include "hwr/deciders.h"
#include "hwr/greek_deciders.h"
#include "hwr/latin_deciders.h"

namespace hwr {

int CyrillicPairWiseRecognition(const VRKRC *, const INKC *, STROKEFET *) {
  return 0;
}

// Belongs to the mixed Hangul/Latin confirmation; no penalty until then.
int MIXPAIR_AddShapePenalty(const VRKRC *, const INKC *, ENGDATA *, STROKEFET *, RCRESULT *) {
  return 0;
}

const Deciders kEngineDeciders = {Eng_Latin1_EX_PairWiseRecognition, CyrillicPairWiseRecognition,
                                  GreekPairWiseRecognition, AlnumPairWiseRecognition,
                                  MIXPAIR_AddShapePenalty};
Deciders g_deciders = kEngineDeciders;

}  // namespace hwr
