// Smaller and larger of two ints, for the engine's integer geometry.
#ifndef HWR_INT_MINMAX_H
#define HWR_INT_MINMAX_H

namespace hwr {

inline int Min(int a, int b) {
  return a < b ? a : b;
}
inline int Max(int a, int b) {
  return a > b ? a : b;
}

}  // namespace hwr

#endif
