// A class group not yet reached by the dispatch: it leaves the top code as
// it is.
#include "hwr/alnum_deciders.h"

namespace hwr {

// The upper-case group is built (PairRec4GeneralEngUpper); the marks chosen
// for it on training and validation ink do not carry over to other faces
// (the three-stroke F test, marked for one F template, reads a joined-script
// F as E), so until its marks are chosen more soundly the dispatch reaches
// this stand-in.
int UpperGroupUndecided(const VRKRC *, const INKC *, STROKEFET *, int, int) {
  return 0;
}

}  // namespace hwr
