// Lines of Hangul for the tests: syllables of the fixture ink set side by
// side at one height, with a gap between syllables and a wider one between
// words.
#ifndef HWR_TESTS_HANGUL_LINE_FIXTURE_H
#define HWR_TESTS_HANGUL_LINE_FIXTURE_H

#include <algorithm>
#include <vector>

#include "ink_file.h"

namespace hwr {

// words: indexes into chars, one vector per word.
inline InkChar LineOf(const std::vector<InkChar> &chars, const std::vector<std::vector<int>> &words,
                      int gap = 12, int wordGap = 90) {
  InkChar line;
  int cursor = 20;
  for (size_t w = 0; w < words.size(); w++) {
    if (w > 0) cursor += wordGap - gap;
    for (int index : words[w]) {
      const InkChar &c = chars[index];
      int left = 1 << 30, top = 1 << 30, right = -(1 << 30);
      for (const auto &s : c.strokes) {
        for (auto [x, y] : s) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
        }
      }
      for (const auto &s : c.strokes) {
        std::vector<std::pair<int, int>> moved;
        for (auto [x, y] : s) moved.emplace_back(x - left + cursor, y - top + 40);
        line.strokes.push_back(moved);
      }
      cursor += right - left + gap;
    }
  }
  return line;
}

}  // namespace hwr

#endif
