// A one-word Hangul line of the ten fixture syllables through the sentence
// recogniser, against the time of its spans read one by one: every span of
// blocks that the matrix tries is one syllable recognition, so the line
// should cost about (spans tried) x (one syllable's time). Reports the
// spans tried, the budget and the line's share of it, and the blocks
// still held after the runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "../../hwr/tests/hangul_line_fixture.h"
#include "hwr/alloc.h"
#include "hwr/hangul_sentence.h"
#include "hwr/hangul_syllable.h"
#include "hwr/onechar.h"
#include "hwr/preprocess.h"
#include "hwr/sentence.h"
#include "ink_engine.h"

namespace {

using namespace hwr;

constexpr uint32_t kMode = 0x20 | RM_UNICODE;

const std::vector<InkChar> &Chars() {
  static const std::vector<InkChar> chars = [] {
    std::vector<InkChar> c;
    LoadInkFile(HWR_TEST_DATA "/hangul_syllables.ink", &c);
    return c;
  }();
  return chars;
}

VRKINK Line() {
  std::vector<int> all;
  for (size_t i = 0; i < Chars().size(); i++) all.push_back(static_cast<int>(i));
  return VrkInkOf(LineOf(Chars(), {all}, 8));
}

// The spans of blocks the line's matrix reads, as the recogniser cuts it.
int SpansTried(const VRKINK &line) {
  VRKINK ink = line;
  VRKRC rc{5, kMode, 0, 0, 0};
  WORD_Preprocessing(&ink, &_udVrkWdata);
  int16_t w = 0, h = 0;
  WORD_CharSizeEstimation(_udRectBound, &_udVrkWdata, &w, &h);
  const int S = w > h ? w : h;
  int count = 0;
  BLK *list = WORD_BlockSegment(&rc, &ink, (S + 2) / 4, S, &count);
  const int H = WORD_AverageHeight(list, h), W = WORD_AverageWidth(list, w);
  const int Z = ((H < W ? H : W) + 2 * (H > W ? H : W)) / 3;
  const int merged = WORD_MergeBasicBlock(&rc, list, count, H, W, Z);
  CFORM *form = WORD_Blklist2cForm(list, count - merged);
  MCELL *cells = WORD_CharacterSegmentation(&rc, &ink, form, Z);
  const int n = form->n;
  int spans = 0;
  for (int r = 0; r < n; r++) {
    for (int c = r; c < n; c++) {
      if (cells[r * n + c].cands != nullptr &&
          form->bounds[c + 1] - form->bounds[r] <= kMaxBlockStrokes)
        spans++;
      vrkFree(cells[r * n + c].cands);
    }
  }
  vrkFree(cells);
  WORD_FreeCFORM(form);
  WORD_FreeBlock(list);
  return spans;
}

// The ten syllables read one by one; returns the seconds taken.
double Syllables(const std::vector<VRKINK> &inks) {
  const auto t0 = std::chrono::steady_clock::now();
  for (const VRKINK &ink : inks) {
    VRKRC rc{20, kMode, 0, 0, 0};
    RCRESULT result;
    Ink2InkC(&_udInkC, &ink);
    benchmark::DoNotOptimize(vrkRecognizeHangul(&rc, &_udInkC, &result, nullptr));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Each round times the line and the ten syllables alone in turn, so that
// a busy machine slows both alike.
void BM_OneWordLine(benchmark::State &state) {
  const VRKINK line = Line();
  const int spans = SpansTried(line);
  std::vector<VRKINK> inks;
  for (const InkChar &c : Chars()) inks.push_back(VrkInkOf(c));
  const int32_t live = vrkAllocLive();
  int positions = 0;
  double lineSeconds = 0, syllableSeconds = 0;
  for (auto _ : state) {
    VRKINK ink = line;
    VRKRC rc{5, kMode, 0, 0, 0};
    RCRESULT out[20];
    const auto t0 = std::chrono::steady_clock::now();
    positions = vrkRecognizeSentenceIn(&rc, &ink, out, 20);
    benchmark::DoNotOptimize(out);
    lineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    syllableSeconds += Syllables(inks);
    state.ResumeTiming();
  }
  const double rounds = static_cast<double>(state.iterations());
  const double per = 1e6 * lineSeconds / rounds;
  const double syllable = 1e6 * syllableSeconds / (rounds * static_cast<double>(inks.size()));
  state.counters["positions"] = positions;
  state.counters["spans_tried"] = spans;
  state.counters["syllable_us"] = syllable;
  state.counters["budget_us"] = spans * syllable;
  state.counters["share_of_budget"] = per / (spans * syllable);
  state.counters["blocks_held"] = vrkAllocLive() - live;
}
BENCHMARK(BM_OneWordLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneWordLine)
    ->Iterations(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Name("BM_OneWordLine_10000");

}  // namespace

BENCHMARK_MAIN();
