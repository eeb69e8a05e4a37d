// Field-magnitude tracking: between calibrations, filters the calibrated
// field's magnitude error into E (which sets the quality) and keeps a small
// fine offset while the magnitude stays outside 16384 +/- 15 %.
#include <stdlib.h>

#include "rsk_internal.h"

namespace {

// Checks the averaged calibration against a reference sample, one small step per rsk_track_step
// call, with the vector and magnitude kept in g_rsk between calls. Steps 1 to 3 measure the
// calibrated magnitude and filter its error. If it is out of the window, steps 4 and 5 measure
// again with the fine offset applied, and if that is not enough, steps 6 to 10 extend the offset.
constexpr uint32_t kRefMoveSq = 0x10000;
constexpr uint16_t kWindowLo = 13926;
constexpr uint16_t kWindowHi = 18842;
constexpr uint32_t kErrCap = 2512;

bool in_window(uint16_t g) {
  return g >= kWindowLo && g <= kWindowHi;
}

void filter_error(uint16_t g) {
  uint32_t err = static_cast<uint32_t>(abs(static_cast<int32_t>(g) - 16384));
  // The limit is half the nominal 16384, the point where rsk_h6_get_quality bottoms out at 10.
  if (err > 8192) err = 8192;
  uint32_t &E = g_rsk.err_acc;
  if (err > E)
    E = E - (E >> 5) + ((err << 16) >> 5);
  else
    E = E - (E >> 6) + ((err << 16) >> 6);
}

}  // namespace

void rsk_track_reset(bool cap) {
  for (auto &f : g_rsk.fine) f = 0;
  g_rsk.fine_mag = 0;
  g_rsk.track_step = 0;
  // An error at the cap gives a quality of 90 * (8192 - 2512) / 7864 + 10 = 75.
  if (cap && (g_rsk.err_acc >> 16) > kErrCap) g_rsk.err_acc = kErrCap << 16;
}

void rsk_track_step() {
  int16_t *w = g_rsk.track_w;
  switch (g_rsk.track_step) {
    case 1:
      rsk_normalise3(w, g_rsk.track_ref, g_rsk.block.current);
      g_rsk.track_step = 2;
      return;
    case 2:
      g_rsk.track_g = rsk_magnitude(w);
      g_rsk.track_step = 3;
      return;
    case 3:
      filter_error(g_rsk.track_g);
      if (in_window(g_rsk.track_g))
        rsk_track_reset(false);  // the calibration alone is good
      else
        g_rsk.track_step = 4;
      return;
    case 4:
      rsk_vec_sub(w, w, g_rsk.fine);
      g_rsk.track_step = 5;
      return;
    case 5:
      g_rsk.track_g = rsk_magnitude(w);
      g_rsk.track_step = in_window(g_rsk.track_g) ? 0 : 6;
      return;
    case 6:
      // A zero vector has no radial excess to move by.
      if (g_rsk.track_g == 0) {
        g_rsk.track_step = 0;
        return;
      }
      // This is 1 - 16384 / g in Q16: g = 20480 gives 65536 - 52428 = 13108, which scales w down
      // to its excess of about 4096. Below g = 10923 it saturates at -32768, limiting the
      // correction to half of w.
      g_rsk.track_k = rsk_sat16(65536 - static_cast<int32_t>(0x40000000u / g_rsk.track_g));
      g_rsk.track_step = 7;
      return;
    case 7:
    case 8:
    case 9: {
      int c = g_rsk.track_step - 7;
      w[c] = static_cast<int16_t>((static_cast<int32_t>(w[c]) * g_rsk.track_k) >> 16);
      ++g_rsk.track_step;
      return;
    }
    case 10:
      rsk_vec_add(g_rsk.fine, g_rsk.fine, w);
      g_rsk.fine_mag = rsk_magnitude(g_rsk.fine);
      g_rsk.track_step = 0;
      return;
    default:
      if (g_rsk.block.count == 0) {
        rsk_track_reset(true);
        return;
      }
      if (g_rsk.noise != 0) return;
      // Only a move of more than 256 counts starts a new round, so a resting device is not
      // measured repeatedly.
      if (rsk_dist3_sq(g_rsk.cur, g_rsk.track_ref) <= kRefMoveSq) return;
      for (int c = 0; c < 3; ++c) g_rsk.track_ref[c] = g_rsk.cur[c];
      g_rsk.track_step = 1;
      return;
  }
}
