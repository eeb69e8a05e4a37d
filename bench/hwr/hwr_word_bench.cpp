// Words and lines through the interface with the built-in models: words of
// 5, 10 and 20 strokes and a 10-letter word, each beside the summed
// one-character time of the same letters; the longest line the engine
// takes (99 strokes, 2,500 points); and the base line of a 20-letter word
// whose every letter is ambiguous in size; the line and word separators on
// a written line and on marks spread across the whole coordinate range.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hwr/alloc.h"
#include "hwr/baseline.h"
#include "hwr/nbest.h"
#include "hwr/sentence.h"
#include "hwr/word_seg.h"
#include "khwr.h"

namespace {

using Ink = std::vector<std::vector<std::pair<int, int>>>;

// The held-out letters, first sample of each code.
const std::map<int, Ink> &Letters() {
  static std::map<int, Ink> letters = [] {
    std::map<int, Ink> out;
    std::ifstream in(HWR_HELDOUT);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("char ", 0) != 0) continue;
      std::istringstream hs(line);
      std::string word, mode;
      int code = 0, n = 0;
      hs >> word >> mode >> code >> n;
      Ink ink;
      for (int k = 0; k < n && std::getline(in, line); k++) {
        std::istringstream ps(line);
        std::vector<std::pair<int, int>> s;
        int x = 0, y = 0;
        while (ps >> x >> y) s.emplace_back(x, y);
        ink.push_back(s);
      }
      if (mode == "letters" && !out.count(code)) out[code] = ink;
    }
    return out;
  }();
  return letters;
}

// Letters of the text laid out on one line, each written apart; stops at
// `strokes` strokes when that is not 0.
std::vector<Ink> Layout(const std::string &text, size_t strokes) {
  std::vector<Ink> out;
  int x = 0;
  size_t total = 0;
  for (char ch : text) {
    auto it = Letters().find(static_cast<unsigned char>(ch));
    if (it == Letters().end()) continue;
    if (strokes != 0 && total + it->second.size() > strokes) continue;
    int minX = 1 << 20, maxX = -(1 << 20);
    for (const auto &s : it->second) {
      for (auto [px, py] : s) minX = std::min(minX, px), maxX = std::max(maxX, px);
    }
    Ink letter;
    for (const auto &s : it->second) {
      std::vector<std::pair<int, int>> moved;
      for (auto [px, py] : s) moved.emplace_back(px - minX + x, py);
      letter.push_back(moved);
    }
    x += maxX - minX + 14;
    total += letter.size();
    out.push_back(letter);
    if (strokes != 0 && total == strokes) break;
  }
  return out;
}

void Write(const std::vector<Ink> &letters, size_t from, size_t to) {
  KHWRInkClear();
  for (size_t i = from; i < to; i++) {
    for (const auto &s : letters[i]) {
      for (auto [x, y] : s) KHWRAddPoint(x, y);
      KHWREndStroke();
    }
  }
}

// The interface keeps the attribute list it is given.
int g_type, g_cands;
KHWR_MODE g_modes[2];

// The second attribute: the layout of the word bit, or the block recogniser.
void Setup(int type, KHWR_MODE second = KHWR_MODE{101, 0x10}) {
  KHWRCreate();
  KHWRSetWritingArea(0, 0, 2000, 400, 40);
  g_type = type;
  g_cands = 5;
  g_modes[0] = KHWR_MODE{0, 0xC};
  g_modes[1] = second;
  KHWRSetAttribute(&g_type, g_modes, type == 1 ? 2 : 1, &g_cands);
}

const char *const kText = "printedwordsofhandwritingkeepthelinesmoving";

// range(0): strokes of the word, or letters when range(1) is 1.
std::vector<Ink> Word(const benchmark::State &state) {
  if (state.range(1) == 1)
    return Layout(std::string(kText).substr(0, static_cast<size_t>(state.range(0))), 0);
  return Layout(kText, static_cast<size_t>(state.range(0)));
}

// range(2): 1 for the block recogniser.
void BM_Word(benchmark::State &state) {
  const std::vector<Ink> letters = Word(state);
  const bool block = state.range(2) == 1;
  Setup(1, block ? KHWR_MODE{122, 0} : KHWR_MODE{101, 0x10});
  uint16_t *result = nullptr;
  Write(letters, 0, letters.size());
  if (const int rc = KHWRecognize(&result); rc != 0)
    state.SkipWithError(("the word gave nothing: " + std::to_string(rc)).c_str());
  for (auto _ : state) {
    Write(letters, 0, letters.size());
    benchmark::DoNotOptimize(KHWRecognize(&result));
  }
  state.SetLabel(std::to_string(letters.size()) +
                 (block ? " letters, block recogniser" : " letters, run-on word by word"));
  KHWRClose();
}
BENCHMARK(BM_Word)
    ->Args({5, 0, 0})
    ->Args({10, 0, 0})
    ->Args({20, 0, 0})
    ->Args({10, 1, 0})
    ->Args({5, 0, 1})
    ->Args({10, 0, 1})
    ->Args({20, 0, 1})
    ->Args({10, 1, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_SameLettersOneByOne(benchmark::State &state) {
  const std::vector<Ink> letters = Word(state);
  Setup(0);
  uint16_t *result = nullptr;
  for (auto _ : state) {
    for (size_t i = 0; i < letters.size(); i++) {
      Write(letters, i, i + 1);
      benchmark::DoNotOptimize(KHWRecognize(&result));
    }
  }
  state.SetLabel(std::to_string(letters.size()) + " letters as single characters");
  KHWRClose();
}
BENCHMARK(BM_SameLettersOneByOne)
    ->Args({5, 0})
    ->Args({10, 0})
    ->Args({20, 0})
    ->Args({10, 1})
    ->Unit(benchmark::kMicrosecond);

// 99 strokes of about 25 points in three rows of words.
void BM_WorstLine(benchmark::State &state) {
  Setup(1, KHWR_MODE{101, 0x30});
  uint16_t *result = nullptr;
  for (auto _ : state) {
    KHWRInkClear();
    int points = 0;
    for (int s = 0; s < 99; s++) {
      const int row = s / 33, col = s % 33;
      const int x0 = col * 30 + (col / 5) * 60, y0 = row * 120;
      const int n = s < 25 ? 26 : 25;
      for (int i = 0; i < n && points < 2500; i++, points++) {
        KHWRAddPoint(x0 + (i * 7) % 20, y0 + i * 3);
      }
      KHWREndStroke();
    }
    benchmark::DoNotOptimize(KHWRecognize(&result));
  }
  state.SetLabel("99 strokes, 2,500 points, lines and words");
  KHWRClose();
}
BENCHMARK(BM_WorstLine)->Unit(benchmark::kMillisecond);

// Twenty letters that each read as small c, capital C or apostrophe: 3^20
// hypotheses, held to 32,767.
void BM_AmbiguousBaseLine(benchmark::State &state) {
  using namespace hwr;
  constexpr int n = 20;
  RCRESULT lists[n];
  KRECT boxes[n];
  int16_t bounds[n + 1];
  BSEGMENT *last = nullptr;
  for (int i = 0; i < n; i++) {
    boxes[i] = KRECT{static_cast<int16_t>(20 + (i % 3) * 10), static_cast<int16_t>(30 * i),
                     static_cast<int16_t>(30 * i + 20), 60};
    bounds[i] = static_cast<int16_t>(i);
    last = WORD_InsertBSEGMENT(last, i, i, &lists[i]);
  }
  bounds[n] = n;
  CFORM form{n, bounds, boxes};
  UDPATH paths[kMaxFoundPaths] = {};
  paths[0] = UDPATH{last->next, n, 0};
  VRKRC ctx{};
  ctx.nCand = 5;
  ctx.recMode = 0x2C0;
  for (auto _ : state) {
    for (int i = 0; i < n; i++) {
      lists[i] = RCRESULT{};
      lists[i].count = 2;
      lists[i].cand[0] = RCCAND{'c', 100, 0, 0, 0, 0, 0};
      lists[i].cand[1] = RCCAND{'\'', 200, 0, 0, 0, 0, 0};
    }
    benchmark::DoNotOptimize(ARPOST_BaseLinePostProcess(&ctx, paths, 1, &form));
  }
  WORD_FreeBSEGMENT(last);
}
BENCHMARK(BM_AmbiguousBaseLine)->Unit(benchmark::kMillisecond);

// The separators of one ink: the line split, then the word split of the
// whole ink. Argument 0: a written line of 60 letters; 1: the same number
// of strokes as small marks on 20 rows across the whole coordinate range,
// whose projections span 16,384 bins each way.
void BM_Separators(benchmark::State &state) {
  using namespace hwr;
  std::vector<std::vector<std::pair<int, int>>> strokes;
  for (const Ink &letter : Layout("the quick brown fox jumps over the lazy dog, twice: "
                                  "THE QUICK BROWN FOX",
                                  0)) {
    for (const auto &s : letter) strokes.push_back(s);
  }
  strokes.resize(std::min<size_t>(strokes.size(), 99));
  if (state.range(0) == 1) {
    for (size_t k = 0; k < strokes.size(); k++) {
      const int x0 = static_cast<int>(k % 2) * 32700, y0 = static_cast<int>(k % 20) * 1600;
      for (auto &[x, y] : strokes[k]) x = x % 60 + x0, y = y % 60 + y0;
    }
  }
  VRKINK ink{};
  int n = 0;
  for (size_t k = 0; k < strokes.size(); k++) {
    ink.strokeStart[k] = static_cast<int16_t>(n);
    for (auto [x, y] : strokes[k]) {
      if (n < kMaxInkPoints) ink.points[n++] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
  }
  ink.nStroke = static_cast<int16_t>(strokes.size());
  ink.nPoint = static_cast<int16_t>(n);
  ink.strokeStart[ink.nStroke] = static_cast<int16_t>(n);
  VRKINK work{};
  WORD_Preprocessing(&ink, &work);
  KRECT rects[kMaxWordStrokes];
  int16_t maxW = 0, maxH = 0;
  WORD_CharSizeEstimation(rects, &work, &maxW, &maxH);
  VRKRC ctx{};
  ctx.recMode = 0xC00000;
  for (auto _ : state) {
    int16_t *lines = nullptr, *words = nullptr;
    benchmark::DoNotOptimize(GetLineSeparate(&ctx, &work, rects, &lines, (maxW + maxH) / 2));
    benchmark::DoNotOptimize(
        GetSpaceSeparate(&work, 0, work.nStroke, rects, (maxW + maxH) / 2, &words));
    vrkFree(lines);
    vrkFree(words);
  }
  state.SetLabel(state.range(0) == 0 ? "a written line" : "marks across the whole range");
}
BENCHMARK(BM_Separators)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
