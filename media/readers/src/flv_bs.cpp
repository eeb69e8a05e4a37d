// Bit reader of the FLV reader's parameter-set parse: most significant bit
// first over one buffer. Bits past the last byte read as ones through peek
// and as zeros through read1; the cursor never moves past the end, so a
// truncated set ends with harmless values.
#include <string.h>

#include "sreaders/sflvd.h"

namespace {
// Bits from the cursor to the end of the buffer.
int64_t bits_left(const sflvd_bs *bs) {
  if (bs->cursor > bs->last) return 0;
  return (bs->last - bs->cursor + 1) * 8 - bs->bit_offset;
}
}  // namespace

extern "C" {

void sflvd_bs_init(sflvd_bs *bs, uint8_t *buf, int length, int clear) {
  *bs = sflvd_bs{};
  bs->cursor = bs->start = bs->buffer = buf;
  bs->last = buf + length - 1;
  bs->length = length;
  if (clear && length > 0) buf[0] = 0;
}

int sflvd_bs_more(const sflvd_bs *bs) {
  return bits_left(bs) > 0;
}

uint32_t sflvd_bs_peek(sflvd_bs *bs, int n) {
  if (n < 1 || n > 32 || bits_left(bs) < n) return 0xFFFFFFFFu;
  uint64_t v = 0;
  int bytes = (bs->bit_offset + n + 7) / 8;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | bs->cursor[i];
  v >>= bytes * 8 - bs->bit_offset - n;
  return static_cast<uint32_t>(v & (n == 32 ? 0xFFFFFFFFull : ((1ull << n) - 1)));
}

void sflvd_bs_skip(sflvd_bs *bs, int n) {
  if (n < 1) return;
  if (bits_left(bs) <= n) {
    bs->cursor = bs->last + 1;
    bs->bit_offset = 0;
    return;
  }
  int total = bs->bit_offset + n;
  bs->cursor += total / 8;
  bs->bit_offset = total % 8;
}

uint32_t sflvd_bs_read(sflvd_bs *bs, int n) {
  uint32_t v = sflvd_bs_peek(bs, n);
  sflvd_bs_skip(bs, n);
  return v;
}

uint32_t sflvd_bs_read1(sflvd_bs *bs) {
  if (bits_left(bs) < 1) return 0;
  return sflvd_bs_read(bs, 1);
}

uint32_t sflvd_bs_read_ue(sflvd_bs *bs) {
  int zeros = 0;
  while (sflvd_bs_more(bs) && sflvd_bs_read1(bs) == 0) {
    if (++zeros > 31) return 0xFFFFFFFFu;
  }
  if (zeros == 0) return 0;
  uint32_t rest = sflvd_bs_read(bs, zeros);
  if (rest == 0xFFFFFFFFu && zeros < 32) rest &= (1u << zeros) - 1;
  return ((1u << zeros) - 1) + rest;
}

int32_t sflvd_bs_read_se(sflvd_bs *bs) {
  uint32_t k = sflvd_bs_read_ue(bs);
  if (k & 1) return static_cast<int32_t>((k >> 1) + 1);
  return -static_cast<int32_t>(k >> 1);
}
}
