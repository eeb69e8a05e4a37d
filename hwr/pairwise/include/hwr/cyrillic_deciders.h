// The Cyrillic pairwise stage: its dispatcher and the deciders between
// Cyrillic letters that share template shapes. Deciders return a code of
// either case (the dispatch adopts the candidate of whichever case the list
// holds); the shape tests return 1 or 0.
#ifndef HWR_CYRILLIC_DECIDERS_H
#define HWR_CYRILLIC_DECIDERS_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

int CyrillicPairWiseRecognition(const VRKRC *ctx, const INKC *inkc, STROKEFET *fet);

// On the feature points.
int pair_044f_from_043c_1(const STROKEFET *fet);
int pair_043b_from_044f_1(const STROKEFET *fet);
int pair_0409_from_040a(const STROKEFET *fet);
int pair_0406_from_0408(const STROKEFET *fet);
int pair_0447_from_0438_1(const STROKEFET *fet);
int pair_041f_from_045b(const STROKEFET *fet);
int pair_041f_from_041d(const STROKEFET *fet);
int pair_041d_from_0410(const STROKEFET *fet);
int pair_0413_from_0422(const STROKEFET *fet);
int pair_043f_from_0440_2(const STROKEFET *fet);
int pair_043f_from_0440_1(const STROKEFET *fet);
int pair_0423_from_0437_1(const STROKEFET *fet);
int pair_0421_from_0415(const STROKEFET *fet);
int pair_0441_from_0435_1(const STROKEFET *fet);
int pair_0430_from_0438_1(const STROKEFET *fet);
int pair_0447_from_0443_1(const STROKEFET *fet);
int pair_0443_from_0446(const STROKEFET *fet, int def);
int pair_0408_from_0417(const STROKEFET *fet);
int pair_0417_from_0408_0406(const STROKEFET *fet);
int pair_0415_from_0404(const STROKEFET *fet);
int pair_0490_from_0403(const STROKEFET *fet);
int pair_043a_from_0445_2(const STROKEFET *fet);
int pair_0445_from_043a_2(const STROKEFET *fet);
int PAIR_confirm_Hs_1stk(const STROKEFET *stroke);
int pair_0433_from_0442_1(const STROKEFET *fet);
int pair_0407_from_0401(const STROKEFET *fet);
int pair_0402_from_040b_2(const STROKEFET *fet);
int pair_0402_from_040b_3(const STROKEFET *fet);
int confirm_043a_1(const STROKEFET *fet);
int pair_0436_from_0442_1(const STROKEFET *fet);
int pair_0433_from_0440_1(const STROKEFET *fet);
int pair_0433_from_0440_2(const STROKEFET *fet);
int pair_0423_from_0425(const STROKEFET *fet);
int pair_0430_from_0441(const STROKEFET *fet);
int confirm_0436_0442_0448_0449_1(const STROKEFET *fet);
int pair_042c_from_044a_1(const STROKEFET *fet);

// On the resampled points of the engine data (24 per stroke).
int IsTwist(const ENGDATA *data);
int IsZigzag(const ENGDATA *data);
int confirm_04ae(const ENGDATA *data);
int pair_0433_from_0427_1(const ENGDATA *data);
int pair_0438_from_043f_1(const ENGDATA *data);
int pair_043f_from_043d_1(const ENGDATA *data);
int pair_0446_from_0447_1(const ENGDATA *data);
int pair_0418_from_0426(const ENGDATA *data);
int confirm_044b_1(const ENGDATA *data);
int confirm_0438_043d_043f_044b_1(const ENGDATA *data, const STROKEFET *fet);

// On the ink as written (stroke 0, through the source indexes of the
// feature points); def is the answer when the shape cannot be measured.
// The six ink indexes of an M-shaped stroke 0: 1 when found.
int GetFetIdxsLikeM(const INKC *ink, const ENGDATA *data, const STROKEFET *fet, int idx[6]);
int pair_0442_from_0448_1(const INKC *ink, const ENGDATA *data, const STROKEFET *fet, int def);
int pair_0436_from_0448_1(const INKC *ink, const ENGDATA *data, const STROKEFET *fet, int def);
int pair_0442_from_0436_1(const INKC *ink, const ENGDATA *data, const STROKEFET *fet, int def);
int pair_0434_from_0437(const INKC *ink, const ENGDATA *data, const STROKEFET *fet);
int pair_0434_from_0443_1(const INKC *ink, const ENGDATA *data, const STROKEFET *fet, int def);

// What the Cyrillic stage runs, behind one table so that tests can put
// stand-ins in place: the resampling of the engine data and every decider
// and shape test, each under its own name.
struct CyrillicDeciders {
  void (*resample)(const VRKRC *rc, const INKC *ink, bool onlyWhenShort);
  // On the feature points.
  int (*pair_044f_from_043c_1)(const STROKEFET *);
  int (*pair_043b_from_044f_1)(const STROKEFET *);
  int (*pair_0409_from_040a)(const STROKEFET *);
  int (*pair_0406_from_0408)(const STROKEFET *);
  int (*pair_0447_from_0438_1)(const STROKEFET *);
  int (*pair_041f_from_045b)(const STROKEFET *);
  int (*pair_041f_from_041d)(const STROKEFET *);
  int (*pair_041d_from_0410)(const STROKEFET *);
  int (*pair_0413_from_0422)(const STROKEFET *);
  int (*pair_043f_from_0440_2)(const STROKEFET *);
  int (*pair_043f_from_0440_1)(const STROKEFET *);
  int (*pair_0423_from_0437_1)(const STROKEFET *);
  int (*pair_0421_from_0415)(const STROKEFET *);
  int (*pair_0441_from_0435_1)(const STROKEFET *);
  int (*pair_0430_from_0438_1)(const STROKEFET *);
  int (*pair_0447_from_0443_1)(const STROKEFET *);
  int (*pair_0443_from_0446)(const STROKEFET *, int def);
  int (*pair_0408_from_0417)(const STROKEFET *);
  int (*pair_0417_from_0408_0406)(const STROKEFET *);
  int (*pair_0415_from_0404)(const STROKEFET *);
  int (*pair_0490_from_0403)(const STROKEFET *);
  int (*pair_043a_from_0445_2)(const STROKEFET *);
  int (*pair_0445_from_043a_2)(const STROKEFET *);
  int (*PAIR_confirm_Hs_1stk)(const STROKEFET *stroke);
  int (*pair_0433_from_0442_1)(const STROKEFET *);
  int (*pair_0407_from_0401)(const STROKEFET *);
  int (*pair_0402_from_040b_2)(const STROKEFET *);
  int (*pair_0402_from_040b_3)(const STROKEFET *);
  int (*confirm_043a_1)(const STROKEFET *);
  int (*pair_0433_from_0440_1)(const STROKEFET *);
  int (*pair_0433_from_0440_2)(const STROKEFET *);
  int (*pair_0423_from_0425)(const STROKEFET *);
  int (*pair_0430_from_0441)(const STROKEFET *);
  int (*confirm_0436_0442_0448_0449_1)(const STROKEFET *);
  int (*pair_042c_from_044a_1)(const STROKEFET *);
  // On the resampled points.
  int (*IsTwist)(const ENGDATA *);
  int (*IsZigzag)(const ENGDATA *);
  int (*confirm_04ae)(const ENGDATA *);
  int (*pair_0433_from_0427_1)(const ENGDATA *);
  int (*pair_0438_from_043f_1)(const ENGDATA *);
  int (*pair_043f_from_043d_1)(const ENGDATA *);
  int (*pair_0446_from_0447_1)(const ENGDATA *);
  int (*pair_0418_from_0426)(const ENGDATA *);
  int (*confirm_044b_1)(const ENGDATA *);
  int (*confirm_0438_043d_043f_044b_1)(const ENGDATA *, const STROKEFET *);
  // On the ink as written.
  int (*pair_0442_from_0448_1)(const INKC *, const ENGDATA *, const STROKEFET *, int def);
  int (*pair_0436_from_0448_1)(const INKC *, const ENGDATA *, const STROKEFET *, int def);
  int (*pair_0442_from_0436_1)(const INKC *, const ENGDATA *, const STROKEFET *, int def);
  int (*pair_0434_from_0437)(const INKC *, const ENGDATA *, const STROKEFET *);
  int (*pair_0434_from_0443_1)(const INKC *, const ENGDATA *, const STROKEFET *, int def);
};
extern CyrillicDeciders g_cyrillicDeciders;
extern const CyrillicDeciders kCyrillicDeciders;

}  // namespace hwr

#endif
