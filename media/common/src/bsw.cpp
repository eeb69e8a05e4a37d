// Bit-stream writer, most significant bit first.
#include "bits.h"
#include "qorvcmn/scmn_bs.h"

namespace {
// Packs values into a byte buffer, high bits first: init sets the range, both writers check for
// room, and put_bits shifts pieces into the byte at current, moving on after eight bits.
inline bool past_end(const ScmnBsw *w) {
  return scmn::addr(w->current) > scmn::addr(w->last);
}

// Adds k (1-8) bits at the bottom of the current byte; completes it when full.
void put_bits(ScmnBsw *w, uint32_t bits, int k) {
  unsigned cur = w->free == 8 ? 0u : *w->current;
  *w->current = static_cast<uint8_t>((cur << k) | (bits & ((1u << k) - 1u)));
  w->free -= k;
  if (w->free == 0) {
    // Runs before current moves on, so the callback still finds the finished byte there.
    if (w->byte_done != nullptr) w->byte_done(w);
    ++w->current;
    w->free = 8;
  }
}
}  // namespace

extern "C" {

void scmn_bsw_init(ScmnBsw *w, uint8_t *buffer, int length, ScmnBswByteDone byte_done) {
  if (length < 0) length = 0;
  w->current = buffer;
  w->start = buffer;
  w->free = 8;
  w->last = reinterpret_cast<uint8_t *>(scmn::addr(buffer) + static_cast<uintptr_t>(length) - 1u);
  w->length = length;
  w->byte_done = byte_done;
}

int scmn_bsw_write1(ScmnBsw *w, int bit) {
  if (past_end(w)) return -1;
  put_bits(w, static_cast<uint32_t>(bit) & 1u, 1);
  return 0;
}

int scmn_bsw_write(ScmnBsw *w, uint32_t value, int n) {
  if (n <= 0) return 0;
  if (past_end(w)) return -1;
  if (n > 32) n = 32;
  while (n > 0 && !past_end(w)) {
    // With 3 bits free, a 10-bit value is split into its top 3 (value >> 7) and then 7 for the
    // next byte.
    int k = n < w->free ? n : w->free;
    put_bits(w, scmn::shr(value, n - k), k);
    n -= k;
  }
  return 0;
}

}  // extern "C"
