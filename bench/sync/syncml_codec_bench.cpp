// Decode and encode of SyncML messages of about 7 KB: 50 Replaces of small
// vCards (ours beside libwbxml2 in the same process on the same bytes), and
// the two messages of one exchange of a slow sync of 500-byte contacts, the
// server's 12 Adds and the phone's Statuses and Map (ours only):
//   decode: ours reads the message into its records, hands each command to a
//           handler and releases it; libwbxml2 parses it to its tree, which
//           is then destroyed;
//   encode: ours builds the records from the builder callbacks and writes
//           them; libwbxml2 writes its tree (parsed once, outside the loop).
// Each run reports its heap blocks per message. After the runs the ratios
// ours/libwbxml2 of the mean CPU times (one thread, steadier than wall time
// on a shared machine) are printed (below 1 means ours is faster).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <string>

#include "alloc_count.h"
#include "syncml_bench_message.h"
#include "wbxml_peer.h"

namespace {

// Heap blocks per run, beside the time.
void countAllocations(benchmark::State &state, uint64_t before) {
  if (allocCountWorks() && state.iterations() > 0)
    state.counters["allocs_per_message"] =
        static_cast<double>(allocCount() - before) / static_cast<double>(state.iterations());
}

uint8_t versionOf(BenchShape shape) {
  return shape == BenchShape::kReplaces ? 2 : 3;
}

void BM_SyncmlDecode(benchmark::State &state, BenchShape shape) {
  std::vector<uint8_t> message = syncmlBenchMessage(shape);
  uint8_t version = versionOf(shape);
  benchmark::DoNotOptimize(syncmlBenchDecode(message, version));
  uint64_t before = allocCount();
  for (auto _ : state) benchmark::DoNotOptimize(syncmlBenchDecode(message, version));
  countAllocations(state, before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
  state.counters["message_bytes"] = static_cast<double>(message.size());
}
BENCHMARK_CAPTURE(BM_SyncmlDecode, replaces, BenchShape::kReplaces);
BENCHMARK_CAPTURE(BM_SyncmlDecode, server_adds, BenchShape::kServerAdds);
BENCHMARK_CAPTURE(BM_SyncmlDecode, phone_answer, BenchShape::kPhoneAnswer);

void BM_SyncmlEncode(benchmark::State &state, BenchShape shape) {
  uint32_t size = syncmlBenchEncode(shape);
  uint64_t before = allocCount();
  for (auto _ : state) benchmark::DoNotOptimize(size = syncmlBenchEncode(shape));
  countAllocations(state, before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["message_bytes"] = static_cast<double>(size);
}
BENCHMARK_CAPTURE(BM_SyncmlEncode, replaces, BenchShape::kReplaces);
BENCHMARK_CAPTURE(BM_SyncmlEncode, server_adds, BenchShape::kServerAdds);
BENCHMARK_CAPTURE(BM_SyncmlEncode, phone_answer, BenchShape::kPhoneAnswer);

WBXMLTree *peerTree(std::vector<uint8_t> &message) {
  WBXMLTree *tree = nullptr;
  int err = wbxml_tree_from_wbxml(message.data(), static_cast<unsigned>(message.size()),
                                  kWbxmlLangSyncml11, kWbxmlCharsetUnknown, &tree);
  return err == 0 ? tree : nullptr;
}

void BM_Libwbxml2Decode(benchmark::State &state) {
  std::vector<uint8_t> message = syncmlBenchMessage();
  uint64_t before = allocCount();
  for (auto _ : state) {
    WBXMLTree *tree = peerTree(message);
    if (tree == nullptr) {
      state.SkipWithError("libwbxml2 does not parse the message");
      return;
    }
    benchmark::DoNotOptimize(tree);
    wbxml_tree_destroy(tree);
  }
  countAllocations(state, before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}
BENCHMARK(BM_Libwbxml2Decode);

void BM_Libwbxml2Encode(benchmark::State &state) {
  std::vector<uint8_t> message = syncmlBenchMessage();
  WBXMLTree *tree = peerTree(message);
  if (tree == nullptr) {
    state.SkipWithError("libwbxml2 does not parse the message");
    return;
  }
  unsigned size = 0;
  uint64_t before = allocCount();
  for (auto _ : state) {
    unsigned char *out = nullptr;
    if (wbxml_tree_to_wbxml(tree, &out, &size, nullptr) != 0) {
      state.SkipWithError("libwbxml2 does not encode its tree");
      break;
    }
    benchmark::DoNotOptimize(out);
    free(out);
  }
  countAllocations(state, before);
  wbxml_tree_destroy(tree);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_Libwbxml2Encode);

// Keeps each run's mean time beside the console report.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
      means_[run.run_name.str()] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatio(const char *what, const char *ours, const char *peer) const {
    auto a = means_.find(ours), b = means_.find(peer);
    if (a == means_.end() || b == means_.end() || b->second <= 0) return;
    printf("%s: ours %.1f us, libwbxml2 %.1f us, ratio ours/libwbxml2 %.2f\n", what,
           a->second / 1000.0, b->second / 1000.0, a->second / b->second);
  }

 private:
  std::map<std::string, double> means_;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.printRatio("decode", "BM_SyncmlDecode/replaces", "BM_Libwbxml2Decode");
  reporter.printRatio("encode", "BM_SyncmlEncode/replaces", "BM_Libwbxml2Encode");
  return 0;
}
