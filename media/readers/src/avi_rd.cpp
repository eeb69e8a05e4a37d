// AVI record reader: fixed-size index records of a file region, loaded in
// batches of at most 32 KiB into one memory buffer.
#include <stdlib.h>
#include <string.h>

#include "avi_internal.h"

namespace {
// Upper bound for one load; a single record larger than this still gets a batch of its own.
constexpr uint32_t kBatchBytes = 32768;
}

// Reuses the old block when it is large enough; a growing call moves base, so pointers into it
// must not be kept. Returns -1 when memory runs out and 1 when the read fails, which leaves the
// buffer empty.
int savid_rdbuf_init(savid_rdbuf *b, int size, const mfal_ops *ops, void *h) {
  if (size < 0) return -1;
  if (b->base == nullptr || b->cap < size) {
    // Allocating before freeing means a failed malloc leaves the buffer as it was. Size 0 still
    // gets one byte, which keeps base non-null.
    auto *p = static_cast<uint8_t *>(malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (p == nullptr) return -1;
    free(b->base);
    b->base = p;
    b->cap = size;
  }
  b->cur = b->base;
  b->end = b->base + size;
  if (ops != nullptr && h != nullptr && size > 0 && !avi_read(ops, h, b->base, size)) {
    b->end = b->base;
    return 1;
  }
  return 0;
}

// Fails without consuming anything when fewer than n bytes are left; a null out steps over them.
int savid_rdbuf_read(savid_rdbuf *b, void *out, int n) {
  if (n < 0 || b->end - b->cur < n) return -1;
  if (out != nullptr && n > 0) memcpy(out, b->cur, static_cast<size_t>(n));
  b->cur += n;
  return 0;
}

int savid_rdbuf_meminit(savid_rdbuf *b, const void *data, int n) {
  if (savid_rdbuf_init(b, n, nullptr, nullptr) != 0) return -1;
  if (n > 0) memcpy(b->base, data, static_cast<size_t>(n));
  return 0;
}

int savid_rdbuf_eob(const savid_rdbuf *b) {
  return b->cur >= b->end;
}

void savid_rdbuf_deinit(savid_rdbuf *b) {
  free(b->base);
  *b = savid_rdbuf{};
}

int savid_rd_init(savid_rd *rd, const mfal_ops *ops, int rec_size, const int64_t *start,
                  int64_t count) {
  // This frees rd->buf.base, so rd must be zeroed or already initialised on entry.
  savid_rd_deinit(rd);
  if (rec_size <= 0 || count < 0) return -1;
  rd->ops = ops;
  rd->start = *start;
  rd->rec_size = static_cast<uint32_t>(rec_size);
  rd->count = count;
  uint32_t per = kBatchBytes / rd->rec_size;
  if (static_cast<int64_t>(per) > count) per = static_cast<uint32_t>(count);
  // Records of 16 bytes give 2048 per batch, and a count of 100 cuts that to 100. A count of 0, or
  // a record above 32768 bytes, gives 0 and is raised to one record.
  if (per == 0) per = 1;
  rd->per_batch = per;
  rd->batch_bytes = per * rd->rec_size;
  rd->first = -1;
  if (savid_rdbuf_init(&rd->buf, static_cast<int>(rd->batch_bytes), nullptr, nullptr) != 0) {
    return -1;
  }
  rd->buf.end = rd->buf.base;
  return 0;
}

int savid_rd_seek(savid_rd *rd, int64_t index) {
  if (index < 0 || index >= rd->count) return -1;
  rd->next = index;
  return 0;
}

// Records stay loaded while the next one lies in the buffer; otherwise the
// batch holding it is read (backward walks get the batch ending at it).
int savid_rd_read(savid_rd *rd, void *h, void *out) {
  if (rd->ops == nullptr || rd->next < 0 || rd->next >= rd->count) return -1;
  int64_t loaded = rd->first < 0 ? 0 : (rd->buf.end - rd->buf.base) / rd->rec_size;
  if (rd->first < 0 || rd->next < rd->first || rd->next >= rd->first + loaded) {
    int64_t first = rd->next;
    if (rd->first >= 0 && rd->next == rd->first - 1) {
      // With 2048 records per batch and 4096 to 6143 loaded, asking for 4095 loads from 2048 on,
      // so further backward steps stay in memory.
      first = rd->next - (rd->per_batch - 1);
      if (first < 0) first = 0;
    }
    int64_t n = rd->count - first;
    if (n > rd->per_batch) n = rd->per_batch;
    int64_t pos = rd->start + first * rd->rec_size;
    // Marked as unloaded before the I/O, so a failed seek or read cannot leave a range that
    // disagrees with the bytes.
    rd->first = -1;
    if (!avi_seek(rd->ops, h, pos)) return -1;
    if (savid_rdbuf_init(&rd->buf, static_cast<int>(n * rd->rec_size), rd->ops, h) != 0) {
      return -1;
    }
    rd->first = first;
  }
  rd->buf.cur = rd->buf.base + (rd->next - rd->first) * rd->rec_size;
  if (savid_rdbuf_read(&rd->buf, out, static_cast<int>(rd->rec_size)) != 0) return -1;
  rd->next++;
  rd->left = static_cast<uint32_t>((rd->buf.end - rd->buf.cur) / rd->rec_size);
  return 0;
}

void savid_rd_deinit(savid_rd *rd) {
  savid_rdbuf_deinit(&rd->buf);
  *rd = savid_rd{};
}
