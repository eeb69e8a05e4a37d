// Chooses the confusion marks of the model templates: runs the pairwise
// stage on the generator's training and validation inks with each mark bit
// in turn and gives a template the bits whose deciders, over the inks it
// wins, pick the ink's own code more often than they break a right one, and
// gain so on at least two of the faces the code is written in (the source
// an ink's form was drawn from, or its file when the file names none): a
// gain that comes from one face's glyphs alone does not carry over to
// faces the models never saw. The penalty mark 0x40 also raises the whole
// list of a top whose strokes miss its shape, so that another class's list
// can win when lists are merged: it is measured with the penalty where
// Hangul lists compete (syllables and lone jamo with letters, digits and
// symbols), on the Latin inks and on Hangul syllable and jamo inks, each
// run with the top's template marked and unmarked, by the character it
// ends with, and counted with what the bit's deciders do.
//
//   khwr_marks <marks out> <report out> <ink file>...
// The marks file holds "mark <set> <strokes> <code> <variant> <bits>" per
// marked template (variant: the template's place among the templates of its
// code and stroke count, in stream order) and "exclude <code> <strokes>
// <reason>" for each dispatch row that no template carries a mark of.
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "hwr/deciders.h"
#include "hwr/features.h"
#include "hwr/hangul_mix.h"
#include "hwr/mark_rows.h"
#include "hwr/model_set.h"
#include "ink_file.h"
#include "khwr.h"

using namespace hwr;

namespace {

using Ink = InkChar;

uint16_t Load16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The templates of each code and stroke count in the built-in sets, and
// each template's information as built in (code, strokes, variant).
std::map<std::pair<int, int>, int> g_variants;
std::map<std::tuple<int, int, int>, uint8_t> g_builtinInfo;

// Copies of the built-in sets whose information carries each template's
// variant in its low 7 bits, so that the winner of a recognition names
// its template.
struct VariantSets {
  std::vector<uint8_t> streams[kModelSets];
  MODELSET sets[kModelSets];
  ModelSetTable table;

  void Build() {
    const ModelSetTable &builtin = g_builtinModelSets;
    for (int i = 0; i < kModelSets; i++) {
      const MODELSET &ms = *builtin.sets[i];
      streams[i].assign(ms.stream, ms.stream + ms.streamBytes);
      sets[i] = ms;
      sets[i].stream = streams[i].data();
      table.sets[i] = &sets[i];
      if (i == MS_GESTURE) continue;
      for (int g = 0; g < kModelGroups; g++) Number(i, g + 1);
    }
  }

  void Number(int set, int strokes) {
    std::vector<uint8_t> &s = streams[set];
    const bool wide = sets[set].wide != 0;
    uint32_t at = sets[set].bases[strokes - 1] * 2u;
    if (at + 2 > s.size()) return;
    const int count = Load16(&s[at]);
    at += 2;
    std::map<int, int> seen;
    for (int r = 0; r < count && at + (wide ? 6u : 4u) <= s.size(); r++) {
      const int code = wide ? Load16(&s[at + 2]) : s[at + 2];
      const uint32_t info = at + (wide ? 4u : 3u);
      g_builtinInfo[{code, strokes, seen[code]}] = s[info];
      s[info] = static_cast<uint8_t>((s[info] & 0x80) | (seen[code]++ & 0x7F));
      g_variants[{code, strokes}] = seen[code];
      at += wide ? 6u : 4u;
      for (int k = 0; k < strokes && at + 4 <= s.size(); k++) at += 4u + Load16(&s[at]);
    }
  }
};

// What one mark bit did for the inks a template won, in all and per face.
struct Count {
  int fixed = 0, broke = 0;
};
struct Tally {
  int fixed = 0, broke = 0, changed = 0;
  std::map<std::string, Count> faces;
  // The bit's gain over all the template's inks, seen on at least two
  // faces (on the one, for a code written in one face alone).
  bool Holds(int codeFaces) const {
    if (fixed <= broke) return false;
    int gaining = 0;
    for (const auto &[face, c] : faces) gaining += c.fixed > c.broke ? 1 : 0;
    return gaining >= (codeFaces < 2 ? codeFaces : 2);
  }
};
using TemplateKey = std::tuple<int, int, int>;  // code, strokes, variant
std::map<TemplateKey, Tally[7]> g_tallies;
// The code and the face of the ink in hand, and the faces of each code.
int g_label = 0;
std::string g_face;
std::map<int, std::set<std::string>> g_codeFaces;

struct Snapshot {
  uint16_t models[kMaxCands], dist[kMaxCands], info[kMaxCands];
  STROKEFET fet[kMaxFetStrokes];
  ENGDATA eng;
};
Snapshot g_snap;

void Take(STROKEFET *fet) {
  memcpy(g_snap.models, _ucMinModels, sizeof(g_snap.models));
  memcpy(g_snap.dist, _unMinDist, sizeof(g_snap.dist));
  memcpy(g_snap.info, _cModelInfo, sizeof(g_snap.info));
  memcpy(g_snap.fet, fet, sizeof(g_snap.fet));
  g_snap.eng = *_pcvtData;
}

void Restore(STROKEFET *fet) {
  memcpy(_ucMinModels, g_snap.models, sizeof(g_snap.models));
  memcpy(_unMinDist, g_snap.dist, sizeof(g_snap.dist));
  memcpy(_cModelInfo, g_snap.info, sizeof(g_snap.info));
  memcpy(fet, g_snap.fet, sizeof(g_snap.fet));
  *_pcvtData = g_snap.eng;
}

// The code the list will lead with after the stage: the code 5 moves
// nothing (the stage's own no-character answer aside).
int Pick(int top) {
  return _ucMinModels[0] == kNoCode ? top : _ucMinModels[0];
}

// Runs one pairwise stage on the character in hand with each mark bit in
// turn, then with none, and tallies for the winning template what each bit
// changed; the stage's own result is that of the run without marks.
template <typename Stage>
int Measure(STROKEFET *fet, Stage stage) {
  const int top = _ucMinModels[0];
  const uint16_t info = _cModelInfo[0];
  Take(fet);
  int picks[7];
  for (int b = 0; b < 7; b++) {
    Restore(fet);
    _cModelInfo[0] = static_cast<uint16_t>((info & kInfoShared) | (1 << b));
    stage();
    picks[b] = Pick(top);
  }
  Restore(fet);
  _cModelInfo[0] = info & kInfoShared;
  const int result = stage();
  const int base = Pick(top);
  // A template standing in for a code that shares its shape (an "l" read
  // as "1") names a variant of its own code, not of the code it answers.
  auto own = g_variants.find({top, _pcvtData->nStroke});
  if (own == g_variants.end() || (info & kInfoMarks) >= own->second) return result;
  Tally *t = g_tallies[TemplateKey{top, _pcvtData->nStroke, info & kInfoMarks}];
  for (int b = 0; b < 7; b++) {
    if (picks[b] == base) continue;
    t[b].changed++;
    Count &f = t[b].faces[g_face];
    if (picks[b] == g_label) {
      t[b].fixed++;
      f.fixed++;
    }
    if (base == g_label) {
      t[b].broke++;
      f.broke++;
    }
  }
  return result;
}

// In the runs with every Latin language only the Latin branch is measured,
// so that the alphanumeric marks are chosen on the modes they serve.
bool g_latinRun = false;
// In the runs of the penalty mark nothing is measured at the deciders.
bool g_penaltyRun = false;

int AlnumTrial(const VRKRC *rc, const INKC *ink, STROKEFET *fet) {
  if (_ucMinModels[0] > 0xFF || _pcvtData == nullptr || g_latinRun || g_penaltyRun) {
    _cModelInfo[0] &= kInfoShared;
    return kEngineDeciders.alnum(rc, ink, fet);
  }
  return Measure(fet, [&] { return kEngineDeciders.alnum(rc, ink, fet); });
}

int LatinTrial(const INKC *ink, STROKEFET *fet, const VRKRC *rc) {
  const int top = _ucMinModels[0];
  const bool latin =
      (top >= 'A' && top <= 'Z') || (top >= 'a' && top <= 'z') || (top >= 0xC0 && top < 0x180);
  if (!latin || !g_latinRun || _pcvtData == nullptr || g_penaltyRun) {
    return kEngineDeciders.latin1(ink, fet, rc);
  }
  return Measure(fet, [&] { return kEngineDeciders.latin1(ink, fet, rc); });
}

int GreekTrial(const INKC *ink, STROKEFET *fet) {
  if (SetOfCode(_ucMinModels[0]) != MS_GREEK || _pcvtData == nullptr || g_penaltyRun) {
    _cModelInfo[0] &= kInfoShared;
    return kEngineDeciders.greek(ink, fet);
  }
  return Measure(fet, [&] { return kEngineDeciders.greek(ink, fet); });
}

int CyrillicTrial(const VRKRC *rc, const INKC *ink, STROKEFET *fet) {
  if (SetOfCode(_ucMinModels[0]) != MS_CYRILLIC || _pcvtData == nullptr || g_penaltyRun) {
    _cModelInfo[0] &= kInfoShared;
    return kEngineDeciders.cyrillic(rc, ink, fet);
  }
  return Measure(fet, [&] { return kEngineDeciders.cyrillic(rc, ink, fet); });
}

// In the penalty runs the deciders run unmarked and the shape penalty runs
// on the top as its template is built in, with the penalty mark set or
// cleared; the template and the penalty of the marked run are kept.
bool g_penaltyMarked = false;
TemplateKey g_penaltyTop;
int g_penalty = 0;

int PenaltyTrial(const VRKRC *rc, const INKC *ink, ENGDATA *eng, STROKEFET *fet, RCRESULT *result) {
  if (result->count <= 0 || _pcvtData == nullptr) return 0;
  RCCAND &top = result->cand[0];
  const TemplateKey key{top.code, _pcvtData->nStroke, top.info & kInfoMarks};
  const auto builtin = g_builtinInfo.find(key);
  if (builtin == g_builtinInfo.end()) {
    top.info &= kInfoShared;
    return kEngineDeciders.mixPenalty(rc, ink, eng, fet, result);
  }
  top.info = builtin->second;
  if (!g_penaltyRun) return kEngineDeciders.mixPenalty(rc, ink, eng, fet, result);
  top.info =
      static_cast<uint16_t>(g_penaltyMarked ? top.info | kPenaltyMark : top.info & ~kPenaltyMark);
  const int penalty = kEngineDeciders.mixPenalty(rc, ink, eng, fet, result);
  if (g_penaltyMarked) {
    g_penaltyTop = key;
    g_penalty = penalty;
  }
  return penalty;
}

std::vector<KHWR_MODE> Attributes(const std::string &mode) {
  if (mode == "letters") return {{0, 0xC}};
  if (mode == "digits") return {{130, 0}};
  if (mode == "symbols") return {{132, 0}};
  if (mode == "letters_digits") return {{0, 0xC}, {130, 0}};
  if (mode == "greek") return {{34, 0xC}};
  if (mode == "latin") return {{31, 0xC}};
  if (mode == "cyrillic") return {{32, 0xC}};
  if (mode == "hangul_mixed") return {{101, 0x100 | 0x400 | 0x1000}, {0, 0xC}, {130, 0}, {132, 0}};
  return {};
}

// The character a recognition ends with, 0 for none.
int Run(const Ink &c, const std::string &mode) {
  std::vector<KHWR_MODE> attrs = Attributes(mode);
  if (attrs.empty()) return 0;
  int type = 0, cands = 5;
  if (KHWRSetAttribute(&type, attrs.data(), static_cast<int>(attrs.size()), &cands) != 0) return 0;
  for (const auto &s : c.strokes) {
    for (auto [x, y] : s) KHWRAddPoint(x, y);
    KHWREndStroke();
  }
  uint16_t *result = nullptr;
  g_label = c.code;
  const int top = KHWRecognize(&result) == 0 && result != nullptr ? result[0] : 0;
  KHWRInkClear();
  return top;
}

// What the penalty mark did where a Hangul list competes, per template.
struct PenaltyCount {
  int fired = 0, changed = 0, fixed = 0, broke = 0;
};
std::map<TemplateKey, PenaltyCount> g_penaltyCounts;

// One ink in the mixed mode with the penalty mark of its top's template
// cleared, then set; a changed answer is tallied for that template's bit.
void PenaltyRuns(const Ink &c) {
  g_penaltyRun = true;
  g_penaltyMarked = false;
  const int base = Run(c, "hangul_mixed");
  g_penaltyMarked = true;
  g_penalty = 0;
  const int marked = Run(c, "hangul_mixed");
  g_penaltyRun = g_penaltyMarked = false;
  if (g_penalty <= 0) return;
  PenaltyCount &p = g_penaltyCounts[g_penaltyTop];
  p.fired++;
  if (marked == base) return;
  p.changed++;
  Tally &t = g_tallies[g_penaltyTop][6];
  t.changed++;
  Count &f = t.faces[g_face];
  if (marked == c.code) {
    p.fixed++;
    t.fixed++;
    f.fixed++;
  }
  if (base == c.code) {
    p.broke++;
    t.broke++;
    f.broke++;
  }
}

bool RowHolds(const MarkRow &row, int code, int strokes) {
  return code == row.code && (row.strokes == 0 || row.strokes == strokes);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: khwr_marks <marks out> <report out> <ink file>...\n");
    return 2;
  }
  std::vector<Ink> inks;
  for (int i = 3; i < argc; i++) {
    const size_t first = inks.size();
    if (!LoadInkFile(argv[i], &inks)) {
      fprintf(stderr, "khwr_marks: cannot read %s\n", argv[i]);
      return 1;
    }
    const char *slash = strrchr(argv[i], '/');
    for (size_t k = first; k < inks.size(); k++) {
      // A validation file names each ink's form, not its face: the file is one face.
      if (inks[k].face.empty() || inks[k].face.rfind("form:", 0) == 0)
        inks[k].face = slash != nullptr ? slash + 1 : argv[i];
    }
  }
  static VariantSets sets;
  sets.Build();
  if (KHWRCreate() != 0) return 1;
  vrkSetModelSets(&sets.table);
  g_deciders.alnum = AlnumTrial;
  g_deciders.greek = GreekTrial;
  g_deciders.latin1 = LatinTrial;
  g_deciders.cyrillic = CyrillicTrial;
  g_deciders.mixPenalty = PenaltyTrial;
  for (const Ink &c : inks) g_codeFaces[c.code].insert(c.face);
  for (const Ink &c : inks) {
    g_face = c.face;
    if (c.mode == "letters" || c.mode == "digits" || c.mode == "symbols" || c.mode == "hangul" ||
        c.mode == "jamo")
      PenaltyRuns(c);
    if (c.mode != "latin" && c.mode != "hangul" && c.mode != "jamo") Run(c, c.mode);
    if (c.mode == "letters" || c.mode == "digits") Run(c, "letters_digits");
    if (c.mode == "letters" || c.mode == "latin") {
      g_latinRun = true;
      Run(c, "latin");
      g_latinRun = false;
    }
  }
  KHWRClose();

  FILE *marks = fopen(argv[1], "w");
  FILE *report = fopen(argv[2], "w");
  if (marks == nullptr || report == nullptr) return 1;
  fprintf(marks, "# Confusion marks chosen by khwr_marks on training and validation ink.\n");
  // Per row and bit: inks changed, of them right, and templates marked.
  struct RowStat {
    int changed = 0, fixed = 0, broke = 0, marked = 0;
  };
  std::map<std::tuple<int, int, int>, RowStat> rows;
  for (const auto &[key, t] : g_tallies) {
    const auto [code, strokes, variant] = key;
    int bits = 0;
    for (int b = 0; b < 7; b++) {
      if (t[b].Holds(static_cast<int>(g_codeFaces[code].size()))) bits |= 1 << b;
    }
    for (const MarkTable &table : kMarkTables) {
      for (size_t i = 0; i < table.count; i++) {
        const MarkRow &row = table.rows[i];
        if (!RowHolds(row, code, strokes)) continue;
        for (int b = 0; b < 7; b++) {
          if (!(row.bits() & (1 << b))) continue;
          RowStat &r = rows[{row.code, row.strokes, 1 << b}];
          r.changed += t[b].changed;
          r.fixed += t[b].fixed;
          r.broke += t[b].broke;
          if (bits & (1 << b)) r.marked++;
        }
      }
    }
    static const char *const kSetNames[] = {"Alnum", "LatinExA", "Greek", "Cyrillic"};
    if (bits != 0) {
      fprintf(marks, "mark %s %d %d %d %d\n", kSetNames[SetOfCode(code)], strokes, code, variant,
              bits);
    }
  }
  fprintf(report,
          "# Mark report (synthetic training and validation ink). Per dispatch row and mark bit:\n"
          "# the decider it runs, the inks whose pick it changed (the template winning), of them\n"
          "# made right, made wrong, and the templates that carry the bit; \"strokes 0\": any "
          "count.\n");
  for (const MarkTable &table : kMarkTables) {
    fprintf(report, "# %s\n", table.group);
    for (size_t i = 0; i < table.count; i++) {
      const MarkRow &row = table.rows[i];
      int marked = 0, changed = 0, fixed = 0, broke = 0;
      char name[8];
      snprintf(name, sizeof name, row.code < 0x80 ? "%c" : "U+%04X", row.code);
      for (int b = 0; b < 7; b++) {
        if (row.deciders[b] == nullptr) continue;
        const RowStat &r = rows[{row.code, row.strokes, 1 << b}];
        fprintf(report,
                "%s strokes %d bit 0x%02x %-30s changed %4d right %4d wrong %4d marked %d%s\n",
                name, row.strokes, 1 << b, row.deciders[b], r.changed, r.fixed, r.broke, r.marked,
                r.changed > 0 && 2 * r.fixed < r.changed ? " (right on fewer than half)" : "");
        marked += r.marked;
        changed += r.changed;
        fixed += r.fixed;
        broke += r.broke;
      }
      if (marked == 0) {
        fprintf(marks,
                "exclude %d %d no template gains by a mark: %d inks changed, %d right, %d wrong\n",
                row.code, row.strokes, changed, fixed, broke);
      }
    }
  }
  // The penalty's tops, per code and stroke count.
  fprintf(report,
          "# Shape penalty, bit 0x40, with Hangul lists competing (syllables and lone jamo with\n"
          "# letters, digits and symbols): the inks on which it fired (the template winning),\n"
          "# changed the answer, made it right, made it wrong (also counted in the bit's dispatch\n"
          "# row above), and the templates that carry the bit\n");
  std::map<std::pair<int, int>, std::pair<PenaltyCount, int>> penaltyRows;
  for (const auto &[key, p] : g_penaltyCounts) {
    const auto [code, strokes, variant] = key;
    auto &row = penaltyRows[{code, strokes}];
    row.first.fired += p.fired;
    row.first.changed += p.changed;
    row.first.fixed += p.fixed;
    row.first.broke += p.broke;
    const auto t = g_tallies.find(key);
    if (t != g_tallies.end() && t->second[6].Holds(static_cast<int>(g_codeFaces[code].size())))
      row.second++;
  }
  for (const auto &[at, row] : penaltyRows) {
    char name[8];
    snprintf(name, sizeof name, at.first < 0x80 ? "%c" : "U+%04X", at.first);
    fprintf(report, "%s strokes %d penalty fired %5d changed %4d right %4d wrong %4d marked %d\n",
            name, at.second, row.first.fired, row.first.changed, row.first.fixed, row.first.broke,
            row.second);
  }
  fclose(marks);
  fclose(report);
  return 0;
}
