// Saturating 16/32-bit vector arithmetic and the calibration maps.
#include <stdlib.h>

#include "rsk_internal.h"

// Does the integer arithmetic the modules share, widening 16-bit inputs first and saturating
// results that could leave their type. Normalising maps raw counts into a frame where the fitted
// radius is 16384, and the octant functions judge samples in that frame. No state is kept here.
int16_t rsk_sat16(int32_t v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

// Bit by bit from the top: 16 steps give the floor of the root.
uint16_t rsk_isqrt(uint32_t v) {
  uint32_t root = 0;
  for (int i = 15; i >= 0; --i) {
    uint32_t t = root | (1u << i);
    if (t * t <= v) root = t;
  }
  return static_cast<uint16_t>(root);
}

uint16_t rsk_magnitude(const int16_t v[3]) {
  uint32_t sum = 0;
  for (int c = 0; c < 3; ++c) {
    // Widening before abs keeps -32768 valid; three squares of 32768 sum to 3221225472, which
    // still fits 32 bits.
    uint32_t a = static_cast<uint32_t>(abs(static_cast<int32_t>(v[c])));
    sum += a * a;
  }
  return rsk_isqrt(sum);
}

uint32_t rsk_dist3_sq(const int16_t a[3], const int16_t b[3]) {
  uint64_t sum = 0;
  for (int c = 0; c < 3; ++c) {
    uint64_t d = static_cast<uint64_t>(abs(static_cast<int32_t>(a[c]) - b[c]));
    sum += d * d;
  }
  // Opposite corners reach 3 * 65535^2, beyond 32 bits, hence the 64-bit sum and the cap.
  return sum > 0xffffffffu ? 0xffffffffu : static_cast<uint32_t>(sum);
}

void rsk_vec_sub(int16_t out[3], const int16_t a[3], const int16_t b[3]) {
  for (int c = 0; c < 3; ++c) out[c] = rsk_sat16(static_cast<int32_t>(a[c]) - b[c]);
}

void rsk_vec_add(int16_t out[3], const int16_t a[3], const int16_t b[3]) {
  for (int c = 0; c < 3; ++c) out[c] = rsk_sat16(static_cast<int32_t>(a[c]) + b[c]);
}

// Points on the fitted sphere map to magnitude 16384.
int16_t rsk_normalise(int16_t v, const RskAxisCal &cal) {
  // An axis without spread has scale 0 and would divide by zero. With scale 2000 and offset 100, v
  // = 1100 gives 1000 * 16384 / 2000 = 8192.
  if (cal.scale == 0) return 0;
  int32_t d = static_cast<int32_t>(v) - cal.offset;
  return rsk_sat16(d * 16384 / static_cast<int32_t>(cal.scale));
}

int16_t rsk_denormalise(int16_t n, const RskAxisCal &cal) {
  int32_t p = static_cast<int32_t>(n) * static_cast<int32_t>(cal.scale);
  return rsk_sat16((p >> 14) + cal.offset);
}

void rsk_normalise3(int16_t out[3], const int16_t v[3], const RskCal &cal) {
  for (int c = 0; c < 3; ++c) out[c] = rsk_normalise(v[c], cal.axis[c]);
}

void rsk_denormalise3(int16_t out[3], const int16_t n[3], const RskCal &cal) {
  for (int c = 0; c < 3; ++c) out[c] = rsk_denormalise(n[c], cal.axis[c]);
}

RskAxisCal rsk_cal_from_extremes(int16_t min, int16_t max) {
  RskAxisCal a;
  // min -1000 and max 3000 give scale 2000 and offset 1500 - 500 = 1000. The start values 32767
  // and -32768 wrap to a difference of 1, so scale 0.
  a.scale = static_cast<uint16_t>(static_cast<uint16_t>(max - min) >> 1);
  a.offset = static_cast<int16_t>((max >> 1) + (min >> 1));
  return a;
}

uint32_t rsk_octant_score(const int16_t n[3]) {
  uint32_t sq[3], off[3];
  for (int c = 0; c < 3; ++c) {
    int32_t a = abs(static_cast<int32_t>(n[c]));
    sq[c] = static_cast<uint32_t>(a * a);
    int32_t d = a - 16384;
    off[c] = static_cast<uint32_t>(d * d);
  }
  // Squared distances to the nearest axis points of the sphere. The smallest is the score, so
  // (16384, 0, 0) gets 0 and samples in mid-octant score high.
  uint32_t to_y = sq[0] + off[1] + sq[2];
  uint32_t to_x = off[0] + sq[1] + sq[2];
  uint32_t to_z = sq[0] + sq[1] + off[2];
  uint32_t m = to_y < to_x ? to_y : to_x;
  return m < to_z ? m : to_z;
}

// Opposite octants add up to 7 when no component is 0: signs + - + give 2, - + - give 5.
int rsk_octant(const int16_t n[3]) {
  return 4 * (n[0] < 0) + 2 * (n[1] < 0) + (n[2] < 0);
}

uint16_t rsk_smallest_scale(const RskCal &cal) {
  uint16_t m = cal.axis[0].scale;
  for (int c = 1; c < 3; ++c)
    if (cal.axis[c].scale < m) m = cal.axis[c].scale;
  return m;
}

RskCal rsk_reset_cal() {
  RskCal r;
  for (auto &a : r.axis) a = RskAxisCal{0x7fff, 0};
  return r;
}
