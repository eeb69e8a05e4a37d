/* The thumbnail library's C interface: open a media source, read its details,
 * extract one picture into the caller's image descriptor, close. */
#ifndef STHMB_STHMB_H
#define STHMB_STHMB_H

#include <stdint.h>

#include "qorvcmn/simgp_dbuf.h"
#include "sthmb/stags.h"
#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

#define STHMB_MAX_VIDEO 4
#define STHMB_MAX_PICTURES 4
#define STHMB_MAX_AUDIO 8
#define STHMB_PATH_MAX 256

typedef struct sthmb_vstream {
  int32_t codec; /* scmn_mt video code, 299 unrecognised */
  int32_t width;
  int32_t height;
  int32_t frame_rate;
  int32_t frame_count; /* 0 where not known */
  int32_t bit_rate;    /* bits per second */
  uint32_t detail;     /* codec detail flags, 0 where not probed */
} sthmb_vstream;

typedef struct sthmb_astream {
  int32_t codec; /* scmn_mt audio code */
  int32_t sample_rate;
  int32_t channels;
  int32_t bits;
  int32_t bit_rate;
  uint32_t detail;
} sthmb_astream;

typedef struct sthmb_picture {
  int32_t type; /* 500 BMP, 501 JPEG, 502 GIF, 503 PNG, 699 unknown */
  int32_t width;
  int32_t height;
  int32_t flag; /* 1 for a progressive JPEG or an animated PNG */
} sthmb_picture;

typedef struct sthmb_details {
  int32_t video_count;
  int32_t picture_count;
  int32_t audio_count;
  int64_t duration; /* 100-ns units; 0 for still images */
  sthmb_vstream video[STHMB_MAX_VIDEO];
  sthmb_picture picture[STHMB_MAX_PICTURES];
  sthmb_astream audio[STHMB_MAX_AUDIO];
  int32_t file_type; /* scmn_mt file code; 2199 until detected */
  stags *tags;       /* the reader's, valid until close; or null */
  int32_t reserved[2];
} sthmb_details;

/* Request flags: bits 0-15 placement (sthmb_codec.h), bit 31 dither. */
#define STHMB_REQ_DITHER 0x80000000u

typedef struct sthmb_req {
  int32_t index; /* video entry for a file with video, else picture entry */
  int64_t time;  /* 100-ns units; -1: the next key frame */
  uint32_t flags;
} sthmb_req;

typedef struct sthmb_ctx sthmb_ctx;

STHMB_API sthmb_ctx *sthmb_open(const char *path, sthmb_details *details, int *err);
STHMB_API sthmb_ctx *sthmb_open_bitb(const bitb *source, sthmb_details *details, int *err);
STHMB_API sthmb_ctx *sthmb_open_mfal(const mfal_ops *table, sthmb_details *details, int *err);
STHMB_API int sthmb_extract(sthmb_ctx *ctx, const sthmb_req *req, sthmbc_dbuf *dst,
                            int64_t *actual);
STHMB_API void sthmb_close(sthmb_ctx *ctx);
/* "<Mmm dd yyyy> <hh:mm:ss>\n", the library's build time. */
STHMB_API const char *sthmb_version(void);

/* Path table (slot 13: the path text). */
STHMB_API void *sthmb_file_open(const mfal_ops *table, int mode);
STHMB_API void sthmb_file_close(void *handle);
STHMB_API int sthmb_file_read(void *handle, void *buf, int len);
STHMB_API int sthmb_file_write(void *handle, const void *buf, int len);
STHMB_API int sthmb_file_tell(void *handle, int64_t *pos);
STHMB_API int sthmb_file_seek(void *handle, const int64_t *pos);
STHMB_API int sthmb_file_skip(void *handle, const int64_t *count);
STHMB_API int sthmb_file_size(void *handle, int64_t *size);
STHMB_API void sthmb_file_io_free(mfal_ops *table);

/* Memory table (slot 13: a memory source record). */
typedef struct sthmb_memsrc {
  uint8_t *data;
  int64_t size;
} sthmb_memsrc;

STHMB_API void *sthmb_bitb_open(const mfal_ops *table, int mode);
STHMB_API void sthmb_bitb_close(void *handle);
STHMB_API int sthmb_bitb_read(void *handle, void *buf, int len);
STHMB_API int sthmb_bitb_write(void *handle, const void *buf, int len);
STHMB_API int sthmb_bitb_tell(void *handle, int64_t *pos);
STHMB_API int sthmb_bitb_seek(void *handle, const int64_t *pos);
STHMB_API int sthmb_bitb_skip(void *handle, const int64_t *count);
STHMB_API int sthmb_bitb_size(void *handle, int64_t *size);

/* File-type detection and picture information. */
STHMB_API int sthmb_get_file_type(const mfal_ops *io, void *handle, int *type);
STHMB_API int sthmb_get_img_info(const bitb *picture, sthmb_picture *out);
STHMB_API int sthmb_get_img_info_jpg(const bitb *picture, sthmb_picture *out);
STHMB_API int sthmb_get_img_info_bmp(const bitb *picture, sthmb_picture *out);
STHMB_API int sthmb_get_img_info_png(const bitb *picture, sthmb_picture *out);
STHMB_API int sthmb_get_img_info_gif(const bitb *picture, sthmb_picture *out);

/* A region of a file as the container readers report them. */
typedef struct sfile_region {
  int32_t kind; /* 0 data, 1 header, 2 index */
  int32_t zero;
  int64_t offset;
  int64_t size;
} sfile_region;

STHMB_API int sthmb_file_to_bitb(const mfal_ops *io, void *handle, int type, bitb *out);
STHMB_API int sthmb_read_blk(const mfal_ops *io, void *handle, const sfile_region *region,
                             void *buf);
STHMB_API uint32_t sthmb_get_details(int codec, const uint8_t *bytes, int length);

#define STHMB_VC1_SLM_LEN 36
STHMB_API int sthmb_vc1_enc_slm(const uint8_t *struct_c, int length, uint8_t out[36], int width,
                                int height);

STHMB_END_DECLS

#endif
