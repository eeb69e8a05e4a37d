// Release, index growth and seeking shared by the scanning audio readers.
#include "audio_reader.h"

#include "audio_tags.h"

// Ends, advances and repositions a scanning reader through its shared base. A seek looks the time
// up in the index or, past the index's next time, guesses a byte position and lets the reader's
// search confirm a frame there. Deliveries then move the time on and extend the index, except
// while the estimate flag marks that time as guessed.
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

int sreader_deliver(sreader_base *b, void *buf, int bufsize, int32_t skip, int32_t payload,
                    int64_t duration, int too_small, int *size, int64_t *t_start, int64_t *t_end) {
  int64_t t0 = b->time;
  int32_t got = payload;
  if (buf != nullptr) {
    if (bufsize < payload) return too_small;
    if (skip > 0) fal_skip(&b->io, skip);
    got = fal_read(&b->io, buf, payload);
    b->time = t0 + duration;
  }
  if (size != nullptr) *size = got;
  if (t_start != nullptr) *t_start = t0;
  if (t_end != nullptr) *t_end = t0 + duration;
  // Comes after the read, so that b->time and the file position both belong to the next frame.
  // With a null buf neither has moved, and the pair still matches.
  sreader_note_frame(b, t0);
  return 0;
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
