// ASF reader create and delete, the info records and the codec data.
#include <stdlib.h>
#include <string.h>

#include "asf_internal.h"
#include "sreaders/stags_fill.h"
#include "sthmb/sthmb_tag.h"

namespace {
bool ok(const swmfd *d) {
  return sthmb_tag_ok(d, SWMFD_TAG);
}

// The play duration includes the preroll. Testing first keeps the unsigned difference from
// wrapping: 50,000,000 less 30,000,000 gives 20,000,000 (2 seconds), and a preroll as long as the
// play time gives 0.
int64_t duration_of(const swmfd *d) {
  uint64_t play = d->fp.play_duration, pre = d->fp.preroll;
  if (play <= pre) return 0;
  uint64_t v = play - pre;
  return v > INT64_MAX ? INT64_MAX : static_cast<int64_t>(v);
}

void add_region(swmfd_info *info, int32_t kind, uint64_t start, uint64_t size) {
  if (info->region_count >= 16) return;
  info->regions[info->region_count++] =
      sfile_region{kind, 0, static_cast<int64_t>(start), static_cast<int64_t>(size)};
}

// Also serves a half-built object: calloc left unset pointers null, which free accepts. All eight
// slots are walked, not just stream_count, because the header parse can put data into a slot
// before a stream claims it.
void free_object(swmfd *d) {
  for (swmfds &s : d->slots) {
    swmfds_close(&s);
    free(s.index);
    free(s.codec_data);
  }
  stags_free_texts(&d->tags);
  // stags_free_texts leaves the pictures alone; their bytes were allocated by the header parser.
  for (int i = 0; i < d->tags.picture_count; ++i) free(d->tags.pictures[i].data);
  // Cleared before the release, so the memory no longer carries a valid tag when it is given back.
  d->tag = 0;
  d->self = nullptr;
  free(d);
}

// One null result covers a bad handle, an index out of range and a stream of another kind.
const swmfds *slot_of(const swmfd *d, int i, int kind) {
  if (!ok(d) || i < 0 || i >= d->stream_count || d->slots[i].kind != kind) return nullptr;
  return &d->slots[i];
}
}  // namespace

extern "C" {

swmfd *swmfd_create(const mfal_ops *ops, const void *, swmfd_info *info, int *err) {
  if (info != nullptr) *info = swmfd_info{};
  auto *d = static_cast<swmfd *>(calloc(1, sizeof(swmfd)));
  if (d == nullptr) {
    if (err != nullptr) *err = SWMFD_ERR_MEMORY;
    return nullptr;
  }
  d->tag = SWMFD_TAG;
  d->self = d;
  if (ops != nullptr) d->ops = *ops;
  // The order matters: the callbacks are tested before the parser uses them. A header that parses
  // but declares no stream is refused too.
  if (ops == nullptr || ops->open == nullptr || swmfd_parse_hdr(d) < 0 || d->stream_count == 0) {
    free_object(d);
    if (err != nullptr) *err = SWMFD_ERR_FORMAT;
    return nullptr;
  }
  for (int i = 0; i < d->stream_count; ++i) {
    swmfds &s = d->slots[i];
    s.tag = SWMFDS_TAG;
    s.owner = d;
    // Fills in the frame time when no Extended Stream Properties gave one: a block of 2230 bytes
    // at 16,000 bytes per second lasts about 1,393,750 units.
    if (s.kind == SWMFD_KIND_AUDIO && s.avg_time_per_frame == 0 && s.avg_bytes != 0) {
      float t = static_cast<float>(s.block_align) / static_cast<float>(s.avg_bytes) * 10000000.0f;
      s.avg_time_per_frame = static_cast<int64_t>(t);
    }
  }
  swmfd_info local{};
  // The local record takes the values when the caller wants none, which spares a null test at each
  // field.
  swmfd_info &out = info != nullptr ? *info : local;
  out.stream_count = d->stream_count;
  out.video_count = d->video_count;
  out.audio_count = d->audio_count;
  for (int i = 0; i < d->stream_count; ++i) {
    const swmfds &s = d->slots[i];
    out.kind[i] = s.kind;
    out.codec[i] = s.kind == SWMFD_KIND_AUDIO   ? s.format_tag
                   : s.kind == SWMFD_KIND_VIDEO ? s.fourcc
                                                : 0;
  }
  out.duration = duration_of(d);
  // The first packet lies 50 bytes into the Data Object, so this is the object's start. With
  // first_packet 5050 and data_end 105050, the regions are 0 to 5000 for the header and 100,050
  // bytes from 5000 for the data.
  uint64_t data_at = d->first_packet >= 50 ? d->first_packet - 50 : 0;
  if (d->first_packet > 50 && d->first_packet < d->data_end) {
    add_region(&out, 1, 0, data_at);
    add_region(&out, 0, data_at, d->data_end - data_at);
  }
  // Has to run before the lone-audio rule below, which sets index_usable even when the file holds
  // no index to report.
  if (d->index_usable && d->file_size != UINT64_MAX && d->file_size >= d->data_end) {
    add_region(&out, 2, d->data_end, d->file_size - d->data_end);
  }
  // A lone audio stream seeks by its packet count.
  if (d->stream_count == 1 && d->slots[0].kind == SWMFD_KIND_AUDIO) d->index_usable = 1;
  out.seek = 1;
  // Points into the reader, so the caller's record must not use it after swmfd_delete.
  out.tags = d->tags_filled ? &d->tags : nullptr;
  if (err != nullptr) *err = 0;
  return d;
}

void swmfd_delete(swmfd *d) {
  if (!ok(d)) return;
  free_object(d);
}

int swmfd_get_info_vid(swmfd *d, int i, swmfd_info_vid *out) {
  const swmfds *s = slot_of(d, i, SWMFD_KIND_VIDEO);
  if (s == nullptr || out == nullptr) return SWMFD_ERR_HANDLE;
  *out = swmfd_info_vid{};
  out->slot = i;
  out->codec = s->fourcc;
  out->max_frame = static_cast<int32_t>(s->max_object_size);
  out->width = static_cast<int32_t>(s->width);
  out->height = static_cast<int32_t>(s->height);
  out->bits = s->bit_count;
  out->seek = d->index_usable;
  out->byte_rate = static_cast<int32_t>(s->data_bitrate) >> 3;
  // Rounded to the nearest whole rate: 333,667 units give 29.97 and so 30. An unknown frame time
  // leaves fps at 0.
  if (s->avg_time_per_frame > 0) {
    out->fps = static_cast<int32_t>(10000000.0f / static_cast<float>(s->avg_time_per_frame) + 0.5f);
  }
  return 0;
}

int swmfd_get_info_aud(swmfd *d, int i, swmfd_info_aud *out) {
  const swmfds *s = slot_of(d, i, SWMFD_KIND_AUDIO);
  if (s == nullptr || out == nullptr) return SWMFD_ERR_HANDLE;
  *out = swmfd_info_aud{};
  out->slot = i;
  out->format_tag = s->format_tag;
  // Without a stated object size, a block plus 4096 bytes is assumed, rounded up to a multiple of
  // eight: 2230 gives 6328.
  int32_t largest = s->max_object_size != 0 ? static_cast<int32_t>(s->max_object_size)
                                            : ((s->block_align + 4103) & ~7);
  // The size is also kept in the slot; s is const, so the write goes through d.
  d->slots[i].max_frame = largest;
  out->max_frame = largest;
  out->sample_rate = static_cast<int32_t>(s->sample_rate);
  out->bits = s->bits;
  out->channels = s->channels;
  out->avg_bytes = static_cast<int32_t>(s->avg_bytes);
  out->block_align = s->block_align;
  out->duration = duration_of(d);
  out->seek = d->index_usable;
  return 0;
}

// Serves streams of every kind. With a null buf just the length is returned, so the caller can
// size its buffer first.
int swmfd_get_format(swmfd *d, int i, void *buf, int *len) {
  if (!ok(d) || i < 0 || i >= d->stream_count || len == nullptr) return SWMFD_ERR_HANDLE;
  const swmfds &s = d->slots[i];
  if (buf != nullptr && s.codec_len > 0) memcpy(buf, s.codec_data, s.codec_len);
  *len = static_cast<int>(s.codec_len);
  return 0;
}
}
