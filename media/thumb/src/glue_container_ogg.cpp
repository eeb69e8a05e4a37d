// Ogg glue: details from the Ogg reader (stream kinds and codecs by their
// media types), cover pictures from its tags, access units of a video
// stream with its configuration in front. No file type binds it: detection
// refuses Ogg files, so only a caller of these functions reaches it.
#include "glue_container.h"
#include "qorvcmn/scmn_mt.h"
#include "sreaders/soggd.h"

namespace {
soggd *reader(const sthmb_ctx *ctx) {
  return static_cast<soggd *>(ctx->reader);
}

int get_frm(void *s, void *buf, int n, int *size, int64_t *a, int64_t *b) {
  return soggds_get_frm(static_cast<soggds *>(s), buf, n, size, a, b);
}
int seek(void *s, const int64_t *in, int64_t *out, int mode) {
  return soggds_seek(static_cast<soggds *>(s), in, out, mode);
}
int get_format(void *s, void *buf, int *len) {
  return soggds_get_format(static_cast<soggds *>(s), buf, len);
}
void *open_stream(void *d, int i, int *err) {
  return soggds_open(static_cast<soggd *>(d), i, err);
}
void close_stream(void *s) {
  soggds_close(static_cast<soggds *>(s));
}
void destroy(void *d) {
  soggd_delete(static_cast<soggd *>(d));
}
const sthmb_glue_reader kReader = {open_stream, close_stream, destroy, seek, get_frm, get_format};

}  // namespace

extern "C" {

int sthmb_ogg_open(sthmb_ctx *ctx, sthmb_details *details) {
  soggd_info info{};
  const int64_t unknown = 0;
  soggd *d = soggd_create(&ctx->io, &unknown, &info, nullptr);
  if (d == nullptr) return STHMB_ERR_PARSE;
  sthmb_glue_begin(ctx, details, d, info.seek, info.duration, info.tags);
  for (int i = 0; i < info.stream_count && i < SOGGD_MAX_STREAMS; ++i) {
    int mt = info.media_type[i];
    if (mt >= 100 && mt <= 299 && details->video_count < STHMB_MAX_VIDEO) {
      soggd_info_vid v;
      if (soggd_get_info_vid(d, i, &v) != 0) {
        sthmb_ogg_close(ctx);
        return STHMB_ERR_PARSE;
      }
      int n = details->video_count;
      sthmb_glue_add_video(
          ctx, details, i,
          {mt, v.width, v.height, v.frame_rate, 0, sthmb_glue_bits(v.byte_rate), 0});
      // The first-frame probe of MPEG-4 and H.264 streams (Ogg carries
      // neither): the stream stays open in its slot behind that frame.
      if (mt == MT_VID_MPEG4 || mt == MT_VID_H264) {
        void *&slot = ctx->streams[n];
        slot = soggds_open(d, i, nullptr);
        sthmb_glue_stream s{slot, seek, get_frm, get_format};
        if (slot != nullptr) details->video[n].detail = sthmb_glue_frame_details(&s, mt);
      }
    } else if (mt >= 300 && mt <= 499 && details->audio_count < STHMB_MAX_AUDIO) {
      soggd_info_aud a;
      if (soggd_get_info_aud(d, i, &a) != 0) {
        sthmb_ogg_close(ctx);
        return STHMB_ERR_PARSE;
      }
      sthmb_glue_add_audio(ctx, details, i,
                           {mt, a.sample_rate, a.channels, a.bits == 0 ? 16 : a.bits,
                            sthmb_glue_bits(a.byte_rate), 0});
    }
  }
  ctx->details = *details;
  return 0;
}

int sthmb_ogg_extract(sthmb_ctx *ctx, const sthmb_req *req, bitb *au, int64_t *actual) {
  if (req->index < 0 || req->index >= ctx->details.video_count) return STHMB_ERR_ARG;
  void *&slot = ctx->streams[req->index];
  if (slot == nullptr) {
    slot = soggds_open(reader(ctx), ctx->vmap[req->index], nullptr);
    if (slot == nullptr) return STHMB_ERR_PARSE;
  }
  sthmb_glue_stream s{slot, seek, get_frm, get_format};
  int rc = sthmb_glue_position(ctx, &s, req->time, actual);
  if (rc != 0) return rc;
  return sthmb_glue_read_au(&s, ctx->details.video[req->index].codec, au);
}

void sthmb_ogg_release(sthmb_ctx *, bitb *au) {
  sthmb_glue_release(au);
}

void sthmb_ogg_close(sthmb_ctx *ctx) {
  sthmb_glue_close(ctx, &kReader);
}
}
