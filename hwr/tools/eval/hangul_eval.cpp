// Accuracy of the Hangul recogniser on an ink file of single syllables
// ("hangul") and lone jamo ("jamo"), as the one-character recogniser calls
// it: top-1 and top-5 per set, the worst-read jamo positions, the time per
// character and the models visited per jamo. Every figure is of synthetic
// ink.
//
//   khwr_hangul_eval <ink file> [<baseline>]
// With a baseline (lines "<set> <top-1 %> <top-5 %>" after "baseline"),
// exits 1 when a set falls below it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "baseline_rows.h"
#include "hwr/hangul_code.h"
#include "hwr/hangul_lone.h"
#include "hwr/hangul_match.h"
#include "hwr/hangul_syllable.h"
#include "hwr/preprocess.h"
#include "ink_engine.h"

using namespace hwr;

namespace {

// Recognises every hangul and jamo character of an ink file, first by calling the recognisers
// directly and then through the public KHWR interface, and counts how often the right code comes
// first or among the first five. Results gather in a map from set name to Tally: direct runs go
// under the character's own mode, interface runs under names starting with api. The report ends in
// baseline rows, the form that BaselineRows reads back on a later run. The exit code is 1 when a
// set falls below the baseline and 2 when the arguments, the ink file or the interface setup fail.
struct Tally {
  int n = 0, top1 = 0, top5 = 0;
  double seconds = 0;
};

// An empty set gives 0 instead of a division by zero.
double Pct(int a, int b) {
  return b == 0 ? 0.0 : 100.0 * a / b;
}

// Candidates in Unicode, best first; empty when nothing was recognised.
std::vector<int> Recognise(const InkChar &c) {
  // Both buffers are shared by all calls, so this must not run on two threads at once.
  static VRKINK ink;
  static INKC inkc;
  ink = VrkInkOf(c);
  std::vector<int> out;
  // Ink that cannot be converted gives an empty list, which the tallies count as a miss.
  if (!Ink2InkC(&inkc, &ink)) return out;
  VRKRC rc{10, kModeUnicode | 0x20, 0, 0, 0};
  RCRESULT result{};
  if (c.mode == "hangul" && vrkRecognizeHangul(&rc, &inkc, &result, nullptr)) {
    for (int i = 0; i < result.count; i++) out.push_back(result.cand[i].code);
  }
  VRKRC lone{10, kModeUnicode | kModeLoneConsonant | kModeLoneVowel, 0, 0, 0};
  if (c.mode == "jamo" && vrkRecognizeHangulJasoIn(&lone, &ink, 0, ink.nStroke, &inkc, &result)) {
    for (int i = 0; i < result.count; i++) out.push_back(result.cand[i].code);
  }
  return out;
}

// An empty candidate list still adds to n, so failures to recognise lower both rates.
void Count(Tally *t, const std::vector<int> &cands, int code, double seconds) {
  t->n++;
  t->seconds += seconds;
  bool in5 = false;
  for (size_t i = 0; i < cands.size() && i < 5; i++) in5 = in5 || cands[i] == code;
  t->top1 += !cands.empty() && cands[0] == code;
  t->top5 += in5;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: khwr_hangul_eval <ink file> [<baseline>]\n");
    return 2;
  }
  std::vector<InkChar> chars;
  if (!LoadInkFile(argv[1], &chars)) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::map<std::string, Tally> sets;
  // Keyed by the wanted index of the part; confusions is keyed by the pair of wanted and read.
  std::map<int, int> wrongByPart[3];
  std::map<std::pair<int, int>, int> confusions[3];
  const char *partName[3] = {"initial", "vowel", "final"};
  for (const InkChar &c : chars) {
    Tally &t = sets[c.mode];
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<int> cands = Recognise(c);
    // The time includes converting the ink, as Recognise does that too.
    t.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t.n++;
    bool in5 = false;
    for (size_t i = 0; i < cands.size() && i < 5; i++) in5 = in5 || cands[i] == c.code;
    t.top1 += !cands.empty() && cands[0] == c.code;
    t.top5 += in5;
    // Which jamo of a syllable the best candidate got wrong.
    if (c.mode == "hangul" && (cands.empty() || cands[0] != c.code)) {
      const KSA want = CODE_Unicode2Ksa(static_cast<uint16_t>(c.code));
      // With no candidate at all, the parts of kKsaNone stand in for the ones read.
      const KSA got = cands.empty() ? kKsaNone : CODE_Unicode2Ksa(static_cast<uint16_t>(cands[0]));
      const int w[3] = {KsaCho(want), KsaJung(want), KsaJong(want)};
      const int g[3] = {KsaCho(got), KsaJung(got), KsaJong(got)};
      // One wrong syllable can count under several parts, so the three totals may add up to more
      // than the number of misses.
      for (int p = 0; p < 3; p++) {
        if (w[p] != g[p]) {
          wrongByPart[p][w[p]]++;
          confusions[p][{w[p], g[p]}]++;
        }
      }
    }
  }
  // Null when the path has no slash; the heading then shows the argument as given.
  const char *base = strrchr(argv[1], '/');
  // The syllables through the public interface: Hangul alone, and Hangul
  // with the Latin letters (the script chosen for each syllable).
  if (KHWRCreate() != 0 || KHWRSetWritingArea(0, 0, 480, 480, 30) != 0) return 2;
  for (const InkChar &c : chars) {
    if (c.mode == "jamo") {
      const auto t0 = std::chrono::steady_clock::now();
      const std::vector<int> cands = ApiCandidates(c, {{101, 0x400 | 0x1000}});
      Count(&sets["api_jamo"], cands, c.code,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    if (c.mode != "hangul") continue;
    // The second pass adds the Latin letters to the same syllable, so api and api_mixed differ
    // only in the scripts allowed.
    for (int mixed = 0; mixed < 2; mixed++) {
      std::vector<KHWR_MODE> attrs = {{101, 0x100}};
      if (mixed) attrs.push_back({0, 0xC});
      const auto t0 = std::chrono::steady_clock::now();
      const std::vector<int> cands = ApiCandidates(c, attrs);
      Count(&sets[mixed ? "api_mixed" : "api"], cands, c.code,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      // Scores the choice of script alone. A best code from 0xAC00 on, where the Hangul syllables
      // begin in Unicode, counts as right even if it is another syllable, which is why the wanted
      // code itself is passed in. The time is 0 because api_mixed already has it.
      if (mixed)
        Count(&sets["api_script"],
              cands.empty() || cands[0] < 0xAC00 ? std::vector<int>{} : std::vector<int>{c.code},
              c.code, 0);
    }
  }
  KHWRClose();
  printf("# Hangul recogniser on %s (synthetic ink)\n", base ? base + 1 : argv[1]);
  printf("# set        n   top-1 %%  top-5 %%  ms/char\n");
  for (auto &[name, t] : sets) {
    printf("%-8s %6d   %6.1f   %6.1f   %6.3f\n", name.c_str(), t.n, Pct(t.top1, t.n),
           Pct(t.top5, t.n), t.n ? 1000.0 * t.seconds / t.n : 0.0);
  }
  for (int p = 0; p < 3; p++) {
    printf("# syllables wrong in the %s, by its index or slot:", partName[p]);
    for (auto [k, v] : wrongByPart[p]) printf(" %d:%d", k, v);
    printf("\n");
  }
  for (int p = 0; p < 3; p++) {
    std::vector<std::pair<int, std::pair<int, int>>> worst;
    // Counts are negated so that an ascending sort puts the most frequent confusion first; ties go
    // by wanted, then read. Printing turns the sign back.
    for (auto &[k, v] : confusions[p]) worst.push_back({-v, k});
    std::sort(worst.begin(), worst.end());
    printf("# %s read as another (index or slot wanted>read:count):", partName[p]);
    for (size_t i = 0; i < worst.size() && i < 12; i++) {
      printf(" %d>%d:%d", worst[i].second.first, worst[i].second.second, -worst[i].first);
    }
    printf("\n");
  }
  int models = 0;
  for (int c = 0; c < kJamoClasses; c++) models += g_jamoModels.headers[c].count;
  printf("# %d jamo models\n", models);
  printf("baseline\n");
  for (auto &[name, t] : sets)
    printf("%s %.1f %.1f\n", name.c_str(), Pct(t.top1, t.n), Pct(t.top5, t.n));
  if (argc < 3) return 0;
  int fails = 0;
  for (const std::string &row : BaselineRows(argv[2])) {
    std::istringstream rs(row);
    std::string name;
    double b1 = 0, b5 = 0;
    // Rows that do not parse and sets absent from this run are skipped, not failed. Testing count
    // first also keeps sets[name] below from adding an empty entry.
    if (!(rs >> name >> b1 >> b5) || !sets.count(name)) continue;
    const Tally &t = sets[name];
    // Baseline figures are printed with one decimal and may lie up to 0.05 above the true value. A
    // rate of 96.96 is stored as 97.0, and 96.96 + 0.05 still passes.
    if (Pct(t.top1, t.n) + 0.05 < b1 || Pct(t.top5, t.n) + 0.05 < b5) {
      fprintf(stderr, "%s below its baseline: %.1f %.1f < %.1f %.1f\n", name.c_str(),
              Pct(t.top1, t.n), Pct(t.top5, t.n), b1, b5);
      fails++;
    }
  }
  return fails ? 1 : 0;
}
