// The GIF decoder's handle.
#ifndef SGIF_SRC_GIF_DEC_H
#define SGIF_SRC_GIF_DEC_H

#include <cstdint>

#include "sgif/sgifd.h"

namespace sgif {

struct Image {
  uint16_t left, top, width, height;
  uint8_t local_size;
  bool sorted, interlaced, has_local;
  uint32_t data;  // offset of the LZW minimum code size byte
};

struct Control {
  bool transparent, user_input;
  uint8_t disposal;
  uint16_t delay;
  uint8_t index;
};

struct Decoder;
typedef int (*DecFn)(Decoder *d, int index, sthmbc_dbuf *dst, int *done);

struct Decoder {
  uint32_t tag;
  Decoder *self;
  const uint8_t *file;
  uint32_t length;
  bitb src;
  uint16_t width, height;
  uint8_t global_size;
  bool has_global;
  uint8_t background;
  uint8_t aspect;
  uint8_t global[768];
  Image images[SGIFD_MAX_IMAGES];
  uint8_t locals[SGIFD_MAX_IMAGES][768];
  Control controls[SGIFD_MAX_IMAGES];
  uint16_t loops;
  uint32_t count;
  bool keep_previous;
  uint8_t *frame;
  uint8_t *previous;
  DecFn dec;
  // LZW tables, kept here so that decoding allocates nothing per code.
  uint16_t prefix[4096];
  uint8_t suffix[4096];
  uint8_t stack[4097];
};

int decode(Decoder *d, int index, sthmbc_dbuf *dst, int *done);

}  // namespace sgif

#endif
