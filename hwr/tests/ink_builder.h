// Builds inks and feature records for the tests from lists of points.
#ifndef HWR_TESTS_INK_BUILDER_H
#define HWR_TESTS_INK_BUILDER_H

#include <utility>
#include <vector>

#include "hwr/records.h"

using Stroke = std::vector<std::pair<int, int>>;

template <typename Ink>
Ink MakeAnyInk(const std::vector<Stroke> &strokes) {
  Ink ink{};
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

inline hwr::INKC MakeInkC(const std::vector<Stroke> &strokes) {
  return MakeAnyInk<hwr::INKC>(strokes);
}
inline hwr::VRKINK MakeInk(const std::vector<Stroke> &strokes) {
  return MakeAnyInk<hwr::VRKINK>(strokes);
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

// Feature points on the diagonal from (0, 0) to (100, 100).
inline hwr::STROKEFET DiagonalFet() {
  hwr::STROKEFET f{};
  for (int i = 0; i < 12; i++) {
    const uint8_t v = static_cast<uint8_t>(i < 10 ? 10 * i : (i == 10 ? 95 : 100));
    f.points[i] = hwr::KPOINTB{v, v};
  }
  f.pointBytes = 24;
  return f;
}

#endif
