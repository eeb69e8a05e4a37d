// Bounded little-endian reading of BMP fields and WBMP multi-byte integers.
#include <cstring>

#include "bmp_dec.h"

namespace sbmp {

// Reads header fields and pixel rows from the file in memory, with 0 standing in for bytes past
// its end. le and mb advance the reader's position, while file_bytes takes an absolute offset and
// leaves it alone.
uint32_t Reader::le(int n) {
  uint32_t v = 0;
  if (!has(static_cast<uint32_t>(n))) {
    pos = length;
    return 0;
  }
  for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(first[pos + i]) << (8 * i);
  pos += static_cast<uint32_t>(n);
  return v;
}

bool Reader::mb(uint32_t *out) {
  uint32_t v = 0;
  for (int i = 0; i < 5; ++i) {
    if (!has(1)) return false;
    uint8_t b = first[pos++];
    // Above 0x1FFFFFF the shift by 7 would lose high bits. Bytes 0x81 0x00 give 128.
    if (v > (0xFFFFFFFFu >> 7)) return false;
    v = (v << 7) | (b & 0x7Fu);
    if ((b & 0x80) == 0) {
      *out = v;
      return true;
    }
  }
  return false;
}

const uint8_t *file_bytes(const Decoder *d, uint64_t off, uint32_t bytes, uint8_t *scratch) {
  const uint64_t len = d->bs.length;
  // A complete row is returned in place; scratch, of at least `bytes` bytes, is used only for a
  // short one.
  if (off + bytes <= len) return d->bs.first + off;
  std::memset(scratch, 0, bytes);
  if (off < len) std::memcpy(scratch, d->bs.first + off, static_cast<size_t>(len - off));
  return scratch;
}

uint64_t row_stride(const Decoder *d) {
  uint64_t bits = static_cast<uint64_t>(d->ih.width) * d->ih.bits;
  // Rounds up to 4 bytes: 5 pixels of 24 bits are 120 bits, stored in 16 bytes.
  return (bits + 31) / 32 * 4;
}

}  // namespace sbmp
