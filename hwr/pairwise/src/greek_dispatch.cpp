// The Greek pairwise stage: switches on the top code, the stroke count and
// the marks of the winning template, re-decides the code or adds a shape
// penalty to the top distance.
#include "hwr/decider_points.h"
#include "hwr/deciders.h"
#include "hwr/features.h"
#include "hwr/greek_deciders.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Settles Greek look-alikes by one switch on the top code, narrowed by stroke count and by the
// mark bits of the winning template. A Greek record carries the inputs through Dispatch and
// gathers a replacement code in r, while penalties go straight into _unMinDist[0] and stay there
// whatever r becomes. Deciders inside a case often form a chain, where g.open lets the next one
// run only while the earlier ones left the top code standing. After Dispatch, a nonzero r replaces
// _ucMinModels[0]; zero leaves the top code alone.
constexpr int M1 = 0x01, M2 = 0x02, M4 = 0x04, M8 = 0x08, M10 = 0x10;

// One character's dispatch state: the decided code (0 while undecided) and
// the penalties added to the top distance.
struct Greek {
  const INKC *ink;
  STROKEFET *fet;
  const ENGDATA *data;
  int n, marks, top;
  int r = 0;

  // True when at least one of the bits in m is set, so a combined mask works as an "or".
  bool has(int m) const { return (marks & m) != 0; }
  // r still undecided or holding one of the given codes.
  bool open(int a, int b = 0) const { return r == 0 || r == a || (b != 0 && r == b); }
  // Writes to the shared distance at once, so several calls for one character add up. It can be
  // const because no member changes.
  void pen(int v) const { _unMinDist[0] = static_cast<uint16_t>(_unMinDist[0] + v); }
  bool straight(int k, int t) const { return vrkIsStraightLine(&fet[k], t) != 0; }
  // Counts the strokes from..to, both included, that fail the straightness test at tolerance t.
  // Callers multiply the count by a price: two bent strokes at 500 add 1000.
  int bent(int from, int to, int t) const {
    int c = 0;
    for (int k = from; k <= to; k++) c += straight(k, t) ? 0 : 1;
    return c;
  }
  StrokeBox box(int k) const { return BoxOf(fet[k]); }
  int x0(int k) const { return X(fet[k], 0); }
  int x11(int k) const { return X(fet[k], 11); }
};

// Capital eta written as three or four strokes: two stems and a bar, in
// either order of the last two.
void EtaStrokes(const Greek &g) {
  if (g.n == 4) {
    if (g.has(M2)) {
      // Stroke 2 is the bar here and stroke 0 is not measured. The flag is true when neither end
      // of the bar leaves a gap above 10: stroke 1 ending at 40, a bar from 48 to 80 and stroke 3
      // starting at 88 give gaps of 8 and 8. The price is then 500 for each bent stroke among 1 to
      // 3, otherwise a flat 1000.
      const bool apart = g.x0(2) - g.box(1).maxX <= 10 && g.box(3).minX - g.x11(2) <= 10;
      g.pen(apart ? 500 * g.bent(1, 3, 20) : 1000);
    }
    if (g.has(M4)) {
      // The same test with the last two strokes swapped: stroke 3 is the bar and stroke 2 the
      // second stem.
      const bool apart = g.x0(3) - g.box(1).maxX <= 10 && g.box(2).minX - g.x11(3) <= 10;
      g.pen(apart ? 500 * g.bent(1, 3, 20) : 1000);
    }
  }
}

// The order of the mark tests within a case is a priority order, since a decider that changes the
// code closes g.open for those behind it. Penalties that stand outside g.open apply even after the
// code was re-decided.
void Dispatch(Greek &g) {
  const int n = g.n;
  STROKEFET *fet = g.fet;
  switch (g.top) {
    case kGrCapAlphaTonos:
      if (g.has(M1)) g.r = pair_0386_from_0389(fet);
      if (n == 3 && g.has(M2) && !g.straight(2, 20)) g.pen(1000);
      break;
    case kGrCapEtaTonos:
      if (g.has(M1)) g.r = pair_0386_from_0389(fet);
      EtaStrokes(g);
      break;
    case kGrCapDelta:
      if (n == 1 && g.has(M1)) g.r = pair_0394_from_03bf(fet);
      break;
    case kGrCapZeta:
      // Asked only when tau is the second candidate. The kGrTau case makes the matching test
      // against kGrCapZeta, so the pair is checked whichever of the two came first.
      if (n == 1 && _ucMinModels[1] == kGrTau) g.r = pair_03c4_from_0396(g.ink, fet);
      break;
    case kGrCapEta:
      if (n == 2 && g.has(M1)) g.r = pair_03bc_from_0397_2(fet);
      if (n == 3) {
        if (g.has(M1)) {
          // The bar is stroke 1, between stems 0 and 2. A gap over 15 on either side costs a flat
          // 500 and the straightness of the strokes is then not counted; without a gap, three bent
          // strokes cost 1500.
          const bool gap = g.x0(1) - g.box(0).maxX > 15 || g.box(2).minX - g.x11(1) > 15;
          g.pen(gap ? 500 : 500 * g.bent(0, 2, 15));
        }
        if (g.has(M2)) {
          // The bar is stroke 2 here. A gap of exactly 15 still counts as close.
          const bool close = g.x0(2) - g.box(0).maxX <= 15 && g.box(1).minX - g.x11(2) <= 15;
          g.pen(close ? 500 * g.bent(0, 2, 15) : 500);
        }
      }
      break;
    case kGrCapIota:
      if (n == 1 && g.has(M1)) g.r = pair_03c2_from_0399_1(fet);
      break;
    case kGrCapKappa:
    case kGrKappa:
      if (n == 2 && g.has(M1)) {
        const StrokeBox b0 = g.box(0);
        // Index halfway between the highest and lowest feature points of the stem, so the second
        // stroke is compared with the stem's middle and not with a slanted end. With top 0 and bot
        // 11 it is 5.
        const int q = (b0.top + b0.bot) / 2;
        if (g.x0(1) - X(fet[0], q) < 21) {
          const STROKEFET &s = fet[1];
          // The far point in direction 135 among points 2 to 5 ends the first arm. An arm that
          // bows by more than 25 from its chord costs 1000, as does a second stroke starting 21 or
          // more to the right of the stem's middle.
          const int k = FarthestIdx(s, 2, 5, Pt(s, 0), 135, true);
          g.pen(BulgeDepth(s, 0, k, 0) > 25 ? 1000 : 0);
        } else {
          g.pen(1000);
        }
      }
      break;
    case kGrCapLambda:
      if (n == 1) {
        if (g.has(M1)) g.r = pair_03a0_from_039b(g.ink, g.data);
        if (g.has(M2) && g.open(kGrCapLambda)) g.r = pair_03b7_from_039b(fet, kGrCapLambda);
        if (g.has(M4) && g.open(kGrCapLambda)) g.r = pair_03b1_from_039b(fet);
      }
      break;
    case kGrCapMu:
      if (n == 1) {
        if (g.has(M1)) {
          g.r = pair_03a0_from_039c(fet, kGrCapMu);
          // A pi needs a second opinion. This decider gets pi as its fallback and can also answer
          // eta, and either answer closes g.open for the M2 test below.
          if (g.r == kGrCapPi) g.r = pair_03a0_from_03b7_1(g.ink, g.data, fet, kGrCapPi);
        }
        if (g.has(M2) && g.open(kGrCapMu)) g.r = pair_03b7_from_039c_2(g.ink, g.data, kGrCapMu);
      } else if (n == 4 && g.has(M1)) {
        // Bent strokes are priced first, up to 2000 for four, and gaps are then ignored. With all
        // four straight, neighbours in writing order may stand up to 15 apart, and any wider gap
        // costs 1000 once.
        const int c = g.bent(0, 3, 15);
        if (c > 0) {
          g.pen(500 * c);
        } else if (g.box(1).minX - g.box(0).maxX <= 15 && g.box(2).minX - g.box(1).maxX <= 15) {
          g.pen(g.box(3).minX - g.box(2).maxX < 16 ? 0 : 1000);
        } else {
          g.pen(1000);
        }
      }
      break;
    case kGrCapOmicron:
    case kGrOmicron:
      if (g.has(M1)) {
        g.r = pair_03b4_from_03bf(fet);
        // Delta must be confirmed by the ink-based decider. Its fallback is capital omicron for
        // both omicron cases, which g.open accepts below, so the remaining marks still get their
        // turn.
        if (g.r == kGrDelta) g.r = pair_03b4_from_03c3(g.ink, g.data, kGrCapOmicron);
      }
      if (g.has(M2) && g.open(kGrCapOmicron, kGrOmicron)) g.r = pair_0394_from_03bf(fet);
      if (g.has(M4) && g.open(kGrCapOmicron, kGrOmicron)) g.r = pair_03c3_from_039f_1(fet);
      if (g.has(M8) && g.open(kGrCapOmicron, kGrOmicron))
        g.r = pair_03c3_from_039f_2(fet, kGrOmicron, 1);
      if (g.has(M10)) {
        if (!g.open(kGrCapOmicron, kGrOmicron)) break;
        g.r = pair_03c3_from_039f_2(fet, kGrOmicron, 0);
      }
      break;
    case kGrCapPi:
      if (n == 1) {
        if (g.has(M2)) g.r = pair_03a0_from_039c(fet, kGrCapPi);
        if (g.has(M1) && g.open(kGrCapPi))
          g.r = pair_03a0_from_03b7_1(g.ink, g.data, fet, kGrCapPi);
      }
      break;
    case kGrCapSigma:
      if (n == 1) {
        if (g.has(M2)) g.r = pair_03a3_from_03b5(g.ink, fet);
        // This adds to the distance instead of choosing a code, so it does not depend on the
        // decision above.
        if (g.has(M1)) g.pen(PAIR_confirm_1stk_03b5_03a3_1(fet));
      }
      break;
    case kGrCapUpsilon:
      if (n == 1 && g.has(M1)) g.r = pair_03bc_from_03a5(fet);
      if (n == 2 && g.has(M1)) g.r = pair_03bc_from_03a5_2(fet);
      break;
    case kGrCapPhi:
      if (n == 3 && g.has(M1)) {
        // Wants a straight middle stroke with both outer strokes bowed by more than 4, measured
        // with opposite side arguments because the two halves of the ring curve in opposite
        // directions.
        const bool shaped = g.straight(1, 20) && BulgeDepth(fet[0], 0, 11, 0) > 4 &&
                            BulgeDepth(fet[2], 0, 11, 1) > 4;
        if (!shaped) g.pen(1000);
      }
      break;
    case kGrAlphaTonos:
    case kGrEtaTonos:
      if (n == 2 && g.has(M1)) g.r = pair_03ae_from_03ac_1(fet, g.top);
      break;
    case kGrEpsilonTonos:
      if (n == 2) g.r = pair_03ad_from_03af(g.ink, fet);
      break;
    case kGrIotaTonos:
      if (n == 2) {
        if (g.has(M1)) {
          g.r = pair_03cc_from_03af_1(fet);
          if (!g.open(kGrIotaTonos)) break;
        }
        if (g.has(M2)) g.r = pair_03cc_from_03af_2(fet);
        // The epsilon test below needs no mark of its own; it runs whenever iota is still
        // standing.
        if (g.open(kGrIotaTonos)) g.r = pair_03ad_from_03af(g.ink, fet);
      }
      break;
    case kGrAlpha:
      if (n == 1 && g.has(M1)) g.r = pair_03b7_from_03b1(fet, kGrAlpha, 100);
      if (n == 2 && g.has(M1)) {
        const StrokeBox b0 = g.box(0), b1 = g.box(1);
        // Penalised when the second stroke starts more than 15 to the right of the first, or when
        // the first is narrower than two thirds of the second: widths 30 and 46 give 90 < 92 and
        // cost 500, widths 30 and 45 do not.
        g.pen(b1.minX - b0.maxX > 15 || 3 * b0.width() < 2 * b1.width() ? 500 : 0);
      }
      break;
    case kGrDelta:
      if (g.has(M1)) g.r = pair_03b4_from_03c3(g.ink, g.data, kGrDelta);
      break;
    case kGrEpsilon:
      if (n == 1) {
        if (g.has(M2)) g.r = pair_03a3_from_03b5(g.ink, fet);
        if (g.has(M4) && g.open(kGrEpsilon)) g.r = pair_03b9_from_03b5(fet);
        // The confirmation penalty applies to epsilon and to the capital sigma that the M2 test
        // may just have chosen. The M4 and M8 tests around it need epsilon still open, so a sigma
        // skips them.
        if (g.has(M1) && (g.open(kGrEpsilon) || g.r == kGrCapSigma))
          g.pen(PAIR_confirm_1stk_03b5_03a3_1(fet));
        if (g.has(M8) && g.open(kGrEpsilon)) g.r = pair_03c4_from_03b5(fet);
      }
      break;
    case kGrZeta:
      if (n == 1) {
        if (g.has(M2)) g.r = pair_03c2_from_03b6(fet);
        if (g.open(kGrZeta)) g.r = pair_03be_from_03b6(g.ink, fet);
        if (g.has(M1) && g.straight(0, 15)) g.pen(500);
      }
      break;
    case kGrEta:
      if (n == 1) {
        // The marks are tried in the order M2, M4, M1, M8, and the first decider that moves away
        // from eta ends the chain.
        if (g.has(M2)) g.r = pair_03b7_from_039c_1(fet, kGrEta);
        if (g.has(M4) && g.open(kGrEta)) g.r = pair_03b7_from_039c_2(g.ink, g.data, kGrEta);
        if (g.has(M1) && g.open(kGrEta)) g.r = pair_03a0_from_03b7_1(g.ink, g.data, fet, kGrEta);
        if (g.has(M8) && g.open(kGrEta)) g.r = pair_03b7_from_03b1(fet, kGrEta, 100);
      }
      break;
    case kGrTheta:
      if (n == 1 && g.has(M1)) g.r = pair_03b1_from_03b8(fet);
      break;
    case kGrIota:
      if (g.has(M1)) g.r = pair_03b4_from_03b9(fet);
      if (g.has(M4) && g.open(kGrIota)) {
        g.r = pair_03bd_from_03b9(fet);
        // A nu found from iota goes straight on to the nu/upsilon test, because the switch is not
        // entered again for the new code.
        if (g.r == kGrNu) g.r = pair_03c5_from_03bd(g.ink, fet, kGrNu, 1);
      }
      if (g.has(M2) && g.open(kGrIota)) g.r = pair_03b9_from_03b5(fet);
      if (g.has(M8) && g.open(kGrIota)) g.r = pair_03c2_from_03b9_1(fet);
      break;
    case kGrNu:
      if (n == 1) {
        if (g.has(M1)) {
          g.r = pair_03c5_from_03bd(g.ink, fet, kGrNu, 1);
        } else if (g.has(M2)) {
          // Only one of the two variants runs for nu, with M1 winning when both marks are set. The
          // upsilon case differs: there the second variant may follow the first.
          g.r = pair_03c5_from_03bd(g.ink, fet, kGrNu, 0);
        }
      } else if (n == 2 && g.has(M1)) {
        const bool shaped =
            g.straight(0, 20) && g.straight(1, 20) && g.box(1).minX - g.box(0).maxX <= 15;
        if (!shaped) g.pen(500);
      }
      break;
    case kGrXi:
      if (n == 1) {
        // Runs without a mark, while the penalty for a nearly straight stroke needs M1.
        g.r = pair_03be_from_03b6(g.ink, fet);
        if (g.has(M1) && g.straight(0, 15)) g.pen(166);
      }
      break;
    case kGrPi:
      // The left edge of the third stroke may lie at most 7 to the right of the point where the
      // first stroke starts.
      if (n == 3 && g.has(M1) && g.box(2).minX - g.x0(0) > 7) g.pen(1500);
      break;
    case kGrSigma:
      if (g.has(M1)) g.r = pair_03b4_from_03c3(g.ink, g.data, kGrSigma);
      if (g.has(M2) && g.open(kGrSigma)) g.r = pair_03bd_from_03c3(fet);
      break;
    case kGrTau:
      if (n == 1) {
        if (g.has(M1)) g.r = pair_0399_from_03c4_2(fet);
        if ((!g.has(M1) || g.open(kGrTau)) && _ucMinModels[1] == kGrCapZeta)
          g.r = pair_03c4_from_0396(g.ink, fet);
      } else if (n == 2) {
        if (g.has(M1)) g.r = pair_0399_from_03c4_1(fet, 0);
        if (g.has(M2)) g.r = pair_0399_from_03c4_1(fet, 1);
      }
      break;
    case kGrUpsilon:
      if (n == 1) {
        if (g.has(M1)) g.r = pair_03c5_from_03bd(g.ink, fet, kGrUpsilon, 1);
        if (g.has(M2) && g.open(kGrUpsilon)) g.r = pair_03c5_from_03bd(g.ink, fet, kGrUpsilon, 0);
        if (g.has(M4) && g.open(kGrUpsilon)) g.r = pair_03bf_from_03c5(fet);
      }
      break;
    case kGrOmega:
      if (n == 1) g.r = pair_039d_from_03c9(fet);
      break;
    case kGrOmicronTonos:
      if (n == 2 && g.has(M1)) g.r = pair_03cd_from_03cc(fet);
      break;
    case kGrUpsilonTonos:
      if (n == 2) {
        if (g.has(M1)) {
          g.r = pair_03cc_from_03cd(fet);
          if (!g.open(kGrUpsilonTonos)) break;
        }
        if (g.has(M2)) g.r = pair_03ce_from_03cd(fet);
        if (g.open(kGrUpsilonTonos) && g.has(M4)) g.r = pair_03af_from_03cd(fet);
      }
      break;
    case kGrOmegaTonos:
      if (n == 2) {
        if (g.has(M2)) {
          g.r = pair_03cd_from_03ce(fet);
          // A changed code leaves here, so the straightness penalty below falls only on a
          // character still read as omega with tonos.
          if (!g.open(kGrOmegaTonos)) break;
        }
        if (g.has(M1) && g.straight(0, 15)) g.pen(1000);
      }
      break;
    default:
      break;
  }
}

}  // namespace

int GreekPairWiseRecognition(const INKC *ink, STROKEFET *fet) {
  // Without character data or features nothing is touched, and the return value is 1 just as after
  // a full run.
  if (_pcvtData == nullptr || fet == nullptr) return 1;
  // The member order of Greek matters for this list. r is left out and starts at 0 from its own
  // initializer.
  Greek g{ink, fet, _pcvtData, _pcvtData->nStroke, _cModelInfo[0] & kInfoMarks, _ucMinModels[0]};
  Dispatch(g);
  if (g.r != 0) _ucMinModels[0] = static_cast<uint16_t>(g.r);
  return 1;
}

}  // namespace hwr
