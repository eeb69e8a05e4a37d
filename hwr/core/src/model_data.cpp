// Built-in model sets. Until the template data is in place every set is
// empty: each group holds a count of 0.
#include "hwr/model_set.h"

namespace hwr {

namespace {

const uint16_t kNoModels[kModelGroups] = {0, 0, 0, 0, 0, 0};
const uint16_t kBases[kModelGroups] = {0, 1, 2, 3, 4, 5};
const uint8_t kEmptyGroups[2 * kModelGroups] = {};

const MODELSET kAlnum = {kNoModels, kBases, kEmptyGroups, sizeof kEmptyGroups, 0};
const MODELSET kLatinExA = {kNoModels, kBases, kEmptyGroups, sizeof kEmptyGroups, 1};
const MODELSET kGreek = {kNoModels, kBases, kEmptyGroups, sizeof kEmptyGroups, 1};
const MODELSET kCyrillic = {kNoModels, kBases, kEmptyGroups, sizeof kEmptyGroups, 1};
const MODELSET kGesture = {kNoModels, kBases, kEmptyGroups, sizeof kEmptyGroups, 0};

}  // namespace

const ModelSetTable g_builtinModelSets = {{&kAlnum, &kLatinExA, &kGreek, &kCyrillic, &kGesture}};

}  // namespace hwr
