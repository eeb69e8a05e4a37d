// Ogg demuxer: the scan of the first pages for at most one audio and one
// video stream, their header readers, durations from the last granule
// positions (a walk backward from the end in 4096-byte windows), the merged
// tags, and the getters of the demuxer and of its streams' records.
#include <stddef.h>
#include <string.h>

#include "audio_tags.h"
#include "mem.h"
#include "ogg_internal.h"
#include "sthmb/sthmb_tag.h"

namespace {
bool ok(const soggd *d) {
  return sthmb_tag_ok(d, SOGGD_TAG);
}

bool is_audio(int mt) {
  return mt >= 300 && mt <= 499;
}

void free_object(soggd *d) {
  for (soggd_sh &sh : d->streams) {
    sthmb_free(sh.config);
    sreader_free_tags(&sh.tags);
  }
  sreader_free_tags(&d->tags);
  d->tag = 0;
  d->self = nullptr;
  sthmb_free(d);
}

bool serial_met(soggd *d, uint32_t serial) {
  for (int i = 0; i < d->serial_count; ++i) {
    if (d->serials[i] == serial) return true;
  }
  if (d->serial_count < SOGGD_MAX_SERIALS) d->serials[d->serial_count++] = serial;
  return false;
}

// One page of the scan: a new logical stream of a known codec is taken
// while there is room for its kind. 0, or the create code.
int examine(soggd *d, const mfal_ops *ops, void *h, const soggd_page &page, uint8_t **buf) {
  if (page.segments == 0 || serial_met(d, page.serial)) return 0;
  if (*buf == nullptr) {
    *buf = static_cast<uint8_t *>(sthmb_malloc(SOGGD_PKT_BUF));
    if (*buf == nullptr) return SOGGD_ERR_MEMORY;
  }
  int first = page.lacing[0];
  if (first > 0 && ops->read(h, *buf, first) != first) return SOGGD_ERR_FORMAT;
  const soggd_codec *row = soggd_codec_find(*buf, first);
  if (row == nullptr || d->stream_count >= SOGGD_MAX_STREAMS) return 0;
  bool audio = is_audio(row->media_type);
  if ((audio && d->audio_count > 0) || (!audio && d->video_count > 0)) return 0;
  soggd_sh &sh = d->streams[d->stream_count];
  sh = soggd_sh{};
  sh.first_page = page.position;
  sh.data_end = d->file_size;
  sh.data_size = d->file_size - page.position;
  sh.serial = page.serial;
  sh.codec = row;
  soggd_page at = page;
  if (row->init(*buf, first, SOGGD_PKT_BUF, &sh, row, ops, h, &at) != 0) {
    sthmb_free(sh.config);
    sreader_free_tags(&sh.tags);
    sh = soggd_sh{};
    return 0;
  }
  sh.index = d->stream_count++;
  sh.media_type2 = sh.media_type;
  if (audio) {
    ++d->audio_count;
  } else {
    ++d->video_count;
  }
  return 0;
}

void scan(soggd *d, const mfal_ops *ops, void *h, uint8_t **buf, int *code) {
  int64_t pos = 0;
  for (int n = 0; n < SOGGD_SCAN_PAGES; ++n) {
    soggd_page page;
    if (ops->seek(h, &pos) != 0 || soggd_pageh_read(ops, h, &page) != 0) return;
    *code = examine(d, ops, h, page, buf);
    if (*code != 0) return;
    pos = page.next_position;
  }
}

soggd_sh *stream_of(soggd *d, uint32_t serial) {
  for (int i = 0; i < d->stream_count; ++i) {
    if (d->streams[i].serial == serial) return &d->streams[i];
  }
  return nullptr;
}

bool durations_missing(const soggd *d) {
  for (int i = 0; i < d->stream_count; ++i) {
    if (d->streams[i].duration <= 0) return true;
  }
  return false;
}

// Pages from the found one while they start inside the window (a page
// that runs past the window's end belongs to no later window) and end inside
// the file; each stream's duration is the largest granule time met. 0, or -6
// when a seek fails.
int walk_window(soggd *d, const mfal_ops *ops, void *h, soggd_page page, int64_t window_end) {
  for (;;) {
    if (page.position >= window_end || page.next_position > d->file_size) return 0;
    soggd_sh *sh = stream_of(d, page.serial);
    if (sh != nullptr && page.granule >= 0) {
      int64_t t = soggd_time_of(sh, page.granule);
      if (t > sh->duration) {
        sh->duration = t;
        sh->data_end = page.next_position;
        sh->data_size = sh->data_end - sh->first_page;
      }
    }
    int64_t next = page.next_position;
    if (ops->seek(h, &next) != 0) return SOGGD_ERR_IO;
    if (soggd_pageh_read(ops, h, &page) != 0) return 0;
  }
}

// The walk backward from the end, window by window. Each resynchronisation
// that had to go further back leaves the next window where its own search
// stopped, so no byte is scanned twice; the last window starts at 0.
int durations(soggd *d, const mfal_ops *ops, void *h, uint8_t *buf) {
  int64_t end = d->file_size;
  while (end > 0 && durations_missing(d)) {
    int64_t start = end > SOGGD_WINDOW ? end - SOGGD_WINDOW : 0;
    soggd_page page;
    int64_t reached = start;
    if (soggd_resync_from(ops, h, start, end, SOGGD_WINDOW, &page, buf, SOGGD_PKT_BUF, &reached) ==
        0) {
      int rc = walk_window(d, ops, h, page, end);
      if (rc != 0) return rc;
    }
    end = reached < start ? reached : start;
  }
  return 0;
}

void fill_info(soggd *d, soggd_info *info) {
  *info = soggd_info{};
  info->stream_count = d->stream_count;
  info->audio_count = d->audio_count;
  info->video_count = d->video_count;
  for (int i = 0; i < d->stream_count; ++i) {
    info->media_type[i] = d->streams[i].media_type;
    if (d->streams[i].duration > info->duration) info->duration = d->streams[i].duration;
  }
  info->seek = 1;
  info->tags = &d->tags;
}

static_assert(offsetof(soggd_sh, frame_rate) == sizeof(soggd_info_vid) - 4,
              "the records are the first words of the stream record");

const soggd_sh *sh_of(soggd *d, int i) {
  if (!ok(d) || i < 0 || i >= d->stream_count) return nullptr;
  return &d->streams[i];
}
}  // namespace

int soggd_format_of(const soggd_sh *sh, void *buf, int *len) {
  if ((sh->config != nullptr) != (sh->config_len > 0)) return SOGGD_ERR_FORMAT;
  if (len != nullptr) *len = sh->config_len;
  if (buf != nullptr && sh->config_len > 0) {
    memcpy(buf, sh->config, static_cast<size_t>(sh->config_len));
  }
  return 0;
}

extern "C" {

soggd *soggd_create(const mfal_ops *ops, const int64_t *duration, soggd_info *info, int *err) {
  if (info != nullptr) *info = soggd_info{};
  int code = 0;
  soggd *d = nullptr;
  uint8_t *buf = nullptr;
  void *h = ops != nullptr && ops->open != nullptr ? ops->open(ops, 0) : nullptr;
  int64_t pos = 0;
  if (h == nullptr) {
    code = SOGGD_ERR_IO;
  } else if ((d = static_cast<soggd *>(sthmb_calloc(sizeof(soggd)))) == nullptr) {
    code = SOGGD_ERR_MEMORY;
  } else if (ops->size(h, &d->file_size) != 0 || ops->tell(h, &pos) != 0) {
    code = SOGGD_ERR_IO;
  } else {
    d->given_duration = duration != nullptr ? *duration : 0;
    scan(d, ops, h, &buf, &code);
  }
  if (code == 0 && d->given_duration > 0) {
    for (int i = 0; i < d->stream_count; ++i) {
      soggd_sh &sh = d->streams[i];
      sh.duration = d->given_duration;
      sh.data_end = d->file_size;
      sh.data_size = d->file_size - sh.first_page;
    }
  } else if (code == 0) {
    code = durations(d, ops, h, buf);
  }
  if (code == 0 && d->stream_count == 0) code = SOGGD_ERR_FORMAT;
  for (int i = 0; code == 0 && i < d->stream_count; ++i) {
    if (soggd_tag_merge(&d->tags, &d->streams[i].tags) != 0) code = SOGGD_ERR_MEMORY;
  }
  sthmb_free(buf);
  if (h != nullptr) ops->close(h);
  if (code != 0) {
    if (d != nullptr) free_object(d);
    if (err != nullptr) *err = code;
    return nullptr;
  }
  fill_info(d, &d->info);
  if (info != nullptr) *info = d->info;
  d->ops = *ops;
  sthmb_tag_set(d, SOGGD_TAG, d);
  if (err != nullptr) *err = 0;
  return d;
}

void soggd_delete(soggd *d) {
  if (!ok(d)) return;
  free_object(d);
}

int soggd_get_info(soggd *d, soggd_info *out) {
  if (!ok(d) || out == nullptr) return SOGGD_ERR_HANDLE;
  *out = d->info;
  return 0;
}

int soggd_get_info_vid(soggd *d, int i, soggd_info_vid *out) {
  const soggd_sh *sh = sh_of(d, i);
  if (sh == nullptr || out == nullptr) return SOGGD_ERR_HANDLE;
  memcpy(out, sh, sizeof *out);
  return 0;
}

int soggd_get_info_aud(soggd *d, int i, soggd_info_aud *out) {
  const soggd_sh *sh = sh_of(d, i);
  if (sh == nullptr || out == nullptr) return SOGGD_ERR_HANDLE;
  memcpy(out, sh, sizeof *out);
  return 0;
}

int soggd_get_format(soggd *d, int i, void *buf, int *len) {
  const soggd_sh *sh = sh_of(d, i);
  if (sh == nullptr) return SOGGD_ERR_HANDLE;
  return soggd_format_of(sh, buf, len);
}
}
