// The marker walk to a JPEG's first baseline or progressive start of frame.
#ifndef STHMB_SRC_JPEG_SOF_H
#define STHMB_SRC_JPEG_SOF_H

#include <stdint.h>

// Offset of the FF of the first SOF0 or SOF2 marker, or -1. The frame
// header's first nine bytes (marker to width) lie inside the data.
int32_t sthmb_jpeg_find_sof(const uint8_t *data, int32_t len);

#endif
