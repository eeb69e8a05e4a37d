/* FLV reader: the file header and the onMetaData message read at create, one
 * stream header for the audio and one for the video stream, each stream read
 * tag by tag through a handle of its own and positioned by the metadata's
 * key-frame table or by a byte estimate with resynchronisation. */
#ifndef SREADERS_SFLVD_H
#define SREADERS_SFLVD_H

#include <stddef.h>
#include <stdint.h>

#include "sreaders/mblk.h"
#include "sreaders/rdbuf.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

#define SFLVD_TAG 0x464C5646u  /* "FLVF" */
#define SFLVDS_TAG 0x464C5653u /* "FLVS" */
#define SFLVD_MAX_STREAMS 2
#define SFLVD_MAX_REGIONS 16

enum {
  SFLVD_OK = 0,
  SFLVD_END = 1,
  SFLVD_ERR_HANDLE = -1, /* also a PreviousTagSize that does not match */
  SFLVD_ERR_FORMAT = -3, /* version, format data, a time seek that found nothing */
  SFLVD_ERR_BUFFER = -4,
  SFLVD_ERR_MEMORY = -5,
  SFLVD_ERR_IO = -6
};

/* Tag types, which are also the stream kinds of the info record. */
enum { SFLVD_TAG_AUDIO = 8, SFLVD_TAG_VIDEO = 9, SFLVD_TAG_SCRIPT = 18 };

/* Audio is stream 0 when present, then video. */
typedef struct sflvd_info {
  int32_t stream_count;
  int32_t audio_count;
  int32_t video_count;
  int32_t kind[SFLVD_MAX_STREAMS]; /* 8 audio, 9 video */
  uint32_t codec[SFLVD_MAX_STREAMS];
  int64_t duration; /* 100 ns */
  int32_t seek;     /* 1 */
  int32_t region_count;
  sfile_region regions[SFLVD_MAX_REGIONS];
} sflvd_info;

/* The first nine words of a stream header. */
typedef struct sflvd_info_vid {
  int32_t stream;
  uint32_t codec; /* sflvd_video_fcc */
  int32_t max_frame;
  int32_t width;
  int32_t height;
  int32_t frame_count;
  int32_t seek;
  int32_t byte_rate;
  int32_t fps;
} sflvd_info_vid;

typedef struct sflvd_info_aud {
  int32_t stream;
  uint32_t codec; /* sflvd_audio_fcc: a four-character code or a format tag */
  int32_t max_frame;
  int32_t sample_rate;
  int32_t bits;
  int32_t channels;
  int32_t seek;
  int32_t byte_rate;
  int32_t bit_rate;
} sflvd_info_aud;

/* One tag header as read from the file. */
typedef struct sflvd_tag {
  uint8_t type;
  int32_t size; /* DataSize */
  int64_t time; /* 100 ns */
  int32_t stream_id;
  int64_t pos; /* first byte of the tag header */
  int32_t key;
  int32_t found;
} sflvd_tag;

/* A stream header; its first nine words are the stream's info record. */
typedef struct sflvd_sh {
  int32_t stream;
  uint32_t codec;
  int32_t max_frame;
  int32_t size_or_rate;       /* width, or sample rate */
  int32_t height_or_bits;     /* height, or bits per sample */
  int32_t frames_or_channels; /* frame count, or channels */
  int32_t seek;
  int32_t byte_rate;
  int32_t rate; /* frame rate, or bit rate */
  uint32_t codec_again;
  uint8_t tag_type;
  int64_t duration;
  uint8_t *config; /* owned */
  int32_t config_len;
  int64_t first_frame;
  int64_t data_start;
  int64_t data_size;
  int64_t data_end;
  int32_t nal_len; /* AVC: bytes of a NAL unit's length prefix */
} sflvd_sh;

/* The onMetaData values the reader understands. */
typedef struct sflvd_num_array {
  int32_t count;
  double *values; /* owned */
} sflvd_num_array;

typedef struct sflvd_metadata {
  uint8_t has_keyframes[4];
  uint8_t has_video[4];
  int32_t unused;
  uint8_t has_metadata[4];
  uint8_t has_cue_points[4];
  uint8_t can_seek_to_end[4];
  double duration;
  double last_timestamp;
  double last_keyframe_timestamp;
  double file_size;
  double data_size;
  double video_codec_id;
  double width;
  double height;
  double frame_rate;
  double video_data_rate;
  double video_size;
  double audio_codec_id;
  double audio_size;
  double audio_data_rate;
  double audio_delay;
  int32_t keyframes;
  sflvd_num_array file_positions;
  sflvd_num_array times; /* seconds */
} sflvd_metadata;

/* Bit reader of the parameter-set parse, most significant bit first. */
typedef struct sflvd_bs {
  uint8_t *cursor;
  int32_t bit_offset;
  uint8_t *last; /* last valid byte */
  uint8_t *start;
  uint8_t *buffer;
  int32_t length;
  int32_t passed;  /* bytes passed over by start-code searches or dropped */
  int32_t written; /* bytes completed by writing */
} sflvd_bs;

#ifdef __cplusplus
static_assert(sizeof(sflvd_info_vid) == 36 && sizeof(sflvd_info_aud) == 36,
              "stream records are nine words");
static_assert(offsetof(sflvd_sh, codec_again) == 36, "a stream header starts with its record");
static_assert(offsetof(sflvd_info, duration) == 32 && offsetof(sflvd_info, regions) == 48 &&
                  sizeof(sflvd_info) == 48 + 16 * 24,
              "sflvd_info is laid out in the reader's order");
#endif

typedef struct sflvd sflvd;
typedef struct sflvds sflvds;

STHMB_API sflvd *sflvd_create(const mfal_ops *ops, const int64_t *duration, sflvd_info *info,
                              int *err);
STHMB_API void sflvd_delete(sflvd *d);
STHMB_API int sflvd_get_info(sflvd *d, sflvd_info *out);
STHMB_API int sflvd_get_info_vid(sflvd *d, int i, sflvd_info_vid *out);
STHMB_API int sflvd_get_info_aud(sflvd *d, int i, sflvd_info_aud *out);
STHMB_API int sflvd_get_format(sflvd *d, int i, void *buf, int *len);

STHMB_API sflvds *sflvds_open(sflvd *d, int i, int *err);
STHMB_API void sflvds_close(sflvds *s);
STHMB_API int sflvds_get_info_vid(sflvds *s, sflvd_info_vid *out);
STHMB_API int sflvds_get_info_aud(sflvds *s, sflvd_info_aud *out);
STHMB_API int sflvds_get_format(sflvds *s, void *buf, int *len);
STHMB_API int sflvds_get_frm(sflvds *s, void *buf, int bufsize, int *size, int64_t *t_start,
                             int64_t *t_end);
STHMB_API int sflvds_seek(sflvds *s, const int64_t *time_in, int64_t *time_out, int mode);

/* The layers beneath, exported with the reader. */
STHMB_API int sflvd_tag_read(const mfal_ops *ops, void *h, sflvd_tag *out);
STHMB_API int sflvd_tag_next(const mfal_ops *ops, void *h, const int64_t *start, int type,
                             int count, const int64_t *end, sflvd_tag *out);
STHMB_API int sflvd_tag_resync(const mfal_ops *ops, void *h, uint8_t *buf, int64_t start,
                               int64_t end, sflvd_tag *out);
STHMB_API int sflvd_metadata_init(const mfal_ops *ops, void *h, const int64_t *first_tag,
                                  sflvd_metadata *md, int64_t *data_start);
STHMB_API void sflvd_metadata_deinit(sflvd_metadata *md);
/* AVCDecoderConfigurationRecord at the cursor to start-code form (inside the
 * library only). */
int sh_video_avc_dec_cfg(sflvd_sh *sh, sflvd_rdbuf *rb, void *out, int *out_size, int *record_bytes,
                         int *consumed);

/* Codec codes by CodecID and SoundFormat, and the four sound rates. */
STHMB_API extern const uint32_t sflvd_video_fcc[8];
STHMB_API extern const uint32_t sflvd_audio_fcc[16];
STHMB_API extern const int32_t sflvd_sound_rate[4];

void sflvd_bs_init(sflvd_bs *bs, uint8_t *buf, int length, int clear);
uint32_t sflvd_bs_read1(sflvd_bs *bs);
uint32_t sflvd_bs_peek(sflvd_bs *bs, int n);
uint32_t sflvd_bs_read(sflvd_bs *bs, int n);
void sflvd_bs_skip(sflvd_bs *bs, int n);
uint32_t sflvd_bs_read_ue(sflvd_bs *bs);
int32_t sflvd_bs_read_se(sflvd_bs *bs);
int sflvd_bs_more(const sflvd_bs *bs); /* bits left before the end */

STHMB_END_DECLS

#endif
