/* Export and linkage markers, result codes and the media time of libsthmb. */
#ifndef STHMB_STHMB_API_H
#define STHMB_STHMB_API_H

#include <stdint.h>

#if defined(__GNUC__)
#define STHMB_API __attribute__((visibility("default")))
#define STHMB_HIDDEN __attribute__((visibility("hidden")))
#else
#define STHMB_API
#define STHMB_HIDDEN
#endif

#ifdef __cplusplus
#define STHMB_BEGIN_DECLS extern "C" {
#define STHMB_END_DECLS }
#else
#define STHMB_BEGIN_DECLS
#define STHMB_END_DECLS
#endif

STHMB_BEGIN_DECLS

/* Results of the front end. Decoders may report STHMB_END internally. */
enum {
  STHMB_OK = 0,
  STHMB_END = 1,
  STHMB_ERR_ARG = -1,         /* null or foreign handle, bad index, time past the duration */
  STHMB_ERR_MEMORY = -2,      /* an allocation failed */
  STHMB_ERR_SOURCE = -3,      /* no source; a cover whose type is not a picture */
  STHMB_ERR_OPEN = -4,        /* slot 0 of the I/O table gave no handle */
  STHMB_ERR_UNSUPPORTED = -5, /* file type not served */
  STHMB_ERR_PARSE = -6,       /* cannot parse, reader or decoder failed */
  STHMB_ERR_SHORT = -7,       /* a frame could not be read completely */
  STHMB_ERR_NOTHING = -8,     /* nothing to extract */
  STHMB_ERR_PARAM = -100      /* bad parameter inside the decoding path */
};

/* Media time: signed count of 100-ns units. */
typedef int64_t sthmb_time;
#define STHMB_TIME_PER_SECOND ((sthmb_time)10000000)

STHMB_END_DECLS

#endif
