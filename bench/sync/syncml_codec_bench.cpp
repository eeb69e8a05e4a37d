// Decode and encode of a 7 KB SyncML message with 50 items, ours beside
// libwbxml2 in the same process on the same bytes:
//   decode: ours reads the message into its records, hands each command to a
//           handler and releases it; libwbxml2 parses it to its tree, which
//           is then destroyed;
//   encode: ours builds the records from the builder callbacks and writes
//           them; libwbxml2 writes its tree (parsed once, outside the loop).
// After the runs the ratios ours/libwbxml2 of the mean CPU times (one thread,
// steadier than wall time on a shared machine) are printed
// (below 1 means ours is faster).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <string>

#include "syncml_bench_message.h"
#include "wbxml_peer.h"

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

WBXMLTree *peerTree(std::vector<uint8_t> &message) {
  WBXMLTree *tree = nullptr;
  int err = wbxml_tree_from_wbxml(message.data(), static_cast<unsigned>(message.size()),
                                  kWbxmlLangSyncml11, kWbxmlCharsetUnknown, &tree);
  return err == 0 ? tree : nullptr;
}

void BM_Libwbxml2Decode(benchmark::State &state) {
  std::vector<uint8_t> message = syncmlBenchMessage();
  for (auto _ : state) {
    WBXMLTree *tree = peerTree(message);
    if (tree == nullptr) {
      state.SkipWithError("libwbxml2 does not parse the message");
      return;
    }
    benchmark::DoNotOptimize(tree);
    wbxml_tree_destroy(tree);
  }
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
  for (auto _ : state) {
    unsigned char *out = nullptr;
    if (wbxml_tree_to_wbxml(tree, &out, &size, nullptr) != 0) {
      state.SkipWithError("libwbxml2 does not encode its tree");
      break;
    }
    benchmark::DoNotOptimize(out);
    free(out);
  }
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
      means_[run.run_name.function_name] = run.GetAdjustedCPUTime();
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
  reporter.printRatio("decode", "BM_SyncmlDecode", "BM_Libwbxml2Decode");
  reporter.printRatio("encode", "BM_SyncmlEncode", "BM_Libwbxml2Encode");
  return 0;
}
