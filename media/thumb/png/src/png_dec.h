// The PNG/APNG decoder's handle and what its files share.
#ifndef SPNG_SRC_PNG_DEC_H
#define SPNG_SRC_PNG_DEC_H

#include <cstdint>

#include "qorvcmn/scmn_irsz.h"
#include "spng/spngd.h"

namespace spng {

enum : uint8_t {
  kSeenHeader = 1,
  kSeenPalette = 2,
  kSeenData = 4,
  kOutOfOrder = 8,
  kDefaultIsFrame0 = 0x10,
  kAnimationUnusable = 0x20,
  kResize = 0x40
};

struct Frame {
  uint32_t seq;
  uint32_t width;
  uint32_t height;
  uint32_t x;
  uint32_t y;
  uint16_t delay_num;
  uint16_t delay_den;
  uint8_t dispose;
  uint8_t blend;
  uint32_t start;  // of the frame's joined data
  uint32_t length;
};

constexpr int kMaxFrames = 32;

struct Decoder {
  uint32_t tag;
  Decoder *self;
  uint8_t *data;  // the caller's buffer; image data is joined at its start
  uint32_t length;
  uint32_t write;     // join position
  uint32_t idat_len;  // joined default-image data
  sthmb_still_src src;
  uint32_t width;
  uint32_t height;
  uint8_t depth;
  uint8_t colour;
  uint8_t channels;
  uint8_t compression;
  uint8_t filter;
  uint8_t interlace;
  uint32_t palette_count;
  uint8_t palette[256 * 3];
  uint32_t gamma;
  int32_t background[3];
  bool has_background;
  uint32_t trns_len;
  uint8_t trns[256];
  uint32_t num_frames;
  uint32_t num_plays;
  bool has_actl;
  uint32_t frame_count;
  Frame frames[kMaxFrames];
  uint32_t seq;
  uint8_t flags;
  bool installed;  // stage functions in place
};

// Decodes picture (index 0) or frame data into dst.
int decode(Decoder *d, int index, sthmbc_dbuf *dst, sthmb_still_result *result);

}  // namespace spng

#endif
