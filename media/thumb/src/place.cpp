// Output placement of a decoded 4:2:0 frame: crop to the display size, then
// stretch, fit with alignment, or crop to fill the destination.
#include "qorvcmn/simgp_rsz.h"
#include "sthmb/sthmb_codec.h"

namespace {
int32_t even(int32_t v) {
  return v & ~1;
}

// Truncated quotient of two products, as the placement rules compute them,
// with the products in 64 bits so large frames cannot overflow.
int32_t ratio(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  return static_cast<int32_t>(static_cast<float>(a * b) / static_cast<float>(c));
}

// Frame views narrower than 2 would leave a chroma plane of width 0.
constexpr int32_t kMinSide = 2;

void offset_planes(sthmbc_dbuf *v, int32_t x, int32_t y) {
  v->plane[0] += static_cast<int64_t>(v->pitch[0]) * y + x;
  v->plane[1] += static_cast<int64_t>(v->pitch[1]) * (y >> 1) + (x >> 1);
  v->plane[2] += static_cast<int64_t>(v->pitch[2]) * (y >> 1) + (x >> 1);
}

void display_crop(sthmbc_dbuf *f, const sthmbcd_info *info) {
  int32_t w = info->display_width, h = info->display_height;
  if (w > 0 && w < f->width[0]) {
    if (w < kMinSide) w = kMinSide < f->width[0] ? kMinSide : f->width[0];
    f->width[0] = w;
    f->width[1] = f->width[2] = w >> 1;
  }
  if (h > 0 && h < f->height[0]) {
    if (h < kMinSide) h = kMinSide < f->height[0] ? kMinSide : f->height[0];
    f->height[0] = h;
    f->height[1] = f->height[2] = h >> 1;
  }
}

void crop_fill(sthmbc_dbuf *src, sthmbc_dbuf *dview) {
  int32_t fw = src->width[0], fh = src->height[0];
  int32_t dw = dview->width[0], dh = dview->height[0];
  int32_t x = 0, y = 0;
  if (static_cast<int64_t>(dh) * fw < static_cast<int64_t>(fh) * dw) {
    int32_t ch = ratio(dh, fw, dw);
    y = even((fh - even(ch)) >> 1);
  } else {
    int32_t cw = ratio(fh, dw, dh);
    x = even((fw - even(cw)) >> 1);
  }
  // Keep at least a 2x2 window, so a very thin crop still has chroma.
  if (fw - 2 * x < kMinSide) x = fw > kMinSide ? even((fw - kMinSide) >> 1) : 0;
  if (fh - 2 * y < kMinSide) y = fh > kMinSide ? even((fh - kMinSide) >> 1) : 0;
  offset_planes(src, x, y);
  src->width[0] = fw - 2 * x;
  src->height[0] = fh - 2 * y;
  // Rounded up, but never past the chroma the frame has from the offset on.
  for (int i = 1; i < 3; ++i) {
    int32_t cw = (src->width[0] + 1) >> 1, ch = (src->height[0] + 1) >> 1;
    int32_t left = src->width[i] - (x >> 1), below = src->height[i] - (y >> 1);
    src->width[i] = cw < left ? cw : left;
    src->height[i] = ch < below ? ch : below;
  }
  dview->width[1] = dview->width[2] = (dw + 1) >> 1;
  dview->height[1] = dview->height[2] = (dh + 1) >> 1;
}

void fit(const sthmbc_dbuf *src, sthmbc_dbuf *dview, sthmbcd_info *info, sthmbcd_out *out) {
  if (info->flags & STHMBCD_COMPACT) info->flags = STHMBCD_COMPACT_FLAGS;
  int32_t flags = info->flags;
  int32_t fw = src->width[0], fh = src->height[0];
  int32_t dw = dview->width[0], dh = dview->height[0];
  int32_t pw, ph, x, y;
  if (static_cast<int64_t>(dh) * fw > static_cast<int64_t>(fh) * dw) {
    pw = even(dw);
    ph = even(ratio(fh, dw, fw));
    x = 0;
    if (flags & STHMBCD_TOP) {
      y = 0;
    } else if (flags & STHMBCD_BOTTOM) {
      y = even(dh - ph);
    } else {
      y = even((dh - ph) >> 1);
    }
  } else {
    ph = even(dh);
    pw = even(ratio(dh, fw, fh));
    y = 0;
    if (flags & STHMBCD_LEFT) {
      x = 0;
    } else if (flags & STHMBCD_RIGHT) {
      x = even(dw - pw);
    } else {
      x = even((dw - pw) >> 1);
    }
  }
  // A rectangle with no area in either direction falls back to the whole
  // destination: nothing would be visible, and the resize would divide by 0.
  if (pw <= 0 || ph <= 0) return;
  offset_planes(dview, x, y);
  dview->width[0] = pw;
  dview->height[0] = ph;
  dview->width[1] = dview->width[2] = pw >> 1;
  dview->height[1] = dview->height[2] = ph >> 1;
  dview->format = SIMGP_CS_YUV420;
  if (out != nullptr) {
    out->placed_width = pw;
    out->placed_height = ph;
    out->x = x;
    out->y = y;
  }
}
}  // namespace

extern "C" int sthmbcd_rsz(sthmbc_dbuf *frame, sthmbcd_info *info, sthmbc_dbuf *dst,
                           sthmbcd_out *out) {
  if (frame == nullptr || info == nullptr || dst == nullptr) return 0;
  display_crop(frame, info);
  if (dst->width[0] <= 0 || dst->height[0] <= 0) return 0;
  if (frame->width[0] <= 0 || frame->height[0] <= 0) return 0;
  sthmbc_dbuf dview = *dst;
  if ((info->flags & 6) == 6) {
    crop_fill(frame, &dview);
  } else if (info->flags & STHMBCD_FIT) {
    fit(frame, &dview, info, out);
  }
  simgp_rsz(frame, &dview);
  return 0;
}
