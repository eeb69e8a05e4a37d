// SHA-1 (FIPS 180-1) and its HMAC (RFC 2104).
#ifndef TNC_SHA1_H
#define TNC_SHA1_H

#include <stdint.h>

struct TncSHAContext;
typedef void (*TncSHATransformFn)(TncSHAContext *ctx, const uint8_t *blocks, uint32_t count);

struct TncSHAContext {
  uint32_t state[5];
  uint32_t bytes[2];  // message length in bytes: high word, low word
  uint8_t block[64];
  TncSHATransformFn transform;
  uint32_t schedule[80];
};

void tncSHAInit(TncSHAContext *ctx);
void tncSHAUpdate(TncSHAContext *ctx, const uint8_t *bytes, uint32_t length);
// Writes the 20 digest bytes, then re-initialises the context.
void tncSHAFinal(TncSHAContext *ctx, uint8_t out[20]);
// Runs the compression over `count` whole 64-byte blocks.
void tncSHATransform(TncSHAContext *ctx, const uint8_t *blocks, uint32_t count);
// Fills schedule words 16-79 from words 0-15.
void tncSHAExpand(uint32_t schedule[80]);

uint32_t tncSHALoadBe32(const uint8_t *p);
void tncSHAStoreBe32(uint8_t *p, uint32_t v);

// The only keyed digest served: HMAC-SHA1.
enum { TNC_AUTH_HMAC_SHA1 = 4 };

// HMAC-SHA1 of the body under the key, as a new 20-byte block (tncMemFree),
// or NULL for another type or a missing key or body.
uint8_t *tncAuthMakeDigestSHA1(int type, const uint8_t *key, uint32_t keyLength,
                               const uint8_t *body, uint32_t bodyLength);

#endif
