// Size and VC-1 headers in front of a frame.
#include "glue_hdr.h"

#include <string.h>

#include "bytes.h"
#include "sthmb/sthmb.h"

namespace {
// Keeps the low 16 bits; put_be32 relies on that when it passes v whole for the lower half.
void put_be16(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void put_be32(uint8_t *p, uint32_t v) {
  put_be16(p, v >> 16);
  put_be16(p + 2, v);
}
}  // namespace

extern "C" {

// 320x240 starts with 01 40 00 F0. The frame length follows at offset 4, or at 8 when seq is
// given, so out needs 8 or 12 bytes.
int sthmb_szhdr_put(uint8_t *out, int width, int height, const uint8_t *seq, uint32_t frame_len) {
  put_be16(out, static_cast<uint32_t>(width));
  put_be16(out + 2, static_cast<uint32_t>(height));
  int at = 4;
  if (seq != nullptr) {
    memcpy(out + at, seq, 4);
    at += 4;
  }
  put_be32(out + at, frame_len);
  return at + 4;
}

// Writes the 36-byte sequence layer first, then the length at 36 and the zero time at 40. On -1
// the frame record is not written.
int sthmb_vc1_au_hdr(uint8_t *out, const uint8_t *format, int length, int width, int height,
                     uint32_t frame_len) {
  if (sthmb_vc1_enc_slm(format, length, out, width, height) != 0) return -1;
  sthmb_put_le32(out + STHMB_VC1_SLM_LEN, frame_len);
  memset(out + STHMB_VC1_SLM_LEN + 4, 0, 4);
  return STHMB_VC1_AU_HDR_LEN;
}
}
