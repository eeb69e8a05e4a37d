// Audio-only files: one audio entry from the reader's info record, the
// cover pictures its tags hold, and the reader kept until close. One routine
// serves the five formats through a small table of per-format views.
#include "glue_container.h"
#include "qorvcmn/scmn_mt.h"
#include "sreaders/saacfd.h"
#include "sreaders/samrfd.h"
#include "sreaders/sflacfd.h"
#include "sreaders/smp123fd.h"
#include "sreaders/swavd.h"
#include "sthmb/sthmb_piece.h"

namespace {
// What the glue takes from a reader's info record.
struct audio_view {
  // Type-erased so that one struct serves five reader types. It must go back to the drop function
  // of the same audio_format whose view made it, since that function casts it to the concrete
  // type.
  void *reader;
  int32_t codec;
  int32_t file_type;  // 0: keep the detected type
  // Meaning depends on the codec: 1 for variable bit rate in MPEG audio, a transport code for AAC,
  // 0 from the other views.
  uint32_t detail;
  int32_t sample_rate;
  int32_t channels;
  int32_t bits;
  int32_t byte_rate;
  int32_t seek;
  int64_t duration;
  // Belongs to the reader, so it is valid only while the reader is open; null from the WAV view.
  stags *tags;
};

const int64_t kNoHint = 0;

// The layer found by the reader decides the codec: 1 gives MP1, 2 gives MP2, and any other value
// falls to MP3. The same value goes in as the file type, so audio_open replaces the detected type
// with the real layer.
bool mp123_view(const mfal_ops *io, audio_view *v) {
  smp123fd_info in{};
  smp123fd *d = smp123fd_create(io, &kNoHint, &in, nullptr);
  if (d == nullptr) return false;
  int codec = in.layer == 1 ? MT_AUD_MP1 : (in.layer == 2 ? MT_AUD_MP2 : MT_AUD_MP3);
  *v = audio_view{d,       codec,        codec,   in.vbr ? 1u : 0u, in.sample_rate, in.channels,
                  in.bits, in.byte_rate, in.seek, in.duration,      in.tags};
  return true;
}

// Sets a nonzero file type, so audio_open reports FLAC whatever type was detected before.
bool flac_view(const mfal_ops *io, audio_view *v) {
  sflacfd_info in{};
  sflacfd *d = sflacfd_create(io, &kNoHint, &in, nullptr);
  if (d == nullptr) return false;
  *v = audio_view{d,       MT_AUD_FLAC,  MT_AUD_FLAC, 0,           in.sample_rate, in.channels,
                  in.bits, in.byte_rate, in.seek,     in.duration, in.tags};
  return true;
}

bool aac_view(const mfal_ops *io, audio_view *v) {
  saacfd_info in{};
  saacfd *d = saacfd_create(io, &kNoHint, &in, nullptr);
  if (d == nullptr) return false;
  // Transport 0 becomes detail 2, transport 1 stays 1, and any other value becomes 0.
  uint32_t detail = in.transport == 0 ? 2u : (in.transport == 1 ? 1u : 0u);
  *v = audio_view{d,       MT_AUD_AAC,   0,       detail,      in.sample_rate, in.channels,
                  in.bits, in.byte_rate, in.seek, in.duration, in.tags};
  return true;
}

// The codec is the one the reader reports, while file type 0 leaves the detected type in place.
bool amr_view(const mfal_ops *io, audio_view *v) {
  samrfd_info in{};
  samrfd *d = samrfd_create(io, &kNoHint, &in, nullptr);
  if (d == nullptr) return false;
  *v = audio_view{d,       in.media_type, 0,       0,           in.sample_rate, in.channels,
                  in.bits, in.byte_rate,  in.seek, in.duration, in.tags};
  return true;
}

// Passes null tags, which makes sthmb_glue_pictures set the picture count to 0.
bool wav_view(const mfal_ops *io, audio_view *v) {
  swavd_info in{};
  swavd *d = swavd_create(io, &in, nullptr, nullptr);
  if (d == nullptr) return false;
  *v = audio_view{d,       in.media_type, 0,       0,           in.sample_rate, in.channels,
                  in.bits, in.byte_rate,  in.seek, in.duration, nullptr};
  return true;
}

// The five drop functions undo the cast to void * made by the view of the same format; pairing
// them wrongly would hand a reader to another library's delete.
void mp123_drop(void *r) {
  smp123fd_delete(static_cast<smp123fd *>(r));
}
void flac_drop(void *r) {
  sflacfd_delete(static_cast<sflacfd *>(r));
}
void aac_drop(void *r) {
  saacfd_delete(static_cast<saacfd *>(r));
}
void amr_drop(void *r) {
  samrfd_delete(static_cast<samrfd *>(r));
}
void wav_drop(void *r) {
  swavd_delete(static_cast<swavd *>(r));
}

struct audio_format {
  // On false, *v has not been written and there is no reader to drop.
  bool (*view)(const mfal_ops *io, audio_view *v);
  void (*drop)(void *reader);
  bool covers;  // WAV keeps no tags
};

const audio_format kMp123{mp123_view, mp123_drop, true};
const audio_format kFlac{flac_view, flac_drop, true};
const audio_format kAac{aac_view, aac_drop, true};
const audio_format kAmr{amr_view, amr_drop, true};
const audio_format kWav{wav_view, wav_drop, false};

// Widens to 64 bits before multiplying, so the product cannot overflow. 300000000 bytes per second
// would be 2400000000 bits, above INT32_MAX, and is clamped to it; a negative rate gives 0.
int32_t bit_rate(int32_t byte_rate) {
  int64_t b = int64_t{byte_rate} * 8;
  return b > INT32_MAX ? INT32_MAX : (b < 0 ? 0 : static_cast<int32_t>(b));
}

// Nothing is written to details or ctx until the view has succeeded, so both early returns leave
// nothing to undo.
int audio_open(const audio_format &fmt, sthmb_ctx *ctx, sthmb_details *details) {
  if (ctx->handle == nullptr) return STHMB_ERR_NOTHING;
  audio_view v;
  if (!fmt.view(&ctx->io, &v)) return STHMB_ERR_PARSE;
  details->audio_count = 1;
  details->video_count = 0;
  details->duration = v.duration;
  details->tags = v.tags;
  sthmb_glue_pictures(v.tags, details);
  if (v.file_type != 0) details->file_type = v.file_type;
  sthmb_astream &a = details->audio[0];
  // Clears the whole entry first, so that no field keeps a value from an earlier use of the
  // caller's struct.
  a = sthmb_astream{};
  a.codec = v.codec;
  a.sample_rate = v.sample_rate;
  a.channels = v.channels;
  a.bits = v.bits;
  a.bit_rate = bit_rate(v.byte_rate);
  a.detail = v.detail;
  // From here the context owns the reader, and audio_close is what deletes it.
  ctx->reader = v.reader;
  ctx->seek = v.seek;
  ctx->amap[0] = 0;
  // Must stay behind the writes to details: audio_extract reads the picture count and the tags
  // from this copy, not from the caller's struct.
  ctx->details = *details;
  return 0;
}

// A cover picture, lent from the reader's tags.
int audio_extract(const audio_format &fmt, const sthmb_ctx *ctx, const sthmb_req *req, bitb *au) {
  if (!fmt.covers) return STHMB_ERR_NOTHING;
  // picture_count can be lower than the count in the tags, because sthmb_glue_pictures caps it and
  // stops at the first picture it cannot identify. A file without pictures rejects every index
  // here.
  if (req->index < 0 || req->index >= ctx->details.picture_count) return STHMB_ERR_ARG;
  const stags *tags = ctx->details.tags;
  if (tags == nullptr) return STHMB_ERR_NOTHING;
  const bitb &p = tags->pictures[req->index];
  *au = bitb{};
  // Points into the reader's memory without copying, so the unit must not be used after close.
  au->data = p.data;
  // Keeps the low 32 bits and extends them with zeros, so the result lies between 0 and 4294967295
  // and is never negative.
  au->length = static_cast<int64_t>(static_cast<uint32_t>(p.length));
  au->type = p.type;
  return 0;
}

// Clearing the pointer makes a second close do nothing.
void audio_close(const audio_format &fmt, sthmb_ctx *ctx) {
  if (ctx->reader != nullptr) fmt.drop(ctx->reader);
  ctx->reader = nullptr;
}
}  // namespace

extern "C" {

// Pastes the word into four function names and binds each to one audio_format. Release is empty
// because the units are borrowed, and the last argument of extract is ignored, so the caller's
// actual time is never written.
#define STHMB_AUDIO_FORMAT(word, fmt)                                                     \
  int sthmb_##word##_open(sthmb_ctx *ctx, sthmb_details *details) {                       \
    return audio_open(fmt, ctx, details);                                                 \
  }                                                                                       \
  int sthmb_##word##_extract(sthmb_ctx *ctx, const sthmb_req *req, bitb *au, int64_t *) { \
    return audio_extract(fmt, ctx, req, au);                                              \
  }                                                                                       \
  void sthmb_##word##_release(sthmb_ctx *, bitb *) {}                                     \
  void sthmb_##word##_close(sthmb_ctx *ctx) {                                             \
    audio_close(fmt, ctx);                                                                \
  }

// The first line, for example, yields sthmb_mp123_open, sthmb_mp123_extract, sthmb_mp123_release
// and sthmb_mp123_close.
STHMB_AUDIO_FORMAT(mp123, kMp123)
STHMB_AUDIO_FORMAT(flac, kFlac)
STHMB_AUDIO_FORMAT(aac, kAac)
STHMB_AUDIO_FORMAT(amr, kAmr)
STHMB_AUDIO_FORMAT(wav, kWav)
}

STHMB_FORMAT_PIECE(mp123);
STHMB_FORMAT_PIECE(flac);
STHMB_FORMAT_PIECE(aac);
STHMB_FORMAT_PIECE(amr);
STHMB_FORMAT_PIECE(wav);
