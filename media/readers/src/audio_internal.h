// Private state of the audio readers that scan with the buffered file access
// (MPEG audio with its ID3 parsers, AAC, FLAC, AMR).
#ifndef SREADERS_AUDIO_INTERNAL_H
#define SREADERS_AUDIO_INTERNAL_H

#include <stdint.h>

#include "sreaders/fal.h"
#include "sreaders/saacfd.h"
#include "sreaders/samrfd.h"
#include "sreaders/sflacfd.h"
#include "sreaders/smp123fd.h"

// What the scanning readers share, right after their tag and self pointer:
// the buffered file access, the time index, the tags, the current media
// time (start of the next frame) and the estimate flag (set while that time
// is an estimate after a seek beyond the index).
struct sreader_base {
  fal io;
  sidx index;
  stags tags;
  int64_t time;
  int32_t estimate;
  int32_t has_tags;
};

// One decoded MPEG audio frame header.
struct smp123fd_hdr {
  int32_t version;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  int32_t layer;    // 1-3
  int32_t byte_rate;
  int32_t samples;  // per frame
  int32_t sample_rate;
  int32_t channels;
  int32_t size;      // bytes, padding included
  int64_t duration;  // 100 ns
};

struct smp123fd {
  uint32_t tag;
  smp123fd *self;
  sreader_base b;
  smp123fd_info info;
  int64_t audio_size;
  int64_t first_pos;
  smp123fd_hdr hdr;  // of the frame the last search found
};

// The sample rate (Hz) of version bits and sample-rate index, and the bit rate
// (kbit/s) of version bits, layer (1-3) and bit-rate index; 0 for the
// reserved values and for index 15.
int32_t smp123fd_rate_of(int version, int index);
int32_t smp123fd_kbps_of(int version, int layer, int index);

// 1 when the word passes the header test (sync, version, layer, bit rate and
// sample-rate indexes); the frame size is not looked at.
bool smp123fd_header_test(uint32_t h);
// Decodes a header that passes the test and has a frame size; false for free
// format and MPEG-2.5 layers I and II.
bool smp123fd_decode(uint32_t h, smp123fd_hdr *out);
// Finds the next frame from the read position (0, position on it) or 1.
int smp123fd_seek_frm(smp123fd *d, smp123fd_hdr *out);
void smp123fd_get_info(smp123fd *d, smp123fd_info *info);
int smp123fd_add_idx(smp123fd *d, int64_t time, int64_t pos);
// ID3 tags into the reader's stags.
int smp123fd_parse_id3v2(smp123fd *d);
int smp123fd_parse_id3v1(smp123fd *d);
// The 148 genre names; null for 148 and above.
const char *smp123fd_genre(uint32_t index);
// The genre's name as a Latin-1 text, unless the index has none.
void sreader_set_genre(stags_text *t, uint32_t index);

struct saacfd {
  uint32_t tag;
  saacfd *self;
  sreader_base b;
  saacfd_info info;
  int64_t file_size;
  int32_t frame_len;  // of the frame the last search found
};

struct sflacfd {
  uint32_t tag;
  sflacfd *self;
  sreader_base b;
  sflacfd_info info;
  int64_t first_pos;
  uint8_t *config;
  int64_t probe_step;
  int32_t has_seektable;
  int64_t file_size;
};

struct samrfd {
  uint32_t tag;
  samrfd *self;
  sreader_base b;
  samrfd_info info;
  const uint8_t *sizes;  // frame sizes by frame type, of the band
};

// Digits of a decimal number, saturating at INT32_MAX.
static inline int32_t sreader_add_digit(int32_t v, uint32_t digit) {
  return v > (INT32_MAX - static_cast<int32_t>(digit)) / 10 ? INT32_MAX
                                                            : v * 10 + static_cast<int32_t>(digit);
}

#endif
