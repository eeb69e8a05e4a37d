/* Raw AAC reader: ADTS (a header before every frame, seekable by the
 * five-second index) and ADIF (one header, then raw data). */
#ifndef SREADERS_SAACFD_H
#define SREADERS_SAACFD_H

#include <stdint.h>

#include "sthmb/stags.h"
#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

#define SAACFD_TAG 0x53414344u /* "SACD" */

enum {
  SAACFD_OK = 0,
  SAACFD_END = 1,
  SAACFD_ERR_MEMORY = -1,
  SAACFD_ERR_HANDLE = -2,
  SAACFD_ERR_FORMAT = -3,
  SAACFD_ERR_OPEN = -4,
  SAACFD_ERR_ADIF = -6, /* not available for ADIF */
  SAACFD_ERR_BUFFER = -8
};

typedef struct saacfd_info {
  int32_t format;    /* 0xFF */
  int32_t transport; /* 1 ADTS, 0 ADIF */
  int32_t max_frame; /* 1536 */
  int32_t sample_rate;
  int32_t bits; /* 16 */
  int32_t channels;
  int32_t seek; /* 1 ADTS, 0 ADIF */
  int32_t byte_rate;
  int32_t vbr;
  int32_t zero;
  int64_t duration; /* 100 ns */
  stags *tags;      /* always null */
} saacfd_info;

typedef struct saacfd saacfd;

STHMB_API saacfd *saacfd_create(const mfal_ops *ops, const int64_t *duration_hint,
                                saacfd_info *info, int *err);
STHMB_API void saacfd_delete(saacfd *d);
STHMB_API int saacfd_get_frm(saacfd *d, void *buf, int bufsize, int *size, int64_t *t_start,
                             int64_t *t_end);
STHMB_API int saacfd_seek(saacfd *d, const int64_t *time_in, int64_t *time_out);
/* Raw AAC carries no decoder configuration: 0, nothing written. */
STHMB_API int saacfd_get_fmt(saacfd *d, void *buf, int *len);

STHMB_END_DECLS

#endif
