// MP4/3GP glue: details from the MP4 reader, key frames of its video track
// with the track's configuration in front, cover pictures of files without
// video.
#include <string.h>

#include "glue_container.h"
#include "mem.h"
#include "qorvcmn/scmn_mt.h"
#include "sreaders/smp4fd.h"
#include "sthmb/sthmb_piece.h"

namespace {
smp4fd *reader(const sthmb_ctx *ctx) {
  return static_cast<smp4fd *>(ctx->reader);
}

int get_frm(void *s, void *buf, int n, int *size, int64_t *a, int64_t *b) {
  return smp4fds_get_frm(static_cast<smp4fds *>(s), buf, n, size, a, b);
}
int seek(void *s, const int64_t *in, int64_t *out, int mode) {
  return smp4fds_seek(static_cast<smp4fds *>(s), in, out, mode);
}
int get_format(void *s, void *buf, int *len) {
  return smp4fds_get_format(static_cast<smp4fds *>(s), buf, len);
}

int format_of(void *d, int track, void *buf, int *len) {
  return smp4fd_get_format(static_cast<smp4fd *>(d), track, buf, len);
}

void *open_stream(void *d, int i, int *err) {
  return smp4fds_open(static_cast<smp4fd *>(d), i, err);
}
void close_stream(void *s) {
  smp4fds_close(static_cast<smp4fds *>(s));
}
void destroy(void *d) {
  smp4fd_delete(static_cast<smp4fd *>(d));
}
const sthmb_glue_reader kReader = {open_stream, close_stream, destroy, seek, get_frm, get_format};

int fail(sthmb_ctx *ctx) {
  smp4fd_delete(reader(ctx));
  ctx->reader = nullptr;
  return STHMB_ERR_PARSE;
}
}  // namespace

extern "C" {

int sthmb_mp4_open(sthmb_ctx *ctx, sthmb_details *details) {
  smp4fd_info info{};
  smp4fd *d = smp4fd_create(&ctx->io, nullptr, &info, nullptr);
  if (d == nullptr) return STHMB_ERR_PARSE;
  sthmb_glue_begin(ctx, details, d, info.seek, info.duration, info.tags);
  for (int i = 0; i < info.track_count && i < SMP4FD_MAX_TRACKS; ++i) {
    if (info.kind[i] == SREADER_KIND_VIDEO && details->video_count < STHMB_MAX_VIDEO) {
      smp4fd_info_vid v;
      if (smp4fd_get_info_vid(d, i, &v) != 0) return fail(ctx);
      int codec = scmn_fcc2mt_vid(v.codec);
      sthmb_glue_add_video(ctx, details, i,
                           {codec, v.width, v.height, v.fps, v.sample_count, v.byte_rate * 8,
                            sthmb_glue_config_details(format_of, d, i, codec)});
    } else if (info.kind[i] == SREADER_KIND_AUDIO && details->audio_count < STHMB_MAX_AUDIO) {
      smp4fd_info_aud a;
      if (smp4fd_get_info_aud(d, i, &a) != 0) return fail(ctx);
      int codec = sthmb_glue_config_audio(format_of, d, i, scmn_fcc2mt_aud(a.codec));
      sthmb_glue_add_audio(ctx, details, i,
                           {codec, a.sample_rate, a.channels, a.bits, a.byte_rate * 8, 0});
    }
  }
  ctx->details = *details;
  return 0;
}

int sthmb_mp4_extract(sthmb_ctx *ctx, const sthmb_req *req, bitb *au, int64_t *actual) {
  return sthmb_glue_extract(ctx, &kReader, req, au, actual);
}

void sthmb_mp4_release(sthmb_ctx *, bitb *au) {
  sthmb_glue_release(au);
}

void sthmb_mp4_close(sthmb_ctx *ctx) {
  sthmb_glue_close(ctx, &kReader);
}
}

STHMB_FORMAT_PIECE(mp4);
