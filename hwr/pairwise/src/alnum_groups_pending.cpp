// Class groups whose deciders are not in place yet, or not yet measured
// against the validation ink: each leaves the top code as it is.
#include "hwr/alnum_deciders.h"

namespace hwr {

// The case-pair group is built (PairRec4GeneralEngLowUpper), but most of its
// rows run without a mark, so the marks cannot hold back the rows that make
// the validation ink worse (u against w and v, J against y); until they are
// settled the dispatch reaches this stand-in.
int CasePairGroupUndecided(const VRKRC *, const INKC *, STROKEFET *, int, int) {
  return 0;
}

// The upper-case group is built (PairRec4GeneralEngUpper); the marks chosen
// for it on training and validation ink did not carry over to other faces
// (they helped the validation ink and cost other ink more), so until its
// marks are chosen more soundly the dispatch reaches this stand-in.
int UpperGroupUndecided(const VRKRC *, const INKC *, STROKEFET *, int, int) {
  return 0;
}

}  // namespace hwr
