// A destination descriptor over a vector, as the still-image tests, fuzz
// targets and benchmarks hand the decoders.
#ifndef STHMB_STILLTESTS_STILL_DBUF_H
#define STHMB_STILLTESTS_STILL_DBUF_H

#include <cstdint>
#include <vector>

#include "qorvcmn/simgp_dbuf.h"

namespace still_test {

// Plane 0 only, over `pixels`, which is filled with a marker byte first;
// rows `extra` bytes longer than the picture's, the last one ending the block.
inline sthmbc_dbuf dbuf(std::vector<uint8_t> &pixels, int width, int height, int format, int bpp,
                        int extra = 0) {
  const size_t row = static_cast<size_t>(width) * bpp, pitch = row + extra;
  pixels.assign(height > 0 ? (height - 1) * pitch + row : 0, 0xA5);
  sthmbc_dbuf d{};
  d.width[0] = width;
  d.height[0] = height;
  d.pitch[0] = static_cast<int32_t>(pitch);
  d.rows[0] = height;
  d.plane[0] = pixels.data();
  d.format = format;
  return d;
}

}  // namespace still_test

#endif
