// The H.263 and Sorenson decoder's entry points: handle, the cutting of an
// access unit into units (start codes or length records) and the hand-off
// of the finished picture.
#include <stddef.h>
#include <string.h>

#include "qorvcmn/scmn_mem.h"
#include "s263td_int.h"
#include "sthmb/sthmb_piece.h"
#include "sthmb/sthmb_tag.h"
#include "sthmb/sthmb_video.h"

namespace {

static_assert(offsetof(s263td, tag) == 0, "the tag opens the handle");

s263td *handle_of(void *p) {
  if (!sthmb_tag_ok_at(p, offsetof(s263td, tag), S263TD_TAG)) return nullptr;
  return static_cast<s263td *>(p);
}

// Length of the unit at p in mode 0: up to the first byte-aligned start
// code from position 3 on, else the whole remainder.
int32_t unit_len(const uint8_t *p, int32_t rem) {
  if (rem <= 7) return rem;
  for (int32_t i = 3; i + 4 < rem;) {
    // A non-zero byte at i + 1 rules out a start code at i and at i + 1.
    if (p[i + 1] != 0) {
      i += 2;
      continue;
    }
    if (p[i] == 0 && p[i + 2] >= 0x80) return i;
    ++i;
  }
  return rem;
}

}  // namespace

extern "C" {

void *s263td_create(int mode, int *err) {
  if (mode != 0 && mode != 1) {
    if (err != nullptr) *err = SVDT_ERR_ARG;
    return nullptr;
  }
  void *hv, *mv;
  if (svdt_handle_alloc(sizeof(s263td), sizeof(s263td_mb), &hv, &mv) != SVDT_OK) {
    if (err != nullptr) *err = SVDT_ERR_MEMORY;
    return nullptr;
  }
  s263td *h = static_cast<s263td *>(hv);
  s263td_mb *mb = static_cast<s263td_mb *>(mv);
  h->tag = S263TD_TAG;
  h->self = h;
  h->mb = mb;
  h->mode = mode;
  if (err != nullptr) *err = 0;
  return h;
}

int s263td_decode(void *handle, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst,
                  sthmbcd_out *out) {
  s263td *h = handle_of(handle);
  const uint8_t *p;
  int32_t rem;
  if (h == nullptr || svdt_check_args(au, info, &p, &rem) != SVDT_OK) return SVDT_ERR_ARG;
  h->in_picture = 0;
  for (;;) {
    if (rem < 5) return SVDT_ERR_SHORT;
    const uint8_t *unit = p;
    int32_t len, step;
    if (h->mode == 1) {
      int r = svdt_next_record(p, rem, &unit, &len, &step);
      if (r != SVDT_OK) return r;
    } else {
      len = step = unit_len(p, rem);
    }
    s263td_bsout o;
    int r = s263td_bs(h, unit, len, &o);
    if (r < 0) return r == SVDT_ERR_UNSUPPORTED ? r : SVDT_ERR_SYNTAX;
    if (o.complete) {
      if (dst != nullptr) {
        sthmbc_dbuf view;
        svdt_frame_view(&h->frame, o.width, o.height, &view);
        sthmbcd_rsz(&view, info, dst, out);
      }
      if (out != nullptr) {
        out->frame_width = 16 * h->alloc_w;
        out->frame_height = 16 * h->alloc_h;
        out->word = 1;
      }
      return SVDT_OK;
    }
    p += step;
    rem -= step;
  }
}

void s263td_delete(void *handle) {
  s263td *h = handle_of(handle);
  if (h == nullptr) return;
  s263td_free_stores(h);
  scmn_mfree_align32(h->mb);
  h->tag = 0;
  h->self = nullptr;
  scmn_mfree_align32(h);
}

}  // extern "C"

STHMB_VIDEO_PIECE(s263td);
