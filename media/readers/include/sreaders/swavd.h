/* WAV reader of the canonical 44-byte header; the file's bytes are handed
 * out in caller-sized blocks timed from offset 0. */
#ifndef SREADERS_SWAVD_H
#define SREADERS_SWAVD_H

#include <stdint.h>

#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

#define SWAVD_TAG 0x57415644u /* "WAVD" */

enum {
  SWAVD_OK = 0,
  SWAVD_END = 1, /* also a bad handle */
  SWAVD_ERR_MAGIC = -3,
  SWAVD_ERR_IO = -4, /* open, or a position that cannot be taken */
  SWAVD_ERR_MEMORY = -8
};

typedef struct swavd_info {
  int32_t media_type; /* 300 for PCM (format tag 1), else 0 */
  uint32_t wave;      /* 0x57415644 once "WAVE" was recognised */
  int32_t zero;
  int32_t sample_rate;
  int32_t bits;
  int32_t channels;
  int64_t duration; /* whole seconds of RIFF size / byte rate, in 100 ns */
  int32_t seek;     /* 1 */
  int32_t byte_rate;
} swavd_info;

typedef struct swavd swavd;

STHMB_API swavd *swavd_create(const mfal_ops *ops, swavd_info *info, int *err, const void *unused);
STHMB_API void swavd_delete(swavd *d);
STHMB_API int swavd_get_info(swavd *d, swavd_info *out);
/* buf null: *size receives the bytes the next call would deliver. */
STHMB_API int swavd_get_frm(swavd *d, void *buf, int bufsize, int *size, int64_t *t_start,
                            int64_t *t_end);
STHMB_API int swavd_seek(swavd *d, const int64_t *time_in, int64_t *time_out);
/* Sum of byte i x 2^(8i) over the first n bytes, at most four. */
STHMB_API uint32_t little_endian(const uint8_t *bytes, int n);

#ifdef __cplusplus
static_assert(sizeof(swavd_info) == 40, "swavd_info is 40 bytes");
#endif

STHMB_END_DECLS

#endif
