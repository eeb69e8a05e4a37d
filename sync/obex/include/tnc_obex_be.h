// Big-endian 16- and 32-bit put and get helpers of the OBEX layer; the m-obex
// services use the same ones for their wire fields.
#pragma once

#include <stdint.h>

void tncPutU32BE(uint32_t value, uint8_t *out);
void tncGetU32BE(const uint8_t *in, uint32_t *out);
void tncPutU16BE(uint16_t value, uint8_t *out);
void tncGetU16BE(const uint8_t *in, uint16_t *out);

inline uint16_t tncReadU16BE(const uint8_t *in) {
  uint16_t v;
  tncGetU16BE(in, &v);
  return v;
}
inline uint32_t tncReadU32BE(const uint8_t *in) {
  uint32_t v;
  tncGetU32BE(in, &v);
  return v;
}
