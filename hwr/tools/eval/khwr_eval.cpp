// Accuracy of the engine on held-out ink files, through the public
// interface only: top-1 and top-5 per mode and per source file, the worst
// confusions, every confusion per pair of codes, the figures per written
// form and the time per character. Every figure is of synthetic ink.
//
//   khwr_eval <ink file>... [<baseline>]
// Each ink file (named *.ink) is one source; the modes of the first are
// named as they are, those of a further file "heldout-<source>.ink" as
// "<source>:<mode>". With a baseline (lines "<mode> <top-1 %> <top-5 %>
// [<case-folded top-1 %>]", as this tool writes them after "baseline"),
// exits 1 when any mode of any source falls below it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "baseline_rows.h"
#include "ink_engine.h"
#include "ink_file.h"
#include "khwr.h"
#include "words_eval.h"

namespace {

// The size rate of the writing area: the share of its height from which a
// letter whose cases share a shape reads as a capital, as an application
// sets it for its writing box. The inks are written in a 240-unit line at
// sizes that vary from letter to letter; the rate was chosen on the
// validation ink (KHWR_EVAL_SIZE_RATE sets another to choose it again).
constexpr int kSizeRate = 30;

using Char = InkChar;

struct Mode {
  const char *name;
  std::vector<std::string> sources;  // ink modes it is measured on
  std::vector<KHWR_MODE> attributes;
};

const std::vector<Mode> &Modes() {
  static const std::vector<Mode> modes = {
      {"letters", {"letters"}, {{0, 0xC}}},
      {"letters_digits", {"letters", "digits"}, {{0, 0xC}, {130, 0}}},
      {"digits", {"digits"}, {{130, 0}}},
      {"symbols", {"symbols"}, {{132, 0}}},
      {"greek", {"greek"}, {{34, 0xC}}},
      {"cyrillic", {"cyrillic"}, {{32, 0xC}}},
      {"gestures", {"gestures"}, {{127, 0}}},
      {"accented", {"accented"}, {{31, 0xC}}},  // every Latin language
  };
  return modes;
}

// A letter whose capital is a larger copy of its small letter, as its small
// letter; any other code as it is. Without a line to write on, only the
// ink's size tells such a pair apart.
int FoldCase(int code) {
  static const std::u16string small =
      u"copsuvwxz\u03BA\u03BF\u03C1\u03C7\u03C8"
      u"\u0432\u0436\u0437\u0438\u0439\u043A\u043B\u043C\u043D\u043E\u043F\u0440\u0441"
      u"\u0443\u0444\u0445\u0446\u0447\u0448\u0449\u044A\u044B\u044C\u044D\u044E\u044F";
  const bool capital = (code >= 'A' && code <= 'Z') || (code >= 0x391 && code <= 0x3A9) ||
                       (code >= 0x410 && code <= 0x42F);
  const int lower = capital ? code + 0x20 : code;
  return small.find(static_cast<char16_t>(lower)) != std::u16string::npos ? lower : code;
}

struct Score {
  int inks = 0, top1 = 0, top5 = 0, folded = 0;
  double seconds = 0;
  std::map<std::pair<int, int>, int> confusions;
};

// The candidates of one character, best first.
std::vector<int> Recognize(const Char &c, const Mode &m) {
  return ApiCandidates(c, m.attributes);
}

double Percent(int n, int of) {
  return of > 0 ? 100.0 * n / of : 0.0;
}

// Pairs whose confusions are counted both ways: the look-alikes the
// one-character path is known for and the pairs its deciders decide. A '*'
// marks the pairs that only the size rule of post-processing tells apart
// (the same shape in both cases); the base line of a word decides them.
const char *const kPairs[] = {
    "pP*", "ji", "lI*", "l1*", "I1", "oO*", "o0*", "O0", "cC*", "sS*", "uv", "uU*", "vV*",
    "UV",  "08", "04",  "18",  "48", "49",  "12",  "39", "46",  "35",  "57", "59",  "06",
    "37",  "15", "19",  "17",  "16", "13",  "79",  "an", "au",  "aq",  "ad", "ac",  "fg",
    "ft",  "Ff", "gy",  "gq",  "gs", "ah",  "hk",  "hn", "nu",  "hr",  "bh", "el",  "cl",
    "np",  "nr", "kn",  "mn",  "oq", "co",  "qy",  "rv", "pr",  "cr",  "cs", "Nw",  "xy",
    "az",  "fz", "tz",  "bo",  "kh", "5t",  "VX",  "vx", "c<",  "c[",  ":;", "!:",  "NA",
    "BR",  "BD", "pD",  "LC",  "CE", "sE",  "qE",  "EF", "aG",  "AH",  "ZI", "RK",  "HM",
    "WN",  "DP", "KR",  "HR",  "JS", "TJ",  "UW",  "YJ", "iY",
};

// The pairs the Greek, Latin and Cyrillic deciders decide, by code.
const uint16_t kCodePairs[][2] = {
    {0x3BC, 0x397}, {0x3C2, 0x399}, {0x3B7, 0x39B}, {0x3B1, 0x39B}, {0x3A0, 0x39B}, {0x3A0, 0x39C},
    {0x3B7, 0x39C}, {0x3A0, 0x3B7}, {0x3B4, 0x3BF}, {0x3B4, 0x3C3}, {0x3B4, 0x3B9}, {0x3BD, 0x3B9},
    {0x3BD, 0x3C3}, {0x3C3, 0x39F}, {0x3A3, 0x3B5}, {0x3B9, 0x3B5}, {0x3C4, 0x3B5}, {0x3C2, 0x3B6},
    {0x3BE, 0x3B6}, {0x3BC, 0x3A5}, {0x3B7, 0x3B1}, {0x3B1, 0x3B8}, {0x3BF, 0x3C5}, {0x3C5, 0x3BD},
    {0x39D, 0x3C9}, {0x399, 0x3C4}, {0x396, 0x3C4}, {0x394, 0x3BF}, {0x394, 0x39F}, {0x386, 0x389},
    {0x3AE, 0x3AC}, {0x3AD, 0x3AF}, {0x3CC, 0x3CD}, {0x3CC, 0x3AF}, {0x3CE, 0x3CD}, {0x3AF, 0x3CD},
    {'a', 0x105},   {'u', 0x173},   {'f', 0x142},   {'l', 0x13C},   {'t', 0x163},   {'u', 0xE6},
    {'i', 0x13A},   {0xEE, 0x13A},  {'t', 0x141},   {0xED, 0x13A},  {0x13E, 0x13A}, {0x13D, 0x139},
    {'D', 0xDE},    {'p', 0xFE},    {'b', 0xFE},    {0x105, 0x173}, {'l', 0x12E},   {0x13C, 0x12E},
    {'t', 0x12E},   {'I', 0x12E},   {'i', 0x12F},   {'T', 0x162},   {0xF6, 0x151},  {0xFC, 0x171},
    {0x44F, 0x43C}, {0x43B, 0x44F}, {0x409, 0x40A}, {0x406, 0x408}, {0x447, 0x438}, {0x442, 0x448},
    {0x433, 0x427}, {0x438, 0x43F}, {0x43F, 0x43D}, {0x446, 0x447}, {0x436, 0x448}, {0x442, 0x436},
    {0x418, 0x426}, {0x41F, 0x45B}, {0x41F, 0x41D}, {0x41D, 0x410}, {0x413, 0x422}, {0x43F, 0x440},
    {0x423, 0x437}, {0x421, 0x415}, {0x441, 0x435}, {0x430, 0x438}, {0x434, 0x437}, {0x447, 0x443},
    {0x443, 0x446}, {0x408, 0x417}, {0x417, 0x406}, {0x415, 0x404}, {0x490, 0x403}, {0x43A, 0x445},
    {0x433, 0x442}, {0x407, 0x401}, {0x402, 0x40B}, {0x436, 0x442}, {0x433, 0x440}, {0x423, 0x425},
    {0x430, 0x441}, {0x42C, 0x44A}, {0x434, 0x443},
};

// The modes of one source measured on its inks; faces of the letters mode
// by their source face and, for an ink whose face names its written form
// ("<source>:<form>"), the form per code in the ink's own mode.
struct SourceScores {
  std::string prefix;  // "" for the first source, else "<source>:"
  std::map<std::string, Score> modes, faces;
  std::map<std::tuple<std::string, std::string, int>, Score> forms;  // mode, form, code
};

void Count(Score *s, const std::vector<int> &got, int want) {
  s->inks++;
  const bool first = !got.empty() && got[0] == want;
  if (first) s->top1++;
  if (!got.empty() && FoldCase(got[0]) == FoldCase(want)) s->folded++;
  if (std::find(got.begin(), got.end(), want) != got.end()) s->top5++;
  if (!first) s->confusions[{want, got.empty() ? 0 : got[0]}]++;
}

SourceScores Measure(const std::vector<Char> &chars, const std::string &prefix) {
  SourceScores out;
  out.prefix = prefix;
  for (const Mode &m : Modes()) {
    Score &s = out.modes[m.name];
    for (const Char &c : chars) {
      if (std::find(m.sources.begin(), m.sources.end(), c.mode) == m.sources.end()) continue;
      const int want = m.name == std::string("gestures") && c.code == 1 ? 16 : c.code;
      const auto t0 = std::chrono::steady_clock::now();
      const std::vector<int> got = Recognize(c, m);
      s.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      Count(&s, got, want);
      const bool form = c.face.find(':') != std::string::npos;
      if (m.name == std::string("letters") && !c.face.empty() && !form) {
        Count(&out.faces[c.face], got, want);
      }
      if (form && c.mode == m.name) Count(&out.forms[{m.name, c.face, c.code}], got, want);
    }
  }
  return out;
}

void PrintSource(const SourceScores &src, const char *path) {
  const std::string &p = src.prefix;
  printf("# source %s%s\n", p.empty() ? "" : p.c_str(), path);
  for (const Mode &m : Modes()) {
    const Score &s = src.modes.at(m.name);
    printf("mode %-15s %4d %6.1f %6.1f %8.1f %6.1f\n", (p + m.name).c_str(), s.inks,
           Percent(s.top1, s.inks), Percent(s.top5, s.inks),
           s.inks ? 1e6 * s.seconds / s.inks : 0.0, Percent(s.folded, s.inks));
  }
  for (const auto &[face, s] : src.faces) {
    printf("face letters %-8s %4d %6.1f %6.1f %6.1f\n", face.c_str(), s.inks,
           Percent(s.top1, s.inks), Percent(s.top5, s.inks), Percent(s.folded, s.inks));
  }
  for (const Mode &m : Modes()) {
    std::vector<std::pair<int, std::pair<int, int>>> worst;
    for (const auto &[pair, n] : src.modes.at(m.name).confusions) worst.push_back({n, pair});
    std::stable_sort(worst.begin(), worst.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    printf("confusions %s:", (p + m.name).c_str());
    for (size_t i = 0; i < worst.size() && i < 8; i++) {
      printf(" U+%04X>U+%04X x%d", worst[i].second.first, worst[i].second.second, worst[i].first);
    }
    printf("\n");
  }
  // Per written form of a code: how often it came first (case-folded in
  // the letters modes, where only the ink's size tells same-shape cases
  // apart); a form first in fewer than 9 of 10 of its inks is marked.
  int forms = 0, weak = 0;
  for (const auto &[key, s] : src.forms) {
    const auto &[mode, form, code] = key;
    const bool letters = mode.rfind("letters", 0) == 0;
    const int right = letters ? s.folded : s.top1;
    forms++;
    if (10 * right < 9 * s.inks) weak++;
    std::vector<std::pair<int, int>> got;
    for (const auto &[pair, n] : s.confusions) got.push_back({n, pair.second});
    std::stable_sort(got.begin(), got.end(), std::greater<>());
    printf("form %s%s U+%04X %-22s %3d %6.1f %6.1f%s", p.c_str(), mode.c_str(), code, form.c_str(),
           s.inks, Percent(right, s.inks), Percent(s.top5, s.inks),
           10 * right < 9 * s.inks ? " below-9-of-10" : "");
    for (size_t i = 0; i < got.size() && i < 3; i++)
      printf(" >U+%04X x%d", got[i].second, got[i].first);
    printf("\n");
  }
  if (forms > 0) printf("forms %s %d, first in fewer than 9 of 10: %d\n", path, forms, weak);
}

// Every confusion of a source, per pair of codes, over its modes.
void PrintConfusionPairs(const SourceScores &src) {
  for (const Mode &m : Modes()) {
    for (const auto &[pair, n] : src.modes.at(m.name).confusions) {
      printf("confusion %s%s U+%04X U+%04X %d\n", src.prefix.c_str(), m.name, pair.first,
             pair.second, n);
    }
  }
}

// The source of a further ink file: its name without directory, the
// "heldout-" before it and ".ink" after it.
std::string SourceName(const std::string &path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (name.rfind("heldout-", 0) == 0) name = name.substr(8);
  return name.substr(0, name.size() - 4);
}

bool IsInkFile(const char *arg) {
  const size_t n = strlen(arg);
  return n > 4 && strcmp(arg + n - 4, ".ink") == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 2 && strcmp(argv[1], "--words") == 0) return WordsMain(argc - 1, argv + 1);
  std::vector<const char *> inkFiles;
  const char *baseline = nullptr;
  for (int i = 1; i < argc; i++) {
    if (IsInkFile(argv[i])) {
      inkFiles.push_back(argv[i]);
    } else {
      baseline = argv[i];
    }
  }
  if (inkFiles.empty()) {
    fprintf(stderr, "usage: khwr_eval <ink file>... [<baseline>]\n");
    return 2;
  }
  const char *rate_text = getenv("KHWR_EVAL_SIZE_RATE");
  const int rate = rate_text != nullptr ? atoi(rate_text) : kSizeRate;
  if (KHWRCreate() != 0 || KHWRSetWritingArea(0, 0, 240, 240, rate) != 0) return 2;
  std::vector<SourceScores> sources;
  for (size_t f = 0; f < inkFiles.size(); f++) {
    std::vector<Char> chars;
    if (!LoadInkFile(inkFiles[f], &chars)) {
      fprintf(stderr, "khwr_eval: cannot read %s\n", inkFiles[f]);
      return 2;
    }
    sources.push_back(Measure(chars, f == 0 ? "" : SourceName(inkFiles[f]) + ":"));
  }
  KHWRClose();
  printf("# Handwriting accuracy on the synthetic held-out ink (generated, not real writers)\n");
  printf("# mode inks top-1%% top-5%% microseconds-per-character top-1%%-case-folded\n");
  printf(
      "# (the last column also takes the other case of a letter whose two cases share a shape)\n");
  for (size_t f = 0; f < sources.size(); f++) PrintSource(sources[f], inkFiles[f]);
  const std::map<std::string, Score> &scores = sources[0].modes;
  // Per pair a, b: the inks of a read as b and of b read as a, over the
  // modes the two codes are measured in.
  printf("# pair a b: inks of a read as b, inks of b read as a (summed over the modes above)\n");
  for (const char *p : kPairs) {
    const int a = static_cast<unsigned char>(p[0]), b = static_cast<unsigned char>(p[1]);
    int ab = 0, ba = 0;
    for (const auto &[name, score] : scores) {
      auto f = score.confusions.find({a, b});
      if (f != score.confusions.end()) ab += f->second;
      auto g = score.confusions.find({b, a});
      if (g != score.confusions.end()) ba += g->second;
    }
    printf("pair %c %c %3d %3d%s\n", a, b, ab, ba, p[2] == '*' ? " size-rule" : "");
  }
  for (const auto &p : kCodePairs) {
    int ab = 0, ba = 0;
    for (const auto &[name, score] : scores) {
      auto f = score.confusions.find({p[0], p[1]});
      if (f != score.confusions.end()) ab += f->second;
      auto g = score.confusions.find({p[1], p[0]});
      if (g != score.confusions.end()) ba += g->second;
    }
    printf("pair U+%04X U+%04X %3d %3d\n", p[0], p[1], ab, ba);
  }
  printf("# confusion <mode> <code> <read as> <inks>, every pair of every source\n");
  for (const SourceScores &src : sources) PrintConfusionPairs(src);
  printf("baseline\n");
  std::map<std::string, const Score *> all;
  for (const SourceScores &src : sources) {
    for (const Mode &m : Modes()) {
      const Score &s = src.modes.at(m.name);
      all[src.prefix + m.name] = &s;
      printf("%s%s %.1f %.1f %.1f\n", src.prefix.c_str(), m.name, Percent(s.top1, s.inks),
             Percent(s.top5, s.inks), Percent(s.folded, s.inks));
    }
  }
  if (baseline == nullptr) return 0;
  bool regressed = false;
  for (const std::string &line : BaselineRows(baseline)) {
    std::istringstream ls(line);
    std::string name;
    double top1 = 0, top5 = 0, folded = 0;
    if (!(ls >> name >> top1 >> top5) || !all.count(name)) continue;
    if (!(ls >> folded)) folded = 0;
    const Score &s = *all[name];
    // The figures are printed to one decimal; compare as printed.
    const double now1 = Percent(s.top1, s.inks), now5 = Percent(s.top5, s.inks),
                 nowf = Percent(s.folded, s.inks);
    if (now1 + 0.05 < top1 || now5 + 0.05 < top5 || nowf + 0.05 < folded) {
      fprintf(stderr,
              "regression in %s: top-1 %.1f (was %.1f), top-5 %.1f (was %.1f), "
              "case-folded %.1f (was %.1f)\n",
              name.c_str(), now1, top1, now5, top5, nowf, folded);
      regressed = true;
    }
  }
  return regressed ? 1 : 0;
}
