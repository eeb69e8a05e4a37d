// The engine's jamo model store and the distance correction by jamo kind and
// point count. The models and the calibrated corrections come from the model
// generator; until it writes them here the store holds no models, so jamo
// matching finds no candidates.
#include "hwr/hangul_match.h"

namespace hwr {

namespace {
const CLASSHEADER kNoClasses[kJamoClasses] = {};
}  // namespace

const JamoModelStore kEngineJamoModels = {kNoClasses, nullptr, 0};

// Rows by jamo kind, columns by half the input and model points together.
const int8_t _cSmoothVal[6][30] = {
    {0, 0, 25, 12, 17, 8, 12, 7, 7, 4},
};

}  // namespace hwr
