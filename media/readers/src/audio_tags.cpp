// Text and picture storage of the audio readers' tags: every block through
// the library's allocator, texts zero-terminated beyond their length.
#include "audio_tags.h"

#include <string.h>

#include "mem.h"

// Stores the texts and pictures that the tag parsers collect and frees them together with the
// reader. A text can be set once: a second attempt gets null until the first has been dropped, so
// the earliest value wins. Freeing also resets the structures, which makes a repeated release
// harmless.
uint8_t *sreader_new_text(stags_text *t, int32_t code, int32_t len, int32_t zeros) {
  if (t->data != nullptr || len < 0) return nullptr;
  auto *p = static_cast<uint8_t *>(sthmb_malloc(static_cast<size_t>(len) + zeros));
  if (p == nullptr) return nullptr;
  memset(p + len, 0, static_cast<size_t>(zeros));
  t->code = code;
  t->len = len;
  t->data = p;
  t->spare = 0;
  return p;
}

bool sreader_comment_key(const uint8_t *c, uint32_t len, const char *key) {
  size_t n = strlen(key);
  if (n > len) return false;
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = c[i];
    if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 'a' + 'A');
    if (b != static_cast<uint8_t>(key[i])) return false;
  }
  return true;
}

void sreader_drop_text(stags_text *t) {
  sthmb_free(t->data);
  *t = stags_text{};
}

void sreader_free_tags(stags *tags) {
  stags_text *all[4] = {&tags->title, &tags->artist, &tags->album, &tags->genre};
  for (stags_text *t : all) sreader_drop_text(t);
  for (int i = 0; i < tags->picture_count && i < STAGS_MAX_PICTURES; ++i) {
    sthmb_free(tags->pictures[i].data);
  }
  *tags = stags{};
}

bool sreader_add_picture(stags *tags, uint8_t *data, int64_t len, int32_t type) {
  // On false the block is neither stored nor freed, so it still belongs to the caller; on true
  // sreader_free_tags frees it.
  if (tags->picture_count >= STAGS_MAX_PICTURES) return false;
  bitb &p = tags->pictures[tags->picture_count++];
  p = bitb{};
  p.data = data;
  p.length = len;
  p.type = type;
  return true;
}
