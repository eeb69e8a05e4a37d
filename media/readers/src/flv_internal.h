// Private state of the FLV reader, its streams and its tag walks.
#ifndef SREADERS_FLV_INTERNAL_H
#define SREADERS_FLV_INTERNAL_H

#include <stdint.h>

#include "sreaders/mblk.h"
#include "sreaders/rdbuf.h"
#include "sreaders/sflvd.h"

#define FLV_FCC(a, b, c, d)                                 \
  (static_cast<uint32_t>(static_cast<uint8_t>(a)) |         \
   (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |  \
   (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | \
   (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24))

constexpr uint32_t kFlvH264 = FLV_FCC('h', '2', '6', '4');
constexpr uint32_t kFlvAacTag = 0xFF;
constexpr int kFlvTagHeader = 11;
constexpr int kFlvScanBytes = 2048;
constexpr int kFlvHeaderSearch = 100;  // tags the stream-header pass looks at

struct sflvd {
  uint32_t tag;
  sflvd *self;
  mfal_ops ops;
  int32_t stream_count;
  int32_t audio_count;
  int32_t video_count;
  sflvd_sh sh[SFLVD_MAX_STREAMS];
  int64_t first_tag;
  int64_t data_start;
  int64_t file_size;
  int64_t data_size;
  sflvd_metadata md;
  sflvd_info info;
  int64_t given_duration;
  int64_t duration;
};

struct sflvds {
  uint32_t tag;
  sflvds *self;
  sflvd *owner;
  sflvd_sh sh;
  void *h;
  mblk keys;  // {time, position} from the metadata
  mfal_ops ops;
  sflvd_tag cur;
  sflvd_tag next;
  int32_t advance;
};

// The walk's four behaviours, chosen by its init.
enum flv_step { kStepDuration, kStepForward, kStepBackward };
enum flv_test {
  kTestDuration,
  kTestKeyFrame,
  kTestAudioForward,
  kTestAudioBackward,
  kTestVideoForward,
  kTestVideoBackward
};
enum flv_finish { kFinishDuration, kFinishCurrent, kFinishCandidate };
enum flv_observe { kObserveDuration, kObserveAudio, kObserveVideo };

struct sflvd_crawl {
  const mfal_ops *ops;
  void *h;
  uint8_t type;
  sflvd_tag cur;
  uint32_t prev_size;
  int32_t end;
  int32_t have_candidate;
  sflvd_tag candidate;
  flv_step step;
  flv_test test;
  flv_finish finish;
  flv_observe observe;
  int64_t lower;
  int64_t upper;
  int64_t target;
  int64_t result;
};

int sflvd_crawl_init_find_duration(sflvd_crawl *c, const mfal_ops *ops, void *h,
                                   const sflvd_tag *start, const int64_t *lower,
                                   const int64_t *upper);
int sflvd_crawl_init_keyfrm(sflvd_crawl *c, const sflvd_tag *cur, const sflvds *s, int forward);
int sflvd_crawl_init_seek(sflvd_crawl *c, const sflvd_tag *found, const int64_t *target,
                          const sflvds *s);
int sflvd_crawl_init_reverse(sflvd_crawl *c, const sflvd_tag *found, const int64_t *target,
                             const sflvds *s);
int sflvd_crawl_step(sflvd_crawl *c);
int sflvd_crawl_test(const sflvd_crawl *c);
int sflvd_crawl_finish(sflvd_crawl *c);
// A seeking or key-frame walk driven to its end: 0 with the handle on the
// chosen tag and its time in result, else -1 (or 1 for a key-frame walk that
// ran out of tags).
int sflvd_crawl_run(sflvd_crawl *c, int at_least_one_step);

// get_format over a stream header: 0, or -3 for a pointer without bytes or
// bytes without a pointer.
int sflvd_sh_format(const sflvd_sh *sh, void *buf, int *len);
// The stream-header pass of stream i.
int sflvd_sh_init(sflvd_sh *sh, const mfal_ops *ops, void *h, const sflvd *d, int i,
                  uint32_t *codec);
// A MPEG audio, Sorenson or parameter-set parse on a tag body, for the tests.
int sflvd_h263_read(sflvd_rdbuf *rb, int32_t *width, int32_t *height);
int sflvd_sps_size(uint8_t *sps, int len, int32_t *width, int32_t *height);

// The metadata double as the target type wants it: NaN, infinities and
// values outside [lo, hi] count as absent (0).
int64_t flv_meta_int(double v, double lo, double hi);

// An absolute seek on a handle.
inline int flv_seek(const mfal_ops *ops, void *h, int64_t pos) {
  return pos < 0 ? -1 : ops->seek(h, &pos);
}
inline int flv_tell(const mfal_ops *ops, void *h, int64_t *pos) {
  return ops->tell(h, pos);
}
// Forward skip; a count of 0 is no move.
inline int flv_skip(const mfal_ops *ops, void *h, int64_t n) {
  if (n == 0) return 0;
  return n < 0 ? -1 : ops->skip(h, &n);
}

#endif
