// One model record of a set's stream, read with every length checked
// against the end of the stream.
#ifndef HWR_MODEL_RECORD_H
#define HWR_MODEL_RECORD_H

#include <stddef.h>
#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

inline uint16_t ModelLoad16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

struct ModelRecord {
  uint16_t code;
  uint16_t info;
  uint16_t masks[kMaxFetStrokes];
  const uint8_t *points;  // the first stroke's points; the others follow at n + 4
  uint16_t n;
  bool uniform;  // every stroke carries n bytes of points
  const uint8_t *next;
};

inline bool ReadModelRecord(const uint8_t *p, const uint8_t *end, int wide, int strokes,
                            ModelRecord *r) {
  const uint32_t header = wide ? 6 : 4;
  if (end - p < static_cast<ptrdiff_t>(header)) return false;
  r->code = wide ? ModelLoad16(p + 2) : p[2];
  r->info = wide ? ModelLoad16(p + 4) : p[3];
  p += header;
  r->uniform = true;
  for (int s = 0; s < strokes; s++) {
    if (end - p < 4) return false;
    const uint16_t n = ModelLoad16(p);
    r->masks[s] = ModelLoad16(p + 2);
    if (s == 0) {
      r->n = n;
      r->points = p + 4;
    } else if (n != r->n) {
      r->uniform = false;
    }
    if (end - (p + 4) < n) return false;
    p += 4 + n;
  }
  r->next = p;
  return true;
}

}  // namespace hwr

#endif
