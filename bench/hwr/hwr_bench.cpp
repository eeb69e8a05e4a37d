// Time of the one-character steps that stand: features of a character and
// template matching over a group the size of the largest built-in one.
#include <benchmark/benchmark.h>

#include <vector>

#include "hwr/adapter.h"
#include "hwr/features.h"
#include "hwr/matching.h"
#include "hwr/model_set.h"
#include "hwr_testing/feature_recognizer.h"
#include "hwr_testing/model_fixture.h"
#include "khwr.h"

namespace {

using namespace hwr;

// Two strokes of a handwritten "x", 40 points each.
INKC CrossInk() {
  INKC ink{};
  int n = 0;
  for (int s = 0; s < 2; s++) {
    ink.strokeStart[s] = static_cast<int16_t>(n);
    for (int i = 0; i < 40; i++) {
      // t runs from 0 to 117, so the first stroke falls from y 100 to 217 and the second rises
      // from 220 to 103, while i % 3 shifts x by up to 2.
      const int t = i * 3;
      ink.points[n++] = KPOINT{static_cast<int16_t>(100 + t + (i % 3)),
                               static_cast<int16_t>(s == 0 ? 100 + t : 220 - t)};
    }
  }
  ink.nStroke = 2;
  // The entry after the last stroke holds the total, 80, so that strokeStart[s + 1] ends every
  // stroke, the last included.
  ink.strokeStart[2] = static_cast<int16_t>(n);
  ink.nPoint = static_cast<int16_t>(n);
  return ink;
}

// Built on the first call and kept until the program ends, so pointers taken from set() stay
// usable across benchmarks.
const FixtureSet &TwoStrokeGroup() {
  static const FixtureSet set(false, [] {
    std::vector<FixtureModel> models;
    for (int m = 0; m < 730; m++) {
      // Codes repeat every 90 models, from '!' (33) to 'z' (122), and every third model, starting
      // with the first, carries 0x80 in its second field.
      FixtureModel model{
          static_cast<uint16_t>('!' + m % 90), static_cast<uint16_t>(m % 3 ? 0 : 0x80), {}};
      for (int s = 0; s < 2; s++) {
        std::vector<uint8_t> pts;
        for (int i = 0; i < 24; i++)
          pts.push_back(static_cast<uint8_t>((m * 7 + i * 13 + s * 29) % 101));
        model.strokes.push_back(FixtureStroke{0xFFFF, pts});
      }
      models.push_back(model);
    }
    return models;
  }());
  return set;
}

void BM_Features(benchmark::State &state) {
  const INKC ink = CrossInk();
  VRKRC ctx{};
  ctx.recMode = 0xC8;
  for (auto _ : state) {
    // Conversion and feature extraction both run in the timed loop, since GetFeature reads what
    // Ink2engData has just put in _cvtData.
    Ink2engData(&ctx, &ink, &_cvtData);
    GetFeature(&_cvtData, _pFet);
    benchmark::DoNotOptimize(_pFet[1].mask);
  }
}
BENCHMARK(BM_Features);

void BM_MatchTwoStrokeGroup(benchmark::State &state) {
  const INKC ink = CrossInk();
  VRKRC ctx{};
  ctx.recMode = 0x3C8;
  ctx.nCand = 20;
  Ink2engData(&ctx, &ink, &_cvtData);
  // Features are prepared once, before the loop, so only the matching is timed.
  GetFeature(&_cvtData, _pFet);
  const MODELSET *ms = TwoStrokeGroup().set();
  // The base is scaled by two to a byte offset, after adding one: a base of 10 gives byte 22.
  // Index 1 here and in models[1] goes with the stroke count of 2 passed below.
  const uint8_t *records = ms->stream + (ms->bases[1] + 1) * 2;
  RCRESULT result{};
  for (auto _ : state) {
    newTestLetter(&ctx, _pFet, 2, ms->models[1], &result, 0, records, ms->stream + ms->streamBytes);
    benchmark::DoNotOptimize(result.cand[0].dist);
  }
}
BENCHMARK(BM_MatchTwoStrokeGroup);

void BM_RecognizeThroughTheInterface(benchmark::State &state) {
  ModelSetTable table = g_builtinModelSets;
  table.sets[MS_ALNUM] = TwoStrokeGroup().set();
  vrkSetModelSets(&table);
  g_recognizers.oneChar = hwr_testing::FeatureRecognizer;
  KHWRCreate();
  int type = 0, cands = 10;
  KHWR_MODE mode{0, 0xC};
  KHWRSetAttribute(&type, &mode, 1, &cands);
  const INKC ink = CrossInk();
  uint16_t *result = nullptr;
  for (auto _ : state) {
    // Clearing and feeding the ink are inside the timing here, so the result covers the whole path
    // from points to candidates.
    KHWRInkClear();
    for (int s = 0; s < ink.nStroke; s++) {
      for (int i = ink.strokeStart[s]; i < ink.strokeStart[s + 1]; i++) {
        KHWRAddPoint(ink.points[i].x, ink.points[i].y);
      }
      KHWREndStroke();
    }
    // KHWRSetAttribute was given the address of cands, so the value is set afresh before each
    // recognition.
    cands = 10;
    KHWRecognize(&result);
    benchmark::DoNotOptimize(result);
  }
  KHWRClose();
  vrkSetModelSets(nullptr);
  // The recognizer table is global to the process; without this, later benchmarks would run with
  // the test recognizer.
  g_recognizers = kEngineRecognizers;
}
BENCHMARK(BM_RecognizeThroughTheInterface);

}  // namespace
