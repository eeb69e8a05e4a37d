// Private state of the MP4 reader and its track streams.
#ifndef SREADERS_MP4_INTERNAL_H
#define SREADERS_MP4_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "sreaders/rdbuf.h"
#include "sreaders/smp4fd.h"

// The first character lands in the lowest byte, so 'a','v','c','1' gives 0x31637661. The casts
// through uint8_t keep a negative char from spreading its sign over the upper bytes.
#define MP4_FCC(a, b, c, d)                                 \
  (static_cast<uint32_t>(static_cast<uint8_t>(a)) |         \
   (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |  \
   (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | \
   (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24))

// Sample-entry copies keep the raw bytes after the box header.
constexpr size_t kVidEntry = 78;
constexpr size_t kAudEntry = 28;

struct smp4fd_esds {
  int32_t object_type;
  int32_t stream_type;
  int32_t up_stream;
  int32_t buffer_size;
  int32_t max_bitrate;
  int32_t avg_bitrate;
};

// Turns one raw table entry into words. `out` must have room for the whole entry: the seek code
// passes three words for sample-to-chunk, two for time-to-sample and one for sizes.
typedef void (*mp4_entry_decoder)(const uint8_t *raw, uint32_t *out);

// Describes a table by place and shape, not by content. mp4_tbl repeats these four fields and adds
// the buffer and handle used to read the entries.
struct mp4_table {
  int32_t count;
  int64_t offset;
  int32_t entry_size;
  mp4_entry_decoder decode;
};

struct smp4fds;
typedef int (*mp4_seek_fn)(smp4fds *s, int64_t t);

struct smp4fd_sh {
  int32_t index;
  smp4fd_esds *esds;
  uint8_t *config;
  int32_t config_len;
  uint32_t codec;
  int32_t entries_read;
  int32_t entry_count;
  uint8_t **entries;  // kVidEntry bytes each, zero-padded
  int32_t sync_count;
  // Compared directly with the 0-based s->sample and searched by halving, so the numbers must be
  // 0-based and ascending.
  uint32_t *sync;
  uint32_t handler;
  // Bytes in each NAL length prefix; 0 makes key_data take the sample bytes as they are.
  int32_t nal_len;
  int64_t duration;
  int64_t timescale;
  int32_t chunk_offset_size;
  // Nonzero when all samples share this size, in which case the seek code leaves the size table
  // alone; 0 means the sizes are listed.
  int32_t const_size;
  mp4_table stsc, stco, stts, stsz;
  int32_t buffer_size;
  int64_t stbl_start;
  int64_t stbl_size;
  smp4fd_info_vid vid;
  smp4fd_info_aud aud;
  uint8_t sync_present;
  mp4_seek_fn seek;
  // When 0, mp4_seek_nostss gives up right after its time lookup.
  int32_t seek_word;
};

struct smp4fd {
  uint32_t tag;
  smp4fd *self;
  mfal_ops ops;
  int32_t video_count;
  int32_t audio_count;
  int32_t track_count;
  smp4fd_sh tracks[3];
  // A separately allocated track record owned by the reader, unlike the embedded tracks;
  // free_object frees it.
  smp4fd_sh *pending;
  int64_t movie_duration;
  int64_t movie_timescale;
  int32_t seek;
  uint8_t *udta;
  int32_t udta_len;
  stags tags;
  uint8_t udta_seen;
  int64_t track_end;
  int64_t movie_end;
  uint8_t movie_seen;
  uint8_t mdat_seen;
  int64_t mdat_start;
  int64_t mdat_size;
  int32_t quicktime;
};

struct mp4_tbl {
  int32_t count;
  int64_t offset;
  int32_t entry_size;
  mp4_entry_decoder decode;
  int32_t window_entries;
  int32_t left;
  smp4fd_rdbuf buf;
  const mfal_ops *ops;
  void *handle;
};

struct smp4fds {
  uint32_t tag;
  smp4fds *self;
  smp4fd_sh track;
  void *data;
  int64_t time;
  int64_t duration;
  // Index of the entry to load after next_run, which already holds the one following the current
  // run.
  int32_t next_stsc;
  int32_t next_stts;
  // Samples left in the chunk, the current one included; left_in_time counts the same way within
  // the time-to-sample entry.
  int32_t left_in_chunk;
  int32_t left_in_time;
  int32_t sample;
  int32_t chunk;
  mfal_ops ops;
  int32_t size;
  uint32_t time_entry[2];
  // The current sample-to-chunk entry: first chunk (0-based), samples per chunk and the entry's
  // third word.
  int32_t run[3];
  int32_t next_run[3];
  int64_t chunk_offset;
  mp4_tbl tbl[4];  // sample-to-chunk, chunk offsets, time-to-sample, sample sizes
  int32_t pending;
};

// Indexes smp4fds::tbl, so the values must keep the order of that array.
enum { kStsc = 0, kStco = 1, kStts = 2, kStsz = 3 };

// Track records.
bool mp4_sh_can_append(const smp4fd *d, uint32_t handler);
bool mp4_sh_valid(const smp4fd_sh *t);
void mp4_sh_commit(smp4fd *d);
void mp4_sh_deinit(smp4fd_sh *t);
void mp4_sh_derive(smp4fd *d, smp4fd_sh *t);
// Walk; 1 when done.
int mp4_parse(smp4fd *d, void *handle);
// Tags from the user data copy.
int mp4_get_tags(smp4fd *d);
// Stream seeking.
int mp4_seek_stss(smp4fds *s, int64_t t);
int mp4_seek_nostss(smp4fds *s, int64_t t);
int mp4_seek_keyfrm(smp4fds *s, int dir);
int mp4_start(smp4fds *s);
int mp4_tbl_seek(mp4_tbl *r, int32_t n);
int mp4_tbl_read(mp4_tbl *r, uint32_t *out, int32_t n);
int mp4_sample_offset(smp4fds *s);
// Reads the offset of chunk `chunk`, moves the data handle there, chunk + 1.
int mp4_load_chunk(smp4fds *s);
int mp4_sample_to_time(smp4fds *s, uint32_t k);
int mp4_time_to_sample(smp4fds *s, int64_t t);
int mp4_seek_core(smp4fds *s, uint32_t k);
int64_t mp4_delta_time(uint32_t delta, int64_t timescale);

// Media-time arithmetic on values from the file, held at INT64_MAX instead
// of wrapping (times are never negative).
inline int64_t mp4_add(int64_t a, int64_t b) {
  // b must not be negative, or the subtraction would itself overflow.
  return a > INT64_MAX - b ? INT64_MAX : a + b;
}
// Zero is tested first because a is the divisor of the overflow test.
inline int64_t mp4_mul(int64_t a, int64_t b) {
  return a != 0 && b > INT64_MAX / a ? INT64_MAX : a * b;
}

inline bool mp4_is_h264(uint32_t c) {
  return c == MP4_FCC('h', '2', '6', '4') || c == MP4_FCC('a', 'v', 'c', '1') ||
         c == MP4_FCC('H', '2', '6', '4') || c == MP4_FCC('s', '2', '6', '4') ||
         c == MP4_FCC('a', 'v', 'c', 'C');
}

#endif
