// SHA-1 (FIPS 180-1) and its HMAC (RFC 2104).
#include "tnc_sha1.h"

#include <string.h>

#include "tnc_log.h"
#include "tnc_mem.h"

namespace {
// Hashes a byte stream with SHA-1 and builds a keyed digest on top of it. A context must go
// through tncSHAInit first, which sets the starting state and the transform pointer. tncSHAUpdate
// then counts the bytes, passes full 64-byte blocks to that transform and keeps the tail in the
// context. tncSHAFinal pads through tncSHAUpdate itself, writes the state big-endian and resets
// the context, which lets the keyed digest run its hashes one after another on a single context.
inline uint32_t rotl(uint32_t x, unsigned n) {
  // n must be 1 to 31, because n = 0 would shift right by 32, which is undefined; the callers pass
  // 1, 5 and 30.
  return (x << n) | (x >> (32 - n));
}
}  // namespace

uint32_t tncSHALoadBe32(const uint8_t *p) {
  // Widened before the shift, since a byte of 0x80 or more shifted by 24 would overflow a signed
  // int.
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

void tncSHAStoreBe32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

void tncSHAInit(TncSHAContext *ctx) {
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xEFCDAB89;
  ctx->state[2] = 0x98BADCFE;
  ctx->state[3] = 0x10325476;
  ctx->state[4] = 0xC3D2E1F0;
  ctx->bytes[0] = ctx->bytes[1] = 0;
  memset(ctx->block, 0, sizeof ctx->block);
  memset(ctx->schedule, 0, sizeof ctx->schedule);
  ctx->transform = tncSHATransform;
}

void tncSHAExpand(uint32_t w[80]) {
  for (unsigned t = 16; t < 80; ++t) w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
}

void tncSHATransform(TncSHAContext *ctx, const uint8_t *blocks, uint32_t count) {
  uint32_t *w = ctx->schedule;
  for (; count > 0; --count, blocks += 64) {
    for (unsigned t = 0; t < 16; ++t) w[t] = tncSHALoadBe32(blocks + 4 * t);
    tncSHAExpand(w);
    uint32_t a = ctx->state[0], b = ctx->state[1], c = ctx->state[2], d = ctx->state[3],
             e = ctx->state[4];
    for (unsigned t = 0; t < 80; ++t) {
      uint32_t f, k;
      if (t < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999;
      } else if (t < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
      } else if (t < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
      }
      // Computed before the shuffle below, which overwrites the old values from e upwards.
      uint32_t next = rotl(a, 5) + f + e + k + w[t];
      e = d;
      d = c;
      c = rotl(b, 30);
      b = a;
      a = next;
    }
    ctx->state[0] += a;
    ctx->state[1] += b;
    ctx->state[2] += c;
    ctx->state[3] += d;
    ctx->state[4] += e;
  }
}

void tncSHAUpdate(TncSHAContext *ctx, const uint8_t *bytes, uint32_t length) {
  if (bytes == nullptr || length == 0) return;
  uint32_t used = ctx->bytes[1] & 63;
  ctx->bytes[1] += length;
  // A low word smaller than what was just added has wrapped, so the carry goes to the high word.
  if (ctx->bytes[1] < length) ++ctx->bytes[0];
  if (used > 0) {
    uint32_t take = 64 - used;
    if (take > length) take = length;
    memcpy(ctx->block + used, bytes, take);
    used += take;
    bytes += take;
    length -= take;
    if (used < 64) return;
    ctx->transform(ctx, ctx->block, 1);
  }
  if (length >= 64) {
    // Whole blocks are hashed straight from the caller's memory. With 60 bytes held and 100
    // arriving, 4 complete the held block, 64 are hashed here and 32 are kept.
    ctx->transform(ctx, bytes, length / 64);
    bytes += length & ~63u;
    length &= 63;
  }
  memcpy(ctx->block, bytes, length);
}

void tncSHAFinal(TncSHAContext *ctx, uint8_t out[20]) {
  uint8_t lengthBytes[8];
  // The bit count is taken before padding, because tncSHAUpdate adds the padding to the byte count
  // too.
  uint32_t bitsHigh = ctx->bytes[0] << 3 | ctx->bytes[1] >> 29;
  uint32_t bitsLow = ctx->bytes[1] << 3;
  tncSHAStoreBe32(lengthBytes, bitsHigh);
  tncSHAStoreBe32(lengthBytes + 4, bitsLow);
  uint32_t used = ctx->bytes[1] & 63;
  // Pads to 56 modulo 64, leaving room for the 8 length bytes, and by at least the 0x80 byte: 55
  // held bytes get 1, 56 get 64.
  uint32_t padLength = used < 56 ? 56 - used : 120 - used;
  static const uint8_t kPad[64] = {0x80};
  tncSHAUpdate(ctx, kPad, padLength);
  tncSHAUpdate(ctx, lengthBytes, 8);
  for (unsigned i = 0; i < 5; ++i) tncSHAStoreBe32(out + 4 * i, ctx->state[i]);
  tncSHAInit(ctx);
}

uint8_t *tncAuthMakeDigestSHA1(int type, const uint8_t *key, uint32_t keyLength,
                               const uint8_t *body, uint32_t bodyLength) {
  tncLogText("tncAuthMakeDigestSHA1");
  if (type != TNC_AUTH_HMAC_SHA1) {
    tncLogText("Not Support Auth Type.");
    return nullptr;
  }
  if (key == nullptr || body == nullptr) {
    tncLogText("pszSecretKey or pszPacketBody is NULL");
    return nullptr;
  }
  TncSHAContext ctx;
  uint8_t keyBlock[64] = {0};
  // A longer key is replaced by its 20-byte digest; the other 44 bytes stay zero. A key of exactly
  // 64 bytes is used as it is.
  if (keyLength > 64) {
    tncSHAInit(&ctx);
    tncSHAUpdate(&ctx, key, keyLength);
    tncSHAFinal(&ctx, keyBlock);
  } else {
    memcpy(keyBlock, key, keyLength);
  }
  uint8_t pad[64];
  uint8_t inner[20];
  for (unsigned i = 0; i < 64; ++i) pad[i] = keyBlock[i] ^ 0x36;
  tncSHAInit(&ctx);
  tncSHAUpdate(&ctx, pad, 64);
  tncSHAUpdate(&ctx, body, bodyLength);
  tncSHAFinal(&ctx, inner);
  for (unsigned i = 0; i < 64; ++i) pad[i] = keyBlock[i] ^ 0x5C;
  uint8_t *out = static_cast<uint8_t *>(tncMemAlloc(20));
  if (out == nullptr) return nullptr;
  // No tncSHAInit is needed here, as the tncSHAFinal that wrote inner already reset the context.
  tncSHAUpdate(&ctx, pad, 64);
  tncSHAUpdate(&ctx, inner, 20);
  tncSHAFinal(&ctx, out);
  memset(keyBlock, 0, sizeof keyBlock);
  memset(pad, 0, sizeof pad);
  return out;
}
