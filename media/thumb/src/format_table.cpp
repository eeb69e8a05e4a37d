// Binding of file types to format functions. Each format's four functions are
// referred to weakly: glue that is not linked in leaves its types unserved.
#include "format_table.h"

#include "qorvcmn/scmn_mt.h"

#define STHMB_WEAK_FORMAT(word)                                                              \
  _Pragma(STHMB_STR(weak sthmb_##word##_open)) _Pragma(STHMB_STR(weak sthmb_##word##_close)) \
      _Pragma(STHMB_STR(weak sthmb_##word##_extract))                                        \
          _Pragma(STHMB_STR(weak sthmb_##word##_release))
#define STHMB_STR(x) #x

STHMB_WEAK_FORMAT(mp123)
STHMB_WEAK_FORMAT(flac)
STHMB_WEAK_FORMAT(aac)
STHMB_WEAK_FORMAT(amr)
STHMB_WEAK_FORMAT(wav)
STHMB_WEAK_FORMAT(avi)
STHMB_WEAK_FORMAT(mp4)
STHMB_WEAK_FORMAT(wmf)
STHMB_WEAK_FORMAT(flv)
STHMB_WEAK_FORMAT(mkv)

namespace {
struct format_fns {
  sthmb_fmt_open_fn open;
  sthmb_fmt_close_fn close;
  sthmb_fmt_extract_fn extract;
  sthmb_fmt_release_fn release;
};

#define STHMB_FORMAT(word)                                                                    \
  format_fns {                                                                                \
    sthmb_##word##_open, sthmb_##word##_close, sthmb_##word##_extract, sthmb_##word##_release \
  }

format_fns lookup(int type) {
  switch (type) {
    case MT_AUD_MP1:
    case MT_AUD_MP2:
    case MT_AUD_MP3:
      return STHMB_FORMAT(mp123);
    case MT_AUD_FLAC:
      return STHMB_FORMAT(flac);
    case MT_IMG_BMP:
      return STHMB_FORMAT(bmp);
    case MT_IMG_JPEG:
      return STHMB_FORMAT(jpg);
    case MT_IMG_GIF:
      return STHMB_FORMAT(gif);
    case MT_IMG_PNG:
      return STHMB_FORMAT(png);
    case MT_FILE_MP4:
      return STHMB_FORMAT(mp4);
    case MT_FILE_AVI:
      return STHMB_FORMAT(avi);
    case MT_FILE_ASF:
      return STHMB_FORMAT(wmf);
    case MT_FILE_MKV:
      return STHMB_FORMAT(mkv);
    case MT_FILE_FLV:
      return STHMB_FORMAT(flv);
    case MT_FILE_WAV:
      return STHMB_FORMAT(wav);
    case MT_FILE_AAC:
      return STHMB_FORMAT(aac);
    case MT_FILE_AMR:
      return STHMB_FORMAT(amr);
    default:
      return format_fns{};
  }
}
}  // namespace

bool sthmb_bind_format(int type, sthmb_ctx *ctx) {
  format_fns f = lookup(type);
  if (f.open == nullptr || f.close == nullptr || f.extract == nullptr || f.release == nullptr) {
    return false;
  }
  ctx->open = f.open;
  ctx->close = f.close;
  ctx->extract = f.extract;
  ctx->release = f.release;
  return true;
}
