/* AVI reader: the RIFF header walk at create (OpenDML "AVIX" parts
 * included), one stream object per kept stream header, each read through an
 * index strategy of its own (idx1, idx1 for seeking only, no index or the
 * OpenDML indexes). */
#ifndef SREADERS_SAVID_H
#define SREADERS_SAVID_H

#include <stddef.h>
#include <stdint.h>

#include "sthmb/sthmb.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

#define SAVID_TAG 0x41564944u  /* "AVID" */
#define SAVIDS_TAG 0x41564453u /* "AVDS" */
#define SAVID_MAX_STREAMS 32
#define SAVID_MAX_REGIONS 16

enum {
  SAVID_OK = 0,
  SAVID_END = 1,
  SAVID_ERR_SIZE = -1,   /* file size not available */
  SAVID_ERR_STREAM = -2, /* stream not open, already open or no usable stream */
  SAVID_ERR_MODE = -3,   /* seek mode not available */
  SAVID_ERR_IO = -4,     /* open or I/O */
  SAVID_ERR_FILE = -6,   /* file structure */
  SAVID_ERR_HANDLE = -7, /* bad handle or argument */
  SAVID_ERR_BUFFER = -8, /* buffer too small */
  SAVID_ERR_MEMORY = -10
};

/* Create modes: index from idx1, no index, idx1 for seeking only. */
enum { SAVID_MODE_IDX1 = 0, SAVID_MODE_NOIDX = 1, SAVID_MODE_SEEKONLY = 2 };
/* Stream kinds. */
enum { SAVID_KIND_OTHER = 0, SAVID_KIND_AUDIO = 1, SAVID_KIND_VIDEO = 2 };

typedef struct savid_info {
  int32_t stream_count;
  int32_t video_count;
  int32_t audio_count;
  int32_t reserved;
  int32_t kind[SAVID_MAX_STREAMS];
  uint32_t codec[SAVID_MAX_STREAMS]; /* biCompression, wFormatTag or the handler */
  int64_t duration;
  int32_t seek; /* 3 with an index, 1 without */
  int32_t region_count;
  sfile_region regions[SAVID_MAX_REGIONS];
} savid_info;

typedef struct savid_info_vid {
  int32_t stream;
  uint32_t codec;
  int32_t max_frame;
  int32_t width;
  int32_t height;
  int32_t frame_count;
  int32_t seek;
  int32_t byte_rate;
  int32_t fps;
  int32_t media_type;
} savid_info_vid;

typedef struct savid_info_aud {
  int32_t stream;
  uint32_t format_tag;
  int32_t max_frame;
  int32_t sample_rate;
  int32_t bits;
  int32_t channels;
  int32_t seek;
  int32_t byte_rate;
  int32_t media_type;
} savid_info_aud;

#ifdef __cplusplus
static_assert(sizeof(sfile_region) == 24, "a file region is 24 bytes");
static_assert(offsetof(savid_info, kind) == 16 && offsetof(savid_info, codec) == 144 &&
                  offsetof(savid_info, duration) == 272 && offsetof(savid_info, seek) == 280 &&
                  offsetof(savid_info, regions) == 288 && sizeof(savid_info) == 672,
              "savid_info is laid out as its dump reads it");
static_assert(sizeof(savid_info_vid) == 40 && sizeof(savid_info_aud) == 36,
              "stream records are 10 and 9 words");
#endif

typedef struct savid savid;
typedef struct savids savids;

STHMB_API savid *savid_create(const mfal_ops *ops, const int *mode, savid_info *info, int *err);
STHMB_API void savid_delete(savid *d);
STHMB_API int savid_get_info(savid *d, savid_info *out);
STHMB_API int savid_get_info_vid(savid *d, int i, savid_info_vid *out);
STHMB_API int savid_get_info_aud(savid *d, int i, savid_info_aud *out);
STHMB_API int savid_get_format(savid *d, int i, void *buf, int *len);
STHMB_API int savid_array_find(int32_t key, const int32_t *values, int count);
STHMB_API int savid_dump(savid *d, void *buf, int *len, int room);

STHMB_API savids *savids_open(savid *d, int i, int *err);
STHMB_API void savids_close(savids *s);
STHMB_API int savids_get_frm(savids *s, void *buf, int bufsize, int *size, int64_t *t_start,
                             int64_t *t_end);
STHMB_API int savids_seek(savids *s, const int64_t *time_in, int64_t *time_out, int mode);
STHMB_API int savids_get_info_vid(savids *s, savid_info_vid *out);
STHMB_API int savids_get_info_aud(savids *s, savid_info_aud *out);
STHMB_API int savids_get_format(savids *s, void *buf, int *len);
STHMB_API int savids_dump(savids *s, void *buf, int *len, int room);

STHMB_END_DECLS

#endif
