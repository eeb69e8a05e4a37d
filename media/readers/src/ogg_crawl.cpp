// The Ogg page walk: steps page by page from a start page, watching
// granule times and key pages, until its test is met; then the stream's page
// state becomes the page chosen.
#include "ogg_internal.h"
#include "qorvcmn/scmn_mt.h"

namespace {
bool is_audio(int mt) {
  return mt >= 300 && mt <= 499;
}
bool is_video(int mt) {
  return mt >= 100 && mt <= 299;
}

int64_t time_of(const soggd_crawl *c, const soggd_page &p) {
  return soggd_time_of(c->sh, p.granule);
}

bool stream_page(const soggd_crawl *c, const soggd_page &p) {
  return soggd_stream_page(c->sh, &p) != 0;
}

// Key page: the first packet that starts on the page passes the codec's key
// test (audio pages are all key pages).
int key_of(const soggd_crawl *c, const soggd_page &p) {
  // Other than for video, the answer is 1 before the serial is looked at, so callers must check
  // themselves that the page belongs to the stream.
  if (!is_video(c->sh->media_type)) return 1;
  if (p.serial != c->serial) return 0;
  soggd_page first = p;
  first.cursor = 0;
  if (!soggd_skip_continued(&first) || first.cursor >= first.segments) return 0;
  // The packet begins after the lacing values before it: with values 100 and 40 and the cursor at
  // 1, the byte tested is at data_position + 100. An empty packet has no byte to test and is no
  // key.
  int64_t at = first.data_position;
  for (int i = 0; i < first.cursor; ++i) at += first.lacing[i];
  if (first.lacing[first.cursor] == 0) return 0;
  uint8_t b = 0;
  // A failed seek or read counts as "not a key page" and does not stop the walk. The handle is
  // left moved, which is harmless to step_forward because it seeks to an absolute position each
  // time.
  if (c->ops->seek(c->h, &at) != 0 || c->ops->read(c->h, &b, 1) != 1) return 0;
  return c->sh->codec->keyfrm(c->sh, &b, 1);
}

// The current page is observed before it is replaced, so the candidate trails the page under test.
// Reaching the upper bound returns 1, which the drivers do not take for an error; the next test
// sees the end flag.
int step_forward(soggd_crawl *c) {
  c->observe(c);
  int64_t next = c->current.next_position;
  if (next >= c->upper) {
    c->end = 1;
    return 1;
  }
  if (c->ops->seek(c->h, &next) != 0 || soggd_pageh_read(c->ops, c->h, &c->current) != 0) {
    return -1;
  }
  c->current.key = key_of(c, c->current);
  return 0;
}

// Pages carry no size of their predecessor: a backward walk ends at once.
int step_backward(soggd_crawl *c) {
  c->end = 1;
  return 1;
}

int test_keyfrm(soggd_crawl *c) {
  if (c->end) return kWalkFailed;
  return c->current.serial == c->serial && c->current.key ? kWalkDone : kWalkGoOn;
}

int test_audio_forward(soggd_crawl *c) {
  if (c->end) return kWalkFailed;
  return stream_page(c, c->current) && time_of(c, c->current) >= c->target ? kWalkDone : kWalkGoOn;
}

// The time alone is not enough: if no key page has been observed by the target, the walk goes on
// past it until one has.
int test_video_forward(soggd_crawl *c) {
  if (c->end) return kWalkFailed;
  return stream_page(c, c->current) && time_of(c, c->current) >= c->target && c->has_candidate
             ? kWalkDone
             : kWalkGoOn;
}

// Unlike the forward tests, the end of the walk is accepted here, so the page in hand is used even
// if its time lies after the target.
int test_audio_backward(soggd_crawl *c) {
  if (c->end) return kWalkDone;
  return stream_page(c, c->current) && time_of(c, c->current) <= c->target ? kWalkDone : kWalkGoOn;
}

int test_video_backward(soggd_crawl *c) {
  if (c->end) return kWalkDone;
  return stream_page(c, c->current) && c->current.key && time_of(c, c->current) <= c->target
             ? kWalkDone
             : kWalkGoOn;
}

// A page on which no packet ends is passed over, as are pages of other streams and those the
// codec's granule check refuses.
void observe(soggd_crawl *c, bool need_key) {
  const soggd_page &p = c->current;
  bool ends_packet = p.last_end >= 0;
  if (p.serial == c->serial && ends_packet && stream_page(c, p) && (!need_key || p.key)) {
    c->candidate = p;
    c->has_candidate = 1;
  }
}
void observe_audio(soggd_crawl *c) {
  observe(c, false);
}
void observe_video(soggd_crawl *c) {
  observe(c, true);
}

// The test is run again, so finishing a walk that has not met it gives -1. On success the handle
// stands at the start of the chosen page, with its cursor at the first packet.
int finish_with(soggd_crawl *c, const soggd_page &p, soggd_page *stream_page) {
  if (c->test(c) != kWalkDone) return -1;
  *stream_page = p;
  stream_page->valid = 1;
  stream_page->cursor = 0;
  int64_t at = p.position;
  if (c->ops->seek(c->h, &at) != 0) return -1;
  c->result = time_of(c, p);
  return 0;
}
int finish_current(soggd_crawl *c, soggd_page *stream_page) {
  return finish_with(c, c->current, stream_page);
}
int finish_candidate(soggd_crawl *c, soggd_page *stream_page) {
  return finish_with(c, c->candidate, stream_page);
}

// The walk borrows the operations, handle and stream record of s, so s must outlive it. The start
// page is set as candidate without has_candidate, which only observe sets.
void base(soggd_crawl *c, const soggds *s, const soggd_page &start) {
  *c = soggd_crawl{};
  c->ops = &s->ops;
  c->h = s->h;
  c->sh = &s->sh;
  c->serial = s->sh.serial;
  c->current = start;
  c->candidate = start;
  c->lower = s->sh.first_page;
  c->upper = s->sh.data_end;
}
}  // namespace

int soggd_crawl_init_seek(soggd_crawl *c, const soggd_page *found, const int64_t *target,
                          const soggds *s) {
  base(c, s, *found);
  c->target = *target;
  c->current.key = c->candidate.key = key_of(c, *found);
  int mt = s->sh.media_type;
  // With a target of 5000, a found page at 3000 walks forward and finishes on the last candidate
  // before the page that met the test; one at 6000 is kept as it is. A negative granule counts as
  // time -1, so for targets from 0 it also walks forward.
  bool before = time_of(c, *found) < *target;
  if (is_audio(mt)) {
    c->step = before ? step_forward : step_backward;
    c->test = before ? test_audio_forward : test_audio_backward;
    c->finish = before ? finish_candidate : finish_current;
    c->observe = observe_audio;
  } else if (is_video(mt)) {
    c->step = before ? step_forward : step_backward;
    c->test = before ? test_video_forward : test_video_backward;
    c->finish = before ? finish_candidate : finish_current;
    c->observe = observe_video;
  } else {
    return -1;
  }
  return 0;
}

int soggd_crawl_init_keyfrm(soggd_crawl *c, const soggd_page *current, const soggds *s,
                            int forward) {
  base(c, s, *current);
  // Any value of forward other than 1 selects the backward step, which ends at once, and
  // test_keyfrm then reports failure.
  c->step = forward == 1 ? step_forward : step_backward;
  c->test = test_keyfrm;
  c->finish = finish_current;
  c->observe = observe_video;
  return 0;
}

int soggd_crawl_init_reverse(soggd_crawl *c, const soggd_page *found, const int64_t *target,
                             const soggds *s) {
  base(c, s, *found);
  c->target = *target;
  // This step never changes the current page, so the found page is the one chosen whether the
  // first test passes or the end flag does it.
  c->step = step_backward;
  c->test = test_audio_backward;
  c->finish = finish_current;
  c->observe = is_video(s->sh.media_type) ? observe_video : observe_audio;
  return 0;
}

int soggd_crawl_seek(soggd_crawl *c, soggd_page *stream_page) {
  int t;
  // Testing first lets a start page that already meets the test finish without a step.
  while ((t = c->test(c)) == kWalkGoOn) {
    if (c->step(c) < 0) return -1;
  }
  return t == kWalkDone ? c->finish(c, stream_page) : -1;
}

int soggd_crawl_keyfrm(soggd_crawl *c, soggd_page *stream_page) {
  int t;
  // Stepping first keeps a start page that is itself a key page from being found again. It also
  // means the key flag tested is one step_forward has just worked out.
  do {
    if (c->step(c) < 0) return -1;
  } while ((t = c->test(c)) == kWalkGoOn);
  return t == kWalkDone ? c->finish(c, stream_page) : -1;
}
