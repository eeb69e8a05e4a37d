// State and helpers shared by the compass library's modules. Values are in
// library units: signed 16-bit counts, 4096 per gauss.
#ifndef RSK_INTERNAL_H
#define RSK_INTERNAL_H

#include <stdint.h>

#include "rsk_h6.h"

struct RskAxisCal {
  uint16_t scale;  // radius of the field sphere along the axis
  int16_t offset;  // centre of the field along the axis
};

struct RskCal {
  RskAxisCal axis[3];
};

// The library's non-volatile block, decoded.
struct RskBlock {
  RskCal current;
  RskCal last;
  uint8_t count;  // solutions averaged into `current`, 0..16
  uint8_t check;
};

constexpr uint8_t kRskCheckSum = 73;
constexpr int kRskSlots = 14;  // 0..7 octants, 8..13 axis extremes
constexpr int kRskWorkMax = 15;
constexpr uint8_t kRskRescoreIdle = 255;

struct RskSlot {
  int16_t v[3];
  bool valid;
  uint32_t score;  // octant slots only
};

struct RskStats {
  int state;  // 0 idle, 1 start, 2 normalise, 3 magnitudes, 4 finish
  int index;
  uint32_t mag_sum;
  uint32_t dev_sum;
  int max_index;
  int min_index;
  uint16_t mean;
  uint32_t variance;
};

struct RskCentreFit {
  int state;  // 0 idle, 1 start, 2 iterate, 3 entry, 4 entry sum, 5 x, 6 y and z
  int iteration;
  int index;
  int16_t c[3];
  int16_t prev[3];
  int16_t mean[3];
  int32_t unit[3];
  uint32_t dist_sum;
  int16_t d[3];  // the entry's difference awaiting its sum step
  uint16_t r;
};

// Solutions held back from the average, newest first.
constexpr int kRskHeldMax = 8;
struct RskHeld {
  RskCal sol[kRskHeldMax];
  uint8_t n;
};

struct RskState {
  // Process state machine and storage.
  const RskH6Config *config;
  int state;
  uint16_t now;
  uint16_t last_sample_time;
  uint16_t tick_ref;
  int16_t cur[3];
  RskBlock block;
  uint8_t wb_pos;
  uint8_t auto_cal;

  // Estimator.
  int16_t run_min[3];
  int16_t run_max[3];
  RskCal coarse;
  bool coarse_valid;
  uint16_t stored_ext[6];
  uint16_t stored_ext_time;
  RskSlot slot[kRskSlots];
  uint8_t rescore;
  bool new_data;
  int fit_state;
  int fit_counter;
  RskCal trial;
  RskCal best_trial;
  uint32_t best_variance;
  int16_t fit_centre[3];
  int16_t prev_fit_centre[3];
  int work_count;
  int16_t work[kRskWorkMax][3];
  uint16_t work_mag[kRskWorkMax];
  RskStats stats;
  RskCentreFit cf;
  RskHeld held;
  uint32_t disagreeing;  // solutions not averaged since the process started
  uint32_t restarts;     // averages started over from disagreeing solutions

  // Noise.
  bool skip_next;
  uint8_t noise;
  uint32_t last_step_sq;
  int16_t prev_sample[3];

  // Field-magnitude tracking.
  int16_t track_ref[3];
  int16_t fine[3];
  uint16_t fine_mag;
  int track_step;
  int16_t track_k;
  int16_t track_w[3];
  uint16_t track_g;
  uint32_t err_acc;  // E, Q16
};

extern RskState g_rsk;

// Fixed-point helpers.
int16_t rsk_sat16(int32_t v);
uint16_t rsk_isqrt(uint32_t v);
uint16_t rsk_magnitude(const int16_t v[3]);
uint32_t rsk_dist3_sq(const int16_t a[3], const int16_t b[3]);
void rsk_vec_sub(int16_t out[3], const int16_t a[3], const int16_t b[3]);
void rsk_vec_add(int16_t out[3], const int16_t a[3], const int16_t b[3]);
int16_t rsk_normalise(int16_t v, const RskAxisCal &cal);
int16_t rsk_denormalise(int16_t n, const RskAxisCal &cal);
void rsk_normalise3(int16_t out[3], const int16_t v[3], const RskCal &cal);
void rsk_denormalise3(int16_t out[3], const int16_t n[3], const RskCal &cal);
RskAxisCal rsk_cal_from_extremes(int16_t min, int16_t max);
uint32_t rsk_octant_score(const int16_t n[3]);
int rsk_octant(const int16_t n[3]);
uint16_t rsk_smallest_scale(const RskCal &cal);
RskCal rsk_reset_cal();

// Trigonometry (Q15 values, 16-bit angles).
int16_t rsk_sin(uint16_t angle);
int16_t rsk_cos(uint16_t angle);
int16_t rsk_asin(int16_t s);
int16_t rsk_acos(int16_t s);
int16_t rsk_atan2(int16_t y, int16_t x);

// The non-volatile block's 26-byte layout.
void rsk_block_encode(const RskBlock &b, uint8_t out[RSK_H6_NVM_SIZE]);
void rsk_block_decode(const uint8_t in[RSK_H6_NVM_SIZE], RskBlock *b);
uint8_t rsk_block_byte(const RskBlock &b, int pos);

// Estimator (sample intake and steps).
void rsk_sample_intake();
int rsk_estimator_step();
int rsk_fit_step();
void rsk_fit_reset();
void rsk_samples_reset();
void rsk_full_reset();
void rsk_active_calibration(RskCal *out);
int rsk_opposite_pairs();
void rsk_stats_start();
bool rsk_stats_step();
void rsk_centre_fit_start(const int16_t c[3]);
bool rsk_centre_fit_step();
bool rsk_grow_coarse();
bool rsk_grow_fine();
bool rsk_fit_acceptable();
// Refines `trial` by least squares over the samples; false leaves it.
bool rsk_refine(RskCal *trial, const int16_t samples[][3], int n);
// The working set: the current sample and every valid slot's, at most
// kRskWorkMax; their number.
int rsk_gather_work(int16_t out[kRskWorkMax][3]);
void rsk_accept_solution(const RskCal &s);
void rsk_held_reset();
void rsk_writeback_start();

// Noise and field-magnitude tracking.
void rsk_noise_reset();
void rsk_noise_update();
void rsk_noise_decay();
uint32_t rsk_last_step_sq();
void rsk_track_reset(bool cap);
void rsk_track_step();

#endif
