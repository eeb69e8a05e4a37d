// Picture resize and copy between descriptors of one format.
#include "qorvcmn/simgp_csc.h"
#include "qorvcmn/simgp_rsz.h"
#include "rsz_kernel.h"
#include "rsz_planes.h"

using namespace scmn;

extern "C" {

// The source size is not passed: it is already folded into xword and yword, which must come from
// rsz_word for this same pair of source and destination sizes.
void simgp_rsz_8b(SIMGP_RSZ_ARGS) {
  rsz_plane_plain<PixChannels<1>>(src, src_pitch, dst_width, dst_height, dst_pitch, dst, xword,
                                  yword);
}
void simgp_rsz_8b8b(SIMGP_RSZ_ARGS) {
  rsz_plane_plain<PixChannels<2>>(src, src_pitch, dst_width, dst_height, dst_pitch & ~1, dst, xword,
                                  yword);
}
void simgp_rsz_5b6b5b(SIMGP_RSZ_ARGS) {
  rsz_plane_plain<Pix565>(src, src_pitch, dst_width, dst_height, dst_pitch & ~1, dst, xword, yword);
}
void simgp_rsz_8b8b8b(SIMGP_RSZ_ARGS) {
  rsz_plane_plain<PixChannels<3>>(src, src_pitch, dst_width, dst_height, dst_pitch, dst, xword,
                                  yword);
}
// The destination pitch is rounded down to whole 4-byte pixels, 403 to 400, while the source pitch
// is used as given.
void simgp_rsz_8b8b8b8b(SIMGP_RSZ_ARGS) {
  rsz_plane_plain<PixChannels<4>>(src, src_pitch, dst_width, dst_height, dst_pitch & ~3, dst, xword,
                                  yword);
}

}  // extern "C"

namespace {

typedef void (*PlaneCopy)(const void *, int, int, int, int, void *);
typedef void (*PlaneRsz)(SIMGP_RSZ_ARGS);

// A copy depends only on the bytes per pixel, so channel pairs and 5-6-5 words share the 16-bit
// copy.
PlaneCopy copy_of(PixKind k) {
  switch (k) {
    case PixKind::k8:
      return simgp_cpy_8b;
    case PixKind::kPair:
    case PixKind::k565:
      return simgp_cpy_16b;
    case PixKind::k24:
      return simgp_cpy_24b;
    default:
      return simgp_cpy_32b;
  }
}

// Here pairs and 5-6-5 words must stay apart: the middle field of a 5-6-5 word straddles both
// bytes, so interpolating byte by byte would corrupt it.
PlaneRsz rsz_of(PixKind k) {
  switch (k) {
    case PixKind::k8:
      return simgp_rsz_8b;
    case PixKind::kPair:
      return simgp_rsz_8b8b;
    case PixKind::k565:
      return simgp_rsz_5b6b5b;
    case PixKind::k24:
      return simgp_rsz_8b8b8b;
    default:
      return simgp_rsz_8b8b8b8b;
  }
}

// Sizes come from the source alone, so each destination plane must have room for the source plane.
void copy_planes(const sthmbc_dbuf *s, sthmbc_dbuf *d, const PlaneSet &set) {
  for (int i = 0; i < set.count; ++i)
    copy_of(set.kind[i])(s->plane[i], s->width[i], s->height[i], s->pitch[i], d->pitch[i],
                         d->plane[i]);
}

}  // namespace

extern "C" {

// Equal sizes of plane 0 select the plain copy; otherwise each plane is scaled with its own steps.
int simgp_rsz(const sthmbc_dbuf *s, sthmbc_dbuf *d) {
  if (s->format != d->format) return SIMGP_ERR_FORMAT;
  PlaneSet set;
  if (!rsz_planes(s->format, &set)) return SIMGP_ERR_UNSUPPORTED;
  if (s->width[0] == d->width[0] && s->height[0] == d->height[0]) {
    copy_planes(s, d, set);
    return SIMGP_OK;
  }
  // Checks all planes before scaling the first, so a size error leaves the destination untouched.
  // It also keeps a zero divisor out of rsz_axis.
  for (int i = 0; i < set.count; ++i)
    if (s->width[i] <= 0 || s->height[i] <= 0 || d->width[i] <= 0 || d->height[i] <= 0)
      return SIMGP_ERR_SIZE;
  for (int i = 0; i < set.count; ++i) {
    RszAxis ax = rsz_axis(s->width[i], d->width[i]);
    RszAxis ay = rsz_axis(s->height[i], d->height[i]);
    rsz_of(set.kind[i])(s->plane[i], s->pitch[i], d->width[i], d->height[i], d->pitch[i],
                        d->plane[i], rsz_word(ax), rsz_word(ay));
  }
  return SIMGP_OK;
}

int simgp_cpy(const sthmbc_dbuf *s, sthmbc_dbuf *d) {
  if (s->format != d->format) return SIMGP_ERR_FORMAT;
  PlaneSet set;
  const int f = s->format;
  // Any code from 200 to 299 is copied as one plane of 16-bit pixels, a wider range than
  // rsz_planes knows. Other codes from 100 up are refused, even those simgp_rsz can copy at equal
  // size.
  if (f >= 200 && f <= 299)
    set = {1, {PixKind::k565}};
  else if (f >= 100 || !rsz_planes(f, &set))
    return SIMGP_ERR_UNSUPPORTED;
  copy_planes(s, d, set);
  return SIMGP_OK;
}

}  // extern "C"
