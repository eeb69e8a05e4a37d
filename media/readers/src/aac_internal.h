// Private parts of the AAC reader shared by its create and frame files.
#ifndef SREADERS_AAC_INTERNAL_H
#define SREADERS_AAC_INTERNAL_H

#include "audio_internal.h"

struct saacfd_hdr {
  int32_t length;  // bytes, header included
  int32_t sample_rate;
  int32_t channels;
  bool vbr;          // buffer fullness 0x7FF
  int64_t duration;  // 1024 samples in 100 ns
};

// The ADTS header at the read position (after a sync was seen there).
bool saacfd_check_header(fal *f, saacfd_hdr *out);
// The next frame from the read position (0, position on it) or 1.
int saacfd_seek_frm(saacfd *d, saacfd_hdr *out);
// The ADIF header after "ADIF": 0 or -3.
int saacfd_read_adif(saacfd *d);

#endif
