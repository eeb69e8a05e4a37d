// One Hangul syllable through the syllable recogniser against a synthetic
// model store: every class the syllable's jamo fall into holds as many
// jittered copies of those jamo as the largest classes of a full store, so
// each model passes the filters and is matched in full. Reports the models
// the matcher read and compared in full per jamo and the blocks still held
// after the runs.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "hwr/alloc.h"
#include "hwr/hangul_match.h"
#include "hwr/hangul_prep.h"
#include "hwr/hangul_syllable.h"
#include "hwr/hangul_vsearch.h"
#include "hwr/preprocess.h"
#include "ink_engine.h"

namespace {

using namespace hwr;

// The models read and compared per jamo matched since the counts were
// cleared.
void MatchCounters(benchmark::State &state) {
  const MATCHCOUNTS &c = _udMatchCounts;
  const double calls = c.calls ? c.calls : 1;
  state.counters["models_visited_per_jamo"] = c.visited / calls;
  state.counters["models_compared_per_jamo"] = c.compared / calls;
}

constexpr int kModelsPerClass = 60;

// 간: ㄱ beside a vertical, ㅏ in two strokes, ㄴ below.
INKC Syllable() {
  INKC ink{};
  int n = 0, k = 0;
  auto stroke = [&](std::vector<std::pair<int, int>> pts) {
    ink.strokeStart[k++] = static_cast<int16_t>(n);
    for (auto [x, y] : pts) ink.points[n++] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
  };
  std::vector<std::pair<int, int>> g, v, t, nn;
  for (int i = 0; i < 15; i++) g.emplace_back(10 + 2 * i, 15);
  for (int i = 1; i <= 15; i++) g.emplace_back(38 - i, 15 + 2 * i);
  for (int i = 0; i < 20; i++) v.emplace_back(52, 5 + 2 * i);
  for (int i = 0; i < 6; i++) t.emplace_back(53 + 2 * i, 22);
  for (int i = 0; i < 10; i++) nn.emplace_back(20, 50 + 2 * i);
  for (int i = 1; i < 15; i++) nn.emplace_back(20 + 3 * i, 68);
  stroke(g);
  stroke(v);
  stroke(t);
  stroke(nn);
  ink.nStroke = static_cast<int16_t>(k);
  ink.strokeStart[k] = static_cast<int16_t>(n);
  ink.nPoint = static_cast<int16_t>(n);
  return ink;
}

class Store {
 public:
  Store() {
    INKC ink = Syllable();
    const VRKRC rc{10, 0x8, 0, 0, 0};
    PREP_Preprocessing(&rc, &ink);
    PREP_SameIntervalSampling(&ink, &_udPrepData, &_udSampling);
    Add(0, 1, kJasoInitial, 0, 0x8400);
    Add(1, 3, kJasoVowel, 64, 0x8040);
    Add(3, 4, kJasoFinal, 0, 0x9000);
    headers_.assign(kJamoClasses, CLASSHEADER{0, 0, 0});
    for (auto &[cls, r] : classes_) {
      headers_[cls] = {kModelsPerClass, static_cast<uint16_t>(r.size()),
                       static_cast<int32_t>(bytes_.size())};
      bytes_.insert(bytes_.end(), r.begin(), r.end());
    }
  }
  void Install() {
    g_jamoModels = {headers_.data(), bytes_.data(), static_cast<uint32_t>(bytes_.size())};
  }

 private:
  // Jittered copies of the jamo of strokes [first, end), codes cycling so
  // that the match list fills.
  void Add(int first, int end, int kind, int vowel, uint16_t code) {
    JASODATA j{};
    const int cls = CLAS_PreClassification(&_udPrepData, first, end, kind, vowel, &j);
    if (cls < 0) return;
    std::vector<uint8_t> &r = classes_[cls];
    for (int m = 0; m < kModelsPerClass; m++) {
      r.push_back(static_cast<uint8_t>(8 + j.nStroke + 2 * j.nPoint));
      const uint16_t c = kind == kJasoVowel ? code : static_cast<uint16_t>(code + (m % 19) * 0x400);
      const uint8_t head[] = {
          0, 0, static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(m), 0};
      r.insert(r.end(), head, head + 6);
      for (int k = 0; k <= j.nStroke; k++) r.push_back(j.strokeStart[k]);
      for (int i = 0; i < j.nPoint; i++) {
        r.push_back(static_cast<uint8_t>(j.points[i].x + (m * 7 + i) % 5));
        r.push_back(static_cast<uint8_t>(j.points[i].y + (m * 3 + i) % 4));
      }
    }
  }
  std::map<int, std::vector<uint8_t>> classes_;
  std::vector<CLASSHEADER> headers_;
  std::vector<uint8_t> bytes_;
};

void BM_Syllable(benchmark::State &state) {
  static Store store;
  store.Install();
  const INKC ink = Syllable();
  const int32_t live = vrkAllocLive();
  int found = 0;
  _udMatchCounts = MATCHCOUNTS{0, 0, 0};
  for (auto _ : state) {
    INKC work = ink;
    VRKRC rc{10, 0x8, 0x3F8, 0, 0};
    RCRESULT result;
    found += vrkRecognizeHangul(&rc, &work, &result, nullptr);
    benchmark::DoNotOptimize(result);
  }
  MatchCounters(state);
  state.counters["hypotheses"] = _cJungCand;
  state.counters["recognised"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
  state.counters["blocks_held"] = vrkAllocLive() - live;
  g_jamoModels = kEngineJamoModels;
}
BENCHMARK(BM_Syllable)->Unit(benchmark::kMicrosecond);

// The fixture syllables against the engine's own models: time per
// syllable, the models the matcher read and compared per jamo and the
// blocks held.
void BM_EngineModels(benchmark::State &state) {
  std::vector<InkChar> chars;
  if (!LoadInkFile(HWR_TEST_DATA "/hangul_syllables.ink", &chars) || chars.empty()) {
    state.SkipWithError("no fixture");
    return;
  }
  std::vector<INKC> inks;
  for (const InkChar &c : chars) {
    const VRKINK ink = VrkInkOf(c);
    INKC inkc;
    if (Ink2InkC(&inkc, &ink)) inks.push_back(inkc);
  }
  const int32_t live = vrkAllocLive();
  size_t i = 0;
  int found = 0;
  _udMatchCounts = MATCHCOUNTS{0, 0, 0};
  for (auto _ : state) {
    INKC work = inks[i++ % inks.size()];
    VRKRC rc{10, 0x28, 0, 0, 0};
    RCRESULT result;
    found += vrkRecognizeHangul(&rc, &work, &result, nullptr);
    benchmark::DoNotOptimize(result);
  }
  // Models of the classes a jamo can fall into, on average over the store.
  int models = 0, classes = 0;
  for (int c = 0; c < kJamoClasses; c++) {
    models += g_jamoModels.headers[c].count;
    classes += g_jamoModels.headers[c].count > 0;
  }
  state.counters["models_per_class"] = classes ? static_cast<double>(models) / classes : 0;
  MatchCounters(state);
  state.counters["recognised"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
  state.counters["blocks_held"] = vrkAllocLive() - live;
}
BENCHMARK(BM_EngineModels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineModels)
    ->Iterations(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Name("BM_EngineModels_10000");
BENCHMARK(BM_Syllable)->Iterations(10000)->Unit(benchmark::kMicrosecond)->Name("BM_Syllable_10000");

}  // namespace
