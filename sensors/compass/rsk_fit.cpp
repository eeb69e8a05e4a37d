// The sphere fit: a statistics pass over the working set, coarse and fine
// growth of the trial radii, the centre fit and the acceptance of a fit.
// Every call does one bounded step.
#include <stdlib.h>

#include "rsk_internal.h"

namespace {

// Fits a centre and three axis radii to the current sample and the valid slots, as a resumable
// state machine whose progress lives in g_rsk. Each rsk_fit_step call first advances a running
// statistics pass, then a running centre fit, and moves fit_state only when both are idle; it
// returns 0 when there is nothing to do. States 1 to 6 alternate radius growth and centre fitting
// until the centre settles, 7 to 9 grow the radii finely, 10 refines, and 11 judges the result and
// hands it on. Normalised samples are measured against a nominal magnitude of 16384.
constexpr int kMaxOuter = 50;
constexpr int kMaxGrowth = 100;
constexpr int kMaxCentreIterations = 50;
constexpr uint32_t kCentreMovedSq = 24;
constexpr uint32_t kCentreFitMovedSq = 4;

uint16_t add_sat_u16(uint32_t a, uint32_t b) {
  uint32_t s = a + b;
  return static_cast<uint16_t>(s > 0xffff ? 0xffff : s);
}

void trial_from_centre() {
  g_rsk.trial = g_rsk.coarse;
  for (int c = 0; c < 3; ++c) {
    RskAxisCal &a = g_rsk.trial.axis[c];
    uint32_t d = static_cast<uint32_t>(abs(static_cast<int32_t>(g_rsk.fit_centre[c]) - a.offset));
    // Widening by the centre's shift keeps the coarse range covered: scale 1000 at offset 50
    // becomes 1030 when the centre moves to 80.
    a.scale = add_sat_u16(a.scale, d);
    a.offset = g_rsk.fit_centre[c];
  }
}

// Adds |(a x v.c) >> 14| to every trial scale, v the entry of largest size.
void grow_by(int32_t a) {
  const int16_t *v = g_rsk.work[g_rsk.stats.max_index];
  for (int c = 0; c < 3; ++c) {
    // Axes grow in proportion to the farthest entry's direction: with a = 512, a component of
    // 16384 adds 512 and one of 8192 adds 256.
    int32_t g = (a * v[c]) >> 14;
    g_rsk.trial.axis[c].scale =
        add_sat_u16(g_rsk.trial.axis[c].scale, static_cast<uint32_t>(abs(g)));
  }
}

uint16_t max_magnitude() {
  return g_rsk.work_mag[g_rsk.stats.max_index];
}
uint16_t min_magnitude() {
  return g_rsk.work_mag[g_rsk.stats.min_index];
}

// Clamps the fit centre to the coarse offset -/+ (coarse scale + 512).
void clamp_fit_centre() {
  for (int c = 0; c < 3; ++c) {
    const RskAxisCal &a = g_rsk.coarse.axis[c];
    // Offset 100 with scale 1000 allows -1412 to 1612; saturation keeps both bounds within 16
    // bits.
    int32_t lo = rsk_sat16(static_cast<int32_t>(a.offset) - (a.scale + 512));
    int32_t hi = rsk_sat16(static_cast<int32_t>(a.offset) + (a.scale + 512));
    int32_t v = g_rsk.fit_centre[c];
    g_rsk.fit_centre[c] = static_cast<int16_t>(v < lo ? lo : (v > hi ? hi : v));
  }
}

// One centre-fit iteration's per-axis update: mean - mean distance x mean unit.
int16_t centre_axis(int c) {
  RskCentreFit &f = g_rsk.cf;
  int32_t n = g_rsk.work_count;
  int32_t R = static_cast<int32_t>(f.dist_sum / static_cast<uint32_t>(n));
  // The sums hold unit components times 65536; halving gives Q15, which the shift by 15 below
  // removes. A mean component of one half and R = 16000 move the centre by 8000.
  int32_t u = (f.unit[c] / n) >> 1;
  int64_t step = (static_cast<int64_t>(u) * R) >> 15;
  return rsk_sat16(static_cast<int32_t>(step) + f.mean[c]);
}

}  // namespace

int rsk_gather_work(int16_t out[kRskWorkMax][3]) {
  // The current sample is always entry 0, so the count is at least 1 and the divisions by it are
  // sound.
  for (int c = 0; c < 3; ++c) out[0][c] = g_rsk.cur[c];
  int n = 1;
  for (int i = 0; i < kRskSlots && n < kRskWorkMax; ++i) {
    if (!g_rsk.slot[i].valid) continue;
    for (int c = 0; c < 3; ++c) out[n][c] = g_rsk.slot[i].v[c];
    ++n;
  }
  return n;
}

// Only arms the pass; the samples are gathered at its first step, so ones that arrive in between
// are included.
void rsk_stats_start() {
  g_rsk.stats.state = 1;
}

bool rsk_stats_step() {
  RskStats &st = g_rsk.stats;
  switch (st.state) {
    case 1: {
      g_rsk.work_count = rsk_gather_work(g_rsk.work);
      st.mag_sum = st.dev_sum = 0;
      st.max_index = st.min_index = 0;
      st.index = 0;
      st.state = 2;
      return true;
    }
    case 2: {
      int16_t *e = g_rsk.work[st.index];
      // Normalises in place with the trial radii, one entry a call; from here on the working set
      // no longer holds raw counts.
      rsk_normalise3(e, e, g_rsk.trial);
      if (++st.index == g_rsk.work_count) {
        st.index = 0;
        st.state = 3;
      }
      return true;
    }
    case 3: {
      uint16_t m = rsk_magnitude(g_rsk.work[st.index]);
      // Stored before the comparisons, because on the first entry both indices point at this very
      // element, which still holds the previous pass's value.
      g_rsk.work_mag[st.index] = m;
      st.mag_sum += m;
      if (m > g_rsk.work_mag[st.max_index])
        st.max_index = st.index;
      else if (m < g_rsk.work_mag[st.min_index])
        st.min_index = st.index;
      uint32_t d = static_cast<uint32_t>(abs(static_cast<int32_t>(m) - 16384));
      // The spread is taken about 16384, not about the mean. Dividing by 8 makes room in the sum
      // and is undone in state 4: a deviation of 256 adds 8192 and comes back as 65536.
      st.dev_sum += d * d / 8;
      if (++st.index == g_rsk.work_count) st.state = 4;
      return true;
    }
    case 4: {
      uint32_t n = static_cast<uint32_t>(g_rsk.work_count);
      st.mean = static_cast<uint16_t>(st.mag_sum / n);
      st.variance = st.dev_sum / n * 8;
      st.state = 0;
      return true;
    }
    default:
      return false;
  }
}

// The fit runs on the working set left by the last statistics pass, so the start point must be
// normalised with the same trial.
void rsk_centre_fit_start(const int16_t c[3]) {
  for (int k = 0; k < 3; ++k) g_rsk.cf.c[k] = c[k];
  g_rsk.cf.state = 1;
}

bool rsk_centre_fit_step() {
  RskCentreFit &f = g_rsk.cf;
  int n = g_rsk.work_count;
  switch (f.state) {
    case 1: {
      for (int c = 0; c < 3; ++c) {
        int32_t sum = 0;
        for (int i = 0; i < n; ++i) sum += g_rsk.work[i][c];
        f.mean[c] = static_cast<int16_t>(sum / n);
      }
      f.iteration = 0;
      f.state = 2;
      return true;
    }
    case 2:
      if (++f.iteration > kMaxCentreIterations) {
        // After 50 iterations the last estimate stays in c, and the caller goes on with it as if
        // the fit had settled.
        f.state = 0;
        return false;
      }
      for (int c = 0; c < 3; ++c) {
        f.prev[c] = f.c[c];
        f.unit[c] = 0;
      }
      f.dist_sum = 0;
      f.index = 0;
      f.state = 3;
      return true;
    case 3:
      rsk_vec_sub(f.d, g_rsk.work[f.index], f.c);
      f.r = rsk_magnitude(f.d);
      // An entry exactly at the centre has no direction; skipping it avoids a division by zero,
      // though it still counts in n.
      if (f.r != 0) {
        f.state = 4;
      } else if (++f.index == n) {
        f.state = 5;
      }
      return true;
    case 4:
      f.dist_sum += f.r;
      // Subtracted rather than added, so that centre_axis can add its step to the mean.
      for (int c = 0; c < 3; ++c) f.unit[c] -= static_cast<int32_t>(f.d[c]) * 65536 / f.r;
      f.state = ++f.index == n ? 5 : 3;
      return true;
    case 5:
      f.c[0] = centre_axis(0);
      f.state = 6;
      return true;
    case 6:
      f.c[1] = centre_axis(1);
      f.c[2] = centre_axis(2);
      // Repeats while the centre moved more than 2 normalised units in this iteration.
      f.state = rsk_dist3_sq(f.c, f.prev) > kCentreFitMovedSq ? 2 : 0;
      return true;
    default:
      return false;
  }
}

bool rsk_grow_coarse() {
  uint16_t m = max_magnitude();
  if (m <= 16712) return false;
  // The step is about a fifth of the excess over 16384, fixed at 512 above 18841: a magnitude of
  // 17384 is 1000 over and gives 208.
  int32_t a = m > 18841 ? 512 : ((static_cast<int32_t>(m) - 16384) * 13651) >> 16;
  if (a <= 7) return false;
  grow_by(a);
  return true;
}

// The best trial is kept before it grows, so that a worse grown trial falls
// back to it.
bool rsk_grow_fine() {
  // The first comparison after state 7 cannot stop the growth, since the best variance starts at
  // the largest value. An equal variance also carries on.
  if (g_rsk.best_variance < g_rsk.stats.variance) {
    g_rsk.trial = g_rsk.best_trial;
    return false;
  }
  uint16_t m = max_magnitude();
  // Once no entry lies outside the nominal sphere, the current trial stands.
  if (m <= 16384) return false;
  g_rsk.best_trial = g_rsk.trial;
  g_rsk.best_variance = g_rsk.stats.variance;
  // Near the sphere the steps are small, so that the best variance is not stepped over by much.
  grow_by(m < 17614 ? 32 : 128);
  return true;
}

bool rsk_fit_acceptable() {
  struct Limits {
    uint16_t mean_lo, mean_hi, max_at_most, min_at_least;
    uint32_t variance;
  };
  // Rows widen with the number of opposite pairs, which must be 0 to 4. Row 0 wants the mean
  // within 164 of 16384, about 1 %, and the extremes within 328.
  static const Limits kLimits[5] = {
      {16220, 16548, 16712, 16056, 65536},  {15892, 16876, 17039, 15729, 360000},
      {15565, 17203, 17367, 15401, 589824}, {15565, 17203, 17695, 15073, 589824},
      {15565, 17203, 18022, 14746, 589824},
  };
  if (g_rsk.work_count <= 10) return false;
  const Limits &l = kLimits[rsk_opposite_pairs()];
  const RskStats &st = g_rsk.stats;
  return st.mean >= l.mean_lo && st.mean <= l.mean_hi && max_magnitude() <= l.max_at_most &&
         min_magnitude() >= l.min_at_least && st.variance <= l.variance;
}

int rsk_fit_step() {
  // A fit in progress is dropped as soon as the coarse estimate is no longer valid.
  if (!g_rsk.coarse_valid) {
    rsk_fit_reset();
    return 0;
  }
  for (;;) {
    if (rsk_stats_step()) return 1;
    if (rsk_centre_fit_step()) return 1;
    switch (g_rsk.fit_state) {
      case 1:
        for (int c = 0; c < 3; ++c) g_rsk.fit_centre[c] = g_rsk.coarse.axis[c].offset;
        g_rsk.fit_counter = 0;
        g_rsk.fit_state = 2;
        break;
      case 2:
        // A centre that has not settled after 50 rounds ends the fit without a solution.
        if (++g_rsk.fit_counter > kMaxOuter) {
          rsk_fit_reset();
          return 1;
        }
        // Kept for the comparison in state 6, which decides whether another round is needed.
        for (int c = 0; c < 3; ++c) g_rsk.prev_fit_centre[c] = g_rsk.fit_centre[c];
        trial_from_centre();
        g_rsk.fit_state = 3;
        break;
      case 3:
        rsk_stats_start();
        // The state is advanced before the pass has run; the checks at the top of the loop hold
        // state 4 back until its results are ready.
        g_rsk.fit_state = 4;
        return 1;
      case 4:
        if (rsk_grow_coarse()) {
          g_rsk.fit_state = 3;
          return 1;
        }
        g_rsk.fit_state = 5;
        break;
      case 5: {
        int16_t n[3];
        rsk_normalise3(n, g_rsk.fit_centre, g_rsk.trial);
        rsk_centre_fit_start(n);
        g_rsk.fit_state = 6;
        return 1;
      }
      case 6:
        rsk_denormalise3(g_rsk.fit_centre, g_rsk.cf.c, g_rsk.trial);
        clamp_fit_centre();
        // A squared move of up to 24 counts as settled: (4, 2, 2) is accepted, (5, 0, 0) starts
        // another round.
        g_rsk.fit_state =
            rsk_dist3_sq(g_rsk.fit_centre, g_rsk.prev_fit_centre) > kCentreMovedSq ? 2 : 7;
        return 1;
      case 7:
        // The coarse growth is dropped here: the radii start again from the coarse ones, widened
        // for the settled centre.
        trial_from_centre();
        g_rsk.best_trial = g_rsk.trial;
        g_rsk.best_variance = 0xffffffffu;
        g_rsk.fit_counter = 0;
        g_rsk.fit_state = 8;
        break;
      case 8:
        if (++g_rsk.fit_counter > kMaxGrowth) {
          rsk_fit_reset();
          return 1;
        }
        rsk_stats_start();
        g_rsk.fit_state = 9;
        return 1;
      case 9:
        if (rsk_grow_fine()) {
          g_rsk.fit_state = 8;
          return 1;
        }
        g_rsk.fit_state = 10;
        break;
      case 10: {
        int16_t samples[kRskWorkMax][3];
        // The samples are gathered afresh because the shared working set is normalised by now and
        // refining starts from raw counts.
        rsk_refine(&g_rsk.trial, samples, rsk_gather_work(samples));
        // Refining changed the trial, so the statistics must be renewed before state 11 judges it.
        rsk_stats_start();
        g_rsk.fit_state = 11;
        return 1;
      }
      case 11:
        if (rsk_fit_acceptable()) rsk_accept_solution(g_rsk.trial);
        g_rsk.fit_state = 0;
        return 1;
      default:  // 0 and any value out of range
        // Without new data the same samples would only be fitted again, so the machine stays idle.
        if (!g_rsk.new_data) return 0;
        g_rsk.new_data = false;
        g_rsk.fit_state = 1;
        break;
    }
  }
}
