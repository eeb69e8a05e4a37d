// A destination descriptor over a vector, as the still-image tests, fuzz
// targets and benchmarks hand the decoders.
#ifndef STHMB_STILLTESTS_STILL_DBUF_H
#define STHMB_STILLTESTS_STILL_DBUF_H

#include <cstdint>
#include <vector>

#include "qorvcmn/simgp_dbuf.h"

namespace still_test {

// Plane 0 only, over `pixels`, which is filled with a marker byte first.
inline sthmbc_dbuf dbuf(std::vector<uint8_t> &pixels, int width, int height, int format, int bpp) {
  pixels.assign(static_cast<size_t>(width) * height * bpp, 0xA5);
  sthmbc_dbuf d{};
  d.width[0] = width;
  d.height[0] = height;
  d.pitch[0] = width * bpp;
  d.rows[0] = height;
  d.plane[0] = pixels.data();
  d.format = format;
  return d;
}

}  // namespace still_test

#endif
