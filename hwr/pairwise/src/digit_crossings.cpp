// Digit deciders that look for strokes crossing themselves or each other:
// 0 against 8 and 4, 9 against 4 and 1.
#include <stdlib.h>

#include "hwr/alnum_deciders.h"
#include "hwr/decider_points.h"
#include "hwr/pair_geometry.h"

namespace hwr {

namespace {

int Turn3(const STROKEFET &s, int a, int b, int c) {
  return SenseOf(s, a, b, c);
}

// The turn at point k with its two neighbours, moved inwards at the ends.
int TurnAround(const STROKEFET &s, int k) {
  if (k <= 0) return Turn3(s, 0, 1, 2);
  if (k >= 11) return Turn3(s, 9, 10, 11);
  return Turn3(s, k - 1, k, k + 1);
}

// A crossing of two non-adjacent segments of the stroke at a y strictly
// inside (lo, hi).
bool SelfCrossingIn(const STROKEFET &s, int lo, int hi, int *first, int *second) {
  for (int m = 0; m <= 10; m++) {
    // Starting at m + 2 skips the next segment, which shares an end point with segment m and would
    // meet it there.
    for (int u = m + 2; u <= 10; u++) {
      KPOINTB x;
      if (SegmentsCross(s, m, s, u, &x) && x.y > lo && x.y < hi) {
        if (first != nullptr) *first = m;
        if (second != nullptr) *second = u;
        return true;
      }
    }
  }
  return false;
}

int XRange(const STROKEFET &s, int first, int last) {
  if (first > last) return 0;
  return X(s, RightmostIdx(s, first, last)) - X(s, LeftmostIdx(s, first, last));
}

}  // namespace

int pair_0_from_8_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const StrokeBox b = BoxOf(s);
  int tTurn;
  if (b.top == 0) {
    tTurn = Turn3(s, 1, 2, 3);
  } else if (b.top == 11) {
    tTurn = Turn3(s, 8, 9, 10);
  } else {
    tTurn = Turn3(s, b.top - 1, b.top, b.top + 1);
  }
  // Taking off 100 makes a slight positive turn count as negative: 60 becomes -40. E stays 0 when
  // the top is inside the stroke, so it then has no say in the sign test below.
  const int T = tTurn - 100;
  int E = 0;
  if (b.top == 0) E = Turn3(s, 9, 10, 11) - 100;
  if (b.top == 11) E = Turn3(s, 0, 1, 2) - 100;
  const int B = TurnAround(s, b.bot);
  const int h = b.height();
  // A self-crossing counts in the middle three fifths of the height, the closing chord only in the
  // middle third. For a box from y 10 to 100 these are 28..82 and 40..70.
  bool crossed = SelfCrossingIn(s, b.minY + h / 5, b.maxY - h / 5, nullptr, nullptr);
  if (!crossed) {
    STROKEFET chord{};
    chord.points[0] = Pt(s, 0);
    chord.points[1] = Pt(s, 11);
    for (int j = 0; j <= 10 && !crossed; j++) {
      KPOINTB x;
      crossed = SegmentsCross(chord, 0, s, j, &x) && x.y > b.minY + h / 3 && x.y < b.maxY - h / 3;
    }
  }
  // An 8 reverses its sense between top and bottom, so B must differ in sign from T or E. With T =
  // 200, B = -400 goes on to the later tests, while B = 400 gives '0'.
  if (B * T >= 0 && B * E >= 0) return '0';
  if (T < -1999 || T > 1999 || E < -1999 || E > 1999) return '0';
  return B >= -1999 && B <= 1999 && crossed ? '8' : '0';
}

int pair_4_from_0_2(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const StrokeBox b = BoxOf(s);
  const int maxX = RightmostIdx(s, 0, 11), minX = LeftmostIdx(s, 0, 11);
  // This order of extremes also puts the top between points 2 and 10, so the reads at t - 1 and t
  // + 1 below stay inside the stroke.
  if (!(maxX < minX && minX < b.top && b.top < b.bot)) return '0';
  if (X(s, 0) != b.maxX || Y(s, 11) != b.maxY) return '0';
  const int t = b.top;
  const int dxIn = X(s, t) - X(s, t - 1), dxOut = X(s, t + 1) - X(s, t);
  // A vertical step into or out of the top leaves the decision open.
  if (dxIn == 0 || dxOut == 0) return _ucMinModels[0];
  const int in = 100 * (Y(s, t) - Y(s, t - 1)) / dxIn;
  const int out = 100 * (Y(s, t + 1) - Y(s, t)) / dxOut;
  if (abs(in - out) <= 110) return '0';
  STROKEFET chord{};
  chord.points[0] = Pt(s, 0);
  chord.points[1] = Pt(s, minX);
  for (int i = t; i <= 10; i++) {
    KPOINTB x;
    if (!SegmentsCross(s, i, chord, 0, &x)) continue;
    // The first segment after the top that meets the chord settles the answer. In a box 60 wide
    // and 80 high, it must cross at least 12 left of the start and 16 above the end.
    if (X(s, 0) - x.x < b.width() / 5) return '0';
    return Y(s, 11) - x.y >= b.height() / 5 ? '4' : '0';
  }
  return '0';
}

int pair_4_from_9_2_4(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const StrokeBox b = BoxOf(s);
  for (int n = 10; n >= 3; n--) {
    for (int i = 0; i <= 10; i++) {
      const KPOINTB a1 = Pt(s, n), a2 = Pt(s, n + 1), b1 = Pt(fet[1], i), b2 = Pt(fet[1], i + 1);
      // The first stroke must also end well below its start: with a box height of 80, a drop of 41
      // passes and one of 40 does not.
      if (vrkIsCrossing(&a1, &a2, &b1, &b2) && X(s, 11) - X(s, n) > 20 &&
          b.height() < 2 * (Y(s, 11) - Y(s, 0))) {
        return '4';
      }
    }
  }
  return '9';
}

int pair_1_from_9_1(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const StrokeBox b = BoxOf(s);
  const int t = b.top;
  if (t > 1 && t <= 10 && Y(s, 1) < Y(s, 0) && Y(s, 0) < Y(s, 11) && X(s, 0) < X(s, 1)) {
    for (int i = t; i <= 10; i++) {
      KPOINTB p;
      if (!SegmentsCross(s, i, s, 0, &p)) continue;
      uint32_t length = 0, farthest = 0;
      for (int k = 1; k <= i; k++) {
        const int dx = X(s, k) - X(s, k - 1), dy = Y(s, k) - Y(s, k - 1);
        length += vrkSqrtl(static_cast<uint32_t>(dx * dx + dy * dy));
        const int px = X(s, k) - p.x, py = Y(s, k) - p.y;
        const uint32_t d = vrkSqrtl(static_cast<uint32_t>(px * px + py * py));
        if (d > farthest) farthest = d;
      }
      // A line traced out and back is about twice as long as its farthest reach, so only a longer
      // path counts as an open loop: with a reach of 40, a length of 95 gives '9'. Otherwise the
      // gap test below decides.
      if (length > 2 * farthest) return '9';
      break;
    }
  }
  int gap = 0;
  for (int x = b.minX; x < b.maxX; x += 5) {
    STROKEFET line{};
    line.points[0] = KPOINTB{static_cast<uint8_t>(x), 0};
    line.points[1] = KPOINTB{static_cast<uint8_t>(x), 100};
    int found = 0, seg[2] = {0, 0};
    KPOINTB at[2] = {};
    for (int k = 0; k <= 7; k++) {
      KPOINTB p;
      if (!SegmentsCross(s, k, line, 0, &p)) continue;
      // Only two crossings are stored but all are counted, so a line that meets the stroke three
      // times is skipped rather than measured by its first two.
      if (found < 2) {
        seg[found] = k;
        at[found] = p;
      }
      found++;
    }
    if (found != 2) continue;
    if (at[1].y < at[0].y || X(s, seg[0] + 1) <= X(s, seg[0])) {
      const int d = abs(at[1].y - at[0].y);
      if (d > gap) gap = d;
    }
  }
  int dir = 0;
  // A gap of 8 to 13 needs a circular start to give '9'; above 13 the gap is enough alone, and up
  // to 7 the answer is '1'.
  if (gap > 7 && IsCircularTrackB(s.points, 0, 6, &dir, 2)) return '9';
  return gap > 13 ? '9' : '1';
}

// A second check on a 9 already found: its loop must span at least a third of the box width. The
// loop is taken from a self-crossing, or failing that from the shortest opening run that counts as
// circular. For a width of 50 the limit is 16, so a span of 15 gives '1'.
int pair_9_from_1_10(const STROKEFET *fet) {
  if (pair_1_from_9_1(fet) != '9') return '1';
  const STROKEFET &s = fet[0];
  const StrokeBox b = BoxOf(s);
  const int h = b.height();
  int i = 0, j = 0;
  if (SelfCrossingIn(s, b.minY + h / 5, b.maxY - h / 5, &i, &j)) {
    return XRange(s, i + 1, j - 1) < b.width() / 3 ? '1' : '9';
  }
  for (int k = 1; k <= 7; k++) {
    int dir = 0;
    if (!IsCircularTrackB(s.points, 0, k, &dir, 1)) continue;
    const int f = RightmostIdx(s, 1, k);
    return XRange(s, f, k) < b.width() / 3 ? '1' : '9';
  }
  return '1';
}

int pair_4_from_9_1_4(const STROKEFET *fet) {
  const STROKEFET &s = fet[0];
  const StrokeBox b = BoxOf(s);
  const int xe = X(s, 11) < X(s, 0) ? X(s, 0) : X(s, 11);
  bool crossing = false;
  for (int i = 0; i <= 10 && !crossing; i++) {
    for (int j = i + 2; j <= 10 && !crossing; j++) {
      KPOINTB x;
      crossing = SegmentsCross(s, i, s, j, &x) && abs(xe - x.x) > b.width() / 4;
    }
  }
  int c, e;
  // The directions are taken at whichever end of the stroke is higher and point outwards to it, so
  // the stroke may be written from either end.
  if (Y(s, 0) >= Y(s, 11)) {
    c = DirOf(s, 10, 11);
    e = DirOf(s, 9, 10);
  } else {
    c = DirOf(s, 1, 0);
    e = DirOf(s, 2, 1);
  }
  int at = 11, angle = 360;
  GetMinAngle4ManyPtsB(s.points, 1, 10, &at, &angle);
  // Directions wrap at 360, so both limits describe a band around 0: for c, 350 and 10 pass and 25
  // gives '9'. The band for e is narrower.
  if (!crossing || angle >= 100 || (c >= 20 && c <= 340) || (e >= 15 && e <= 345)) return '9';
  return '4';
}

}  // namespace hwr
