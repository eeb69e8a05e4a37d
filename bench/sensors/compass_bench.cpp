// CPU time of one daemon cycle of the compass library (sample intake, the
// process calls the calibrate slot makes, orientation) while a simulated
// user waves the handset; the worst cycle is reported beside the mean, as
// the cycle must stay far inside its 50 ms.
#include <benchmark/benchmark.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "rsk_internal.h"
#include "world.h"

namespace {

uint8_t nvm[RSK_H6_NVM_SIZE];
uint16_t nvm_read(uint32_t p) {
  return p < RSK_H6_NVM_SIZE ? nvm[p] : 0xffff;
}
int nvm_write(uint32_t p, uint32_t v) {
  if (p >= RSK_H6_NVM_SIZE) return 0;
  nvm[p] = static_cast<uint8_t>(v);
  return 1;
}
const RskH6Config kConfig = {RSK_H6_CONFIG_SIZE, 1, 0, nvm_read, nvm_write};

struct Sample {
  int16_t acc[3];
  uint16_t mag[3];
};

// 150 s of motion with a hard-iron offset and noise, 50 ms apart.
std::vector<Sample> motion() {
  sim::World w;
  w.hard_iron = {1500, -2500, 3000};
  w.noise_counts = 24;
  w.radius_factor = {1.0, 1.1, 0.95};
  w.motion = sim::figure_of_eight();
  std::mt19937 rng(5);
  std::vector<Sample> out;
  for (int i = 0; i < 3000; ++i) {
    sim::Pose p = w.motion(i * 0.05);
    sim::Vec m = w.measured_counts(p, rng), g = w.gravity(p);
    Sample s;
    double gv[3] = {g.x, g.y, g.z}, mv[3] = {m.x, m.y, m.z};
    for (int c = 0; c < 3; ++c) {
      s.acc[c] = static_cast<int16_t>(std::clamp(gv[c] * 32768, -32768.0, 32767.0));
      s.mag[c] = static_cast<uint16_t>(std::lround(mv[c] / 8) * 8 + 32768);
    }
    out.push_back(s);
  }
  return out;
}

double cpu_us() {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

void BM_CompassCycle(benchmark::State &state) {
  static const std::vector<Sample> samples = motion();
  memset(nvm, 0, sizeof nvm);
  rsk_h6_init(&kConfig);
  size_t i = 0;
  double worst = 0;
  int64_t calls = 0;
  for (auto _ : state) {
    if (i == samples.size()) {
      // The next pass starts from an empty store again.
      state.PauseTiming();
      memset(nvm, 0, sizeof nvm);
      rsk_h6_init(&kConfig);
      i = 0;
      state.ResumeTiming();
    }
    const Sample &s = samples[i];
    uint16_t now = static_cast<uint16_t>(i * 50);
    double t0 = cpu_us();
    rsk_h6_put_mag(s.acc[0], s.acc[1], s.acc[2], s.mag[0], s.mag[1], s.mag[2]);
    do {
      ++calls;
    } while (rsk_h6_process(now) == RSK_H6_STATUS_WORKED);
    int16_t o[3];
    rsk_h6_get_orientation(o, s.acc[0], s.acc[1], s.acc[2], s.mag[0], s.mag[1], s.mag[2]);
    benchmark::DoNotOptimize(o);
    benchmark::DoNotOptimize(rsk_h6_get_quality());
    worst = std::max(worst, cpu_us() - t0);
    ++i;
  }
  state.counters["worst_cycle_us"] = worst;
  state.counters["process_calls"] =
      benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CompassCycle)->Iterations(6000);

void BM_Orientation(benchmark::State &state) {
  static const std::vector<Sample> samples = motion();
  size_t i = 0;
  for (auto _ : state) {
    const Sample &s = samples[i++ % samples.size()];
    int16_t o[3];
    rsk_h6_get_orientation(o, s.acc[0], s.acc[1], s.acc[2], s.mag[0], s.mag[1], s.mag[2]);
    benchmark::DoNotOptimize(o);
  }
}
BENCHMARK(BM_Orientation);

}  // namespace
