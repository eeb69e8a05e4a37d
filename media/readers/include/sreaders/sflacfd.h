/* Native FLAC reader: metadata blocks (STREAMINFO, SEEKTABLE, VORBIS_COMMENT,
 * PICTURE), frames found by their sync code and CRC-8 checked header. */
#ifndef SREADERS_SFLACFD_H
#define SREADERS_SFLACFD_H

#include <stdint.h>

#include "sthmb/stags.h"
#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

#define SFLACFD_TAG 0x464C4344u /* "FLCD" */
#define SFLACFD_FMT_LEN 42

enum {
  SFLACFD_OK = 0,
  SFLACFD_END = 1,
  SFLACFD_ERR_HANDLE = -1,
  SFLACFD_ERR_MEMORY = -2,
  SFLACFD_ERR_FORMAT = -3,
  SFLACFD_ERR_OPEN = -4,
  SFLACFD_ERR_NOTFLAC = -5,
  SFLACFD_ERR_VARBLOCK = -6,
  SFLACFD_ERR_LONG = -7, /* frame longer than STREAMINFO allows (skipped) */
  SFLACFD_ERR_BUFFER = -8
};

typedef struct sflacfd_info {
  int32_t format;    /* 0xF1AC */
  int32_t max_frame; /* STREAMINFO's, or block size x channels x bits */
  int32_t sample_rate;
  int32_t bits;
  int32_t channels;
  int32_t seek; /* 1 */
  int32_t byte_rate;
  int32_t zero1;
  int64_t total_samples;
  int32_t min_block;
  int32_t max_block;
  int32_t min_frame;
  int32_t zero2;
  int64_t duration; /* 100 ns */
  stags *tags;      /* set by a VORBIS_COMMENT or PICTURE block */
} sflacfd_info;

typedef struct sflacfd sflacfd;

STHMB_API sflacfd *sflacfd_create(const mfal_ops *ops, const int64_t *duration_hint,
                                  sflacfd_info *info, int *err);
STHMB_API void sflacfd_delete(sflacfd *d);
STHMB_API int sflacfd_get_info(sflacfd *d, sflacfd_info *out);
/* "fLaC", the STREAMINFO block header and its 34 bytes: 42 bytes. */
STHMB_API int sflacfd_get_fmt(sflacfd *d, void *buf, int *len);
STHMB_API int sflacfd_get_frm(sflacfd *d, void *buf, int bufsize, int *size, int64_t *t_start,
                              int64_t *t_end);
STHMB_API int sflacfd_seek(sflacfd *d, const int64_t *time_in, int64_t *time_out);

#ifdef __cplusplus
static_assert(sizeof(sflacfd_info) == 72, "sflacfd_info is 72 bytes");
#endif

STHMB_END_DECLS

#endif
