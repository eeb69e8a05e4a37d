// Builds inks and feature records for the tests from lists of points.
#ifndef HWR_TESTS_INK_BUILDER_H
#define HWR_TESTS_INK_BUILDER_H

#include <utility>
#include <vector>

#include "hwr/records.h"

using Stroke = std::vector<std::pair<int, int>>;

inline hwr::INKC MakeInkC(const std::vector<Stroke> &strokes) {
  hwr::INKC ink{};
  int n = 0;
  for (size_t k = 0; k < strokes.size(); k++) {
    ink.strokeStart[k] = static_cast<int16_t>(n);
    for (auto [x, y] : strokes[k]) {
      ink.points[n++] = hwr::KPOINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
  }
  ink.nStroke = static_cast<int16_t>(strokes.size());
  ink.strokeStart[strokes.size()] = static_cast<int16_t>(n);
  ink.nPoint = static_cast<int16_t>(n);
  return ink;
}

inline hwr::VRKINK MakeInk(const std::vector<Stroke> &strokes) {
  hwr::VRKINK ink{};
  int n = 0;
  for (size_t k = 0; k < strokes.size(); k++) {
    ink.strokeStart[k] = static_cast<int16_t>(n);
    for (auto [x, y] : strokes[k]) {
      ink.points[n++] = hwr::KPOINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
  }
  ink.nStroke = static_cast<int16_t>(strokes.size());
  ink.strokeStart[strokes.size()] = static_cast<int16_t>(n);
  ink.nPoint = static_cast<int16_t>(n);
  return ink;
}

// A straight run of n points from (x0, y0) in steps of (dx, dy).
inline Stroke Line(int x0, int y0, int dx, int dy, int n) {
  Stroke s;
  for (int i = 0; i < n; i++) s.emplace_back(x0 + i * dx, y0 + i * dy);
  return s;
}

inline hwr::STROKEFET MakeFet(const std::vector<std::pair<int, int>> &points) {
  hwr::STROKEFET f{};
  for (size_t i = 0; i < points.size() && i < 12; i++) {
    f.points[i] =
        hwr::KPOINTB{static_cast<uint8_t>(points[i].first), static_cast<uint8_t>(points[i].second)};
  }
  f.pointBytes = 24;
  return f;
}

#endif
