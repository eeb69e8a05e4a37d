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

struct Template {
  int strokes, code, variant, info;
};

// The templates of the narrow Alnum set in stream order.
std::vector<Template> AlnumTemplates() {
  const MODELSET &ms = *g_builtinModelSets.sets[MS_ALNUM];
  auto at16 = [&](uint32_t i) { return ms.stream[i] | (ms.stream[i + 1] << 8); };
  std::vector<Template> out;
  for (int strokes = 1; strokes <= kModelGroups; strokes++) {
    uint32_t at = ms.bases[strokes - 1] * 2u;
    const int count = at16(at);
    at += 2;
    std::map<int, int> seen;
    for (int r = 0; r < count; r++) {
      const int code = ms.stream[at + 2];
      out.push_back({strokes, code, seen[code]++, ms.stream[at + 3]});
      at += 4;
      for (int k = 0; k < strokes; k++) at += 4u + at16(at);
      EXPECT_LE(at, ms.streamBytes);
    }
  }
  return out;
}

struct MarksFile {
  std::map<std::tuple<int, int, int>, int> marks;  // strokes, code, variant
  std::set<std::pair<int, int>> excluded;          // code, strokes
};

MarksFile ReadMarks() {
  MarksFile f;
  std::ifstream in(HWR_MARKS_FILE);
  EXPECT_TRUE(in) << HWR_MARKS_FILE;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string word, set;
    ls >> word;
    if (word == "mark") {
      int strokes = 0, code = 0, variant = 0, bits = 0;
      ls >> set >> strokes >> code >> variant >> bits;
      if (set == "Alnum") f.marks[{strokes, code, variant}] = bits;
    } else if (word == "exclude") {
      int code = 0, strokes = 0;
      ls >> code >> strokes;
      f.excluded.insert({code, strokes});
    }
  }
  return f;
}

TEST(ModelMarks, EveryDispatchRowIsCoveredOrExcluded) {
  const std::vector<Template> templates = AlnumTemplates();
  const MarksFile file = ReadMarks();
  for (const MarkTable &table : kMarkTables) {
    for (size_t i = 0; i < table.count; i++) {
      const MarkRow &row = table.rows[i];
      bool covered = false;
      for (const Template &t : templates) {
        const bool holds = t.code == row.code && (row.strokes == 0 || row.strokes == t.strokes);
        if (holds && (t.info & row.bits()) != 0) covered = true;
      }
      EXPECT_TRUE(covered || file.excluded.count({row.code, row.strokes}))
          << static_cast<char>(row.code) << " with " << int{row.strokes} << " strokes";
    }
  }
}

TEST(ModelMarks, DataHoldsTheChosenMarks) {
  const MarksFile file = ReadMarks();
  int marked = 0;
  for (const Template &t : AlnumTemplates()) {
    auto m = file.marks.find({t.strokes, t.code, t.variant});
    const int want = m == file.marks.end() ? 0 : m->second;
    EXPECT_EQ(t.info & 0x7F, want) << t.code << " " << t.strokes << " " << t.variant;
    if (want != 0) marked++;
  }
  EXPECT_EQ(marked, static_cast<int>(file.marks.size()));
}

}  // namespace
