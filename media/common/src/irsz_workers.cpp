// Per-format whole-picture and one-line workers of the incremental resizer.
#include "qorvcmn/scmn_irsz.h"
#include "rsz_kernel.h"

namespace {

template <class P>
void line(const uint8_t *const *pair, const uint8_t *weights, int dst_width, int xshift,
          uint32_t xstep, uint8_t *out) {
  // The upper and lower source lines go in separately. They may be the same line, as happens in
  // run_line when the vertical step is zero.
  scmn::rsz_line<P>(pair[0], pair[1], weights, dst_width, {xstep, xshift}, out, P::out);
}

}  // namespace

using scmn::Pix565;
using scmn::Pix888To565;
using scmn::PixChannels;

extern "C" {

void scmn_irsz8b_full(const uint8_t *src, int src_line, int dw, int dh, int dst_line, uint8_t *dst,
                      uint32_t xword, uint32_t yword) {
  // Line lengths are in bytes here, as in the other whole-picture workers except the 5B6B5B one.
  scmn::rsz_plane_plain<PixChannels<1>>(src, src_line, dw, dh, dst_line, dst, xword, yword);
}
void scmn_irsz8b8b8b_full(const uint8_t *src, int src_line, int dw, int dh, int dst_line,
                          uint8_t *dst, uint32_t xword, uint32_t yword) {
  scmn::rsz_plane_plain<PixChannels<3>>(src, src_line, dw, dh, dst_line, dst, xword, yword);
}
void scmn_irsz8b8b8b_5b6b5b_full(const uint8_t *src, int src_line, int dw, int dh, int dst_line,
                                 uint8_t *dst, uint32_t xword, uint32_t yword) {
  // Source pixels take 3 bytes and output pixels 2, so for equal widths the two byte lengths
  // differ: 320 unpadded pixels are 960 bytes in and 640 out.
  scmn::rsz_plane_plain<Pix888To565>(src, src_line, dw, dh, dst_line, dst, xword, yword);
}
void scmn_irsz5b6b5b_full(const uint8_t *src, int src_line_pixels, int dw, int dh,
                          int dst_line_pixels, uint8_t *dst, uint32_t xword, uint32_t yword) {
  // The lengths arrive in pixels, since run_full has divided them by the pixel size, and are
  // doubled back to bytes: 176 pixels become 352. Widening to ptrdiff_t first keeps the product
  // from overflowing an int. The full_takes_pixels flag in the format table must match this.
  scmn::rsz_plane_plain<Pix565>(src, ptrdiff_t{src_line_pixels} * 2, dw, dh,
                                ptrdiff_t{dst_line_pixels} * 2, dst, xword, yword);
}
void scmn_irsz8b8b8b8b_full(const uint8_t *src, int src_line, int dw, int dh, int dst_line,
                            uint8_t *dst, uint32_t xword, uint32_t yword) {
  scmn::rsz_plane_plain<PixChannels<4>>(src, src_line, dw, dh, dst_line, dst, xword, yword);
}

// The decimation 1 << xshift is implied by the shift; the argument is kept
// for callers of the exported form.
void scmn_irsz8b_line(const uint8_t *const *pair, const uint8_t *weights, int dw, int xshift, int,
                      uint32_t xstep, uint8_t *out) {
  // A line worker has no pitch: the caller has already found both source lines and the output
  // address. weights points at the set chosen for this line's vertical position, so it stays the
  // same across the whole line.
  line<PixChannels<1>>(pair, weights, dw, xshift, xstep, out);
}
void scmn_irsz8b8b8b_line(const uint8_t *const *pair, const uint8_t *weights, int dw, int xshift,
                          int, uint32_t xstep, uint8_t *out) {
  line<PixChannels<3>>(pair, weights, dw, xshift, xstep, out);
}
void scmn_irsz8b8b8b_5b6b5b_line(const uint8_t *const *pair, const uint8_t *weights, int dw,
                                 int xshift, int, uint32_t xstep, uint8_t *out) {
  line<Pix888To565>(pair, weights, dw, xshift, xstep, out);
}
void scmn_irsz5b6b5b_line(const uint8_t *const *pair, const uint8_t *weights, int dw, int xshift,
                          int, uint32_t xstep, uint8_t *out) {
  // Unlike the whole-picture form, nothing is scaled here, because write_line has already worked
  // out the output address in bytes.
  line<Pix565>(pair, weights, dw, xshift, xstep, out);
}
void scmn_irsz8b8b8b8b_line(const uint8_t *const *pair, const uint8_t *weights, int dw, int xshift,
                            int, uint32_t xstep, uint8_t *out) {
  line<PixChannels<4>>(pair, weights, dw, xshift, xstep, out);
}

}  // extern "C"
