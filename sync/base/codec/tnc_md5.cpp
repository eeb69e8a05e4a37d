// MD5 message digest (RFC 1321) for SyncML credentials and nonces.
#include "tnc_md5.h"

#include <string.h>

namespace {

// Computes an MD5 digest over data fed in pieces of any size. Init sets the starting state, Update
// collects bytes into 64-byte blocks and runs Transform on each full one, and Final adds padding
// and the length, then writes the state out. The context carries the chaining state, the bit count
// and the partly filled block between calls, so the calls for one message must share it and come
// in that order.
inline uint32_t rotl(uint32_t x, unsigned n) {
  return (x << n) | (x >> (32 - n));
}

// Built from shifts, so neither the host's byte order nor the alignment of p matters.
inline uint32_t loadLe32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void storeLe32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Per-step additive constants and shifts of the four rounds.
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// One row per round; the four shifts of a row repeat every four steps.
const uint8_t kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

}  // namespace

void tncMD5Init(TncMD5Context *ctx) {
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
  ctx->bits[0] = ctx->bits[1] = 0;
  memset(ctx->block, 0, sizeof ctx->block);
  memset(ctx->scratch, 0, sizeof ctx->scratch);
}

void tncMD5Transform(uint32_t state[4], const uint8_t block[64], uint32_t scratch[16]) {
  // The block is read once into 16 words, which the four rounds then use in different orders.
  for (unsigned i = 0; i < 16; ++i) scratch[i] = loadLe32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (unsigned i = 0; i < 64; ++i) {
    uint32_t f;
    unsigned g;
    // The round selects the mixing function and the word order. Step 16 opens round 1 with word (5
    // * 16 + 1) % 16 = 1, and step 17 takes word 6.
    unsigned round = i / 16;
    if (round == 0) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (round == 1) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (round == 2) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // Computed before the four variables shift along, because it needs their old values; the moves
    // below must also keep their order.
    uint32_t next = b + rotl(a + f + kSine[i] + scratch[g], kShift[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // Adding the old state chains this block to the ones before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void tncMD5Update(TncMD5Context *ctx, const uint8_t *bytes, uint32_t length) {
  if (bytes == nullptr || length == 0) return;
  // The fill level of the block comes from the bit count, so it must be read before the count is
  // raised.
  uint32_t used = (ctx->bits[0] >> 3) & 63;
  uint32_t lowBits = length << 3;
  ctx->bits[0] += lowBits;
  // A sum smaller than what was added means the low word wrapped, so one is carried.
  if (ctx->bits[0] < lowBits) ++ctx->bits[1];
  // Adds the three bits that length << 3 pushed out: 0x20000000 bytes leave the low word unchanged
  // and raise the high word by 1.
  ctx->bits[1] += length >> 29;
  while (length > 0) {
    uint32_t take = 64 - used;
    if (take > length) take = length;
    memcpy(ctx->block + used, bytes, take);
    used += take;
    bytes += take;
    length -= take;
    // A full block is processed at once, so fewer than 64 bytes are waiting when the call returns.
    if (used == 64) {
      tncMD5Transform(ctx->state, ctx->block, ctx->scratch);
      used = 0;
    }
  }
}

void tncMD5Final(uint8_t out[16], TncMD5Context *ctx) {
  uint8_t lengthBytes[8];
  // The length must be saved first, because the padding passes through Update and raises the count
  // too.
  storeLe32(lengthBytes, ctx->bits[0]);
  storeLe32(lengthBytes + 4, ctx->bits[1]);
  uint32_t used = (ctx->bits[0] >> 3) & 63;
  // Pads to 56 bytes modulo 64, leaving 8 for the length. 3 bytes used need 53; 56 used need 64,
  // which spills into a second block and is the most kPad must supply.
  uint32_t padLength = used < 56 ? 56 - used : 120 - used;
  static const uint8_t kPad[64] = {0x80};
  tncMD5Update(ctx, kPad, padLength);
  tncMD5Update(ctx, lengthBytes, 8);
  for (unsigned i = 0; i < 4; ++i) storeLe32(out + 4 * i, ctx->state[i]);
  // Also clears the message bytes left in block and scratch.
  tncMD5Init(ctx);
}
