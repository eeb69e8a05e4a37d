// Container glue shared by the formats.
#include "glue_container.h"

#include <string.h>

#include "glue_hdr.h"
#include "mem.h"
#include "qorvcmn/scmn_mt.h"

extern "C" {

// On failure *actual is left untouched; on success it holds the time the reader reached, which can
// differ from the requested one. It may be null.
int sthmb_glue_position(const sthmb_ctx *ctx, const sthmb_glue_stream *s, int64_t time,
                        int64_t *actual) {
  int64_t reached = 0;
  int64_t zero = 0;
  int rc;
  if (ctx->seek == 0) {
    if (time == -1) return STHMB_ERR_NOTHING;
    // The requested time is dropped here: without an index, a request for any time other than -1
    // lands at the start, and *actual tells the caller so.
    rc = s->seek(s->stream, &zero, &reached, SREADER_SEEK_TIME);
  } else if (time == -1) {
    rc = s->seek(s->stream, &zero, &reached, SREADER_SEEK_NEXT);
    // No key frame found after the current position, whatever the reason:
    // take the first frame, so that a short clip or a stream without a
    // key-frame walk still gets a picture.
    if (rc != 0) rc = s->seek(s->stream, &zero, &reached, SREADER_SEEK_TIME);
  } else {
    rc = s->seek(s->stream, &time, &reached, SREADER_SEEK_TIME);
  }
  // Whatever code the reader gave, the caller sees a single result, so a seek error cannot be told
  // from a missing frame.
  if (rc != 0) return STHMB_ERR_NOTHING;
  if (actual != nullptr) *actual = reached;
  return 0;
}

// The shape members not set here stay 0, so no empty frame is skipped: an empty next frame ends in
// STHMB_ERR_NOTHING.
int sthmb_glue_read_au(const sthmb_glue_stream *s, int codec, bitb *au) {
  sthmb_glue_shape shape{};
  shape.kind = STHMB_AU_CONFIG;
  shape.slack = 32;
  return sthmb_glue_read_shaped(s, codec, &shape, au);
}

namespace {
// Size of the next frame after dropping up to `drops` empty ones; 0 when
// there is none.
int next_size(const sthmb_glue_stream *s, int drops) {
  // Asks for the size with a null buffer, then consumes an empty frame with a zero-length read.
  // With drops at 8, passes 0 to 7 discard a frame each and pass 8 returns the size it finds, even
  // 0. With drops at 0 the first size is returned at once.
  for (int i = 0;; ++i) {
    int size = 0;
    if (s->get_frm(s->stream, nullptr, 0, &size, nullptr, nullptr) != 0 || size < 0) return 0;
    if (size > 0 || i >= drops) return size;
    // A real address is passed although no byte is wanted, because a null buffer is how this code
    // asks for the size only.
    uint8_t none[1];
    int got = 0;
    if (s->get_frm(s->stream, none, 0, &got, nullptr, nullptr) != 0) return 0;
  }
}

// Length of the header in front of the frame, or -1.
int header_len(const sthmb_glue_stream *s, const sthmb_glue_shape *shape) {
  // The length has to be known before the block is allocated, since the frame is read straight to
  // its final place behind the header. put_header must handle the same kinds and produce exactly
  // this many bytes.
  switch (shape->kind) {
    case STHMB_AU_CONFIG: {
      int len = 0;
      // A stream without the operation has no header; that is not an error.
      if (s->get_format == nullptr) return 0;
      if (s->get_format(s->stream, nullptr, &len) != 0 || len < 0) return -1;
      return len;
    }
    case STHMB_AU_SZHDR:
      return STHMBCD_SZHDR_LEN;
    case STHMB_AU_SZHDR_WMV8:
      return shape->format != nullptr && shape->format_len == 4 ? STHMBCD_SZHDR_WMV8_LEN : -1;
    case STHMB_AU_VC1:
      return shape->format != nullptr && shape->format_len >= 4 ? STHMB_VC1_AU_HDR_LEN : -1;
    default:
      return 0;
  }
}

// Writes the header once the frame's length is known.
bool put_header(const sthmb_glue_stream *s, const sthmb_glue_shape *shape, uint8_t *buf, int hdr,
                int frame) {
  // Uses the bytes really read, which may be fewer than the size announced by the probe, so the
  // length in a size header matches the data.
  auto n = static_cast<uint32_t>(frame);
  switch (shape->kind) {
    case STHMB_AU_CONFIG: {
      int got = hdr;
      // The zero test comes first because get_format may be null in that case. Otherwise the
      // configuration must still have the length that was probed, or the frame behind it would no
      // longer adjoin it.
      return hdr == 0 || (s->get_format(s->stream, buf, &got) == 0 && got == hdr);
    }
    case STHMB_AU_SZHDR:
      sthmb_szhdr_put(buf, shape->width, shape->height, nullptr, n);
      return true;
    case STHMB_AU_SZHDR_WMV8:
      sthmb_szhdr_put(buf, shape->width, shape->height, shape->format, n);
      return true;
    case STHMB_AU_VC1:
      return sthmb_vc1_au_hdr(buf, shape->format, shape->format_len, shape->width, shape->height,
                              n) == hdr;
    default:
      return true;
  }
}
}  // namespace

// Works in a fixed order: frame size, header length, allocation, frame, header. The header comes
// last because some kinds contain the frame's final length. Each failure after the allocation
// frees the block, and *au is written only on success.
int sthmb_glue_read_shaped(const sthmb_glue_stream *s, int codec, const sthmb_glue_shape *shape,
                           bitb *au) {
  int size = next_size(s, shape->drop_empty);
  if (size <= 0) return STHMB_ERR_NOTHING;
  int hdr = header_len(s, shape);
  if (hdr < 0) return STHMB_ERR_PARSE;
  size_t block = 0;
  // The block holds header, frame and slack. With a header of 40, a frame of 1000 and a slack of
  // 32, the frame starts at byte 40 and the zeros fill bytes 1040 to 1071.
  if (!sthmb_block_size(hdr, size, shape->slack, &block)) return STHMB_ERR_MEMORY;
  auto *buf = static_cast<uint8_t *>(sthmb_malloc(block));
  if (buf == nullptr) return STHMB_ERR_MEMORY;
  int frame = 0;
  // A frame shorter than announced is accepted; an empty one, or one claiming more than the room
  // given, is refused.
  if (s->get_frm(s->stream, buf + hdr, size, &frame, nullptr, nullptr) != 0 || frame <= 0 ||
      frame > size) {
    sthmb_free(buf);
    return STHMB_ERR_SHORT;
  }
  if (!put_header(s, shape, buf, hdr, frame)) {
    sthmb_free(buf);
    return STHMB_ERR_PARSE;
  }
  // Starts at the real end of the frame. As frame is at most size, the zeros stay inside the block
  // even when the frame came out short.
  memset(buf + hdr + frame, 0, static_cast<size_t>(shape->slack));
  *au = bitb{};
  // The caller now owns the block and gives it back through sthmb_glue_release.
  au->data = buf;
  au->length = int64_t{hdr} + frame;
  au->type = codec;
  return 0;
}

// Storing the reader first lets a later failure in the open be cleaned up through the normal
// close. ctx->details is not set here, so the caller copies details once all entries are added.
void sthmb_glue_begin(sthmb_ctx *ctx, sthmb_details *details, void *reader, int32_t seek,
                      int64_t duration, stags *tags) {
  ctx->reader = reader;
  ctx->seek = seek;
  details->duration = duration;
  details->tags = tags;
  sthmb_glue_pictures(tags, details);
  details->video_count = 0;
  details->audio_count = 0;
}

// Entry numbers and reader stream numbers differ: in a file with audio as stream 0 and video as
// stream 1, video entry 0 gets vmap[0] = 1. Both are written with the same index so that they stay
// parallel.
bool sthmb_glue_add_video(sthmb_ctx *ctx, sthmb_details *details, int stream,
                          const sthmb_vstream &entry) {
  if (details->video_count >= STHMB_MAX_VIDEO) return false;
  details->video[details->video_count] = entry;
  ctx->vmap[details->video_count++] = stream;
  return true;
}

bool sthmb_glue_add_audio(sthmb_ctx *ctx, sthmb_details *details, int stream,
                          const sthmb_astream &entry) {
  if (details->audio_count >= STHMB_MAX_AUDIO) return false;
  details->audio[details->audio_count] = entry;
  ctx->amap[details->audio_count++] = stream;
  return true;
}

void sthmb_glue_pictures(stags *tags, sthmb_details *details) {
  details->picture_count = 0;
  if (tags == nullptr) return;
  for (int i = 0; i < tags->picture_count && i < STHMB_MAX_PICTURES; ++i) {
    // Stops instead of skipping, so that a picture entry and the tag picture share an index. If
    // the second of three cannot be identified, the count is 1 and the third is not offered.
    if (sthmb_get_img_info(&tags->pictures[i], &details->picture[i]) != 0) break;
    details->picture_count = i + 1;
  }
}

namespace {
// The track's configuration bytes, in a buffer of 32 bytes more; null when it
// has none.
uint8_t *config_of(sthmb_glue_format_fn get, void *reader, int track, int *len) {
  *len = 0;
  // The first call asks for the length only; *len was zeroed before, so callers can rely on it
  // even when null comes back. They must free the returned buffer.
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

// Reads no frame, so it leaves the stream position alone, unlike sthmb_glue_frame_details.
uint32_t sthmb_glue_config_details(sthmb_glue_format_fn get, void *reader, int track, int codec) {
  if (codec != MT_VID_MPEG4 && codec != MT_VID_H264) return 0;
  int len;
  uint8_t *cfg = config_of(get, reader, track, &len);
  if (cfg == nullptr) return 0;
  uint32_t flags = sthmb_get_details(codec, cfg, len);
  sthmb_free(cfg);
  return flags;
}

uint32_t sthmb_glue_frame_details(const sthmb_glue_stream *s, int codec) {
  if (codec != MT_VID_MPEG4 && codec != MT_VID_H264) return 0;
  int size = 0;
  if (s->get_frm(s->stream, nullptr, 0, &size, nullptr, nullptr) != 0 || size < 0) return 0;
  size_t block = 0;
  // Allocates the frame plus 32 bytes and refuses sizes that do not fit.
  if (!sthmb_block_size(size, 32, 0, &block)) return 0;
  auto *buf = static_cast<uint8_t *>(sthmb_malloc(block));
  if (buf == nullptr) return 0;
  uint32_t flags = 0;
  int got = 0;
  if (s->get_frm(s->stream, buf, size, &got, nullptr, nullptr) == 0) {
    flags = sthmb_get_details(codec, buf, got);
  }
  sthmb_free(buf);
  return flags;
}

// A track without configuration yields a null buffer and length 0, which sthmb_glue_aac_codec
// turns into plain AAC.
int sthmb_glue_config_audio(sthmb_glue_format_fn get, void *reader, int track, int codec) {
  if (codec != MT_AUD_AAC) return codec;
  int len;
  uint8_t *cfg = config_of(get, reader, track, &len);
  int out = sthmb_glue_aac_codec(cfg, len);
  sthmb_free(cfg);
  return out;
}

// Needs ctx->reader and ctx->vmap[entry] to be set already. If the open fails, the slot stays
// null, the flags are 0, and a later extract tries to open the stream again.
uint32_t sthmb_glue_first_frame_details(sthmb_ctx *ctx, int entry, int codec, sreader_open_fn open,
                                        sreader_get_frm_fn get_frm) {
  if (codec != MT_VID_MPEG4 && codec != MT_VID_H264) return 0;
  void *&slot = ctx->streams[entry];
  slot = open(ctx->reader, ctx->vmap[entry], nullptr);
  if (slot == nullptr) return 0;
  // The seek and format members can be null because sthmb_glue_frame_details calls get_frm alone.
  const sthmb_glue_stream s{slot, nullptr, get_frm, nullptr};
  return sthmb_glue_frame_details(&s, codec);
}

// Tests before multiplying: 268435455 gives 2147483640, while 268435456 would overflow and gives
// INT32_MAX.
int32_t sthmb_glue_bits(int32_t byte_rate) {
  return byte_rate > INT32_MAX / 8 ? INT32_MAX : byte_rate * 8;
}

// The index must not be negative; sthmb_glue_extract checks that before calling.
int sthmb_glue_cover(const sthmb_ctx *ctx, int index, bitb *au) {
  const stags *tags = ctx->details.tags;
  if (ctx->details.picture_count == 0) return STHMB_ERR_NOTHING;
  if (index >= ctx->details.picture_count) return STHMB_ERR_ARG;
  if (tags == nullptr) return STHMB_ERR_NOTHING;
  const bitb &p = tags->pictures[index];
  // sthmb_glue_release recognises borrowed pictures by this same type range. A picture outside it
  // would be freed there although the reader owns it, so the two tests must stay in step.
  if (p.type < MT_IMG_BMP || p.type > MT_IMG_UNKNOWN) return STHMB_ERR_SOURCE;
  *au = bitb{};
  au->data = p.data;
  au->length = static_cast<int64_t>(static_cast<uint32_t>(p.length));
  au->type = p.type;
  return 0;
}

int sthmb_glue_aac_codec(const uint8_t *config, int length) {
  if (config == nullptr || length < 1) return MT_AUD_AAC;
  // The object type is the top five bits: a first byte of 0xB0 gives 22, which is BSAC.
  int type = config[0] >> 3;
  if (type == 31) {
    if (length < 2) return MT_AUD_AAC;
    // Type 31 is an escape: six more bits, three from each byte, are added to 32. The bytes 0xF8
    // 0x40 give 32 + 2 = 34, which is MP3. If the second byte is missing, the track counts as AAC.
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

// In a file without video the index selects a cover picture, otherwise a video entry. *actual is
// not written for a cover.
int sthmb_glue_extract(sthmb_ctx *ctx, const sthmb_glue_reader *r, const sthmb_req *req, bitb *au,
                       int64_t *actual) {
  if (req->index < 0) return STHMB_ERR_ARG;
  if (ctx->details.video_count == 0) return sthmb_glue_cover(ctx, req->index, au);
  if (req->index >= ctx->details.video_count) return STHMB_ERR_ARG;
  const sthmb_vstream &v = ctx->details.video[req->index];
  // WMV8 and VC-1 frames need the stream's codec private bytes in their
  // header, which these readers do not hand out.
  if (v.codec == MT_VID_WMV8 || v.codec == MT_VID_VC1) return STHMB_ERR_PARSE;
  // A reference, so the opened stream stays in the context. Its position stays too, which is why
  // repeated requests with time -1 move on from where the last one ended.
  void *&slot = ctx->streams[req->index];
  if (slot == nullptr) {
    slot = r->open(ctx->reader, ctx->vmap[req->index], nullptr);
    if (slot == nullptr) return STHMB_ERR_PARSE;
  }
  sthmb_glue_stream s{slot, r->seek, r->get_frm, r->get_format};
  int rc = sthmb_glue_position(ctx, &s, req->time, actual);
  if (rc != 0) return rc;
  if (v.codec == MT_VID_DIV3 || v.codec == MT_VID_WMV7) {
    // The size header takes the configuration's place.
    sthmb_glue_shape shape{STHMB_AU_SZHDR, v.width, v.height, nullptr, 0, 32, 0};
    return sthmb_glue_read_shaped(&s, v.codec, &shape, au);
  }
  return sthmb_glue_read_au(&s, v.codec, au);
}

// Streams are closed before the reader they were opened from, and each slot is cleared so that no
// closed stream can be reached again.
void sthmb_glue_close(sthmb_ctx *ctx, const sthmb_glue_reader *r) {
  for (void *&s : ctx->streams) {
    if (s != nullptr) r->close(s);
    s = nullptr;
  }
  r->destroy(ctx->reader);
  ctx->reader = nullptr;
}

// The type decides ownership, so a caller must not change it between extract and release. For a
// block the glue built, only the data pointer is cleared.
void sthmb_glue_release(bitb *au) {
  if (au->type >= MT_IMG_BMP && au->type <= MT_IMG_UNKNOWN) return;
  sthmb_free(au->data);
  au->data = nullptr;
}
}
