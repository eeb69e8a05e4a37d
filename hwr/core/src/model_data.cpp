// Built-in model sets. The templates are generated (core/src/models/, made
// by tools/modelgen) in the engine's own feature space.
#include "hwr/model_set.h"

namespace hwr {

// Declares the generated template arrays and gathers them into the built-in table of model sets.
// Each set pairs per-group model counts and base positions with one byte stream and its length.
// The macro keeps the array names in step with the generator's naming.
#define HWR_MODEL_SET(name)                                 \
  extern const uint16_t _un##name##Models[kModelGroups];    \
  extern const uint16_t _un##name##Modelbase[kModelGroups]; \
  extern const uint32_t _ul##name##ModelBytes;              \
  extern const uint8_t _uc##name##Model[];

HWR_MODEL_SET(Alnum)
HWR_MODEL_SET(LatinExA)
HWR_MODEL_SET(Greek)
HWR_MODEL_SET(Cyrillic)
HWR_MODEL_SET(Gesture)

namespace {

const MODELSET kAlnum = {_unAlnumModels, _unAlnumModelbase, _ucAlnumModel, _ulAlnumModelBytes, 0};
const MODELSET kLatinExA = {_unLatinExAModels, _unLatinExAModelbase, _ucLatinExAModel,
                            _ulLatinExAModelBytes, 1};
const MODELSET kGreek = {_unGreekModels, _unGreekModelbase, _ucGreekModel, _ulGreekModelBytes, 1};
const MODELSET kCyrillic = {_unCyrillicModels, _unCyrillicModelbase, _ucCyrillicModel,
                            _ulCyrillicModelBytes, 1};
const MODELSET kGesture = {_unGestureModels, _unGestureModelbase, _ucGestureModel,
                           _ulGestureModelBytes, 0};

}  // namespace

// The position in this table is the set number by which GetCurModelInfo looks a set up, so the
// order must match the MS_ constants.
const ModelSetTable g_builtinModelSets = {{&kAlnum, &kLatinExA, &kGreek, &kCyrillic, &kGesture}};

}  // namespace hwr
