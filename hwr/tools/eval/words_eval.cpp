// The words mode of khwr_eval: held-out (or validation) words and lines
// through the public interface with sentence results, against the letter-by-letter reference
// (each letter's ink recognised alone, with the true segmentation). Every
// figure is of synthetic ink.
//
//   khwr_eval --words <word ink file> [<baseline>]
// With a baseline (lines "<face>[/block] <word accuracy %> <case-folded error %>",
// as this mode writes them after "baseline"), exits 1 on a regression.
#include "words_eval.h"

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "baseline_rows.h"
#include "ink_file.h"
#include "khwr.h"

namespace {

struct Item {
  std::string face, kind, text;  // text: rows split by '|'
  std::vector<int> counts;       // strokes per letter
  std::vector<std::vector<std::pair<int, int>>> strokes;
};

bool Load(const char *path, std::vector<Item> *items) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream hs(line);
    std::string word, counts;
    Item it;
    int n = 0;
    if (!(hs >> word >> it.face >> it.kind >> n >> counts) || word != "word" || n < 1 || n > 99)
      return false;
    std::getline(hs, it.text);
    if (!it.text.empty() && it.text[0] == ' ') it.text.erase(0, 1);
    std::istringstream cs(counts);
    std::string c;
    while (std::getline(cs, c, ',')) it.counts.push_back(atoi(c.c_str()));
    if (!ReadStrokes(in, n, &it.strokes)) return false;
    items->push_back(it);
  }
  return true;
}

// The interface keeps the attribute list it is given.
int g_type, g_cands;
std::vector<KHWR_MODE> g_attrs;

std::u16string Recognize(const Item &it, size_t from, size_t to, int type,
                         std::vector<KHWR_MODE> attrs) {
  g_type = type;
  g_cands = 5;
  g_attrs = attrs;
  std::u16string out;
  if (KHWRSetAttribute(&g_type, g_attrs.data(), static_cast<int>(g_attrs.size()), &g_cands) != 0)
    return out;
  for (size_t k = from; k < to; k++) {
    for (auto [x, y] : it.strokes[k]) KHWRAddPoint(x, y);
    KHWREndStroke();
  }
  uint16_t *result = nullptr;
  if (KHWRecognize(&result) == 0 && result != nullptr) {
    if (type == 0) {
      out.push_back(static_cast<char16_t>(result[0]));
    } else {
      for (int i = 0; result[i] != 0 && i < 64; i++)
        out.push_back(static_cast<char16_t>(result[i]));
    }
  }
  KHWRInkClear();
  return out;
}

char16_t Fold(char16_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The edits of one alignment by kind: letters the result has that were not
// written (a letter read as two), letters written that it lacks (two read
// as one), letters read in the other case, letters read as others, and
// spaces missing, extra or in a letter's place.
struct Edits {
  int extra = 0, missing = 0, cased = 0, letters = 0, spaces = 0;
};

// Edit operations of the cheapest alignment of a reference and a result:
// for each reference position the result position it meets (-1 deleted),
// the edits by kind, and the count of edits.
int Align(const std::u16string &ref, const std::u16string &got, bool fold, std::vector<int> *meet,
          Edits *edits = nullptr) {
  const size_t n = ref.size(), m = got.size();
  std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = 0; i <= n; i++) d[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= m; j++) d[0][j] = static_cast<int>(j);
  auto same = [&](size_t i, size_t j) {
    return fold ? Fold(ref[i]) == Fold(got[j]) : ref[i] == got[j];
  };
  for (size_t i = 1; i <= n; i++) {
    for (size_t j = 1; j <= m; j++) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
    }
  }
  if (meet != nullptr) meet->assign(n, -1);
  if (meet != nullptr || edits != nullptr) {
    size_t i = n, j = m;
    while (i > 0 || j > 0) {
      if (i > 0 && j > 0 && d[i][j] == d[i - 1][j - 1] + (same(i - 1, j - 1) ? 0 : 1)) {
        if (meet != nullptr) (*meet)[i - 1] = static_cast<int>(j - 1);
        const char16_t a = ref[i - 1], b = got[j - 1];
        if (edits != nullptr && !same(i - 1, j - 1)) {
          if (a == u' ' || b == u' ') {
            edits->spaces++;
          } else if (Fold(a) == Fold(b)) {
            edits->cased++;
          } else {
            edits->letters++;
          }
        }
        i--, j--;
      } else if (i > 0 && d[i][j] == d[i - 1][j] + 1) {
        if (edits != nullptr) (ref[i - 1] == u' ' ? edits->spaces : edits->missing)++;
        i--;
      } else {
        if (edits != nullptr) (got[j - 1] == u' ' ? edits->spaces : edits->extra)++;
        j--;
      }
    }
  }
  return d[n][m];
}

// Letters whose cases share a shape, and the digit look-alikes.
bool SameShape(char16_t a, char16_t b) {
  static const char *const kSets[] = {"pP", "cC", "oO", "sS",  "uU", "vV", "wW",
                                      "xX", "zZ", "kK", "lI1", "o0", "O0"};
  for (const char *s : kSets) {
    const std::string set(s);
    if (a != b && a < 128 && b < 128 && set.find(static_cast<char>(a)) != std::string::npos &&
        set.find(static_cast<char>(b)) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The routes measured: the run-on recogniser with no language chosen (the
// alphanumeric rules) and with English chosen, as a Latin-script phone sets
// it (the Latin rules), and the block recogniser.
struct Route {
  const char *name;
  int32_t lang;
  bool block;
};
const Route kRoutes[] = {{"run-on", 0, false}, {"block", 0, true}, {"english", 1, false}};
constexpr size_t kMaxPositions = 20;

// Baseline rows name the face for the run-on route and face/route else.
std::string Key(const std::string &face, const char *route) {
  return std::string(route) == "run-on" ? face : face + "/" + route;
}

struct Score {
  int items = 0, exact = 0, letters = 0, errors = 0, folded = 0;
  int refErrors = 0, refFolded = 0, shape = 0, refShape = 0;
  int gaps = 0, gapsRight = 0, rows = 0, rowsRight = 0;
  Edits wordEdits, lineEdits;
  double seconds = 0;
};

double Percent(int n, int of) {
  return of > 0 ? 100.0 * n / of : 0.0;
}

int Shapes(const std::u16string &ref, const std::u16string &got) {
  std::vector<int> meet;
  Align(ref, got, false, &meet);
  int n = 0;
  for (size_t i = 0; i < ref.size(); i++) {
    if (meet[i] >= 0 && SameShape(ref[i], got[static_cast<size_t>(meet[i])])) n++;
  }
  return n;
}

}  // namespace

int WordsMain(int argc, char **argv) {
  std::vector<Item> items;
  if (argc < 2 || !Load(argv[1], &items)) {
    fprintf(stderr, "khwr_eval: cannot read the word ink %s\n", argc > 1 ? argv[1] : "");
    return 2;
  }
  if (KHWRCreate() != 0 || KHWRSetWritingArea(0, 0, 1600, 400, 30) != 0) return 2;
  // Scores per face and route: the run-on recogniser word by word under
  // the word bit, and the block recogniser (words only: it cuts no lines
  // when letters are asked for).
  std::map<std::string, Score> scores;
  std::vector<std::string> faces;
  for (const Item &it : items) {
    if (std::find(faces.begin(), faces.end(), it.face) == faces.end()) faces.push_back(it.face);
    const bool digits =
        std::all_of(it.text.begin(), it.text.end(), [](char c) { return c >= '0' && c <= '9'; });
    std::u16string ref;
    for (char c : it.text) ref.push_back(c == '|' ? u' ' : static_cast<char16_t>(c));
    // A sentence result holds at most 20 positions: a line is measured on
    // what the interface can return.
    if (ref.size() > kMaxPositions) ref.resize(kMaxPositions);
    // The reference per language: each letter's own strokes alone, spaces
    // as written.
    std::map<int32_t, std::u16string> alone;
    for (const Route &route : kRoutes) {
      if (alone.count(route.lang)) continue;
      const std::vector<KHWR_MODE> letterMode =
          digits ? std::vector<KHWR_MODE>{{130, 0}} : std::vector<KHWR_MODE>{{route.lang, 0xC}};
      std::u16string &a = alone[route.lang];
      size_t stroke = 0, letter = 0;
      for (char16_t c : ref) {
        if (c == u' ') {
          a.push_back(u' ');
          continue;
        }
        const size_t n = letter < it.counts.size() ? static_cast<size_t>(it.counts[letter++]) : 0;
        const std::u16string one =
            Recognize(it, stroke, std::min(stroke + n, it.strokes.size()), 0, letterMode);
        a.push_back(one.empty() ? u'?' : one[0]);
        stroke += n;
      }
    }
    for (const Route &route : kRoutes) {
      if (route.block && it.kind != "word") continue;
      std::vector<KHWR_MODE> attrs =
          digits ? std::vector<KHWR_MODE>{{130, 0}} : std::vector<KHWR_MODE>{{route.lang, 0xC}};
      attrs.push_back(route.block ? KHWR_MODE{122, 0}
                                  : KHWR_MODE{101, it.kind == "rows" ? 0x30u : 0x10u});
      const std::u16string &ref1 = alone[route.lang];
      Score &s = scores[Key(it.face, route.name)];
      const auto t0 = std::chrono::steady_clock::now();
      const std::u16string got = Recognize(it, 0, it.strokes.size(), 1, attrs);
      const double secs =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      s.letters += static_cast<int>(ref.size());
      s.errors += Align(ref, got, false, nullptr, it.kind == "word" ? &s.wordEdits : &s.lineEdits);
      s.folded += Align(ref, got, true, nullptr);
      s.refErrors += Align(ref, ref1, false, nullptr);
      s.refFolded += Align(ref, ref1, true, nullptr);
      s.shape += Shapes(ref, got);
      s.refShape += Shapes(ref, ref1);
      if (it.kind == "word") {
        s.items++;
        s.seconds += secs;
        if (got == ref) s.exact++;
        continue;
      }
      std::vector<int> meet;
      Align(ref, got, false, &meet);
      const size_t rowBreak = it.text.find('|');
      for (size_t i = 0; i < ref.size(); i++) {
        if (ref[i] != u' ') continue;
        // One space exactly: the gap meets a space with no other next to it.
        const int j = meet[i];
        const bool one =
            j >= 0 && got[static_cast<size_t>(j)] == u' ' &&
            (j == 0 || got[static_cast<size_t>(j - 1)] != u' ') &&
            (static_cast<size_t>(j + 1) >= got.size() || got[static_cast<size_t>(j + 1)] != u' ');
        s.gaps++;
        if (one) s.gapsRight++;
        if (i == rowBreak) {
          s.rows++;
          if (one) s.rowsRight++;
        }
      }
    }
  }
  KHWRClose();
  printf(
      "# Handwriting words and lines on synthetic ink (generated, not real "
      "writers)\n");
  printf(
      "# words <face> <route> <words> <word accuracy %%> <character errors %%> <case-folded %%> "
      "<ms per word>\n");
  printf("# reference: each letter's ink recognised alone with the true segmentation\n");
  printf(
      "# errors: the case-sensitive edits in words and in lines by kind: letters extra (one read "
      "as two), missing (two read as one), in the other case, read as others; spaces\n");
  printf("# lines are measured on their first 20 positions, all a sentence result holds\n");
  for (const std::string &f : faces) {
    for (const Route &r : kRoutes) {
      const char *route = r.name;
      const Score &s = scores[Key(f, route)];
      printf("words %-8s %-7s %4d %6.1f %6.1f %6.1f %7.2f\n", f.c_str(), route, s.items,
             Percent(s.exact, s.items), Percent(s.errors, s.letters), Percent(s.folded, s.letters),
             s.items ? 1e3 * s.seconds / s.items : 0.0);
      printf("reference %-8s %-7s %6.1f %6.1f\n", f.c_str(), route, Percent(s.refErrors, s.letters),
             Percent(s.refFolded, s.letters));
      printf("same-shape %-8s %-7s words %d reference %d\n", f.c_str(), route, s.shape, s.refShape);
      for (const Edits *e : {&s.wordEdits, &s.lineEdits}) {
        if (e == &s.lineEdits && s.gaps == 0) continue;
        printf("errors %-8s %-7s %-5s extra %d missing %d case %d letters %d spaces %d\n",
               f.c_str(), route, e == &s.wordEdits ? "words" : "lines", e->extra, e->missing,
               e->cased, e->letters, e->spaces);
      }
      if (s.gaps > 0) {
        printf("lines %-8s %-7s gaps %d one-space %.1f%% two-row-breaks %d right %.1f%%\n",
               f.c_str(), route, s.gaps, Percent(s.gapsRight, s.gaps), s.rows,
               Percent(s.rowsRight, s.rows));
      }
    }
  }
  printf("baseline\n");
  for (const std::string &f : faces) {
    for (const Route &r : kRoutes) {
      const char *route = r.name;
      const Score &s = scores[Key(f, route)];
      printf("%s %.1f %.1f\n", Key(f, route).c_str(), Percent(s.exact, s.items),
             Percent(s.folded, s.letters));
    }
  }
  if (argc < 3) return 0;
  bool regressed = false;
  for (const std::string &line : BaselineRows(argv[2])) {
    std::istringstream ls(line);
    std::string face;
    double acc = 0, folded = 0;
    if (!(ls >> face >> acc >> folded) || !scores.count(face)) continue;
    const Score &s = scores[face];
    const double nowAcc = Percent(s.exact, s.items), nowFolded = Percent(s.folded, s.letters);
    if (nowAcc + 0.05 < acc || nowFolded > folded + 0.05) {
      fprintf(
          stderr,
          "regression in %s words: accuracy %.1f (was %.1f), case-folded errors %.1f (was %.1f)\n",
          face.c_str(), nowAcc, acc, nowFolded, folded);
      regressed = true;
    }
  }
  return regressed ? 1 : 0;
}
