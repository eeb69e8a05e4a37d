// Model sets: read-only template streams built into the library, held
// behind one table that tests can swap for small fixture sets.
#ifndef HWR_MODEL_SET_H
#define HWR_MODEL_SET_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

constexpr int kModelGroups = 6;

// One set: model counts and group bases (16-bit units from the stream start)
// for 1..6 strokes, and the little-endian record stream.
struct MODELSET {
  const uint16_t *models;
  const uint16_t *bases;
  const uint8_t *stream;
  uint32_t streamBytes;
  uint8_t wide;  // 16-bit codes and information
};

enum ModelSetIndex { MS_ALNUM = 0, MS_LATINEXA = 1, MS_GREEK = 2, MS_CYRILLIC = 3, MS_GESTURE = 4 };
constexpr int kModelSets = 5;

struct ModelSetTable {
  const MODELSET *sets[kModelSets];
};

// The table in force; the built-in sets unless a test put its own in place.
const ModelSetTable &vrkModelSets();
// Null restores the built-in sets.
void vrkSetModelSets(const ModelSetTable *table);
extern const ModelSetTable g_builtinModelSets;

int GetCurModelInfo(int set, const VRKRC *ctx, const uint8_t **stream, uint32_t *offset,
                    uint16_t *count, int strokes);

// Bytes of one record whose strokes all carry `pointBytes` of points.
constexpr uint32_t ModelRecordBytes(bool wide, int strokes, uint32_t pointBytes = 24) {
  return (wide ? 6u : 4u) + static_cast<uint32_t>(strokes) * (4u + pointBytes);
}

}  // namespace hwr

#endif
