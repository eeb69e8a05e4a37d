// A one-character recogniser for tests and fuzzing that runs the engine's
// own steps as far as they stand: compact ink, engine data, features and
// template matching over the model sets in force.
#ifndef HWR_TESTING_FEATURE_RECOGNIZER_H
#define HWR_TESTING_FEATURE_RECOGNIZER_H

#include "hwr/records.h"

namespace hwr_testing {

int FeatureRecognizer(hwr::VRKRC *ctx, hwr::VRKINK *ink, hwr::RCRESULT *result);

}  // namespace hwr_testing

#endif
