// The model-set table in force and the groups of a set by stroke count.
#include "hwr/model_set.h"

namespace hwr {

namespace {

const ModelSetTable *g_table = &g_builtinModelSets;

uint16_t Load16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

const ModelSetTable &vrkModelSets() {
  return *g_table;
}

void vrkSetModelSets(const ModelSetTable *table) {
  g_table = table != nullptr ? table : &g_builtinModelSets;
}

int GetCurModelInfo(int set, const VRKRC *, const uint8_t **stream, uint32_t *offset,
                    uint16_t *count, int strokes) {
  if (set < MS_ALNUM || set > MS_CYRILLIC || strokes < 1 || strokes > kModelGroups) return 0;
  const MODELSET *ms = vrkModelSets().sets[set];
  if (ms == nullptr) return 0;
  const uint32_t base = ms->bases[strokes - 1];
  *stream = ms->stream;
  *offset = (base + 1) * 2;
  // A group whose count lies beyond the stream holds no models.
  *count = base * 2 + 2 <= ms->streamBytes ? ms->models[strokes - 1] : 0;
  if (*count != 0 && Load16(ms->stream + base * 2) != *count) *count = 0;
  return 1;
}

}  // namespace hwr
