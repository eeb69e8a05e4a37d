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
  int have = r->bits > 0 ? r->bits : 0;
  uint32_t old = have > 0 ? r->cache & low_mask(have) : 0;
  if (r->refill(r, 4) != 0) return -1;
  int need = n - have;
  uint32_t v = (old | shl(r->cache, have)) & low_mask(n);
  r->cache = shr(r->cache, need);
  r->bits -= need;
  return static_cast<int>(v);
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
