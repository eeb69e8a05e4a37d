// Angle and slope tables and the directions between points.
#include <stdlib.h>

#include "hwr/geometry.h"

namespace hwr {

// tan(i) x 100 and cos(i) x 100, truncated; the values are the engine's as
// typed, which differ from the formula where rounding of the source did.
const uint8_t _nTanValue[46] = {0,  1,  3,  5,  6,  8,  10, 12, 14, 15, 17, 19, 21, 23, 24, 26,
                                28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 53, 55, 57, 60,
                                62, 64, 67, 70, 72, 75, 78, 80, 83, 86, 90, 93, 96, 100};
const uint8_t _nCosValue[46] = {100, 99, 99, 99, 99, 99, 99, 99, 99, 98, 98, 98, 97, 97, 97, 96,
                                96,  95, 95, 94, 93, 93, 92, 92, 91, 90, 89, 89, 88, 87, 86, 85,
                                84,  83, 82, 81, 80, 79, 78, 77, 76, 75, 74, 73, 71, 70};
const int8_t _cCos[18] = {100, 99, 98, 96, 93, 90, 86, 81, 76, 70, 64, 57, 49, 42, 34, 25, 17, 8};
// Exclusive upper bounds of the slope bands newGetTanAng searches; entry i stands for 5 * i
// degrees, so the values must stay in rising order.
const int16_t _nTan[18] = {4,   12,  21,  31,  41,  51,  63,  76,  91,
                           109, 130, 157, 193, 244, 323, 470, 855, 1143};

// Folds an angle to its distance from the nearest axis, 0 to 45, the index range of the one-degree
// tables: 60 gives 30 and 200 gives 20. Angles outside 0 to 359 give 0, just as 0 itself does.
int DegToTblIdx(int a) {
  if (a < 0 || a >= 360) return 0;
  if (a < 45) return a;
  if (a < 90) return 90 - a;
  if (a < 135) return a - 90;
  if (a < 180) return 180 - a;
  if (a < 225) return a - 180;
  if (a < 270) return 270 - a;
  if (a < 315) return a - 270;
  return 360 - a;
}

// The slope is measured against the nearer axis, so 30 and 60 degrees both give -57. The sign is
// negative in the first and third quadrants, because y grows downwards. On a bad angle *slope
// stays untouched.
int DegToSlope(int a, int *slope) {
  if (slope == nullptr || a >= 360 || a < 0) return 0;
  int s = _nTanValue[DegToTblIdx(a)];
  if (a < 90 || (a >= 180 && a < 270)) s = -s;
  *slope = s;
  return 1;
}

// Rounds up to the first degree whose table value reaches t: 51 gives 28, as 27 holds 50. Values
// above 100 give 45.
int GetTanAngPrecise(int t) {
  for (int i = 0; i <= 45; i++) {
    if (_nTanValue[i] >= t) return i;
  }
  return 45;
}

// Rounds to steps of five degrees: 100 is first below the bound 109, entry 9, and gives 45. From
// 1143 up the answer is 90.
int newGetTanAng(int32_t t) {
  for (int i = 0; i < 18; i++) {
    if (t < _nTan[i]) return 5 * i;
  }
  return 90;
}

int GetTwoPtAnglePreciseB(const KPOINTB *p, const KPOINTB *q) {
  const int dx = q->x - p->x;
  const int dy = p->y - q->y;
  if (dx == 0 && dy == 0) return 0;
  if (dx == 0) return dy > 0 ? 90 : 270;
  if (dy == 0) return dx > 0 ? 0 : 180;
  const int t = abs(dy * 100 / dx);
  if (t <= 100) {
    const int e = GetTanAngPrecise(t);
    if (dx > 0) return dy > 0 ? e : 360 - e;
    return dy > 0 ? 180 - e : 180 + e;
  }
  // Steeper than 45 degrees, the quotient is inverted to stay within the table and the angle is
  // counted from the vertical: dx 10, dy 20 gives 50, then 27, then 90 - 27 = 63.
  const int e = GetTanAngPrecise(abs(dx * 100 / dy));
  if (dx > 0) return dy > 0 ? 90 - e : 270 + e;
  return dy > 0 ? 90 + e : 270 - e;
}

// The slope quotient is taken wide: a long, nearly vertical segment would
// wrap a 16-bit one.
static int DirectionOf(int dx, int dy) {
  if (dx == 0) {
    if (dy == 0) return 0;
    return dy > 0 ? 90 : 270;
  }
  const int f = newGetTanAng(abs(static_cast<int32_t>(dy) * 100 / dx));
  if (dx >= 0 && dy >= 0) return f;
  if (dx < 0 && dy >= 0) return 180 - f;
  if (dx < 0 && dy < 0) return 180 + f;
  return 360 - f;
}

int newGetTwoPtAngleB(const KPOINTB *p, const KPOINTB *q) {
  // The y difference is reversed, so that upward on the page is 90 degrees.
  return DirectionOf(q->x - p->x, p->y - q->y);
}

int newGetTwoPtAngle(const KPOINT *p, const KPOINT *q) {
  return DirectionOf(q->x - p->x, p->y - q->y);
}

static int TurnOf(int a1, int a2) {
  const int d = a2 - a1;
  if (d > 180) return 360 - d;
  if (d < -180) return d + 360;
  return d;
}

int newGetThreePtAngleB(const KPOINTB *p, const KPOINTB *q, const KPOINTB *r) {
  // A repeated point has no direction; DirectionOf would call it 0 and so report a turn that is
  // not in the ink.
  if ((p->x == q->x && p->y == q->y) || (q->x == r->x && q->y == r->y)) return 0;
  return TurnOf(newGetTwoPtAngleB(p, q), newGetTwoPtAngleB(q, r));
}

int newGetThreePtAngle(const KPOINT *p, const KPOINT *q, const KPOINT *r) {
  if ((p->x == q->x && p->y == q->y) || (q->x == r->x && q->y == r->y)) return 0;
  return TurnOf(newGetTwoPtAngle(p, q), newGetTwoPtAngle(q, r));
}

}  // namespace hwr
