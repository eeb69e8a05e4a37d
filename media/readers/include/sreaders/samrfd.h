/* AMR and AMR-WB reader of the single-channel storage format: the magic, then
 * frames of a table-of-contents byte and speech bits, 20 ms each. */
#ifndef SREADERS_SAMRFD_H
#define SREADERS_SAMRFD_H

#include <stdint.h>

#include "sthmb/stags.h"
#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

#define SAMRFD_TAG 0x414D5246u /* "AMRF" */

enum {
  SAMRFD_OK = 0,
  SAMRFD_END = 1,
  SAMRFD_ERR_HANDLE = -1,
  SAMRFD_ERR_MEMORY = -2,
  SAMRFD_ERR_OPEN = -4,
  SAMRFD_ERR_MAGIC = -5,
  SAMRFD_ERR_BUFFER = -8
};

typedef struct samrfd_info {
  uint32_t codec;     /* "samr" or "sawb", little-endian */
  int32_t media_type; /* 309 narrow band, 310 wide band */
  int32_t max_frame;  /* 64 */
  int32_t sample_rate;
  int32_t bits;     /* 16 */
  int32_t channels; /* 1 */
  int32_t seek;     /* 0 */
  int32_t byte_rate;
  int64_t duration; /* 100 ns */
  stags *tags;      /* always null */
} samrfd_info;

typedef struct samrfd samrfd;

STHMB_API samrfd *samrfd_create(const mfal_ops *ops, const void *param, samrfd_info *info,
                                int *err);
STHMB_API void samrfd_delete(samrfd *d);
STHMB_API int samrfd_get_frm(samrfd *d, void *buf, int bufsize, int *size, int64_t *t_start,
                             int64_t *t_end);
/* No seeking and no configuration: both return 0 and change nothing. */
STHMB_API int samrfd_seek(samrfd *d, const int64_t *time_in, int64_t *time_out);
STHMB_API int samrfd_get_fmt(samrfd *d, void *buf, int *len);

STHMB_END_DECLS

#endif
