// The deciders between confusable characters that the pairwise dispatch
// runs, reached through one table so that tests can put stand-ins in place.
#ifndef HWR_DECIDERS_H
#define HWR_DECIDERS_H

#include "hwr/records.h"

namespace hwr {

int Eng_Latin1_EX_PairWiseRecognition(const INKC *inkc, STROKEFET *fet, const VRKRC *ctx);
int CyrillicPairWiseRecognition(const VRKRC *ctx, const INKC *inkc, STROKEFET *fet);
int GreekPairWiseRecognition(const INKC *inkc, STROKEFET *fet);
int AlnumPairWiseRecognition(const VRKRC *ctx, const INKC *inkc, STROKEFET *fet);
int MIXPAIR_AddShapePenalty(const VRKRC *ctx, const INKC *inkc, ENGDATA *engdata, STROKEFET *fet,
                            RCRESULT *result);

struct Deciders {
  int (*latin1)(const INKC *, STROKEFET *, const VRKRC *);
  int (*cyrillic)(const VRKRC *, const INKC *, STROKEFET *);
  int (*greek)(const INKC *, STROKEFET *);
  int (*alnum)(const VRKRC *, const INKC *, STROKEFET *);
  int (*mixPenalty)(const VRKRC *, const INKC *, ENGDATA *, STROKEFET *, RCRESULT *);
};
extern Deciders g_deciders;
extern const Deciders kEngineDeciders;

}  // namespace hwr

#endif
