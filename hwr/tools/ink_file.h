// Reads the ink files of the evaluation and generator tools: "char <mode>
// <code> <strokes>", then one line of "x y ..." per stroke; '#' lines are
// comments.
#ifndef HWR_TOOLS_INK_FILE_H
#define HWR_TOOLS_INK_FILE_H

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct InkChar {
  std::string mode;
  int code = 0;
  std::vector<std::vector<std::pair<int, int>>> strokes;
};

// n lines of "x y ..." as strokes.
inline bool ReadStrokes(std::istream &in, int n,
                        std::vector<std::vector<std::pair<int, int>>> *strokes) {
  std::string line;
  for (int k = 0; k < n; k++) {
    if (!std::getline(in, line)) return false;
    std::istringstream ps(line);
    std::vector<std::pair<int, int>> s;
    int x = 0, y = 0;
    while (ps >> x >> y) s.emplace_back(x, y);
    strokes->push_back(s);
  }
  return true;
}

inline bool LoadInkFile(const char *path, std::vector<InkChar> *chars) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream hs(line);
    std::string word;
    InkChar c;
    int n = 0;
    if (!(hs >> word >> c.mode >> c.code >> n) || word != "char" || n < 1 || n > 100) return false;
    if (!ReadStrokes(in, n, &c.strokes)) return false;
    chars->push_back(c);
  }
  return true;
}

#endif
