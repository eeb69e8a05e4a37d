// Jamo models from training ink, for the Hangul model generator: every
// syllable or lone jamo of the ink is preprocessed and pre-classified by the
// engine itself, so a model's class and frame are those the recogniser
// gives the same strokes; per class and code, prototypes are chosen on the
// engine's own elastic distance (greedy medoids), and those that would make
// more jamo of other codes in their class nearest to them than they make
// right of their own are left out, as long as every form of every jamo in
// every position keeps one.
//
//   khwr_jamo_models <training ink> <models out> <measures out>
//
// The ink holds "syl <unicode> <strokes> <initial> <vowel> <final strokes>
// <initial info> <vowel info> <final info> <initial joined> <final joined>",
// then a line of "x y ..." per stroke; the part counts are those before any
// join. A joined syllable is cut as the recogniser cuts it: the vowel
// search's hypothesis of the true vowel, its ligature refined and its
// record rebuilt, gives the strokes of each jamo. Its vowel and initial (or
// final) also report the join as "join <cj|jj> <vowel slot> <consonant>";
// a hypothesis whose cut gives the syllable a final it lacks (or takes away
// its final) is passed over. Models are written as
// "model <class> <code> <info> <strokes> <stroke starts ...> <x y ...>"; measures as "size <kind>
// <consonant> <vowel type> <with final> <width> <height>" and "fit <kind> <half point sum>
// <distance without correction>".
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "hwr/hangul_code.h"
#include "hwr/hangul_jamo.h"
#include "hwr/hangul_match.h"
#include "hwr/hangul_prep.h"
#include "hwr/hangul_vsearch.h"
#include "hwr/preprocess.h"

using namespace hwr;

namespace {

struct Sample {
  int cls, code, info, kind, pos;
  int hypothesis;  // the vowel search's code the jamo is matched under
  JASODATA jamo;
};

std::vector<uint8_t> Record(const Sample &s) {
  const JASODATA &j = s.jamo;
  std::vector<uint8_t> r;
  r.push_back(static_cast<uint8_t>(8 + j.nStroke + 2 * j.nPoint));
  r.push_back(static_cast<uint8_t>(s.info & 0xFF));
  r.push_back(static_cast<uint8_t>(s.info >> 8));
  r.push_back(static_cast<uint8_t>(s.code & 0xFF));
  r.push_back(static_cast<uint8_t>(s.code >> 8));
  r.push_back(0);
  r.push_back(0);
  for (int k = 0; k <= j.nStroke; k++) r.push_back(j.strokeStart[k]);
  for (int i = 0; i < j.nPoint; i++) {
    r.push_back(j.points[i].x);
    r.push_back(j.points[i].y);
  }
  return r;
}

// The engine's distance of an input jamo to one model, 300 when the model
// does not pass the filters; the correction by point count left out.
int Distance(const Sample &input, const std::vector<uint8_t> &model, int modelPoints) {
  static std::vector<CLASSHEADER> headers(kJamoClasses, CLASSHEADER{0, 0, 0});
  headers[input.cls] = {1, static_cast<uint16_t>(model.size()), 0};
  g_jamoModels = {headers.data(), model.data(), static_cast<uint32_t>(model.size())};
  const VRKRC rc{10, 0x18, 0x3F8, 0, 0};
  MATCH_ModelMatching(&rc, input.cls, &input.jamo, input.hypothesis);
  headers[input.cls] = {0, 0, 0};
  if (_nMatchNum == 0) return kJamoNoMatch;
  int d = _udMatchList[0].dist;
  const int sum = input.jamo.nPoint + modelPoints;
  if (sum < 60) d -= _cSmoothVal[input.kind][sum / 2];
  return d;
}

int VowelSlot(int v) {
  return 8 * (v / 6) + 2 + v % 6;
}

// The record and part stroke counts of a joined syllable as the recogniser
// cuts it, or nullptr when its vowel search misses the true vowel.
const PREPDATA *CutJoined(const VRKRC *rc, INKC *inkc, int vowel, const int part[3],
                          const int joined[2], int cut[3]) {
  memset(_udJungCand, 0, sizeof(_udJungCand));
  _cJungCand = 0;
  if (!PREP_SameIntervalSampling(inkc, &_udPrepData, &_udSampling) ||
      !SRCH_SearchVowel(rc, &_udSampling)) {
    return nullptr;
  }
  const int first = part[0] - joined[0], last = part[0] + part[1] - 1 - joined[0];
  const PREPDATA &S = _udSampling;
  for (int i = 0; i < _cJungCand; i++) {
    JUNGCAND h = _udJungCand[i];
    if ((h.code & 0x3EF) != vowel << 5 || h.firstStroke != first || h.lastStroke != last) continue;
    const bool whole = h.firstPoint == S.strokeStart[h.firstStroke] &&
                       h.lastPoint == S.strokeStart[h.lastStroke + 1] - 1;
    if (whole) continue;
    LIGAT_RemoveLigarture(&h);
    if (!MAIN_RetouchPreprocessedData(&h, &_udPrepData, &S, &_udRetouched)) continue;
    cut[0] = h.choStrokes;
    cut[1] = h.jongFirstStroke - h.choStrokes;
    cut[2] = _udRetouched.nStroke - h.jongFirstStroke;
    // A cut that leaves the initial or the vowel without strokes, or gives
    // the syllable a final it lacks (or takes away the one it has), does not
    // part its jamo: the next hypothesis of the true vowel may.
    if (cut[0] < 1 || cut[1] < 1 || cut[2] < 0 || (cut[2] > 0) != (part[2] > 0)) continue;
    return &_udRetouched;
  }
  return nullptr;
}

// A form of a jamo in a position: code, position (0 initial, 1 vowel,
// 2 final, 3 lone) and model information.
using Unit = std::tuple<int, int, int>;

// The jamo of one class and code: every member, those the prototypes are
// chosen from (every stride-th), their distances to each other, the chosen
// prototypes (indices into m) and the forms the group holds.
struct Group {
  std::vector<size_t> all, m;
  std::vector<int> D;
  std::vector<size_t> chosen;
  std::vector<Unit> units;
};

void ChooseMedoids(const std::vector<Sample> &samples, size_t cap, Group *g) {
  std::vector<size_t> &m = g->m;
  const size_t stride = g->all.size() > cap ? (g->all.size() + cap - 1) / cap : 1;
  for (size_t i = 0; i < g->all.size(); i += stride) m.push_back(g->all[i]);
  for (size_t i : g->all) {
    const Unit u{samples[i].code, samples[i].pos, samples[i].info};
    if (std::find(g->units.begin(), g->units.end(), u) == g->units.end()) g->units.push_back(u);
  }
  const size_t N = m.size();
  std::vector<std::vector<uint8_t>> recs;
  for (size_t j : m) recs.push_back(Record(samples[j]));
  std::vector<int> &D = g->D;
  D.resize(N * N);
  for (size_t a = 0; a < N; a++) {
    for (size_t b = 0; b < N; b++)
      D[a * N + b] = a == b ? 0 : Distance(samples[m[a]], recs[b], samples[m[b]].jamo.nPoint);
  }
  const size_t kMax = std::clamp<size_t>(N / 6, 1, 8);
  std::vector<int> best(N, kJamoNoMatch);
  long total = static_cast<long>(N) * kJamoNoMatch;
  while (g->chosen.size() < kMax) {
    long bestTotal = total;
    size_t pick = N;
    for (size_t c = 0; c < N; c++) {
      long t = 0;
      for (size_t a = 0; a < N; a++) t += std::min(best[a], D[a * N + c]);
      if (t < bestTotal) {
        bestTotal = t;
        pick = c;
      }
    }
    // A further prototype must bring its members at least 2 closer each.
    if (pick == N || (!g->chosen.empty() && total - bestTotal < 2 * static_cast<long>(N))) break;
    g->chosen.push_back(pick);
    for (size_t a = 0; a < N; a++) best[a] = std::min(best[a], D[a * N + pick]);
    total = bestTotal;
  }
}

// Drops, one at a time, the prototype of the class whose removal makes the
// most of its jamo (each chosen member standing for the stride it was
// taken from) nearest to a prototype of their own code, while the forms its
// group holds keep another; the number dropped.
template <typename It>
int PruneClass(const std::vector<Sample> &samples, It begin, It end, std::map<Unit, int> *serving) {
  struct Proto {
    Group *g;
    size_t c;
    std::vector<uint8_t> rec;
    bool live;
  };
  std::vector<Proto> protos;
  std::vector<size_t> members;
  std::vector<double> weight;
  for (It it = begin; it != end; ++it) {
    Group &g = it->second;
    for (size_t c : g.chosen) protos.push_back({&g, c, Record(samples[g.m[c]]), true});
    for (size_t i : g.m) {
      members.push_back(i);
      weight.push_back(static_cast<double>(g.all.size()) / static_cast<double>(g.m.size()));
    }
  }
  const size_t P = protos.size(), M = members.size();
  if (P < 2) return 0;
  std::vector<int> X(M * P);
  for (size_t a = 0; a < M; a++) {
    for (size_t p = 0; p < P; p++) {
      const size_t id = protos[p].g->m[protos[p].c];
      X[a * P + p] = id == members[a]
                         ? 0
                         : Distance(samples[members[a]], protos[p].rec, samples[id].jamo.nPoint);
    }
  }
  // The weight of the members read right with the live prototypes, one
  // left out.
  auto right = [&](size_t without) {
    double w = 0;
    for (size_t a = 0; a < M; a++) {
      int best = kJamoNoMatch;
      size_t near = P;
      for (size_t p = 0; p < P; p++) {
        if (!protos[p].live || p == without || X[a * P + p] >= best) continue;
        best = X[a * P + p];
        near = p;
      }
      if (near < P && samples[protos[near].g->m[protos[near].c]].code == samples[members[a]].code)
        w += weight[a];
    }
    return w;
  };
  int removed = 0;
  for (;;) {
    const double now = right(P);
    double gain = 0.5;
    size_t drop = P;
    for (size_t p = 0; p < P; p++) {
      if (!protos[p].live) continue;
      bool covered = true;
      for (const Unit &u : protos[p].g->units) covered = covered && (*serving)[u] > 1;
      if (!covered) continue;
      const double g = right(p) - now;
      if (g > gain) {
        gain = g;
        drop = p;
      }
    }
    if (drop == P) break;
    protos[drop].live = false;
    for (const Unit &u : protos[drop].g->units) (*serving)[u]--;
    removed++;
  }
  for (It it = begin; it != end; ++it) it->second.chosen.clear();
  for (const Proto &p : protos) {
    if (p.live) p.g->chosen.push_back(p.c);
  }
  return removed;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: khwr_jamo_models <training ink> <models out> <measures out>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  FILE *models = fopen(argv[2], "w"), *measures = fopen(argv[3], "w");
  if (!in || models == nullptr || measures == nullptr) return 1;
  std::vector<Sample> samples;
  std::string line;
  int refused = 0;
  static VRKINK ink;
  static INKC inkc;
  while (std::getline(in, line)) {
    std::istringstream hs(line);
    std::string word;
    int uni = 0, n = 0, part[3] = {}, info[3] = {}, joined[2] = {};
    if (!(hs >> word >> uni >> n >> part[0] >> part[1] >> part[2] >> info[0] >> info[1] >>
          info[2] >> joined[0] >> joined[1]) ||
        word != "syl" || n < 1 || n >= kMaxInkStrokes ||
        part[0] + part[1] + part[2] - joined[0] - joined[1] != n) {
      return 1;
    }
    ink = VRKINK{};
    int np = 0;
    for (int k = 0; k < n; k++) {
      if (!std::getline(in, line)) return 1;
      std::istringstream ps(line);
      ink.strokeStart[k] = static_cast<int16_t>(np);
      int x = 0, y = 0;
      while (ps >> x >> y && np < kMaxInkPoints)
        ink.points[np++] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    ink.nStroke = static_cast<int16_t>(n);
    ink.nPoint = static_cast<int16_t>(np);
    ink.strokeStart[n] = static_cast<int16_t>(np);
    const VRKRC rc{10, 0x8, 0x3F8, 0, 0};
    if (!Ink2InkC(&inkc, &ink) || !PREP_Preprocessing(&rc, &inkc) || _udPrepData.nStroke != n) {
      refused++;
      continue;
    }
    // The jamo of the character: codes in the initial field for consonants.
    int cons[2] = {0, 0}, vowel = -1;
    if (uni >= 0xAC00 && uni <= 0xD7A3) {
      const KSA k = CODE_Unicode2Ksa(static_cast<uint16_t>(uni));
      cons[0] = KsaCho(k);
      vowel = KsaJung(k);
      cons[1] = KsaJong(k);
    } else if (uni >= 0x3131 && uni <= 0x314E) {
      cons[0] = uni - 0x3130;
    } else if (uni >= 0x314F && uni <= 0x3163) {
      vowel = VowelSlot(uni - 0x314F);
    }
    const bool syllable = part[0] > 0 && part[1] > 0;
    const bool hasFinal = part[2] > 0;
    const int vtype = vowel >= 0 ? CLAS_GetJungsungType(vowel << 5) : 0;
    const PREPDATA *record = &_udPrepData;
    if (joined[0] || joined[1]) {
      int cut[3];
      record = CutJoined(&rc, &inkc, vowel, part, joined, cut);
      if (record == nullptr) {
        refused++;
        continue;
      }
      if (joined[0]) fprintf(measures, "join cj %d %d\n", vowel, cons[0]);
      if (joined[1]) fprintf(measures, "join jj %d %d\n", vowel, cons[1]);
      for (int p = 0; p < 3; p++) part[p] = cut[p];
    }
    int first = 0;
    for (int p = 0; p < 3; p++) {
      if (part[p] == 0) continue;
      Sample s{};
      s.info = info[p];
      int kind;
      if (p == 1) {
        kind = kJasoVowel;
        s.code = 0x8000 | vowel << 5;
      } else {
        kind = p == 0 && syllable ? kJasoInitial : kJasoFinal;
        s.code = 0x8000 | cons[p == 0 ? 0 : 1] << 10;
      }
      s.cls = CLAS_PreClassification(record, first, first + part[p], kind, s.code, &s.jamo);
      first += part[p];
      if (s.cls < 0) continue;
      s.kind = s.jamo.kind;
      s.pos = p == 1 ? 1 : p == 0 && syllable ? 0 : syllable ? 2 : 3;
      // A final competes only with the finals its vowel may take.
      s.hypothesis = s.pos == 1 ? s.code : s.pos == 2 ? 0x8000 | vowel << 5 : 0x8000;
      samples.push_back(s);
      if (syllable && p != 1) {
        fprintf(measures, "size %d %d %d %d %d %d\n", kind, cons[p == 0 ? 0 : 1], vtype, hasFinal,
                _cJasoWidth, _cJasoHeight);
      }
    }
  }
  // Groups by class and code; prototypes by greedy medoids on the engine's
  // distance over at most kGroupCap members of a group.
  constexpr size_t kGroupCap = 90;
  std::map<std::pair<int, int>, Group> groups;
  for (size_t i = 0; i < samples.size(); i++)
    groups[{samples[i].cls, samples[i].code}].all.push_back(i);
  for (auto &[key, g] : groups) ChooseMedoids(samples, kGroupCap, &g);
  // Then per class, the prototypes that make more of the class's jamo of
  // other codes nearest to them than they make right of their own code go,
  // while every form of every jamo in every position keeps one.
  std::map<Unit, int> serving;
  for (auto &[key, g] : groups) {
    for (const Unit &u : g.units) serving[u] += static_cast<int>(g.chosen.size());
  }
  int removed = 0;
  for (auto it = groups.begin(); it != groups.end();) {
    auto end = groups.upper_bound({it->first.first, INT32_MAX});
    removed += PruneClass(samples, it, end, &serving);
    it = end;
  }
  int written = 0;
  for (auto &[key, g] : groups) {
    const std::vector<size_t> &m = g.m;
    for (size_t c : g.chosen) {
      const Sample &s = samples[m[c]];
      fprintf(models, "model %d %d %d %d", s.cls, s.code, s.info, s.jamo.nStroke);
      for (int k = 0; k <= s.jamo.nStroke; k++) fprintf(models, " %d", s.jamo.strokeStart[k]);
      for (int i = 0; i < s.jamo.nPoint; i++)
        fprintf(models, " %d %d", s.jamo.points[i].x, s.jamo.points[i].y);
      fprintf(models, "\n");
      written++;
    }
    // How far each member lies from its nearest prototype, by kind and
    // half the point sum, for the correction table.
    const size_t N = m.size();
    for (size_t a = 0; a < N && !g.chosen.empty(); a++) {
      size_t near = g.chosen[0];
      for (size_t c : g.chosen) {
        if (g.D[a * N + c] < g.D[a * N + near]) near = c;
      }
      if (near == a || g.D[a * N + near] >= kJamoNoMatch) continue;
      const Sample &s = samples[m[a]];
      fprintf(measures, "fit %d %d %d\n", s.kind,
              (s.jamo.nPoint + samples[m[near]].jamo.nPoint) / 2, g.D[a * N + near]);
    }
  }
  fclose(models);
  fclose(measures);
  fprintf(stderr,
          "%zu jamo in %zu groups, %d models (%d confusing ones left out), %d inks refused\n",
          samples.size(), groups.size(), written, removed, refused);
  return 0;
}
