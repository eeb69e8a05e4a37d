// MP4 reader create, delete and the track getters.
#include <stdlib.h>
#include <string.h>

#include "mp4_internal.h"
#include "sreaders/stags_fill.h"
#include "sthmb/sthmb_tag.h"

namespace {
bool ok(const smp4fd *d) {
  return sthmb_tag_ok(d, SMP4FD_TAG);
}

// Regions past the sixteenth are dropped without an error.
void add_region(smp4fd_info *info, int32_t kind, int64_t start, int64_t size) {
  if (info->region_count >= 16) return;
  info->regions[info->region_count++] = sfile_region{kind, 0, start, size};
}

// Also serves a half-built reader, as calloc leaves null pointers and a track count of 0.
// `pending` is a heap record of its own and is freed, while the tracks are part of the object and
// only have their contents released.
void free_object(smp4fd *d) {
  if (d->pending != nullptr) {
    mp4_sh_deinit(d->pending);
    free(d->pending);
  }
  for (int i = 0; i < d->track_count; ++i) mp4_sh_deinit(&d->tracks[i]);
  stags_free_texts(&d->tags);
  free(d->udta);
  d->tag = 0;
  d->self = nullptr;
  free(d);
}
}  // namespace

extern "C" {

// The handle opened here serves parsing only and is closed on success and failure alike. The
// reader keeps its own copy of *ops.
smp4fd *smp4fd_create(const mfal_ops *ops, const void *, smp4fd_info *info, int *err) {
  int code = 0;
  smp4fd *d = nullptr;
  void *h = ops != nullptr && ops->open != nullptr ? ops->open(ops, 0) : nullptr;
  if (h == nullptr) {
    code = SMP4FD_ERR_OPEN;
  } else if ((d = static_cast<smp4fd *>(calloc(1, sizeof(smp4fd)))) == nullptr) {
    code = SMP4FD_ERR_MEMORY;
  } else {
    d->tag = SMP4FD_TAG;
    d->self = d;
    d->ops = *ops;
    d->movie_timescale = 1;
    // mp4_parse reports success as 1, so 0 is a failure here too.
    if (mp4_parse(d, h) != 1) code = SMP4FD_ERR_PARSE;
  }
  if (code != 0) {
    if (d != nullptr) free_object(d);
    if (h != nullptr) ops->close(h);
    if (err != nullptr) *err = code;
    return nullptr;
  }
  mp4_sh_commit(d);
  d->seek = 1;
  // A local record stands in for a null info, so the code below can fill `out` without null tests.
  smp4fd_info local{};
  smp4fd_info *out = info != nullptr ? info : &local;
  *out = smp4fd_info{};
  out->track_count = d->track_count;
  out->video_count = d->video_count;
  out->audio_count = d->audio_count;
  mp4_get_tags(d);
  // The pointer leads into the reader itself, so it must not be used after smp4fd_delete.
  out->tags = d->udta_seen ? &d->tags : nullptr;
  int64_t longest = 0;
  for (int i = 0; i < d->track_count; ++i) {
    smp4fd_sh *t = &d->tracks[i];
    mp4_sh_derive(d, t);
    out->kind[i] = t->handler == MP4_FCC('v', 'i', 'd', 'e') ? 2 : 1;
    out->codec[i] = t->codec;
    if (t->duration > longest) longest = t->duration;
  }
  // The longest track sets the duration; the movie's own value is used only when no track has a
  // positive one. The result goes back into the tracks: durations 90 and 100 both become 100.
  int64_t dur = longest > 0 ? longest : d->movie_duration;
  out->duration = dur;
  d->movie_duration = dur;
  for (int i = 0; i < d->track_count; ++i) d->tracks[i].duration = dur;
  for (int i = 0; i < d->track_count; ++i) {
    const smp4fd_sh *t = &d->tracks[i];
    if (t->stbl_start > 0 && t->stbl_size > 0) add_region(out, 2, t->stbl_start, t->stbl_size);
  }
  if (d->mdat_start > 0 && d->mdat_size > 0) add_region(out, 0, d->mdat_start, d->mdat_size);
  out->seek = d->seek;
  ops->close(h);
  if (err != nullptr) *err = 0;
  return d;
}

void smp4fd_delete(smp4fd *d) {
  if (!ok(d)) return;
  free_object(d);
}

int smp4fd_get_info_vid(smp4fd *d, int i, smp4fd_info_vid *out) {
  if (!ok(d) || out == nullptr || i < 0 || i >= d->track_count) return SMP4FD_ERR_HANDLE;
  *out = d->tracks[i].vid;
  return 0;
}

int smp4fd_get_info_aud(smp4fd *d, int i, smp4fd_info_aud *out) {
  if (!ok(d) || out == nullptr || i < 0 || i >= d->track_count) return SMP4FD_ERR_HANDLE;
  *out = d->tracks[i].aud;
  return 0;
}

// The buffer's capacity is not passed in: *len is output only. Call first with a null buf to learn
// the length, then with a buffer of at least that many bytes.
int smp4fd_get_format(smp4fd *d, int i, void *buf, int *len) {
  if (!ok(d) || len == nullptr || i < 0 || i >= d->track_count) return SMP4FD_ERR_HANDLE;
  const smp4fd_sh *t = &d->tracks[i];
  *len = t->config != nullptr ? t->config_len : 0;
  if (buf != nullptr && *len > 0) memcpy(buf, t->config, static_cast<size_t>(*len));
  return 0;
}

// Takes the same two calls as smp4fd_get_format; without user data *len is 0 and nothing is
// copied.
int smp4fd_get_udta(smp4fd *d, void *buf, int *len) {
  if (!ok(d) || len == nullptr) return SMP4FD_ERR_HANDLE;
  *len = d->udta != nullptr ? d->udta_len : 0;
  if (buf != nullptr && *len > 0) memcpy(buf, d->udta, static_cast<size_t>(*len));
  return 0;
}
}
