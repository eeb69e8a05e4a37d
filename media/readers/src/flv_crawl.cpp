// The FLV tag walk: steps tag by tag forward or backward from a starting tag
// until its test is met, recording candidates on the way, for the duration
// (last tag of the file), the next key frame and seeks by time.
#include "flv_internal.h"

namespace {
bool stream_tag(const sflvd_crawl *c) {
  return c->cur.type == c->type;
}

void observe(sflvd_crawl *c) {
  bool copy = false;
  switch (c->observe) {
    case kObserveDuration:
      copy = true;
      break;
    case kObserveAudio:
      copy = stream_tag(c);
      break;
    case kObserveVideo:
      copy = stream_tag(c) && c->cur.key != 0;
      break;
  }
  if (copy) {
    c->candidate = c->cur;
    c->have_candidate = 1;
  }
}

// Reads the tag at pos into the current tag and its key flag.
int land(sflvd_crawl *c, int64_t pos) {
  if (flv_seek(c->ops, c->h, pos) != 0 || sflvd_tag_read(c->ops, c->h, &c->cur) != 0) return -1;
  c->cur.found = 1;
  if (c->type == SFLVD_TAG_AUDIO) {
    c->cur.key = 1;
  } else {
    uint8_t b = 0;
    if (c->ops->read(c->h, &b, 1) != 1) return -1;
    c->cur.key = (b >> 4) == 1;
  }
  return 0;
}

int at_end(sflvd_crawl *c) {
  c->end = 1;
  return 1;
}

void init(sflvd_crawl *c, const sflvd_tag *tag, const sflvds *s) {
  *c = sflvd_crawl{};
  c->ops = &s->ops;
  c->h = s->h;
  c->type = s->sh.tag_type;
  c->cur = *tag;
  c->lower = s->sh.data_start;
  c->upper = s->sh.data_start + s->sh.data_size;
}
}  // namespace

int sflvd_crawl_init_find_duration(sflvd_crawl *c, const mfal_ops *ops, void *h,
                                   const sflvd_tag *start, const int64_t *lower,
                                   const int64_t *upper) {
  *c = sflvd_crawl{};
  c->ops = ops;
  c->h = h;
  c->type = start->type;
  c->cur = *start;
  c->lower = *lower;
  c->upper = *upper;
  c->step = kStepDuration;
  c->test = kTestDuration;
  c->finish = kFinishDuration;
  c->observe = kObserveDuration;
  return 0;
}

int sflvd_crawl_init_keyfrm(sflvd_crawl *c, const sflvd_tag *cur, const sflvds *s, int forward) {
  init(c, cur, s);
  c->step = forward == 1 ? kStepForward : kStepBackward;
  c->test = kTestKeyFrame;
  c->finish = kFinishCurrent;
  c->observe = kObserveVideo;
  return 0;
}

namespace {
// A seeking walk from the found tag toward the target: the found tag is the
// current one and the candidate, its key flag not taken.
bool init_toward(sflvd_crawl *c, const sflvd_tag *found, const int64_t *target, const sflvds *s) {
  uint8_t type = s->sh.tag_type;
  if (type != SFLVD_TAG_AUDIO && type != SFLVD_TAG_VIDEO) return false;
  init(c, found, s);
  c->cur.key = 0;
  c->candidate = c->cur;
  c->target = *target;
  c->observe = type == SFLVD_TAG_AUDIO ? kObserveAudio : kObserveVideo;
  return true;
}
}  // namespace

int sflvd_crawl_init_seek(sflvd_crawl *c, const sflvd_tag *found, const int64_t *target,
                          const sflvds *s) {
  if (!init_toward(c, found, target, s)) return -1;
  bool back = *target <= found->time;
  bool audio = c->type == SFLVD_TAG_AUDIO;
  // A video key frame found before the target is the forward walk's first
  // candidate: leaving it, the walk would otherwise record it without its
  // key flag and end on the next key frame, after the target.
  if (!back && !audio && found->type == c->type && found->key) {
    c->candidate.key = 1;
    c->have_candidate = 1;
  }
  c->step = back ? kStepBackward : kStepForward;
  c->test = audio ? (back ? kTestAudioBackward : kTestAudioForward)
                  : (back ? kTestVideoBackward : kTestVideoForward);
  c->finish = back ? kFinishCurrent : kFinishCandidate;
  return 0;
}

int sflvd_crawl_init_reverse(sflvd_crawl *c, const sflvd_tag *found, const int64_t *target,
                             const sflvds *s) {
  if (!init_toward(c, found, target, s)) return -1;
  c->step = kStepBackward;
  c->test = kTestAudioBackward;
  c->finish = kFinishCurrent;
  return 0;
}

int sflvd_crawl_step(sflvd_crawl *c) {
  observe(c);
  switch (c->step) {
    case kStepDuration:
    case kStepForward: {
      int64_t next = c->cur.pos + c->cur.size + 15;
      if (c->step == kStepDuration) {
        c->cur.found = 0;
        if (next >= c->upper) return at_end(c);
        if (flv_seek(c->ops, c->h, next) != 0 || sflvd_tag_read(c->ops, c->h, &c->cur) != 0) {
          return -1;
        }
        c->cur.found = 1;
        return 0;
      }
      if (next >= c->upper) return at_end(c);
      return land(c, next);
    }
    case kStepBackward: {
      int64_t p = c->cur.pos - 4;
      if (p <= c->lower) return at_end(c);
      uint8_t b[4];
      if (flv_seek(c->ops, c->h, p) != 0 || c->ops->read(c->h, b, 4) != 4) return -1;
      c->prev_size = sreader_be32(b);
      if (c->prev_size == 0) return at_end(c);
      int64_t q = p - c->prev_size;
      if (q < c->lower) return at_end(c);
      return land(c, q);
    }
  }
  return -1;
}

int sflvd_crawl_test(const sflvd_crawl *c) {
  bool tag = stream_tag(c);
  switch (c->test) {
    case kTestDuration:
      return c->end ? 2 : 0;
    case kTestKeyFrame:
      if (c->end) return 1;
      return tag && c->cur.key ? 2 : 0;
    case kTestAudioForward:
      if (c->end) return 1;
      return tag && c->cur.time >= c->target ? 2 : 0;
    case kTestAudioBackward:
      if (c->end) return 2;
      return tag && c->cur.time <= c->target ? 2 : 0;
    case kTestVideoForward:
      if (c->end) return 1;
      return tag && c->cur.time >= c->target && c->have_candidate && c->candidate.key ? 2 : 0;
    case kTestVideoBackward:
      if (c->end) return 2;
      return tag && c->cur.time <= c->target && c->cur.key ? 2 : 0;
  }
  return 1;
}

int sflvd_crawl_finish(sflvd_crawl *c) {
  const sflvd_tag *on = nullptr;
  if (c->finish == kFinishDuration) {
    if (c->cur.found) {
      on = &c->cur;
    } else if (c->candidate.found) {
      on = &c->candidate;
    }
  } else if (sflvd_crawl_test(c) == 2) {
    on = c->finish == kFinishCurrent ? &c->cur : &c->candidate;
  }
  if (on == nullptr || flv_seek(c->ops, c->h, on->pos) != 0) return -1;
  c->result = on->time;
  return 0;
}

int sflvd_crawl_run(sflvd_crawl *c, int at_least_one_step) {
  if (at_least_one_step && sflvd_crawl_step(c) < 0) return -1;
  int t;
  while ((t = sflvd_crawl_test(c)) == 0) {
    if (sflvd_crawl_step(c) < 0) return -1;
  }
  if (t != 2) return 1;
  return sflvd_crawl_finish(c);
}
