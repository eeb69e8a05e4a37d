// FLV tags: one tag header at the handle's position, the next tag of a type,
// and the byte scan that finds a valid tag anywhere in a window of the file.
#include <string.h>

#include "flv_internal.h"

namespace {
uint32_t be24(const uint8_t *p) {
  return (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
}

// The 32-bit millisecond count (Timestamp, then TimestampExtended as bits
// 24-31), unsigned, as 100 ns units.
int64_t tag_time(const uint8_t *p) {
  // Bytes 00 03 E8 and then 01 give 0x010003E8, which is 16,778,216 ms or 167,782,160,000 units.
  // The cast to 64 bits comes before the multiplication, which would overflow 32 bits.
  uint32_t ms = be24(p) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int64_t>(ms) * 10000;
}

// Needs the 11 header bytes at h; found and key are left to the callers.
void fill(sflvd_tag *t, const uint8_t *h, int64_t pos) {
  t->type = h[0];
  t->size = static_cast<int32_t>(be24(h + 1));
  t->time = tag_time(h + 4);
  t->stream_id = static_cast<int32_t>(be24(h + 8));
  t->pos = pos;
}
}  // namespace

extern "C" {

// Leaves the handle directly behind the header with the body unread.
int sflvd_tag_read(const mfal_ops *ops, void *h, sflvd_tag *out) {
  *out = sflvd_tag{};
  int64_t pos = 0;
  if (flv_tell(ops, h, &pos) != 0) return SFLVD_ERR_IO;
  uint8_t b[kFlvTagHeader];
  sflvd_rdbuf rb;
  if (sflvd_rdbuf_init(&rb, b, kFlvTagHeader, ops, h, 1) != 0) return 1;
  fill(out, b, pos);
  return 0;
}

int sflvd_tag_next(const mfal_ops *ops, void *h, const int64_t *start, int type, int count,
                   const int64_t *end, sflvd_tag *out) {
  if (*end <= 0) return -1;
  int64_t p = *start;
  out->type = 0;
  out->found = 0;
  // A count below 1 means no limit on the tags looked at.
  for (int looked = 0; p < *end && (count < 1 || looked < count); ++looked) {
    if (flv_seek(ops, h, p) != 0) return -1;
    int rc = sflvd_tag_read(ops, h, out);
    if (rc != 0) {
      // With the handle at the end, a later search from its position stops at once.
      if (flv_seek(ops, h, *end) != 0) return -1;
      return rc;
    }
    if (out->type == type) {
      out->found = 1;
      out->pos = p;
      return 0;
    }
    // 15 is the 11-byte header plus the 4-byte size behind the body: a tag at 13 with 500 body
    // bytes leads to 528.
    p += int64_t{out->size} + 15;
  }
  return -1;
}

int sflvd_tag_resync(const mfal_ops *ops, void *h, uint8_t *buf, int64_t start, int64_t end,
                     sflvd_tag *out) {
  (void)start;  // the handle stands there
  int64_t pos = 0;
  if (flv_tell(ops, h, &pos) != 0) return -1;
  // A header needs 11 bytes, so the last 10 of a block cannot be tested and move to the front of
  // the next: of 100 bytes, offsets 0 to 89 are tested and 90 to 99 carried.
  int carried = 0;
  int avail = 0;
  while (pos < end) {
    if (carried > 0) memmove(buf, buf + avail - carried, static_cast<size_t>(carried));
    int64_t room = kFlvScanBytes - carried;
    int want = static_cast<int>(end - pos < room ? end - pos : room);
    int n = ops->read(h, buf + carried, want);
    if (n < 0) return -1;
    if (n == 0) return 1;  // the source ended before the window did
    avail = carried + n;
    int64_t base = pos - carried;
    pos += n;
    for (int k = 0; avail - k > 10; ++k) {
      const uint8_t *c = buf + k;
      if ((c[0] != SFLVD_TAG_AUDIO && c[0] != SFLVD_TAG_VIDEO && c[0] != SFLVD_TAG_SCRIPT) ||
          c[8] != 0 || c[9] != 0 || c[10] != 0) {
        continue;
      }
      uint32_t size = be24(c + 1);
      int64_t tag_end = base + k + kFlvTagHeader + size;
      if (tag_end + 4 >= end) continue;
      int64_t keep = 0;
      uint8_t prev[4];
      if (flv_tell(ops, h, &keep) != 0 || flv_seek(ops, h, tag_end) != 0 ||
          ops->read(h, prev, 4) != 4) {
        return -1;
      }
      // Media bytes can look like a header by chance, so the size behind the body has to confirm
      // it. On success the handle stays behind that size, and the caller seeks to out->pos itself.
      if (sreader_be32(prev) == size + kFlvTagHeader) {
        *out = sflvd_tag{};
        fill(out, c, base + k);
        out->found = 1;
        return 0;
      }
      // The probe moved the handle; the next block must follow the one in buf.
      if (flv_seek(ops, h, keep) != 0) return -1;
    }
    carried = avail < 10 ? avail : 10;
  }
  return 1;
}
}
