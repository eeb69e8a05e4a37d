// One character through the public interface, with the engine's finished
// steps standing in for the one-character recogniser and fixture templates
// made from the engine's own features.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "hwr/features.h"
#include "hwr/model_set.h"
#include "hwr_testing/feature_recognizer.h"
#include "hwr_testing/model_fixture.h"
#include "ink_builder.h"
#include "template_builder.h"

using namespace hwr;

namespace {

// Swaps in a small template set and a feature-based recogniser under the public calls. The engine
// is handed a pointer to table_, so the table and set_ must outlive every recognition in a test.
class PipelineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_ = new FixtureSet(
        false, {Template('v', {{{0, 0}, {25, 100}, {50, 0}}}),
                Template('l', {Line(0, 0, 0, 10, 11)}), Template('-', {Line(0, 0, 10, 0, 11)}),
                Template('+', {Line(50, 0, 0, 10, 11), Line(0, 50, 10, 0, 11)})});
    // Starts from a copy of the built-in table, so only the MS_ALNUM entry differs and the global
    // table is not altered.
    table_ = g_builtinModelSets;
    table_.sets[MS_ALNUM] = set_->set();
    vrkSetModelSets(&table_);
    g_recognizers.oneChar = hwr_testing::FeatureRecognizer;
  }
  void TearDown() override {
    // The engine must let go of the table before the set behind it is deleted.
    vrkSetModelSets(nullptr);
    delete set_;
    EngineTest::TearDown();
  }

  // Each candidate takes two 16-bit words in the result, with the code in the first. cands_ is
  // read after the call because recognition changes it; the test with a single dot ends with 0.
  std::vector<uint16_t> Codes() {
    uint16_t *result = nullptr;
    EXPECT_EQ(KHWRecognize(&result), 0);
    std::vector<uint16_t> codes;
    for (int i = 0; i < cands_; i++) codes.push_back(result[2 * i]);
    return codes;
  }

  FixtureSet *set_ = nullptr;
  ModelSetTable table_{};
};

TEST_F(PipelineTest, WrittenShapesFindTheirTemplates) {
  CreateWith(0, 0, 0xC, 3);
  AddStroke({{100, 100}, {108, 130}, {113, 150}, {118, 128}, {125, 102}});
  EXPECT_EQ(Codes().front(), 'v');
  // Without clearing, the next line would count as a second stroke beside the 'v'.
  KHWRInkClear();
  AddStroke({{40, 10}, {41, 40}, {40, 80}, {42, 120}});
  EXPECT_EQ(Codes().front(), 'l');
}

TEST_F(PipelineTest, StrokeCountSelectsTheGroup) {
  CreateWith(0, 132, 0, 3);
  AddStroke({{60, 10}, {60, 60}, {61, 110}});
  AddStroke({{10, 60}, {60, 61}, {110, 60}});
  // '+' is the only template with two strokes, so the whole list is compared and not just its
  // front: a one-stroke template such as 'l' or '-' must not appear.
  EXPECT_EQ(Codes(), std::vector<uint16_t>{'+'});
}

TEST_F(PipelineTest, DotsInLetterModeRecogniseNothing) {
  CreateWith(0, 0, 0xC, 3);
  AddStroke({{10, 10}});
  uint16_t *result = nullptr;
  EXPECT_EQ(KHWRecognize(&result), KHWR_ADAPTER_ERR(1));
  EXPECT_EQ(cands_, 0);
}

// Every allocation on the road of one recognition fails in turn; each call
// answers "out of memory" and nothing is left behind.
TEST_F(PipelineTest, AllocationFailureAtEveryStep) {
  for (int type : {0, 1}) {
    uint32_t k = 1;
    // Fails allocation k, tries the whole sequence again, and stops at the first k for which no
    // memory error comes back. The failure is set before KHWRCreate so that its allocations count
    // too.
    for (;; k++) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", allocation " << k);
      vrkAllocFailAt(k);
      int cands = 3;
      KHWR_MODE mode{0, 0xC};
      const uint16_t user[] = {'v', 'l'};
      int rc = KHWRCreate();
      if (rc == 0) rc = KHWRSetAttribute(&type, &mode, 1, &cands);
      if (rc == 0) rc = KHWRSetUserCharSet(const_cast<uint16_t *>(user), 2);
      if (rc == 0) {
        KHWRAddPoint(1, 1);
        KHWRAddPoint(5, 20);
        KHWREndStroke();
        uint16_t *result = nullptr;
        rc = KHWRecognize(&result);
      }
      // Closes even when creation or a later step failed, since the live count below must be 0 on
      // each path.
      KHWRClose();
      vrkAllocFailAt(0);
      EXPECT_EQ(vrkAllocLive(), 0);
      if (rc != KHWR_ERR_MEMORY && rc != KHWR_ADAPTER_ERR(3)) break;
    }
    EXPECT_EQ(k, type == 0 ? 4u : 5u);  // the road holds this many allocations
  }
}

}  // namespace
