// Tag filler helpers shared by the readers.
#include "sreaders/stags_fill.h"

#include <stdlib.h>
#include <string.h>

#include "qorvcmn/scmn_mt.h"

extern "C" {

// Recognises image formats from their leading bytes and stores tag texts in slots that own their
// memory. This short check needs 4 bytes and knows GIF; the strict one needs 32, looks at more
// fields and does not.
int stags_sniff_short(const uint8_t *d, size_t len) {
  if (d == nullptr || len < 4) return MT_IMG_UNKNOWN;
  uint32_t w = (uint32_t{d[0]} << 24) | (uint32_t{d[1]} << 16) | (uint32_t{d[2]} << 8) | d[3];
  if ((w >> 16) == 0xFFD8) return MT_IMG_JPEG;
  if ((w >> 16) == 0x424D) return MT_IMG_BMP;
  if ((w >> 8) == 0x474946) return MT_IMG_GIF;
  if (w == 0x89504E47) return MT_IMG_PNG;
  return MT_IMG_UNKNOWN;
}

int stags_sniff_strict(const uint8_t *d, size_t len) {
  if (d == nullptr || len < 32) return MT_IMG_UNKNOWN;
  // The fourth byte must be a marker that can follow the start of a JPEG, so FF D8 FF 00 is
  // refused.
  if (d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) {
    uint8_t m = d[3];
    if (m == 0xC0 || m == 0xC2 || m == 0xC4 || m == 0xDA || m == 0xDB || m == 0xDD ||
        (m >= 0xE0 && m <= 0xEF) || m == 0xFE) {
      return MT_IMG_JPEG;
    }
    return MT_IMG_UNKNOWN;
  }
  if (d[0] == 'B' && d[1] == 'M' && d[6] == 0 && d[7] == 0 && d[26] == 1 && d[27] == 0) {
    return MT_IMG_BMP;
  }
  static const uint8_t kPng[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (memcmp(d, kPng, 8) == 0) return MT_IMG_PNG;
  return MT_IMG_UNKNOWN;
}

// The first text wins: a filled slot returns 1 unchanged. Even an empty text allocates its
// terminator, so it fills the slot too; len excludes that terminator.
int stags_set_text(stags_text *t, int32_t code, const uint8_t *bytes, size_t len) {
  if (t->data != nullptr) return 1;
  if (len > INT32_MAX) return -1;
  auto *p = static_cast<uint8_t *>(malloc(len + 1));
  if (p == nullptr) return -1;
  if (len > 0) memcpy(p, bytes, len);
  p[len] = 0;
  t->data = p;
  t->len = static_cast<int32_t>(len);
  t->code = code;
  t->spare = 0;
  return 0;
}

void stags_free_texts(stags *tags) {
  stags_text *all[4] = {&tags->title, &tags->artist, &tags->album, &tags->genre};
  for (stags_text *t : all) {
    free(t->data);
    *t = stags_text{};
  }
}
}
