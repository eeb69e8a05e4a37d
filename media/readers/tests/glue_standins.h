// Recording decoders in the dispatcher's video slots for the container glue
// tests: each keeps the access unit it was given and paints a flat 16x16
// picture; a caller's image in 32x32 YUV420.
#ifndef SREADERS_TESTS_GLUE_STANDINS_H
#define SREADERS_TESTS_GLUE_STANDINS_H

#include <stdint.h>

#include <vector>

#include "sthmb/sthmb.h"

struct glue_call {
  int codec;
  int mode;  // the mode the dispatcher created the decoder with
  std::vector<uint8_t> au;
};
std::vector<glue_call> &glue_calls();

struct image {
  std::vector<uint8_t> y = std::vector<uint8_t>(32 * 32), u = std::vector<uint8_t>(16 * 16),
                       v = std::vector<uint8_t>(16 * 16);
  sthmbc_dbuf d{};
  image();
};

#endif
