// Quarter turns and mirrors of 8- and 16-bit planes.
#include <cstring>

#include "csc_yuv.h"
#include "qorvcmn/simgp_csc.h"
#include "qorvcmn/simgp_rot.h"

using scmn::at;

namespace {

// Destination pixel (x', y') from source pixel (x, y) of a W x H source.
enum class Turn { k90l, k90r, k180, kHori, kVert };

// Scans the source in row order and scatters each pixel of B bytes to its turned place. Pitches
// are in bytes. For the two quarter turns the destination is h pixels wide and w lines high, so dp
// must cover h * B bytes. Source and destination must not overlap, because pixels are written
// before later ones are read. A width or height of 0 or less writes nothing.
template <int B, Turn T>
void turn(const void *src, int w, int h, int sp, int dp, void *dst) {
  const auto *s = static_cast<const uint8_t *>(src);
  auto *d = static_cast<uint8_t *>(dst);
  for (int y = 0; y < h; ++y) {
    const uint8_t *row = s + at(y, sp);
    for (int x = 0; x < w; ++x) {
      int dx, dy;
      switch (T) {
        // With w = 4 and h = 3, source (0, 0) goes to (0, 3), the bottom left, and source (3, 0)
        // goes to (0, 0).
        case Turn::k90l:
          dx = y;
          dy = w - 1 - x;
          break;
        case Turn::k90r:
          dx = h - 1 - y;
          dy = x;
          break;
        case Turn::k180:
          dx = w - 1 - x;
          dy = h - 1 - y;
          break;
        case Turn::kHori:
          dx = w - 1 - x;
          dy = y;
          break;
        // Only kVert reaches this case: lines change places and x stays.
        default:
          dx = x;
          dy = h - 1 - y;
          break;
      }
      // Copying bytes puts no alignment demand on either plane, even when B is 2.
      std::memcpy(d + at(dy, dp) + static_cast<ptrdiff_t>(dx) * B,
                  row + static_cast<ptrdiff_t>(x) * B, B);
    }
  }
}

// Clears the low bit of both pitches, so that each line starts an even number of bytes from the
// plane start: a pitch of 101 is used as 100.
template <Turn T>
void turn16(const void *src, int w, int h, int sp, int dp, void *dst) {
  turn<2, T>(src, w, h, sp & ~1, dp & ~1, dst);
}

}  // namespace

extern "C" {

void simgp_rot_8b_90l(SIMGP_ROT_ARGS) {
  turn<1, Turn::k90l>(src, width, height, src_pitch, dst_pitch, dst);
}
void simgp_rot_8b_90r(SIMGP_ROT_ARGS) {
  turn<1, Turn::k90r>(src, width, height, src_pitch, dst_pitch, dst);
}
void simgp_rot_8b_180(SIMGP_ROT_ARGS) {
  turn<1, Turn::k180>(src, width, height, src_pitch, dst_pitch, dst);
}
void simgp_rot_8b_hori(SIMGP_ROT_ARGS) {
  turn<1, Turn::kHori>(src, width, height, src_pitch, dst_pitch, dst);
}
void simgp_rot_8b_vert(SIMGP_ROT_ARGS) {
  turn<1, Turn::kVert>(src, width, height, src_pitch, dst_pitch, dst);
}
void simgp_rot_16b_90l(SIMGP_ROT_ARGS) {
  turn16<Turn::k90l>(src, width, height, src_pitch, dst_pitch, dst);
}
void simgp_rot_16b_90r(SIMGP_ROT_ARGS) {
  turn16<Turn::k90r>(src, width, height, src_pitch, dst_pitch, dst);
}
void simgp_rot_16b_180(SIMGP_ROT_ARGS) {
  turn16<Turn::k180>(src, width, height, src_pitch, dst_pitch, dst);
}
void simgp_rot_16b_hori(SIMGP_ROT_ARGS) {
  turn16<Turn::kHori>(src, width, height, src_pitch, dst_pitch, dst);
}
void simgp_rot_16b_vert(SIMGP_ROT_ARGS) {
  turn16<Turn::kVert>(src, width, height, src_pitch, dst_pitch, dst);
}

// Keeps source lines 0, 2, 4, ... of a chroma plane `height` lines high,
// then turns the kept plane.
void simgp_csc_1x2_to_1x1_rot_90l(const uint8_t *src, int width, int height, int sp, int dp,
                                  uint8_t *dst) {
  for (int k = 0; 2 * k < height; ++k) {
    const uint8_t *row = src + at(2 * k, sp);
    for (int x = 0; x < width; ++x) dst[at(width - 1 - x, dp) + k] = row[x];
  }
}

void simgp_csc_1x2_to_1x1_rot_90r(const uint8_t *src, int width, int height, int sp, int dp,
                                  uint8_t *dst) {
  const int kept = (height + 1) / 2;
  for (int k = 0; k < kept; ++k) {
    const uint8_t *row = src + at(2 * k, sp);
    for (int x = 0; x < width; ++x) dst[at(x, dp) + (kept - 1 - k)] = row[x];
  }
}

// Takes every second sample of every second line, without averaging, and turns the result right.
// The n kept lines become n columns and the m kept samples become m rows, so the source needs at
// least 2n - 1 lines of 2m - 1 samples.
void simgp_rsz_8b_rot_90r_quarter(const uint8_t *src, int sp, int n, int m, int dp, uint8_t *dst) {
  for (int j = 0; j < m; ++j)
    for (int k = 0; k < n; ++k) dst[at(j, dp) + (n - 1 - k)] = src[at(2 * k, sp) + 2 * j];
}

// The index is the rotation code: 0 copy, 1 and 2 the quarter turns, 3 the half turn, 4 and 5 the
// mirrors. The order must stay equal in all rotation tables.
const simgp_fn_plane simgp_tbl_fn_rot_8b[6] = {simgp_cpy_8b,      simgp_rot_8b_90l,
                                               simgp_rot_8b_90r,  simgp_rot_8b_180,
                                               simgp_rot_8b_hori, simgp_rot_8b_vert};
const simgp_fn_plane simgp_tbl_fn_rot_16b[6] = {simgp_cpy_16b,      simgp_rot_16b_90l,
                                                simgp_rot_16b_90r,  simgp_rot_16b_180,
                                                simgp_rot_16b_hori, simgp_rot_16b_vert};
// Codes 3 to 5 have no function here, so a caller must limit the rotation to 0 to 2 before the
// lookup, as simgp_csc_rot does.
const simgp_fn_chroma simgp_tbl_fn_csc_1x2_to_1x1_rot[6] = {simgp_csc_1x2_to_1x1,
                                                            simgp_csc_1x2_to_1x1_rot_90l,
                                                            simgp_csc_1x2_to_1x1_rot_90r,
                                                            nullptr,
                                                            nullptr,
                                                            nullptr};

}  // extern "C"
