// AVI frame clock (single-precision frame duration or a byte clock), the
// overflow-free products of the reader, and whole-read I/O helpers.
#include <limits.h>

#include "avi_internal.h"

// Turns frame or byte counts into 100 ns times and holds the arithmetic and I/O wrappers that the
// AVI set-up uses too. A clock is built from the stream headers, placed at a time, then moved by
// each update, which keeps the start and end of the current chunk. Products and sums saturate
// instead of wrapping, and the wrappers turn short reads and failed calls into false.
uint64_t savid_mulsat(uint64_t a, uint64_t b) {
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

uint64_t savid_muldiv(uint64_t a, uint64_t b, uint64_t c) {
  if (c == 0) return 0;
  // The 128-bit product from 32-bit halves, then long division by c.
  uint64_t al = a & 0xFFFFFFFFu, ah = a >> 32, bl = b & 0xFFFFFFFFu, bh = b >> 32;
  uint64_t ll = al * bl, lh = al * bh, hl = ah * bl, hh = ah * bh;
  uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  uint64_t lo = (ll & 0xFFFFFFFFu) | (mid << 32);
  uint64_t hi = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
  if (hi >= c) return UINT64_MAX;  // the quotient does not fit
  uint64_t rem = hi, q = 0;
  for (int i = 63; i >= 0; --i) {
    // The shift drops bit 63 of rem when c is above 2^63. The true remainder is then at least 2^64
    // and so larger than c, and the wrapped subtraction still gives the right value.
    bool carry = (rem >> 63) != 0;
    rem = rem << 1 | ((lo >> i) & 1);
    q <<= 1;
    if (carry || rem >= c) {
      rem -= c;
      q |= 1;
    }
  }
  return q;
}

int64_t savid_sat64(uint64_t v) {
  return v > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v);
}

bool avi_read(const mfal_ops *ops, void *h, void *buf, int n) {
  return n > 0 && ops->read(h, buf, n) == n;
}
bool avi_seek(const mfal_ops *ops, void *h, int64_t pos) {
  return pos >= 0 && ops->seek(h, &pos) == 0;
}
bool avi_tell(const mfal_ops *ops, void *h, int64_t *pos) {
  return ops->tell(h, pos) == 0;
}
bool avi_skip(const mfal_ops *ops, void *h, int64_t n) {
  return n > 0 && ops->skip(h, &n) == 0;
}

int savid_frmtime_ctor(savid_frmtime *c, const savids *s, const savid_avih *avih) {
  *c = savid_frmtime{};
  if (s->strh.rate != 0) {
    // Scale 1001 and rate 30000 give about 333666.7 units of 100 ns a frame.
    c->dur = static_cast<float>(s->strh.scale) * 10000000.0f / static_cast<float>(s->strh.rate);
  } else {
    c->dur = static_cast<float>(avih->us_per_frame) * 10.0f;
  }
  if (s->kind != SAVID_KIND_AUDIO) {
    c->frame_based = 1;
    return 0;
  }
  if (s->format == nullptr) return -1;
  // Without a sample size, a scale above 1 makes each chunk a frame of fixed duration; other audio
  // is timed by its byte count.
  if (s->strh.sample_size == 0 && s->strh.scale > 1) {
    c->frame_based = 1;
    return 0;
  }
  c->byte_rate = s->format_len >= 12 ? avi_le32(s->format + 8) : 0;
  return 0;
}

void savid_frmtime_cpy_ctor(savid_frmtime *dst, const savid_frmtime *src) {
  *dst = savid_frmtime{};
  dst->byte_rate = src->byte_rate;
  dst->dur = src->dur;
  dst->frame_based = src->frame_based;
}

void savid_frmtime_set(savid_frmtime *c, const int64_t *t) {
  c->cur = c->next = t != nullptr ? *t : 0;
}

namespace {
int64_t add(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}
int64_t frames_time(const savid_frmtime *c, int64_t frames) {
  float t = static_cast<float>(frames) * c->dur;
  if (!(t == t)) return 0;
  // The limit lies just below 2^63, because converting a float outside the int64_t range is
  // undefined.
  if (t >= 9.2e18f) return INT64_MAX;
  if (t <= -9.2e18f) return INT64_MIN;
  return static_cast<int64_t>(t);
}
// bytes * 10^7 / byte rate, 0 without a byte rate.
int64_t bytes_time(const savid_frmtime *c, int64_t bytes) {
  if (c->byte_rate <= 0) return 0;
  uint64_t mag = bytes < 0 ? 0 - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
  int64_t t = savid_sat64(savid_muldiv(mag, kAviUnits, static_cast<uint64_t>(c->byte_rate)));
  return bytes < 0 ? -t : t;
}
}  // namespace

// Negative counts step backwards: the old start becomes the end. From 100 to 140 with a frame of
// 40, one frame forward gives 140 to 180, and one frame back from there gives 100 to 140 again.
void savid_frmtime_upd(savid_frmtime *c, int64_t frames, int64_t bytes, int64_t *t_start,
                       int64_t *t_end) {
  if (c->frame_based) {
    if (frames >= 0) {
      c->cur = c->next;
      c->next = add(c->next, frames_time(c, frames));
    } else {
      c->next = c->cur;
      c->cur = add(c->cur, frames_time(c, frames));
    }
  } else if (bytes > 0) {
    c->cur = c->next;
    c->next = add(c->next, bytes_time(c, bytes));
  } else if (bytes == 0) {
    // An empty chunk starts and ends where the last one ended.
    c->cur = c->next;
  } else {
    c->next = c->cur;
    c->cur = add(c->cur, bytes_time(c, bytes));
  }
  if (t_start != nullptr) *t_start = c->cur;
  if (t_end != nullptr) *t_end = c->next;
}

int64_t savid_frmtime_to_frm(const savid_frmtime *c, int64_t t) {
  // A byte clock has no frame numbers, and a zero duration cannot divide, so both give 0.
  if (!c->frame_based || !(c->dur > 0.0f)) return 0;
  float n = static_cast<float>(t) / c->dur;
  if (n >= 9.2e18f) return INT64_MAX;
  if (n <= -9.2e18f) return INT64_MIN;
  return static_cast<int64_t>(n);
}

int64_t savid_frmtime_to_time(const savid_frmtime *c, int64_t n) {
  return frames_time(c, n);
}
