// Bit-stream reader, most significant bit first.
#include "bits.h"
#include "qorvcmn/scmn_bs.h"

using scmn::shl;
using scmn::shr;

namespace {

// Slow path of a read of n bits when fewer are cached: the cached bits, then
// as many refills as it takes. A refill that fails at once fails the read
// (the cached bits are lost); one that fails later means the data ended, and
// the missing low bits read as zero with the count left below zero.
bool gather(ScmnBsr *r, int n, uint32_t *value) {
  int got = r->bits > 0 ? r->bits : 0;
  uint32_t acc = got > 0 ? shr(r->cache, 32 - got) : 0;
  bool first = true;
  while (got < n) {
    if (r->refill(r, 4) != 0) {
      if (first) return false;
      *value = shl(acc, n - got);
      r->cache = 0;
      r->bits = got - n;
      return true;
    }
    first = false;
    int take = r->bits < n - got ? r->bits : n - got;
    acc = shl(acc, take) | shr(r->cache, 32 - take);
    got += take;
    r->cache = shl(r->cache, take);
    r->bits -= take;
  }
  *value = acc;
  return true;
}

}  // namespace

extern "C" {

void scmn_bsr_init(ScmnBsr *r, const uint8_t *buffer, int length, ScmnBsrRefill refill) {
  if (length < 0) length = 0;
  r->cache = 0;
  r->bits = 0;
  r->next = buffer;
  r->start = buffer;
  // last = buffer + length - 1, formed without pointer arithmetic outside the
  // buffer: an empty buffer has its last byte before its first.
  r->last =
      reinterpret_cast<const uint8_t *>(scmn::addr(buffer) + static_cast<uintptr_t>(length) - 1u);
  r->length = length;
  r->refill = refill != nullptr ? refill : scmn_bsr_flush;
}

int scmn_bsr_flush(ScmnBsr *r, int count) {
  int n = scmn::bytes_left(r->next, r->last);
  if (count < n) n = count;
  if (n <= 0) {
    r->cache = 0;
    r->bits = 0;
    return -1;
  }
  uint32_t c = 0;
  for (int i = 0; i < n; ++i) c |= static_cast<uint32_t>(r->next[i]) << (24 - 8 * i);
  r->cache = c;
  r->bits = 8 * n;
  r->next += n;
  return 0;
}

int scmn_bsr_read(ScmnBsr *r, int n) {
  if (n <= 0) return 0;
  if (n > 32) n = 32;
  if (r->bits >= n) {
    uint32_t v = shr(r->cache, 32 - n);
    r->cache = shl(r->cache, n);
    r->bits -= n;
    return static_cast<int>(v);
  }
  uint32_t v;
  if (!gather(r, n, &v)) return -1;
  return static_cast<int>(v);
}

int scmn_bsr_read1(ScmnBsr *r) {
  if (r->bits <= 0 && r->refill(r, 4) != 0) return -1;
  int v = static_cast<int>(r->cache >> 31);
  r->cache <<= 1;
  r->bits -= 1;
  return v;
}

int scmn_bsr_skip(ScmnBsr *r, int n) {
  if (n <= 0) return 0;
  if (n > 32) n = 32;
  if (r->bits >= n) {
    r->cache = shl(r->cache, n);
    r->bits -= n;
    return 0;
  }
  uint32_t v;
  if (!gather(r, n, &v)) return -1;
  return r->bits < 0 ? -1 : 0;
}

uint32_t scmn_bsr_peek(ScmnBsr *r, int n) {
  if (n <= 0) return 0;
  if (n > 32) n = 32;
  // Whole bytes are appended below the cached bits while they fit; a refill
  // that delivers fewer bytes than asked is asked again.
  while (r->bits < n && r->bits <= 24) {
    int have = r->bits > 0 ? r->bits : 0;
    uint32_t old = have > 0 ? r->cache : 0;
    int old_bits = r->bits;
    if (r->refill(r, (32 - have) / 8) != 0) {
      r->cache = old;
      r->bits = old_bits;
      break;
    }
    r->cache = old | shr(r->cache, have);
    r->bits += have;
  }
  uint32_t c = r->cache;
  int have = r->bits > 0 ? r->bits : 0;
  if (have < n && scmn::bytes_left(r->next, r->last) > 0)
    c |= shr(static_cast<uint32_t>(*r->next) << 24, have);
  return shr(c, 32 - n);
}

uint32_t scmn_bsr_skip_peek(ScmnBsr *r, int n, int m) {
  if (scmn_bsr_skip(r, n) != 0) return 0;
  if (m <= 0) return 0;
  if (r->bits >= m) return shr(r->cache, 32 - m);
  return scmn_bsr_peek(r, m);
}

void scmn_bsr_skip_to_align8(ScmnBsr *r) {
  if (r->bits <= 0) return;
  int k = r->bits & 7;
  r->cache = shl(r->cache, k);
  r->bits -= k;
}

int scmn_bsr_clz_in_code(uint32_t x) {
  return x == 0 ? 32 : __builtin_clz(x);
}

int scmn_floor_log2(uint32_t x) {
  return 31 - scmn_bsr_clz_in_code(x);
}

int scmn_ceil_log2(uint32_t x) {
  int f = scmn_floor_log2(x);
  if (x == 0) return -1;
  return (x & (x - 1)) == 0 ? f : f + 1;
}

}  // extern "C"
