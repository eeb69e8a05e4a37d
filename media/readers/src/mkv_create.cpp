// Matroska reader create and delete, the info records and the tags record
// filled from Info and the kept SimpleTags.
#include <stdlib.h>
#include <string.h>

#include "mkv_internal.h"
#include "qorvcmn/scmn_mt.h"
#include "sreaders/stags_fill.h"
#include "sthmb/sthmb_tag.h"

namespace {
bool ok(const smkvd *d) {
  return sthmb_tag_ok(d, SMKVD_TAG);
}

// Regions beyond the sixteenth are dropped silently, which keeps the write inside the array.
void add_region(smkvd_info *info, int32_t kind, uint64_t start, uint64_t size) {
  if (info->region_count >= 16) return;
  info->regions[info->region_count++] =
      sfile_region{kind, 0, static_cast<int64_t>(start), static_cast<int64_t>(size)};
}

// scale x ticks in nanoseconds; saturates instead of wrapping.
int64_t ticks_ns(uint64_t scale, uint64_t ticks) {
  // Dividing the limit avoids forming a product that could wrap. A scale of 0 skips the division
  // and gives 0.
  if (scale != 0 && ticks > static_cast<uint64_t>(INT64_MAX) / scale) return INT64_MAX;
  return static_cast<int64_t>(scale * ticks);
}

int64_t ticks_to_100ns(uint64_t scale, uint64_t ticks) {
  return ticks_ns(scale, ticks) / 100;
}

// Types other than these three are reported as 0 and enter none of the per-kind counts, though
// track_count still includes them.
int32_t kind_of(uint8_t type) {
  return type == SMKVD_KIND_VIDEO || type == SMKVD_KIND_AUDIO || type == SMKVD_KIND_SUBTITLE ? type
                                                                                             : 0;
}

// Runs after the header has been parsed. The slots keep pointers to the reader and into its track
// array, so the object must stay at its address.
void set_slots(smkvd *d) {
  for (int i = 0; i < d->track_count; ++i) {
    smkvds &s = d->slots[i];
    const smkvd_track &t = d->tracks[i];
    s.index = i;
    s.tag = SMKVDS_TAG;
    s.owner = d;
    s.track = &t;
    s.type = t.type;
    // Time is kept in units of 100 ns: the default scale of 1000000 ns becomes 10000 per tick.
    s.scale100 = d->info.timecode_scale / 100;
    s.frame_duration = t.default_duration / 100;
    // A default duration below 100 ns has become 0 by now and falls back to the block times.
    s.rule =
        t.type == SMKVD_KIND_VIDEO && s.frame_duration != 0 ? kRuleDefaultDuration : kRuleBlockTime;
    // Has to follow the assignment of s.track, which it reads.
    smkvd_media_info(d, &s);
  }
}

void fill_info(smkvd *d, smkvd_info *info) {
  *info = smkvd_info{};
  info->track_count = d->track_count;
  for (int i = 0; i < d->track_count; ++i) {
    int32_t k = kind_of(d->tracks[i].type);
    info->kind[i] = k;
    if (k == SMKVD_KIND_VIDEO) ++info->video_count;
    if (k == SMKVD_KIND_AUDIO) ++info->audio_count;
    if (k == SMKVD_KIND_SUBTITLE) ++info->subtitle_count;
  }
  info->duration = ticks_to_100ns(d->info.timecode_scale, d->info.duration);
  info->seek = d->cues_present ? 1 : 0;
  if (d->cluster_known) add_region(info, 0, d->first.data, d->first.size);
  if (d->cues_present) add_region(info, 2, d->cues_elem.data, d->cues_elem.size);
  // A borrowed pointer into the reader, valid until smkvd_delete. smkvd_fill_tags must have run
  // before, as it sets the flag tested here.
  info->tags = d->tags_filled ? &d->tags : nullptr;
}

// Also releases a reader whose creation failed halfway. The object starts zeroed, so pointers
// never filled are null and free ignores them.
void free_object(smkvd *d) {
  for (int i = 0; i < SMKVD_MAX_TRACKS; ++i) smkvds_close(&d->slots[i]);
  for (smkvd_track &t : d->tracks) free(t.codec_private);
  free(d->cues);
  stags_free_texts(&d->tags);
  d->tag = 0;
  d->self = nullptr;
  free(d);
}

const smkvd_track *track_of(smkvd *d, int i) {
  if (!ok(d) || i < 0 || i >= d->track_count) return nullptr;
  return &d->tracks[i];
}

int set_text(stags_text *t, const char *s) {
  // The length is bounded by the size of the text fields, so a field filled to its end without a
  // terminator is not read past. Empty text counts as success and leaves the target alone.
  size_t n = strnlen(s, kInfoText);
  if (n == 0) return 0;
  return stags_set_text(t, STAGS_UTF8, reinterpret_cast<const uint8_t *>(s), n) < 0 ? -1 : 0;
}
}  // namespace

// Info is applied first and the SimpleTags after it, so a TITLE tag is set on the same field later
// than Info's title. A text that can't be stored ends the filling; what was set up to then stays.
void smkvd_fill_tags(smkvd *d) {
  stags &g = d->tags;
  if (d->info_seen) {
    if (d->info.title[0] != 0) {
      if (set_text(&g.title, d->info.title) != 0) return;
      d->tags_filled = 1;
    }
    if (d->info.date_utc != 0) {
      // The date counts nanoseconds from the start of 2001, and the divisor is 365 days. 730 days
      // give 2 + 2001 = 2003. The signed cast makes earlier dates count backwards.
      g.year = static_cast<int32_t>(
          static_cast<int64_t>(d->info.date_utc) / int64_t{31536000000000000} + 2001);
      d->tags_filled = 1;
    }
  }
  if (!d->tags_seen) return;
  d->tags_filled = 1;
  struct route {
    const char *name;
    // A pointer to member lets one loop fill different fields. ARTIST and BAND share a field, and
    // are applied in the order in which the file's tags were kept.
    stags_text stags::*field;
  };
  static const route kRoutes[] = {{"TITLE", &stags::title},      {"ARTIST", &stags::artist},
                                  {"BAND", &stags::artist},      {"ALBUM", &stags::album},
                                  {"GENRE", &stags::genre},      {"COMMENT", &stags::genre},
                                  {"DESCRIPTION", &stags::genre}};
  for (int i = 0; i < d->simpletag_count; ++i) {
    const smkvd_simpletag &st = d->simpletags[i];
    if (st.string[0] == 0) continue;
    for (const route &r : kRoutes) {
      if (strcmp(st.name, r.name) != 0) continue;
      if (set_text(&(g.*r.field), st.string) != 0) return;
      break;
    }
  }
}

extern "C" {

// Returns a reader that smkvd_delete must release, or null with the reason in err. Both info and
// err may be null.
smkvd *smkvd_create(const mfal_ops *ops, const void *, smkvd_info *info, int *err) {
  int code = 0;
  smkvd *d = nullptr;
  void *h = ops != nullptr && ops->open != nullptr ? ops->open(ops, 0) : nullptr;
  if (h == nullptr) {
    code = SMKVD_ERR_OPEN;
  } else {
    ops->close(h);  // it only proves that the source opens
    d = static_cast<smkvd *>(calloc(1, sizeof(smkvd)));
    if (d == nullptr) {
      code = SMKVD_ERR_MEMORY;
    } else {
      d->tag = SMKVD_TAG;
      d->self = d;
      d->ops = *ops;
      // The Matroska default, set before parsing so that a scale found in the file can replace it.
      d->info.timecode_scale = 1000000;
      if (smkvd_header_parse(d) != 0) {
        code = SMKVD_ERR_HEADER;
      } else if (d->track_count == 0) {
        code = SMKVD_ERR_NOTOPEN;
      }
    }
  }
  if (code != 0) {
    if (d != nullptr) free_object(d);
    if (err != nullptr) *err = code;
    return nullptr;
  }
  // The order matters: fill_info reads the tags flag that smkvd_fill_tags sets.
  set_slots(d);
  smkvd_fill_tags(d);
  if (info != nullptr) fill_info(d, info);
  if (err != nullptr) *err = 0;
  return d;
}

void smkvd_delete(smkvd *d) {
  if (!ok(d)) return;
  free_object(d);
}

int smkvd_get_info_vid(smkvd *d, int i, smkvd_info_vid *out) {
  const smkvd_track *t = track_of(d, i);
  if (t == nullptr || out == nullptr) return SMKVD_ERR_HANDLE;
  *out = smkvd_info_vid{};
  out->track = i;
  out->codec = d->slots[i].code;
  // One and a half bytes per pixel, the size of a 4:2:0 picture: 640 x 480 gives 460800.
  out->max_frame = static_cast<int32_t>((t->width * t->height * 3u) >> 1);
  out->width = static_cast<int32_t>(t->width);
  out->height = static_cast<int32_t>(t->height);
  out->seek = d->cues_present ? 1 : 0;
  if (t->default_duration != 0) {
    int64_t ns = ticks_ns(d->info.timecode_scale, d->info.duration);
    out->frame_count = static_cast<int32_t>(static_cast<uint32_t>(ns / t->default_duration));
    // Whole frames per second, rounded down: 40000000 ns gives 25, 41708333 ns gives 23. Without a
    // default duration both this and frame_count stay 0.
    out->fps = static_cast<int32_t>(1000000000u / t->default_duration);
  }
  out->media_type = scmn_fcc2mt_vid(out->codec);
  return 0;
}

int smkvd_get_info_aud(smkvd *d, int i, smkvd_info_aud *out) {
  const smkvd_track *t = track_of(d, i);
  if (t == nullptr || out == nullptr) return SMKVD_ERR_HANDLE;
  *out = smkvd_info_aud{};
  out->track = i;
  out->codec = d->slots[i].code;
  out->sample_rate = t->sampling_frequency;
  // A track that states no bit depth is reported as 16 bits.
  out->bits = t->bit_depth != 0 ? static_cast<int32_t>(t->bit_depth) : 16;
  out->channels = static_cast<int32_t>(t->channels);
  out->seek = d->cues_present ? 1 : 0;
  out->media_type = scmn_fcc2mt_aud(out->codec);
  return 0;
}

int smkvd_get_info_sub(smkvd *, int, void *) {
  return SMKVD_ERR_UNSUPPORTED;
}
}
