// The confusion marks in the built-in model data: every dispatch row has a
// template carrying one of its marks or stands in the marks tool's reviewed
// exclusions, and the data holds exactly the marks the tool chose.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "hwr/mark_rows.h"
#include "hwr/model_set.h"

using namespace hwr;

namespace {

// Checks the mark bits of the built-in templates against the rows of kMarkTables and against the
// marks file. SetTemplates walks a set's byte stream into flat records and ReadMarks loads the
// file; the first two tests join the two sides by code, stroke count and, where the file names one
// template, set and variant. The hash test walks the streams again with the mark bits cleared, so
// a change to anything else in them shows. The tests share no state and can run in any order.
struct Template {
  int strokes, code, variant, info;
};

// The templates of one built-in set in stream order.
std::vector<Template> SetTemplates(int set) {
  const MODELSET &ms = *g_builtinModelSets.sets[set];
  const bool wide = ms.wide != 0;
  auto at16 = [&](uint32_t i) { return ms.stream[i] | (ms.stream[i + 1] << 8); };
  std::vector<Template> out;
  for (int strokes = 1; strokes <= kModelGroups; strokes++) {
    // Bases count 16-bit words, so doubling one gives the byte offset of the group's two-byte
    // record count.
    uint32_t at = ms.bases[strokes - 1] * 2u;
    const int count = at16(at);
    at += 2;
    std::map<int, int> seen;
    for (int r = 0; r < count; r++) {
      const int code = wide ? at16(at + 2) : ms.stream[at + 2];
      // The variant is the number of earlier records with this code in the same stroke group, so
      // the third is variant 2. Lines of the marks file name templates by it, which ties them to
      // the record order.
      out.push_back({strokes, code, seen[code]++, ms.stream[at + (wide ? 4 : 3)]});
      at += wide ? 6 : 4;
      // A stroke is a two-byte length, a two-byte mask and the points, so 24 bytes of points
      // advance by 28.
      for (int k = 0; k < strokes; k++) at += 4u + at16(at);
      EXPECT_LE(at, ms.streamBytes);
    }
  }
  return out;
}

struct MarksFile {
  std::map<std::tuple<std::string, int, int, int>, int> marks;  // set, strokes, code, variant
  std::set<std::pair<int, int>> excluded;                       // code, strokes
};

MarksFile ReadMarks() {
  MarksFile f;
  std::ifstream in(HWR_MARKS_FILE);
  EXPECT_TRUE(in) << HWR_MARKS_FILE;
  std::string line;
  // Lines that begin with any other word are skipped, and a repeated mark line replaces the
  // earlier one.
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string word, set;
    ls >> word;
    if (word == "mark") {
      int strokes = 0, code = 0, variant = 0, bits = 0;
      ls >> set >> strokes >> code >> variant >> bits;
      f.marks[{set, strokes, code, variant}] = bits;
    } else if (word == "exclude") {
      int code = 0, strokes = 0;
      ls >> code >> strokes;
      f.excluded.insert({code, strokes});
    }
  }
  return f;
}

TEST(ModelMarks, EveryDispatchRowIsCoveredOrExcluded) {
  const MarksFile file = ReadMarks();
  for (const MarkTable &table : kMarkTables) {
    std::vector<Template> templates;
    for (int set = 0; set < MS_GESTURE; set++) {
      // A negative setIndex pools the templates of every set before MS_GESTURE.
      if (table.setIndex >= 0 && set != table.setIndex) continue;
      const std::vector<Template> more = SetTemplates(set);
      templates.insert(templates.end(), more.begin(), more.end());
    }
    for (size_t i = 0; i < table.count; i++) {
      const MarkRow &row = table.rows[i];
      bool covered = false;
      for (const Template &t : templates) {
        const bool holds = t.code == row.code && (row.strokes == 0 || row.strokes == t.strokes);
        if (holds && (t.info & row.bits()) != 0) covered = true;
      }
      // The exclusion is looked up with the row's own stroke count: a row with 0, which fits any
      // count, needs an exclude line that also says 0.
      EXPECT_TRUE(covered || file.excluded.count({row.code, row.strokes}))
          << table.group << " " << row.code << " with " << int{row.strokes} << " strokes";
    }
  }
}

TEST(ModelMarks, DataHoldsTheChosenMarks) {
  const MarksFile file = ReadMarks();
  const struct {
    const char *name;
    int index;
  } sets[] = {{"Alnum", MS_ALNUM},
              {"LatinExA", MS_LATINEXA},
              {"Greek", MS_GREEK},
              {"Cyrillic", MS_CYRILLIC}};
  int marked = 0;
  for (const auto &set : sets) {
    for (const Template &t : SetTemplates(set.index)) {
      auto m = file.marks.find({set.name, t.strokes, t.code, t.variant});
      const int want = m == file.marks.end() ? 0 : m->second;
      // Bit 0x80 is no mark, so it is masked off. A template without a line in the file must carry
      // no marks at all.
      EXPECT_EQ(t.info & 0x7F, want)
          << set.name << " " << t.code << " " << t.strokes << " " << t.variant;
      if (want != 0) marked++;
    }
  }
  // The loop visits templates only, so a line naming a template that does not exist would go
  // unseen there; it shows here as a smaller count.
  EXPECT_EQ(marked, static_cast<int>(file.marks.size()));
}

// The stream of a set with the marks cleared: what the templates are, apart
// from the marks that the marks tool writes into them.
uint32_t TemplatesHash(int set) {
  const MODELSET &ms = *g_builtinModelSets.sets[set];
  std::vector<uint8_t> s(ms.stream, ms.stream + ms.streamBytes);
  const bool wide = ms.wide != 0;
  auto at16 = [&](uint32_t i) { return s[i] | (s[i + 1] << 8); };
  for (int strokes = 1; strokes <= kModelGroups; strokes++) {
    uint32_t at = ms.bases[strokes - 1] * 2u;
    const int count = at16(at);
    at += 2;
    for (int r = 0; r < count; r++) {
      // Bit 0x80 stays in the hash, and so does the high byte of a wide record's information.
      s[at + (wide ? 4 : 3)] &= 0x80;
      at += wide ? 6 : 4;
      for (int k = 0; k < strokes; k++) at += 4u + at16(at);
    }
  }
  // 32-bit FNV-1a; the multiplication relies on unsigned wrap-around.
  uint32_t h = 2166136261u;
  for (uint8_t b : s) h = (h ^ b) * 16777619u;
  return h;
}

TEST(ModelMarks, MarksAloneChangeTheTemplates) {
  // Regenerating the templates changes these; choosing marks never does.
  EXPECT_EQ(TemplatesHash(MS_ALNUM), 1811780724u);
  EXPECT_EQ(TemplatesHash(MS_LATINEXA), 4293064288u);
  EXPECT_EQ(TemplatesHash(MS_GREEK), 3043069485u);
  EXPECT_EQ(TemplatesHash(MS_CYRILLIC), 2184776253u);
}

}  // namespace
