/* MPEG audio reader (MPEG-1, 2 and 2.5, layers I-III) with Xing, Info and
 * VBRI headers, the five-second time index and ID3v2/ID3v1 tags. */
#ifndef SREADERS_SMP123FD_H
#define SREADERS_SMP123FD_H

#include <stdint.h>

#include "sthmb/stags.h"
#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

#define SMP123FD_TAG 0x4D334644u /* "M3FD" */

enum {
  SMP123FD_OK = 0,
  SMP123FD_END = 1,
  SMP123FD_ERR_MEMORY = -1,
  SMP123FD_ERR_HANDLE = -2,
  SMP123FD_ERR_NOFRAME = -3,
  SMP123FD_ERR_OPEN = -4,
  SMP123FD_ERR_ID3 = -6, /* ID3v2 version not 2, 3 or 4 */
  SMP123FD_ERR_BUFFER = -8
};

typedef struct smp123fd_info {
  int32_t format;      /* 0x55 */
  int32_t max_frame;   /* 2048 */
  int32_t sample_rate; /* Hz */
  int32_t bits;        /* 16 */
  int32_t channels;    /* 1 single channel, else 2 */
  int32_t samples_per_frame;
  int32_t seek;      /* 1 */
  int32_t byte_rate; /* of the first frame found (the Xing or VBRI frame) */
  int32_t vbr;
  int32_t layer;    /* 1-3 */
  int64_t duration; /* 100 ns */
  stags *tags;      /* null without an ID3 tag */
} smp123fd_info;

typedef struct smp123fd smp123fd;

STHMB_API smp123fd *smp123fd_create(const mfal_ops *ops, const int64_t *duration_hint,
                                    smp123fd_info *info, int *err);
STHMB_API void smp123fd_delete(smp123fd *d);
STHMB_API int smp123fd_get_frm(smp123fd *d, void *buf, int bufsize, int *size, int64_t *t_start,
                               int64_t *t_end);
STHMB_API int smp123fd_seek(smp123fd *d, const int64_t *time_in, int64_t *time_out);

STHMB_END_DECLS

#endif
