// Byte-order helpers: file values reversed in place, media time conversion.
#include <string.h>

#include "sreaders/rdbuf.h"

extern "C" {

// Reverses the bytes of file values in place, turning big-endian fields into little-endian
// integers and back. The fixed-width helpers and the array helpers over them all end in one swap
// loop, while media times are rescaled to 100 ns units by integer arithmetic.
void *sflv_conv_reverse(void *bytes, int n) {
  auto *p = static_cast<uint8_t *>(bytes);
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    uint8_t t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
  return bytes;
}

// Lengths outside 1 to 8 leave the bytes as they are, because tmp holds eight.
void *sflv_conv(void *bytes, int n) {
  if (n < 1 || n > 8) return bytes;
  uint8_t tmp[8];
  auto *p = static_cast<uint8_t *>(bytes);
  for (int i = 0; i < n; ++i) tmp[i] = p[n - 1 - i];
  memcpy(p, tmp, static_cast<size_t>(n));
  return bytes;
}

void sflv_conv_u16(void *p) {
  sflv_conv_reverse(p, 2);
}
void sflv_conv_u24(void *p) {
  sflv_conv_reverse(p, 3);
}
void sflv_conv_u32(void *p) {
  sflv_conv_reverse(p, 4);
}
void sflv_conv_u64(void *p) {
  sflv_conv_reverse(p, 8);
}

void sflv_conv_buf_u16(void *p, int count) {
  for (int i = 0; i < count; ++i) sflv_conv_u16(static_cast<uint8_t *>(p) + 2 * i);
}
void sflv_conv_buf_u32(void *p, int count) {
  for (int i = 0; i < count; ++i) sflv_conv_u32(static_cast<uint8_t *>(p) + 4 * i);
}
void sflv_conv_buf_u64(void *p, int count) {
  for (int i = 0; i < count; ++i) sflv_conv_u64(static_cast<uint8_t *>(p) + 8 * i);
}

// A zero scale takes time as whole seconds. With scale 90000, time 90001 gives 10000000 + 10000000
// / 90000 = 10000111.
uint64_t sflv_conv_time(uint64_t time, uint64_t scale) {
  if (scale == 0) return time * 10000000u;
  // Split so that long 90 kHz or 44.1 kHz durations do not overflow.
  return time / scale * 10000000u + time % scale * 10000000u / scale;
}
}
