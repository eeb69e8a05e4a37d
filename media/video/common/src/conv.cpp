// Argument checks, length records, work block and picture hand-off shared
// by the video decoders.
#include <string.h>

#include "qorvcmn/scmn_mem.h"
#include "svdt/svdt_conv.h"

extern "C" {

// Surrounds a decoder's own work: checks the input, splits it into length-prefixed records,
// allocates zeroed work memory, clears frames and passes the finished picture on. The argument
// check and the record reader write their outputs only on success. No state is kept here between
// calls; which macroblocks were written is tracked in the caller's array.
int svdt_check_args(const bitb *au, const sthmbcd_info *info, const uint8_t **data, int32_t *len) {
  if (au == nullptr || au->data == nullptr || info == nullptr) return SVDT_ERR_ARG;
  // A low word of 0x80000000 or more turns negative here and is refused with the zero length.
  int32_t n = static_cast<int32_t>(static_cast<uint32_t>(au->length & 0xFFFFFFFF));
  if (n <= 0) return SVDT_ERR_ARG;
  *data = au->data;
  *len = n;
  return SVDT_OK;
}

int svdt_next_record(const uint8_t *p, int32_t remain, const uint8_t **rec, int32_t *rec_len,
                     int32_t *step) {
  if (remain < 5) return SVDT_ERR_SHORT;
  uint32_t l = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
               (static_cast<uint32_t>(p[2]) << 8) | p[3];
  if (l == 0 || (l & 0x80000000u)) return SVDT_ERR_LENGTH;
  // The first check leaves remain - 4 at least 1, so the cast cannot wrap. A prefix of 6 with
  // remain 10 gives step 10; with remain 9 it is refused.
  if (l > static_cast<uint32_t>(remain - 4)) return SVDT_ERR_SHORT;
  *rec = p + 4;
  *rec_len = static_cast<int32_t>(l);
  *step = static_cast<int32_t>(l) + 4;
  return SVDT_OK;
}

svdt_mb *svdt_mb_alloc(void) {
  svdt_mb *mb = static_cast<svdt_mb *>(scmn_malloc_align32(sizeof(svdt_mb)));
  if (mb != nullptr) memset(mb, 0, sizeof *mb);
  return mb;
}

void svdt_mb_free(svdt_mb *mb) {
  scmn_mfree_align32(mb);
}

int svdt_handle_alloc(size_t handle_size, size_t work_size, void **handle, void **work) {
  void *h = scmn_malloc_align32(static_cast<int>(handle_size));
  void *w = scmn_malloc_align32(static_cast<int>(work_size));
  // All or nothing: if one block fails, the other is released and the caller sees two nulls.
  if (h == nullptr || w == nullptr) {
    scmn_mfree_align32(h);
    scmn_mfree_align32(w);
    *handle = *work = nullptr;
    return SVDT_ERR_MEMORY;
  }
  memset(h, 0, handle_size);
  memset(w, 0, work_size);
  *handle = h;
  *work = w;
  return SVDT_OK;
}

void svdt_frame_clear(const sthmbc_frmbuf *f) {
  memset(f->y, 0, static_cast<size_t>(f->luma_pitch) * f->luma_height);
  memset(f->u, 0, static_cast<size_t>(f->chroma_pitch) * f->chroma_height);
  memset(f->v, 0, static_cast<size_t>(f->chroma_pitch) * f->chroma_height);
}

void svdt_frame_clear_unwritten(const sthmbc_frmbuf *f, uint8_t *written, int mb_w, int mb_count) {
  int x = 0, y = 0;
  for (int i = 0; i < mb_count; ++i) {
    if (!written[i]) {
      // Marking the macroblock makes a repeated call skip it.
      written[i] = 1;
      for (int r = 0; r < 16; ++r) memset(f->y + (y * 16 + r) * f->luma_pitch + x * 16, 0, 16);
      for (int r = 0; r < 8; ++r) {
        memset(f->u + (y * 8 + r) * f->chroma_pitch + x * 8, 0, 8);
        memset(f->v + (y * 8 + r) * f->chroma_pitch + x * 8, 0, 8);
      }
    }
    // Tracks the position without dividing: with mb_w 45, macroblock 46 is at x 1, y 1.
    if (++x == mb_w) {
      x = 0;
      ++y;
    }
  }
}

void svdt_frame_view(const sthmbc_frmbuf *f, int width, int height, sthmbc_dbuf *view) {
  memset(view, 0, sizeof *view);
  view->width[0] = width;
  view->height[0] = height;
  // Odd sizes round down, so a width of 175 gives 87 chroma columns.
  view->width[1] = view->width[2] = width >> 1;
  view->height[1] = view->height[2] = height >> 1;
  view->pitch[0] = f->luma_pitch;
  view->pitch[1] = view->pitch[2] = f->chroma_pitch;
  view->rows[0] = f->luma_height;
  view->rows[1] = view->rows[2] = f->chroma_height;
  view->plane[0] = f->y;
  view->plane[1] = f->u;
  view->plane[2] = f->v;
  view->format = SIMGP_CS_YUV420;
}

void svdt_deliver_as(const sthmbc_frmbuf *frame, int view_w, int view_h, int out_w, int out_h,
                     sthmbcd_info *info, sthmbc_dbuf *dst, sthmbcd_out *out) {
  if (dst != nullptr) {
    sthmbc_dbuf view;
    svdt_frame_view(frame, view_w, view_h, &view);
    sthmbcd_rsz(&view, info, dst, out);
  }
  if (out != nullptr) {
    // Set after the resizer, which also receives out, so these values are the ones that remain.
    out->frame_width = out_w;
    out->frame_height = out_h;
    out->word = 1;
  }
}

void svdt_deliver(const sthmbc_frmbuf *frame, int width, int height, sthmbcd_info *info,
                  sthmbc_dbuf *dst, sthmbcd_out *out) {
  svdt_deliver_as(frame, width, height, width, height, info, dst, out);
}

}  // extern "C"
