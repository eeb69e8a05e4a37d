// Small fixtures of the decider tests: straight strokes, candidate lists in
// the work arrays, and a table of decider cases.
#ifndef HWR_TESTS_DECIDER_FIXTURES_H
#define HWR_TESTS_DECIDER_FIXTURES_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "hwr/features.h"
#include "hwr/records.h"
#include "ink_builder.h"

// Twelve points evenly from (x0, y0) to (x1, y1).
inline hwr::STROKEFET StraightFet(int x0, int y0, int x1, int y1) {
  std::vector<std::pair<int, int>> pts;
  for (int k = 0; k < 12; k++) pts.emplace_back(x0 + (x1 - x0) * k / 11, y0 + (y1 - y0) * k / 11);
  return MakeFet(pts);
}

// An s (or S) from its upper right: over the top, down through the middle
// and round the bottom to the left.
inline hwr::STROKEFET LetterS() {
  return MakeFet({{80, 10},
                  {50, 0},
                  {25, 10},
                  {30, 35},
                  {55, 50},
                  {75, 65},
                  {70, 90},
                  {45, 100},
                  {20, 90},
                  {15, 85},
                  {12, 82},
                  {10, 80}});
}

// The work arrays hold these codes, best first, at distances d0, d0 + step,
// ...; the other ranks are empty.
inline void SetCands(std::initializer_list<uint16_t> codes, int d0, int step = 10) {
  for (int i = 0; i < hwr::kMaxCands; i++) {
    hwr::_ucMinModels[i] = hwr::kNoCode;
    hwr::_unMinDist[i] = hwr::kNoMatch;
    hwr::_cModelInfo[i] = 0;
  }
  int i = 0;
  for (uint16_t c : codes) {
    hwr::_ucMinModels[i] = c;
    hwr::_unMinDist[i] = static_cast<uint16_t>(d0 + step * i);
    i++;
  }
}

// A stage's test: the engine data of a character 100 wide and high, every
// stroke record a vertical line until the test draws its own.
class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwr::_pcvtData = &hwr::_cvtData;
    hwr::_cvtData = hwr::ENGDATA{};
    hwr::_cvtData.box.width = hwr::_cvtData.box.height = hwr::_cvtData.box.size = 100;
    for (hwr::STROKEFET &f : fet_) f = StraightFet(50, 0, 50, 100);
  }
  hwr::STROKEFET fet_[hwr::kMaxFetStrokes];
};

struct DeciderCase {
  const char *name;
  int (*decider)(const hwr::STROKEFET *);
  const hwr::STROKEFET *stroke;
  int want;
};

inline void ExpectDeciders(std::initializer_list<DeciderCase> cases) {
  for (const DeciderCase &c : cases) EXPECT_EQ(c.decider(c.stroke), c.want) << c.name;
}

#endif
