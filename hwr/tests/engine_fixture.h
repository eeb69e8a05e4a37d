// Puts the one engine of the process back to its first state around a test.
#ifndef HWR_TESTS_ENGINE_FIXTURE_H
#define HWR_TESTS_ENGINE_FIXTURE_H

#include <gtest/gtest.h>

#include "hwr/adapter.h"
#include "hwr/alloc.h"
#include "hwr/api_state.h"
#include "hwr/klog.h"
#include "khwr.h"

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    Reset();
    EXPECT_EQ(hwr::vrkAllocLive(), 0) << "engine blocks left after close";
  }

  static void Reset() {
    KHWRClose();
    hwr::KLogClear();
    hwr::vrkAllocFailAt(0);
    hwr::g_recognizers = hwr::kEngineRecognizers;
    hwr::_attribute = hwr::KHWR_ATTRIBUTE{};
    hwr::_sEngineType = 0;
  }

  // Creates the engine and selects one attribute entry.
  void CreateWith(int type, int32_t lang, uint32_t bits, int cands) {
    ASSERT_EQ(KHWRCreate(), 0);
    type_ = type;
    mode_[0] = KHWR_MODE{lang, bits};
    cands_ = cands;
    ASSERT_EQ(KHWRSetAttribute(&type_, mode_, 1, &cands_), 0);
  }

  void AddStroke(std::initializer_list<std::pair<int, int>> points) {
    for (auto [x, y] : points) ASSERT_EQ(KHWRAddPoint(x, y), 0);
    ASSERT_EQ(KHWREndStroke(), 0);
  }

  int type_ = 0;
  KHWR_MODE mode_[4] = {};
  int cands_ = 0;
};

#endif
