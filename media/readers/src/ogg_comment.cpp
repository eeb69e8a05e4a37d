// Vorbis comments of the Ogg reader (texts, date and track number; a later
// comment with the same key replaces the text), and the merge, copy and
// release of its tags records.
#include <string.h>

#include "audio_internal.h"
#include "audio_tags.h"
#include "mem.h"
#include "ogg_internal.h"

namespace {
// Assembles the number from single bytes, so b needs no alignment and host byte order does not
// matter: 10 00 00 00 in hex gives 16. The caller must have checked that four bytes are there.
uint32_t le32(const uint8_t *b) {
  return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

// Leading decimal digits, saturating; *used receives how many were read.
int32_t digits(const uint8_t *v, uint32_t len, uint32_t *used) {
  int32_t n = 0;
  uint32_t i = 0;
  for (; i < len && v[i] >= '0' && v[i] <= '9'; ++i) n = sreader_add_digit(n, v[i] - '0');
  *used = i;
  return n;
}

// The old text goes first, so a failed allocation leaves the field without it and no error reaches
// the caller.
void set_text(stags_text *t, const uint8_t *v, uint32_t len) {
  sreader_drop_text(t);
  uint8_t *p = sreader_new_text(t, STAGS_UTF8, static_cast<int32_t>(len), 1);
  if (p != nullptr && len > 0) memcpy(p, v, len);
}

void one_comment(const uint8_t *c, uint32_t len, stags *out) {
  struct text_key {
    const char *key;
    stags_text stags::*field;
  };
  static const text_key kTexts[] = {{"TITLE=", &stags::title},
                                    {"ARTIST=", &stags::artist},
                                    {"ALBUM=", &stags::album},
                                    {"GENRE=", &stags::genre}};
  for (const text_key &k : kTexts) {
    if (!sreader_comment_key(c, len, k.key)) continue;
    // The keys include their '=', so the key's length is also the offset of the value: 6 for
    // "TITLE=". A match must mean that the whole key lies within len, or len - n would wrap.
    uint32_t n = static_cast<uint32_t>(strlen(k.key));
    set_text(&(out->*k.field), c + n, len - n);
    return;
  }
  uint32_t used = 0;
  if (sreader_comment_key(c, len, "DATE=")) {
    out->year = digits(c + 5, len - 5, &used);
  } else if (sreader_comment_key(c, len, "TRACKNUMBER=")) {
    const uint8_t *v = c + 12;
    uint32_t left = len - 12;
    out->track = digits(v, left, &used);
    // For "3/12" the first call reads one digit, v[1] is the slash, and the second call reads 12
    // as the total. Without a slash the total keeps its value.
    if (used < left && v[used] == '/') {
      out->track_total = digits(v + used + 1, left - used - 1, &used);
    }
  }
}

int copy_text(stags_text *dst, const stags_text &src) {
  // Only a field without text is filled, so when several records are merged the first one that has
  // a text keeps it.
  if (src.data == nullptr || dst->data != nullptr) return 0;
  uint8_t *p = sreader_new_text(dst, src.code, src.len, 1);
  if (p == nullptr) return -1;
  if (src.len > 0) memcpy(p, src.data, static_cast<size_t>(src.len));
  return 0;
}

int copy_picture(stags *dst, const bitb &src) {
  if (dst->picture_count >= STAGS_MAX_PICTURES) return -1;
  size_t n = 0;
  if (!sthmb_block_size(src.length, 0, 0, &n)) return -1;
  auto *p = static_cast<uint8_t *>(sthmb_malloc(n > 0 ? n : 1));
  if (p == nullptr) return -1;
  if (n > 0) memcpy(p, src.data, n);
  sreader_add_picture(dst, p, src.length, src.type);
  return 0;
}
}  // namespace

// The target is cleared without releasing anything, so it must not own texts or pictures on entry.
int soggd_tag_copy(stags *dst, const stags *src) {
  *dst = stags{};
  if (soggd_tag_merge(dst, src) != 0) return -1;
  // The merge leaves the total alone, so a full copy has to carry it over here.
  dst->track_total = src->track_total;
  return 0;
}

extern "C" {

int soggd_comment(const uint8_t *body, int length, stags *out) {
  if (body == nullptr || length < 8) return -1;
  auto end = static_cast<uint32_t>(length);
  uint32_t vendor = le32(body);
  // Comparing with end - 8 instead of adding to vendor avoids a wrap on huge lengths. With length
  // 20 the vendor text may take up to 12 bytes, which puts the count at bytes 16 to 19.
  if (vendor > end - 8) return -1;  // the count must lie inside the body
  uint32_t at = 4 + vendor;
  uint32_t count = le32(body + at);
  at += 4;
  for (uint32_t i = 0; i < count; ++i) {
    // Here at never exceeds end, so the subtraction cannot wrap. An exaggerated count stops here
    // once the bytes run out, and the comments already stored stay in out.
    if (end - at < 4) return -1;
    uint32_t len = le32(body + at);
    at += 4;
    if (len > end - at) return -1;
    one_comment(body + at, len, out);
    at += len;
  }
  return 0;
}

// Fills gaps only, with 0 meaning an unset year or track. On failure all of dst is released,
// including what it held before the call.
int soggd_tag_merge(stags *dst, const stags *src) {
  int rc = 0;
  rc |= copy_text(&dst->album, src->album);
  rc |= copy_text(&dst->artist, src->artist);
  rc |= copy_text(&dst->title, src->title);
  rc |= copy_text(&dst->genre, src->genre);
  if (dst->year == 0) dst->year = src->year;
  if (dst->track == 0) dst->track = src->track;
  for (int i = 0; i < src->picture_count && i < STAGS_MAX_PICTURES && rc == 0; ++i) {
    rc = copy_picture(dst, src->pictures[i]);
  }
  if (rc != 0) {
    sreader_free_tags(dst);
    return -1;
  }
  return 0;
}

void soggd_tag_free(stags *t) {
  sreader_free_tags(t);
}
}
