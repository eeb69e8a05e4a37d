/* What the front end relies on of every container reader. Each reader's own
 * create, info records and codes are its own; these are the shared shapes. */
#ifndef STHMB_STHMB_READER_H
#define STHMB_STHMB_READER_H

#include <stdint.h>

#include "sthmb/stags.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_io.h"
#include "sthmb/sthmb_tag.h"

STHMB_BEGIN_DECLS

/* Open mode of every stream and index handle (read only, bit 0 clear). */
#define SREADER_STREAM_MODE 2
/* Stream kinds in the information records where a reader uses these codes. */
enum { SREADER_KIND_OTHER = 0, SREADER_KIND_AUDIO = 1, SREADER_KIND_VIDEO = 2 };
/* Seek modes: to a time (0 rewinds), next key frame, previous key frame. */
enum { SREADER_SEEK_TIME = 0, SREADER_SEEK_NEXT = 1, SREADER_SEEK_PREV = 2 };
#define SREADER_MAX_REGIONS 16

/* Stream entries with the common shape (ASF adds a trailing record pointer to
 * get_frm; the audio readers take the demuxer object for the stream). */
typedef int (*sreader_get_frm_fn)(void *stream, void *buf, int bufsize, int *size, int64_t *t_start,
                                  int64_t *t_end);
typedef int (*sreader_seek_fn)(void *stream, const int64_t *t_in, int64_t *t_out, int mode);
typedef int (*sreader_get_format_fn)(void *stream, void *buf, int *len);
typedef void *(*sreader_open_fn)(void *reader, int index, int *err);
typedef void (*sreader_close_fn)(void *stream);

STHMB_END_DECLS

#endif
