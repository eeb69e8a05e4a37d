// Bit reader over a JPEG file held in memory.
#include "sjpg/sjpgd.h"

extern "C" {

// Keeps a borrowed byte cursor over a JPEG file for the header's inline bit cache to load from;
// the byte reads bypass that cache, so sjpgd_bs_align_byte has to empty it first.
void sjpgd_bs_init(sjpgd_bs *bs, const uint8_t *data, uint32_t length) {
  bs->cache = 0;
  bs->bits = 0;
  bs->fake = 0;
  bs->first = data;
  bs->next = data;
  bs->end = data + length;
}

int32_t sjpgd_bs_read_byte(sjpgd_bs *bs, int n) {
  if (bs->end - bs->next < n) {
    bs->next = bs->end;
    return -1;
  }
  int32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | *bs->next++;
  return v;
}

int32_t sjpgd_bs_align_byte(sjpgd_bs *bs) {
  int32_t real = bs->bits - bs->fake * 8;
  int32_t whole = real > 0 ? real / 8 : 0;
  bs->cache = 0;
  bs->bits = 0;
  bs->fake = 0;
  return whole;
}

uint32_t sjpgd_bs_get_cur_pos(const sjpgd_bs *bs) {
  return static_cast<uint32_t>(bs->next - bs->first);
}

// Positions 64 to 79 all map to 63, so a run that overshoots the block still lands inside it.
const uint8_t sjpg_tbl_zig_to_ras[64 + 16] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33,
    40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36,
    29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54,
    47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

const uint8_t sjpg_tbl_ras_to_zig[64] = {
    0,  1,  5,  6,  14, 15, 27, 28, 2,  4,  7,  13, 16, 26, 29, 42, 3,  8,  12, 17, 25, 30,
    41, 43, 9,  11, 18, 24, 31, 40, 44, 53, 10, 19, 23, 32, 39, 45, 52, 54, 20, 22, 33, 38,
    46, 51, 55, 60, 21, 34, 37, 47, 50, 56, 59, 61, 35, 36, 48, 49, 57, 58, 62, 63};

}  // extern "C"
