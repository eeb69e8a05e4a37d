/* The GIF decoder's own entry points besides the ones the adapter binds
 * (sthmb/sthmb_still.h). */
#ifndef SGIF_SGIFD_H
#define SGIF_SGIFD_H

#include <stdint.h>

#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_still.h"

STHMB_BEGIN_DECLS

#define SGIFD_TAG 0x47494644u
#define SGIFD_MAX_IMAGES 64

enum {
  SGIFD_ERR_MEMORY = -2,
  SGIFD_ERR_TOO_MANY = -3,
  SGIFD_ERR_HANDLE = -4, /* also a destination the decoder cannot write */
  SGIFD_ERR_FORMAT = -5,
  SGIFD_ERR_NO_DECODE = -8,
  SGIFD_ERR_RESIZE = -255
};

/* Information record words. */
enum {
  SGIFD_INFO_FORMAT = 0,
  SGIFD_INFO_LOOPS = 1,
  SGIFD_INFO_WIDTH = 2,
  SGIFD_INFO_HEIGHT = 3,
  SGIFD_INFO_IMAGES = 4,
  SGIFD_INFO_GLOBAL = 5,
  SGIFD_INFO_BACKGROUND = 6, /* bytes R, G, B, 0 in memory order */
  SGIFD_INFO_DELAY = 7       /* + n: image n's delay in milliseconds */
};

STHMB_API int sgif_platform_init(void);
STHMB_API void *sgif_platform_deinit(void *arg);

STHMB_END_DECLS

#endif
