// Native colour formats of still pictures, read from their headers.
#include "bytes.h"
#include "jpeg_sof.h"
#include "qorvcmn/scmn_mt.h"
#include "sthmb/sthmb_still.h"

extern "C" {

int sjpgtd_get_cs(const bitb *picture, int *format) {
  if (picture == nullptr || format == nullptr || picture->type != MT_IMG_JPEG) {
    return STHMB_ERR_ARG;
  }
  int32_t len = sthmb_bitb_len(picture->length);
  // sof is the offset of the frame header's marker, and the offsets below count from there: the
  // component count is at 9.
  int32_t sof = sthmb_jpeg_find_sof(picture->data, len);
  if (sof < 0) return STHMB_ERR_PARSE;
  const uint8_t *p = picture->data + sof;
  int64_t left = static_cast<int64_t>(len) - sof;
  int comps = p[9];
  if (comps == 1) {
    *format = SIMGP_CS_YUV400;
    return 0;
  }
  // Three components: ids and sampling factors at 10, 13 and 16 on.
  if (comps != 3 || left < 18) return STHMB_ERR_PARSE;
  int h[3], v[3];
  for (int i = 0; i < 3; ++i) {
    // One byte holds both factors, horizontal in the high half: 0x21 means 2 across and 1 down.
    h[i] = p[11 + 3 * i] >> 4;
    v[i] = p[11 + 3 * i] & 15;
  }
  // Either factor being zero would make the division below fail.
  if (h[1] == 0 || v[1] == 0) return STHMB_ERR_PARSE;
  // Luma samples for each sample of the second component: 2x2 against 1x1 gives 4, 2x1 against 1x1
  // gives 2.
  int ratio = (h[0] * v[0]) / (h[1] * v[1]);
  int hmax = h[0] > h[1] ? h[0] : h[1];
  if (h[2] > hmax) hmax = h[2];
  switch (ratio) {
    case 4:
      *format = SIMGP_CS_YUV420;
      return 0;
    // A ratio of 2 does not show the direction. 2x1 luma has hmax 2 and gives YUV422N; 1x2 has
    // hmax 1 and gives YUV422W.
    case 2:
      *format = hmax == 2 ? SIMGP_CS_YUV422N : SIMGP_CS_YUV422W;
      return 0;
    case 1:
      *format = SIMGP_CS_YUV444;
      return 0;
    default:
      return STHMB_ERR_PARSE;
  }
}

int spngtd_get_cs(const bitb *picture, int *format) {
  if (picture == nullptr || format == nullptr || picture->data == nullptr) return STHMB_ERR_PARSE;
  if (sthmb_bitb_len(picture->length) < 27) return STHMB_ERR_PARSE;
  // Byte 25 is the colour type in the IHDR chunk. Palette pictures, type 3, count as RGB888 like
  // true colour.
  switch (picture->data[25]) {
    case 0:
      *format = SIMGP_CS_YUV400;
      return 0;
    case 2:
    case 3:
      *format = SIMGP_CS_RGB888;
      return 0;
    case 4:
      *format = SIMGP_CS_YA88;
      return 0;
    case 6:
      *format = SIMGP_CS_RGBA8888;
      return 0;
    default:
      *format = STHMBCD_CS_ASK;
      return STHMB_ERR_PARSE;
  }
}

int sbmptd_get_cs(const bitb *picture, int *format) {
  if (picture == nullptr || format == nullptr || picture->data == nullptr) return STHMB_ERR_PARSE;
  int32_t len = sthmb_bitb_len(picture->length);
  if (len < 35) return STHMB_ERR_PARSE;
  const uint8_t *p = picture->data;
  // The bits per pixel. The 1-bit and 8-bit depths are reported as grey without a look at the
  // palette.
  switch (sthmb_le16(p + 28)) {
    case 1:
    case 8:
      *format = SIMGP_CS_YUV400;
      return 0;
    case 16:
      // The red, green and blue masks are at 54, 58 and 62. Any set other than 5-6-5 is reported
      // as RGB555.
      if (len < 67) return STHMB_ERR_PARSE;
      *format = sthmb_le32(p + 54) == 0xF800 && sthmb_le32(p + 58) == 0x07E0 &&
                        sthmb_le32(p + 62) == 0x001F
                    ? SIMGP_CS_RGB565
                    : SIMGP_CS_RGB555;
      return 0;
    case 24:
      *format = SIMGP_CS_RGB888;
      return 0;
    case 32:
      *format = SIMGP_CS_RGBA8888;
      return 0;
    // Other depths, 4 bits among them, still return 0, with STHMBCD_CS_ASK as the format; the PNG
    // function returns an error in its default case.
    default:
      *format = STHMBCD_CS_ASK;
      return 0;
  }
}
}
