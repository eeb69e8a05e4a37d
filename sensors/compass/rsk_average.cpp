// Averaging of accepted fits into the calibration. A solution joins the
// average only when it agrees with it; before there is an average, the first
// solutions must agree among themselves. A disagreeing solution is counted
// and held, not averaged; disagreeing solutions that agree among themselves,
// enough of them in a row, start the average over (the handset's hard iron
// changed, for instance a case with a magnet).
#include <stdlib.h>
#include <string.h>

#include "rsk_internal.h"

namespace {

// Chosen on a simulated handset (45 uT at 60 degrees inclination, hard iron
// of a few hundred counts, sensor noise up to 1.5 counts, many seeds): good
// solutions of this fit lie within about 1/32 of the radius of each other in
// their centres and within a tenth in their radii; a group of three such is
// rarely an outlier group, and three are found within a few dozen solutions.
constexpr uint32_t kOffsetBoundQ8 = 8;  // 1/32 of the radius
constexpr uint32_t kScaleBoundQ8 = 26;  // about 10 % of the radius
constexpr int kAgreeingToStart = 3;

int32_t bound_of(uint16_t scale, uint32_t q8) {
  return static_cast<int32_t>((static_cast<uint32_t>(scale) * q8) >> 8);
}

// Per axis, the solution's centre and radius both lie near the reference's,
// in proportion to the reference's radius.
bool agrees(const RskCal &s, const RskCal &ref) {
  for (int c = 0; c < 3; ++c) {
    const RskAxisCal &a = s.axis[c], &r = ref.axis[c];
    if (abs(static_cast<int32_t>(a.offset) - r.offset) > bound_of(r.scale, kOffsetBoundQ8))
      return false;
    if (abs(static_cast<int32_t>(a.scale) - r.scale) > bound_of(r.scale, kScaleBoundQ8))
      return false;
  }
  return true;
}

int32_t rounded_div(int32_t sum, int32_t n) {
  return sum >= 0 ? (sum + n / 2) / n : -((-sum + n / 2) / n);
}

// The mean of the held solutions marked in `in`.
RskCal mean_of(const bool in[kRskHeldMax]) {
  const RskHeld &h = g_rsk.held;
  int32_t scale[3] = {}, offset[3] = {}, n = 0;
  for (int i = 0; i < h.n; ++i) {
    if (!in[i]) continue;
    ++n;
    for (int c = 0; c < 3; ++c) {
      scale[c] += h.sol[i].axis[c].scale;
      offset[c] += h.sol[i].axis[c].offset;
    }
  }
  RskCal m;
  for (int c = 0; c < 3; ++c) {
    m.axis[c].scale = static_cast<uint16_t>(rounded_div(scale[c], n));
    m.axis[c].offset = static_cast<int16_t>(rounded_div(offset[c], n));
  }
  return m;
}

// The newest held solution with those that agree with it, less any that
// then disagree with the group's mean; the group's size.
int agreeing_group(RskCal *mean) {
  const RskHeld &h = g_rsk.held;
  bool in[kRskHeldMax] = {};
  for (int i = 0; i < h.n; ++i) in[i] = i == 0 || agrees(h.sol[i], h.sol[0]);
  RskCal m = mean_of(in);
  int n = 0;
  for (int i = 0; i < h.n; ++i) {
    in[i] = in[i] && agrees(h.sol[i], m);
    n += in[i];
  }
  if (n == 0) return 0;
  *mean = mean_of(in);
  return n;
}

void hold(const RskCal &s) {
  RskHeld &h = g_rsk.held;
  int keep = h.n < kRskHeldMax ? h.n : kRskHeldMax - 1;
  memmove(&h.sol[1], &h.sol[0], sizeof(RskCal) * static_cast<size_t>(keep));
  h.sol[0] = s;
  h.n = static_cast<uint8_t>(keep + 1);
}

// The running average: weight 1/n, n at most 16.
void average_in(const RskCal &s) {
  RskBlock &b = g_rsk.block;
  if (b.count <= 15) ++b.count;
  int32_t n = b.count;
  for (int c = 0; c < 3; ++c) {
    RskAxisCal &cur = b.current.axis[c];
    const RskAxisCal &sa = s.axis[c];
    cur.scale = static_cast<uint16_t>(cur.scale + sa.scale / n - cur.scale / n);
    cur.offset = static_cast<int16_t>(cur.offset + sa.offset / n - cur.offset / n);
  }
}

// A new calibration stands: it is written back, and the next solution is
// fitted on fresh samples.
void calibration_changed(const RskCal &s) {
  g_rsk.block.last = s;
  rsk_writeback_start();
  rsk_samples_reset();
  rsk_track_reset(true);
}

}  // namespace

void rsk_held_reset() {
  g_rsk.held.n = 0;
}

void rsk_accept_solution(const RskCal &s) {
  RskBlock &b = g_rsk.block;
  if (b.count != 0 && agrees(s, b.current)) {
    rsk_held_reset();
    average_in(s);
    calibration_changed(s);
    return;
  }
  hold(s);
  RskCal mean;
  int n = agreeing_group(&mean);
  if (b.count != 0 || (n == 1 && g_rsk.held.n > 1)) ++g_rsk.disagreeing;
  if (n >= kAgreeingToStart) {
    if (b.count != 0) ++g_rsk.restarts;
    b.current = mean;
    b.count = static_cast<uint8_t>(n);
    rsk_held_reset();
    calibration_changed(s);
    return;
  }
  // Held: the same samples would give the same solution again.
  rsk_samples_reset();
}
