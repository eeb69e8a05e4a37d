// YUV plane reshuffles between planar and semi-planar layouts.
#include <cstring>

#include "csc_yuv.h"
#include "qorvcmn/simgp_csc.h"

using scmn::at;

extern "C" {

// Rearranges 8-bit YUV planes without changing sample values: chroma is interleaved, split,
// exchanged between planes, or has its lines repeated or dropped. The conversion entry points
// derive the plane sizes with dims, send plane 0 through copy_luma and give the chroma to one of
// the row helpers. Widths passed to the pack and unpack helpers count pairs, so an interleaved
// line spans twice that many bytes. A pitch belongs to its plane index, so exchanging two planes
// means exchanging their pitches too. Nothing is kept between calls.
void simgp_csc_8b8b_pck(const uint8_t *a, const uint8_t *b, int width, int height, int pa, int pb,
                        int dp, uint8_t *dst) {
  for (int y = 0; y < height; ++y) {
    const uint8_t *sa = a + at(y, pa);
    const uint8_t *sb = b + at(y, pb);
    uint8_t *o = dst + at(y, dp);
    for (int x = 0; x < width; ++x) {
      o[2 * x] = sa[x];
      o[2 * x + 1] = sb[x];
    }
  }
}

void simgp_csc_8b8b_unpck(const uint8_t *src, int width, int height, int sp, int pa, int pb,
                          uint8_t *a, uint8_t *b) {
  for (int y = 0; y < height; ++y) {
    const uint8_t *s = src + at(y, sp);
    uint8_t *oa = a + at(y, pa);
    uint8_t *ob = b + at(y, pb);
    // The outputs fill from the right and must not start on the source line: with width 4, x = 3
    // would overwrite byte 3, which x = 1 still has to read.
    for (int x = width - 1; x >= 0; --x) {
      oa[x] = s[2 * x];
      ob[x] = s[2 * x + 1];
    }
  }
}

void simgp_csc_1x1_to_1x2(const uint8_t *src, int width, int height, int sp, int dp, uint8_t *dst) {
  // A negative width would become a huge size_t in the memcpy below.
  if (width <= 0) return;
  for (int y = 0; y < height; ++y)
    std::memcpy(dst + at(y, dp), src + at(y / 2, sp), static_cast<size_t>(width));
}

// Top down: with the destination in the source plane at the same pitch, line
// k is written only after every source line below 2k has been read.
void simgp_csc_1x2_to_1x1(const uint8_t *src, int width, int height, int sp, int dp, uint8_t *dst) {
  if (width <= 0) return;
  for (int k = 0; 2 * k < height; ++k)
    std::memmove(dst + at(k, dp), src + at(2 * k, sp), static_cast<size_t>(width));
}

}  // extern "C"

namespace {

struct Dims {
  int w, h, cw, ch;
};
Dims dims(const int32_t *sw, const int32_t *sh) {
  // Chroma sizes round up so that an odd edge keeps its sample: 5x3 luma has 3x2 chroma.
  return {sw[0], sh[0], (sw[0] + 1) / 2, (sh[0] + 1) / 2};
}

void copy_luma(uint8_t *const *sp, const int32_t *spitch, const int32_t *dpitch, uint8_t *const *dp,
               Dims d) {
  simgp_cpy_8b(sp[0], d.w, d.h, spitch[0], dpitch[0], dp[0]);
}

}  // namespace

extern "C" {

void simgp_csc_yuv420_to_yuv422n(SIMGP_CSC_ARGS) {
  Dims d = dims(src_width, src_height);
  copy_luma(src_plane, src_pitch, dst_pitch, dst_plane, d);
  // The full luma height is passed because the helper counts output lines and halves the index
  // itself.
  for (int c = 1; c <= 2; ++c)
    simgp_csc_1x1_to_1x2(src_plane[c], d.cw, d.h, src_pitch[c], dst_pitch[c], dst_plane[c]);
}

void simgp_csc_yuv420_to_yv12(SIMGP_CSC_ARGS) {
  Dims d = dims(src_width, src_height);
  copy_luma(src_plane, src_pitch, dst_pitch, dst_plane, d);
  simgp_cpy_8b(src_plane[1], d.cw, d.ch, src_pitch[1], dst_pitch[2], dst_plane[2]);
  simgp_cpy_8b(src_plane[2], d.cw, d.ch, src_pitch[2], dst_pitch[1], dst_plane[1]);
}

void simgp_csc_yuv420_to_nv12(SIMGP_CSC_ARGS) {
  Dims d = dims(src_width, src_height);
  copy_luma(src_plane, src_pitch, dst_pitch, dst_plane, d);
  simgp_csc_8b8b_pck(src_plane[1], src_plane[2], d.cw, d.ch, src_pitch[1], src_pitch[2],
                     dst_pitch[1], dst_plane[1]);
}

void simgp_csc_yuv420_to_nv21(SIMGP_CSC_ARGS) {
  Dims d = dims(src_width, src_height);
  copy_luma(src_plane, src_pitch, dst_pitch, dst_plane, d);
  // The first argument lands on the even bytes, so passing plane 2 first puts V ahead of U.
  simgp_csc_8b8b_pck(src_plane[2], src_plane[1], d.cw, d.ch, src_pitch[2], src_pitch[1],
                     dst_pitch[1], dst_plane[1]);
}

// 4:2:2 to 4:2:0 keeps the even chroma lines; `swap` exchanges planes 1 and 2.
static void reduce_422(SIMGP_CSC_ARGS, bool swap) {
  Dims d = dims(src_width, src_height);
  copy_luma(src_plane, src_pitch, dst_pitch, dst_plane, d);
  for (int c = 1; c <= 2; ++c) {
    int o = swap ? 3 - c : c;
    // The source height goes in undivided, as the helper does the halving; pitch and plane must
    // use the same index o.
    simgp_csc_1x2_to_1x1(src_plane[c], d.cw, d.h, src_pitch[c], dst_pitch[o], dst_plane[o]);
  }
}

void simgp_csc_yuv422n_to_yuv420(SIMGP_CSC_ARGS) {
  reduce_422(src_plane, src_width, src_height, src_pitch, dst_pitch, dst_plane, false);
}
void simgp_csc_yuv422n_to_yv12(SIMGP_CSC_ARGS) {
  reduce_422(src_plane, src_width, src_height, src_pitch, dst_pitch, dst_plane, true);
}
// The yv16 chroma planes are already in yv12 order, so reaching yuv420 takes the exchange and
// reaching yv12 does not.
void simgp_csc_yv16_to_yuv420(SIMGP_CSC_ARGS) {
  reduce_422(src_plane, src_width, src_height, src_pitch, dst_pitch, dst_plane, true);
}
void simgp_csc_yv16_to_yv12(SIMGP_CSC_ARGS) {
  reduce_422(src_plane, src_width, src_height, src_pitch, dst_pitch, dst_plane, false);
}

// Pairs in plane 1 split into the destination planes `first` and `second`.
static void split_pairs(SIMGP_CSC_ARGS, int first, int second) {
  Dims d = dims(src_width, src_height);
  copy_luma(src_plane, src_pitch, dst_pitch, dst_plane, d);
  simgp_csc_8b8b_unpck(src_plane[1], d.cw, d.ch, src_pitch[1], dst_pitch[first], dst_pitch[second],
                       dst_plane[first], dst_plane[second]);
}

void simgp_csc_nv12_to_yuv420(SIMGP_CSC_ARGS) {
  split_pairs(src_plane, src_width, src_height, src_pitch, dst_pitch, dst_plane, 1, 2);
}
void simgp_csc_nv12_to_yv12(SIMGP_CSC_ARGS) {
  split_pairs(src_plane, src_width, src_height, src_pitch, dst_pitch, dst_plane, 2, 1);
}
void simgp_csc_nv21_to_yuv420(SIMGP_CSC_ARGS) {
  split_pairs(src_plane, src_width, src_height, src_pitch, dst_pitch, dst_plane, 2, 1);
}
// Pair order and plane order are both reversed here, so the two exchanges cancel and the indices
// match nv12 to yuv420.
void simgp_csc_nv21_to_yv12(SIMGP_CSC_ARGS) {
  split_pairs(src_plane, src_width, src_height, src_pitch, dst_pitch, dst_plane, 1, 2);
}

}  // extern "C"
