/* MP4/3GP reader: the box tree walked once at create, at most one video and
 * one audio track kept, each read as a track stream. */
#ifndef SREADERS_SMP4FD_H
#define SREADERS_SMP4FD_H

#include <stdint.h>

#include "sthmb/stags.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

#define SMP4FD_TAG 0x4D503446u  /* "MP4F" */
#define SMP4FDS_TAG 0x4D503453u /* "MP4S" */
#define SMP4FD_MAX_TRACKS 2

enum {
  SMP4FD_OK = 0,
  SMP4FD_END = 1,
  SMP4FD_ERR_HANDLE = -1, /* also a failed sample read */
  SMP4FD_ERR_PARSE = -2,  /* walk failed, bad stream index, track set-up */
  SMP4FD_ERR_NOSYNC = -3, /* key-frame seek without a sync table (video) */
  SMP4FD_ERR_BUFFER = -4, /* buffer too small: the sample is passed over */
  SMP4FD_ERR_MEMORY = -5,
  SMP4FD_ERR_OPEN = -6
};

typedef struct smp4fd_info {
  int32_t track_count;
  int32_t video_count;
  int32_t audio_count;
  int32_t kind[SMP4FD_MAX_TRACKS]; /* 2 video, 1 audio, 0 other */
  uint32_t codec[SMP4FD_MAX_TRACKS];
  int64_t duration; /* 100 ns */
  int32_t seek;
  int32_t region_count;
  sfile_region regions[16];
  stags *tags;
} smp4fd_info;

typedef struct smp4fd_info_vid {
  int32_t track;
  uint32_t codec;
  int32_t max_frame;
  int32_t width;
  int32_t height;
  int32_t sample_count;
  int32_t depth;
  int32_t has_sync;
  int32_t byte_rate;
  int32_t fps;
  int32_t media_type;
} smp4fd_info_vid;

typedef struct smp4fd_info_aud {
  int32_t track;
  uint32_t codec;
  int32_t max_frame;
  int32_t sample_rate;
  int32_t bits;
  int32_t channels;
  int32_t key;
  int32_t byte_rate;
  int32_t object_type;
  int32_t media_type;
} smp4fd_info_aud;

typedef struct smp4fd smp4fd;
typedef struct smp4fds smp4fds;

STHMB_API smp4fd *smp4fd_create(const mfal_ops *ops, const void *param, smp4fd_info *info,
                                int *err);
STHMB_API void smp4fd_delete(smp4fd *d);
STHMB_API int smp4fd_get_info_vid(smp4fd *d, int i, smp4fd_info_vid *out);
STHMB_API int smp4fd_get_info_aud(smp4fd *d, int i, smp4fd_info_aud *out);
STHMB_API int smp4fd_get_format(smp4fd *d, int i, void *buf, int *len);
STHMB_API int smp4fd_get_udta(smp4fd *d, void *buf, int *len);

STHMB_API smp4fds *smp4fds_open(smp4fd *d, int i, int *err);
STHMB_API void smp4fds_close(smp4fds *s);
STHMB_API int smp4fds_get_frm(smp4fds *s, void *buf, int bufsize, int *size, int64_t *t_start,
                              int64_t *t_end);
STHMB_API int smp4fds_seek(smp4fds *s, const int64_t *time_in, int64_t *time_out, int mode);
STHMB_API int smp4fds_get_info_vid(smp4fds *s, smp4fd_info_vid *out);
STHMB_API int smp4fds_get_info_aud(smp4fds *s, smp4fd_info_aud *out);
STHMB_API int smp4fds_get_format(smp4fds *s, void *buf, int *len);

STHMB_END_DECLS

#endif
