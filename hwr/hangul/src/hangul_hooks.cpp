// Removal of the small hooks at the start and end of a stroke's kept points,
// judged by the lengths and angles of the first or last two pieces.
#include <stdlib.h>

#include "hwr/hangul_angles.h"
#include "hwr/hangul_prep.h"

namespace hwr {

namespace {

// Drops a stroke's first or last kept point when it forms only a small hook. PREP_RemoveHook tests
// the three points at either end of each stroke, then closes the gaps in place, moving points and
// ink indexes together and rebuilding the stroke starts. The angle limits depend on the direction
// of the longer piece, the one that stays.
int Len(const KPOINTB &a, const KPOINTB &b) {
  return abs(a.x - b.x) + abs(a.y - b.y);
}
int Dir(const KPOINTB &a, const KPOINTB &b) {
  return PAIR_TwoPtAngle(&a, &b, 1);
}
bool Rightward(int a) {
  return (a >= 0 && a <= 45) || (a >= 315 && a <= 355);
}

}  // namespace

int PREP_RemoveStartHook(const KPOINTB *p) {
  const int first = Len(p[0], p[1]), second = Len(p[1], p[2]);
  if (second < 2 * first) return 0;
  const int f = Dir(p[1], p[2]), g = Dir(p[0], p[1]);
  const int t = PAIR_ThreePtAngleB(&p[0], &p[1], &p[2]);
  // Every branch that removes the hook also needs this ratio: a first piece of 4 requires a second
  // of at least 10.
  const bool longer = 2 * second >= 5 * first;
  if (Rightward(f)) return longer && (t <= -141 || t > (f >= 15 && f <= 45 ? 175 : 170));
  if (f >= 50 && f <= 190) {
    if (!longer) return 0;
    return f >= 90 ? (t > 160 || t < -145) : t > 175;
  }
  if (f >= 195 && f <= 310) {
    const bool turnsBack = f - g >= 1 && f - g <= 180;
    if (!longer || turnsBack) return longer && t > 140;
    return (8 * first < second && abs(t) > 150) || abs(t) > 170;
  }
  return 0;
}

int PREP_RemoveEndHook(const KPOINTB *q, int strokePoints) {
  const int body = Len(q[0], q[1]), tail = Len(q[1], q[2]);
  if (body < 2 * tail) return 0;
  const int g = Dir(q[0], q[1]);
  const int t = PAIR_ThreePtAngleB(&q[0], &q[1], &q[2]);
  const bool longer = 2 * body >= 5 * tail;
  if (Rightward(g)) {
    if (7 * tail < body && t > 150) return 1;
    return longer && ((strokePoints == 3 && t > 165) || abs(t) > 170);
  }
  if (g >= 195 && g <= 310) {
    // Here a strongly negative angle is enough without the longer ratio; twice the tail's length
    // suffices.
    if (g <= 235 ? t <= -156 : (g >= 240 && t <= -136)) return 1;
    return longer && ((t > 165 && g <= 235) || t > 170);
  }
  if (g >= 50 && g <= 190) return longer && (t > 155 || t < -140);
  return 0;
}

void PREP_RemoveHook(PREPDATA *prep) {
  int out = 0;
  // Receives nStroke + 1 offsets, so nStroke must stay below kMaxInkCStrokes and offsets must fit
  // in int8_t.
  int8_t starts[kMaxInkCStrokes];
  for (int k = 0; k < prep->nStroke; k++) {
    int s = prep->strokeStart[k], e = prep->strokeStart[k + 1];
    starts[k] = static_cast<int8_t>(out);
    if (e - s >= 3) {
      bool startHook = PREP_RemoveStartHook(&prep->points[s]) != 0;
      if (startHook) s++;
      // A three-point stroke that lost its start has only two points left, too few for the end
      // test. No stroke of three or more points therefore drops below two.
      if (!(startHook && e - s < 3) && PREP_RemoveEndHook(&prep->points[e - 3], e - s)) e--;
    }
    for (int i = s; i < e; i++, out++) {
      // out never runs ahead of i, so no unread point is overwritten.
      prep->points[out] = prep->points[i];
      prep->inkIndex[out] = prep->inkIndex[i];
    }
  }
  starts[prep->nStroke] = static_cast<int8_t>(out);
  for (int k = 0; k <= prep->nStroke; k++) prep->strokeStart[k] = starts[k];
  prep->nPoint = static_cast<uint8_t>(out);
}

}  // namespace hwr
