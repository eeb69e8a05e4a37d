// Size and kind of a picture held in memory. Every field read lies inside the
// length checks.
#include <cstdint>

#include "bytes.h"
#include "jpeg_sof.h"
#include "qorvcmn/scmn_mt.h"
#include "sthmb/sthmb.h"

extern "C" {

// Finds the frame header by walking the markers, so the size comes from the picture itself. On
// failure out is left unchanged.
int sthmb_get_img_info_jpg(const bitb *picture, sthmb_picture *out) {
  if (picture == nullptr || out == nullptr || picture->data == nullptr) return STHMB_ERR_PARSE;
  int32_t len = sthmb_bitb_len(picture->length);
  int32_t sof = sthmb_jpeg_find_sof(picture->data, len);
  if (sof < 0) return STHMB_ERR_PARSE;
  const uint8_t *p = picture->data + sof;
  out->type = MT_IMG_JPEG;
  // Marker, segment length and precision take five bytes, so height is at 5 and width at 7. The
  // walk guarantees that these bytes are inside the data.
  out->height = static_cast<int32_t>(sthmb_be16(p + 5));
  out->width = static_cast<int32_t>(sthmb_be16(p + 7));
  // SOF2 marks a progressive picture, reported as flag 1; SOF0 gives 0.
  out->flag = p[1] == 0xC2 ? 1 : 0;
  return 0;
}

int sthmb_get_img_info_bmp(const bitb *picture, sthmb_picture *out) {
  if (picture == nullptr || out == nullptr || picture->data == nullptr) return STHMB_ERR_PARSE;
  if (sthmb_bitb_len(picture->length) < 35) return STHMB_ERR_PARSE;
  const uint8_t *p = picture->data;
  // A top-down picture stores its height negated; the details give its size.
  const int32_t height = static_cast<int32_t>(sthmb_le32(p + 22));
  // INT32_MIN has no positive counterpart in 32 bits, so the negation below would overflow.
  if (height == INT32_MIN) return STHMB_ERR_PARSE;  // no size to give
  out->type = MT_IMG_BMP;
  out->width = static_cast<int32_t>(sthmb_le32(p + 18));
  out->height = height < 0 ? -height : height;
  out->flag = 0;
  return 0;
}

// Walks the chunks until one settles whether the picture is animated: acTL before the first IDAT
// gives flag 1, while IDAT or IEND first gives 0. Data that ends before any of them is a parse
// error.
int sthmb_get_img_info_png(const bitb *picture, sthmb_picture *out) {
  if (picture == nullptr || out == nullptr || picture->data == nullptr) return STHMB_ERR_PARSE;
  int32_t len = sthmb_bitb_len(picture->length);
  if (len < 33) return STHMB_ERR_PARSE;
  const uint8_t *p = picture->data;
  // The first 33 bytes are the 8-byte signature and the whole IHDR chunk: length, type, 13 data
  // bytes and CRC.
  int64_t pos = 33;
  while (pos + 8 <= len) {
    uint32_t chunk = sthmb_be32(p + pos + 4);
    // -1 means the chunk decides nothing and the walk goes on.
    int flag = -1;
    if (chunk == 0x49444154u || chunk == 0x49454E44u) flag = 0;  // IDAT, IEND
    if (chunk == 0x6163544Cu) flag = 1;                          // acTL
    if (flag >= 0) {
      out->type = MT_IMG_PNG;
      out->width = static_cast<int32_t>(sthmb_be32(p + 16));
      out->height = static_cast<int32_t>(sthmb_be32(p + 20));
      out->flag = flag;
      return 0;
    }
    // The stored length covers the data alone; 12 adds length, type and CRC, so a chunk with 4
    // data bytes moves pos by 16. The 64-bit pos cannot wrap even on the largest stored length.
    pos += static_cast<int64_t>(sthmb_be32(p + pos)) + 12;
  }
  return STHMB_ERR_PARSE;
}

// The size is that of the logical screen, stored little-endian right after the 6-byte signature.
int sthmb_get_img_info_gif(const bitb *picture, sthmb_picture *out) {
  if (picture == nullptr || out == nullptr || picture->data == nullptr) return STHMB_ERR_PARSE;
  if (sthmb_bitb_len(picture->length) < 26) return STHMB_ERR_PARSE;
  out->type = MT_IMG_GIF;
  out->width = static_cast<int32_t>(sthmb_le16(picture->data + 6));
  out->height = static_cast<int32_t>(sthmb_le16(picture->data + 8));
  out->flag = 0;
  return 0;
}

// Chooses the parser by picture->type, not by looking at the bytes. A null picture or a type not
// listed gives STHMB_ERR_SOURCE.
int sthmb_get_img_info(const bitb *picture, sthmb_picture *out) {
  if (out == nullptr) return STHMB_ERR_SOURCE;
  int rc = STHMB_ERR_SOURCE;
  if (picture != nullptr) {
    switch (picture->type) {
      case MT_IMG_JPEG:
        rc = sthmb_get_img_info_jpg(picture, out);
        break;
      case MT_IMG_BMP:
        rc = sthmb_get_img_info_bmp(picture, out);
        break;
      case MT_IMG_PNG:
        rc = sthmb_get_img_info_png(picture, out);
        break;
      case MT_IMG_GIF:
        rc = sthmb_get_img_info_gif(picture, out);
        break;
      default:
        break;
    }
  }
  // Callers get an unknown type with zero size on every failure, not values left over from before.
  if (rc != 0) *out = sthmb_picture{MT_IMG_UNKNOWN, 0, 0, 0};
  return rc;
}
}
