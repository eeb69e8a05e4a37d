// CORDIC trigonometry on 16-bit angles (65536 = 360 degrees) and Q15 values.
// The arctangent table is in units of 131072 = 360 degrees.
#include <stdlib.h>

#include "rsk_internal.h"

namespace {

// Turns angles into sines and cosines, and ratios back into angles, by rotating a vector through
// the shrinking table angles with shifts and adds. The sine rotates until the remaining angle is
// used up, the arcsine until the height meets its target, and the arctangent until the height is
// zero. Angle results are halved from table units to 16-bit units and wrap modulo 65536.
const uint16_t kAtan[15] = {16384, 9672, 5110, 2594, 1302, 652, 326, 163, 81, 41, 20, 10, 5, 3, 1};
// cos(atan(2^-i)) in Q16.
const uint16_t kGain[8] = {46341, 58617, 63579, 65030, 65408, 65504, 65528, 65534};

// Rounding arithmetic shift of a 16-bit value.
int16_t rshift(int16_t v, int n) {
  if (n == 0) return v;
  int s = n - 1 > 31 ? 31 : n - 1;
  return static_cast<int16_t>(((static_cast<int32_t>(v) >> s) + 1) >> 1);
}

int16_t gain(int16_t v, int i) {
  int32_t a = abs(static_cast<int32_t>(v));
  int32_t g = static_cast<int32_t>((static_cast<uint32_t>(a) * kGain[i] + 0x8000u) >> 16);
  return static_cast<int16_t>(v < 0 ? -g : g);
}

int16_t s16(int32_t v) {
  return static_cast<int16_t>(static_cast<uint16_t>(v));
}

}  // namespace

int16_t rsk_sin(uint16_t angle) {
  int16_t x = 19898;  // the rotation gain in Q15
  // Bits 15 and 14 pick the quadrant by negating the start vector or standing it upright, which
  // leaves b below 90 degrees.
  if (angle & 0x8000) x = -x;
  int32_t b = (angle & 0x3fff) * 2;
  int16_t u = x, v = 0;
  if (angle & 0x4000) {
    u = 0;
    v = x;
  }
  for (int i = 0; i < 15; ++i) {
    int16_t du = rshift(v, i), dv = rshift(u, i);
    if (b < 0) {
      u = s16(u + du);
      v = s16(v - dv);
      b += kAtan[i];
    } else {
      u = s16(u - du);
      v = s16(v + dv);
      b -= kAtan[i];
    }
  }
  return v;
}

int16_t rsk_cos(uint16_t angle) {
  return rsk_sin(static_cast<uint16_t>(angle + 0x4000));
}

int16_t rsk_asin(int16_t s) {
  if (s == -32768) return -0x4000;
  int32_t t = abs(static_cast<int32_t>(s));
  // Target and vector are both scaled by 3/4, giving a length of 24576; at full length the first
  // 45-degree turn could bring y to about 35172, beyond 16 bits.
  int32_t target = t - (t >> 2);
  int16_t x = 24504, y = 1875;
  int32_t a = -1593;
  for (int i = 0; i < 15; ++i) {
    int16_t p = rshift(y, i), q = rshift(x, i);
    if (y < target) {
      a -= kAtan[i];
      x = s16(x - p);
      y = s16(y + q);
    } else {
      a += kAtan[i];
      x = s16(x + p);
      y = s16(y - q);
    }
    if (i <= 7) {
      x = gain(x, i);
      y = gain(y, i);
    }
  }
  int32_t r = a > 0 ? (a + 1) >> 1 : a >> 1;
  return s16(s < 0 ? r : -r);
}

int16_t rsk_acos(int16_t s) {
  return s16(0x4000 - rsk_asin(s));
}

int16_t rsk_atan2(int16_t y, int16_t x) {
  if (y == 0) return x >= 0 ? 0 : -0x8000;
  if (x == 0) return y < 0 ? -0x4000 : 0x4000;
  // 32768 has bit 0x4000 clear, so without this clamp the doubling loop below could pass its stop.
  int32_t xx = x == -32768 ? -32767 : x;
  int32_t yy = y == -32768 ? -32767 : y;
  int32_t c = 0;
  if (xx < 0) {
    xx = -xx;
    yy = -yy;
    c = 0x8000;
  }
  if (yy < 0) {
    c -= 0x4000;
    int32_t t = xx;
    xx = -yy;
    yy = t;
  }
  while (!(xx & 0x4000) && !(yy & 0x4000)) {
    xx *= 2;
    yy *= 2;
  }
  // The rotations stretch the vector about 1.647 times: 14000 on both axes grows to about 32600,
  // which still fits.
  do {
    xx -= xx >> 2;
    yy -= yy >> 2;
  } while (xx > 14000 || yy > 14000);
  int16_t X = static_cast<int16_t>(xx), Y = static_cast<int16_t>(yy);
  int32_t e = 0;
  for (int i = 0; i < 15 && Y != 0; ++i) {
    int16_t p = rshift(Y, i), q = rshift(X, i);
    if (Y < 0) {
      X = s16(X - p);
      e -= kAtan[i];
      Y = s16(Y + q);
    } else {
      X = s16(X + p);
      e += kAtan[i];
      Y = s16(Y - q);
    }
  }
  return s16(c + static_cast<uint16_t>(e + 1) / 2);
}
