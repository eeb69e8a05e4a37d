// Shifts that are defined for every count, and pointer distances that stay
// defined when a buffer's last byte lies before its first (empty buffers).
#ifndef QORVCMN_SRC_BITS_H
#define QORVCMN_SRC_BITS_H

#include <cstdint>

namespace scmn {

inline uint32_t shl(uint32_t x, int n) {
  return n >= 32 ? 0u : (n <= 0 ? x : x << n);
}
inline uint32_t shr(uint32_t x, int n) {
  return n >= 32 ? 0u : (n <= 0 ? x : x >> n);
}

inline uintptr_t addr(const void *p) {
  return reinterpret_cast<uintptr_t>(p);
}

// Bytes from next to last inclusive; 0 when next is past last.
inline int bytes_left(const uint8_t *next, const uint8_t *last) {
  intptr_t d = static_cast<intptr_t>(addr(last) - addr(next)) + 1;
  return d > 0 ? static_cast<int>(d) : 0;
}

}  // namespace scmn

#endif
