/*
 * Each STANDIN line gives one codec prefix its create, decode and delete functions and passes the
 * prefix to STHMB_VIDEO_PIECE; all of them forward to the shared create, decode and destroy here.
 * A decode appends the codec, the mode and a copy of the unit to one list shared by the whole
 * program, then scales a flat picture into the caller's buffer. Tests clear that list before the
 * extracts they want to inspect.
 */
#include "glue_standins.h"

#include <stdlib.h>
#include <string.h>

#include "sthmb/sthmb_piece.h"
#include "sthmb/sthmb_tag.h"
#include "sthmb/sthmb_video.h"

// The function-local static is built on first use, so no start-up order matters. A later push_back
// can move the entries, so a reference into the list holds only until the next decode.
std::vector<glue_call> &glue_calls() {
  static std::vector<glue_call> calls;
  return calls;
}

// The descriptor points into this object's own vectors, so a member-wise copy would still paint
// into the original.
image::image() {
  d.width[0] = d.height[0] = d.pitch[0] = d.rows[0] = 32;
  d.width[1] = d.width[2] = d.height[1] = d.height[2] = 16;
  d.pitch[1] = d.pitch[2] = d.rows[1] = d.rows[2] = 16;
  d.plane[0] = y.data();
  d.plane[1] = u.data();
  d.plane[2] = v.data();
  d.format = SIMGP_CS_YUV420;
}

namespace {
struct dec {
  uint32_t tag;
  dec *self;
  int codec;
  int mode;
  sthmbc_frmbuf frame;
};

void *create(int codec, int mode, int *err) {
  // Zeroed memory lets destroy run on a decoder that never decoded.
  auto *d = static_cast<dec *>(calloc(1, sizeof(dec)));
  sthmb_tag_set(d, 0x52454344u, d);
  d->codec = codec;
  d->mode = mode;
  if (err) *err = 0;
  return d;
}

// Records the unit and paints a flat 16x16 picture.
int decode(void *h, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst, sthmbcd_out *out) {
  auto *d = static_cast<dec *>(h);
  if (au == nullptr || au->data == nullptr || au->length <= 0) return -1;
  // The bytes are copied so that tests can read them after the glue has released its unit.
  glue_calls().push_back(
      {d->codec, d->mode, std::vector<uint8_t>(au->data, au->data + au->length)});
  if (sthmbc_frmbuf_alloc(&d->frame, 16, 16) != 0) return -2;
  // A flat plane keeps its value when scaled, so one pixel of the 32x32 result is enough to check;
  // 128 is neutral chroma.
  memset(d->frame.y, 100, 256);
  memset(d->frame.u, 128, 64);
  memset(d->frame.v, 128, 64);
  if (dst != nullptr) {
    sthmbc_dbuf view{};
    view.width[0] = view.height[0] = 16;
    view.width[1] = view.width[2] = view.height[1] = view.height[2] = 8;
    view.pitch[0] = d->frame.luma_pitch;
    view.pitch[1] = view.pitch[2] = d->frame.chroma_pitch;
    view.rows[0] = 16;
    view.rows[1] = view.rows[2] = 8;
    view.plane[0] = d->frame.y;
    view.plane[1] = d->frame.u;
    view.plane[2] = d->frame.v;
    view.format = SIMGP_CS_YUV420;
    sthmbcd_rsz(&view, info, dst, out);
  }
  if (out != nullptr) {
    out->frame_width = out->frame_height = 16;
    out->word = 1;
  }
  return 0;
}

void destroy(void *h) {
  auto *d = static_cast<dec *>(h);
  if (d == nullptr) return;
  sthmbc_frmbuf_free(&d->frame);
  free(d);
}
}  // namespace

// The codec number is fixed per prefix, so a recorded codec shows which decoder the dispatcher
// chose.
#define STANDIN(prefix, codec)                                                             \
  extern "C" void *prefix##_create(int mode, int *err) {                                   \
    return create(codec, mode, err);                                                       \
  }                                                                                        \
  extern "C" int prefix##_decode(void *h, const bitb *au, sthmbcd_info *i, sthmbc_dbuf *d, \
                                 sthmbcd_out *o) {                                         \
    return decode(h, au, i, d, o);                                                         \
  }                                                                                        \
  extern "C" void prefix##_delete(void *h) {                                               \
    destroy(h);                                                                            \
  }                                                                                        \
  STHMB_VIDEO_PIECE(prefix);

STANDIN(smp4vtd, 102)
STANDIN(s263td, 103)
STANDIN(s264td, 104)
STANDIN(swmv7td, 105)
STANDIN(swmv8td, 106)
STANDIN(svc1td, 107)
STANDIN(sdiv3td, 110)
