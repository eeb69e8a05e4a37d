// Release, index growth and seeking shared by the scanning audio readers.
#include "audio_reader.h"

#include "audio_tags.h"

void sreader_base_free(sreader_base *b) {
  sidx_free(&b->index);
  fal_delete(&b->io);
  sreader_free_tags(&b->tags);
}

void sreader_note_frame(sreader_base *b, int64_t t0) {
  if (t0 < b->index.next_time || b->estimate) return;
  int64_t pos;
  fal_getpos(&b->io, &pos);
  sidx_add(&b->index, b->time, pos);
}

int sreader_time_seek(sreader_base *b, int64_t t, int64_t first, int64_t size, int64_t duration,
                      int (*search)(void *reader), void *reader, int64_t *reached) {
  *reached = 0;
  b->estimate = 0;
  if (t > b->index.next_time && duration > 0) {
    int64_t pos = sreader_add_sat(first, sreader_muldiv(t, size, duration));
    fal_setpos(&b->io, &pos);
    int rc = search(reader);
    if (rc != 0) return rc;
    b->estimate = 1;
    *reached = t;
  } else if (t > b->index.next_time) {
    fal_setpos(&b->io, &first);
  } else {
    int64_t pos = first;
    if (sidx_lookup(&b->index, t, 0, reached, &pos) < 0) *reached = 0;
    fal_setpos(&b->io, &pos);
  }
  b->time = *reached;
  return 0;
}
