/* Matroska (and WebM) reader: the Segment scanned once at create through its
 * SeekHead, one slot per TrackEntry read block by block from the Clusters,
 * seeks through the Cues. */
#ifndef SREADERS_SMKVD_H
#define SREADERS_SMKVD_H

#include <stdint.h>

#include "sthmb/stags.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

#define SMKVD_TAG 0x4D4B5644u  /* "MKVD" */
#define SMKVDS_TAG 0x4D4B4453u /* "MKDS" */
#define SMKVD_MAX_TRACKS 31
#define SMKVD_INFO_SLOTS 32

enum {
  SMKVD_OK = 0,
  SMKVD_END = 1,
  SMKVD_ERR_READ = -1,
  SMKVD_ERR_NOTOPEN = -2,     /* also no track at create */
  SMKVD_ERR_UNSUPPORTED = -3, /* subtitle info, seek without Cues, bad mode, no Cluster */
  SMKVD_ERR_OPEN = -4,        /* open failed or stream already open */
  SMKVD_ERR_SHORT = -4,       /* short read of a frame located by a size query */
  SMKVD_ERR_HEADER = -6,      /* header or first Cluster unreadable */
  SMKVD_ERR_HANDLE = -7,
  SMKVD_ERR_MEMORY = -8 /* also a buffer too small */
};

/* Track kinds of the info record. */
enum { SMKVD_KIND_VIDEO = 1, SMKVD_KIND_AUDIO = 2, SMKVD_KIND_SUBTITLE = 17 };

typedef struct smkvd_info {
  int32_t track_count;
  int32_t video_count;
  int32_t audio_count;
  int32_t subtitle_count;
  int32_t kind[SMKVD_INFO_SLOTS];
  uint32_t codec[SMKVD_INFO_SLOTS]; /* left zero: read per track */
  int64_t duration;                 /* 100 ns */
  int32_t seek;                     /* 1 with Cues */
  int32_t region_count;
  sfile_region regions[16];
  stags *tags;
} smkvd_info;

typedef struct smkvd_info_vid {
  int32_t track;
  uint32_t codec; /* four-character code */
  int32_t max_frame;
  int32_t width;
  int32_t height;
  int32_t seek;
  int32_t frame_count;
  int32_t byte_rate;
  int32_t fps;
  int32_t media_type;
} smkvd_info_vid;

typedef struct smkvd_info_aud {
  int32_t track;
  uint32_t codec; /* WAVE format tag or four-character code */
  int32_t zero;
  int32_t sample_rate;
  int32_t bits;
  int32_t channels;
  int32_t seek;
  int32_t zero2;
  int32_t media_type;
} smkvd_info_aud;

typedef struct smkvd smkvd;
typedef struct smkvds smkvds;

STHMB_API smkvd *smkvd_create(const mfal_ops *ops, const void *param, smkvd_info *info, int *err);
STHMB_API void smkvd_delete(smkvd *d);
STHMB_API int smkvd_get_info_vid(smkvd *d, int i, smkvd_info_vid *out);
STHMB_API int smkvd_get_info_aud(smkvd *d, int i, smkvd_info_aud *out);
STHMB_API int smkvd_get_info_sub(smkvd *d, int i, void *out);
STHMB_API int smkvd_get_format(smkvd *d, int i, void *buf, int *len);

STHMB_API smkvds *smkvds_open(smkvd *d, int i, int *err);
STHMB_API void smkvds_close(smkvds *s);
STHMB_API int smkvds_get_frm(smkvds *s, void *buf, int bufsize, int *size, int64_t *t_start,
                             int64_t *t_end);
STHMB_API int smkvds_seek(smkvds *s, const int64_t *time_in, int64_t *time_out, int mode);
STHMB_API int smkvds_get_info_vid(smkvds *s, smkvd_info_vid *out);
STHMB_API int smkvds_get_info_aud(smkvds *s, smkvd_info_aud *out);
STHMB_API int smkvds_get_info_sub(smkvds *s);
STHMB_API int smkvds_get_format(smkvds *s, void *buf, int *len);

/* EBML element headers and bare numbers read through a table and a handle:
 * 0, or -1 on a short read or a bad leading byte. */
STHMB_API int smkvd_ebml_get_id_len64(const mfal_ops *ops, void *h, uint32_t *id, uint64_t *size);
STHMB_API int smkvd_ebml_get_id_len32(const mfal_ops *ops, void *h, uint32_t *id, uint32_t *size);
STHMB_API int smkvd_ebml_get_len64(const mfal_ops *ops, void *h, uint64_t *value);
STHMB_API int smkvd_ebml_get_len32(const mfal_ops *ops, void *h, uint32_t *value);
STHMB_API int smkvd_get_clz(uint8_t byte);

STHMB_END_DECLS

#endif
