// Fixtures of the Hangul tests: point records, and a jamo model store built
// by a test (records grouped by class, laid out as the engine's store,
// installed as the engine's while the fixture lives).
#ifndef HWR_TESTS_JAMO_FIXTURE_H
#define HWR_TESTS_JAMO_FIXTURE_H

#include <map>
#include <utility>
#include <vector>

#include "hwr/hangul_match.h"
#include "hwr/hangul_records.h"

namespace hwr {

using Pts = std::vector<std::pair<int, int>>;

// A point record, one vector of frame points per stroke, ink indexes
// counting up from 0.
inline PREPDATA MakePrep(const std::vector<Pts> &strokes) {
  PREPDATA d{};
  int n = 0;
  for (size_t k = 0; k < strokes.size(); k++) {
    d.strokeStart[k] = static_cast<int8_t>(n);
    for (auto [x, y] : strokes[k]) {
      d.points[n] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
      d.inkIndex[n] = static_cast<int16_t>(n);
      n++;
    }
  }
  d.nStroke = static_cast<uint8_t>(strokes.size());
  d.strokeStart[strokes.size()] = static_cast<int8_t>(n);
  d.nPoint = static_cast<uint8_t>(n);
  return d;
}

// The strokes of a point record (PREPDATA or JASODATA) as point lists.
template <typename Record>
std::vector<Pts> StrokesOf(const Record &r) {
  std::vector<Pts> strokes;
  for (int k = 0; k < r.nStroke; k++) {
    Pts p;
    for (int i = r.strokeStart[k]; i < r.strokeStart[k + 1]; i++)
      p.emplace_back(r.points[i].x, r.points[i].y);
    strokes.push_back(p);
  }
  return strokes;
}

// Points every step along the corners of a polyline.
inline Pts Path(std::vector<std::pair<int, int>> corners, int step) {
  Pts out{corners[0]};
  for (size_t c = 1; c < corners.size(); c++) {
    auto [x0, y0] = corners[c - 1];
    auto [x1, y1] = corners[c];
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const int len = dx > dy ? dx : dy;
    for (int s = step; s <= len; s += step) {
      out.emplace_back(x0 + (x1 - x0) * s / len, y0 + (y1 - y0) * s / len);
    }
  }
  return out;
}

// Model records grouped by class, laid out as the engine's store.
class FixtureStore {
 public:
  void Add(int cls, uint16_t code, uint16_t info, const std::vector<Pts> &strokes) {
    std::vector<uint8_t> &r = classes_[cls];
    int points = 0;
    for (const Pts &s : strokes) points += static_cast<int>(s.size());
    const int n = static_cast<int>(strokes.size());
    r.push_back(static_cast<uint8_t>(8 + n + 2 * points));
    r.push_back(info & 0xFF);
    r.push_back(info >> 8);
    r.push_back(code & 0xFF);
    r.push_back(code >> 8);
    r.push_back(static_cast<uint8_t>(number_ & 0xFF));
    r.push_back(static_cast<uint8_t>(number_++ >> 8));
    int start = 0;
    for (const Pts &s : strokes) {
      r.push_back(static_cast<uint8_t>(start));
      start += static_cast<int>(s.size());
    }
    r.push_back(static_cast<uint8_t>(start));
    for (const Pts &s : strokes) {
      for (auto [x, y] : s) {
        r.push_back(static_cast<uint8_t>(x));
        r.push_back(static_cast<uint8_t>(y));
      }
    }
    counts_[cls]++;
  }
  // Installs the store as the engine's until the fixture goes.
  void Install() {
    headers_.assign(kJamoClasses, CLASSHEADER{0, 0, 0});
    bytes_.clear();
    for (auto &[cls, r] : classes_) {
      headers_[cls] = {static_cast<int16_t>(counts_[cls]), static_cast<uint16_t>(r.size()),
                       static_cast<int32_t>(bytes_.size())};
      bytes_.insert(bytes_.end(), r.begin(), r.end());
    }
    g_jamoModels = {headers_.data(), bytes_.data(), static_cast<uint32_t>(bytes_.size())};
  }
  std::vector<uint8_t> &Bytes() { return bytes_; }
  ~FixtureStore() { g_jamoModels = kEngineJamoModels; }

 private:
  std::map<int, std::vector<uint8_t>> classes_;
  std::map<int, int> counts_;
  std::vector<CLASSHEADER> headers_;
  std::vector<uint8_t> bytes_;
  int number_ = 0;
};

}  // namespace hwr

#endif
