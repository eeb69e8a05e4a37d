// FLV glue: details from the FLV reader (video tag type 9, audio 8; the
// duration worked out by the reader), detail flags from an H.264 or MPEG-4
// stream's first frame, and key frames with the stream's configuration in
// front.
#include "glue_container.h"
#include "qorvcmn/scmn_mt.h"
#include "sreaders/sflvd.h"
#include "sthmb/sthmb_piece.h"

namespace {
// The wrappers from here to destroy adapt the typed FLV calls to the void * signatures of
// sthmb_glue_reader.
int get_frm(void *s, void *buf, int n, int *size, int64_t *a, int64_t *b) {
  return sflvds_get_frm(static_cast<sflvds *>(s), buf, n, size, a, b);
}
int seek(void *s, const int64_t *in, int64_t *out, int mode) {
  return sflvds_seek(static_cast<sflvds *>(s), in, out, mode);
}
int get_format(void *s, void *buf, int *len) {
  return sflvds_get_format(static_cast<sflvds *>(s), buf, len);
}
void *open_stream(void *d, int i, int *err) {
  return sflvds_open(static_cast<sflvd *>(d), i, err);
}
void close_stream(void *s) {
  sflvds_close(static_cast<sflvds *>(s));
}
void destroy(void *d) {
  sflvd_delete(static_cast<sflvd *>(d));
}
// Filled by position, so the order must follow the members of sthmb_glue_reader.
const sthmb_glue_reader kReader = {open_stream, close_stream, destroy, seek, get_frm, get_format};

// Relies on sthmb_glue_begin having stored the reader in the context.
int fail(sthmb_ctx *ctx) {
  sthmb_flv_close(ctx);
  return STHMB_ERR_PARSE;
}
}  // namespace

extern "C" {

int sthmb_flv_open(sthmb_ctx *ctx, sthmb_details *details) {
  sflvd_info info{};
  int64_t unknown = 0;
  sflvd *d = sflvd_create(&ctx->io, &unknown, &info, nullptr);
  if (d == nullptr) return STHMB_ERR_PARSE;
  // Null tags set the picture count to 0. From here on a failure must go through fail, so that the
  // reader is deleted.
  sthmb_glue_begin(ctx, details, d, info.seek, info.duration, nullptr);
  for (int i = 0; i < info.stream_count && i < SFLVD_MAX_STREAMS; ++i) {
    // Checking the room here guarantees that sthmb_glue_add_video succeeds, which is why its
    // result is not looked at and why entry n exists afterwards.
    if (info.kind[i] == SFLVD_TAG_VIDEO && details->video_count < STHMB_MAX_VIDEO) {
      sflvd_info_vid v;
      if (sflvd_get_info_vid(d, i, &v) != 0) return fail(ctx);
      int codec = scmn_fcc2mt_vid(v.codec);
      // Taken before the entry is added, since adding it raises the count.
      int n = details->video_count;
      sthmb_glue_add_video(
          ctx, details, i,
          {codec, v.width, v.height, v.fps, v.frame_count, sthmb_glue_bits(v.byte_rate), 0});
      // Filled in a second step: the call opens the stream through vmap[n], which
      // sthmb_glue_add_video has only just written. Until then the detail is 0.
      details->video[n].detail =
          sthmb_glue_first_frame_details(ctx, n, codec, open_stream, get_frm);
    } else if (info.kind[i] == SFLVD_TAG_AUDIO && details->audio_count < STHMB_MAX_AUDIO) {
      sflvd_info_aud a;
      if (sflvd_get_info_aud(d, i, &a) != 0) return fail(ctx);
      // Zero bits are reported as 16. The room was checked above, so this result is not needed
      // either.
      sthmb_glue_add_audio(ctx, details, i,
                           {scmn_fcc2mt_aud(a.codec), a.sample_rate, a.channels,
                            a.bits == 0 ? 16 : a.bits, sthmb_glue_bits(a.byte_rate), 0});
    }
  }
  // The copy that extract works from, so it follows the last change to the entries.
  ctx->details = *details;
  return 0;
}

// The range check also covers files with audio alone: with a video count of 0 every index is
// refused as an argument error, and the cover branch of sthmb_glue_extract is never reached.
int sthmb_flv_extract(sthmb_ctx *ctx, const sthmb_req *req, bitb *au, int64_t *actual) {
  // Video entries only: an FLV file has no cover pictures.
  if (req->index < 0 || req->index >= ctx->details.video_count) return STHMB_ERR_ARG;
  return sthmb_glue_extract(ctx, &kReader, req, au, actual);
}

// Units from this format are blocks the glue allocated, so for them the call frees the data.
void sthmb_flv_release(sthmb_ctx *, bitb *au) {
  sthmb_glue_release(au);
}

// Also serves the failed open, where streams opened for their detail flags may already sit in the
// slots.
void sthmb_flv_close(sthmb_ctx *ctx) {
  sthmb_glue_close(ctx, &kReader);
}
}

STHMB_FORMAT_PIECE(flv);
