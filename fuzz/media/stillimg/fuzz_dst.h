// Destinations the still-image fuzz targets decode into.
#ifndef FUZZ_MEDIA_STILLIMG_FUZZ_DST_H
#define FUZZ_MEDIA_STILLIMG_FUZZ_DST_H

#include <cstdint>
#include <vector>

#include "still_dbuf.h"

// Pictures larger than this are only decoded into the thumbnail.
constexpr int64_t kFuzzMaxPixels = 1 << 20;

using still_test::dbuf;

#endif
