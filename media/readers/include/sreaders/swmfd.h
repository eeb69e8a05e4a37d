/* ASF (WMV, WMA) reader: the header objects walked once at create, up to
 * eight stream slots read packet by packet into whole media objects, seeks by
 * the Simple Index, by the packet count of a single audio stream or by a
 * crawl over the packets' send times. */
#ifndef SREADERS_SWMFD_H
#define SREADERS_SWMFD_H

#include <stdint.h>

#include "sthmb/stags.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

#define SWMFD_TAG 0x574D4644u  /* "WMFD" */
#define SWMFDS_TAG 0x574D4653u /* "WMFS" */
#define SWMFD_MAX_STREAMS 8

enum {
  SWMFD_OK = 0,
  SWMFD_END = 1,
  SWMFD_ERR_NOTOPEN = -1, /* also a bad seek mode or an index search without result */
  SWMFD_ERR_NOINDEX = -2, /* seek without usable index, no key frame in reach */
  SWMFD_ERR_SHORT = -3,   /* open failed or a short packet read */
  SWMFD_ERR_FORMAT = -4,  /* header not recognised or a malformed data packet */
  SWMFD_ERR_HANDLE = -5,  /* also an open stream opened again */
  SWMFD_ERR_BUFFER = -6,  /* frame larger than the buffer */
  SWMFD_ERR_MEMORY = -7
};

/* Stream kinds of the info record. */
enum { SWMFD_KIND_AUDIO = 1, SWMFD_KIND_VIDEO = 2, SWMFD_KIND_COMMAND = 3 };

typedef struct swmf_guid {
  uint8_t b[16]; /* as stored in the file */
} swmf_guid;

typedef struct swmfd_info {
  int32_t stream_count;
  int32_t video_count;
  int32_t audio_count;
  int32_t kind[SWMFD_MAX_STREAMS];
  uint32_t codec[SWMFD_MAX_STREAMS]; /* wFormatTag or biCompression */
  int64_t duration;                  /* play duration - preroll, 100 ns */
  int32_t seek;                      /* always 1 */
  stags *tags;
  int32_t region_count;
  sfile_region regions[16];
} swmfd_info;

typedef struct swmfd_info_vid {
  int32_t slot;
  uint32_t codec;
  int32_t max_frame;
  int32_t width;
  int32_t height;
  int32_t zero;
  int32_t bits;
  int32_t seek;
  int32_t byte_rate;
  int32_t fps;
} swmfd_info_vid;

typedef struct swmfd_info_aud {
  int32_t slot;
  int32_t format_tag;
  int32_t max_frame;
  int32_t sample_rate;
  int32_t bits;
  int32_t channels;
  int32_t avg_bytes;
  int32_t block_align;
  int64_t duration;
  int32_t seek;
} swmfd_info_aud;

typedef struct swmfd swmfd;
typedef struct swmfds swmfds;

/* The object GUIDs, and the GUID helpers (kept inside the library, which
 * exports only the reader's entry points). */
extern const swmf_guid SWMF_GUID_HDR, SWMF_GUID_DATA, SWMF_GUID_SIMPLE_INDEX, SWMF_GUID_FILE_PROP,
    SWMF_GUID_STRM_PROP, SWMF_GUID_CONTENT_DSC, SWMF_GUID_HDR_EXTENSION, SWMF_GUID_CODEC_LIST,
    SWMF_GUID_EXTENDED_CONTENT_DSC, SWMF_GUID_STRM_BITRATE_PROP, SWMF_GUID_EXT_STRM_PROP,
    SWMF_GUID_MEDIA_AUDIO, SWMF_GUID_MEDIA_VIDEO, SWMF_GUID_MEDIA_COMMAND;
/* 1 when the two GUIDs are equal. */
int swmf_cmp_guid(const swmf_guid *a, const swmf_guid *b);
swmf_guid swmf_get_guid(const uint8_t bytes[16]);

STHMB_API swmfd *swmfd_create(const mfal_ops *ops, const void *param, swmfd_info *info, int *err);
STHMB_API void swmfd_delete(swmfd *d);
STHMB_API int swmfd_get_info_vid(swmfd *d, int i, swmfd_info_vid *out);
STHMB_API int swmfd_get_info_aud(swmfd *d, int i, swmfd_info_aud *out);
STHMB_API int swmfd_get_format(swmfd *d, int i, void *buf, int *len);

STHMB_API swmfds *swmfds_open(swmfd *d, int i, int *err);
STHMB_API void swmfds_close(swmfds *s);
/* extra is reserved and may be NULL. */
STHMB_API int swmfds_get_frm(swmfds *s, void *buf, int bufsize, int *size, int64_t *t_start,
                             int64_t *t_end, void *extra);
STHMB_API int swmfds_seek(swmfds *s, const int64_t *time_in, int64_t *time_out, int mode);
STHMB_API int swmfds_get_info_vid(swmfds *s, swmfd_info_vid *out);
STHMB_API int swmfds_get_info_aud(swmfds *s, swmfd_info_aud *out);
STHMB_API int swmfds_get_format(swmfds *s, void *buf, int *len);

STHMB_END_DECLS

#endif
