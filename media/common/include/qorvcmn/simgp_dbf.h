/* Block-edge smoothing of pictures decoded in 8 x 8 blocks. */
#ifndef QORVCMN_SIMGP_DBF_H
#define QORVCMN_SIMGP_DBF_H

#include <stdint.h>

#include "qorvcmn/scmn_api.h"
#include "qorvcmn/simgp_dbuf.h"

/* Declares edge smoothing in two forms: three functions take a bare 8-bit plane with its strength,
   pitch and size, and one takes a whole picture descriptor and returns a result. */
SCMN_BEGIN_DECLS

SCMN_API void simgp_dbf8x8(uint8_t *plane, int strength, int pitch, int width, int height);
SCMN_API int simgp_dbf8x8_yuv(sthmbc_dbuf *picture, unsigned strength);
SCMN_API void simgp_dbf8x8_h263_hor(uint8_t *plane, int strength, int pitch, int width, int height);
SCMN_API void simgp_dbf8x8_h263_ver(uint8_t *plane, int strength, int pitch, int width, int height);

SCMN_END_DECLS

#endif
