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

// The refill of the reader's own buffer: loads up to `count` next bytes,
// the first at the top of the cache (or at its bottom, lsb_first).
template <class Reader>
int load_bytes(Reader *r, int count, bool lsb_first) {
  int n = bytes_left(r->next, r->last);
  if (count < n) n = count;
  if (n <= 0) {
    r->cache = 0;
    r->bits = 0;
    return -1;
  }
  uint32_t c = 0;
  for (int i = 0; i < n; ++i)
    c |= static_cast<uint32_t>(r->next[i]) << (lsb_first ? 8 * i : 24 - 8 * i);
  r->cache = c;
  r->bits = 8 * n;
  r->next += n;
  return 0;
}

}  // namespace scmn

#endif
