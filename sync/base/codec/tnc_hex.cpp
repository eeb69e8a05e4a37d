// Hex text of digests.
#include "tnc_hex.h"

// Splits each byte into its high and low four bits and looks both up as digits: 0xA7 becomes "A7".
void tncHexEncode(const uint8_t *bytes, char *out, uint32_t count) {
  static const char kHex[] = "0123456789ABCDEF";
  for (uint32_t i = 0; i < count; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 15];
  }
}

void tncHexEncodeDigestMD5(const uint8_t digest[16], char out[33]) {
  tncHexEncode(digest, out, 16);
  out[32] = '\0';
}
