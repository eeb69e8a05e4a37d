// Fixture templates made from the engine's own features of an ink, and a
// guard that puts fixture model sets in force for one test.
#ifndef HWR_TESTS_TEMPLATE_BUILDER_H
#define HWR_TESTS_TEMPLATE_BUILDER_H

#include <gtest/gtest.h>

#include <memory>

#include "hwr/features.h"
#include "hwr/model_set.h"
#include "hwr_testing/model_fixture.h"
#include "ink_builder.h"

inline FixtureModel Template(uint16_t code, const std::vector<Stroke> &strokes, uint16_t info = 0,
                             uint16_t mask = 0xFFFF) {
  hwr::INKC ink = MakeInkC(strokes);
  hwr::VRKRC ctx{};
  ctx.recMode = 0x2C8;
  static hwr::ENGDATA eng;
  hwr::STROKEFET fet[6];
  EXPECT_EQ(hwr::Ink2engData(&ctx, &ink, &eng), 1);
  hwr::GetFeature(&eng, fet);
  FixtureModel m{code, info, {}};
  for (int s = 0; s < eng.nStroke; s++) {
    std::vector<uint8_t> pts;
    for (const hwr::KPOINTB &p : fet[s].points) {
      pts.push_back(p.x);
      pts.push_back(p.y);
    }
    m.strokes.push_back(FixtureStroke{mask, pts});
  }
  return m;
}

// A template of one stroke straight from 12 feature points.
inline FixtureModel FetTemplate(uint16_t code, const hwr::STROKEFET &fet, uint16_t info = 0) {
  std::vector<uint8_t> pts;
  for (const hwr::KPOINTB &p : fet.points) {
    pts.push_back(p.x);
    pts.push_back(p.y);
  }
  return FixtureModel{code, info, {FixtureStroke{0xFFFF, pts}}};
}

// Fixture sets in place of the built-in ones while it lives.
class FixtureSets {
 public:
  FixtureSets() : table_(hwr::g_builtinModelSets) {}
  ~FixtureSets() { hwr::vrkSetModelSets(nullptr); }
  void Put(int index, bool wide, const std::vector<FixtureModel> &models) {
    sets_[index] = std::make_unique<FixtureSet>(wide, models);
    table_.sets[index] = sets_[index]->set();
    hwr::vrkSetModelSets(&table_);
  }

 private:
  hwr::ModelSetTable table_;
  std::unique_ptr<FixtureSet> sets_[hwr::kModelSets];
};

#endif
