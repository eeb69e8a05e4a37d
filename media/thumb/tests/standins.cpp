/*
 * Implements small video, JPEG and GIF decoders whose output is known in advance, and hands them
 * to the dispatcher through the macros at the end. The video decoder builds a frame from the bytes
 * of a made-up access unit and lets sthmbcd_rsz place it in the destination. The still decoders
 * take size and, for JPEG, format from the real header parsers, then paint flat colour. A still
 * create succeeds only while its init reference is held. The JPEG counters and the pending failure
 * are process-wide and are not reset here between tests.
 */
#include "standins.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "qorvcmn/scmn_mt.h"
#include "sthmb/sthmb_piece.h"
#include "sthmb/sthmb_still.h"
#include "sthmb/sthmb_tag.h"
#include "sthmb/sthmb_video.h"

namespace standin {
namespace {
constexpr uint32_t kVideoTag = STHMB_TAG('T', '2', '6', '4');
struct video_dec {
  // Filled in by s264td_create; decode and delete turn away a handle that sthmb_tag_ok does not
  // accept.
  uint32_t tag;
  video_dec *self;
  sthmbc_frmbuf frame;
};

StillCounters counters;
// One-shot: the next sjpgd_create that gets past the init check returns this code and sets it back
// to 0.
int fail_create = 0;
sthmb_initref jpeg_ready{};
sthmb_initref gif_ready{};

// State of the JPEG decoder; format is kept so that decode can insist on it.
struct still_dec {
  int32_t width, height, format;
};
}  // namespace

// A width of 320 is stored as the bytes 64 and 1. Sizes have to fit 16 bits, as higher bits are
// dropped.
std::vector<uint8_t> video_au(int width, int height, const std::vector<uint8_t> &bands) {
  std::vector<uint8_t> au(4 + bands.size());
  au[0] = static_cast<uint8_t>(width);
  au[1] = static_cast<uint8_t>(width >> 8);
  au[2] = static_cast<uint8_t>(height);
  au[3] = static_cast<uint8_t>(height >> 8);
  std::copy(bands.begin(), bands.end(), au.begin() + 4);
  return au;
}

StillCounters &jpeg_counters() {
  return counters;
}
void jpeg_fail_create(int err) {
  fail_create = err;
}

}  // namespace standin

using namespace standin;

extern "C" {

void *s264td_create(int mode, int *err) {
  if (mode != 0) {
    if (err) *err = -1;
    return nullptr;
  }
  // Zeroed memory matters: the first decode frees d->frame before anything was allocated in it.
  auto *d = static_cast<video_dec *>(calloc(1, sizeof(video_dec)));
  d->tag = kVideoTag;
  d->self = d;
  if (err) *err = 0;
  return d;
}

int s264td_decode(void *handle, const bitb *au, sthmbcd_info *info, sthmbc_dbuf *dst,
                  sthmbcd_out *out) {
  auto *d = static_cast<video_dec *>(handle);
  if (!sthmb_tag_ok(d, kVideoTag) || au == nullptr || au->data == nullptr || au->length < 4 ||
      info == nullptr) {
    return -1;
  }
  int w = au->data[0] | au->data[1] << 8, h = au->data[2] | au->data[3] << 8;
  // Released first so that one handle can decode units of different sizes without leaking the
  // previous frame.
  sthmbc_frmbuf_free(&d->frame);
  if (sthmbc_frmbuf_alloc(&d->frame, w, h) != 0) return -2;
  int bands = static_cast<int>(au->length) - 4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Columns past the last band repeat it: with 3 bands, x = 40 asks for band 5 and gets band
      // 2. A unit without bands gives mid-grey 128.
      d->frame.y[y * d->frame.luma_pitch + x] =
          bands > 0 ? au->data[4 + std::min(x / 8, bands - 1)] : 128;
    }
  }
  memset(d->frame.u, kU, static_cast<size_t>(d->frame.chroma_pitch) * d->frame.chroma_height);
  memset(d->frame.v, kV, static_cast<size_t>(d->frame.chroma_pitch) * d->frame.chroma_height);
  if (dst != nullptr) {
    // The view only borrows the planes of d->frame, which stay owned by the handle until the next
    // decode or the delete.
    sthmbc_dbuf view{};
    view.width[0] = w;
    view.height[0] = h;
    view.width[1] = view.width[2] = w >> 1;
    view.height[1] = view.height[2] = h >> 1;
    view.pitch[0] = d->frame.luma_pitch;
    view.pitch[1] = view.pitch[2] = d->frame.chroma_pitch;
    view.rows[0] = d->frame.luma_height;
    view.rows[1] = view.rows[2] = d->frame.chroma_height;
    view.plane[0] = d->frame.y;
    view.plane[1] = d->frame.u;
    view.plane[2] = d->frame.v;
    view.format = SIMGP_CS_YUV420;
    sthmbcd_rsz(&view, info, dst, out);
  }
  // Filled in after the resize, which receives the same record, so these values are the ones that
  // remain.
  if (out != nullptr) {
    out->frame_width = w;
    out->frame_height = h;
    out->word = 1;
  }
  return 0;
}

void s264td_delete(void *handle) {
  auto *d = static_cast<video_dec *>(handle);
  if (!sthmb_tag_ok(d, kVideoTag)) return;
  sthmbc_frmbuf_free(&d->frame);
  d->tag = 0;
  free(d);
}

// JPEG: the size from the frame header, the native format from the sampling
// factors; paints luma kJpegY and chroma kU/kV.
int sjpg_init(void) {
  ++counters.inits;
  sthmb_initref_up(&jpeg_ready);
  return 0;
}
void sjpg_deinit(void) {
  ++counters.deinits;
  sthmb_initref_down(&jpeg_ready);
}

void *sjpgd_create(const sthmb_still_src *src, sjpgd_info *info, int *err) {
  // Counted before any check, so failed creates count too and may outnumber the deletes.
  ++counters.creates;
  if (!sthmb_initref_held(&jpeg_ready)) {
    if (err) *err = -8;
    return nullptr;
  }
  if (fail_create != 0) {
    if (err) *err = fail_create;
    fail_create = 0;
    return nullptr;
  }
  sthmb_picture pic{};
  int format = 0;
  if (sthmb_get_img_info_jpg(&src->picture, &pic) != 0 ||
      sjpgtd_get_cs(&src->picture, &format) != 0) {
    if (err) *err = -3;
    return nullptr;
  }
  auto *d = static_cast<still_dec *>(calloc(1, sizeof(still_dec)));
  *d = still_dec{pic.width, pic.height, format};
  *info = sjpgd_info{pic.width, pic.height, format, pic.flag, nullptr};
  if (err) *err = 0;
  return d;
}

int sjpgd_decode(void *handle, sthmbc_dbuf *dst, sthmb_still_result *result) {
  ++counters.decodes;
  auto *d = static_cast<still_dec *>(handle);
  // No conversion happens here: the destination must have the native format that create reported.
  if (dst == nullptr || dst->format != d->format) return -8;
  for (int p = 0; p < 3; ++p) {
    // Formats with fewer than three planes leave the others null.
    if (dst->plane[p] == nullptr) continue;
    uint8_t v = p == 0 ? kJpegY : p == 1 ? kU : kV;
    for (int y = 0; y < dst->height[p]; ++y)
      memset(dst->plane[p] + y * dst->pitch[p], v, dst->width[p]);
  }
  *result = sthmb_still_result{1, dst->width[0], dst->height[0], 0};
  return 0;
}

void sjpgd_delete(void *handle) {
  ++counters.deletes;
  free(handle);
}

// GIF: RGB888 only; packed rows of the destination's width.
int sgif_init(void *, void *, void *, void *) {
  sthmb_initref_up(&gif_ready);
  return 0;
}
void *sgif_deinit(void *arg) {
  sthmb_initref_down(&gif_ready);
  return arg;
}

void *sgifd_create(const bitb *src, sgifd_info *info, int *err) {
  sthmb_picture pic{};
  if (!sthmb_initref_held(&gif_ready) || sthmb_get_img_info_gif(src, &pic) != 0) {
    if (err) *err = -5;
    return nullptr;
  }
  memset(info, 0, sizeof *info);
  info->word[0] = SIMGP_CS_RGB888;
  info->word[2] = pic.width;
  info->word[3] = pic.height;
  info->word[4] = 1;
  if (err) *err = 0;
  // Decode ignores the handle, so any non-null block that sgifd_delete can free will do.
  return calloc(1, 16);
}

int sgifd_decode(void *, int index, sthmbc_dbuf *dst, int *done) {
  if (index != 0 || dst->format != SIMGP_CS_RGB888) return -8;
  uint8_t *p = dst->plane[0];
  // Ignores the pitch, so it has to be 3 * width: at width 5 the second row starts at byte 15.
  for (int i = 0; i < dst->width[0] * dst->height[0]; ++i) {
    p[3 * i] = kGifR;
    p[3 * i + 1] = kGifG;
    p[3 * i + 2] = kGifB;
  }
  *done = 1;
  return 0;
}

void sgifd_delete(void *handle) {
  free(handle);
}
}

STHMB_VIDEO_PIECE(s264td);
// The init pair carries the first prefix, the create, decode and delete functions the second.
STHMB_STILL_PIECE(sjpg, sjpgd);
STHMB_STILL_PIECE(sgif, sgifd);
