/* The PNG and APNG decoder's own entry points besides the ones the adapter
 * binds (sthmb/sthmb_still.h), and its inflate, usable on any zlib stream. */
#ifndef SPNG_SPNGD_H
#define SPNG_SPNGD_H

#include <stdint.h>

#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_still.h"

STHMB_BEGIN_DECLS

/* Handle tag: "PNGD" read as a big-endian word. */
#define SPNGD_TAG 0x504E4744u

enum {
  SPNGD_ERR_MEMORY = -1,
  SPNGD_ERR_UNSUPPORTED = -2, /* depth, palette length, source word, destination too small */
  SPNGD_ERR_HANDLE = -3,      /* also a frame index the picture does not have */
  SPNGD_ERR_FORMAT = -4,
  SPNGD_ERR_NO_DECODE = -7
};

/* Information record flags. */
#define SPNGD_INFO_BACKGROUND 0x1u
#define SPNGD_INFO_TRNS 0x2u
#define SPNGD_INFO_DEFAULT_APART 0x80000000u

STHMB_API int spng_platform_init(int *out);
STHMB_API void spng_platform_deinit(void);
/* Puts a created handle's decode stages in place (create does); -1 with
 * *error = -2 when the source record's last word is not 0. */
STHMB_API int spngd_platform_init(void *handle, int *error);
STHMB_API void spngd_platform_deinit(void *handle);

/* Inflates a whole zlib stream (header, blocks; the checksum is not read)
 * into out. Returns the bytes written (at most capacity), or -4 for a bad
 * header or damaged data before the final block ends. */
STHMB_API int32_t spngd_inflate(const uint8_t *in, int32_t in_len, uint8_t *out, int32_t capacity);

STHMB_END_DECLS

#endif
