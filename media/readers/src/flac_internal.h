// Private parts of the FLAC reader shared by its metadata, frame and create
// files.
#ifndef SREADERS_FLAC_INTERNAL_H
#define SREADERS_FLAC_INTERNAL_H

#include "audio_internal.h"

struct sflacfd_frame {
  uint64_t number;     // coded number: the frame number of a fixed-block stream
  int32_t header_len;  // bytes up to and with the CRC-8
  int32_t length;      // bytes to the next frame (or the end of the file)
};

// The 14-bit sync code with its reserved bits and plausible codes.
bool sflacfd_sync_test(uint32_t w);
// Sync test and header check (coded number, extra bytes, CRC-8, first
// subframe header) of a frame starting k bytes ahead; avail bounds the look.
bool sflacfd_header_at(const fal *f, int32_t k, int32_t avail, sflacfd_frame *out);
// The next frame from the read position (0, position on it) or 1.
int sflacfd_seek_frm(sflacfd *d, sflacfd_frame *out);
// The marker after an optional ID3v2 tag, then the metadata walk.
int sflacfd_read_metadata(sflacfd *d);

#endif
