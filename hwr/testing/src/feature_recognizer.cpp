/*
 * Turns one character's ink into features and matches them against the current alphanumeric
 * models, returning 1 only if a candidate came out. The steps hand data on through the shared
 * _cvtData and _pFet, so their order is fixed and calls must not overlap.
 */
#include "hwr_testing/feature_recognizer.h"

#include "hwr/features.h"
#include "hwr/matching.h"
#include "hwr/model_set.h"
#include "hwr/preprocess.h"

namespace hwr_testing {

using namespace hwr;

int FeatureRecognizer(VRKRC *ctx, VRKINK *ink, RCRESULT *result) {
  static INKC inkc;
  result->count = 0;
  if (!Ink2InkC(&inkc, ink) || !Ink2engData(ctx, &inkc, &_cvtData)) return 0;
  GetFeature(&_cvtData, _pFet);
  const uint8_t *stream = nullptr;
  uint32_t offset = 0;
  uint16_t count = 0;
  if (!GetCurModelInfo(MS_ALNUM, ctx, &stream, &offset, &count, _cvtData.nStroke)) return 0;
  const MODELSET *set = vrkModelSets().sets[MS_ALNUM];
  // The end passed is that of the whole set, not of the stroke-count group.
  newTestLetter(ctx, _pFet, _cvtData.nStroke, count, result, set->wide, stream + offset,
                stream + set->streamBytes);
  SetBoundRect(result, &_cvtData);
  return result->count > 0 ? 1 : 0;
}

}  // namespace hwr_testing
