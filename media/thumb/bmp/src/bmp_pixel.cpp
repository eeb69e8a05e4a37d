// The four pixel writers of the destination formats.
#include "bmp_dec.h"

namespace sbmp {

// Gives the bytes per pixel of each destination format and writes one 8-bit RGB colour in that
// layout. Callers step their output by out_bpp and call put_pixel, so both switches must cover the
// same formats; an unknown one has size 0 and writes nothing.
int32_t out_bpp(int32_t format) {
  switch (format) {
    case SIMGP_CS_RGB565:
      return 2;
    case SIMGP_CS_RGB888:
    case SIMGP_CS_BGR888:
      return 3;
    case SIMGP_CS_RGBA8888:
      return 4;
    default:
      return 0;
  }
}

void put_pixel(int32_t format, uint8_t *p, uint8_t r, uint8_t g, uint8_t b) {
  switch (format) {
    case SIMGP_CS_RGB565:  // little-endian R5 G6 B5
      // Green is split over both bytes: r 255, g 36, b 8 gives 0x21 and 0xF9.
      p[0] = static_cast<uint8_t>((b >> 3) | ((g >> 2) << 5));
      p[1] = static_cast<uint8_t>((r & 0xF8) | (g >> 5));
      break;
    case SIMGP_CS_RGB888:
      p[0] = r;
      p[1] = g;
      p[2] = b;
      break;
    case SIMGP_CS_BGR888:
      p[0] = b;
      p[1] = g;
      p[2] = r;
      break;
    case SIMGP_CS_RGBA8888:
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = 0;
      break;
    default:
      break;
  }
}

}  // namespace sbmp
