/*
 * Steps from marker to marker, passing over whole segments, until a baseline or progressive frame
 * header turns up.
 */
#include "jpeg_sof.h"

#include "bytes.h"

int32_t sthmb_jpeg_find_sof(const uint8_t *data, int32_t len) {
  if (data == nullptr) return -1;
  int64_t pos = 0;
  // Stops early enough that all nine header bytes up to the width can be read at pos.
  while (pos < static_cast<int64_t>(len) - 9) {
    if (data[pos] != 0xFF) {
      ++pos;
      continue;
    }
    uint8_t m = data[pos + 1];
    if (m == 0xC0 || m == 0xC2) return static_cast<int32_t>(pos);
    if (m == 0xD8) {
      pos += 2;
      continue;
    }
    // The segment length counts its own two bytes but not the marker: FF E0 00 10 advances 18.
    pos += 2 + sthmb_be16(data + pos + 2);
  }
  return -1;
}
