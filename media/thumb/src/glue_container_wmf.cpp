// ASF glue: details from the ASF reader (video kind 2, audio kind 1), key
// frames of a video stream in the shape its decoder takes (WMV7 size header,
// WMV8 size header with the 4 format bytes, the VC-1 sequence-layer record,
// else the configuration in front), cover pictures of files without video.
#include <string.h>

#include "glue_container.h"
#include "mem.h"
#include "qorvcmn/scmn_mt.h"
#include "sreaders/swmfd.h"
#include "sthmb/sthmb_piece.h"

namespace {
swmfd *reader(const sthmb_ctx *ctx) {
  return static_cast<swmfd *>(ctx->reader);
}

int get_frm(void *s, void *buf, int n, int *size, int64_t *a, int64_t *b) {
  return swmfds_get_frm(static_cast<swmfds *>(s), buf, n, size, a, b, nullptr);
}
int seek(void *s, const int64_t *in, int64_t *out, int mode) {
  return swmfds_seek(static_cast<swmfds *>(s), in, out, mode);
}
int get_format(void *s, void *buf, int *len) {
  return swmfds_get_format(static_cast<swmfds *>(s), buf, len);
}

int fail(sthmb_ctx *ctx) {
  swmfd_delete(reader(ctx));
  ctx->reader = nullptr;
  return STHMB_ERR_PARSE;
}

// The stream's format bytes when there are exactly (WMV8) or at least (VC-1)
// four; only the first four are used.
bool format_bytes(swmfds *s, bool exactly, uint8_t out[4]) {
  int len = 0;
  if (swmfds_get_format(s, nullptr, &len) != 0 || len < 4 || (exactly && len != 4)) return false;
  size_t block = 0;
  if (!sthmb_block_size(len, 0, 0, &block)) return false;
  auto *fmt = static_cast<uint8_t *>(sthmb_malloc(block));
  if (fmt == nullptr) return false;
  bool ok = swmfds_get_format(s, fmt, &len) == 0 && len >= 4;
  if (ok) memcpy(out, fmt, 4);
  sthmb_free(fmt);
  return ok;
}
}  // namespace

extern "C" {

int sthmb_wmf_open(sthmb_ctx *ctx, sthmb_details *details) {
  swmfd_info info{};
  swmfd *d = swmfd_create(&ctx->io, nullptr, &info, nullptr);
  if (d == nullptr) return STHMB_ERR_PARSE;
  sthmb_glue_begin(ctx, details, d, info.seek, info.duration, info.tags);
  for (int i = 0; i < info.stream_count && i < SWMFD_MAX_STREAMS; ++i) {
    if (info.kind[i] == SWMFD_KIND_VIDEO && details->video_count < STHMB_MAX_VIDEO) {
      swmfd_info_vid v;
      if (swmfd_get_info_vid(d, i, &v) != 0) return fail(ctx);
      int codec = scmn_fcc2mt_vid(v.codec);
      sthmb_glue_add_video(ctx, details, i,
                           {codec, v.width, v.height, v.fps, 0, v.byte_rate * 8, 0});
    } else if (info.kind[i] == SWMFD_KIND_AUDIO && details->audio_count < STHMB_MAX_AUDIO) {
      swmfd_info_aud a;
      if (swmfd_get_info_aud(d, i, &a) != 0) return fail(ctx);
      int codec = scmn_fcc2mt_aud(static_cast<uint32_t>(a.format_tag));
      sthmb_glue_add_audio(ctx, details, i,
                           {codec, a.sample_rate, a.channels, a.bits, a.avg_bytes * 8, 0});
    }
  }
  ctx->details = *details;
  return 0;
}

int sthmb_wmf_extract(sthmb_ctx *ctx, const sthmb_req *req, bitb *au, int64_t *actual) {
  if (req->index < 0) return STHMB_ERR_ARG;
  if (ctx->details.video_count == 0) return sthmb_glue_cover(ctx, req->index, au);
  if (req->index >= ctx->details.video_count) return STHMB_ERR_ARG;
  void *&slot = ctx->streams[req->index];
  if (slot == nullptr) {
    slot = swmfds_open(reader(ctx), ctx->vmap[req->index], nullptr);
    if (slot == nullptr) return STHMB_ERR_PARSE;
  }
  sthmb_glue_stream s{slot, seek, get_frm, get_format};
  int rc = sthmb_glue_position(ctx, &s, req->time, actual);
  if (rc != 0) return rc;
  const sthmb_vstream &v = ctx->details.video[req->index];
  sthmb_glue_shape shape{STHMB_AU_CONFIG, v.width, v.height, nullptr, 0, 40, 0};
  uint8_t format[4];
  auto *st = static_cast<swmfds *>(slot);
  if (v.codec == MT_VID_VC1 || v.codec == MT_VID_WMV8) {
    if (!format_bytes(st, v.codec == MT_VID_WMV8, format)) return STHMB_ERR_PARSE;
    shape.kind = v.codec == MT_VID_VC1 ? STHMB_AU_VC1 : STHMB_AU_SZHDR_WMV8;
    shape.format = format;
    shape.format_len = 4;
  } else if (v.codec == MT_VID_WMV7) {
    shape.kind = STHMB_AU_SZHDR;
  }
  rc = sthmb_glue_read_shaped(&s, v.codec, &shape, au);
  return rc == STHMB_ERR_SHORT ? STHMB_ERR_NOTHING : rc;
}

void sthmb_wmf_release(sthmb_ctx *, bitb *au) {
  sthmb_glue_release(au);
}

// The reader closes the streams it still has open.
void sthmb_wmf_close(sthmb_ctx *ctx) {
  for (void *&s : ctx->streams) s = nullptr;
  swmfd_delete(reader(ctx));
  ctx->reader = nullptr;
}
}

STHMB_FORMAT_PIECE(wmf);
