// Float to fixed-point conversions of the daemon. Every conversion clamps
// before it converts, so no value wraps and no NaN reaches an integer.
#include <math.h>
#include <stdint.h>

#include "ecs_daemon.h"

extern "C" int16_t ecs_g_to_q15(float g) {
  if (isnan(g)) return 0;
  if (g >= 1.0f) return 32767;
  if (g <= -1.0f) return -32768;
  return static_cast<int16_t>(g * 32768.0f);
}

// 0 gauss is 32768 and one gauss 4096 units; the field is clamped to what 16
// bits hold (-8 to just under +8 gauss) instead of wrapping.
extern "C" uint16_t ecs_gauss_to_mag16(float gauss) {
  if (isnan(gauss)) gauss = 0.0f;
  float t = gauss * 512.0f + 4096.0f;
  if (t < 0.0f) t = 0.0f;
  if (t > 8191.0f) t = 8191.0f;
  return static_cast<uint16_t>(static_cast<unsigned>(t) * 8u);
}

extern "C" void ecs_make_lib_sample(EcsLibSample *out, float ax, float ay, float az, float mx,
                                    float my, float mz) {
  out->acc[0] = ecs_g_to_q15(ax);
  out->acc[1] = ecs_g_to_q15(ay);
  out->acc[2] = ecs_g_to_q15(az);
  out->mag[0] = ecs_gauss_to_mag16(mx);
  out->mag[1] = ecs_gauss_to_mag16(my);
  out->mag[2] = ecs_gauss_to_mag16(mz);
}

extern "C" int32_t ecs_report_word(float v) {
  if (isnan(v)) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

extern "C" int ecs_accuracy(int quality) {
  if (quality <= 25) return 0;
  if (quality <= 50) return 1;
  if (quality <= 85) return 2;
  return 3;
}

extern "C" int ecs_shift_count(int v) {
  if (v <= 0) return 0;
  int last = 0;
  for (int n = 1; n < 32; ++n) {
    if ((static_cast<int64_t>(v) << n) > 0x8000) break;
    last = n;
  }
  return last;
}

extern "C" int ecs_range_to_q15(int v, int centre, int half) {
  int64_t hi = static_cast<int64_t>(centre) + half;
  int64_t lo = static_cast<int64_t>(centre) - half;
  if (v >= hi) return 32767;
  if (v > lo)
    return static_cast<int>((static_cast<int64_t>(v - static_cast<int64_t>(centre)) * 32768) /
                            half);
  return -32768;
}
