// Width, height and union of the engine's boxes (top, left, right,
// bottom), for the geometry of blocks and spans.
#ifndef HWR_KRECT_H
#define HWR_KRECT_H

#include "hwr/int_minmax.h"
#include "hwr/records.h"

namespace hwr {

inline int Width(const KRECT &r) {
  return r.right - r.left;
}
inline int Height(const KRECT &r) {
  return r.bottom - r.top;
}
inline KRECT Union(const KRECT &a, const KRECT &b) {
  return KRECT{static_cast<int16_t>(Min(a.top, b.top)), static_cast<int16_t>(Min(a.left, b.left)),
               static_cast<int16_t>(Max(a.right, b.right)),
               static_cast<int16_t>(Max(a.bottom, b.bottom))};
}

}  // namespace hwr

#endif
