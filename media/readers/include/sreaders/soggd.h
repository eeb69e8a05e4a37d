/* Ogg reader: up to two logical streams (one FLAC or Vorbis, one Theora)
 * found among the first pages, their header packets, comments and FLAC
 * pictures, durations from the last granule positions, packets read across
 * pages and seeks by page walks. */
#ifndef SREADERS_SOGGD_H
#define SREADERS_SOGGD_H

#include <stdint.h>

#include "sthmb/stags.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

#define SOGGD_TAG 0x4367674Fu  /* "CggO" */
#define SOGGDS_TAG 0x5367674Fu /* "SggO" */
#define SOGGD_MAX_STREAMS 2
#define SOGGD_MAX_SERIALS 32
#define SOGGD_PKT_BUF 65536 /* header packets larger than this drop their stream */
#define SOGGD_SCAN_PAGES 10
#define SOGGD_WINDOW 4096

enum {
  SOGGD_OK = 0,
  SOGGD_END = 1,
  SOGGD_ERR_HANDLE = -1, /* also a bad index, seek mode 2 and above */
  SOGGD_ERR_FORMAT = -3, /* inconsistent data, no usable stream, seek not found */
  SOGGD_ERR_BUFFER = -4, /* the packet stays unread */
  SOGGD_ERR_MEMORY = -5,
  SOGGD_ERR_IO = -6 /* open, size, position or a read */
};

/* Header type flags of a page. */
enum { SOGGD_CONTINUED = 0x01, SOGGD_FIRST = 0x02, SOGGD_LAST = 0x04 };

typedef struct soggd_page {
  uint32_t capture;
  int32_t version;
  int32_t flags;
  int64_t granule; /* -1 when no packet ends on the page */
  uint32_t serial;
  uint32_t sequence;
  uint32_t crc; /* as stored, not verified */
  int32_t segments;
  uint8_t lacing[255];
  int32_t header_size; /* 27 + segments */
  int32_t data_size;   /* sum of the lacing values */
  int32_t page_size;
  int64_t position; /* of the capture pattern */
  int64_t data_position;
  int64_t next_position;
  int32_t valid;
  int32_t key;      /* set by the page walk */
  int32_t cursor;   /* next unread segment */
  int32_t last_end; /* last lacing value below 255, -1 when none */
} soggd_page;

typedef struct soggd_codec soggd_codec;

/* One logical stream; the first nine words are the per-stream records. */
typedef struct soggd_sh {
  int32_t index;
  int32_t media_type; /* 322 FLAC, 323 Vorbis, 112 Theora */
  int32_t max_frame;  /* FLAC only */
  int32_t rate;       /* sample rate, or picture width */
  int32_t bits;       /* bits per sample, or picture height */
  int32_t channels;
  int32_t seek; /* 1 */
  int32_t byte_rate;
  int32_t frame_rate; /* Theora: FRN / FRD */
  int32_t media_type2;
  int64_t duration; /* 100 ns */
  uint8_t *config;
  int32_t config_len;
  uint32_t serial;
  int64_t first_page; /* FLAC: the page of the last header; else behind it */
  int64_t data_end;
  int64_t data_size;
  stags tags;
  const soggd_codec *codec;
  int32_t granule_shift;
  int32_t frn;
  int32_t frd;
} soggd_sh;

typedef struct soggd_info_vid {
  int32_t index;
  int32_t media_type;
  int32_t max_frame;
  int32_t width;
  int32_t height;
  int32_t channels;
  int32_t seek;
  int32_t byte_rate;
  int32_t frame_rate;
} soggd_info_vid;

typedef struct soggd_info_aud {
  int32_t index;
  int32_t media_type;
  int32_t max_frame;
  int32_t sample_rate;
  int32_t bits;
  int32_t channels;
  int32_t seek;
  int32_t byte_rate;
} soggd_info_aud;

typedef struct soggd_info {
  int32_t stream_count;
  int32_t audio_count;
  int32_t video_count;
  int32_t media_type[SOGGD_MAX_STREAMS];
  int64_t duration; /* 100 ns */
  int32_t seek;     /* 1 */
  int32_t region_count;
  sfile_region regions[16];
  stags *tags; /* the streams' tags merged */
} soggd_info;

#ifdef __cplusplus
static_assert(sizeof(soggd_info_vid) == 36, "nine words");
static_assert(sizeof(soggd_info_aud) == 32, "eight words");
#endif

/* Byte reader over memory; multi-byte values in stored (little-endian) order. */
typedef struct soggd_bsr {
  const uint8_t *start;
  const uint8_t *cursor;
  const uint8_t *end;
  int32_t length;
  int32_t remaining;
} soggd_bsr;

/* Header reader: (packet buffer, first segment length, buffer size, stream,
 * row, ops, handle, page on the stream's first page) -> 0 or -1. */
typedef int (*soggd_hdr_fn)(uint8_t *buf, int first_len, int bufsize, soggd_sh *sh,
                            const soggd_codec *row, const mfal_ops *ops, void *h, soggd_page *page);
typedef int64_t (*soggd_time_fn)(const soggd_sh *sh, const int64_t *granule);
typedef int (*soggd_granule_fn)(const soggd_sh *sh, const soggd_page *page);
typedef int (*soggd_keyfrm_fn)(const soggd_sh *sh, const uint8_t *packet, int len);

struct soggd_codec {
  uint8_t magic[8];
  int32_t magic_len; /* 0 ends the table */
  int32_t media_type;
  soggd_hdr_fn init;
  soggd_time_fn time;
  soggd_granule_fn granule_valid;
  soggd_keyfrm_fn keyfrm;
};

typedef struct soggd soggd;
typedef struct soggds soggds;

/* Demuxer and streams. */
STHMB_API soggd *soggd_create(const mfal_ops *ops, const int64_t *duration, soggd_info *info,
                              int *err);
STHMB_API void soggd_delete(soggd *d);
STHMB_API int soggd_get_info(soggd *d, soggd_info *out);
STHMB_API int soggd_get_info_vid(soggd *d, int i, soggd_info_vid *out);
STHMB_API int soggd_get_info_aud(soggd *d, int i, soggd_info_aud *out);
STHMB_API int soggd_get_format(soggd *d, int i, void *buf, int *len);

STHMB_API soggds *soggds_open(soggd *d, int i, int *err);
STHMB_API void soggds_close(soggds *s);
STHMB_API int soggds_get_info_vid(soggds *s, soggd_info_vid *out);
STHMB_API int soggds_get_info_aud(soggds *s, soggd_info_aud *out);
STHMB_API int soggds_get_format(soggds *s, void *buf, int *len);
STHMB_API int soggds_get_frm(soggds *s, void *buf, int bufsize, int *size, int64_t *t_start,
                             int64_t *t_end);
STHMB_API int soggds_seek(soggds *s, const int64_t *time_in, int64_t *time_out, int mode);

/* Pages and packets. */
STHMB_API int soggd_pageh_read(const mfal_ops *ops, void *h, soggd_page *out);
STHMB_API int soggd_page_next(const mfal_ops *ops, void *h, const int64_t *start, uint32_t serial,
                              int count, const int64_t *end, soggd_page *out);
STHMB_API int soggds_get_pkt(const mfal_ops *ops, void *h, int64_t *end, uint32_t serial,
                             soggd_page *page, void *buf, int *size, int bufsize,
                             int64_t *first_granule, int64_t *last_granule);
STHMB_API int soggd_page_resync(const mfal_ops *ops, void *h, int64_t start, int64_t end,
                                int64_t step, soggd_page *out, uint8_t *buffer, int buffer_size);

/* Codec table, header readers, granule times and checks. */
STHMB_API const soggd_codec *soggd_codec_table(void);
STHMB_API const soggd_codec *soggd_codec_find(const uint8_t *segment, int len);
STHMB_API int soggd_flac_init(uint8_t *buf, int first_len, int bufsize, soggd_sh *sh,
                              const soggd_codec *row, const mfal_ops *ops, void *h,
                              soggd_page *page);
STHMB_API int soggd_vorb_init(uint8_t *buf, int first_len, int bufsize, soggd_sh *sh,
                              const soggd_codec *row, const mfal_ops *ops, void *h,
                              soggd_page *page);
STHMB_API int soggd_theora_init(uint8_t *buf, int first_len, int bufsize, soggd_sh *sh,
                                const soggd_codec *row, const mfal_ops *ops, void *h,
                                soggd_page *page);
STHMB_API int64_t soggd_flac_time(const soggd_sh *sh, const int64_t *granule);
STHMB_API int64_t soggd_vorb_time(const soggd_sh *sh, const int64_t *granule);
STHMB_API int64_t soggd_theora_time(const soggd_sh *sh, const int64_t *granule);
STHMB_API int soggd_flac_granule_valid(const soggd_sh *sh, const soggd_page *page);
STHMB_API int soggd_vorb_granule_valid(const soggd_sh *sh, const soggd_page *page);
STHMB_API int soggd_theora_granule_valid(const soggd_sh *sh, const soggd_page *page);
STHMB_API int soggd_theora_keyfrm(const soggd_sh *sh, const uint8_t *packet, int len);

/* Comments, tags and configuration bytes. */
STHMB_API int soggd_comment(const uint8_t *body, int length, stags *out);
STHMB_API int soggd_tag_merge(stags *dst, const stags *src);
STHMB_API void soggd_tag_free(stags *t);
STHMB_API int soggd_sh_fmt_append(soggd_sh *sh, const void *bytes, int length);
STHMB_API void soggd_bsr_ctor(soggd_bsr *r, const uint8_t *bytes, int length);
STHMB_API void soggd_bsr_dtor(soggd_bsr *r);
STHMB_API int soggd_bsr_bytes(soggd_bsr *r, void *dst, int n);
STHMB_API int soggd_bsr_u8(soggd_bsr *r, uint8_t *out);
STHMB_API int soggd_bsr_u16(soggd_bsr *r, uint16_t *out);
STHMB_API int soggd_bsr_u32(soggd_bsr *r, uint32_t *out);

STHMB_END_DECLS

#endif
