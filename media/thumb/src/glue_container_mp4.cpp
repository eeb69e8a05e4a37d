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

// The adapters give the MP4 stream calls the untyped signatures that sthmb_glue_stream is filled
// with in extract.
int get_frm(void *s, void *buf, int n, int *size, int64_t *a, int64_t *b) {
  return smp4fds_get_frm(static_cast<smp4fds *>(s), buf, n, size, a, b);
}
int seek(void *s, const int64_t *in, int64_t *out, int mode) {
  return smp4fds_seek(static_cast<smp4fds *>(s), in, out, mode);
}
int get_format(void *s, void *buf, int *len) {
  return smp4fds_get_format(static_cast<smp4fds *>(s), buf, len);
}

// The track's configuration bytes, in a buffer of 32 bytes more; null when it
// has none.
uint8_t *config_of(smp4fd *d, int track, int *len) {
  *len = 0;
  // The first call passes no buffer and asks for the length alone; the second, below, fills a
  // block of that size.
  if (smp4fd_get_format(d, track, nullptr, len) != 0 || *len <= 0) return nullptr;
  // The extra 32 bytes are not counted in *len. A refused allocation looks the same to the caller
  // as a track without configuration. The caller owns the block and releases it with sthmb_free.
  auto *buf = static_cast<uint8_t *>(sthmb_malloc(static_cast<size_t>(*len) + 32));
  if (buf == nullptr) return nullptr;
  if (smp4fd_get_format(d, track, buf, len) != 0) {
    sthmb_free(buf);
    return nullptr;
  }
  return buf;
}

// Detail flags from the configuration bytes, read for MPEG-4 and H.264 alone. Another codec or a
// track without configuration gives 0, which does not fail the open.
uint32_t probe_details(smp4fd *d, int track, int codec) {
  if (codec != MT_VID_MPEG4 && codec != MT_VID_H264) return 0;
  int len;
  uint8_t *cfg = config_of(d, track, &len);
  if (cfg == nullptr) return 0;
  uint32_t flags = sthmb_get_details(codec, cfg, len);
  sthmb_free(cfg);
  return flags;
}

// AAC is the one codec whose configuration can change the reported type; any other is returned
// without reading it.
int refine_audio(smp4fd *d, int track, int codec) {
  if (codec != MT_AUD_AAC) return codec;
  int len;
  uint8_t *cfg = config_of(d, track, &len);
  int out = sthmb_glue_aac_codec(cfg, len);
  sthmb_free(cfg);
  return out;
}
// For errors after the reader is stored in ctx: it deletes the reader, clears the pointer and
// gives the code that open returns.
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
  // Stored before the track loop because fail() finds the reader through ctx.
  ctx->reader = d;
  ctx->seek = info.seek;
  details->duration = info.duration;
  details->tags = info.tags;
  sthmb_glue_pictures(info.tags, details);
  // The counts serve as write positions in the loop below, so they must start at zero.
  details->video_count = 0;
  details->audio_count = 0;
  for (int i = 0; i < info.track_count && i < SMP4FD_MAX_TRACKS; ++i) {
    if (info.kind[i] == SREADER_KIND_VIDEO && details->video_count < STHMB_MAX_VIDEO) {
      smp4fd_info_vid v;
      if (smp4fd_get_info_vid(d, i, &v) != 0) return fail(ctx);
      sthmb_vstream &e = details->video[details->video_count];
      // Clears values left in the caller's entry before the known fields are filled in.
      e = sthmb_vstream{};
      e.codec = scmn_fcc2mt_vid(v.codec);
      e.width = v.width;
      e.height = v.height;
      e.frame_rate = v.fps;
      e.frame_count = v.sample_count;
      e.bit_rate = v.byte_rate * 8;
      e.detail = probe_details(d, i, e.codec);
      // Maps the video index to the reader's track number. With audio as track 0 and video as
      // track 1, vmap[0] becomes 1 and amap[0] becomes 0.
      ctx->vmap[details->video_count++] = i;
    } else if (info.kind[i] == SREADER_KIND_AUDIO && details->audio_count < STHMB_MAX_AUDIO) {
      smp4fd_info_aud a;
      if (smp4fd_get_info_aud(d, i, &a) != 0) return fail(ctx);
      sthmb_astream &e = details->audio[details->audio_count];
      e = sthmb_astream{};
      e.codec = refine_audio(d, i, scmn_fcc2mt_aud(a.codec));
      e.sample_rate = a.sample_rate;
      e.channels = a.channels;
      e.bits = a.bits;
      e.bit_rate = a.byte_rate * 8;
      ctx->amap[details->audio_count++] = i;
    }
  }
  // Extract takes the video count and codecs from this copy, so it is made once the loop has
  // filled everything in.
  ctx->details = *details;
  return 0;
}

int sthmb_mp4_extract(sthmb_ctx *ctx, const sthmb_req *req, bitb *au, int64_t *actual) {
  // Checked ahead of the cover branch, so a negative index never reaches either path.
  if (req->index < 0) return STHMB_ERR_ARG;
  // Without video, the index chooses a cover picture instead of a stream.
  if (ctx->details.video_count == 0) return sthmb_glue_cover(ctx, req->index, au);
  if (req->index >= ctx->details.video_count) return STHMB_ERR_ARG;
  // A reference, so the stream opened below stays in ctx for later requests of the same index. It
  // also stays open when positioning or reading fails, until close.
  void *&slot = ctx->streams[req->index];
  if (slot == nullptr) {
    // The reader wants its own track number, so the request's video index goes through vmap.
    slot = smp4fds_open(reader(ctx), ctx->vmap[req->index], nullptr);
    if (slot == nullptr) return STHMB_ERR_PARSE;
  }
  sthmb_glue_stream s{slot, seek, get_frm, get_format};
  // Positioning comes before the read because both work on the same stream; an error here returns
  // before au is touched.
  int rc = sthmb_glue_position(ctx, &s, req->time, actual);
  if (rc != 0) return rc;
  return sthmb_glue_read_au(&s, ctx->details.video[req->index].codec, au);
}

void sthmb_mp4_release(sthmb_ctx *, bitb *au) {
  sthmb_glue_release(au);
}

void sthmb_mp4_close(sthmb_ctx *ctx) {
  // Streams are closed before the reader they were opened on, and each slot is cleared so no
  // closed stream remains in ctx.
  for (void *&s : ctx->streams) {
    smp4fds_close(static_cast<smp4fds *>(s));
    s = nullptr;
  }
  smp4fd_delete(reader(ctx));
  ctx->reader = nullptr;
}
}

STHMB_FORMAT_PIECE(mp4);
