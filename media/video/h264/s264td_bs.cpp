// NAL unit framing, emulation prevention and Exp-Golomb codes.
#include "s264td_bs.h"

#include <limits.h>
#include <stddef.h>

namespace {

inline const uint8_t *s264td_bs_of(const ScmnBsr *r, ptrdiff_t i) {
  return r->next + i;
}

}  // namespace

extern "C" int s264td_bs_flush(ScmnBsr *r, int n) {
  s264td_bs *bs = reinterpret_cast<s264td_bs *>(r);
  ptrdiff_t avail = r->length > 0 ? (r->last - r->next) + 1 : 0;
  if (avail <= 0 || n <= 0) {
    r->cache = 0;
    r->bits = 0;
    return -1;
  }
  uint32_t c = 0;
  int got = 0;
  int zeros = bs->zeros;
  ptrdiff_t i = 0;
  while (got < n && i < avail) {
    uint8_t b = *s264td_bs_of(r, i++);
    if (b == 0x03 && zeros >= 2) {
      zeros = 0;
      continue;
    }
    zeros = b == 0 ? zeros + 1 : 0;
    c |= static_cast<uint32_t>(b) << (24 - 8 * got);
    ++got;
  }
  r->next += i;
  bs->zeros = zeros;
  if (got == 0) {
    r->cache = 0;
    r->bits = 0;
    return -1;
  }
  r->cache = c;
  r->bits = 8 * got;
  return 0;
}

// Bytes without a zero among them hold no emulation prevention byte and no
// start code, so they are taken as they stand; the others go through the
// refill that walks them one by one.
void s264td_bs_refill(s264td_bs *bs) {
  ScmnBsr *r = &bs->r;
  uint32_t keep = r->cache;
  int kept = r->bits;
  int n = (32 - kept) >> 3;  // whole bytes wanted, 1 to 4
  const uint8_t *p = r->next;
  if (kept >= 0 && r->length > 0 && r->last - p >= 3 && (bs->zeros < 2 || p[0] != 0x03)) {
    uint32_t w = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                 (static_cast<uint32_t>(p[2]) << 8) | p[3];
    uint32_t rest = ~(0xFFFFFFFFu << (32 - 8 * n));  // the bytes not wanted
    uint32_t t = w | rest;
    if (((t - 0x01010101u) & ~t & 0x80808080u) == 0) {
      r->cache = keep | ((w & ~rest) >> kept);
      r->bits = kept + 8 * n;
      r->next = p + n;
      bs->zeros = 0;
      return;
    }
  }
  if (s264td_bs_flush(r, n) == 0) {
    r->cache = keep | (kept > 0 ? r->cache >> kept : r->cache);
    r->bits += kept;
  } else {
    r->cache = keep;
    r->bits = kept;
  }
}

void s264td_bs_init(s264td_bs *bs, const uint8_t *data, int len) {
  scmn_bsr_init(&bs->r, data, len, s264td_bs_flush);
  bs->zeros = 0;
  bs->over = 0;
  // The stop bit sits in the last non-zero byte; anything after it is
  // trailing zeros (or cabac_zero_words, which end in 0x03).
  const uint8_t *s = nullptr;
  for (int i = len - 1; i >= 0; --i) {
    if (data[i] != 0) {
      s = data + i;
      break;
    }
  }
  bs->stop = s;
}

int s264td_bs_nal_len(const uint8_t *data, int len) {
  for (int i = 0; i + 2 < len; ++i) {
    if (data[i + 1] > 1) {  // neither 00 nor 01 at i + 1: no pattern starts at i or i + 1
      ++i;
      continue;
    }
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] <= 1) return i;
  }
  return len;
}

int s264td_bs_annexb_to_ebsp(const uint8_t *data, int len) {
  for (int i = 0; i + 2 < len; ++i)
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i + 3;
  return -1;
}

uint32_t s264td_bs_read_long(s264td_bs *bs, int n) {
  if (n <= 16) return s264td_bs_read(bs, n);
  uint32_t hi = s264td_bs_read(bs, n - 16);
  return (hi << 16) | s264td_bs_read(bs, 16);
}

int32_t s264td_bs_read_ue(s264td_bs *bs) {
  s264td_bs_fill(bs);
  uint32_t c = bs->r.cache;
  if (c != 0) {
    int lz = scmn_bsr_clz_in_code(c);
    if (lz <= 12 && 2 * lz + 1 <= bs->r.bits) {
      s264td_bs_skip(bs, 2 * lz + 1);
      return static_cast<int32_t>((c >> (31 - 2 * lz)) - 1);
    }
  }
  // Long code: count the zeros one at a time, bounded.
  int lz = 0;
  while (s264td_bs_read1(bs) == 0) {
    if (bs->over || ++lz > 30) return -1;
  }
  uint32_t v = lz > 0 ? s264td_bs_read_long(bs, lz) : 0;
  if (bs->over) return -1;
  return static_cast<int32_t>((1u << lz) - 1 + v);
}

int32_t s264td_bs_read_se(s264td_bs *bs) {
  int32_t k = s264td_bs_read_ue(bs);
  if (k < 0) return INT32_MIN;
  return (k & 1) ? (k + 1) / 2 : -(k / 2);
}

int s264td_bs_read_rbsp_trailing_bits(s264td_bs *bs) {
  if (s264td_bs_read1(bs) != 1 || bs->over) return -1;
  int n = s264td_bs_align_bits(bs);
  if (n > 0 && s264td_bs_read(bs, n) != 0) return -1;
  return bs->over ? -1 : 0;
}

int s264td_bs_is_more_rbsp_data(s264td_bs *bs) {
  s264td_bs_fill(bs);
  const ScmnBsr *r = &bs->r;
  if (bs->stop == nullptr || bs->over) return 0;
  // The stop byte not yet loaded: cached bits come before it.
  if (r->next <= bs->stop) return 1;
  if (r->bits <= 0) return 0;
  return (r->cache << 1) != 0;
}
