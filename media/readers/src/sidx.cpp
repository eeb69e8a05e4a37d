// The audio readers' time index (blocks of 128 pairs, looked up by halving)
// and the overflow-free a * b / c their durations and estimates use.
#include <string.h>

#include "mem.h"
#include "sreaders/fal.h"

namespace {
// Keeps time and position pairs in a chain of fixed-size blocks, appended at the tail and searched
// from the head. Lookups rely on pairs being added in ascending time, in the same signed or
// unsigned order the lookup is told to use. The scaling helper stands apart and shares no state
// with the index.
bool before(int64_t a, int64_t b, int unsigned_order) {
  return unsigned_order ? static_cast<uint64_t>(a) < static_cast<uint64_t>(b) : a < b;
}

// 64 x 64 -> 128 bits as two halves.
void mul128(uint64_t a, uint64_t b, uint64_t *hi, uint64_t *lo) {
  uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // Three values below 2^32 are summed, so mid cannot overflow and its upper half is the carry
  // into hi.
  uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  *lo = (p00 & 0xFFFFFFFFu) | (mid << 32);
  *hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
}
}  // namespace

extern "C" {

int sidx_init(sidx *x) {
  *x = sidx{};
  auto *b = static_cast<sidx_blk *>(sthmb_calloc(sizeof(sidx_blk)));
  if (b == nullptr) return -1;
  x->first = x->last = b;
  return 0;
}

int sidx_add(sidx *x, int64_t time, int64_t pos) {
  if (x->last == nullptr) return -1;
  if (x->last->count >= SIDX_BLK_ENTRIES) {
    auto *b = static_cast<sidx_blk *>(sthmb_calloc(sizeof(sidx_blk)));
    if (b == nullptr) return -1;
    x->last->next = b;
    x->last = b;
  }
  sidx_blk *b = x->last;
  b->time[b->count] = time;
  b->pos[b->count] = pos;
  b->count++;
  // Advances by a fixed step per added pair, whatever time was passed, and sticks at INT64_MAX.
  x->next_time = x->next_time > INT64_MAX - SIDX_STEP ? INT64_MAX : x->next_time + SIDX_STEP;
  return 0;
}

// Returns 1 with the last pair at or before t, 0 with the first pair when t precedes it, and -1
// when empty.
int sidx_lookup(const sidx *x, int64_t t, int unsigned_order, int64_t *time, int64_t *pos) {
  const sidx_blk *b = x->first;
  if (b == nullptr || b->count == 0) return -1;
  while (b->next != nullptr && b->next->count > 0 && !before(t, b->next->time[0], unsigned_order)) {
    b = b->next;
  }
  if (before(t, b->time[0], unsigned_order)) {
    *time = b->time[0];
    *pos = b->pos[0];
    return 0;
  }
  int32_t lo = 0, hi = b->count - 1;  // time[lo] <= t
  while (lo < hi) {
    // Rounded up, or lo = mid would loop forever once hi is lo + 1. For times 0, 10, 20, 30 and t
    // 25, mid is 2, then 3, and the result is 20.
    int32_t mid = lo + (hi - lo + 1) / 2;
    if (b->time[mid] == t) {
      lo = mid;
      break;
    }
    if (before(t, b->time[mid], unsigned_order)) {
      hi = mid - 1;
    } else {
      lo = mid;
    }
  }
  *time = b->time[lo];
  *pos = b->pos[lo];
  return 1;
}

int sidx_last(const sidx *x, int64_t *time, int64_t *pos) {
  const sidx_blk *b = x->last;
  if (b == nullptr || b->count == 0) return -1;
  *time = b->time[b->count - 1];
  *pos = b->pos[b->count - 1];
  return 0;
}

int32_t sidx_count(const sidx *x) {
  int32_t n = 0;
  for (const sidx_blk *b = x->first; b != nullptr; b = b->next) n += b->count;
  return n;
}

void sidx_free(sidx *x) {
  sidx_blk *b = x->first;
  while (b != nullptr) {
    sidx_blk *next = b->next;
    sthmb_free(b);
    b = next;
  }
  *x = sidx{};
}

int64_t sreader_muldiv(int64_t a, int64_t b, int64_t c) {
  if (c <= 0 || a <= 0 || b <= 0) return 0;
  if (a <= INT64_MAX / b) return a * b / c;
  uint64_t hi, lo;
  mul128(static_cast<uint64_t>(a), static_cast<uint64_t>(b), &hi, &lo);
  uint64_t d = static_cast<uint64_t>(c);
  // The quotient would need more than 64 bits. Past this check r starts below d, which the
  // division needs.
  if (hi >= d) return INT64_MAX;
  // Long division of (hi, lo) by d, one bit at a time.
  uint64_t q = 0, r = hi;
  for (int i = 63; i >= 0; --i) {
    uint64_t carry = r >> 63;
    r = (r << 1) | ((lo >> i) & 1);
    q <<= 1;
    if (carry || r >= d) {
      r -= d;
      q |= 1;
    }
  }
  return q > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(q);
}
}
