// Hex text of digests.
#ifndef TNC_HEX_H
#define TNC_HEX_H

#include <stdint.h>

// Two upper-case hex digits per byte into out (2 * count characters, no terminator).
void tncHexEncode(const uint8_t *bytes, char *out, uint32_t count);
// The 32 upper-case hex digits of an MD5 digest and a terminator (33 bytes).
void tncHexEncodeDigestMD5(const uint8_t digest[16], char out[33]);

#endif
