// Container glue shared by the formats.
#include "glue_container.h"

#include <string.h>

#include "mem.h"
#include "qorvcmn/scmn_mt.h"

extern "C" {

int sthmb_glue_position(const sthmb_ctx *ctx, const sthmb_glue_stream *s, int64_t time,
                        int64_t *actual) {
  int64_t reached = 0;
  int64_t zero = 0;
  int rc;
  if (ctx->seek == 0) {
    if (time == -1) return STHMB_ERR_NOTHING;
    rc = s->seek(s->stream, &zero, &reached, SREADER_SEEK_TIME);
  } else if (time == -1) {
    rc = s->seek(s->stream, &zero, &reached, SREADER_SEEK_NEXT);
    // A clip shorter than one group of pictures has no key frame after the
    // first: take the first one, so that it still gets a picture.
    if (rc == STHMB_END) rc = s->seek(s->stream, &zero, &reached, SREADER_SEEK_TIME);
  } else {
    rc = s->seek(s->stream, &time, &reached, SREADER_SEEK_TIME);
  }
  if (rc != 0) return STHMB_ERR_NOTHING;
  if (actual != nullptr) *actual = reached;
  return 0;
}

int sthmb_glue_read_au(const sthmb_glue_stream *s, int codec, bitb *au) {
  int size = 0;
  if (s->get_frm(s->stream, nullptr, 0, &size, nullptr, nullptr) != 0 || size <= 0) {
    return STHMB_ERR_NOTHING;
  }
  int hdr = 0;
  if (s->get_format != nullptr && s->get_format(s->stream, nullptr, &hdr) != 0) {
    return STHMB_ERR_PARSE;
  }
  if (hdr < 0) return STHMB_ERR_PARSE;
  int64_t total = int64_t{hdr} + size;
  if (total + 32 > STHMB_SIZE_LIMIT) return STHMB_ERR_MEMORY;
  auto *buf = static_cast<uint8_t *>(sthmb_malloc(static_cast<size_t>(total) + 32));
  if (buf == nullptr) return STHMB_ERR_MEMORY;
  int got = hdr;
  if (hdr > 0 && (s->get_format(s->stream, buf, &got) != 0 || got != hdr)) {
    sthmb_free(buf);
    return STHMB_ERR_PARSE;
  }
  int frame = 0;
  if (s->get_frm(s->stream, buf + hdr, size, &frame, nullptr, nullptr) != 0 || frame <= 0 ||
      frame > size) {
    sthmb_free(buf);
    return STHMB_ERR_SHORT;
  }
  memset(buf + hdr + frame, 0, 32);
  *au = bitb{};
  au->data = buf;
  au->length = int64_t{hdr} + frame;
  au->type = codec;
  return 0;
}

void sthmb_glue_pictures(stags *tags, sthmb_details *details) {
  details->picture_count = 0;
  if (tags == nullptr) return;
  for (int i = 0; i < tags->picture_count && i < STHMB_MAX_PICTURES; ++i) {
    if (sthmb_get_img_info(&tags->pictures[i], &details->picture[i]) != 0) break;
    details->picture_count = i + 1;
  }
}

namespace {
// The track's configuration bytes, in a buffer of 32 bytes more; null when it
// has none.
uint8_t *config_of(sthmb_glue_format_fn get, void *reader, int track, int *len) {
  *len = 0;
  if (get(reader, track, nullptr, len) != 0 || *len <= 0) return nullptr;
  auto *buf = static_cast<uint8_t *>(sthmb_malloc(static_cast<size_t>(*len) + 32));
  if (buf == nullptr) return nullptr;
  if (get(reader, track, buf, len) != 0) {
    sthmb_free(buf);
    return nullptr;
  }
  return buf;
}
}  // namespace

uint32_t sthmb_glue_config_details(sthmb_glue_format_fn get, void *reader, int track, int codec) {
  if (codec != MT_VID_MPEG4 && codec != MT_VID_H264) return 0;
  int len;
  uint8_t *cfg = config_of(get, reader, track, &len);
  if (cfg == nullptr) return 0;
  uint32_t flags = sthmb_get_details(codec, cfg, len);
  sthmb_free(cfg);
  return flags;
}

int sthmb_glue_config_audio(sthmb_glue_format_fn get, void *reader, int track, int codec) {
  if (codec != MT_AUD_AAC) return codec;
  int len;
  uint8_t *cfg = config_of(get, reader, track, &len);
  int out = sthmb_glue_aac_codec(cfg, len);
  sthmb_free(cfg);
  return out;
}

int sthmb_glue_cover(const sthmb_ctx *ctx, int index, bitb *au) {
  const stags *tags = ctx->details.tags;
  if (ctx->details.picture_count == 0) return STHMB_ERR_NOTHING;
  if (index >= ctx->details.picture_count) return STHMB_ERR_ARG;
  if (tags == nullptr) return STHMB_ERR_NOTHING;
  const bitb &p = tags->pictures[index];
  if (p.type < MT_IMG_BMP || p.type > MT_IMG_UNKNOWN) return STHMB_ERR_SOURCE;
  *au = bitb{};
  au->data = p.data;
  au->length = static_cast<int64_t>(static_cast<uint32_t>(p.length));
  au->type = p.type;
  return 0;
}

int sthmb_glue_aac_codec(const uint8_t *config, int length) {
  if (config == nullptr || length < 1) return MT_AUD_AAC;
  int type = config[0] >> 3;
  if (type == 31) {
    if (length < 2) return MT_AUD_AAC;
    type = 32 + (((config[0] & 7) << 3) | (config[1] >> 5));
  }
  switch (type) {
    case 22:
      return MT_AUD_BSAC;
    case 32:
      return MT_AUD_MP1;
    case 33:
      return MT_AUD_MP2;
    case 34:
      return MT_AUD_MP3;
    default:
      return MT_AUD_AAC;
  }
}

int sthmb_glue_extract(sthmb_ctx *ctx, const sthmb_glue_reader *r, const sthmb_req *req, bitb *au,
                       int64_t *actual) {
  if (req->index < 0) return STHMB_ERR_ARG;
  if (ctx->details.video_count == 0) return sthmb_glue_cover(ctx, req->index, au);
  if (req->index >= ctx->details.video_count) return STHMB_ERR_ARG;
  void *&slot = ctx->streams[req->index];
  if (slot == nullptr) {
    slot = r->open(ctx->reader, ctx->vmap[req->index], nullptr);
    if (slot == nullptr) return STHMB_ERR_PARSE;
  }
  sthmb_glue_stream s{slot, r->seek, r->get_frm, r->get_format};
  int rc = sthmb_glue_position(ctx, &s, req->time, actual);
  if (rc != 0) return rc;
  return sthmb_glue_read_au(&s, ctx->details.video[req->index].codec, au);
}

void sthmb_glue_close(sthmb_ctx *ctx, const sthmb_glue_reader *r) {
  for (void *&s : ctx->streams) {
    if (s != nullptr) r->close(s);
    s = nullptr;
  }
  r->destroy(ctx->reader);
  ctx->reader = nullptr;
}

void sthmb_glue_release(bitb *au) {
  if (au->type >= MT_IMG_BMP && au->type <= MT_IMG_UNKNOWN) return;
  sthmb_free(au->data);
  au->data = nullptr;
}
}
