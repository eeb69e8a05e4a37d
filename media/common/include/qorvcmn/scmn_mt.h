/* Media-type codes, tag lookups and the key-frame test. */
#ifndef QORVCMN_SCMN_MT_H
#define QORVCMN_SCMN_MT_H

#include <stdint.h>

#include "qorvcmn/scmn_api.h"

SCMN_BEGIN_DECLS

typedef int scmn_mt;

enum {
  MT_VID_MPEG4 = 102,
  MT_VID_H263 = 103,
  MT_VID_H264 = 104,
  MT_VID_WMV7 = 105,
  MT_VID_WMV8 = 106,
  MT_VID_VC1 = 107,
  MT_VID_DIV3 = 110,
  MT_VID_THEORA = 112,
  MT_VID_UNKNOWN = 299,
  MT_AUD_PCM = 300,
  MT_AUD_ALAW = 301,
  MT_AUD_ULAW = 302,
  MT_AUD_MP1 = 303,
  MT_AUD_MP2 = 304,
  MT_AUD_MP3 = 305,
  MT_AUD_AAC = 306,
  MT_AUD_AC3 = 307,
  MT_AUD_DTS = 308,
  MT_AUD_AMRNB = 309,
  MT_AUD_AMRWB = 310,
  MT_AUD_QCELP = 311,
  MT_AUD_WMA = 312,
  MT_AUD_WMAPRO = 313,
  MT_AUD_WMALSL = 314,
  MT_AUD_BSAC = 320,
  MT_AUD_EVRC = 321,
  MT_AUD_FLAC = 322,
  MT_AUD_VORBIS = 323,
  MT_AUD_UNKNOWN = 499,
  MT_IMG_BMP = 500,
  MT_IMG_JPEG = 501,
  MT_IMG_GIF = 502,
  MT_IMG_PNG = 503,
  MT_IMG_UNKNOWN = 699,
  MT_FILE_MP4 = 2000,
  MT_FILE_AVI = 2001,
  MT_FILE_ASF = 2002,
  MT_FILE_MKV = 2003,
  MT_FILE_FLV = 2004,
  MT_FILE_OGG = 2005,
  MT_FILE_WAV = 2006,
  MT_FILE_AAC = 2007,
  MT_FILE_AMR = 2008,
  MT_FILE_UNKNOWN = 2199
};

/* A four-character code as one word, its first character in the low byte. */
#define SCMN_FCC(a, b, c, d)                                                                 \
  ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | \
   ((uint32_t)(uint8_t)(d) << 24))

SCMN_API int scmn_fcc2mt_aud(uint32_t tag);
SCMN_API int scmn_fcc2mt_vid(uint32_t fourcc);
SCMN_API int scmn_fcc2mt(uint32_t tag);
/* 1 when the access unit starts an intra picture; reads only data[0..length). */
SCMN_API int scmn_is_vkeyfrm(int media_type, const uint8_t *data, int length);

SCMN_END_DECLS

#endif
