// Plane copies of 1 to 4 bytes per pixel, and the 8-byte-move copy.
#include <cstring>

#include "csc_yuv.h"
#include "qorvcmn/simgp_csc.h"
#include "qorvcmn/simgp_rsz.h"

namespace {

void copy_plane(const void *src, int width, int height, int sp, int dp, void *dst, int bpp) {
  if (width <= 0 || height <= 0) return;
  const size_t line = static_cast<size_t>(width) * static_cast<size_t>(bpp);
  const auto *s = static_cast<const uint8_t *>(src);
  auto *d = static_cast<uint8_t *>(dst);
  if (static_cast<size_t>(sp) == line && static_cast<size_t>(dp) == line) {
    std::memcpy(d, s, line * static_cast<size_t>(height));
    return;
  }
  for (int y = 0; y < height; ++y) std::memcpy(d + scmn::at(y, dp), s + scmn::at(y, sp), line);
}

}  // namespace

extern "C" {

void simgp_cpy_8b(const void *src, int width, int height, int sp, int dp, void *dst) {
  copy_plane(src, width, height, sp, dp, dst, 1);
}
void simgp_cpy_16b(const void *src, int width, int height, int sp, int dp, void *dst) {
  copy_plane(src, width, height, sp & ~1, dp & ~1, dst, 2);
}
void simgp_cpy_24b(const void *src, int width, int height, int sp, int dp, void *dst) {
  copy_plane(src, width, height, sp, dp, dst, 3);
}
void simgp_cpy_32b(const void *src, int width, int height, int sp, int dp, void *dst) {
  copy_plane(src, width, height, sp, dp, dst, 4);
}

// The line-length rules of the word-move form are the caller's to keep; the
// bytes copied are the same as a plain line copy.
void simgp_cpy_ddd(const void *src, int line_bytes, int lines, int sp, int dp, void *dst) {
  copy_plane(src, line_bytes, lines, sp, dp, dst, 1);
}

}  // extern "C"
