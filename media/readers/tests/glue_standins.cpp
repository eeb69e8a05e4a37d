// Recording stand-ins for the dispatcher's video decoder slots (H.264,
// MPEG-4 Part 2, H.263): each decode records its codec and access unit and
// paints a flat 16x16 picture.
#include "glue_standins.h"

#include <stdlib.h>
#include <string.h>

#include "sthmb/sthmb_tag.h"
#include "sthmb/sthmb_video.h"

std::vector<recorded> calls;

namespace {

struct dec {
  uint32_t tag;
  dec *self;
  int codec;
  sthmbc_frmbuf frame;
};

void *create(int codec, int mode, int *err) {
  if (mode != 0) return nullptr;
  auto *d = static_cast<dec *>(calloc(1, sizeof(dec)));
  sthmb_tag_set(d, 0x52454344u, d);
  d->codec = codec;
  if (err) *err = 0;
  return d;
}

// Records the unit and paints a flat 16x16 picture.
int decode(void *h, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst, sthmbcd_out *out) {
  auto *d = static_cast<dec *>(h);
  if (au == nullptr || au->data == nullptr || au->length <= 0) return -1;
  calls.push_back({d->codec, std::vector<uint8_t>(au->data, au->data + au->length)});
  if (sthmbc_frmbuf_alloc(&d->frame, 16, 16) != 0) return -2;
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

extern "C" {
void *s264td_create(int mode, int *err) {
  return create(104, mode, err);
}
int s264td_decode(void *h, const bitb *au, sthmbcd_info *i, sthmbc_dbuf *d, sthmbcd_out *o) {
  return decode(h, au, i, d, o);
}
void s264td_delete(void *h) {
  destroy(h);
}
void *smp4vtd_create(int mode, int *err) {
  return create(102, mode, err);
}
int smp4vtd_decode(void *h, const bitb *au, sthmbcd_info *i, sthmbc_dbuf *d, sthmbcd_out *o) {
  return decode(h, au, i, d, o);
}
void smp4vtd_delete(void *h) {
  destroy(h);
}
void *s263td_create(int mode, int *err) {
  return create(103, mode, err);
}
int s263td_decode(void *h, const bitb *au, sthmbcd_info *i, sthmbc_dbuf *d, sthmbcd_out *o) {
  return decode(h, au, i, d, o);
}
void s263td_delete(void *h) {
  destroy(h);
}
}
