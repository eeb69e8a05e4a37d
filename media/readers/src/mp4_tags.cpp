// MP4 tags: the item list and the 3GPP user-data boxes of the first "udta".
#include <string.h>

#include "mp4_internal.h"
#include "sreaders/stags_fill.h"

namespace {
constexpr uint32_t A9(char a, char b, char c) {
  return MP4_FCC(0xA9, a, b, c);
}

struct scan {
  const uint8_t *u;
  size_t n;
};

// Text from byte `from` to the item end less `cut`; false when the item is too
// short. Returns the position after the text.
bool text(stags_text *t, const uint8_t *item, size_t size, size_t from, size_t cut, int32_t code,
          size_t *after) {
  // At least one byte of text is required; adding on the right-hand side avoids an unsigned
  // subtraction that could wrap.
  if (size < from + 1 + cut) return false;
  size_t len = size - cut - from;
  stags_set_text(t, code, item + from, len);
  *after = from + len;
  return true;
}

// 3GPP text at byte 14, or UTF-16 at 16 behind FE FF.
bool text3gpp(stags_text *t, const uint8_t *item, size_t size, size_t cut, size_t *after) {
  if (size >= 16 && item[14] == 0xFE && item[15] == 0xFF) {
    return text(t, item, size, 16, cut, STAGS_UTF16, after);
  }
  return text(t, item, size, 14, cut, STAGS_UTF8, after);
}

int leading_year(const uint8_t *p, size_t len) {
  int y = 0;
  for (size_t i = 0; i < len && i < 31 && p[i] >= '0' && p[i] <= '9'; ++i) {
    // Further digits are dropped so that y stays at or below 999999999 and cannot overflow.
    // "2004-05-01" gives 2004, as the dash ends the loop.
    if (y < 100000000) y = y * 10 + (p[i] - '0');
  }
  return y;
}
}  // namespace

// Walks the udta copy as one flat run of boxes. Containers are entered by moving past their head,
// unknown boxes are passed by moving to their end, and a malformed size ends the walk with what
// was found so far. Pictures point into d->udta, so that buffer must live as long as the tags.
int mp4_get_tags(smp4fd *d) {
  if (d->udta == nullptr || !d->udta_seen || d->udta_len <= 8) return 0;
  stags *g = &d->tags;
  const uint8_t *u = d->udta;
  size_t n = static_cast<size_t>(d->udta_len);
  size_t p = 0;
  // The next item is read only when its 8-byte head lies inside the copy.
  while (p + 8 <= n) {
    size_t size = sreader_be32(u + p);
    if (size == 0 || size > n - p) break;
    const uint8_t *it = u + p;
    uint32_t type = MP4_FCC(it[4], it[5], it[6], it[7]);
    // An item-list entry wraps its value in a "data" box: 8 bytes of item head, 8 of box head,
    // then 8 of type and locale, which puts the value at byte 24.
    bool ilst = size >= 16 && memcmp(it + 12, "data", 4) == 0;
    size_t q = 0;
    stags_text *field = nullptr;
    if (type == A9('n', 'a', 'm') || type == MP4_FCC('t', 'i', 't', 'l')) field = &g->title;
    if (type == A9('A', 'R', 'T') || type == MP4_FCC('p', 'e', 'r', 'f') ||
        type == MP4_FCC('a', 'u', 't', 'h')) {
      field = &g->artist;
    }
    if (type == A9('a', 'l', 'b') || type == MP4_FCC('a', 'l', 'b', 'm')) field = &g->album;
    if (type == A9('g', 'e', 'n') || type == MP4_FCC('g', 'n', 'r', 'e')) field = &g->genre;
    bool gpp = type == MP4_FCC('t', 'i', 't', 'l') || type == MP4_FCC('a', 'u', 't', 'h') ||
               type == MP4_FCC('a', 'l', 'b', 'm') || type == MP4_FCC('g', 'n', 'r', 'e');
    // The first value wins. Moving 8 bytes on enters an item-list entry, whose "data" box is then
    // passed over as an unknown type.
    if (field != nullptr && field->data != nullptr) {
      q = p + 8;
    } else if (field != nullptr && !gpp && ilst) {
      size_t after;
      if (!text(field, it, size, 24, 0, STAGS_UTF8, &after)) break;
      q = p + after;
    } else if (type == A9('n', 'a', 'm')) {
      size_t after;
      if (!text(field, it, size, 8, 0, STAGS_UTF8, &after)) break;
      q = p + after;
    } else if (type == MP4_FCC('a', 'l', 'b', 'm')) {
      size_t after;
      if (!text3gpp(field, it, size, 1, &after)) break;
      // The last byte is the track number, hence the cut of 1: in a 20-byte item the text is bytes
      // 14 to 18 and the number is byte 19.
      g->track = it[size - 1];
      q = p + after + 1;
    } else if (type == MP4_FCC('t', 'i', 't', 'l') || type == MP4_FCC('a', 'u', 't', 'h')) {
      size_t after;
      if (!text3gpp(field, it, size, 0, &after)) break;
      q = p + after;
    } else if (field != nullptr) {  // perf, gnre and the item-list names without "data"
      size_t after;
      if (!text(field, it, size, 14, 0, STAGS_UTF8, &after)) break;
      q = p + after;
    } else if (type == MP4_FCC('y', 'r', 'r', 'c')) {
      if (size >= 14) g->year = static_cast<int32_t>(sreader_be16(it + 12));
      q = p + 14;
    } else if (type == A9('d', 'a', 'y')) {
      if (ilst) {
        if (size < 25) break;
        g->year = leading_year(it + 24, size - 24);
        q = p + size;
      } else {
        q = p + 8;
      }
    } else if (type == MP4_FCC('t', 'r', 'k', 'n')) {
      if (ilst) {
        if (size < 25) break;
        if (size >= 30) {
          g->track = static_cast<int32_t>(sreader_be16(it + 26));
          g->track_total = static_cast<int32_t>(sreader_be16(it + 28));
        }
        q = p + size;
      } else {
        q = p + 8;
      }
    } else if (type == MP4_FCC('c', 'o', 'v', 'r')) {
      if (ilst) {
        if (size < 25 || size - 24 < 32) break;
        // Pictures past the limit are passed over without ending the walk.
        if (g->picture_count < STAGS_MAX_PICTURES) {
          bitb *pic = &g->pictures[g->picture_count++];
          *pic = bitb{};
          pic->data = const_cast<uint8_t *>(it + 24);
          pic->length = static_cast<int64_t>(size - 24);
          pic->type = stags_sniff_strict(pic->data, size - 24);
        }
        q = p + size;
      } else {
        q = p + 8;
      }
    } else if (type == MP4_FCC('m', 'e', 't', 'a')) {
      // meta carries 4 bytes of version and flags behind its head; ilst below does not.
      q = p + 12;
    } else if (type == MP4_FCC('i', 'l', 's', 't')) {
      q = p + 8;
    } else {
      if (size < 9) break;
      q = p + size;
    }
    // Every branch that gets here has moved q at least 8 bytes past p, so the loop comes to an
    // end.
    if (q >= n) break;
    p = q;
  }
  return 0;
}
