// Accuracy of the Hangul sentence recogniser on held-out lines through the
// public interface in sentence mode: Hangul lines (syllable error rate,
// word accuracy) and lines of Hangul and Latin words (the script chosen
// for each word, word accuracy, and the script chosen for each word's ink
// recognised alone, which leaves the word separator out), with the time
// per line. Every figure is of synthetic ink.
//
//   khwr_hangul_lines_eval <ink file> [<baseline>]
// With a baseline (lines "<figure> <value>" after "baseline"), exits 1 when
// a figure is worse than it: an error rate above, an accuracy below.
// KHWR_EVAL_VERBOSE set prints each line as written and as read.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "baseline_rows.h"
#include "ink_engine.h"

namespace {

// One written line. Strokes run in writing order across all words, and counts[i] says how many of
// them belong to words[i], so a word's ink is found by adding up the counts before it.
struct Line {
  std::string kind;
  std::vector<std::u16string> words;
  std::vector<int> counts;  // strokes per word
  std::vector<std::vector<std::pair<int, int>>> strokes;
};

// Each UTF-8 sequence becomes one 16-bit unit; the lead byte gives its length and the mask strips
// the length bits. EA B0 80 has n = 3, so 0xEA & 0x0F = 0xA, then 0x2B0, then 0xAC00.
std::u16string Utf16(const std::string &s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c < 0xE0 ? 2 : (c < 0xF0 ? 3 : 4));
    unsigned v = n == 1 ? c : (c & (0xFF >> (n + 1)));
    // The bound on i + k keeps a sequence cut off at the end of the string from reading past it.
    for (int k = 1; k < n && i + k < s.size(); k++) v = v << 6 | (s[i + k] & 0x3F);
    out.push_back(static_cast<char16_t>(v));
    i += n;
  }
  return out;
}

std::string Utf8(const std::u16string &s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// A record is a header "line <kind> <strokes> <counts> <words...>" followed by its strokes. The
// first malformed record ends the load with false, leaving the earlier ones in *lines.
bool Load(const char *path, std::vector<Line> *lines) {
  std::ifstream in(path);
  if (!in) return false;
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream hs(text);
    std::string tag, counts, word;
    Line l;
    int n = 0;
    if (!(hs >> tag >> l.kind >> n >> counts) || tag != "line" || n < 1 || n > 99) return false;
    std::istringstream cs(counts);
    int total = 0;
    for (std::string c; std::getline(cs, c, ',');) {
      l.counts.push_back(atoi(c.c_str()));
      total += l.counts.back();
    }
    while (hs >> word) l.words.push_back(Utf16(word));
    // main cuts the strokes into words by these counts, so they must add up to n with one count
    // per word: "3,5,2" needs n = 10 and three words.
    if (total != n || l.counts.size() != l.words.size()) return false;
    // The strokes come from the same stream as the headers, so they have to be read before the
    // next getline.
    if (!ReadStrokes(in, n, &l.strokes)) return false;
    lines->push_back(l);
  }
  return true;
}

// The first string of the sentence result, split at its spaces.
std::vector<std::u16string> Recognise(const Line &l, std::vector<KHWR_MODE> attrs) {
  const std::vector<std::u16string> strings = ApiSentence(l.strokes, attrs);
  std::vector<std::u16string> words;
  if (strings.empty()) return words;
  std::u16string w;
  for (char16_t c : strings[0]) {
    if (c == u' ') {
      words.push_back(w);
      w.clear();
    } else {
      w.push_back(c);
    }
  }
  // Pushed even when empty: an empty string gives one empty word, and two spaces in a row give an
  // empty word between them. Callers must therefore test for an empty word as well as for an empty
  // list.
  words.push_back(w);
  return words;
}

// Levenshtein distance in a single row: before step i, row[j] holds the distance from the first i
// - 1 units of a to the first j of b. An empty a or b gives the length of the other.
int EditDistance(const std::u16string &a, const std::u16string &b) {
  std::vector<int> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); j++) row[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); i++) {
    int diag = row[0];
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); j++) {
      // The old row[j] is the diagonal of the next column, so it is saved before being
      // overwritten.
      const int up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// Only the first unit is tested, against the range of precomposed syllables, so a word mixing
// scripts counts by its first character. An empty word is not Hangul.
bool IsHangul(const std::u16string &w) {
  return !w.empty() && w[0] >= 0xAC00 && w[0] <= 0xD7A3;
}

// Totals for one kind of line. The script counts and aloneRight rise only for "mixed" lines.
struct Tally {
  int lines = 0, empty = 0, syllables = 0, errors = 0, words = 0, wordsRight = 0, scripts = 0,
      scriptsRight = 0, aloneRight = 0;
  double seconds = 0;
};

double Pct(int a, int b) {
  return b == 0 ? 0.0 : 100.0 * a / b;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: khwr_hangul_lines_eval <ink file> [<baseline>]\n");
    return 2;
  }
  std::vector<Line> lines;
  if (!Load(argv[1], &lines)) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  if (KHWRCreate() != 0 || KHWRSetWritingArea(0, 0, 2000, 600, 30) != 0) return 2;
  std::map<std::string, Tally> sets;
  for (const Line &l : lines) {
    Tally &t = sets[l.kind];
    std::vector<KHWR_MODE> attrs = {{101, 0x110}};
    if (l.kind == "mixed") attrs.push_back({0, 0xC});
    // The clock covers the whole-line call only, so the words recognised alone further down do not
    // add to ms/line.
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<std::u16string> got = Recognise(l, attrs);
    t.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t.lines++;
    t.empty += got.empty() || (got.size() == 1 && got[0].empty());
    // Hangul words are joined without spaces, so syllable errors ignore where words were split. A
    // two-syllable word read as Latin drops out of read and typically costs two errors.
    std::u16string want, read;
    for (const auto &w : l.words) {
      if (IsHangul(w)) want += w;
    }
    for (const auto &w : got) {
      if (IsHangul(w)) read += w;
    }
    if (getenv("KHWR_EVAL_VERBOSE") != nullptr) {
      std::string w8, g8;
      for (const auto &w : l.words) w8 += Utf8(w) + " ";
      for (const auto &w : got) g8 += Utf8(w) + " ";
      printf("# %s| %s\n", w8.c_str(), g8.c_str());
    }
    t.syllables += static_cast<int>(want.size());
    t.errors += EditDistance(want, read);
    for (size_t i = 0; i < l.words.size(); i++) {
      t.words++;
      // Words are compared by position, so a lost space also fails the words after it: two words
      // read as one score zero of two, though their syllables may all be right.
      t.wordsRight += i < got.size() && got[i] == l.words[i];
      if (l.kind == "mixed") {
        t.scripts++;
        // The empty test matters because IsHangul is false for an empty word, which would
        // otherwise agree with a Latin one.
        t.scriptsRight +=
            i < got.size() && !got[i].empty() && IsHangul(got[i]) == IsHangul(l.words[i]);
      }
    }
    if (l.kind != "mixed") continue;
    // first is the index of the word's first stroke; the step adds the current count before moving
    // i on, so counts 3,2 start at 0 and 3.
    for (size_t i = 0, first = 0; i < l.words.size(); first += l.counts[i++]) {
      const Line word{l.kind,
                      {l.words[i]},
                      {l.counts[i]},
                      {l.strokes.begin() + first, l.strokes.begin() + first + l.counts[i]}};
      const std::vector<std::u16string> alone = Recognise(word, attrs);
      t.aloneRight +=
          !alone.empty() && !alone[0].empty() && IsHangul(alone[0]) == IsHangul(l.words[i]);
    }
  }
  KHWRClose();
  std::map<std::string, double> figures;
  // Indexing creates a missing kind with zero counts, so both rows are printed, and Pct turns its
  // empty totals into 0.0.
  const Tally &h = sets["hangul"], &m = sets["mixed"];
  figures["hangul_syllable_errors"] = Pct(h.errors, h.syllables);
  figures["hangul_words"] = Pct(h.wordsRight, h.words);
  // Lines that come back with nothing at all.
  figures["hangul_lines_empty"] = Pct(h.empty, h.lines);
  figures["mixed_script"] = Pct(m.scriptsRight, m.scripts);
  figures["mixed_words"] = Pct(m.wordsRight, m.words);
  // The script of each mixed word recognised alone: the word arbitration
  // without the word separator.
  figures["mixed_script_words_alone"] = Pct(m.aloneRight, m.scripts);
  const char *base = strrchr(argv[1], '/');
  printf("# Hangul lines on %s (synthetic ink), through the interface in sentence mode\n",
         base ? base + 1 : argv[1]);
  printf(
      "# set     lines  syllables  syllable errors %%  words  word acc %%  script %%  script alone "
      "%%"
      "  ms/line\n");
  for (auto &[name, t] : sets) {
    printf("%-8s %5d  %9d  %17.1f  %5d  %10.1f  %8.1f  %14.1f  %7.2f\n", name.c_str(), t.lines,
           t.syllables, Pct(t.errors, t.syllables), t.words, Pct(t.wordsRight, t.words),
           t.scripts ? Pct(t.scriptsRight, t.scripts) : 0.0,
           t.scripts ? Pct(t.aloneRight, t.scripts) : 0.0,
           t.lines ? 1000.0 * t.seconds / t.lines : 0.0);
  }
  printf("baseline\n");
  for (auto &[name, v] : figures) printf("%s %.1f\n", name.c_str(), v);
  if (argc < 3) return 0;
  int fails = 0;
  for (const std::string &row : BaselineRows(argv[2])) {
    std::istringstream rs(row);
    std::string name;
    double b = 0;
    if (!(rs >> name >> b) || !figures.count(name)) continue;
    // The name decides the direction: figures with "errors" or "empty" are better when lower, the
    // rest when higher.
    const bool errors =
        name.find("errors") != std::string::npos || name.find("empty") != std::string::npos;
    const double v = figures[name];
    // Baselines hold one decimal, so half a unit of it is allowed: 12.34 is printed as 12.3 and
    // must not fail against 12.3.
    if (errors ? v > b + 0.05 : v + 0.05 < b) {
      fprintf(stderr, "%s worse than its baseline: %.1f against %.1f\n", name.c_str(), v, b);
      fails++;
    }
  }
  return fails ? 1 : 0;
}
