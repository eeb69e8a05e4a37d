// Ogg streams: one logical stream's packets read through a handle of its
// own from its page state, and seeks by time (an estimate from the data
// size, resynchronised, then a page walk) or to the next key page.
#include <string.h>

#include "audio_tags.h"
#include "mem.h"
#include "ogg_internal.h"
#include "sthmb/sthmb_reader.h"
#include "sthmb/sthmb_tag.h"

namespace {
// Each stream owns a handle and its own copies of the tags and config, so it reads independently
// of the reader it was opened from. Packets come from the page state in s->page: its cursor picks
// the next segment, and once the page is used up, next_position is where the search for the
// following page begins. Seeks work by replacing that page state, and the next read continues from
// it. sh.data_end bounds every page search and can shrink while packets are read.
constexpr int kScanBuffer = 4096;

bool ok(const soggds *s) {
  return sthmb_tag_ok(s, SOGGDS_TAG);
}

// Also unwinds a half-built stream for soggds_open: the zeroed allocation leaves the config and
// handle null until they are set.
void free_stream(soggds *s) {
  sthmb_free(s->sh.config);
  sreader_free_tags(&s->sh.tags);
  if (s->h != nullptr) s->ops.close(s->h);
  memset(s, 0, sizeof *s);
  sthmb_free(s);
}

// First page of the stream at or after p whose granule passes the codec's
// check.
bool stream_page_from(soggds *s, const soggd_page &p, soggd_page *out) {
  // The search starts at p itself, which may belong to another logical stream; soggd_page_next
  // skips pages with a different serial.
  int64_t from = p.position;
  const int64_t end = s->sh.data_end;
  while (soggd_page_next(&s->ops, s->h, &from, s->sh.serial, 0, &end, out) == 0) {
    if (soggd_stream_page(&s->sh, out)) return true;
    from = out->next_position;
  }
  return false;
}

int seek_time(soggds *s, int64_t target, int64_t *time_out) {
  const soggd_sh &sh = s->sh;
  if (target < 0 || target > sh.duration || sh.duration <= 0 || sh.data_size <= 0) {
    return SOGGD_ERR_FORMAT;
  }
  auto *buf = static_cast<uint8_t *>(sthmb_malloc(kScanBuffer));
  if (buf == nullptr) return SOGGD_ERR_FORMAT;
  // At least 1, so that each failed round moves the estimate down even when there are fewer than 8
  // data bytes.
  int64_t step = sh.data_size / 8 > 0 ? sh.data_size / 8 : 1;
  // With data_size 8000, duration 100 and target 50, the first estimate lies 4000 bytes past
  // first_page and the step is 1000.
  int64_t estimate = sh.first_page + soggd_muldiv(static_cast<uint64_t>(sh.data_size),
                                                  static_cast<uint64_t>(target),
                                                  static_cast<uint64_t>(sh.duration));
  soggd_page found;
  int rc = SOGGD_ERR_FORMAT;
  for (;;) {
    soggd_page near;
    int64_t window = estimate;
    if (soggd_resync_from(&s->ops, s->h, estimate, sh.data_end, step, &near, buf, kScanBuffer,
                          &window) != 0) {
      break;
    }
    // The page must lie strictly before the target, because the crawl below starts from it. A page
    // at or past the target sends the search further back.
    if (stream_page_from(s, near, &found) && soggd_time_of(&sh, found.granule) < target) {
      rc = 0;
      break;
    }
    // The windows between the one that found the page and the estimate hold
    // no page: the next estimate starts below them.
    estimate = (window < estimate ? window : estimate) - step;
  }
  sthmb_free(buf);
  if (rc != 0) return rc;
  soggd_crawl c;
  int64_t at = found.position;
  if (s->ops.seek(s->h, &at) != 0 || soggd_crawl_init_seek(&c, &found, &target, s) != 0 ||
      soggd_crawl_seek(&c, &s->page) != 0) {
    return SOGGD_ERR_FORMAT;
  }
  if (!soggd_skip_continued(&s->page)) return SOGGD_ERR_FORMAT;
  *time_out = c.result;
  return 0;
}
}  // namespace

extern "C" {

// A bad reader handle or index returns null without writing err; later failures store a code
// there.
soggds *soggds_open(soggd *d, int i, int *err) {
  if (!sthmb_tag_ok(d, SOGGD_TAG) || i < 0 || i >= d->stream_count) return nullptr;
  int code = 0;
  auto *s = static_cast<soggds *>(sthmb_calloc(sizeof(soggds)));
  if (s == nullptr) {
    code = SOGGD_ERR_MEMORY;
  } else {
    s->owner = d;
    s->ops = d->ops;
    s->h = s->ops.open(&s->ops, SREADER_STREAM_MODE);
    const soggd_sh &src = d->streams[i];
    if (s->h == nullptr) {
      code = SOGGD_ERR_IO;
    } else {
      s->sh = src;
      // The struct copy brought over the reader's own config pointer. It is cleared before
      // anything can fail, or free_stream would release memory that d still uses.
      s->sh.config = nullptr;
      s->sh.config_len = 0;
      if (soggd_tag_copy(&s->sh.tags, &src.tags) != 0) {
        s->sh.tags = stags{};
        code = SOGGD_ERR_MEMORY;
      } else if (src.config_len > 0 && src.config != nullptr) {
        s->sh.config = static_cast<uint8_t *>(sthmb_malloc(static_cast<size_t>(src.config_len)));
        if (s->sh.config == nullptr) {
          code = SOGGD_ERR_MEMORY;
        } else {
          memcpy(s->sh.config, src.config, static_cast<size_t>(src.config_len));
          s->sh.config_len = src.config_len;
        }
      }
    }
    int64_t first = src.first_page;
    if (code == 0 && s->ops.seek(s->h, &first) != 0) code = SOGGD_ERR_IO;
  }
  if (code != 0) {
    if (s != nullptr) free_stream(s);
    if (err != nullptr) *err = code;
    return nullptr;
  }
  // Opening writes back to the owner: its duration grows to that of the longest stream opened so
  // far.
  if (s->sh.duration > d->info.duration) d->info.duration = s->sh.duration;
  // The tag is set last, so ok() accepts only a fully built stream.
  sthmb_tag_set(s, SOGGDS_TAG, s);
  if (err != nullptr) *err = 0;
  return s;
}

void soggds_close(soggds *s) {
  if (!ok(s)) return;
  free_stream(s);
}

int soggds_get_info_vid(soggds *s, soggd_info_vid *out) {
  if (!ok(s) || out == nullptr) return SOGGD_ERR_HANDLE;
  // Copies the leading bytes of soggd_sh, so the info struct's layout must stay identical to the
  // start of that struct.
  memcpy(out, &s->sh, sizeof *out);
  return 0;
}

int soggds_get_info_aud(soggds *s, soggd_info_aud *out) {
  if (!ok(s) || out == nullptr) return SOGGD_ERR_HANDLE;
  memcpy(out, &s->sh, sizeof *out);
  return 0;
}

int soggds_get_format(soggds *s, void *buf, int *len) {
  if (!ok(s)) return SOGGD_ERR_HANDLE;
  return soggd_format_of(&s->sh, buf, len);
}

int soggds_get_frm(soggds *s, void *buf, int bufsize, int *size, int64_t *t_start, int64_t *t_end) {
  if (!ok(s)) return SOGGD_ERR_HANDLE;
  // The packet is read on a copy of the page state, kept only once it was
  // delivered: a size query or a buffer too small leaves it unread.
  soggd_page work = s->page;
  int64_t end = s->sh.data_end;
  int n = 0;
  int64_t g0 = -1, g1 = -1;
  int rc = soggds_get_pkt(&s->ops, s->h, &end, s->sh.serial, &work, buf, &n, bufsize, &g0, &g1);
  if (size != nullptr && (rc == 0 || rc == SOGGD_ERR_BUFFER)) *size = n;
  // A null buf ends here with the size reported and nothing committed, so the next call with a
  // buffer gets the same packet.
  if (buf == nullptr || (rc != 0 && rc != SOGGD_END)) return rc;
  s->page = work;
  // When a page carries the last-page flag, soggds_get_pkt lowers end to that page's end. Keeping
  // it stops later reads there, even if more pages follow.
  s->sh.data_end = end;
  if (rc == 0) {
    // A packet spanning pages with granules 100 and 200 starts at the time of 100 and ends at the
    // time of 200.
    if (t_start != nullptr) *t_start = soggd_time_of(&s->sh, g0);
    if (t_end != nullptr) *t_end = soggd_time_of(&s->sh, g1);
  }
  return rc;
}

int soggds_seek(soggds *s, const int64_t *time_in, int64_t *time_out, int mode) {
  if (!ok(s) || mode < 0 || mode > SREADER_SEEK_PREV || time_in == nullptr) {
    return SOGGD_ERR_HANDLE;
  }
  s->page.valid = 0;
  if (mode == SREADER_SEEK_PREV) return SOGGD_ERR_HANDLE;
  int64_t reached = 0;
  if (mode == SREADER_SEEK_NEXT) {
    soggd_crawl c;
    soggd_page from = s->page;
    soggd_crawl_init_keyfrm(&c, &from, s, 1);
    soggd_page key;
    if (soggd_crawl_keyfrm(&c, &key) != 0 || !soggd_skip_continued(&key)) return SOGGD_END;
    s->page = key;
    reached = c.result;
  } else if (*time_in == 0) {
    int64_t first = s->sh.first_page;
    if (s->ops.seek(s->h, &first) != 0) return SOGGD_ERR_IO;
    // An empty page with only next_position set makes the next soggds_get_pkt look up the first
    // page itself.
    s->page = soggd_page{};
    s->page.next_position = first;
  } else {
    int rc = seek_time(s, *time_in, &reached);
    if (rc != 0) return rc;
  }
  if (time_out != nullptr) *time_out = reached;
  return 0;
}
}
