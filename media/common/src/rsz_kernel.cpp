// Weight table and step computation of the bilinear resize.
#include "rsz_kernel.h"

#include <array>

#include "qorvcmn/scmn_irsz.h"
#include "qorvcmn/simgp_rsz.h"

namespace {

// Each entry holds four weights, for the upper left, upper right, lower left and lower right
// samples. They sum to 64: fx = 2, fy = 4 gives 24, 8, 24, 8 at offset 80. The readers of the
// table rely on this 32 and 4 byte layout.
constexpr std::array<uint8_t, 256> make_weights() {
  std::array<uint8_t, 256> t{};
  for (int fx = 0; fx < 8; ++fx)
    for (int fy = 0; fy < 8; ++fy) {
      int o = fx * 32 + fy * 4;
      t[o + 0] = static_cast<uint8_t>((8 - fx) * (8 - fy));
      t[o + 1] = static_cast<uint8_t>(fx * (8 - fy));
      t[o + 2] = static_cast<uint8_t>((8 - fx) * fy);
      t[o + 3] = static_cast<uint8_t>(fx * fy);
    }
  return t;
}

constexpr std::array<uint8_t, 256> kTable = make_weights();

constexpr uint8_t kShiftOfRatio[32] = {0, 0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3,
                                       3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};

}  // namespace

namespace scmn {

// Clamping keeps the index inside the table and loses nothing, as ratios from 17 up share exponent
// 4.
int rsz_shift(int ratio) {
  if (ratio < 0) ratio = 0;
  if (ratio > 31) ratio = 31;
  return kShiftOfRatio[ratio];
}

// For 100 to 30 the ratio 3 gives shift 1, the last decimated index is 49, and the step is (49 <<
// 18) / 30 = 428168. Output sample 29 then falls at about 47.4, between indices 47 and 48. The
// division rounds down, so positions cannot overshoot.
RszAxis rsz_axis(int src, int dst) {
  int shift = rsz_shift(src / dst);
  uint64_t span = static_cast<uint64_t>((src - 1) >> shift) << 18;
  return {static_cast<uint32_t>(span / static_cast<uint64_t>(dst)), shift};
}

}  // namespace scmn

// Both exported tables hold the same weights.
#define W(i) kTable[i]
#define W8(i) W(i), W(i + 1), W(i + 2), W(i + 3), W(i + 4), W(i + 5), W(i + 6), W(i + 7)
#define W64(i) \
  W8(i), W8(i + 8), W8(i + 16), W8(i + 24), W8(i + 32), W8(i + 40), W8(i + 48), W8(i + 56)
#define ALL_WEIGHTS W64(0), W64(64), W64(128), W64(192)
extern "C" {
const uint8_t tbl_rsz_weight[256] = {ALL_WEIGHTS};
const uint8_t simgp_tbl_rsz_weight[256] = {ALL_WEIGHTS};
}
