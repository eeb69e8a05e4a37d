// Magnetic noise from the steps between consecutive samples, and the
// calibration quality.
#include "rsk_internal.h"

// Turns the distance between successive samples into a noise value that jumps up at once on a
// large step and falls by one per rsk_noise_decay call. The last step is also kept for the sample
// intake, which refuses samples after a large or unknown one. Quality comes from the tracked error
// once a solution is averaged in, and before that from the progress of collection.
void rsk_noise_reset() {
  g_rsk.skip_next = true;
  g_rsk.noise = 0;
  g_rsk.last_step_sq = 0xffffffffu;
}

void rsk_noise_update() {
  if (g_rsk.skip_next) {
    g_rsk.skip_next = false;
  } else {
    uint32_t d = rsk_dist3_sq(g_rsk.cur, g_rsk.prev_sample);
    g_rsk.last_step_sq = d;
    // A step of 5000 counts squares to 25000000, which selects 15 and so a noise level of 75.
    uint8_t floor = 0;
    if (d > 0x4000000u)
      floor = 20;  // a step above 8192 counts
    else if (d > 0x1000000u)
      floor = 15;  // 4096
    else if (d > 0x400000u)
      floor = 10;  // 2048
    else if (d > 0x100000u)
      floor = 5;  // 1024
    if (g_rsk.noise < floor) g_rsk.noise = floor;
  }
  // Also done for the skipped sample, so that the next one has a predecessor.
  for (int c = 0; c < 3; ++c) g_rsk.prev_sample[c] = g_rsk.cur[c];
}

void rsk_noise_decay() {
  if (g_rsk.noise > 0) --g_rsk.noise;
}

uint32_t rsk_last_step_sq() {
  return g_rsk.last_step_sq;
}

extern "C" int rsk_h6_get_noise_level(void) {
  return g_rsk.noise < 20 ? 5 * g_rsk.noise : 100;
}

namespace {

// How far collection has come before the first solution, 0..230.
uint8_t collection_progress() {
  if (!g_rsk.coarse_valid)
    return static_cast<uint8_t>(25u * rsk_smallest_scale(g_rsk.coarse) / 768u);
  int f = 0;
  for (int i = 0; i < 8; ++i)
    if (g_rsk.slot[i].score != 0) ++f;
  // Two octants forming one pair give 153, four forming two pairs 179, six forming three 204.
  switch (rsk_opposite_pairs()) {
    case 0:
      return static_cast<uint8_t>(25 * (f + 1));
    case 1:
      return static_cast<uint8_t>(7 * f + 139);
    case 2:
      return static_cast<uint8_t>(10 * f + 139);
    case 3:
      return static_cast<uint8_t>(12 * f + 132);
    default:
      return 230;
  }
}

}  // namespace

extern "C" int rsk_h6_get_quality(void) {
  if (g_rsk.block.count != 0) {
    uint32_t a = g_rsk.err_acc >> 16;
    if (a <= 328) return 100;
    if (a >= 8192) return 10;
    // An error of 1000 gives 90 * 7192 / 7864 + 10 = 92.
    return static_cast<int>(90 * (8192 - a) / 7864 + 10);
  }
  RskCal ext;
  rsk_active_calibration(&ext);
  uint32_t a = rsk_smallest_scale(ext);
  if (a < 768) return static_cast<int>(25 * a / 768);
  return static_cast<int>((collection_progress() * 25u >> 7) + 25);
}
