// Stand-in decoders the tests bind through the dispatcher's real interface:
// an H.264 slot that paints a marker frame, and JPEG and GIF decoders that
// paint flat pictures in their native formats.
#ifndef MEDIA_THUMB_TESTS_STANDINS_H
#define MEDIA_THUMB_TESTS_STANDINS_H

#include <cstdint>
#include <vector>

#include "sthmb/sthmb.h"
#include "sthmb/sthmb_codec.h"

namespace standin {

// The stand-in video decoder's access unit: frame width and height (16-bit
// little-endian), then the luma value of every column band of 8 pixels.
std::vector<uint8_t> video_au(int width, int height, const std::vector<uint8_t> &bands);

// Marker values the stand-ins paint.
constexpr uint8_t kU = 90, kV = 160;
constexpr uint8_t kJpegY = 180;
constexpr uint8_t kGifR = 10, kGifG = 200, kGifB = 30;

// Counters of the stand-in still decoders.
struct StillCounters {
  int creates = 0, decodes = 0, deletes = 0, inits = 0, deinits = 0;
};
StillCounters &jpeg_counters();
// Make the stand-in JPEG decoder's next create fail with this code (0: off).
void jpeg_fail_create(int err);

}  // namespace standin

#endif
