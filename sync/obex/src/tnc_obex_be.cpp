// Big-endian 16- and 32-bit put and get helpers of the OBEX layer.
#include "tnc_obex_be.h"

// Converts 16- and 32-bit values to and from bytes by shifting, so neither the processor's byte
// order nor pointer alignment matters. Callers provide two or four bytes; 0x1234 is stored as 12
// 34.
void tncPutU32BE(uint32_t value, uint8_t *out) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

void tncGetU32BE(const uint8_t *in, uint32_t *out) {
  *out = (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
         (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
}

void tncPutU16BE(uint16_t value, uint8_t *out) {
  out[0] = static_cast<uint8_t>(value >> 8);
  out[1] = static_cast<uint8_t>(value);
}

void tncGetU16BE(const uint8_t *in, uint16_t *out) {
  *out = static_cast<uint16_t>((in[0] << 8) | in[1]);
}
