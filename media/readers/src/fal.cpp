// Buffered file access of the audio readers: the ring, its refill step and
// the positioning operations, then the per-reader names over them.
#include "sreaders/fal.h"

#include <string.h>

#include "mem.h"

namespace {
// Serves small reads and look-ahead from a power-of-two ring filled in 4096-byte blocks. Unread
// bytes run from rd up to wr, wrapping by mask, and the handle stands just after the last buffered
// byte, so the logical position is the handle position minus the bytes held. Skips and position
// changes move only rd while the target is still buffered; otherwise they empty the ring and seek
// the handle. Create must succeed before the other operations, and delete ends the use of both
// ring and handle.
constexpr int32_t kBlock = 4096;

// One slot has to stay unused, since rd == wr means empty; callers therefore ask for more than a
// block of free space, not exactly one.
int32_t free_count(const fal *f) {
  return f->size - fal_avail(f);
}

// Reads up to n bytes into the ring at index at; a failing read counts as 0.
int32_t load(fal *f, int32_t at, int32_t n) {
  // The count is clamped to n so that wr cannot move past the room the caller worked out.
  int got = f->ops.read(f->handle, f->buf + at, n);
  return got > 0 ? (got > n ? n : got) : 0;
}

int64_t handle_pos(const fal *f) {
  int64_t p = 0;
  f->ops.tell(f->handle, &p);
  return p;
}

// Refills the empty ring from file position t: the 4096-byte block holding
// t goes to ring index 0. A block that does not reach t (the file ended or
// the read failed) leaves an empty ring with the handle at t.
void restart_at(fal *f, int64_t t) {
  // Clearing the low 12 bits finds the block start: t = 5000 gives base 4096 and off 904.
  int64_t base = t & ~int64_t{kBlock - 1};
  int32_t off = static_cast<int32_t>(t - base);
  f->ops.seek(f->handle, &base);
  int32_t got = load(f, 0, kBlock);
  if (got > off) {
    f->rd = off;
    f->wr = got & (f->size - 1);
    return;
  }
  f->ops.seek(f->handle, &t);
  f->rd = f->wr = 0;
}

// Past the end of the file: an empty ring with the handle at the end.
void park_at_end(fal *f, int64_t end) {
  f->ops.seek(f->handle, &end);
  f->rd = f->wr = 0;
}
}  // namespace

extern "C" {

// Picks the smallest power of two, from 8192 up, that is at least min_peek + 4096. fal_refill
// stops loading once 4096 or fewer bytes are free, and by then at least min_peek bytes are held. A
// min_peek of 4096 fits 8192, while 4097 needs 16384. A size beyond int32_t is reported as 0,
// which callers treat as out of memory.
int32_t fal_ring_size(int32_t min_peek) {
  int64_t need = int64_t{min_peek < 0 ? 0 : min_peek} + (kBlock - 1);
  int64_t size = 8192;
  while (size <= need) size <<= 1;
  return size > INT32_MAX ? 0 : static_cast<int32_t>(size);
}

// Returns -4 when there is no handle and nomem when there is no ring; in the second case the
// handle is closed again. The operations table is copied, so later calls do not use the caller's
// pointer.
int fal_create(fal *f, const mfal_ops *ops, int32_t min_peek, int nomem, int read4_keep) {
  *f = fal{};
  f->nomem = nomem;
  f->read4_keep = read4_keep;
  void *h = ops != nullptr && ops->open != nullptr ? ops->open(ops, 0) : nullptr;
  if (h == nullptr) return -4;
  f->ops = *ops;
  f->handle = h;
  f->size = fal_ring_size(min_peek);
  f->buf =
      f->size > 0 ? static_cast<uint8_t *>(sthmb_malloc(static_cast<size_t>(f->size))) : nullptr;
  if (f->buf == nullptr) {
    f->ops.close(h);
    f->handle = nullptr;
    return nomem;
  }
  f->rd = 0;
  // A failing first read only leaves the ring empty; create still succeeds.
  f->wr = load(f, 0, kBlock);
  return 0;
}

// The pointers are cleared so that a second call does not close the handle twice.
int fal_delete(fal *f) {
  sthmb_free(f->buf);
  f->buf = nullptr;
  if (f->handle != nullptr) {
    f->ops.close(f->handle);
    f->handle = nullptr;
  }
  f->rd = f->wr = 0;
  return 0;
}

// Loads at most up to the next 4096 boundary, which puts wr back on block alignment after a short
// read: wr = 5000 asks for 3192 bytes. As the ring size is a multiple of 4096, one load cannot run
// past the end of the buffer.
int32_t fal_refill(fal *f) {
  if (free_count(f) > kBlock) {
    int32_t n = kBlock - (f->wr & (kBlock - 1));
    f->wr = (f->wr + load(f, f->wr, n)) & (f->size - 1);
  }
  return fal_avail(f);
}

// A result of 0 can be a zero byte or a position that is out of reach; the caller has to tell them
// apart by other means.
uint32_t fal_peek1(fal *f, int32_t k) {
  if (k < 0 || fal_fill(f) < k + 1) return 0;
  return fal_at(f, k);
}

uint32_t fal_read1(fal *f) {
  if (fal_fill(f) < 1) return 0;
  uint8_t b = f->buf[f->rd];
  f->rd = (f->rd + 1) & (f->size - 1);
  return b;
}

// Big-endian value at k, or 0 unless all four bytes are buffered.
uint32_t fal_peek4(fal *f, int32_t k) {
  if (k < 0 || fal_fill(f) < k + 4) return 0;
  return (uint32_t{fal_at(f, k)} << 24) | (uint32_t{fal_at(f, k + 1)} << 16) |
         (uint32_t{fal_at(f, k + 2)} << 8) | fal_at(f, k + 3);
}

uint32_t fal_read4(fal *f) {
  if (fal_fill(f) < 4) {
    // With one to three bytes left, read4_keep decides whether they stay readable or are dropped,
    // which moves the position to the handle.
    if (!f->read4_keep) f->rd = f->wr;
    return 0;
  }
  uint32_t v = (uint32_t{fal_at(f, 0)} << 24) | (uint32_t{fal_at(f, 1)} << 16) |
               (uint32_t{fal_at(f, 2)} << 8) | fal_at(f, 3);
  f->rd = (f->rd + 4) & (f->size - 1);
  return v;
}

// Copies only what is already held, with no refill and no change of rd. With size 8192, rd = 8190
// and n = 5, the first copy takes two bytes and the second takes three from index 0.
int32_t fal_peek(fal *f, void *dst, int32_t n) {
  int32_t avail = fal_avail(f);
  if (n > avail) n = avail;
  if (n <= 0) return 0;
  auto *out = static_cast<uint8_t *>(dst);
  int32_t first = f->size - f->rd < n ? f->size - f->rd : n;
  memcpy(out, f->buf + f->rd, static_cast<size_t>(first));
  memcpy(out + first, f->buf, static_cast<size_t>(n - first));
  return n;
}

int32_t fal_read(fal *f, void *dst, int32_t n) {
  auto *out = static_cast<uint8_t *>(dst);
  int32_t done = 0;
  while (done < n) {
    if (fal_fill(f) == 0) break;
    // Only the contiguous part can be copied at once; when the data wraps, the next pass continues
    // at index 0. A return below n means that the data ended or a read failed.
    int32_t run = f->wr >= f->rd ? f->wr - f->rd : f->size - f->rd;
    if (run > n - done) run = n - done;
    memcpy(out + done, f->buf + f->rd, static_cast<size_t>(run));
    f->rd = (f->rd + run) & (f->size - 1);
    done += run;
  }
  return done;
}

// Negative counts do nothing. Skipping exactly the bytes held also takes the longer path, which
// reloads the block at the new position.
int fal_skip(fal *f, int64_t n) {
  int32_t avail = fal_avail(f);
  if (n < avail) {
    if (n > 0) f->rd = static_cast<int32_t>((f->rd + n) & (f->size - 1));
    return 0;
  }
  int64_t p = handle_pos(f);
  // The test is written as a subtraction so that p + (n - avail) cannot overflow.
  int64_t target = n - avail > INT64_MAX - p ? INT64_MAX : p + (n - avail);
  int64_t size = 0;
  f->ops.size(f->handle, &size);
  if (target >= size) {
    park_at_end(f, size);
  } else {
    restart_at(f, target);
  }
  return 0;
}

// With the handle at 8192 and 3192 bytes unread, the position is 5000.
int fal_getpos(fal *f, int64_t *pos) {
  *pos = handle_pos(f) - fal_avail(f);
  return 0;
}

int fal_setpos(fal *f, const int64_t *pos) {
  int64_t t = *pos < 0 ? 0 : *pos;
  int64_t p = handle_pos(f);
  int32_t avail = fal_avail(f);
  // lo is the position of rd, so bytes already consumed are not reused: going back even one byte
  // reloads a block.
  int64_t lo = p - avail;
  if (t >= lo && t < p) {
    f->rd = static_cast<int32_t>((f->rd + (t - lo)) & (f->size - 1));
    return 0;
  }
  int64_t size = 0;
  f->ops.size(f->handle, &size);
  if (t >= size) {
    park_at_end(f, size);
  } else {
    restart_at(f, t);
  }
  return 0;
}

int fal_getsize(fal *f, int64_t *size) {
  return f->ops.size(f->handle, size);
}

// The position does not move, and having fewer than n bytes counts as a mismatch. An empty string
// matches.
int fal_check_str(fal *f, const char *s, int32_t n) {
  if (n < 1) return 0;
  if (fal_fill(f) < n) return -1;
  for (int32_t i = 0; i < n; ++i) {
    if (fal_at(f, i) != static_cast<uint8_t>(s[i])) return -1;
  }
  return 0;
}

int32_t fal_bytes_peek(fal *f) {
  // Each fill adds at most one block and one slot stays free, so an empty ring of 16384 is filled
  // (16384 - 1) / 4096 = 3 times. A fill that adds nothing ends the loop early.
  for (int32_t i = (free_count(f) - 1) / kBlock; i > 0; --i) {
    int32_t before = fal_avail(f);
    if (fal_fill(f) == before) break;
  }
  return fal_avail(f);
}

// Grows only; a ring that is already large enough is kept. On failure the old ring and its data
// remain in use.
int fal_resize_buf(fal *f, int32_t min_peek, int nomem) {
  int32_t size = fal_ring_size(min_peek);
  if (size == 0) return nomem;
  if (size <= f->size) return 0;
  auto *ring = static_cast<uint8_t *>(sthmb_malloc(static_cast<size_t>(size)));
  if (ring == nullptr) return nomem;
  // Unwraps the unread bytes to the start of the new ring. This has to come before buf and size
  // change, because fal_peek works from the old ones.
  int32_t n = fal_peek(f, ring, fal_avail(f));
  sthmb_free(f->buf);
  f->buf = ring;
  f->size = size;
  f->rd = 0;
  f->wr = n;
  return 0;
}

// The four readers' names. What differs: the no-memory code and read4 at
// the end of the data; AAC, AMR and FLAC have extra operations.
#define SREADERS_FAL_DEFINE(p, nomem, keep)                      \
  int p##create(fal *f, const mfal_ops *ops, int32_t min_peek) { \
    return fal_create(f, ops, min_peek, nomem, keep);            \
  }                                                              \
  int p##delete (fal * f) {                                      \
    return fal_delete(f);                                        \
  }                                                              \
  uint32_t p##peek1(fal *f, int32_t k) {                         \
    return fal_peek1(f, k);                                      \
  }                                                              \
  uint32_t p##read1(fal *f) {                                    \
    return fal_read1(f);                                         \
  }                                                              \
  uint32_t p##peek4(fal *f, int32_t k) {                         \
    return fal_peek4(f, k);                                      \
  }                                                              \
  uint32_t p##read4(fal *f) {                                    \
    return fal_read4(f);                                         \
  }                                                              \
  int32_t p##read(fal *f, void *dst, int32_t n) {                \
    return fal_read(f, dst, n);                                  \
  }                                                              \
  int p##skip(fal *f, int32_t n) {                               \
    return fal_skip(f, n);                                       \
  }                                                              \
  int p##getpos(fal *f, int64_t *pos) {                          \
    return fal_getpos(f, pos);                                   \
  }                                                              \
  int p##setpos(fal *f, const int64_t *pos) {                    \
    return fal_setpos(f, pos);                                   \
  }                                                              \
  int p##getsize(fal *f, int64_t *size) {                        \
    return fal_getsize(f, size);                                 \
  }

SREADERS_FAL_DEFINE(saacf_fal_, -1, 0)
SREADERS_FAL_DEFINE(samrf_fal_, -2, 0)
SREADERS_FAL_DEFINE(sflacf_fal_, -2, 1)
SREADERS_FAL_DEFINE(smp123f_fal_, -1, 0)

int32_t saacf_fal_peek(fal *f, void *dst, int32_t n) {
  return fal_peek(f, dst, n);
}
int samrf_fal_check_str(fal *f, const char *s, int32_t n) {
  return fal_check_str(f, s, n);
}
int32_t sflacf_fal_bytes_peek(fal *f) {
  return fal_bytes_peek(f);
}
// The -2 is the same no-memory code that sflacf_fal_create passes.
int sflacf_fal_resize_buf(fal *f, int32_t min_peek) {
  return fal_resize_buf(f, min_peek, -2);
}
}
