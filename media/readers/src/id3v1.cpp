// The ID3v1 (and v1.1) tag in the last 128 bytes, read through the raw slots
// of the reader's handle, whose position is restored.
#include <string.h>

#include "audio_internal.h"
#include "audio_tags.h"

namespace {
// A slot ends at its first zero byte or after 30 bytes; padding with spaces stays in the text.
void slot_text(stags_text *t, const uint8_t *field) {
  int32_t len = 0;
  while (len < 30 && field[len] != 0) ++len;
  uint8_t *p = sreader_new_text(t, STAGS_LATIN1, len, 1);
  if (p != nullptr) memcpy(p, field, static_cast<size_t>(len));
}
}  // namespace

// An index without a name leaves t as it is.
void sreader_set_genre(stags_text *t, uint32_t index) {
  const char *name = smp123fd_genre(index);
  if (name == nullptr) return;
  int32_t len = static_cast<int32_t>(strlen(name));
  uint8_t *p = sreader_new_text(t, STAGS_LATIN1, len, 1);
  if (p != nullptr) memcpy(p, name, static_cast<size_t>(len));
}

int smp123fd_parse_id3v1(smp123fd *d) {
  const mfal_ops &ops = d->b.io.ops;
  void *h = d->b.io.handle;
  int64_t pos = 0, size = 0;
  ops.tell(h, &pos);
  ops.size(h, &size);
  if (size < 128) return SMP123FD_ERR_NOFRAME;
  int64_t at = size - 128;
  uint8_t tag[128];
  ops.seek(h, &at);
  int got = ops.read(h, tag, 128);
  // Restored before the result is looked at, so a missing tag leaves the position unchanged too.
  ops.seek(h, &pos);
  if (got != 128 || memcmp(tag, "TAG", 3) != 0) return SMP123FD_ERR_NOFRAME;
  stags &g = d->b.tags;
  slot_text(&g.title, tag + 3);
  slot_text(&g.artist, tag + 33);
  slot_text(&g.album, tag + 63);
  bool digits = true;
  int32_t year = 0;
  // The year counts if all four bytes are digits: "1999" is taken, "99" with two spaces is not.
  for (int i = 93; i < 97; ++i) {
    if (tag[i] < '0' || tag[i] > '9') digits = false;
    year = year * 10 + (tag[i] - '0');
  }
  if (g.year == 0 && digits) g.year = year;
  // In v1.1 a zero at 125 marks 126 as the track number; otherwise both belong to the comment. A
  // track already set is kept, as are year and genre.
  if (g.track == 0 && tag[125] == 0 && tag[126] != 0) g.track = tag[126];
  if (g.genre.data == nullptr) sreader_set_genre(&g.genre, tag[127]);
  return 0;
}
