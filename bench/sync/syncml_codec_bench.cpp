// Decode and encode of a 7 KB SyncML message with 50 items.
#include <benchmark/benchmark.h>

#include "syncml_bench_message.h"

namespace {

void BM_SyncmlDecode(benchmark::State &state) {
  std::vector<uint8_t> message = syncmlBenchMessage();
  for (auto _ : state) benchmark::DoNotOptimize(syncmlBenchDecode(message));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
  state.counters["message_bytes"] = static_cast<double>(message.size());
}
BENCHMARK(BM_SyncmlDecode);

void BM_SyncmlEncode(benchmark::State &state) {
  uint32_t size = 0;
  for (auto _ : state) benchmark::DoNotOptimize(size = syncmlBenchEncode());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_SyncmlEncode);

}  // namespace
