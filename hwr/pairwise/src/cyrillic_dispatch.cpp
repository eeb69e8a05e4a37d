// The Cyrillic pairwise stage: switches on the top code, the stroke count
// and the marks of the winning template, runs the deciders of that row in
// their order and adopts the decided code (in whichever case the candidate
// list holds it), or adds a shape penalty to the top distance.
#include <stdlib.h>

#include "hwr/char_class.h"
#include "hwr/cyrillic_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/deciders.h"
#include "hwr/features.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

// Row marks, tested with has(): a bit has no fixed meaning across letters, since each row of the
// switch ties it to its own tests. A row leaves its answer in r, which the entry function adopts
// at the end, or adopts a code at once and sets done so that r is then ignored. Penalties act
// separately on the top distance, so one added in a row also stays with a code adopted afterwards.
constexpr int M1 = 0x01, M2 = 0x02, M4 = 0x04, M8 = 0x08, M10 = 0x10;

// Every decider and the resampling go through the stage's table.
const CyrillicDeciders &D = g_cyrillicDeciders;

// The first candidate holding c, or its lower or upper case, becomes the top
// code with its model information; the distance stays. False when none.
bool Adopt(int c) {
  // Zero means undecided, so callers may pass r unchecked and the top candidate stands.
  if (c == 0) return false;
  const uint16_t code = static_cast<uint16_t>(c);
  const uint16_t lower = ToLower(code), upper = ToUpper(code);
  // The scan starts at slot 0, so a decision that matches the top letter in either case changes
  // nothing: with 0x41F on top and 0x43F decided, slot 0 matches and 0x41F stays.
  for (int i = 0; i < kMaxCands; i++) {
    const uint16_t m = _ucMinModels[i];
    if (m == code || m == lower || m == upper) {
      // The listed form m is stored, not c, which keeps the case the candidate list holds. Slot i
      // is left as it was and the old top code is overwritten, so the list may then hold the same
      // code twice.
      _ucMinModels[0] = m;
      _cModelInfo[0] = _cModelInfo[i];
      return true;
    }
  }
  return false;
}

// One character's dispatch state: the decided code (0 while undecided).
struct Cyr {
  const VRKRC *rc;
  const INKC *ink;
  STROKEFET *fet;
  // Stroke count and marks are taken once from the winning template. A later Adopt replaces
  // _cModelInfo[0] but does not alter the marks that steer the row.
  int n, marks;
  int r = 0;
  bool done = false;  // a code was adopted at once

  bool has(int m) const { return (marks & m) != 0; }
  // r undecided or one of the two forms of a letter.
  bool open(int a, int b) const { return r == 0 || r == a || r == b; }
  void adoptNow(int c) {
    // The result of Adopt is ignored: when the code is not among the candidates the top stays, and
    // done still stops the final adoption of r.
    Adopt(c);
    done = true;
  }
  // A decided code outside the letter's two forms is adopted at once.
  bool adoptedOutside(int a, int b) {
    // True tells the row to break, because a rival letter has won and later tests must not
    // overwrite it. False means r is undecided or still the row's own letter, so the next decider
    // may replace it.
    if (open(a, b)) return false;
    adoptNow(r);
    return true;
  }
  // Penalties add up: a row that calls this twice with 500 raises the top distance by 1000.
  void pen(int v) const { _unMinDist[0] = static_cast<uint16_t>(_unMinDist[0] + v); }
  void straightPen() const {
    if (vrkIsStraightLine(&fet[0], 15)) pen(500);
  }
  // Must run before the deciders that are handed data() alone, as they read the resampled points.
  // Deciders that take only stroke features do not need it.
  void resample() const { D.resample(rc, ink, false); }
  StrokeBox box(int k) const { return BoxOf(fet[k]); }
  int x(int s, int k) const { return X(fet[s], k); }
  int y(int s, int k) const { return Y(fet[s], k); }
  const ENGDATA *data() const { return _pcvtData; }
};

// Н, П and Ы written as one stroke: ы, or the и/н/п/к tests.
void YeruRule(Cyr &c) {
  c.resample();
  if (D.confirm_044b_1(c.data())) {
    c.adoptNow(0x44B);
    return;
  }
  c.r = D.confirm_0438_043d_043f_044b_1(c.data(), c.fet);
  // An answer of и is not final; it goes through one more test against а.
  if (c.r == 0x438) c.r = D.pair_0430_from_0438_1(c.fet);
}

// П and Р written as two strokes.
void PeErTwo(Cyr &c) {
  c.r = D.pair_043f_from_0440_2(c.fet);
  // The second test runs only while the answer is still Р in either case; a П answer is kept.
  if (c.has(M1) && (c.r == 0x420 || c.r == 0x440)) c.r = D.pair_0433_from_0440_2(c.fet);
}

// Checks how the strokes of Љ join, by stroke count and mark; at most one penalty is added. The x
// gaps are signed, so overlap passes them, while the paired y distances count both ways.
void LjePenalty(Cyr &c) {
  const StrokeBox b0 = c.box(0), b1 = c.box(1);
  if (c.n == 2 && c.has(M1)) {
    // Stroke 1 has to start near point 11 of stroke 0. If that point is at x 50, a start at x 60
    // passes and one at x 61 costs 500.
    if (c.x(1, 0) - c.x(0, 11) > 10 || abs(c.y(1, 0) - c.y(0, 11)) > 20) c.pen(500);
  } else if (c.n == 2 && c.has(M2)) {
    // The wide gap is tested first and costs more; the height test is reached only when the gap is
    // 13 or less.
    if (c.x(1, 0) - b0.maxX > 13) {
      c.pen(1000);
    } else if (b1.minY < b0.minY + 10) {
      c.pen(500);
    }
  } else if (c.n == 3 && c.has(M1)) {
    // All four conditions must hold. The last one keeps the lower edge value of stroke 1 at least
    // 10 below that of stroke 0: with b0.maxY at 90, b1.maxY may be 80 at most.
    const bool joined = c.x(1, 0) - c.x(0, 0) <= 10 && abs(c.y(1, 0) - c.y(0, 0)) <= 10 &&
                        c.x(2, 0) - b1.maxX <= 10 && b0.maxY - 10 >= b1.maxY;
    if (!joined) c.pen(1000);
  }
}

// The same kind of join check for Њ, with an added test of stroke 0 alone that three of the four
// layouts require. It leaves r untouched, so the answer found before it still gets adopted.
void NjePenalty(Cyr &c) {
  const StrokeBox b0 = c.box(0), b1 = c.box(1);
  const bool stem = D.PAIR_confirm_Hs_1stk(&c.fet[0]) != 0;
  if (c.n == 2 && c.has(M1)) {
    // The start of stroke 1 is measured from the middle of stroke 0: for a box from x 20 to x 40
    // the middle is 30, and a start up to x 40 passes.
    const bool fits = c.x(1, 0) - (b0.minX + b0.maxX) / 2 <= 10 && c.y(1, 0) < 86 && stem;
    if (!fits) c.pen(500);
  } else if (c.n == 2 && c.has(M2)) {
    if (b1.minX - c.x(0, 11) > 10 || c.y(0, 11) > 85) c.pen(500);
  } else if (c.n == 3 && c.has(M1)) {
    const StrokeBox b2 = c.box(2);
    const bool fits =
        c.x(1, 0) - b0.maxX <= 10 && b0.maxY - 10 >= b1.maxY && b2.minX - b1.maxX <= 10 && stem;
    if (!fits) c.pen(500);
  } else if (c.n == 4 && c.has(M1)) {
    const ENGBOX &box = c.data()->box;
    // Integer form of height below 0.4 of width. At width 100, height 39 gives 195 < 200 and costs
    // 2000, while height 40 gives 200 and goes on. The checks form a chain, so only the first
    // failure is charged.
    if (5 * box.height < 2 * box.width) {
      c.pen(2000);
    } else if (!stem) {
      c.pen(500);
    } else if (!vrkIsStraightLine(&c.fet[2], 20)) {
      c.pen(1500);
    } else {
      const StrokeBox b2 = c.box(2), b3 = c.box(3);
      const bool fits = c.x(1, 0) - b0.maxX <= 10 && b0.maxY - 10 >= b1.maxY &&
                        b2.minX - b1.maxX <= 10 && b3.minX - b2.maxX < 11;
      if (!fits) c.pen(500);
    }
  }
}

// The two marks are checked independently, so a template carrying both can collect 1000. M1 wants
// stroke 1 to start near point 11 of stroke 0; M2 wants it near point 0, with stroke 0 bulging by
// no more than 15.
void EmPenalty(Cyr &c) {
  if (c.has(M1) && (c.x(1, 0) - c.x(0, 11) > 5 || abs(c.y(1, 0) - c.y(0, 11)) > 20)) c.pen(500);
  if (c.has(M2) && (c.x(1, 0) - c.x(0, 0) > 10 || abs(c.y(1, 0) - c.y(0, 0)) > 20 ||
                    BulgeDepth(c.fet[0], 0, 11, 0) > 15)) {
    c.pen(500);
  }
}

void ShaPenalty(Cyr &c) {
  const StrokeBox b0 = c.box(0), b1 = c.box(1);
  if (c.n == 2) {
    // The second stroke must be neither too far right nor too close to the start of the first.
    // With point 0 at x 10 and maxX at 50, b1.minX has to lie from 20 to 58.
    if (c.has(M1) && (b1.minX - b0.maxX > 8 || b1.minX - c.x(0, 0) <= 9)) c.pen(500);
    if (c.has(M2) && b1.minX - c.x(0, 11) > 5) c.pen(500);
  } else if (c.n == 3 && c.has(M1)) {
    if (b1.minX - b0.maxX > 6 || c.box(2).minX - b1.maxX > 6) c.pen(500);
  }
}

// Within a row the order of tests is the priority. Follow-up deciders run only on a given answer,
// and a break inside an if leaves the whole row. Rows whose stroke count or marks do not match
// leave r at 0, so the top code stands.
void Dispatch(Cyr &c, int top) {
  const int n = c.n;
  STROKEFET *fet = c.fet;
  switch (top) {
    case 0x401:  // Ё Ї ё ї
    case 0x407:
    case 0x451:
    case 0x457:
      if (c.has(M1)) c.r = D.pair_0407_from_0401(fet);
      break;
    case 0x402:  // Ђ Ћ Б ђ ћ
    case 0x40B:
    case 0x411:
    case 0x452:
    case 0x45B:
      if (c.has(M1)) break;
      if (n == 2) c.r = D.pair_0402_from_040b_2(fet);
      if (n == 3) {
        // П is tried first and ends the row when found; any other answer is dropped and the
        // three-stroke decider sets r.
        if (c.has(M2) && D.pair_041f_from_045b(fet) == 0x41F) {
          c.adoptNow(0x41F);
          break;
        }
        c.r = D.pair_0402_from_040b_3(fet);
      }
      break;
    case 0x403:  // Ѓ ѓ
    case 0x453:
      c.r = D.pair_0490_from_0403(fet);
      break;
    case 0x404:  // Є є
    case 0x454:
      if (c.has(M1)) c.r = D.pair_0415_from_0404(fet);
      break;
    case 0x406:  // І Ј і ј
    case 0x408:
    case 0x456:
    case 0x458: {
      const int e = c.has(M1) ? D.pair_0417_from_0408_0406(fet) : 0;
      // With both marks set the M2 answer replaces the M1 answer; e counts only when M2 is clear.
      c.r = c.has(M2) ? D.pair_0406_from_0408(fet) : e;
      break;
    }
    case 0x409:  // Љ љ
    case 0x459:
      LjePenalty(c);
      break;
    case 0x40A:  // Њ њ
    case 0x45A:
      c.r = D.pair_0409_from_040a(fet);
      NjePenalty(c);
      break;
    case 0x410:  // А
      if (n != 3) break;
      if (c.has(M1)) {
        c.r = D.pair_041d_from_0410(fet);
        // А confirmed here ends the row, so the M2 test below cannot overturn it. Any other answer
        // stays in r unless M2 replaces it.
        if (c.r == 0x410) {
          c.adoptNow(0x410);
          break;
        }
      }
      if (c.has(M2)) c.r = D.pair_041f_from_041d(fet);
      break;
    case 0x413:  // Г г
    case 0x433:
      if (n == 1 && c.has(M1)) {
        c.resample();
        c.r = D.pair_0433_from_0427_1(c.data());
        // A Ч answer is checked against У before it stands.
        if (c.r == 0x427) c.r = D.pair_0447_from_0443_1(fet);
      }
      break;
    case 0x415:  // Е
      if (n == 1) {
        if (c.has(M1)) c.straightPen();
        if (c.has(M2)) c.r = D.pair_0421_from_0415(fet);
      } else if (n == 2 && c.has(M1)) {
        c.r = D.pair_0415_from_0404(fet);
      }
      break;
    case 0x416:  // Ж ж
    case 0x436:
      if (n != 1) break;
      if (c.has(M1)) {
        c.r = D.pair_0442_from_0436_1(c.ink, c.data(), fet, 0x436);
        // Т is only provisional here and is tested again against Ш. If that gives 0x448 and M2 is
        // set, the check below adopts Ш at once instead of running the Ж/Ш decider.
        if (c.r == 0x442) c.r = D.pair_0442_from_0448_1(c.ink, c.data(), fet, 0x448);
      }
      if (c.has(M2)) {
        if (c.adoptedOutside(0x416, 0x436)) break;
        c.r = D.pair_0436_from_0448_1(c.ink, c.data(), fet, 0x436);
      }
      break;
    case 0x417:  // З з
    case 0x437:
      if (n != 1) break;
      if (c.has(M2)) {
        c.r = D.pair_0434_from_0437(c.ink, c.data(), fet);
        if (c.r == 0x434) c.r = D.pair_0434_from_0443_1(c.ink, c.data(), fet, 0x437);
      }
      // Runs only if the М2 tests left З or nothing, so a Д or У found there survives.
      if (c.has(M4) && c.open(0x417, 0x437)) c.r = D.pair_0423_from_0437_1(fet);
      if (c.has(M1)) {
        if (c.adoptedOutside(0x417, 0x437)) break;
        c.r = D.pair_0408_from_0417(fet);
      }
      break;
    case 0x418:  // И и
    case 0x438:
      if (n != 1) break;
      if (c.has(M1)) {
        c.resample();
        c.r = D.pair_0418_from_0426(c.data());
      }
      // Without M1 nothing has been decided yet; with M1 these tests run only if И survived the Ц
      // test.
      if (!c.has(M1) || c.open(0x418, 0x438)) {
        c.resample();
        c.r = D.confirm_044b_1(c.data()) ? 0x44B : D.confirm_0438_043d_043f_044b_1(c.data(), fet);
      }
      if (c.has(M2) && c.open(0x418, 0x438)) c.r = D.pair_0447_from_0438_1(fet);
      if (c.has(M4)) {
        // A Ы, Н or П left in r by the tests above is adopted here, before the а/и decider could
        // overwrite it.
        if (c.adoptedOutside(0x418, 0x438)) break;
        c.r = D.pair_0430_from_0438_1(fet);
      }
      break;
    case 0x41A:  // К к
    case 0x43A:
      if (n == 1) {
        // When the one-stroke К is not confirmed, Н is tried first and adopted at once, then И
        // against П, and an И answer also against Ц. When it is confirmed, only the choice between
        // К and Қ remains.
        if (!D.confirm_043a_1(fet)) {
          c.resample();
          if (D.pair_043f_from_043d_1(c.data()) == 0x43D) {
            c.adoptNow(0x43D);
            break;
          }
          c.r = D.pair_0438_from_043f_1(c.data());
          if (c.r == 0x438) c.r = D.pair_0418_from_0426(c.data());
        } else if (!c.has(M1)) {
          c.adoptNow(0x43A);
        } else {
          c.resample();
          // If Қ is chosen but is not among the candidates, Adopt finds nothing and the top К
          // stays.
          c.adoptNow(D.IsTwist(c.data()) ? 0x49A : 0x43A);
        }
      } else if (n == 2) {
        c.r = D.pair_0445_from_043a_2(fet);
        if (c.r == 0x43A) {
          if (c.has(M1)) {
            c.resample();
            c.adoptNow(D.IsTwist(c.data()) ? 0x49A : 0x43A);
          } else {
            c.adoptNow(0x43A);
          }
        }
      }
      break;
    case 0x41B:  // Л Я л я
    case 0x42F:
    case 0x43B:
    case 0x44F:
      if (n == 1) c.r = D.pair_043b_from_044f_1(fet);
      break;
    case 0x41C:  // М м
    case 0x43C:
      if (n == 1) c.r = D.pair_044f_from_043c_1(fet);
      if (n == 2) EmPenalty(c);
      break;
    case 0x41D:  // Н н
    case 0x43D:
      if (n == 1) YeruRule(c);
      if (n == 3) {
        const int e = c.has(M1) ? D.pair_041d_from_0410(fet) : 0;
        if (!c.has(M2)) {
          // Without M2 the M1 answer, or 0, is the result. With M2, a letter other than Н found by
          // M1 is adopted at once; otherwise the П/Н decider has the last word.
          c.r = e;
        } else if (e != 0 && e != 0x41D && e != 0x43D) {
          c.adoptNow(e);
        } else {
          c.r = D.pair_041f_from_041d(fet);
        }
      }
      break;
    case 0x41F:  // П п
    case 0x43F:
      if (n == 1) YeruRule(c);
      if (n == 2) PeErTwo(c);
      break;
    case 0x420:  // Р р
    case 0x440:
      if (n == 1) {
        const int e = D.pair_043f_from_0440_1(fet);
        // Only Р with M1 set goes on to the Г test. An answer of 0 is harmless here, since Adopt
        // ignores it and the top stays.
        if (e != 0x440 || !c.has(M1)) {
          c.adoptNow(e);
        } else {
          c.r = D.pair_0433_from_0440_1(fet);
        }
      } else if (n == 2) {
        PeErTwo(c);
      }
      break;
    case 0x421:  // С с
    case 0x441:
      if (n != 1) break;
      if (c.has(M2)) c.r = D.pair_0441_from_0435_1(fet);
      if (c.has(M4) && c.open(0x421, 0x441)) c.r = D.pair_0421_from_0415(fet);
      if (c.has(M8) && c.open(0x421, 0x441)) c.r = D.pair_0430_from_0441(fet);
      // M1 comes last although it is the lowest bit: the straight-line penalty is charged only
      // when the tests above left С standing.
      if (c.has(M1)) {
        if (c.adoptedOutside(0x421, 0x441)) break;
        c.straightPen();
      }
      break;
    case 0x422:  // Т т
    case 0x442:
      if (n == 1) {
        if (c.has(M2)) {
          c.r = D.pair_0442_from_0436_1(c.ink, c.data(), fet, 0x442);
          // A Ж answer is checked against Ш; whatever comes back decides whether the later marks
          // still get their turn.
          if (c.r == 0x436) c.r = D.pair_0436_from_0448_1(c.ink, c.data(), fet, 0x436);
        }
        if (c.has(M1) && c.open(0x422, 0x442)) c.r = D.pair_0433_from_0442_1(fet);
        if (c.has(M4)) {
          if (c.adoptedOutside(0x422, 0x442)) break;
          c.r = D.pair_0442_from_0448_1(c.ink, c.data(), fet, 0x448);
        }
      } else if (n == 2 && c.has(M1)) {
        c.r = D.pair_0413_from_0422(fet);
      }
      break;
    case 0x423:  // У у
    case 0x443:
      if (n == 1) {
        if (c.has(M1)) {
          c.r = D.pair_0434_from_0443_1(c.ink, c.data(), fet, 0x443);
          // Д has to win against У and then against З before it is kept.
          if (c.r == 0x434) c.r = D.pair_0434_from_0437(c.ink, c.data(), fet);
        }
        if (c.has(M2) && c.open(0x423, 0x443)) c.r = D.pair_0443_from_0446(fet, 0x443);
        if (c.has(M4)) {
          if (c.adoptedOutside(0x423, 0x443)) break;
          c.r = D.pair_0447_from_0443_1(fet);
        }
      } else if (n == 2 && c.has(M1)) {
        c.resample();
        if (D.confirm_04ae(c.data())) c.adoptNow(0x4AE);
      }
      break;
    case 0x425:  // Х х
    case 0x445:
      if (n != 2) break;
      c.r = D.pair_043a_from_0445_2(fet);
      if (c.has(M1) && (c.r == 0x425 || c.r == 0x445)) c.r = D.pair_0423_from_0425(fet);
      break;
    case 0x426:  // Ц ц
    case 0x446:
      if (n != 1) break;
      if (c.has(M4)) {
        c.r = D.pair_0443_from_0446(fet, 0x446);
        if (c.r == 0x443) c.r = D.pair_0447_from_0443_1(fet);
      }
      if (c.has(M2) && c.open(0x426, 0x446) && D.confirm_043a_1(fet)) c.r = 0x43A;
      // У, Ч or К found so far stays in r for the caller, and neither the resampling nor the И and
      // Ч tests run.
      if (!c.open(0x426, 0x446)) break;
      if (c.has(M1) || c.has(M8)) c.resample();
      if (c.has(M1)) {
        // The chain of и tests, while each answers и.
        c.r = D.pair_0418_from_0426(c.data());
        // Captures c by reference, so each call sees the newest answer and the chain stops as soon
        // as something other than и appears.
        auto isI = [&] { return c.r == 0x418 || c.r == 0x438; };
        if (isI()) c.r = D.pair_0447_from_0438_1(fet);
        if (isI()) c.r = D.pair_0430_from_0438_1(fet);
        if (isI()) {
          c.r = D.pair_043f_from_043d_1(c.data());
          // Н is kept; any other answer of the Н/П test is replaced by the И/П decision.
          if (c.r != 0x43D) c.r = D.pair_0438_from_043f_1(c.data());
        }
      }
      if (c.has(M8)) {
        if (c.adoptedOutside(0x426, 0x446)) break;
        c.r = D.pair_0446_from_0447_1(c.data());
      }
      break;
    case 0x427:  // Ч ч
    case 0x447:
      // M8 alone needs no resampling, because its deciders use stroke features only.
      if (n != 1) break;
      // The и/ц test of the M4 branch reads resampled points too.
      if (c.has(M1 | M2 | M4 | M10)) c.resample();
      if (c.has(M1)) c.r = D.pair_0433_from_0427_1(c.data());
      if (c.has(M2) && c.open(0x427, 0x447)) c.r = D.pair_0446_from_0447_1(c.data());
      if (c.has(M4) && c.open(0x427, 0x447)) {
        c.r = D.pair_0447_from_0438_1(fet);
        if (c.r == 0x438) c.r = D.pair_0418_from_0426(c.data());
      }
      if (c.has(M8) && c.open(0x427, 0x447)) {
        c.r = D.pair_0447_from_0443_1(fet);
        if (c.r == 0x443) c.r = D.pair_0443_from_0446(fet, 0x447);
      }
      // Asks the same Ц/Ч question as M2, but after the И and У tests, and its answer replaces a
      // surviving Ч.
      if (c.has(M10)) {
        if (c.adoptedOutside(0x427, 0x447)) break;
        c.r = D.pair_0446_from_0447_1(c.data());
      }
      break;
    case 0x428:  // Ш ш
    case 0x448:
      if (n == 1) {
        if (c.has(M1)) {
          c.r = D.pair_0442_from_0448_1(c.ink, c.data(), fet, 0x448);
          // A Т answer is checked against Ж before M2 is looked at; if the result is not Ш, it is
          // adopted below and the Ж/Ш decider is skipped.
          if (c.r == 0x442) c.r = D.pair_0442_from_0436_1(c.ink, c.data(), fet, 0x442);
        }
        if (c.has(M2)) {
          if (c.adoptedOutside(0x428, 0x448)) break;
          c.r = D.pair_0436_from_0448_1(c.ink, c.data(), fet, 0x448);
        }
      } else {
        ShaPenalty(c);
      }
      break;
    case 0x429:  // Щ щ
    case 0x449:
      if (n == 1) c.r = D.confirm_0436_0442_0448_0449_1(fet);
      break;
    case 0x42B:  // Ы ы
    case 0x44B:
      if (n == 1) YeruRule(c);
      break;
    case 0x42C:  // Ь ъ
    case 0x44A:
      if ((n == 1 || n == 2) && c.has(M1)) c.r = D.pair_042c_from_044a_1(fet);
      break;
    case 0x430:  // а
      if (n == 1 && c.has(M1)) {
        c.r = D.pair_0430_from_0438_1(fet);
        if (c.r == 0x438) {
          c.resample();
          c.r = D.pair_0438_from_043f_1(c.data());
        }
      } else if (n == 2 && c.has(M1)) {
        // The first stroke of а has to bulge by more than 15, otherwise 1000 is added. With enough
        // bulge, stroke 1 may start up to 25 right of point 0 of stroke 0; from 26 on it costs
        // 500.
        if (BulgeDepth(fet[0], 0, 11, 0) > 15) {
          if (c.x(1, 0) - c.x(0, 0) >= 26) c.pen(500);
        } else {
          c.pen(1000);
        }
      }
      break;
    case 0x434:  // д
      if (n != 1) break;
      if (c.has(M2)) {
        c.r = D.pair_0434_from_0437(c.ink, c.data(), fet);
        if (c.r == 0x437) c.r = D.pair_0423_from_0437_1(fet);
      }
      // Runs when M2 was clear or left д standing; a з or у found above is kept.
      if (c.has(M1) && (c.r == 0 || c.r == 0x434)) {
        c.r = D.pair_0434_from_0443_1(c.ink, c.data(), fet, 0x434);
        if (c.r == 0x443) c.r = D.pair_0443_from_0446(fet, 0x446);
      }
      break;
    case 0x435:  // е
      if (n == 1 && c.has(M1)) c.r = D.pair_0441_from_0435_1(fet);
      break;
    case 0x455:  // ѕ Ґ ґ
    case 0x490:
    case 0x491:
      if (n == 1 && c.has(M1)) c.straightPen();
      break;
    case 0x49A:  // Қ қ
    case 0x49B:
      if (n == 2 && c.has(M1)) {
        c.resample();
        // The reverse of the К row: without the twist the letter falls back to К, in the case the
        // list holds, provided it is listed.
        if (!D.IsTwist(c.data())) c.adoptNow(0x41A);
      }
      break;
    case 0x4A2:  // Ң ң
    case 0x4A3:
      if (n == 3) {
        c.resample();
        if (c.has(M1) && !D.IsTwist(c.data())) c.adoptNow(0x41D);
      }
      break;
    case 0x4AE:  // Ү ү
    case 0x4AF:
      c.resample();
      // Applies at any stroke count. A failed confirmation turns Ү into У, mirroring the
      // two-stroke У row, which moves to Ү when the same test succeeds.
      if (c.has(M1) && !D.confirm_04ae(c.data())) c.adoptNow(0x423);
      break;
    case 0x4D8:  // Ә ә
    case 0x4D9:
      if (n == 1) {
        c.resample();
        if (c.has(M1) && D.IsZigzag(c.data())) c.adoptNow(0x417);
      }
      break;
    default:
      break;
  }
}

}  // namespace

int CyrillicPairWiseRecognition(const VRKRC *ctx, const INKC *inkc, STROKEFET *fet) {
  // Both pointers are read by the dispatch, so this comes before the stroke count is taken. The
  // return value is 1 on every path and does not tell whether the top changed.
  if (_pcvtData == nullptr || fet == nullptr) return 1;
  Cyr c{ctx, inkc, fet, _pcvtData->nStroke, _cModelInfo[0] & kInfoMarks};
  Dispatch(c, _ucMinModels[0]);
  // Skipped after an immediate adoption, because r may still hold an earlier answer that would
  // replace the adopted code.
  if (!c.done) Adopt(c.r);
  return 1;
}

}  // namespace hwr
