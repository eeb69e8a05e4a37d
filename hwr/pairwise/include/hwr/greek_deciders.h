// The Greek pairwise stage: its dispatcher, the deciders between Greek
// letters that share template shapes, and the shape penalties of letters
// without a close rival.
#ifndef HWR_GREEK_DECIDERS_H
#define HWR_GREEK_DECIDERS_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

// The Greek codes the stage names.
constexpr int kGrCapAlphaTonos = 0x386;
constexpr int kGrCapEtaTonos = 0x389;
// The plain capitals and small letters lie 0x20 apart: 0x394 + 0x20 = 0x3B4 for delta, 0x3A5 +
// 0x20 = 0x3C5 for upsilon. The tonos letters and final sigma do not follow this step.
constexpr int kGrCapDelta = 0x394;
constexpr int kGrCapZeta = 0x396;
constexpr int kGrCapEta = 0x397;
constexpr int kGrCapIota = 0x399;
constexpr int kGrCapKappa = 0x39A;
constexpr int kGrCapLambda = 0x39B;
constexpr int kGrCapMu = 0x39C;
constexpr int kGrCapNu = 0x39D;
constexpr int kGrCapOmicron = 0x39F;
constexpr int kGrCapPi = 0x3A0;
constexpr int kGrCapSigma = 0x3A3;
constexpr int kGrCapUpsilon = 0x3A5;
constexpr int kGrCapPhi = 0x3A6;
// Subtracting 0x20 does not give the capital here: 0x3AC - 0x20 = 0x38C, while capital alpha with
// tonos is 0x386, so case changes of tonos letters need a lookup.
constexpr int kGrAlphaTonos = 0x3AC;
constexpr int kGrEpsilonTonos = 0x3AD;
constexpr int kGrEtaTonos = 0x3AE;
constexpr int kGrIotaTonos = 0x3AF;
constexpr int kGrAlpha = 0x3B1;
constexpr int kGrDelta = 0x3B4;
constexpr int kGrEpsilon = 0x3B5;
constexpr int kGrZeta = 0x3B6;
constexpr int kGrEta = 0x3B7;
constexpr int kGrTheta = 0x3B8;
constexpr int kGrIota = 0x3B9;
constexpr int kGrKappa = 0x3BA;
// The Greek letter, not the Latin-1 micro sign 0xB5: SetOfCode puts 0x3BC in set 2 but 0xB5 in set
// 0.
constexpr int kGrMu = 0x3BC;
constexpr int kGrNu = 0x3BD;
constexpr int kGrXi = 0x3BE;
constexpr int kGrOmicron = 0x3BF;
constexpr int kGrPi = 0x3C0;
// Has no capital of its own: 0x3C2 - 0x20 = 0x3A2 is an unassigned code, and both small sigmas
// share the capital 0x3A3.
constexpr int kGrFinalSigma = 0x3C2;
constexpr int kGrSigma = 0x3C3;
constexpr int kGrTau = 0x3C4;
constexpr int kGrUpsilon = 0x3C5;
constexpr int kGrOmega = 0x3C9;
constexpr int kGrOmicronTonos = 0x3CC;
constexpr int kGrUpsilonTonos = 0x3CD;
constexpr int kGrOmegaTonos = 0x3CE;

// Takes the feature record writable, while the deciders below read it through const. The signature
// has to stay equal to the declaration in deciders.h and to the greek slot of the Deciders table,
// which holds a pointer of this type.
int GreekPairWiseRecognition(const INKC *ink, STROKEFET *fet);

// Crossing point of the first segment of A (in order) that crosses some
// segment of B; 0 when none does.
int vrkGetTwoCurveIntersect(const KPOINTB *a, int countA, const KPOINTB *b, int countB,
                            KPOINTB *at);

// Deciders on the feature points.
int pair_0386_from_0389(const STROKEFET *fet);
// Serves both sides of its pair: the mark table lists it for 0x394 of one stroke on bit 0x01 and
// for 0x39F and 0x3BF on bit 0x02, so a change here moves all three rows.
int pair_0394_from_03bf(const STROKEFET *fet);
int pair_03bc_from_0397_2(const STROKEFET *fet);
int pair_03c2_from_0399_1(const STROKEFET *fet);
int pair_03c2_from_03b9_1(const STROKEFET *fet);
int pair_03b7_from_039b(const STROKEFET *fet, int code);
int pair_03b1_from_039b(const STROKEFET *fet);
int pair_03a0_from_039c(const STROKEFET *fet, int code);
int pair_03b7_from_039c_1(const STROKEFET *fet, int code);
int pair_03b4_from_03bf(const STROKEFET *fet);
int pair_03b4_from_03b9(const STROKEFET *fet);
int pair_03bd_from_03b9(const STROKEFET *fet);
int pair_03bd_from_03c3(const STROKEFET *fet);
int pair_03c3_from_039f_1(const STROKEFET *fet);
int pair_03c3_from_039f_2(const STROKEFET *fet, int code, int forward);
int PAIR_confirm_1stk_03b5_03a3_1(const STROKEFET *fet);
int pair_03b9_from_03b5(const STROKEFET *fet);
int pair_03c4_from_03b5(const STROKEFET *fet);
int pair_03c2_from_03b6(const STROKEFET *fet);
int pair_03bc_from_03a5(const STROKEFET *fet);
int pair_03bc_from_03a5_2(const STROKEFET *fet);
int pair_03ae_from_03ac_1(const STROKEFET *fet, int code);
int pair_03b7_from_03b1(const STROKEFET *stroke, int code, int scale);
int pair_03b1_from_03b8(const STROKEFET *fet);
int pair_03bf_from_03c5(const STROKEFET *fet);
int pair_039d_from_03c9(const STROKEFET *fet);
int pair_0399_from_03c4_2(const STROKEFET *fet);
// The caller names the stroke to test: for 0x3C4 of two strokes the mark table lists this decider
// on bit 0x01, and on bit 0x02 for stroke 1.
int pair_0399_from_03c4_1(const STROKEFET *fet, int stroke);
int pair_03af_from_03cd(const STROKEFET *fet);
int pair_03cc_from_03cd(const STROKEFET *fet);
int pair_03cd_from_03cc(const STROKEFET *fet);
int pair_03cc_from_03af_2(const STROKEFET *fet);
int pair_03cc_from_03af_1(const STROKEFET *fet);
int pair_03ce_from_03cd(const STROKEFET *fet);
int pair_03cd_from_03ce(const STROKEFET *fet);

// Deciders that take the compact ink (some read its points of stroke 0
// through the source indexes of the feature points).
int pair_03c4_from_0396(const INKC *ink, const STROKEFET *fet);
// Gets no feature record, so its answer has to come from the ink and the engine data alone.
int pair_03a0_from_039b(const INKC *ink, const ENGDATA *data);
int pair_03a0_from_03b7_1(const INKC *ink, const ENGDATA *data, const STROKEFET *fet, int code);
int pair_03b7_from_039c_2(const INKC *ink, const ENGDATA *data, int code);
int pair_03b4_from_03c3(const INKC *ink, const ENGDATA *data, int code);
int pair_03a3_from_03b5(const INKC *ink, const STROKEFET *fet);
int pair_03be_from_03b6(const INKC *ink, const STROKEFET *fet);
int pair_03c5_from_03bd(const INKC *ink, const STROKEFET *fet, int code, int forward);
int pair_03ad_from_03af(const INKC *ink, const STROKEFET *fet);

}  // namespace hwr

#endif
