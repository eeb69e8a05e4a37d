// The compass library over a block of memory standing for its store, and
// samples of a simulated handset fed in simulated time.
#pragma once

#include <stdint.h>
#include <string.h>

#include <cmath>
#include <random>

#include "rsk_internal.h"
#include "world.h"

namespace libfix {

// Storage behind the library's two callbacks, with failures on demand.
struct MemStore {
  uint8_t bytes[RSK_H6_NVM_SIZE] = {};
  int reads = 0, writes = 0;
  int fail_reads = 0;  // the next this many reads fail
};

inline MemStore *g_store = nullptr;

inline uint16_t mem_read(uint32_t pos) {
  ++g_store->reads;
  if (g_store->fail_reads > 0) {
    --g_store->fail_reads;
    return 0xffff;
  }
  return pos < RSK_H6_NVM_SIZE ? g_store->bytes[pos] : 0xffff;
}

inline int mem_write(uint32_t pos, uint32_t v) {
  ++g_store->writes;
  if (pos >= RSK_H6_NVM_SIZE) return 0;
  g_store->bytes[pos] = static_cast<uint8_t>(v);
  return 1;
}

inline RskH6Config g_config = {RSK_H6_CONFIG_SIZE, 1, 0, mem_read, mem_write};

// Makes the block's check byte right.
inline void seal(MemStore &s) {
  uint8_t sum = 0;
  for (int i = 0; i < RSK_H6_NVM_SIZE - 1; ++i) sum = static_cast<uint8_t>(sum + s.bytes[i]);
  s.bytes[RSK_H6_NVM_SIZE - 1] = static_cast<uint8_t>(73 - sum);
}

// A store holding `cal` as the current and last solution, averaged `count` times.
inline void store_calibration(MemStore &s, const RskCal &cal, uint8_t count) {
  RskBlock b{cal, cal, count, 0};
  rsk_block_encode(b, s.bytes);
  seal(s);
}

// As in a fresh process: the filtered error starts at its maximum.
// and no running extremes are known.
inline void fresh_process() {
  g_rsk.err_acc = 0xffffffffu;
  for (int c = 0; c < 3; ++c) {
    g_rsk.run_min[c] = 32767;
    g_rsk.run_max[c] = -32768;
  }
}

inline int init_over(MemStore &s) {
  g_store = &s;
  return rsk_h6_init(&g_config);
}

// Library units of a field in counts: 0 is 32768 on the wire.
inline uint16_t wire(double counts) {
  long v = std::lround(counts / 8) * 8;  // the chip's resolution
  return static_cast<uint16_t>(v + 32768);
}

inline int16_t q15(double g) {
  double v = g * 32768;
  if (v > 32767) v = 32767;
  if (v < -32768) v = -32768;
  return static_cast<int16_t>(v);
}

// Feeds the handset's motion from time t0 for `cycles` 50 ms cycles, running
// process calls the way the daemon does. Returns the time reached.
inline double run(const sim::World &w, std::mt19937 &rng, double t0, int cycles) {
  double t = t0;
  for (int i = 0; i < cycles; ++i, t += 0.05) {
    sim::Pose p = w.motion(t);
    sim::Vec m = w.measured_counts(p, rng);
    sim::Vec g = w.gravity(p);
    rsk_h6_put_mag(q15(g.x), q15(g.y), q15(g.z), wire(m.x), wire(m.y), wire(m.z));
    uint16_t now = static_cast<uint16_t>(std::lround(t * 1000));
    while (rsk_h6_process(now) == RSK_H6_STATUS_WORKED) {
    }
  }
  return t;
}

inline RskCal cal_of(sim::Vec centre, sim::Vec radius) {
  RskCal c;
  double ctr[3] = {centre.x, centre.y, centre.z}, rad[3] = {radius.x, radius.y, radius.z};
  for (int i = 0; i < 3; ++i) {
    c.axis[i].scale = static_cast<uint16_t>(std::lround(rad[i]));
    c.axis[i].offset = static_cast<int16_t>(std::lround(ctr[i]));
  }
  return c;
}

}  // namespace libfix
