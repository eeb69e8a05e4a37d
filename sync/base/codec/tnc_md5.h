// MD5 message digest (RFC 1321) for SyncML credentials and nonces.
#ifndef TNC_MD5_H
#define TNC_MD5_H

#include <stdint.h>

struct TncMD5Context {
  uint32_t state[4];
  uint32_t bits[2];  // message length in bits: low word, high word
  uint8_t block[64];
  uint32_t scratch[16];
};

void tncMD5Init(TncMD5Context *ctx);
void tncMD5Update(TncMD5Context *ctx, const uint8_t *bytes, uint32_t length);
// Writes the 16 digest bytes, then re-initialises the context.
void tncMD5Final(uint8_t out[16], TncMD5Context *ctx);
void tncMD5Transform(uint32_t state[4], const uint8_t block[64], uint32_t scratch[16]);

#endif
