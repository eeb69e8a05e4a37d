// The rows after the "baseline" line of an evaluation report, which the
// evaluation compares its figures with.
#ifndef HWR_TOOLS_EVAL_BASELINE_ROWS_H
#define HWR_TOOLS_EVAL_BASELINE_ROWS_H

#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> BaselineRows(const char *path) {
  std::ifstream in(path);
  std::vector<std::string> rows;
  std::string line;
  bool after = false;
  while (std::getline(in, line)) {
    if (after) rows.push_back(line);
    if (line == "baseline") after = true;
  }
  return rows;
}

#endif
