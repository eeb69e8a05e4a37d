// The pairwise stage: runs the deciders for the best code and applies their
// decision to the candidate list.
#ifndef HWR_PAIRWISE_DISPATCH_H
#define HWR_PAIRWISE_DISPATCH_H

#include "hwr/records.h"

namespace hwr {

int PairWiseRecognizer(RCRESULT *result, const INKC *inkc, STROKEFET *fet, const VRKRC *ctx);
int MakeFirstCand(RCRESULT *result, uint16_t code, int nCand);

}  // namespace hwr

#endif
