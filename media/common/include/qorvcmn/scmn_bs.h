/* Bit-stream reader (most or least significant bit first) and writer. */
#ifndef QORVCMN_SCMN_BS_H
#define QORVCMN_SCMN_BS_H

#include <stdint.h>

#include "qorvcmn/scmn_api.h"

SCMN_BEGIN_DECLS

typedef struct ScmnBsr ScmnBsr;

/* Loads up to `count` (1-4) next bytes into the cache, replacing it, sets
 * bits to 8 per byte, advances next and returns 0; with no byte left it
 * clears cache and bits and returns non-zero. */
typedef int (*ScmnBsrRefill)(ScmnBsr *reader, int count);

/* Field order is fixed: decoders embed the record and read its fields. */
struct ScmnBsr {
  uint32_t cache;      /* unconsumed bits, next bit in bit 31 (bit 0 for the le functions) */
  int32_t bits;        /* valid bits in cache; below zero once the data ran out */
  const uint8_t *next; /* next byte not yet in the cache */
  const uint8_t *last; /* last byte of the buffer */
  const uint8_t *start;
  int32_t length;
  ScmnBsrRefill refill;
};

SCMN_API void scmn_bsr_init(ScmnBsr *reader, const uint8_t *buffer, int length,
                            ScmnBsrRefill refill);
SCMN_API int scmn_bsr_flush(ScmnBsr *reader, int count);
SCMN_API int scmn_bsr_read(ScmnBsr *reader, int n);
SCMN_API int scmn_bsr_read1(ScmnBsr *reader);
/* 0, or non-zero when the data ended before n bits were consumed. */
SCMN_API int scmn_bsr_skip(ScmnBsr *reader, int n);
SCMN_API uint32_t scmn_bsr_peek(ScmnBsr *reader, int n);
SCMN_API uint32_t scmn_bsr_skip_peek(ScmnBsr *reader, int n, int m);
SCMN_API void scmn_bsr_skip_to_align8(ScmnBsr *reader);
SCMN_API int scmn_bsr_clz_in_code(uint32_t x);

SCMN_API int scmn_bsr_le_flush(ScmnBsr *reader, int count);
SCMN_API int scmn_bsr_le_read(ScmnBsr *reader, int n);
SCMN_API void scmn_bsr_le_skip(ScmnBsr *reader, int n);
SCMN_API void scmn_bsr_le_skip_to_align8(ScmnBsr *reader);

SCMN_API int scmn_floor_log2(uint32_t x);
SCMN_API int scmn_ceil_log2(uint32_t x);

typedef struct ScmnBsw ScmnBsw;
typedef void (*ScmnBswByteDone)(ScmnBsw *writer);

struct ScmnBsw {
  uint8_t *current; /* byte being filled */
  int32_t free;     /* bits still free in it */
  uint8_t *last;
  uint8_t *start;
  int32_t length;
  ScmnBswByteDone byte_done; /* called with current on the completed byte, or NULL */
};

SCMN_API void scmn_bsw_init(ScmnBsw *writer, uint8_t *buffer, int length,
                            ScmnBswByteDone byte_done);
SCMN_API int scmn_bsw_write1(ScmnBsw *writer, int bit);
/* Bits that would run past the last byte are dropped. */
SCMN_API int scmn_bsw_write(ScmnBsw *writer, uint32_t value, int n);

SCMN_END_DECLS

#endif
