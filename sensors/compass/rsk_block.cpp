// The library's 26-byte non-volatile block: current calibration, last
// accepted solution (each x, y, z of {u16 scale, s16 offset}, little-endian),
// the solution count and the check byte.
#include "rsk_internal.h"

namespace {

void put_cal(const RskCal &cal, uint8_t *p) {
  for (int c = 0; c < 3; ++c) {
    uint16_t s = cal.axis[c].scale;
    uint16_t o = static_cast<uint16_t>(cal.axis[c].offset);
    p[4 * c] = static_cast<uint8_t>(s);
    p[4 * c + 1] = static_cast<uint8_t>(s >> 8);
    p[4 * c + 2] = static_cast<uint8_t>(o);
    p[4 * c + 3] = static_cast<uint8_t>(o >> 8);
  }
}

void get_cal(const uint8_t *p, RskCal *cal) {
  for (int c = 0; c < 3; ++c) {
    cal->axis[c].scale = static_cast<uint16_t>(p[4 * c] | p[4 * c + 1] << 8);
    cal->axis[c].offset =
        static_cast<int16_t>(static_cast<uint16_t>(p[4 * c + 2] | p[4 * c + 3] << 8));
  }
}

}  // namespace

void rsk_block_encode(const RskBlock &b, uint8_t out[RSK_H6_NVM_SIZE]) {
  put_cal(b.current, out);
  put_cal(b.last, out + 12);
  out[24] = b.count;
  out[25] = b.check;
}

void rsk_block_decode(const uint8_t in[RSK_H6_NVM_SIZE], RskBlock *b) {
  get_cal(in, &b->current);
  get_cal(in + 12, &b->last);
  b->count = in[24];
  b->check = in[25];
}

// One byte of the encoded block, without encoding the rest (the write-back
// asks for one byte per process call).
uint8_t rsk_block_byte(const RskBlock &b, int pos) {
  if (pos >= 24) return pos == 24 ? b.count : b.check;
  const RskAxisCal &a = (pos < 12 ? b.current : b.last).axis[(pos % 12) / 4];
  uint16_t v = (pos & 2) ? static_cast<uint16_t>(a.offset) : a.scale;
  return static_cast<uint8_t>((pos & 1) ? v >> 8 : v);
}
