// Ogg pages: the page header reader, the next page of one logical stream,
// packets joined from segments across pages, and the resynchronisation that
// finds a page near an arbitrary position, window by window backward.
#include <string.h>

#include "ogg_internal.h"

namespace {
constexpr int kFixedHeader = 27;

uint32_t le32(const uint8_t *b) {
  return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

bool seek_to(const mfal_ops *ops, void *h, int64_t pos) {
  return pos >= 0 && ops->seek(h, &pos) == 0;
}

bool read_all(const mfal_ops *ops, void *h, void *dst, int n) {
  return n == 0 || ops->read(h, dst, n) == n;
}

// A page could start at b: the capture pattern, version 0, known flags.
bool page_start(const uint8_t *b) {
  return b[0] == 'O' && b[1] == 'g' && b[2] == 'g' && b[3] == 'S' && b[4] == 0 && b[5] <= 7;
}
}  // namespace

int soggd_resync_from(const mfal_ops *ops, void *h, int64_t start, int64_t end, int64_t step,
                      soggd_page *out, uint8_t *buffer, int buffer_size, int64_t *last_start) {
  if (step < 1) step = 1;
  if (buffer_size <= kFixedHeader) return -1;
  for (;;) {
    if (last_start != nullptr) *last_start = start;
    if (start < 0 || !seek_to(ops, h, start)) return -1;
    int carried = 0;
    int filled = 0;
    for (;;) {
      int64_t pos = 0;
      if (ops->tell(h, &pos) != 0) return -1;
      // Until every offset before the window's end was looked at.
      if (pos - carried >= end) break;
      // The last bytes of the previous fill come first, so that a pattern
      // across two fills is seen.
      if (carried > 0) memmove(buffer, buffer + filled - carried, static_cast<size_t>(carried));
      // Enough for the header of a page that starts before the window's end.
      int64_t want = end - pos + (kFixedHeader - 1);
      int room = buffer_size - carried;
      int got = ops->read(h, buffer + carried, want < room ? static_cast<int>(want) : room);
      if (got <= 0) break;
      filled = carried + got;
      int64_t base = pos - carried;
      bool stop = false;
      for (int i = 0; filled - i > kFixedHeader - 1 && !stop; ++i) {
        if (!page_start(buffer + i)) continue;
        if (seek_to(ops, h, base + i) && soggd_pageh_read(ops, h, out) == 0) return 0;
        stop = true;  // a page that does not read ends the window
      }
      if (stop) break;
      carried = filled < kFixedHeader - 1 ? filled : kFixedHeader - 1;
    }
    // The last window reaches back to the start of the file.
    if (start == 0) return -1;
    end = start;
    start = start > step ? start - step : 0;
  }
}

extern "C" {

int soggd_pageh_read(const mfal_ops *ops, void *h, soggd_page *out) {
  *out = soggd_page{};
  int64_t pos = 0;
  if (ops->tell(h, &pos) != 0) return SOGGD_ERR_IO;
  uint8_t b[kFixedHeader];
  if (!read_all(ops, h, b, kFixedHeader) || memcmp(b, "OggS", 4) != 0 || b[5] > 7) return -1;
  out->capture = le32(b);
  out->version = b[4];
  out->flags = b[5];
  out->granule = static_cast<int64_t>(uint64_t{le32(b + 6)} | (uint64_t{le32(b + 10)} << 32));
  out->serial = le32(b + 14);
  out->sequence = le32(b + 18);
  out->crc = le32(b + 22);
  out->segments = b[26];
  if (!read_all(ops, h, out->lacing, out->segments)) return -1;
  out->last_end = -1;
  int32_t data = 0;
  for (int i = 0; i < out->segments; ++i) {
    data += out->lacing[i];
    if (out->lacing[i] != 255) out->last_end = i;
  }
  out->header_size = kFixedHeader + out->segments;
  out->data_size = data;
  out->page_size = out->header_size + data;
  out->position = pos;
  out->data_position = pos + out->header_size;
  out->next_position = pos + out->page_size;
  out->valid = 1;
  return 0;
}

int soggd_page_next(const mfal_ops *ops, void *h, const int64_t *start, uint32_t serial, int count,
                    const int64_t *end, soggd_page *out) {
  int64_t p = *start;
  for (int n = 0; p < *end && (count < 1 || n < count); ++n) {
    int rc = seek_to(ops, h, p) ? soggd_pageh_read(ops, h, out) : -1;
    if (rc != 0) return seek_to(ops, h, *end) ? rc : -1;
    if (out->serial == serial) return 0;
    p = out->next_position;
  }
  return -1;
}

int soggds_get_pkt(const mfal_ops *ops, void *h, int64_t *end, uint32_t serial, soggd_page *page,
                   void *buf, int *size, int bufsize, int64_t *first_granule,
                   int64_t *last_granule) {
  if (first_granule != nullptr) *first_granule = -1;
  if (last_granule != nullptr) *last_granule = -1;
  auto *dst = static_cast<uint8_t *>(buf);
  int64_t total = 0;
  int room = bufsize < 0 ? 0 : bufsize;
  for (;;) {
    if (!page->valid || page->cursor < 0 || page->cursor >= page->segments) {
      soggd_page next;
      int64_t from = page->next_position;
      if (from >= *end || soggd_page_next(ops, h, &from, serial, 0, end, &next) != 0) {
        seek_to(ops, h, page->next_position);
        return SOGGD_END;
      }
      *page = next;
    }
    if (first_granule != nullptr && *first_granule == -1) *first_granule = page->granule;
    if (last_granule != nullptr) *last_granule = page->granule;
    int64_t part = page->data_position;
    for (int i = 0; i < page->cursor; ++i) part += page->lacing[i];
    int len = 0;
    int i = page->cursor;
    bool continued = false;
    while (i < page->segments) {
      len += page->lacing[i];
      continued = page->lacing[i] == 255;
      ++i;
      if (!continued) break;
    }
    total += len;
    // A packet over INT32_MAX bytes cannot be reported.
    if (total > INT32_MAX) {
      seek_to(ops, h, page->next_position);
      return SOGGD_ERR_IO;
    }
    if (total > 0 && dst != nullptr && len > 0) {
      if (len > room) {
        *size = static_cast<int>(total);
        seek_to(ops, h, page->next_position);
        return SOGGD_ERR_BUFFER;
      }
      if (!seek_to(ops, h, part) || !read_all(ops, h, dst, len)) {
        seek_to(ops, h, page->next_position);
        return SOGGD_ERR_IO;
      }
      dst += len;
      room -= len;
    }
    page->cursor = i;
    if (page->flags & SOGGD_LAST) *end = page->next_position;
    if (!continued) break;
  }
  if (page->cursor >= page->segments) page->valid = 0;
  *size = static_cast<int>(total);
  return 0;
}

int soggd_page_resync(const mfal_ops *ops, void *h, int64_t start, int64_t end, int64_t step,
                      soggd_page *out, uint8_t *buffer, int buffer_size) {
  return soggd_resync_from(ops, h, start, end, step, out, buffer, buffer_size, nullptr);
}
}
