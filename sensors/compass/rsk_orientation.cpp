// Tilt-compensated heading with pitch and roll.
#include "rsk_internal.h"

namespace {

// Computes roll and pitch from the acceleration, turns the calibrated field by them into the
// horizontal plane, and takes the heading from the two horizontal parts. It reads the active
// calibration and the fine offset from g_rsk but changes neither.
int32_t m2(int32_t a, int32_t b) {
  return (a * b) >> 2;
}
int16_t q15mul(int32_t a, int32_t b) {
  return static_cast<int16_t>((a * b) >> 15);
}

}  // namespace

extern "C" void rsk_h6_get_orientation(int16_t out[3], int16_t ax, int16_t ay, int16_t az,
                                       uint16_t mx, uint16_t my, uint16_t mz) {
  RskCal cal;
  rsk_active_calibration(&cal);
  int16_t m[3] = {static_cast<int16_t>(mx - 32768), static_cast<int16_t>(my - 32768),
                  static_cast<int16_t>(mz - 32768)};
  int16_t n[3];
  rsk_normalise3(n, m, cal);
  rsk_vec_sub(n, n, g_rsk.fine);

  int16_t tx = ax, ty = ay;
  // With ax = ay = 0 the tilt stays 0, so an all-zero acceleration never reaches the division.
  if (ax != 0 || ay != 0) {
    int16_t a[3] = {ax, ay, az};
    int32_t h = rsk_magnitude(a);
    tx = rsk_sat16(static_cast<int32_t>(ax) * 32768 / h);
    ty = rsk_sat16(static_cast<int32_t>(ay) * 32768 / h);
  }
  int16_t P = static_cast<int16_t>(-rsk_asin(tx));
  int16_t R =
      az < 0 ? static_cast<int16_t>(rsk_asin(ty) - 0x8000) : static_cast<int16_t>(-rsk_asin(ty));
  int16_t cp = rsk_cos(static_cast<uint16_t>(P));
  int16_t cr = rsk_cos(static_cast<uint16_t>(R));

  // The shift in m2 keeps each term within 2^28, so three of them add up without overflow.
  int32_t X = m2(n[0], cp) - m2(n[1], q15mul(tx, ty)) - m2(n[2], q15mul(tx, cr));
  int32_t Y = m2(n[2], ty) - m2(n[1], cr);
  // Halving X and Y together keeps their ratio and so the angle. Within 65535, one more halving
  // fits 16 bits.
  while (X < -65535 || X > 65535 || Y < -65535 || Y > 65535) {
    X >>= 1;
    Y >>= 1;
  }
  if (X < -32768 || X > 32767 || Y < -32768 || Y > 32767) {
    X >>= 1;
    Y >>= 1;
  }
  out[0] = R;
  out[1] = P;
  out[2] = rsk_atan2(static_cast<int16_t>(Y), static_cast<int16_t>(X));
}
