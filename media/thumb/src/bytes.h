// Bounded byte-order readers over picture bytes (no casts of the buffer).
#ifndef STHMB_SRC_BYTES_H
#define STHMB_SRC_BYTES_H

#include <stdint.h>

inline uint32_t sthmb_be16(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) << 8 | p[1];
}
inline uint32_t sthmb_be32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}
inline uint32_t sthmb_le16(const uint8_t *p) {
  return static_cast<uint32_t>(p[1]) << 8 | p[0];
}
inline uint32_t sthmb_le32(const uint8_t *p) {
  return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[1]) << 8 | p[0];
}
inline void sthmb_put_le32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// The usable length of a picture buffer: the low 32 bits as a signed count.
inline int32_t sthmb_bitb_len(int64_t length) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(length)));
}

#endif
