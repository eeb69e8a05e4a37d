// FLV demuxer: the file header, the onMetaData message, the stream-header
// pass of the audio and the video stream, and the duration (given, from the
// metadata, or the time of the last tag found by scanning back from the end),
// with the info getters.
#include <stdlib.h>
#include <string.h>

#include "flv_internal.h"
#include "sreaders/fal.h"
#include "sthmb/sthmb_tag.h"

namespace {
// Distance in bytes by which the backward scan for a starting tag moves toward the front of the
// file.
constexpr int64_t kWindow = 10240;

bool ok(const sflvd *d) {
  return sthmb_tag_ok(d, SFLVD_TAG);
}

// Relies on the struct coming from calloc: a stream slot that was not reached still has a null
// config, which free accepts. The tag is not cleared here, so sflvd_delete does that first.
void release(sflvd *d) {
  for (sflvd_sh &sh : d->sh) free(sh.config);
  sflvd_metadata_deinit(&d->md);
  free(d);
}

// The tag the duration walk starts from: the first one the backward window
// scan finds, else the tag at the data start.
bool last_window_tag(sflvd *d, const mfal_ops *ops, void *h, uint8_t *buf, sflvd_tag *out) {
  int64_t size = d->file_size;
  int64_t end = size;
  // With a size of 25000 the windows begin at 14760 and 4520, and the next start of -5720 ends the
  // loop. A file of 10240 bytes or less gets no window and goes straight to the tag at the data
  // start.
  for (int64_t start = size - kWindow; start > 0; start -= kWindow) {
    if (start >= size) start = static_cast<int64_t>(0.9 * static_cast<double>(size));
    if (flv_seek(ops, h, start) != 0) return false;
    int rc = sflvd_tag_resync(ops, h, buf, start, end, out);
    if (rc < 0) return false;
    if (rc == 0) return true;
    // Nothing found here: the next window ends where this one began, so no bytes are scanned
    // twice.
    end = start;
  }
  if (flv_seek(ops, h, d->data_start) != 0 || sflvd_tag_read(ops, h, out) != 0) return false;
  out->found = 1;
  return true;
}

// The time of the last tag, each stream's duration from its own last tag.
int64_t walk_duration(sflvd *d, const mfal_ops *ops, void *h) {
  int64_t pos = 0;
  if (flv_tell(ops, h, &pos) != 0) return 0;
  auto *buf = static_cast<uint8_t *>(malloc(kFlvScanBytes));
  if (buf == nullptr) return 0;
  int64_t duration = 0;
  sflvd_tag start;
  if (last_window_tag(d, ops, h, buf, &start) && flv_seek(ops, h, start.pos) == 0) {
    sflvd_crawl c;
    sflvd_crawl_init_find_duration(&c, ops, h, &start, &start.pos, &d->file_size);
    bool failed = false;
    while (sflvd_crawl_test(&c) == 0) {
      if (sflvd_crawl_step(&c) < 0) {
        failed = true;
        break;
      }
      // The step that reaches the end clears found, so it sets no stream duration.
      // sflvd_crawl_finish then takes the candidate, which is the last tag the walk stepped from.
      if (!c.cur.found) continue;
      for (int i = 0; i < d->stream_count; ++i) {
        if (d->sh[i].tag_type == c.cur.type) d->sh[i].duration = c.cur.time;
      }
    }
    // A failed walk leaves 0, which parse accepts as an unknown duration instead of failing.
    if (!failed && sflvd_crawl_test(&c) == 2 && sflvd_crawl_finish(&c) == 0) duration = c.result;
  }
  free(buf);
  return duration;
}

// The order matters: the flags fill the stream slots, sflvd_sh_init copies the data start and
// sizes set before it, and the duration walk needs both the slots and the file size. An error
// return leaves partial state for sflvd_create to release.
int parse(sflvd *d, const mfal_ops *ops, void *h) {
  uint8_t sig[3], version, head[5];
  if (ops->read(h, sig, 3) != 3) return SFLVD_ERR_HANDLE;
  if (memcmp(sig, "FLV", 3) != 0) return SFLVD_ERR_FORMAT;
  if (ops->read(h, &version, 1) != 1) return SFLVD_ERR_HANDLE;
  if (version != 1) return SFLVD_ERR_FORMAT;
  if (ops->read(h, head, 5) != 5) return SFLVD_ERR_IO;
  // The header's own size is a big-endian field, and 4 more bytes skip the first PreviousTagSize:
  // a size of 9 puts the first tag at 13.
  d->first_tag = int64_t{sreader_be32(head + 1)} + 4;
  // Audio takes slot 0 when present, but a file with video alone has video there, so a slot index
  // does not tell the type.
  if (head[0] & 0x04) d->sh[d->stream_count++].tag_type = SFLVD_TAG_AUDIO;
  if (head[0] & 0x01) d->sh[d->stream_count++].tag_type = SFLVD_TAG_VIDEO;
  d->audio_count = head[0] & 0x04 ? 1 : 0;
  d->video_count = head[0] & 0x01 ? 1 : 0;
  // Neither stream announced: nothing to read, which is a format failure.
  if (d->stream_count == 0) return SFLVD_ERR_FORMAT;
  d->data_start = d->first_tag;
  sflvd_metadata_init(ops, h, &d->first_tag, &d->md, &d->data_start);
  if (ops->size(h, &d->file_size) != 0) return SFLVD_ERR_IO;
  // A file that ends before the data start gets 0, not a negative size.
  d->data_size = d->file_size > d->data_start ? d->file_size - d->data_start : 0;
  d->info.region_count = 1;
  d->info.regions[0] = sfile_region{0, 0, d->data_start, d->data_size};
  for (int i = 0; i < d->stream_count; ++i) {
    uint32_t codec = 0;
    if (sflvd_sh_init(&d->sh[i], ops, h, d, i, &codec) != 0) return SFLVD_ERR_FORMAT;
    d->info.kind[i] = d->sh[i].tag_type;
    d->info.codec[i] = codec;
  }
  if (d->given_duration != 0) {
    d->duration = d->given_duration;
  } else if (d->md.duration > 0) {
    // Seconds become 100 ns units: 12.5 gives 125000000. A value out of range comes back as 0,
    // which leads to the walk below.
    d->duration = flv_meta_int(d->md.duration * 1e7, 0, 9.2e18);
  }
  if (d->duration == 0) d->duration = walk_duration(d, ops, h);
  for (int i = 0; i < d->stream_count; ++i) {
    // Raises a shorter stream to the file's duration; a longer one found by the walk keeps its
    // own.
    if (d->sh[i].duration < d->duration) d->sh[i].duration = d->duration;
  }
  d->info.duration = d->duration;
  d->info.stream_count = d->stream_count;
  d->info.audio_count = d->audio_count;
  d->info.video_count = d->video_count;
  d->info.seek = 1;
  return 0;
}

const sflvd_sh *stream(sflvd *d, int i) {
  if (!ok(d) || i < 0 || i >= d->stream_count) return nullptr;
  return &d->sh[i];
}
}  // namespace

extern "C" {

// The handle opened here serves the parse alone and is closed on success and failure alike. A null
// ops or a failed open reports SFLVD_ERR_IO, and info stays zeroed on failure.
sflvd *sflvd_create(const mfal_ops *ops, const int64_t *duration, sflvd_info *info, int *err) {
  if (info != nullptr) *info = sflvd_info{};
  int rc = SFLVD_ERR_IO;
  void *h = ops != nullptr ? ops->open(ops, 0) : nullptr;
  sflvd *d = nullptr;
  if (h != nullptr) {
    d = static_cast<sflvd *>(calloc(1, sizeof(sflvd)));
    rc = d == nullptr ? SFLVD_ERR_MEMORY : 0;
  }
  if (d != nullptr) {
    d->given_duration = duration != nullptr ? *duration : 0;
    rc = parse(d, ops, h);
  }
  if (h != nullptr) ops->close(h);
  if (rc != 0) {
    if (d != nullptr) release(d);
    if (err != nullptr) *err = rc;
    return nullptr;
  }
  d->ops = *ops;
  // The tag is set after the parse has succeeded, which is why the failure path above calls
  // release directly: sflvd_delete would refuse an untagged struct.
  sthmb_tag_set(d, SFLVD_TAG, d);
  if (info != nullptr) *info = d->info;
  if (err != nullptr) *err = 0;
  return d;
}

void sflvd_delete(sflvd *d) {
  if (!ok(d)) return;
  sthmb_tag_set(d, 0, nullptr);
  release(d);
}

int sflvd_get_info(sflvd *d, sflvd_info *out) {
  if (!ok(d) || out == nullptr) return SFLVD_ERR_HANDLE;
  *out = d->info;
  return 0;
}

int sflvd_get_info_vid(sflvd *d, int i, sflvd_info_vid *out) {
  const sflvd_sh *sh = stream(d, i);
  if (sh == nullptr || out == nullptr) return SFLVD_ERR_HANDLE;
  // Copies the leading bytes of the stream header, so sflvd_info_vid must keep the same layout as
  // the front of sflvd_sh. Reordering fields in one of them breaks this getter.
  memcpy(out, sh, sizeof *out);
  return 0;
}

int sflvd_get_info_aud(sflvd *d, int i, sflvd_info_aud *out) {
  const sflvd_sh *sh = stream(d, i);
  if (sh == nullptr || out == nullptr) return SFLVD_ERR_HANDLE;
  // The same layout rule ties sflvd_info_aud to the front of sflvd_sh.
  memcpy(out, sh, sizeof *out);
  return 0;
}

int sflvd_get_format(sflvd *d, int i, void *buf, int *len) {
  const sflvd_sh *sh = stream(d, i);
  if (sh == nullptr) return SFLVD_ERR_HANDLE;
  return sflvd_sh_format(sh, buf, len);
}
}
