// Whether an access unit starts an intra picture, from its first bytes.
#include "qorvcmn/scmn_mt.h"

namespace {

// Media type 111 is an H.263 variant that is tested the same way.
constexpr int kH263Variant = 111;

int mpeg4_key(const uint8_t *d, int len) {
  for (int i = 0; i + 5 <= len; ++i)
    if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1 && d[i + 3] == 0xB6)
      return (d[i + 4] >> 6) == 0 ? 1 : 0;
  return 0;
}

// Picture header after a start code at p, with `left` bytes from p on.
int h263_header_key(const uint8_t *p, int left) {
  int source_format = (p[4] >> 2) & 7;
  if (source_format != 7) return ((p[4] >> 1) & 1) == 0 ? 1 : 0;
  int ufep = ((p[4] & 3) << 1) | (p[5] >> 7);
  int type;
  if (ufep == 1) {
    if (left < 8) return 0;  // the picture type lies beyond the data
    type = (p[7] >> 2) & 7;
  } else {
    type = (p[5] >> 4) & 7;
  }
  return type == 0 ? 1 : 0;
}

int h263_key(const uint8_t *d, int len) {
  for (int i = 0; i + 7 <= len; ++i)
    if (d[i] == 0 && d[i + 1] == 0 && (d[i + 2] & 0xFC) == 0x80)
      return h263_header_key(d + i, len - i);
  return 0;
}

int h264_key(const uint8_t *d, int len) {
  for (int i = 0; i + 4 <= len; ++i) {
    if (d[i] != 0 || d[i + 1] != 0 || d[i + 2] != 1) continue;
    int type = d[i + 3] & 0x1F;
    if (type == 5) return 1;
    if (type == 1) return 0;
  }
  return 0;
}

}  // namespace

extern "C" int scmn_is_vkeyfrm(int media_type, const uint8_t *data, int length) {
  if (data == nullptr || length <= 0) return 0;
  switch (media_type) {
    case MT_VID_MPEG4:
      return mpeg4_key(data, length);
    case MT_VID_H263:
    case kH263Variant:
      return h263_key(data, length);
    case MT_VID_H264:
      return h264_key(data, length);
    case MT_VID_WMV7:
    case MT_VID_DIV3:
      return (data[0] >> 6) == 0 ? 1 : 0;
    case MT_VID_WMV8:
      return (data[0] >> 7) == 0 ? 1 : 0;
    default:
      return 0;
  }
}
