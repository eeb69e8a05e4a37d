// Matroska glue: details from the Matroska reader (video kind 1, audio kind
// 2), key frames of a video track with the track's configuration in front,
// cover pictures of files without video.
#include "glue_container.h"
#include "qorvcmn/scmn_mt.h"
#include "sreaders/smkvd.h"
#include "sthmb/sthmb_piece.h"

namespace {
smkvd *reader(const sthmb_ctx *ctx) {
  return static_cast<smkvd *>(ctx->reader);
}

// These adapters restore the reader's types from the untyped pointers, so that the shared glue can
// call Matroska through plain function pointers.
int get_frm(void *s, void *buf, int n, int *size, int64_t *a, int64_t *b) {
  return smkvds_get_frm(static_cast<smkvds *>(s), buf, n, size, a, b);
}
int seek(void *s, const int64_t *in, int64_t *out, int mode) {
  return smkvds_seek(static_cast<smkvds *>(s), in, out, mode);
}
int get_format(void *s, void *buf, int *len) {
  return smkvds_get_format(static_cast<smkvds *>(s), buf, len);
}
// Asks the reader by track number, so configuration can be read during open, before a stream
// exists; get_format needs an opened stream.
int format_of(void *d, int track, void *buf, int *len) {
  return smkvd_get_format(static_cast<smkvd *>(d), track, buf, len);
}

void *open_stream(void *d, int i, int *err) {
  return smkvds_open(static_cast<smkvd *>(d), i, err);
}
void close_stream(void *s) {
  smkvds_close(static_cast<smkvds *>(s));
}
void destroy(void *d) {
  smkvd_delete(static_cast<smkvd *>(d));
}
// The entries are matched by position. close_stream and destroy have the same signature, so
// swapping them would still compile and would hand each the wrong kind of pointer.
const sthmb_glue_reader kReader = {open_stream, close_stream, destroy, seek, get_frm, get_format};

// Deletes what ctx->reader holds, so the reader must be stored there first. The pointer is cleared
// because it dangles after the delete.
int fail(sthmb_ctx *ctx) {
  smkvd_delete(reader(ctx));
  ctx->reader = nullptr;
  return STHMB_ERR_PARSE;
}
}  // namespace

extern "C" {

int sthmb_mkv_open(sthmb_ctx *ctx, sthmb_details *details) {
  smkvd_info info{};
  smkvd *d = smkvd_create(&ctx->io, nullptr, &info, nullptr);
  if (d == nullptr) return STHMB_ERR_PARSE;
  sthmb_glue_begin(ctx, details, d, info.seek, info.duration, info.tags);
  // i is the reader's own track number, while the details count video and audio separately. The
  // second bound keeps i within the info slots when a file reports more tracks.
  for (int i = 0; i < info.track_count && i < SMKVD_INFO_SLOTS; ++i) {
    // A track past the video limit matches neither branch and is left out without failing the
    // open.
    if (info.kind[i] == SMKVD_KIND_VIDEO && details->video_count < STHMB_MAX_VIDEO) {
      smkvd_info_vid v;
      if (smkvd_get_info_vid(d, i, &v) != 0) return fail(ctx);
      int codec = scmn_fcc2mt_vid(v.codec);
      // The reader reports bytes per second and the details hold bits: 125000 becomes 1000000.
      sthmb_glue_add_video(ctx, details, i,
                           {codec, v.width, v.height, v.fps, v.frame_count, v.byte_rate * 8,
                            sthmb_glue_config_details(format_of, d, i, codec)});
    } else if (info.kind[i] == SMKVD_KIND_AUDIO && details->audio_count < STHMB_MAX_AUDIO) {
      smkvd_info_aud a;
      if (smkvd_get_info_aud(d, i, &a) != 0) return fail(ctx);
      // The mapped codec is passed through the track's configuration, which may change it, so the
      // result is what gets stored.
      int codec = sthmb_glue_config_audio(format_of, d, i, scmn_fcc2mt_aud(a.codec));
      sthmb_glue_add_audio(ctx, details, i, {codec, a.sample_rate, a.channels, a.bits, 0, 0});
    }
  }
  ctx->details = *details;
  return 0;
}

int sthmb_mkv_extract(sthmb_ctx *ctx, const sthmb_req *req, bitb *au, int64_t *actual) {
  return sthmb_glue_extract(ctx, &kReader, req, au, actual);
}

void sthmb_mkv_release(sthmb_ctx *, bitb *au) {
  sthmb_glue_release(au);
}

void sthmb_mkv_close(sthmb_ctx *ctx) {
  sthmb_glue_close(ctx, &kReader);
}
}

STHMB_FORMAT_PIECE(mkv);
