// Bit-stream reader, least significant bit first.
#include "bits.h"
#include "qorvcmn/scmn_bs.h"

using scmn::shl;
using scmn::shr;

namespace {
inline uint32_t low_mask(int n) {
  return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u;
}
}  // namespace

extern "C" {

int scmn_bsr_le_flush(ScmnBsr *r, int count) {
  int n = scmn::bytes_left(r->next, r->last);
  if (count < n) n = count;
  if (n <= 0) {
    r->cache = 0;
    r->bits = 0;
    return -1;
  }
  uint32_t c = 0;
  for (int i = 0; i < n; ++i) c |= static_cast<uint32_t>(r->next[i]) << (8 * i);
  r->cache = c;
  r->bits = 8 * n;
  r->next += n;
  return 0;
}

int scmn_bsr_le_read(ScmnBsr *r, int n) {
  if (n <= 0) return 0;
  if (n > 32) n = 32;
  if (r->bits >= n) {
    uint32_t v = r->cache & low_mask(n);
    r->cache = shr(r->cache, n);
    r->bits -= n;
    return static_cast<int>(v);
  }
  // As the most-significant-first read: refills until n bits are there or
  // the data ends, the missing high bits then reading as zero.
  int got = r->bits > 0 ? r->bits : 0;
  uint32_t acc = got > 0 ? r->cache & low_mask(got) : 0;
  bool first = true;
  while (got < n) {
    if (r->refill(r, 4) != 0) {
      if (first) return -1;
      r->cache = 0;
      r->bits = got - n;
      return static_cast<int>(acc);
    }
    first = false;
    int take = r->bits < n - got ? r->bits : n - got;
    acc |= shl(r->cache & low_mask(take), got);
    got += take;
    r->cache = shr(r->cache, take);
    r->bits -= take;
  }
  return static_cast<int>(acc);
}

void scmn_bsr_le_skip(ScmnBsr *r, int n) {
  if (n <= 0) return;
  r->cache = shr(r->cache, n);
  r->bits -= n;
}

void scmn_bsr_le_skip_to_align8(ScmnBsr *r) {
  if (r->bits <= 0) return;
  scmn_bsr_le_skip(r, r->bits & 7);
}

}  // extern "C"
