// One character through the interface with the built-in models, per mode,
// over the held-out ink: time per character, and the engine's allocations
// per recognition with the blocks still held after 10,000 recognitions.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hwr/alloc.h"
#include "khwr.h"

namespace {

struct Char {
  std::string mode;
  std::vector<std::vector<std::pair<int, int>>> strokes;
};

// The file is parsed once and kept, so BM_OneCharacter can hold pointers to the elements. A file
// that cannot be opened gives an empty list.
const std::vector<Char> &Heldout() {
  static std::vector<Char> chars = [] {
    std::vector<Char> out;
    std::ifstream in(HWR_HELDOUT);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("char ", 0) != 0) continue;
      std::istringstream hs(line);
      std::string word;
      Char c;
      int code = 0, n = 0;
      // The code is read only to reach the stroke count behind it. A header without a readable
      // count leaves n at 0 and gives a character with no strokes.
      hs >> word >> c.mode >> code >> n;
      // The count is tested before getline, so the next character's header is not consumed once
      // the last stroke has been read.
      for (int k = 0; k < n && std::getline(in, line); k++) {
        std::istringstream ps(line);
        std::vector<std::pair<int, int>> s;
        int x = 0, y = 0;
        while (ps >> x >> y) s.emplace_back(x, y);
        c.strokes.push_back(s);
      }
      out.push_back(c);
    }
    return out;
  }();
  return chars;
}

// The name must equal the mode word in the ink file, as BM_OneCharacter selects its characters by
// comparing the two.
struct Mode {
  const char *name;
  std::vector<KHWR_MODE> attributes;
};

// The benchmark argument is an index into this table; adding a row means widening the DenseRange
// below.
const Mode kModes[] = {
    {"letters", {{0, 0xC}}}, {"digits", {{130, 0}}},    {"symbols", {{132, 0}}},
    {"greek", {{34, 0xC}}},  {"cyrillic", {{32, 0xC}}}, {"gestures", {{127, 0}}},
};

// Clears the previous ink first, so that strokes do not pile up from one character to the next.
void Write(const Char &c) {
  KHWRInkClear();
  for (const auto &s : c.strokes) {
    for (auto [x, y] : s) KHWRAddPoint(x, y);
    KHWREndStroke();
  }
}

void BM_OneCharacter(benchmark::State &state) {
  const Mode &m = kModes[state.range(0)];
  state.SetLabel(m.name);
  std::vector<const Char *> inks;
  for (const Char &c : Heldout()) {
    if (c.mode == m.name) inks.push_back(&c);
  }
  if (inks.empty()) {
    state.SkipWithError("no held-out ink for the mode");
    return;
  }
  KHWRCreate();
  KHWRSetWritingArea(0, 0, 240, 240, 40);
  int type = 0, cands = 5;
  // A copy, because the table is const and the call takes a pointer to modifiable entries.
  std::vector<KHWR_MODE> attrs = m.attributes;
  KHWRSetAttribute(&type, attrs.data(), static_cast<int>(attrs.size()), &cands);
  uint16_t *result = nullptr;
  size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Cycles through the mode's characters: with three inks the order is 0, 1, 2, 0. Writing is
    // kept out of the timing.
    Write(*inks[i++ % inks.size()]);
    cands = 5;
    state.ResumeTiming();
    KHWRecognize(&result);
    benchmark::DoNotOptimize(result);
  }
  KHWRClose();
}
BENCHMARK(BM_OneCharacter)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// 10,000 recognitions of mixed letters and digits: allocations made per
// recognition and the growth of blocks held, which must stay 0.
void BM_AllocationsOver10000(benchmark::State &state) {
  const std::vector<Char> &chars = Heldout();
  for (auto _ : state) {
    KHWRCreate();
    int type = 0, cands = 5;
    KHWR_MODE attrs[2] = {{0, 0xC}, {130, 0}};
    KHWRSetAttribute(&type, attrs, 2, &cands);
    uint16_t *result = nullptr;
    Write(chars[0]);
    // One recognition runs before the baseline is read, so that blocks allocated on first use do
    // not count as growth.
    KHWRecognize(&result);
    const uint32_t made = hwr::vrkAllocCount();
    const int32_t live = hwr::vrkAllocLive();
    for (int n = 0; n < 10000; n++) {
      Write(chars[n % chars.size()]);
      cands = 5;
      KHWRecognize(&result);
    }
    // The divisor is a double to keep fractions: 25,000 allocations give 2.5.
    state.counters["allocs_per_recognition"] = (hwr::vrkAllocCount() - made) / 10000.0;
    state.counters["held_block_growth"] = hwr::vrkAllocLive() - live;
    KHWRClose();
  }
}
// One iteration is enough, as its body already makes the 10,000 recognitions.
BENCHMARK(BM_AllocationsOver10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
