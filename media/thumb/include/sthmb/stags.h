/* The tags record a container reader keeps and the front end reads. */
#ifndef STHMB_STAGS_H
#define STHMB_STAGS_H

#include <stdint.h>

#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

/* Text codes: 700 plus the ID3v2 text-encoding byte. */
enum {
  STAGS_LATIN1 = 700,
  STAGS_UTF16 = 701, /* with its byte-order mark dropped */
  STAGS_UTF16BE = 702,
  STAGS_UTF8 = 703
};

#define STAGS_MAX_PICTURES 16

typedef struct stags_text {
  int32_t code; /* 0 while empty */
  int32_t len;  /* bytes, without a terminator */
  uint8_t *data;
  int32_t spare;
} stags_text;

/* Owned by the reader; valid from the end of its create until its delete. */
typedef struct stags {
  stags_text title;
  stags_text artist;
  stags_text album;
  stags_text genre;
  int32_t year;
  int32_t track;
  int32_t track_total;
  int32_t picture_count;             /* 0-16 */
  bitb pictures[STAGS_MAX_PICTURES]; /* data, length, type 500-503 or 699 */
} stags;

STHMB_END_DECLS

#endif
