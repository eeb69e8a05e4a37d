// An ink file's character as the engine takes it: as a VRKINK, and through
// the public interface with a list of attributes.
#ifndef HWR_TOOLS_INK_ENGINE_H
#define HWR_TOOLS_INK_ENGINE_H

#include <string>
#include <vector>

#include "hwr/records.h"
#include "ink_file.h"
#include "khwr.h"

// The strokes as an engine ink; points beyond the ink's room are dropped.
inline hwr::VRKINK VrkInkOf(const InkChar &c) {
  hwr::VRKINK ink{};
  int n = 0;
  for (size_t k = 0; k < c.strokes.size() && k + 1 < static_cast<size_t>(hwr::kMaxInkStrokes);
       k++) {
    ink.strokeStart[k] = static_cast<int16_t>(n);
    for (auto [x, y] : c.strokes[k]) {
      if (n < hwr::kMaxInkPoints)
        ink.points[n++] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    ink.nStroke = static_cast<int16_t>(k + 1);
  }
  ink.nPoint = static_cast<int16_t>(n);
  ink.strokeStart[ink.nStroke] = static_cast<int16_t>(n);
  return ink;
}

// The strokes written through KHWRAddPoint and KHWREndStroke.
inline void ApiWrite(const std::vector<std::vector<std::pair<int, int>>> &strokes) {
  for (const auto &s : strokes) {
    for (auto [x, y] : s) KHWRAddPoint(x, y);
    KHWREndStroke();
  }
}

// The candidates of one character through KHWR*, best first (an engine
// made with KHWRCreate); empty when the attributes are refused or nothing
// is recognised.
inline std::vector<int> ApiCandidates(const InkChar &c, std::vector<KHWR_MODE> attrs,
                                      int cands = 5) {
  int type = 0;
  std::vector<int> out;
  if (KHWRSetAttribute(&type, attrs.data(), static_cast<int>(attrs.size()), &cands) != 0)
    return out;
  ApiWrite(c.strokes);
  uint16_t *result = nullptr;
  if (KHWRecognize(&result) == 0 && result != nullptr) {
    for (int i = 0; i < cands && result[2 * i] != 0; i++) out.push_back(result[2 * i]);
  }
  KHWRInkClear();
  return out;
}

// The strings of a sentence through KHWR*, one per candidate rank, best
// first; empty when the attributes are refused or nothing is recognised.
inline std::vector<std::u16string> ApiSentence(
    const std::vector<std::vector<std::pair<int, int>>> &strokes, std::vector<KHWR_MODE> attrs,
    int cands = 5) {
  int type = 1;
  std::vector<std::u16string> out;
  if (KHWRSetAttribute(&type, attrs.data(), static_cast<int>(attrs.size()), &cands) != 0)
    return out;
  ApiWrite(strokes);
  uint16_t *result = nullptr;
  if (KHWRecognize(&result) == 0 && result != nullptr) {
    for (const uint16_t *p = result; *p != 0; p++) {
      std::u16string s;
      while (*p != 0) s.push_back(static_cast<char16_t>(*p++));
      out.push_back(s);
    }
  }
  KHWRInkClear();
  return out;
}

#endif
