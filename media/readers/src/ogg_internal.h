// Private state of the Ogg reader: the demuxer and stream objects, the page
// walk record and the arithmetic its clocks share.
#ifndef SREADERS_OGG_INTERNAL_H
#define SREADERS_OGG_INTERNAL_H

#include <stdint.h>

#include "sreaders/soggd.h"

struct soggd {
  uint32_t tag;
  soggd *self;
  mfal_ops ops;
  int32_t stream_count;
  int32_t audio_count;
  int32_t video_count;
  int32_t serial_count;
  uint32_t serials[SOGGD_MAX_SERIALS];
  soggd_sh streams[SOGGD_MAX_STREAMS];
  int64_t file_size;
  soggd_info info;
  stags tags;
  int64_t given_duration;
};

struct soggds {
  uint32_t tag;
  soggds *self;
  soggd *owner;
  soggd_sh sh;  // with its own configuration bytes and tags
  void *h;
  mfal_ops ops;
  soggd_page page;
};

// Page walk: steps page by page from a start page until its test is met.
struct soggd_crawl {
  const mfal_ops *ops;
  void *h;
  const soggd_sh *sh;
  uint32_t serial;
  soggd_page current;
  soggd_page candidate;
  uint32_t prev_size;
  int32_t end;
  int32_t has_candidate;
  int (*step)(soggd_crawl *c);
  int (*test)(soggd_crawl *c);
  int (*finish)(soggd_crawl *c, soggd_page *stream_page);
  void (*observe)(soggd_crawl *c);
  int64_t lower;
  int64_t upper;
  int64_t target;
  int64_t result;
};

enum { kWalkGoOn = 0, kWalkFailed = 1, kWalkDone = 2 };

int soggd_crawl_init_seek(soggd_crawl *c, const soggd_page *found, const int64_t *target,
                          const soggds *s);
int soggd_crawl_init_keyfrm(soggd_crawl *c, const soggd_page *current, const soggds *s,
                            int forward);
int soggd_crawl_init_reverse(soggd_crawl *c, const soggd_page *found, const int64_t *target,
                             const soggds *s);
// The driver loops: a seek walk tests first, a key-frame walk steps first.
// 0 with the stream page set, or -1.
int soggd_crawl_seek(soggd_crawl *c, soggd_page *stream_page);
int soggd_crawl_keyfrm(soggd_crawl *c, soggd_page *stream_page);

// Resynchronisation that also tells where its last window began (the
// duration walk goes on backward from there).
int soggd_resync_from(const mfal_ops *ops, void *h, int64_t start, int64_t end, int64_t step,
                      soggd_page *out, uint8_t *buffer, int buffer_size, int64_t *last_start);

// a x b / c for a, b, c of 0 or more and c above 0, exact and saturating at
// INT64_MAX.
int64_t soggd_muldiv(uint64_t a, uint64_t b, uint64_t c);
// A granule position as a time by the stream's codec; -1 for a negative one.
int64_t soggd_time_of(const soggd_sh *sh, int64_t granule);
// 1 when the page belongs to the stream and its granule passes the codec's
// check.
int soggd_stream_page(const soggd_sh *sh, const soggd_page *p);
// Moves a page that starts with the tail of a packet to the first packet
// beginning on it; false when none begins there.
bool soggd_skip_continued(soggd_page *p);
// Configuration bytes of a stream record, as both get_format entries give
// them: 0, or -3 for a pointer and a length that disagree.
int soggd_format_of(const soggd_sh *sh, void *buf, int *len);
// Deep copy of a tags record into an empty one (0, or -1 with dst empty).
int soggd_tag_copy(stags *dst, const stags *src);

#endif
