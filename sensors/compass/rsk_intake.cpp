// Sample collection for the estimator: running extremes, the six axis-extreme
// samples with the coarse calibration they give, and the eight octant samples.
#include "rsk_internal.h"

namespace {

// Feeds the fit: rsk_sample_intake files an accepted sample as an axis extreme or else as an
// octant candidate, and rsk_estimator_step does one small piece of work per call. A new extreme
// changes the coarse calibration, so the octant scores made with it are redone, one slot per step,
// before octant samples are taken again or rsk_fit_step runs. All state lives in g_rsk, and the
// resets clear it at three depths: the fit, the samples, or the whole calibration.
constexpr uint32_t kMaxStepSq = 0x90000;  // a step of 768 counts
constexpr uint16_t kMinHalfRange = 768;
constexpr uint16_t kMinOutwardMove = 256;
constexpr uint16_t kStaleMs = 7999;

// Slots 8..13 hold the samples of smallest and largest x, y, z.
bool track_extremes(const int16_t s[3]) {
  RskSlot *ext = &g_rsk.slot[8];
  if (!ext[0].valid) {
    for (int i = 0; i < 6; ++i) {
      for (int c = 0; c < 3; ++c) ext[i].v[c] = s[c];
      ext[i].valid = true;
    }
    return true;
  }
  // One sample can replace several slots, and its whole vector is kept, not only the extreme
  // component.
  bool changed = false;
  for (int c = 0; c < 3; ++c) {
    RskSlot &lo = ext[2 * c], &hi = ext[2 * c + 1];
    if (s[c] < lo.v[c]) {
      for (int k = 0; k < 3; ++k) lo.v[k] = s[k];
      changed = true;
    }
    if (s[c] > hi.v[c]) {
      for (int k = 0; k < 3; ++k) hi.v[k] = s[k];
      changed = true;
    }
  }
  return changed;
}

void extremes_now(uint16_t out[6]) {
  for (int i = 0; i < 6; ++i) out[i] = static_cast<uint16_t>(g_rsk.slot[8 + i].v[i / 2]);
}

void store_extremes(const uint16_t e[6]) {
  for (int i = 0; i < 6; ++i) g_rsk.stored_ext[i] = e[i];
  g_rsk.stored_ext_time = g_rsk.now;
}

void coarse_update() {
  g_rsk.rescore = 0;
  g_rsk.new_data = true;
  for (int c = 0; c < 3; ++c)
    g_rsk.coarse.axis[c] =
        rsk_cal_from_extremes(g_rsk.slot[8 + 2 * c].v[c], g_rsk.slot[9 + 2 * c].v[c]);
  uint16_t e[6];
  extremes_now(e);
  if (!g_rsk.coarse_valid) {
    // The coarse calibration counts as valid only once all three axes reach this half-range.
    if (rsk_smallest_scale(g_rsk.coarse) < kMinHalfRange) return;
    g_rsk.coarse_valid = true;
    store_extremes(e);
    return;
  }
  // Minima move outward downwards, maxima upwards; inward moves wrap large.
  bool moved = false;
  // Moves are measured from the stored set, so small ones add up: a minimum leaving -1000 in steps
  // of 100 triggers at the third, 300 >= 256. Storing also restarts the stale timer.
  for (int i = 0; i < 6; ++i) {
    uint16_t d = (i & 1) ? static_cast<uint16_t>(e[i] - g_rsk.stored_ext[i])
                         : static_cast<uint16_t>(g_rsk.stored_ext[i] - e[i]);
    if (d >= kMinOutwardMove) moved = true;
  }
  if (moved) store_extremes(e);
}

void track_octant(const int16_t s[3]) {
  int16_t n[3];
  rsk_normalise3(n, s, g_rsk.coarse);
  RskSlot &slot = g_rsk.slot[rsk_octant(n)];
  uint32_t score = rsk_octant_score(n);
  if (score <= slot.score) return;
  for (int c = 0; c < 3; ++c) slot.v[c] = s[c];
  slot.valid = true;
  slot.score = score;
  g_rsk.new_data = true;
}

}  // namespace

void rsk_sample_intake() {
  if (!g_rsk.auto_cal) return;
  if (rsk_last_step_sq() > kMaxStepSq) return;  // also the unknown step
  const int16_t *s = g_rsk.cur;
  // Once a solution is averaged in, rsk_active_calibration no longer reads these extremes.
  if (g_rsk.block.count == 0) {
    for (int c = 0; c < 3; ++c) {
      if (s[c] < g_rsk.run_min[c]) g_rsk.run_min[c] = s[c];
      if (s[c] > g_rsk.run_max[c]) g_rsk.run_max[c] = s[c];
    }
  }
  if (track_extremes(s)) {
    coarse_update();
    return;
  }
  if (g_rsk.rescore > 7) track_octant(s);
}

int rsk_estimator_step() {
  if (!g_rsk.auto_cal || !g_rsk.coarse_valid) return 0;
  // The unsigned difference survives the clock's wrap: now 100 against stored 65000 is 636 ms.
  if (static_cast<uint16_t>(g_rsk.now - g_rsk.stored_ext_time) > kStaleMs) {
    rsk_samples_reset();
    return 0;
  }
  if (g_rsk.rescore <= 7) {
    int i = g_rsk.rescore++;
    RskSlot &slot = g_rsk.slot[i];
    if (slot.valid) {
      int16_t n[3];
      rsk_normalise3(n, slot.v, g_rsk.coarse);
      // A sample that the new coarse calibration puts in another octant scores 0, so the next
      // sample with a positive score replaces it.
      slot.score = rsk_octant(n) == i ? rsk_octant_score(n) : 0;
    }
    return 1;
  }
  return rsk_fit_step();
}

void rsk_fit_reset() {
  g_rsk.fit_state = 0;
  g_rsk.stats.state = 0;
  g_rsk.cf.state = 0;
  g_rsk.new_data = false;
}

void rsk_samples_reset() {
  for (auto &s : g_rsk.slot) {
    s.valid = false;
    s.score = 0;
  }
  g_rsk.coarse_valid = false;
  g_rsk.coarse = rsk_reset_cal();
  g_rsk.rescore = kRskRescoreIdle;
  rsk_fit_reset();
}

void rsk_full_reset() {
  g_rsk.block.count = 0;
  for (int c = 0; c < 3; ++c) {
    // Inverted start values let the first accepted sample set both ends.
    g_rsk.run_min[c] = 32767;
    g_rsk.run_max[c] = -32768;
  }
  g_rsk.block.current = rsk_reset_cal();
  g_rsk.block.last = rsk_reset_cal();
  rsk_held_reset();
  rsk_samples_reset();
  rsk_writeback_start();
  rsk_track_reset(true);
}

void rsk_active_calibration(RskCal *out) {
  if (g_rsk.block.count != 0) {
    *out = g_rsk.block.current;
    return;
  }
  for (int c = 0; c < 3; ++c)
    out->axis[c] = rsk_cal_from_extremes(g_rsk.run_min[c], g_rsk.run_max[c]);
}

int rsk_opposite_pairs() {
  int k = 0;
  for (int i = 0; i < 4; ++i)
    if (g_rsk.slot[i].score > 256 && g_rsk.slot[7 - i].score > 256) ++k;
  return k;
}
