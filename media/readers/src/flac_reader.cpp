// FLAC reader: create (metadata, first frame, the duration from the total
// samples or the last frame, byte rate, index and probe step), delete and
// the info and configuration getters.
#include <string.h>

#include "audio_reader.h"
#include "flac_internal.h"

namespace {
// Builds a FLAC reader in a fixed order and gives out its results. Metadata comes first, since the
// frame search needs the ring size and the sample rate from it; then the first frame fixes the
// origin of all audio offsets. Duration, byte rate, index limit and probe step follow from these.
// The getters copy finished values and refuse a handle without the right tag.
bool ok(const sflacfd *d) {
  return sthmb_tag_ok(d, SFLACFD_TAG);
}

// The last position of the file's tail that starts a frame, searched from
// the last byte back, no earlier than the first frame.
int last_frame_duration(sflacfd *d, int64_t *duration) {
  fal *f = &d->b.io;
  // The last frame is at most max_frame bytes long, so its header lies in this tail. The backward
  // search meets it first, and its number plus one is the frame count: number 99 with blocks of
  // 4096 means 409600 samples.
  int64_t from = d->file_size - d->info.max_frame;
  if (from < d->first_pos) from = d->first_pos;
  fal_setpos(f, &from);
  int32_t avail = fal_bytes_peek(f);
  sflacfd_frame fr;
  for (int32_t k = avail - 1; k >= 0; --k) {
    if (sflacfd_header_at(f, k, avail, &fr)) {
      uint64_t frames = fr.number + 1;
      *duration =
          sreader_muldiv(static_cast<int64_t>(frames * static_cast<uint64_t>(d->info.min_block)),
                         10000000, d->info.sample_rate);
      return 0;
    }
  }
  return SFLACFD_ERR_FORMAT;
}

int build(sflacfd *d, const int64_t *hint) {
  fal *f = &d->b.io;
  fal_getsize(f, &d->file_size);
  int rc = sflacfd_read_metadata(d);
  if (rc != 0) return rc;
  sflacfd_info &in = d->info;
  sflacfd_frame fr;
  if (sflacfd_seek_frm(d, &fr) != 0) return SFLACFD_ERR_FORMAT;
  fal_getpos(f, &d->first_pos);
  in.duration = hint != nullptr ? *hint : 0;
  // A nonzero hint wins, then the stream's own sample count, and the tail search is the last
  // resort.
  if (in.duration == 0 && in.total_samples != 0) {
    in.duration = sreader_muldiv(in.total_samples, 10000000, in.sample_rate);
  } else if (in.duration == 0) {
    rc = last_frame_duration(d, &in.duration);
    if (rc != 0) return rc;
    // The tail search moved the position, and reading has to start at the first frame.
    fal_setpos(f, &d->first_pos);
  }
  int64_t audio = d->file_size - d->first_pos;
  if (in.duration > 0) {
    int64_t rate = sreader_muldiv(audio, 10000000, in.duration);
    in.byte_rate = rate > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rate);
  }
  if (d->has_seektable) {
    // A limit beyond the duration makes seeks within the stream use the table instead of probing.
    d->b.index.next_time =
        in.duration > INT64_MAX - SIDX_STEP ? INT64_MAX : in.duration + SIDX_STEP;
  } else {
    if (sidx_init(&d->b.index) != 0) return SFLACFD_ERR_MEMORY;
    d->b.index.next_time = SIDX_STEP;
  }
  // Average bytes per index step. The + 1 avoids a division by zero for short streams, so ten
  // steps of audio are divided by 11; the minimum of 1 keeps probing moving forward.
  int64_t step = audio / (in.duration / SIDX_STEP + 1);
  d->probe_step = step < 1 ? 1 : step;
  in.seek = 1;
  in.format = 0xF1AC;
  // Points into the reader itself, so it is valid only while d exists.
  in.tags = d->b.has_tags ? &d->b.tags : nullptr;
  return 0;
}

void free_config(sflacfd *d) {
  sthmb_free(d->config);
}
}  // namespace

extern "C" {

sflacfd *sflacfd_create(const mfal_ops *ops, const int64_t *duration_hint, sflacfd_info *info,
                        int *err) {
  sflacfd *d = sreader_new<sflacfd>(
      ops, info, err, SFLACFD_TAG, SFLACFD_ERR_MEMORY, sflacf_fal_create, 4096,
      [duration_hint](sflacfd *r) { return build(r, duration_hint); }, free_config);
  if (d != nullptr && info != nullptr) *info = d->info;
  return d;
}

void sflacfd_delete(sflacfd *d) {
  if (!ok(d)) return;
  sreader_release(d, free_config);
}

int sflacfd_get_info(sflacfd *d, sflacfd_info *out) {
  if (!ok(d) || out == nullptr) return SFLACFD_ERR_HANDLE;
  *out = d->info;
  return 0;
}

// A null buf asks for the length alone; otherwise buf must have room for SFLACFD_FMT_LEN bytes.
int sflacfd_get_fmt(sflacfd *d, void *buf, int *len) {
  if (!ok(d) || len == nullptr) return SFLACFD_ERR_HANDLE;
  *len = SFLACFD_FMT_LEN;
  if (buf != nullptr) memcpy(buf, d->config, SFLACFD_FMT_LEN);
  return 0;
}
}
