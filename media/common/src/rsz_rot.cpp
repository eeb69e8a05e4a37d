// Resize and turn in one pass, and the turning dispatchers.
#include "qorvcmn/simgp_csc.h"
#include "qorvcmn/simgp_rot.h"
#include "rsz_kernel.h"
#include "rsz_planes.h"

using namespace scmn;

namespace {

// The resized grid is the destination turned back: for quarter turns it is
// dst_height wide and dst_width high.
template <class P, int Rot>
void rsz_turn(SIMGP_RSZ_ARGS) {
  // xword must have been computed for rw and yword for rh, so on a quarter turn xword pairs the
  // source width with dst_height.
  const int rw = (Rot == 1 || Rot == 2) ? dst_height : dst_width;
  const int rh = (Rot == 1 || Rot == 2) ? dst_width : dst_height;
  const ptrdiff_t b = P::out, dp = dst_pitch;
  // The turn costs no extra buffer: each resized line is written straight to its final place
  // through a start pointer and a signed byte step.
  rsz_plane<P>(src, src_pitch, rw, rh, rsz_unword(xword), rsz_unword(yword), [&](int i) {
    switch (Rot) {
      case 1:  // row i -> column i, bottom up
        return RszPlace{dst + (rw - 1) * dp + i * b, -dp};
      case 2:  // row i -> column rh - 1 - i, top down
        return RszPlace{dst + (rh - 1 - i) * b, dp};
      default:  // row i -> row rh - 1 - i, right to left
        return RszPlace{dst + (rh - 1 - i) * dp + (rw - 1) * b, -b};
    }
  });
}

// Tells whether plane 0 already has the turned size, so that no scaling is needed. Quarter turns
// compare width with height; the half turn and the mirrors keep both.
bool turned_size(const sthmbc_dbuf *s, int rotation, const sthmbc_dbuf *d) {
  if (rotation == 1 || rotation == 2)
    return s->width[0] == d->height[0] && s->height[0] == d->width[0];
  return s->width[0] == d->width[0] && s->height[0] == d->height[0];
}

}  // namespace

extern "C" {

// The second template argument is the rotation code, and has to match the slot of the function in
// the table below.
void simgp_rsz_8b_rot_90l(SIMGP_RSZ_ARGS) {
  rsz_turn<PixChannels<1>, 1>(src, src_pitch, dst_width, dst_height, dst_pitch, dst, xword, yword);
}
void simgp_rsz_8b_rot_90r(SIMGP_RSZ_ARGS) {
  rsz_turn<PixChannels<1>, 2>(src, src_pitch, dst_width, dst_height, dst_pitch, dst, xword, yword);
}
void simgp_rsz_8b_rot_180(SIMGP_RSZ_ARGS) {
  rsz_turn<PixChannels<1>, 3>(src, src_pitch, dst_width, dst_height, dst_pitch, dst, xword, yword);
}
// A pair moves as one 2-byte unit, so its two channels keep their order after the turn. The even
// pitch keeps pairs on even offsets when a line is written down a column.
void simgp_rsz_8b8b_rot_90l(SIMGP_RSZ_ARGS) {
  rsz_turn<PixChannels<2>, 1>(src, src_pitch, dst_width, dst_height, dst_pitch & ~1, dst, xword,
                              yword);
}
void simgp_rsz_8b8b_rot_90r(SIMGP_RSZ_ARGS) {
  rsz_turn<PixChannels<2>, 2>(src, src_pitch, dst_width, dst_height, dst_pitch & ~1, dst, xword,
                              yword);
}
void simgp_rsz_8b8b_rot_180(SIMGP_RSZ_ARGS) {
  rsz_turn<PixChannels<2>, 3>(src, src_pitch, dst_width, dst_height, dst_pitch & ~1, dst, xword,
                              yword);
}

// Mirrors have no scaling form. simgp_rsz_rot tests only this table for null, so the pair table
// must have its null slots in the same places.
const simgp_fn_rsz simgp_tbl_fn_rsz_8b_rot[6] = {
    simgp_rsz_8b, simgp_rsz_8b_rot_90l, simgp_rsz_8b_rot_90r, simgp_rsz_8b_rot_180, nullptr,
    nullptr};
const simgp_fn_rsz simgp_tbl_fn_rsz_8b8b_rot[6] = {
    simgp_rsz_8b8b, simgp_rsz_8b8b_rot_90l, simgp_rsz_8b8b_rot_90r, simgp_rsz_8b8b_rot_180, nullptr,
    nullptr};

// Plane sizes and format are read from the source only. The destination planes must already be
// laid out for the turned picture, with width and height exchanged for quarter turns.
int simgp_rot(const sthmbc_dbuf *s, int rotation, sthmbc_dbuf *d) {
  if (rotation < 0 || rotation > 5) return SIMGP_ERR_UNSUPPORTED;
  const int f = s->format;
  int planes;
  bool pair_chroma = false;
  if (f == 0) {
    planes = 1;
  } else if ((f >= 1 && f <= 5) || f == 8) {
    planes = 3;
  } else if (f == 6 || f == 7) {
    planes = 2;
    // Interleaved chroma is turned as 16-bit pixels; turning it bytewise would reverse or separate
    // the two channels.
    pair_chroma = true;
  } else if (f >= 200 && f <= 299) {
    simgp_tbl_fn_rot_16b[rotation](s->plane[0], s->width[0], s->height[0], s->pitch[0], d->pitch[0],
                                   d->plane[0]);
    return SIMGP_OK;
  } else {
    return SIMGP_ERR_UNSUPPORTED;
  }
  for (int i = 0; i < planes; ++i) {
    const simgp_fn_plane fn =
        (pair_chroma && i == 1) ? simgp_tbl_fn_rot_16b[rotation] : simgp_tbl_fn_rot_8b[rotation];
    fn(s->plane[i], s->width[i], s->height[i], s->pitch[i], d->pitch[i], d->plane[i]);
  }
  return SIMGP_OK;
}

// The range check comes first because the rotation later indexes tables. An unscaled turn is
// handed to simgp_rot, so mirrors and the 16-bit formats succeed at matching size but are refused
// when scaling is needed.
int simgp_rsz_rot(const sthmbc_dbuf *s, int rotation, sthmbc_dbuf *d) {
  if (s->format != d->format) return SIMGP_ERR_FORMAT;
  if (rotation < 0 || rotation > 5) return SIMGP_ERR_UNSUPPORTED;
  if (turned_size(s, rotation, d)) return simgp_rot(s, rotation, d);
  const int f = s->format;
  PlaneSet set;
  // rsz_planes also accepts packed formats from 200 up, but the turning kernels exist only for
  // single bytes and pairs, so those are cut off here.
  if (f >= 100 || f == 11 || !rsz_planes(f, &set)) return SIMGP_ERR_UNSUPPORTED;
  if (simgp_tbl_fn_rsz_8b_rot[rotation] == nullptr) return SIMGP_ERR_UNSUPPORTED;
  const bool quarter = rotation == 1 || rotation == 2;
  // Runs over all planes before any is written, and keeps zero out of the divisions in rsz_axis.
  for (int i = 0; i < set.count; ++i)
    if (s->width[i] <= 0 || s->height[i] <= 0 || d->width[i] <= 0 || d->height[i] <= 0)
      return SIMGP_ERR_SIZE;
  for (int i = 0; i < set.count; ++i) {
    // The steps are computed on the unturned grid. For 640x480 turned into 240x320, rw is 320 and
    // rh is 240, so both axes shrink by 2.
    const int rw = quarter ? d->height[i] : d->width[i];
    const int rh = quarter ? d->width[i] : d->height[i];
    const uint32_t xw = rsz_word(rsz_axis(s->width[i], rw));
    const uint32_t yw = rsz_word(rsz_axis(s->height[i], rh));
    const simgp_fn_rsz fn = set.kind[i] == PixKind::kPair ? simgp_tbl_fn_rsz_8b8b_rot[rotation]
                                                          : simgp_tbl_fn_rsz_8b_rot[rotation];
    fn(s->plane[i], s->pitch[i], d->width[i], d->height[i], d->pitch[i], d->plane[i], xw, yw);
  }
  return SIMGP_OK;
}

// Rotations stop at 2 because the chroma table has no functions beyond it.
int simgp_csc_rot(const sthmbc_dbuf *s, int rotation, sthmbc_dbuf *d) {
  if (s->format == d->format) return SIMGP_ERR_FORMAT;
  const bool src_ok = s->format == SIMGP_CS_YUV422N || s->format == SIMGP_CS_YV16;
  const bool dst_ok = d->format == SIMGP_CS_YUV420 || d->format == SIMGP_CS_YV12;
  if (!src_ok || !dst_ok || rotation < 0 || rotation > 2) return SIMGP_ERR_UNSUPPORTED;
  // Luma is only turned. Chroma also loses every second source line, so it is passed at its full
  // source height and the chroma function does the halving.
  simgp_tbl_fn_rot_8b[rotation](s->plane[0], s->width[0], s->height[0], s->pitch[0], d->pitch[0],
                                d->plane[0]);
  // Plane 1 holds U in the U-first formats and V in the V-first ones.
  const bool swap = (s->format == SIMGP_CS_YUV422N) != (d->format == SIMGP_CS_YUV420);
  for (int c = 1; c <= 2; ++c) {
    // 3 - c exchanges planes 1 and 2. YUV422N to YV12 swaps, while YV16 to YV12 keeps the order,
    // as both are V-first.
    const int o = swap ? 3 - c : c;
    simgp_tbl_fn_csc_1x2_to_1x1_rot[rotation](s->plane[c], s->width[c], s->height[c], s->pitch[c],
                                              d->pitch[o], d->plane[o]);
  }
  return SIMGP_OK;
}

}  // extern "C"
